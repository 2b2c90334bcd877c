#pragma once
// Where the program's packed resources are: DUSKVANE_RESOURCES when set; otherwise the first
// of the folders an installed or built program keeps them in ("Resources" next to the program,
// "../share/duskvane/Resources" from it, then the source tree the program was built from).

#include <filesystem>
#include <optional>
#include <string>

namespace Duskvane::Tool
{

// The root found, or nothing with the one-line reason.
std::optional<std::filesystem::path> FindResourceRoot(std::string& error);

} // namespace Duskvane::Tool
