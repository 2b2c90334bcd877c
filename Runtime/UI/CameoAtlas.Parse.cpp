// The cameo atlas's engine-free half: reading and checking the index, and the lookups.

#include "UI/CameoAtlas.h"

#include "Platform/Services/JsonRecords.h"

#include <exception>
#include <vector>

namespace Duskvane::UI
{

namespace
{

// The index as the mapper fills it: missing members read as 0 or empty, and a null entry stays
// apart from an empty one so it can be counted as skipped.
struct CameoEntry
{
    std::string id;
    std::string team;
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

struct CameoIndex
{
    int32_t version = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::optional<CameoEntry>> cameos;
};

// The strings are the member names in the JSON file. A missing w or h stays 0, which makes Inside
// reject the entry.
template <class Fields>
void JsonFields(Fields& fields, CameoEntry& entry)
{
    fields("id", entry.id);
    fields("team", entry.team);
    fields("x", entry.x);
    fields("y", entry.y);
    fields("w", entry.w);
    fields("h", entry.h);
}

template <class Fields>
void JsonFields(Fields& fields, CameoIndex& index)
{
    fields("version", index.version);
    fields("width", index.width);
    fields("height", index.height);
    fields("cameos", index.cameos);
}

// Folds only ASCII letters, whatever the locale; bytes of multi-byte characters pass unchanged and
// so must match exactly.
constexpr char Fold(char c) noexcept
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (Fold(a[i]) != Fold(b[i]))
        {
            return false;
        }
    }
    return true;
}

// Widened: x + w of two large ints passes 32 bits.
bool Inside(const CameoEntry& e, int32_t width, int32_t height) noexcept
{
    // An entry may touch the far border: in a width of 1024, x = 960 with w = 64 fits and w = 65
    // does not.
    return e.w > 0 && e.h > 0 && e.x >= 0 && e.y >= 0 && int64_t{e.x} + e.w <= width &&
           int64_t{e.y} + e.h <= height;
}

} // namespace

// --- Case-insensitive keys ------------------------------------------------------------------------

std::size_t CameoAtlas::IgnoreCaseHash::operator()(std::string_view s) const noexcept
{
    // FNV-1a over the folded bytes.
    uint64_t h = 14695981039346656037ull;
    for (const char c : s)
    {
        // Hashing must fold as EqualsIgnoreCase does, or equal keys could get different hashes.
        // The cast keeps a byte above 127 from being sign-extended where char is signed.
        h ^= static_cast<uint8_t>(Fold(c));
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

bool CameoAtlas::IgnoreCaseEqual::operator()(std::string_view a, std::string_view b) const noexcept
{
    return EqualsIgnoreCase(a, b);
}

// --- Reading the index ---------------------------------------------------------------------------------

std::unique_ptr<CameoAtlas> CameoAtlas::FromJson(std::string_view json, int32_t textureWidth,
                                                 int32_t textureHeight)
{
    // The result is never null. When Parse fails no rect has been stored, so such an atlas answers
    // every lookup with false and carries the reason in _problem.
    auto atlas = std::make_unique<CameoAtlas>();
    std::string error;
    if (!atlas->Parse(json, textureWidth, textureHeight, error))
    {
        atlas->_problem = std::move(error);
    }
    return atlas;
}

// Only an unknown name gives false, and team is then left as it was. A missing team reads as empty
// and so counts as neutral.
bool CameoAtlas::TryTeam(std::string_view text, CameoTeam& team) noexcept
{
    if (text.empty() || EqualsIgnoreCase(text, "neutral"))
    {
        team = CameoTeam::Neutral;
        return true;
    }
    if (EqualsIgnoreCase(text, "teal"))
    {
        team = CameoTeam::Teal;
        return true;
    }
    if (EqualsIgnoreCase(text, "rust"))
    {
        team = CameoTeam::Rust;
        return true;
    }
    return false;
}

bool CameoAtlas::Parse(std::string_view json, int32_t textureWidth, int32_t textureHeight, std::string& error)
{
    if (json.empty())
    {
        error = "empty cameos.json";
        return false;
    }
    CameoIndex index;
    bool isObject = false;
    try
    {
        const nlohmann::json value = Platform::JsonRecords::ParseValue(json);
        isObject = value.is_object();
        if (isObject)
        {
            Platform::JsonRecords::Fill(value, index);
        }
    }
    catch (const std::exception& e)
    {
        error = std::string("cameos.json does not parse (") + e.what() + ")";
        return false;
    }
    // Valid JSON of another kind, such as an array, was not mapped and ends here as well.
    if (!isObject || index.cameos.empty())
    {
        error = "cameos.json lists no cameos";
        return false;
    }
    // A file without a version reads as 0 and is accepted like version 1.
    if (index.version > 1)
    {
        error = "cameos.json version " + std::to_string(index.version) + " is newer than this reader";
        return false;
    }
    // Each side falls back to the texture's separately. A size stated in the index wins, because
    // the entries' pixel coordinates are checked against it and divided by it.
    const int32_t width = index.width > 0 ? index.width : textureWidth;
    const int32_t height = index.height > 0 ? index.height : textureHeight;
    if (width <= 0 || height <= 0)
    {
        error = "no atlas size";
        return false;
    }
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    for (const std::optional<CameoEntry>& entry : index.cameos)
    {
        CameoTeam team = CameoTeam::Neutral;
        // The order matters: the null test guards every later use of the entry, and TryTeam runs
        // last, setting team for the insert below. A bad entry costs only itself.
        if (!entry || entry->id.empty() || !Inside(*entry, width, height) || !TryTeam(entry->team, team))
        {
            ++_skipped;
            continue;
        }
        const CameoEntry& e = *entry;
        // Rows are counted down from the image's top; texture v runs upwards.
        const Platform::Vector4 rect{static_cast<float>(e.x) / w,
                                     1.0f - static_cast<float>(int64_t{e.y} + e.h) / h,
                                     static_cast<float>(e.w) / w, static_cast<float>(e.h) / h};
        // In a 1024 x 1024 atlas, x = 256, y = 128, w = h = 128 gives (0.25, 0.75, 0.125, 0.125),
        // the second number being the cameo's lower border. A later entry with an equal key in the
        // same team replaces the rect.
        _rects[static_cast<std::size_t>(team)].insert_or_assign(e.id, rect);
        ++_count;
    }
    if (_count == 0)
    {
        error = "cameos.json has no valid entries";
        return false;
    }
    return true;
}

// --- Lookup ---------------------------------------------------------------------------------------------

bool CameoAtlas::TryGetUvRect(std::string_view id, CameoTeam team, Platform::Vector4& rect) const noexcept
{
    // Cleared first, so a miss leaves an all-zero rect and not the caller's old value.
    rect = {0.0f, 0.0f, 0.0f, 0.0f};
    if (id.empty() || _count == 0)
    {
        return false;
    }
    const auto t = static_cast<int32_t>(team);
    if (t >= 0 && t < CameoTeamCount)
    {
        const RectMap& own = _rects[static_cast<std::size_t>(t)];
        if (const auto found = own.find(id); found != own.end())
        {
            rect = found->second;
            return true;
        }
        if (team == CameoTeam::Neutral)
        {
            return false;
        }
    }
    // Reached when a team other than neutral has no cameo of its own for the id, or when the team
    // value is out of range.
    const RectMap& neutral = _rects[static_cast<std::size_t>(CameoTeam::Neutral)];
    if (const auto found = neutral.find(id); found != neutral.end())
    {
        rect = found->second;
        return true;
    }
    return false;
}

bool CameoAtlas::Contains(std::string_view id, CameoTeam team) const noexcept
{
    // Shares the neutral fallback, so true for teal may mean that only a neutral cameo exists.
    Platform::Vector4 rect;
    return TryGetUvRect(id, team, rect);
}

} // namespace Duskvane::UI
