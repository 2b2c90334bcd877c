#pragma once
// Finds the engine's standard unlit shader once for the debug outline, the calibration guide,
// the placement and prompt panels, the harbour globe and the tutorial beacon.

#include "Platform/Render/Shader.h"

#include <memory>

namespace Duskvane::App
{

class AppShaders
{
public:
    AppShaders() = delete;

    // The unlit shader; null (with an error logged) while it is missing from the build, looked
    // up again on every call until it is found.
    static std::shared_ptr<const Platform::Shader> Unlit();
    // Forgets the found shader (tests that swap the shader registry).
    static void Reset() noexcept;

private:
    static inline std::shared_ptr<const Platform::Shader> _unlit;
};

} // namespace Duskvane::App
