#pragma once
// Where the program's packed resources are. The root is found once, when the program starts, and
// made the platform's default resources; every command reads that one root, or reports on one
// line why there is none (naming every place that was looked in).
//
// The places, in order: DUSKVANE_RESOURCES when set and not empty (and then only it); otherwise
// "Resources" next to the program, "../share/duskvane/Resources" from it (an installed program),
// and last the source tree the program was built from.

#include "Platform/Services/Resources.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::Tool
{

// The folders looked in when DUSKVANE_RESOURCES is not set, in order, without repeats.
std::vector<std::filesystem::path> ResourceRootCandidates();

// The root: `variable` (the value of DUSKVANE_RESOURCES, or null) when it is not empty, else the
// first candidate that holds resources. Nothing with the one-line reason when the variable names a
// folder without resources or no candidate holds any.
std::optional<std::filesystem::path>
FindResourceRoot(const char* variable, std::span<const std::filesystem::path> candidates, std::string& error);

// The start-up: finds the root from the environment and the candidates and makes it the platform's
// default resources for the rest of the run; when there is none, keeps the reason for the commands
// that need resources. Running it again replaces what an earlier run found.
void SetUpResources();

// The resources a command reads: the platform's default ones, or null with the start-up's reason
// when it found no root.
std::shared_ptr<const Platform::Resources> ProgramResources(std::string& error);

} // namespace Duskvane::Tool
