#pragma once
// Checks a gift manifest, the small JSON file with which a build picks one of its packed
// scenarios, fixes seed and difficulty and carries a dedication to the player. The file is
// never trusted: every problem is collected as an English sentence and the values are handed
// out only when there is none. Also folds the free texts into the form that is shown.

#include "Session/GiftManifestData.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Duskvane
{

class JsonObject;

class GiftManifest
{
public:
    // What a load answers: the values only when no problem was found.
    struct Result
    {
        // An empty result: no errors, no data.
        Result() = default;

        std::optional<GiftManifestData> Data;
        std::vector<std::string> Errors; // in the order found; callers may add their own
        bool Ok() const noexcept { return Errors.empty() && Data.has_value(); }
    };

    // Scenario id -> lower-case hexadecimal SHA-256 of that packed scenario file's bytes.
    using PackedScenarioMap = std::unordered_map<std::string, std::string>;

    // --- Limits and keys ----------------------------------------------------------------------
    static constexpr int32_t RecipientMax = 60;
    static constexpr int32_t DedicationMax = 280;
    static constexpr std::array<std::string_view, 12> AllowedKeys{
        "kind",        "schema_version",     "gift_id",
        "scenario_id", "scenario_version",   "scenario_sha256",
        "seed",        "recipient_label",    "dedication",
        "difficulty",  "runtime_generation", "asset_manifest_sha256"};

    GiftManifest() = delete;

    // --- Loading and showing ------------------------------------------------------------------
    // Checks the manifest text (UTF-8) against the packed scenarios (may be null: nothing is
    // packed). Never raises for a bad manifest. The text is read as text: a byte-order mark at
    // its start is an unexpected character, and undecodable bytes are refused as the reader
    // refuses them in a file.
    static Result Load(std::string_view manifestText, const PackedScenarioMap* packedScenarios);
    // The text as shown: runs of blanks, tabs and line feeds folded to one character (a line
    // feed when the run starts with one, else a blank), a leading run dropped, white space
    // trimmed at both ends.
    static std::string Display(std::string_view text);

    // --- Forms --------------------------------------------------------------------------------
    // 1..128 characters of a-z, 0-9, '-', '_' and '.'.
    static bool IsId(std::u16string_view text) noexcept;
    // Exactly 64 characters of 0-9 and a-f.
    static bool IsSha256(std::u16string_view text) noexcept;

    // --- Helpers of the check -----------------------------------------------------------------
    // One string member, or its "missing or non-string field" problem and nothing.
    static std::optional<std::u16string> Str(const JsonObject& object, std::string_view key, Result& result);
    // The length, control-character and plain-text problems of one free text, each at most once
    // and in that order; the length counts UTF-16 code units.
    static void CheckText(std::string_view field, std::u16string_view text, int32_t maximum, Result& result);
    // The same for UTF-8 text; malformed UTF-8 raises ArgumentError on "text".
    static void CheckText(std::string_view field, std::string_view text, int32_t maximum, Result& result);
};

} // namespace Duskvane
