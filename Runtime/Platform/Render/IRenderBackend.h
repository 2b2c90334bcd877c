#pragma once
// The seam between the rendering data and whatever draws it: the headless recorder that tests
// and tools run on, and later a desktop backend. A backend answers what the device supports and
// is handed each finished frame.

#include "Platform/Render/Texture2D.h"

#include <string_view>

namespace Duskvane::Platform
{

class RenderFrame;
class Shader;

class IRenderBackend
{
public:
    virtual ~IRenderBackend() = default;

    // A short name for logs ("Headless").
    virtual std::string_view Name() const noexcept = 0;
    // Whether the shader can run on this device.
    virtual bool SupportsShader(const Shader& shader) const = 0;
    // Whether textures of the format can be created and sampled.
    virtual bool SupportsTextureFormat(TextureFormat format) const = 0;
    // One finished frame, draws in drawing order; valid only during the call.
    virtual void Present(const RenderFrame& frame) = 0;
};

} // namespace Duskvane::Platform
