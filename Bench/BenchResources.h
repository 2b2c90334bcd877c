// The packed resources for the benchmark programs: from DUSKVANE_RESOURCES when it is set;
// otherwise the first "Resources" folder found walking up from the program's own folder, which
// finds the checkout's Resources/ from build/<dir>/Bench/. And the packed scenarios under it.
#pragma once

#include "../Tests/Support/PackedScenarios.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace Duskvane::Bench
{

inline std::filesystem::path ResourcesRoot()
{
    if (const char* root = std::getenv("DUSKVANE_RESOURCES"); root != nullptr && *root != '\0')
    {
        return root;
    }
    std::error_code error;
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    for (; !error && !dir.empty(); dir = dir.parent_path())
    {
        if (std::filesystem::is_directory(dir / "Resources" / "Scenarios"))
        {
            return dir / "Resources";
        }
        if (dir == dir.parent_path())
        {
            break;
        }
    }
    throw std::runtime_error("no Resources folder found: set DUSKVANE_RESOURCES");
}

// The packed scenario of that id under ResourcesRoot(); raises when it is missing or refused.
inline std::shared_ptr<const ScenarioDef> PackedScenario(std::string_view id)
{
    return Testing::LoadPacked(ResourcesRoot().string(), id);
}

} // namespace Duskvane::Bench
