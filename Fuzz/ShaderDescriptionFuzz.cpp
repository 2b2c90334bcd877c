// Feeds arbitrary text to the shader description reader. It must never throw or crash, must keep
// the output untouched when it refuses, and an accepted description must make a shader whose
// properties have distinct names and finite defaults.

#include "FuzzInvariant.h"
#include "Platform/Render/Shader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

using namespace Duskvane::Platform;
using Duskvane::Fuzz::Broken;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ShaderDescription description;
    description.Name = "untouched";
    std::string error;
    if (!ShaderDescription::TryParse(text, description, error))
    {
        if (error.empty() || description.Name != "untouched")
        {
            Broken("a refusal without a reason or with a changed output");
        }
        return 0;
    }
    if (description.Name.empty() || description.RenderQueue < 0 || description.RenderQueue > 5000)
    {
        Broken("an accepted description without a name or outside the queues");
    }
    std::set<std::string> names;
    for (const ShaderPropertyDescription& property : description.Properties)
    {
        const auto& v = property.DefaultValue;
        if (!names.insert(property.Name).second || !std::isfinite(v.x) || !std::isfinite(v.y) ||
            !std::isfinite(v.z) || !std::isfinite(v.w))
        {
            Broken("a repeated property or a default a float cannot carry");
        }
    }
    (void)Shader::Create(std::move(description));
    return 0;
}
