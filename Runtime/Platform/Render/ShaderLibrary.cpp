/*
 * Resolves shader names through one map that holds hits and misses alike, so a description is read
 * and parsed only when its name has no entry yet. Find looks in the map, falls back to
 * LoadDescription and stores whatever comes back; Register and Remove write entries themselves and
 * so pre-empt the load. SetSource and Reset also empty the map, because its answers came from the
 * earlier source.
 */
#include "Platform/Render/ShaderLibrary.h"

#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"

#include <map>
#include <string>

namespace Duskvane::Platform
{
namespace
{

struct LibraryState
{
    // Every name asked for or registered: the shader, or null for a known miss.
    std::map<std::string, std::shared_ptr<const Shader>, std::less<>> shaders;
    std::shared_ptr<const Resources> source;
};

LibraryState& State()
{
    static LibraryState state;
    return state;
}

std::shared_ptr<const Shader> LoadDescription(std::string_view name)
{
    LibraryState& state = State();
    const std::shared_ptr<const Resources> resources = state.source ? state.source : Resources::Default();
    if (!resources)
    {
        return nullptr;
    }
    const std::string path = std::string(ShaderLibrary::ResourceFolder) + std::string(name);
    std::string error;
    const std::shared_ptr<const TextResource> text =
        resources->LoadText(path, ShaderLibrary::MaxDescriptionFileBytes, error);
    if (!text)
    {
        // No text and no error text means a quiet miss; only a load that explains itself is
        // logged.
        if (!error.empty())
        {
            Log::Warning("[Render] shader description '" + path + "' is invalid: " + error);
        }
        return nullptr;
    }
    ShaderDescription description;
    if (!ShaderDescription::TryParse(text->Text(), description, error))
    {
        Log::Warning("[Render] shader description '" + path + "' is invalid: " + error);
        return nullptr;
    }
    // Find caches the shader under the requested name, so the description must carry exactly that
    // name: a file asked for as "A/B" that names itself "A/C" gives null.
    if (description.Name != name)
    {
        Log::Warning("[Render] shader description '" + path + "' is invalid: $.name: names '" +
                     description.Name + "' instead of '" + std::string(name) + "'");
        return nullptr;
    }
    return Shader::Create(std::move(description));
}

} // namespace

std::shared_ptr<const Shader> ShaderLibrary::Find(std::string_view name)
{
    if (name.empty())
    {
        return nullptr;
    }
    LibraryState& state = State();
    if (const auto found = state.shaders.find(name); found != state.shaders.end())
    {
        return found->second;
    }
    std::shared_ptr<const Shader> shader = LoadDescription(name);
    // A null result is stored too, which stops a failed name from being loaded and logged again on
    // the next call.
    state.shaders.emplace(std::string(name), shader);
    return shader;
}

bool ShaderLibrary::IsUsable(std::string_view name)
{
    const std::shared_ptr<const Shader> shader = Find(name);
    return shader && shader->IsSupported();
}

void ShaderLibrary::Register(std::shared_ptr<const Shader> shader)
{
    if (!shader)
    {
        return;
    }
    // std::move is only a cast here and the pointer is taken inside insert_or_assign, so
    // shader->Name() reads a live shader in either order of evaluation.
    State().shaders.insert_or_assign(shader->Name(), std::move(shader));
}

void ShaderLibrary::Remove(std::string_view name)
{
    // Stored as null, not erased: an erased name would be loaded again by the next Find.
    State().shaders.insert_or_assign(std::string(name), nullptr);
}

void ShaderLibrary::SetSource(std::shared_ptr<const Resources> resources)
{
    LibraryState& state = State();
    state.source = std::move(resources);
    state.shaders.clear();
}

void ShaderLibrary::Reset()
{
    LibraryState& state = State();
    state.source.reset();
    state.shaders.clear();
}

} // namespace Duskvane::Platform
