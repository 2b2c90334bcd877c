#pragma once
// The backend that draws nothing: every shader and texture format is supported unless a test
// says otherwise, and presented frames are only counted (Graphics keeps the last one for
// inspection).

#include "Platform/Render/IRenderBackend.h"

#include <cstdint>
#include <set>
#include <string>

namespace Duskvane::Platform
{

class HeadlessRenderBackend final : public IRenderBackend
{
public:
    // --- Test switches ---------------------------------------------------------------------
    // Makes a shader (by name) or a texture format unsupported, or supported again.
    void SetShaderSupported(std::string_view shaderName, bool supported);
    void SetTextureFormatSupported(TextureFormat format, bool supported);
    // Everything supported again, the frame count back to 0.
    void Reset();

    int64_t PresentedFrames() const noexcept { return _presented; }

    // --- IRenderBackend ----------------------------------------------------------------------
    std::string_view Name() const noexcept override { return "Headless"; }
    bool SupportsShader(const Shader& shader) const override;
    bool SupportsTextureFormat(TextureFormat format) const override;
    void Present(const RenderFrame& frame) override;

private:
    std::set<std::string, std::less<>> _unsupportedShaders;
    std::set<TextureFormat> _unsupportedFormats;
    int64_t _presented = 0;
};

} // namespace Duskvane::Platform
