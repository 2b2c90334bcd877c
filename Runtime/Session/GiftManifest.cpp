/*
 * Turns manifest text into either a filled set of values or a list of problems, and separately
 * folds free text for showing. Load decodes and parses the text, reads the string members through
 * Str, tests each value and compares the claimed hash with that of the packed scenario. Only text
 * that cannot be decoded or parsed, or a root that is not an object, ends the check early; later
 * problems add up in one shared Result and are reported together. Data is filled last, once the
 * error list is known to be empty. Checks run on UTF-16, while messages and results are UTF-8.
 */
#include "Session/GiftManifest.h"

#include "Contracts/Errors.h"
#include "Contracts/Text.h"
#include "Simulation/Content/JsonReader.h"

#include <cmath>
#include <cstddef>
#include <exception>

namespace Duskvane
{

namespace
{

// Counted in UTF-16 code units; bounds the two ids and also scenario_version, whose characters are
// otherwise not restricted.
constexpr std::size_t MaxIdLength = 128;
constexpr std::size_t Sha256Length = 64;
// The largest uint32_t, which a double holds exactly, so the range test in Load is exact as well.
constexpr double MaxSeed = 4294967295.0;

std::string U8(std::u16string_view text)
{
    return Utf16ToUtf8(text);
}

bool IsAllowedKey(std::string_view key) noexcept
{
    for (const std::string_view allowed : GiftManifest::AllowedKeys)
    {
        if (allowed == key)
        {
            return true;
        }
    }
    return false;
}

// Unicode category Cc; the line feed is the one control character a free text may hold.
bool IsForbiddenControl(char16_t c) noexcept
{
    return c != u'\n' && (c <= 0x1F || (c >= 0x7F && c <= 0x9F));
}

// Culture-independent lower case, as far as it can matter here: the forbidden fragments are
// ASCII, and besides A-Z only the dotted capital I (U+0130) lower-cases to an ASCII letter.
char16_t ToLowerForMatch(char16_t c) noexcept
{
    if (c >= u'A' && c <= u'Z')
    {
        return static_cast<char16_t>(c - u'A' + u'a');
    }
    if (c == 0x0130)
    {
        return u'i';
    }
    return c;
}

// Links, paths and markup have no place in a text shown to the player.
constexpr std::u16string_view ForbiddenFragments[] = {
    u"://", u"www.", u"file:", u"<", u">", u"\\\\", u"../", u"/storage/", u"/sdcard",
};

// The length in bytes of the white-space character that starts at `at` in UTF-8 text, or 0.
// The set is that of the trim of free texts: tab to carriage return, blank, U+0085, U+00A0,
// U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
std::size_t WhiteSpaceAt(std::string_view text, std::size_t at) noexcept
{
    // The cast matters where char is signed: a byte such as 0xC2 would be negative and equal none
    // of the constants below. The index is not checked here, so each test first looks at how many
    // bytes are left.
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[at + i]); };
    // The start must not lie beyond the end of the text, or this unsigned difference wraps to a
    // huge count.
    const std::size_t left = text.size() - at;
    if (left >= 1 && ((byte(0) >= 0x09 && byte(0) <= 0x0D) || byte(0) == 0x20))
    {
        return 1;
    }
    if (left >= 2 && byte(0) == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0))
    {
        return 2;
    }
    if (left >= 3)
    {
        const uint8_t b0 = byte(0);
        const uint8_t b1 = byte(1);
        const uint8_t b2 = byte(2);
        // E1 9A 80 is U+1680, E3 80 80 is U+3000 and E2 81 9F is U+205F. After E2 80, a last byte
        // of 80 to 8A gives U+2000 to U+200A, A8 and A9 give U+2028 and U+2029, and AF gives
        // U+202F.
        if ((b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) || (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) ||
            (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) ||
            (b0 == 0xE2 && b1 == 0x80 &&
             ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)))
        {
            return 3;
        }
    }
    return 0;
}

} // namespace

// --- Loading -----------------------------------------------------------------------------------

GiftManifest::Result GiftManifest::Load(std::string_view manifestText,
                                        const PackedScenarioMap* packedScenarios)
{
    Result result;

    JsonValue root;
    try
    {
        std::u16string text;
        // Decoding fails inside the try block, so bad bytes and bad JSON leave through the same
        // handler with the same "not valid JSON: " prefix.
        if (!TryUtf8ToUtf16(manifestText, text))
        {
            // The same words the reader uses for undecodable bytes.
            throw JsonParseException("Invalid UTF-8 byte sequence", 1, 1);
        }
        root = JsonReader::Parse(std::u16string_view(text));
    }
    catch (const std::exception& error)
    {
        result.Errors.push_back(std::string("not valid JSON: ") + error.what());
        return result;
    }
    if (!root.IsObject())
    {
        result.Errors.emplace_back("manifest must be a JSON object");
        return result;
    }
    const JsonObject& object = root.AsObject();

    // All string members are read before any value is judged, so the "missing" messages come
    // first. An absent gift_id is then reported a second time by its form check; an absent
    // recipient_label or dedication is reported just once, because their text checks are skipped.
    const auto kind = Str(object, "kind", result);
    const auto schemaVersion = Str(object, "schema_version", result);
    const auto giftId = Str(object, "gift_id", result);
    const auto scenarioId = Str(object, "scenario_id", result);
    const auto scenarioVersion = Str(object, "scenario_version", result);
    const auto scenarioSha256 = Str(object, "scenario_sha256", result);
    const auto recipientLabel = Str(object, "recipient_label", result);
    const auto dedication = Str(object, "dedication", result);
    const auto assetManifestSha256 = Str(object, "asset_manifest_sha256", result);
    const auto difficultyText = Str(object, "difficulty", result);

    uint32_t seed = 0;
    const JsonValue* seedValue = object.Find("seed");
    // The order counts: the type is tested before the number is read, and the range before the
    // cast, since converting an out-of-range double to uint32_t is undefined. The floor comparison
    // refuses fractions: 7.5 has floor 7 and fails.
    if (seedValue != nullptr && seedValue->IsNumber() && std::isfinite(seedValue->AsNumber()) &&
        std::floor(seedValue->AsNumber()) == seedValue->AsNumber() && seedValue->AsNumber() >= 0.0 &&
        seedValue->AsNumber() <= MaxSeed)
    {
        seed = static_cast<uint32_t>(seedValue->AsNumber());
    }
    else
    {
        result.Errors.emplace_back("seed must be an integer in [0, 4294967295]");
    }

    const JsonValue* generation = object.Find("runtime_generation");
    // The member must be present and be the boolean false; leaving it out is refused just like
    // true.
    if (generation == nullptr || !generation->IsBoolean() || generation->AsBoolean())
    {
        result.Errors.emplace_back("runtime_generation must be false (gifts never trigger provider calls)");
    }

    for (const JsonMember& member : object.Members())
    {
        const std::string key = U8(member.Key);
        if (!IsAllowedKey(key))
        {
            result.Errors.push_back("unknown field '" + key + "'");
        }
    }

    if (!kind || *kind != u"GiftManifest")
    {
        result.Errors.emplace_back("kind must be GiftManifest");
    }
    if (!schemaVersion || *schemaVersion != u"1.0.0")
    {
        result.Errors.push_back("unsupported schema_version '" + (schemaVersion ? U8(*schemaVersion) : "") +
                                "'");
    }
    if (!giftId || !IsId(*giftId))
    {
        result.Errors.emplace_back("gift_id must be 1..128 chars of [a-z0-9-_.]");
    }
    if (!scenarioId || !IsId(*scenarioId))
    {
        result.Errors.emplace_back("scenario_id must be 1..128 chars of [a-z0-9-_.]");
    }
    if (!scenarioVersion || scenarioVersion->empty() || scenarioVersion->size() > MaxIdLength)
    {
        result.Errors.emplace_back("scenario_version must be 1..128 chars");
    }
    if (!scenarioSha256 || !IsSha256(*scenarioSha256))
    {
        result.Errors.emplace_back("scenario_sha256 must be 64 lower-case hex chars");
    }
    if (!assetManifestSha256 || !IsSha256(*assetManifestSha256))
    {
        result.Errors.emplace_back("asset_manifest_sha256 must be 64 lower-case hex chars");
    }

    // Novice is only a starting value. When the text matches neither name, the error added below
    // keeps it from being handed out. The match is case-sensitive.
    Difficulty difficulty = Difficulty::Novice;
    if (difficultyText && *difficultyText == u"Novice")
    {
        difficulty = Difficulty::Novice;
    }
    else if (difficultyText && *difficultyText == u"Standard")
    {
        difficulty = Difficulty::Standard;
    }
    else
    {
        result.Errors.emplace_back("difficulty must be Novice or Standard");
    }

    if (recipientLabel)
    {
        CheckText("recipient_label", *recipientLabel, RecipientMax, result);
    }
    if (dedication)
    {
        CheckText("dedication", *dedication, DedicationMax, result);
    }

    // An absent id is looked up as the empty text.
    const std::string id = scenarioId ? U8(*scenarioId) : std::string();
    // With no map this is an empty iterator that must not be compared or followed; the null test
    // below comes first and short-circuits.
    const auto packed =
        packedScenarios != nullptr ? packedScenarios->find(id) : PackedScenarioMap::const_iterator();
    // The hash is compared only for a scenario that was found. The comparison is plain text, so
    // the map must hold lower-case digits. A malformed hash is reported here too, in addition to
    // its form error, when it differs from the packed one.
    if (packedScenarios == nullptr || packed == packedScenarios->end())
    {
        result.Errors.push_back("scenario '" + id + "' is not bundled in this build");
    }
    else if (!scenarioSha256 || U8(*scenarioSha256) != packed->second)
    {
        result.Errors.emplace_back(
            "scenario_sha256 does not match the bundled scenario bytes (gift and build out of sync)");
    }

    // The optionals below are dereferenced without a test. That holds because Str adds an error
    // whenever it returns nothing, so an empty list means each of them has a value.
    if (!result.Errors.empty())
    {
        return result;
    }
    GiftManifestData data;
    data.kind = U8(*kind);
    data.schema_version = U8(*schemaVersion);
    data.gift_id = U8(*giftId);
    data.scenario_id = id;
    data.scenario_version = U8(*scenarioVersion);
    data.scenario_sha256 = U8(*scenarioSha256);
    data.seed = seed;
    data.recipient_label = U8(*recipientLabel);
    data.dedication = U8(*dedication);
    data.difficulty = difficulty;
    data.runtime_generation = false;
    data.asset_manifest_sha256 = U8(*assetManifestSha256);
    result.Data = std::move(data);
    return result;
}

std::optional<std::u16string> GiftManifest::Str(const JsonObject& object, std::string_view key,
                                                Result& result)
{
    const JsonValue* value = object.Find(key);
    // Only presence and type are judged here. An empty string counts as present: the ids, version
    // and hashes refuse it later, while recipient_label and dedication may be empty.
    if (value == nullptr || !value->IsString())
    {
        result.Errors.push_back("missing or non-string field '" + std::string(key) + "'");
        return std::nullopt;
    }
    return value->AsString();
}

void GiftManifest::CheckText(std::string_view field, std::u16string_view text, int32_t maximum,
                             Result& result)
{
    // A text of exactly the maximum passes. Characters outside the basic plane take two units, so
    // 31 of them count as 62 and exceed a limit of 60. The maximum must not be negative, as the
    // cast would make it huge.
    if (text.size() > static_cast<std::size_t>(maximum))
    {
        result.Errors.push_back(std::string(field) + " exceeds " + IntegerText(maximum) + " characters");
    }
    bool control = false;
    std::u16string lower;
    lower.reserve(text.size());
    for (const char16_t c : text)
    {
        // One pass gathers the control flag and the lowered copy. Lowering maps one unit to one
        // unit, so the reserved size is enough.
        control = control || IsForbiddenControl(c);
        lower.push_back(ToLowerForMatch(c));
    }
    if (control)
    {
        result.Errors.push_back(std::string(field) + " contains control characters");
    }
    for (const std::u16string_view fragment : ForbiddenFragments)
    {
        if (lower.find(fragment) != std::u16string::npos)
        {
            result.Errors.push_back(std::string(field) + " must be plain text (no links, paths or markup)");
            // One message per field is enough, however many fragments occur.
            break;
        }
    }
}

void GiftManifest::CheckText(std::string_view field, std::string_view text, int32_t maximum, Result& result)
{
    std::u16string units;
    if (!TryUtf8ToUtf16(text, units))
    {
        // Thrown before anything is added to the result. Load does not come this way, as its texts
        // are already UTF-16.
        throw ArgumentError("invalid UTF-8 text", "text");
    }
    CheckText(field, std::u16string_view(units), maximum, result);
}

// --- Forms -------------------------------------------------------------------------------------

bool GiftManifest::IsId(std::u16string_view text) noexcept
{
    if (text.empty() || text.size() > MaxIdLength)
    {
        return false;
    }
    for (const char16_t c : text)
    {
        // Upper case, blanks and slashes are refused. What passes is pure ASCII, so its length in
        // units equals its length in UTF-8 bytes.
        const bool allowed =
            (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.';
        if (!allowed)
        {
            return false;
        }
    }
    return true;
}

bool GiftManifest::IsSha256(std::u16string_view text) noexcept
{
    if (text.size() != Sha256Length)
    {
        return false;
    }
    for (const char16_t c : text)
    {
        // Upper-case digits are refused, which lets Load compare hashes as plain text.
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
        {
            return false;
        }
    }
    return true;
}

// --- Showing -----------------------------------------------------------------------------------

std::string GiftManifest::Display(std::string_view text)
{
    // Blanks, tabs and line feeds are ASCII, so the folding can walk the UTF-8 bytes directly.
    std::string folded;
    // Folding never lengthens the text, so this one reservation suffices.
    folded.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n')
        {
            folded.push_back(c);
            ++i;
            continue;
        }
        // Both facts must be taken before the loop below moves past the run. The first character
        // decides what the run becomes: "a", line feed, blank, "b" keeps a line feed, while "a",
        // blank, line feed, "b" becomes "a b".
        const bool atStart = i == 0;
        const bool startsWithLineFeed = c == '\n';
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n'))
        {
            ++i;
        }
        if (!atStart)
        {
            folded.push_back(startsWithLineFeed ? '\n' : ' ');
        }
    }

    // A view into the folded string, which must outlive it; the return copies what is left.
    // Trimming is still needed after folding, because a trailing run leaves one character and
    // wider white space such as U+3000 is not folded at all.
    std::string_view trimmed(folded);
    while (!trimmed.empty())
    {
        const std::size_t length = WhiteSpaceAt(trimmed, 0);
        if (length == 0)
        {
            break;
        }
        trimmed.remove_prefix(length);
    }
    bool more = true;
    while (more && !trimmed.empty())
    {
        more = false;
        // The start of the last character is not known, so suffixes of one, two and three bytes
        // are tried. The white space found must fill the suffix exactly: for a trailing U+00A0,
        // the lone byte A0 gives 0, then C2 A0 gives 2 and is removed.
        for (std::size_t length = 1; length <= 3 && length <= trimmed.size(); ++length)
        {
            if (WhiteSpaceAt(trimmed, trimmed.size() - length) == length)
            {
                trimmed.remove_suffix(length);
                more = true;
                break;
            }
        }
    }
    return std::string(trimmed);
}

} // namespace Duskvane
