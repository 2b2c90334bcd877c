/*
 * Answers support queries by absence from two sets, one of shader names and one of texture
 * formats, so empty sets mean full support, and counts presented frames without reading them.
 */
#include "Platform/Render/HeadlessRenderBackend.h"

#include "Platform/Render/Shader.h"

namespace Duskvane::Platform
{

void HeadlessRenderBackend::SetShaderSupported(std::string_view shaderName, bool supported)
{
    if (supported)
    {
        // The set compares string views directly, so the lookup builds no temporary string.
        // Erasing goes through the iterator found, and a name that was not listed changes nothing.
        if (const auto found = _unsupportedShaders.find(shaderName); found != _unsupportedShaders.end())
        {
            _unsupportedShaders.erase(found);
        }
    }
    else
    {
        _unsupportedShaders.emplace(shaderName);
    }
}

void HeadlessRenderBackend::SetTextureFormatSupported(TextureFormat format, bool supported)
{
    if (supported)
    {
        _unsupportedFormats.erase(format);
    }
    else
    {
        _unsupportedFormats.insert(format);
    }
}

void HeadlessRenderBackend::Reset()
{
    _unsupportedShaders.clear();
    _unsupportedFormats.clear();
    _presented = 0;
}

bool HeadlessRenderBackend::SupportsShader(const Shader& shader) const
{
    return !_unsupportedShaders.contains(shader.Name());
}

bool HeadlessRenderBackend::SupportsTextureFormat(TextureFormat format) const
{
    return !_unsupportedFormats.contains(format);
}

void HeadlessRenderBackend::Present(const RenderFrame&)
{
    ++_presented;
}

} // namespace Duskvane::Platform
