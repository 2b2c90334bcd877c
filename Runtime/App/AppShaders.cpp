/*
 * Finds the unlit shader on first request and keeps it in _unlit until Reset clears it, so the
 * next request searches again.
 */
#include "App/AppShaders.h"

#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Services/Log.h"

#include <string>

namespace Duskvane::App
{

std::shared_ptr<const Platform::Shader> AppShaders::Unlit()
{
    if (_unlit == nullptr)
    {
        _unlit = Platform::ShaderLibrary::Find(Platform::ShaderLibrary::UnlitShaderName);
        // A failed search leaves _unlit null, so each later call searches and logs again.
        if (_unlit == nullptr)
        {
            Platform::Log::Error("[Duskvane] The unlit shader '" +
                                 std::string(Platform::ShaderLibrary::UnlitShaderName) +
                                 "' is missing from the build");
        }
    }
    return _unlit;
}

void AppShaders::Reset() noexcept
{
    _unlit.reset();
}

} // namespace Duskvane::App
