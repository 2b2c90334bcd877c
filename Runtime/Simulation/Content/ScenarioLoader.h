#pragma once
// Reads the bytes of a scenario file into a ScenarioDef. It never stops at the first problem:
// every problem becomes one "path: message" text, reading goes on, and the file is accepted
// only when the list stays empty; the validator's structural and content checks run after a
// clean read. Only LoadOrThrow raises, and only for a rejected file.

#include "Contracts/Enums.h"
#include "Contracts/ScenarioDef.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane
{

class JsonValue;

// The answer of ScenarioLoader::Load: the scenario only when no problem was found.
class ScenarioLoadResult
{
public:
    // Keeps the scenario only when the list is empty.
    ScenarioLoadResult(std::shared_ptr<const ScenarioDef> scenario, std::vector<std::string> errors);

    const std::shared_ptr<const ScenarioDef>& Scenario() const noexcept { return _scenario; }
    // The problems in the order found.
    const std::vector<std::string>& Errors() const noexcept { return _errors; }
    bool Success() const noexcept { return _scenario != nullptr; }
    // The problems joined by "; ".
    std::string ErrorSummary() const;

private:
    std::shared_ptr<const ScenarioDef> _scenario;
    std::vector<std::string> _errors;
};

// Raised by ScenarioLoader::LoadOrThrow: "Scenario rejected: " and the problems joined by "; ".
class ScenarioLoadException : public std::runtime_error
{
public:
    explicit ScenarioLoadException(std::vector<std::string> errors);

    const std::vector<std::string>& Errors() const noexcept { return _errors; }

private:
    std::vector<std::string> _errors;
};

class ScenarioLoader
{
public:
    // --- Limits -------------------------------------------------------------------------------
    static constexpr std::string_view ExpectedKind = "Scenario";
    static constexpr int32_t MaxIdLength = 64;
    static constexpr int32_t MaxDisplayNameLength = 60;
    // Most entries of objectives, extra_entities and every ai_hints list.
    static constexpr int32_t MaxListLength = 32;
    // Most problems listed for one file; the rest are counted in one last "... N more problems".
    static constexpr int32_t MaxReportedErrors = 100;

    // --- Keys of each object of the file, in the order they are checked ----------------------
    static constexpr std::array<std::string_view, 15> TopKeys{"kind",
                                                              "schema_version",
                                                              "id",
                                                              "version",
                                                              "display_name",
                                                              "grid",
                                                              "legend",
                                                              "terrain_rows_far_to_near",
                                                              "deposits",
                                                              "relay",
                                                              "timeout_ticks",
                                                              "player",
                                                              "opponent",
                                                              "opponent_ai",
                                                              "default_seed"};
    static constexpr std::array<std::string_view, 7> OptionalTopKeys{
        "notes",    "ruleset",        "deposit_amounts",    "objectives",
        "ai_hints", "extra_entities", "opponent_build_mode"};
    static constexpr std::array<std::string_view, 3> GridKeys{"width", "depth", "cell_mm"};
    static constexpr std::array<std::string_view, 3> RelayKeys{"position_mm", "radius_mm", "capture_ticks"};
    static constexpr std::array<std::string_view, 1> OptionalRelayKeys{"active_from_ticks"};
    static constexpr std::array<std::string_view, 4> ObjectiveKeys{"kind", "position_mm", "radius_mm",
                                                                   "capture_ticks"};
    static constexpr std::array<std::string_view, 3> ExtraEntityKeys{"side", "type", "cell"};
    static constexpr std::array<std::string_view, 6> AiHintKeys{
        "staging", "defence_spots", "build_spots", "expansion_order", "derrick_order", "lanes"};
    static constexpr std::array<std::string_view, 3> SideKeys{"core_cell", "units", "start_alloy_milli"};
    static constexpr std::array<std::string_view, 2> UnitKeys{"type", "position_mm"};
    static constexpr std::array<std::string_view, 0> NoKeys{};

    ScenarioLoader() = delete;

    // --- Loading ------------------------------------------------------------------------------
    // The file's bytes (a leading byte-order mark allowed). Never raises for bad content.
    static ScenarioLoadResult Load(std::span<const uint8_t> bytes);
    // The same bytes held in a string.
    static ScenarioLoadResult Load(std::string_view bytes);
    // Text as UTF-8 (loaded as its bytes) or UTF-16 (encoded to UTF-8 without a byte-order
    // mark first; a lone surrogate becomes U+FFFD).
    static ScenarioLoadResult LoadText(std::string_view text);
    static ScenarioLoadResult LoadText(std::u16string_view text);
    // The loaded scenario, or ScenarioLoadException with every problem.
    static std::shared_ptr<const ScenarioDef> LoadOrThrow(std::span<const uint8_t> bytes);
    static std::shared_ptr<const ScenarioDef> LoadOrThrow(std::string_view bytes);

    // --- Helpers shared with the gift loading -------------------------------------------------
    // SHA-256 of the bytes as 64 lower-case hexadecimal characters.
    static std::string ComputeSha256Hex(std::span<const uint8_t> bytes);
    static std::string ComputeSha256Hex(std::string_view bytes);
    // Every character a lower-case ASCII letter, a digit, or a '-' that is not the first; the
    // empty text passes (its length is the reader's business).
    static bool IsValidId(std::string_view text) noexcept;

    // --- Names of the file -> enumerations (exact, case-sensitive; 0 on failure) --------------
    static bool TryParseTerrain(std::string_view text, TerrainKind& kind) noexcept;
    static bool TryParseUnitType(std::string_view text, EntityType& type) noexcept;
    static bool TryParseStructureType(std::string_view text, EntityType& type) noexcept;
    static bool TryParseObjectiveKind(std::string_view text, ObjectiveKind& kind) noexcept;

private:
    // Reads the tree into a definition and collects the problems (ScenarioLoader.Fields.cpp).
    class FieldReader;
    // "... " count " more problems" ("problem" for one).
    static std::string MoreProblemsText(std::size_t count);
    static void ReadTree(const JsonValue& root, ScenarioDef& scenario, std::vector<std::string>& errors);
};

} // namespace Duskvane
