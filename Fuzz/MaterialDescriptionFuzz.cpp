// Feeds arbitrary text to the material description reader, against one registered shader and a
// resource folder without textures. It must never throw or crash, must answer every input with
// either a material and no error or an error and no material, and an accepted material must hold
// only the finite values a float can carry.

#include "FuzzInvariant.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/Shader.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Services/Resources.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

using namespace Duskvane::Platform;
using Duskvane::Fuzz::Accepted;
using Duskvane::Fuzz::Broken;

namespace
{

const Resources& EmptyRoot()
{
    static const Resources resources("/nonexistent/duskvane-fuzz");
    return resources;
}

// The one shader the descriptions may name. The library is set back to it for every input, so
// the misses of fuzzed shader names are not remembered across inputs.
void UseFixtureShader()
{
    static const auto nowhere = std::make_shared<const Resources>("/nonexistent/duskvane-fuzz");
    static const std::shared_ptr<const Shader> shader = []
    {
        ShaderDescription description;
        std::string error;
        if (!ShaderDescription::TryParse(R"({"name": "Fuzz/Lit", "properties": [
                {"name": "_Gloss", "type": "float", "default": 0.5},
                {"name": "_BaseColor", "type": "color", "default": [1, 1, 1, 1]}]})",
                                         description, error))
        {
            Broken("the fixture shader does not parse");
        }
        return Shader::Create(std::move(description));
    }();
    ShaderLibrary::SetSource(nowhere);
    ShaderLibrary::Register(shader);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    UseFixtureShader();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto material = RenderResources::ParseMaterial(text, "Fuzz", error, &EmptyRoot());
    // Failed texture look-ups are remembered by path; forget them so the cache stays small.
    RenderResources::UnloadAll();
    if (!Accepted(material != nullptr, error))
    {
        return 0;
    }
    if (material->Name().empty() || material->Shader() == nullptr)
    {
        Broken("a material without a name or a shader");
    }
    const float gloss = material->GetFloat(ShaderProperty::ToId("_Gloss"));
    const Color colour = material->GetColor(ShaderProperty::ToId("_BaseColor"));
    if (!std::isfinite(gloss) || !std::isfinite(colour.r) || !std::isfinite(colour.g) ||
        !std::isfinite(colour.b) || !std::isfinite(colour.a))
    {
        Broken("a value a float cannot carry was accepted");
    }
    return 0;
}
