#include "ResourceRoot.h"

#include "CommandLine.h"
#include "Platform/Services/Resources.h"

#include <cstdlib>
#include <system_error>
#include <vector>

namespace Duskvane::Tool
{

namespace
{

// A resource root holds the shader descriptions every run needs.
bool LooksLikeRoot(const std::filesystem::path& folder)
{
    std::error_code error;
    return std::filesystem::is_directory(folder / "Shaders", error);
}

} // namespace

std::optional<std::filesystem::path> FindResourceRoot(std::string& error)
{
    const std::string variable(Platform::Resources::RootVariable);
    if (const char* value = std::getenv(variable.c_str()); value != nullptr && *value != '\0')
    {
        if (LooksLikeRoot(value))
        {
            return std::filesystem::path(value);
        }
        error = variable + " names " + Shown(value) + ", which holds no resources";
        return std::nullopt;
    }
    std::vector<std::filesystem::path> candidates;
    std::error_code failure;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (!failure)
    {
        candidates.push_back(executable.parent_path() / "Resources");
        candidates.push_back(executable.parent_path().parent_path() / "share" / "duskvane" / "Resources");
    }
#ifdef DUSKVANE_BUILD_RESOURCES
    candidates.emplace_back(DUSKVANE_BUILD_RESOURCES);
#endif
    for (const std::filesystem::path& candidate : candidates)
    {
        if (LooksLikeRoot(candidate))
        {
            return candidate;
        }
    }
    error = "no resources found next to the program or in its install prefix; set " + variable +
            " to the Resources folder";
    return std::nullopt;
}

} // namespace Duskvane::Tool
