/*
 * Finds the folder of packed resources and remembers the outcome for the commands. SetUpResources
 * builds the candidate list, lets FindResourceRoot choose between the environment variable and
 * that list, and then either sets the platform's default root or stores the reason for the
 * failure. ProgramResources reads that stored reason first, so SetUpResources has to run before a
 * command for a missing root to be reported.
 */
#include "ResourceRoot.h"

#include "CommandLine.h"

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
    // The error code overload keeps a missing or unreadable folder from throwing; it simply
    // doesn't count as a root.
    std::error_code error;
    return std::filesystem::is_directory(folder / "Shaders", error);
}

// Why the start-up found no root; empty when it found one (or has not run, as in the tests that
// set the default resources themselves).
std::string& StartUpFailure()
{
    static std::string failure;
    return failure;
}

std::string Quoted(const std::filesystem::path& folder)
{
    return "'" + Shown(folder.string()) + "'";
}

} // namespace

std::vector<std::filesystem::path> ResourceRootCandidates()
{
    std::vector<std::filesystem::path> candidates;
    const auto add = [&candidates](std::filesystem::path folder)
    {
        // Normalising works on the text alone, so "a/../b" and "b" count as one place, but two
        // paths that meet through a symbolic link are both kept.
        folder = folder.lexically_normal();
        for (const std::filesystem::path& known : candidates)
        {
            if (known == folder)
            {
                return;
            }
        }
        candidates.push_back(std::move(folder));
    };
    std::error_code failure;
    // The link gives the program's real location, whatever the working directory. For
    // /usr/bin/duskvane the candidates are /usr/bin/Resources and /usr/share/duskvane/Resources.
    // If it can't be read, both are left out.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (!failure)
    {
        add(executable.parent_path() / "Resources");
        add(executable.parent_path().parent_path() / "share" / "duskvane" / "Resources");
    }
#ifdef DUSKVANE_BUILD_RESOURCES
    add(DUSKVANE_BUILD_RESOURCES);
#endif
    return candidates;
}

std::optional<std::filesystem::path>
FindResourceRoot(const char* variable, std::span<const std::filesystem::path> candidates, std::string& error)
{
    const std::string name(Platform::Resources::RootVariable);
    // A variable that is set is the user's choice: a wrong one is refused, not passed over.
    if (variable != nullptr && *variable != '\0')
    {
        if (LooksLikeRoot(variable))
        {
            return std::filesystem::path(variable);
        }
        error = name + " names " + Shown(variable) + ", which holds no resources";
        return std::nullopt;
    }
    for (const std::filesystem::path& candidate : candidates)
    {
        if (LooksLikeRoot(candidate))
        {
            return candidate;
        }
    }
    std::string places;
    for (std::size_t i = 0; i < candidates.size(); ++i)
    {
        // Joins the places as a sentence would: two as "A or B", three as "A, B or C".
        places += i == 0 ? "" : (i + 1 == candidates.size() ? " or " : ", ");
        places += Quoted(candidates[i]);
    }
    error = "no resources found" + (places.empty() ? std::string() : " in " + places) + "; set " + name +
            " to the Resources folder";
    return std::nullopt;
}

void SetUpResources()
{
    const std::string name(Platform::Resources::RootVariable);
    const std::vector<std::filesystem::path> candidates = ResourceRootCandidates();
    std::string error;
    const std::optional<std::filesystem::path> root =
        FindResourceRoot(std::getenv(name.c_str()), candidates, error);
    // Written on success as well, so that a later run that finds a root clears the reason left by
    // an earlier one.
    StartUpFailure() = root ? std::string() : error;
    if (root)
    {
        Platform::Resources::SetDefaultRoot(*root);
    }
}

std::shared_ptr<const Platform::Resources> ProgramResources(std::string& error)
{
    // Checked before the default resources, because a failed second start-up leaves the root set
    // by the first one in place.
    if (!StartUpFailure().empty())
    {
        error = StartUpFailure();
        return nullptr;
    }
    return Platform::Resources::Default();
}

} // namespace Duskvane::Tool
