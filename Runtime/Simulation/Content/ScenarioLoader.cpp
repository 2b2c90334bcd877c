/*
 * Turns the bytes of a scenario into a shared, read-only definition, or into a list of texts
 * saying why it was refused. Every loading overload ends in the byte-span Load, which parses the
 * JSON, hashes the bytes, fills the definition from the tree and then validates it. One error list
 * runs through these steps and decides the outcome, since the result drops the scenario as soon as
 * that list holds an entry. The name lookups at the end are stateless and share one table search.
 */
#include "Simulation/Content/ScenarioLoader.h"

#include "Contracts/Text.h"
#include "Platform/Services/Sha256Hex.h"
#include "Simulation/Content/JsonReader.h"
#include "Simulation/Content/ScenarioValidator.h"

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>
#include <utility>

namespace Duskvane
{

namespace
{

std::string Joined(const std::vector<std::string>& errors)
{
    std::string text;
    for (std::size_t i = 0; i < errors.size(); ++i)
    {
        if (i > 0)
        {
            text += "; ";
        }
        text += errors[i];
    }
    return text;
}

// The readable name of an error's dynamic type ("std::bad_alloc"), for the texts that report
// a failure nobody expected.
std::string TypeName(const std::exception& error)
{
    // typeid on a reference to a polymorphic class gives the type actually thrown, not
    // std::exception.
    const char* mangled = typeid(error).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // If demangling fails, the raw name is used. The text is copied into a std::string here
    // because the buffer from __cxa_demangle is released on the next line; free accepts null, so
    // the failure path needs no test.
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    return name;
}

// Only a view: the characters must stay alive for as long as the span is used.
std::span<const uint8_t> AsBytes(std::string_view bytes) noexcept
{
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

} // namespace

// --- ScenarioLoadResult ------------------------------------------------------------------------

ScenarioLoadResult::ScenarioLoadResult(std::shared_ptr<const ScenarioDef> scenario,
                                       std::vector<std::string> errors)
    : _scenario(errors.empty() ? std::move(scenario) : nullptr), _errors(std::move(errors))
{
}

std::string ScenarioLoadResult::ErrorSummary() const
{
    return Joined(_errors);
}

// --- ScenarioLoadException ---------------------------------------------------------------------

ScenarioLoadException::ScenarioLoadException(std::vector<std::string> errors)
    : std::runtime_error("Scenario rejected: " + Joined(errors)), _errors(std::move(errors))
{
}

// --- Loading -----------------------------------------------------------------------------------

ScenarioLoadResult ScenarioLoader::Load(std::span<const uint8_t> bytes)
{
    std::vector<std::string> errors;
    if (bytes.empty())
    {
        errors.emplace_back("scenario data is empty");
        return ScenarioLoadResult(nullptr, std::move(errors));
    }

    // Declared outside the try block because the second stage reads it after parsing has
    // succeeded.
    JsonValue root;
    try
    {
        root = JsonReader::Parse(bytes);
    }
    catch (const JsonParseException& error)
    {
        errors.push_back(std::string("invalid JSON: ") + error.what());
        return ScenarioLoadResult(nullptr, std::move(errors));
    }
    catch (const std::exception& error)
    {
        errors.push_back("invalid JSON: unexpected " + TypeName(error) + ": " + error.what());
        return ScenarioLoadResult(nullptr, std::move(errors));
    }

    // Stays null if the allocation itself throws; the handler below then adds an error, so the
    // result still explains the failure.
    std::shared_ptr<ScenarioDef> scenario;
    try
    {
        scenario = std::make_shared<ScenarioDef>();
        // The hash names the exact bytes handed in, a byte-order mark included.
        scenario->Sha256 = ComputeSha256Hex(bytes);
        ReadTree(root, *scenario, errors);
        if (errors.empty())
        {
            // Both tiers: the content checks run only on a sound structure.
            std::vector<std::string> findings = ScenarioValidator::Validate(*scenario);
            // With 130 findings, 100 are kept and one text counting the other 30 is added, so the
            // list ends with 101 entries. The surplus must be computed before the resize, which
            // changes size().
            if (findings.size() > static_cast<std::size_t>(MaxReportedErrors))
            {
                const std::size_t unreported = findings.size() - static_cast<std::size_t>(MaxReportedErrors);
                findings.resize(static_cast<std::size_t>(MaxReportedErrors));
                findings.push_back(MoreProblemsText(unreported));
            }
            errors.insert(errors.end(), std::make_move_iterator(findings.begin()),
                          std::make_move_iterator(findings.end()));
        }
    }
    catch (const std::exception& error)
    {
        // Problems collected before the exception stay in the list, and this entry follows them.
        // It also makes the list non-empty, so a half-filled definition is never handed out.
        errors.push_back("unexpected " + TypeName(error) + " while reading the scenario: " + error.what());
    }
    return ScenarioLoadResult(std::move(scenario), std::move(errors));
}

ScenarioLoadResult ScenarioLoader::Load(std::string_view bytes)
{
    return Load(AsBytes(bytes));
}

ScenarioLoadResult ScenarioLoader::LoadText(std::string_view text)
{
    return Load(AsBytes(text));
}

ScenarioLoadResult ScenarioLoader::LoadText(std::u16string_view text)
{
    // The view points into the converted text, a temporary that lives until this full expression
    // ends, and so through the whole call. Storing the view in a variable first would leave it
    // dangling.
    return Load(std::string_view(Utf16ToUtf8(text)));
}

std::shared_ptr<const ScenarioDef> ScenarioLoader::LoadOrThrow(std::span<const uint8_t> bytes)
{
    ScenarioLoadResult result = Load(bytes);
    if (!result.Success())
    {
        throw ScenarioLoadException(result.Errors());
    }
    // Returns a copy of the shared pointer, so the definition outlives the local result.
    return result.Scenario();
}

std::shared_ptr<const ScenarioDef> ScenarioLoader::LoadOrThrow(std::string_view bytes)
{
    return LoadOrThrow(AsBytes(bytes));
}

// --- Helpers -----------------------------------------------------------------------------------

std::string ScenarioLoader::ComputeSha256Hex(std::span<const uint8_t> bytes)
{
    return Platform::Sha256Hex(bytes);
}

std::string ScenarioLoader::ComputeSha256Hex(std::string_view bytes)
{
    return Platform::Sha256Hex(bytes);
}

bool ScenarioLoader::IsValidId(std::string_view text) noexcept
{
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // "a-1" and "a-" pass, while "-a" fails at index 0 and "A1" fails on the capital. The
        // explicit ranges keep the test independent of the locale.
        if (!letterOrDigit && !(c == '-' && i > 0))
        {
            return false;
        }
    }
    return true;
}

namespace
{

// Compares row by row, and the array reference lets the compiler deduce the row count. On a miss
// the value is overwritten with 0, so callers must go by the returned bool and not expect their
// old value to survive.
template <typename Enum, std::size_t N>
bool Lookup(const std::pair<std::string_view, Enum> (&table)[N], std::string_view text, Enum& value) noexcept
{
    for (const auto& [name, member] : table)
    {
        if (name == text)
        {
            value = member;
            return true;
        }
    }
    value = static_cast<Enum>(0);
    return false;
}

constexpr std::pair<std::string_view, TerrainKind> TerrainNames[] = {
    {"Ground", TerrainKind::Ground}, {"Water", TerrainKind::Water}, {"Cliff", TerrainKind::Cliff},
    {"Hill", TerrainKind::Hill},     {"Shore", TerrainKind::Shore}, {"Bridge", TerrainKind::Bridge},
};

// Units and structures share EntityType but have separate tables, so "Foundry" is refused where a
// unit is expected. A name missing from its table cannot be parsed, even if the enumerator exists.
constexpr std::pair<std::string_view, EntityType> UnitNames[] = {
    {"Skimmer", EntityType::Skimmer},       {"Bulwark", EntityType::Bulwark},
    {"Lancer", EntityType::Lancer},         {"Wright", EntityType::Wright},
    {"Howler", EntityType::Howler},         {"Deckhands", EntityType::Deckhands},
    {"Harpooners", EntityType::Harpooners},
};

constexpr std::pair<std::string_view, EntityType> StructureNames[] = {
    {"Foundry", EntityType::Foundry}, {"Extractor", EntityType::Extractor}, {"Battery", EntityType::Battery},
    {"Dynamo", EntityType::Dynamo},   {"Muster", EntityType::Muster},
};

constexpr std::pair<std::string_view, ObjectiveKind> ObjectiveNames[] = {
    {"Derrick", ObjectiveKind::Derrick},
};

} // namespace

bool ScenarioLoader::TryParseTerrain(std::string_view text, TerrainKind& kind) noexcept
{
    return Lookup(TerrainNames, text, kind);
}

bool ScenarioLoader::TryParseUnitType(std::string_view text, EntityType& type) noexcept
{
    return Lookup(UnitNames, text, type);
}

bool ScenarioLoader::TryParseStructureType(std::string_view text, EntityType& type) noexcept
{
    return Lookup(StructureNames, text, type);
}

bool ScenarioLoader::TryParseObjectiveKind(std::string_view text, ObjectiveKind& kind) noexcept
{
    return Lookup(ObjectiveNames, text, kind);
}

} // namespace Duskvane
