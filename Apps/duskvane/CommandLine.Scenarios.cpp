// `check-scenario`, and the packed-scenario loading every command that runs a battle shares.

#include "CommandLine.h"
#include "CommandLineShared.h"
#include "ResourceRoot.h"

#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioTable.h"
#include "Platform/Services/Resources.h"
#include "Simulation/Content/ScenarioLoader.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

namespace Duskvane::Tool
{

namespace
{

// Scenario files are small: the largest grid the validator accepts (256 x 256 cells) takes some
// 70 kB of terrain rows, so a larger file is not one and is not read into memory.
constexpr std::size_t MaxScenarioFileBytes = 1024u * 1024u;

// The resource name a file under the packed scenario folder is looked up by ("harbour-delta" for
// <root>/Scenarios/harbour-delta.json), or nothing for a file elsewhere.
std::optional<std::string> PackedName(const std::string& file)
{
    // Without a root there is no packed folder to compare with; the file is checked on its own.
    std::string rootError;
    const auto resources = ProgramResources(rootError);
    if (resources == nullptr)
    {
        return std::nullopt;
    }
    std::error_code code;
    const std::filesystem::path folder =
        std::filesystem::canonical(resources->Root() / std::string(ScenarioTable::ResourceFolder), code);
    if (code)
    {
        return std::nullopt;
    }
    const std::filesystem::path canonical = std::filesystem::canonical(file, code);
    if (code || canonical.parent_path() != folder)
    {
        return std::nullopt;
    }
    const std::string extension = canonical.extension().string();
    for (const std::string_view known : Platform::Resources::TextExtensions)
    {
        if (extension == known)
        {
            return canonical.stem().string();
        }
    }
    return std::nullopt;
}

std::string WrongIdText(std::string_view name, std::string_view id)
{
    return "scenario file '" + Shown(name) + "' holds id '" + Shown(id) + "'";
}

// The problems of one file, in the order found; empty for a clean file.
std::vector<std::string> ProblemsOf(const std::string& file)
{
    std::string bytes;
    std::string reason;
    if (!TryReadBoundedFile(file, MaxScenarioFileBytes, " (no scenario file is that large)", bytes, reason))
    {
        return {"file: " + reason};
    }
    ScenarioLoadResult result = ScenarioLoader::Load(std::string_view(bytes));
    if (!result.Success())
    {
        return result.Errors();
    }
    // The battle looks a packed scenario up by its file name and records it by its id.
    const std::optional<std::string> name = PackedName(file);
    if (name && *name != result.Scenario()->Id)
    {
        return {"id: " + WrongIdText(*name, result.Scenario()->Id)};
    }
    return {};
}

} // namespace

std::shared_ptr<const ScenarioDef> LoadPackedScenario(std::string_view id, std::string& error)
{
    if (id.empty() || !ScenarioLoader::IsValidId(id))
    {
        error = "'" + Shown(id) + "' is not a scenario id";
        return nullptr;
    }
    const std::string resourcePath = std::string(ScenarioTable::ResourceFolder) + std::string(id);
    const auto resources = ProgramResources(error);
    if (resources == nullptr)
    {
        return nullptr;
    }
    const std::optional<std::filesystem::path> file =
        resources->TryResolve(resourcePath, Platform::Resources::TextExtensions);
    if (!file)
    {
        error = "no packed scenario '" + Shown(id) + "' under " + Shown(resources->Root().string());
        return nullptr;
    }
    std::string bytes;
    std::string reason;
    if (!TryReadBoundedFile(file->string(), MaxScenarioFileBytes, " (no scenario file is that large)", bytes,
                            reason))
    {
        error = "packed scenario '" + Shown(id) + "': " + reason;
        return nullptr;
    }
    std::shared_ptr<const ScenarioDef> scenario;
    try
    {
        scenario = ScenarioLoader::LoadOrThrow(std::string_view(bytes));
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return nullptr;
    }
    // A battle looks the file up by this name and records the scenario by its id; the two must
    // agree for the record to be replayed.
    if (scenario->Id != id)
    {
        error = WrongIdText(id, scenario->Id);
        return nullptr;
    }
    return scenario;
}

std::shared_ptr<const ScenarioDef> LoadPackedScenario(std::string_view id, std::string_view rulesetId,
                                                      std::string& error)
{
    std::shared_ptr<const ScenarioDef> scenario = LoadPackedScenario(id, error);
    if (scenario == nullptr || rulesetId.empty() || rulesetId == scenario->RulesetId)
    {
        return scenario;
    }
    const Ruleset* rules = nullptr;
    if (!Ruleset::TryGet(rulesetId, rules))
    {
        error = "'" + Shown(rulesetId) + "' is not a rule set";
        return nullptr;
    }
    return scenario->WithRuleset(rulesetId);
}

int CheckScenarios(const std::vector<std::string>& files, std::ostream& out, std::ostream& err)
{
    if (files.empty())
    {
        err << "duskvane check-scenario: name at least one file\n";
        return ExitUsage;
    }
    bool allClean = true;
    for (const std::string& file : files)
    {
        const std::vector<std::string> problems = ProblemsOf(file);
        // With several files each block starts with the file's name.
        if (files.size() > 1)
        {
            out << Printable(file) << ":\n";
        }
        if (problems.empty())
        {
            out << "ok\n";
            continue;
        }
        allClean = false;
        for (const std::string& problem : problems)
        {
            out << Printable(problem) << "\n";
        }
    }
    return allClean ? ExitOk : ExitProblems;
}

} // namespace Duskvane::Tool
