// The effect atlas manifest: its JSON records and the reader that fills a catalogue from it,
// one entry at a time, with a plain message for every entry it drops. Kept apart from the kit's
// engine work: the board presentation reads the manifest on its own, and so does the fuzzer.

#include "Presentation/Effects/FxKit.h"

#include "Contracts/Errors.h"
#include "Platform/Services/JsonRecords.h"

#include <cmath>
#include <exception>

namespace Duskvane::Presentation
{

// Each JsonFields overload pairs the manifest's keys with a record's members, so the strings are
// part of the file format. The overloads stand in the namespace that encloses FxKit because
// argument-dependent lookup for its nested types searches there.
template <class Fields>
void JsonFields(Fields& fields, FxKit::RectDto& r)
{
    fields("uv", r.uv);
}

template <class Fields>
void JsonFields(Fields& fields, FxKit::SequenceDto& r)
{
    fields("id", r.id);
    fields("blend", r.blend);
    fields("frames", r.frames);
    fields("fps", r.fps);
    fields("durationSeconds", r.durationSeconds);
    fields("loop", r.loop);
    fields("rects", r.rects);
    // Taken from any entry, but LoadEntry uses it for the solid sequence only.
    fields("solidUv", r.solidUv);
}

template <class Fields>
void JsonFields(Fields& fields, FxKit::AtlasDto& r)
{
    fields("sizePx", r.sizePx);
    fields("sequences", r.sequences);
}

template <class Fields>
void JsonFields(Fields& fields, FxKit::CatalogDto& r)
{
    fields("format", r.format);
    fields("atlas", r.atlas);
}

namespace
{

// The first rule the entry breaks, as its message; nothing when it loads. The entry's rects are
// left in `rects`.
std::optional<std::string> LoadEntry(const FxKit::SequenceDto& entry, FxCatalog& into,
                                     std::vector<FxRect>& rects)
{
    // Only for the messages; a missing id shows as empty text there and is refused by TryParse
    // below.
    const std::string id = entry.id.value_or(std::string());
    FxSequence sequence{};
    if (!FxSequences::TryParse(entry.id, sequence))
        return "unknown sequence '" + id + "'";

    FxBlend blend{};
    if (!FxKit::TryParseBlend(entry.blend, blend))
        return id + ": unknown blend '" + entry.blend.value_or(std::string()) + "'";

    // A missing list counts as 0 rects and is refused. A frame count of 0 or less states no
    // expectation: 7 rects pass with frames 0 but not with frames 8.
    const size_t n = entry.rects.has_value() ? entry.rects->size() : 0;
    if (n == 0 || (entry.frames > 0 && n != static_cast<size_t>(entry.frames)))
        return id + ": " + std::to_string(n) + " rects for " + std::to_string(entry.frames) + " frames";

    // The buffer is shared between entries, so it is reset to exactly n empty rectangles here.
    rects.assign(n, FxRect{});
    for (size_t i = 0; i < n; ++i)
    {
        const std::optional<FxKit::RectDto>& rect = (*entry.rects)[i];
        // A null list element and an element without uv both become a null pointer, which TryRect
        // refuses, so one test below covers them. A single bad rect drops the whole entry before
        // the catalogue is touched.
        const std::vector<float>* uv = rect.has_value() && rect->uv.has_value() ? &*rect->uv : nullptr;
        if (!FxKit::TryRect(uv, rects[i]))
            return id + ": a malformed uv rect";
    }

    // The pool holds MaxRects; a count above it can never fit.
    const int32_t count =
        n > static_cast<size_t>(FxCatalog::MaxRects) ? FxCatalog::MaxRects + 1 : static_cast<int32_t>(n);
    // With 300 rects the count is 257, which passes the slice test but exceeds the pool even when
    // that is empty.
    if (!into.SetSequence(sequence, blend, entry.fps, entry.durationSeconds, entry.loop, rects, 0, count))
        return id + ": duplicate or too many rects";

    // A missing or malformed solid patch does not drop the entry; SolidUv then keeps its earlier
    // value.
    FxRect solid;
    if (sequence == FxSequence::Solid && entry.solidUv.has_value() && FxKit::TryRect(&*entry.solidUv, solid))
        into.SolidUv = solid;
    return std::nullopt;
}

} // namespace

bool FxKit::ParseCatalog(std::string_view json, FxCatalog* into, std::optional<std::string>& error)
{
    // Cleared first because later messages are appended to whatever it holds. The catalogue is not
    // cleared: a sequence already in it makes a new entry for it a duplicate.
    error.reset();
    if (into == nullptr)
        throw ArgumentNullError("into");
    if (json.empty())
    {
        error = "empty";
        return false;
    }

    CatalogDto catalog;
    // Unreadable JSON becomes an ordinary failure with a message, before the catalogue is changed.
    try
    {
        catalog = Platform::JsonRecords::Parse<CatalogDto>(json);
    }
    catch (const std::exception& failure)
    {
        error = failure.what();
        return false;
    }

    // Only the start is compared, so text after the prefix may vary.
    if (!catalog.format.has_value() || !catalog.format->starts_with(FormatPrefix))
    {
        error = "format is '" + catalog.format.value_or(std::string()) + "', expected " +
                std::string(FormatPrefix);
        return false;
    }
    if (!catalog.atlas.has_value() || !catalog.atlas->sequences.has_value())
    {
        error = "no atlas sequences";
        return false;
    }

    int32_t loaded = 0;
    std::vector<FxRect> rects;
    for (const std::optional<SequenceDto>& entry : *catalog.atlas->sequences)
    {
        // A null element is passed over without a message and does not count as loaded.
        if (!entry.has_value())
            continue;
        if (std::optional<std::string> problem = LoadEntry(*entry, *into, rects))
            error = Append(error, *problem);
        else
            ++loaded;
    }
    // One loaded entry is enough for success, so a true result can come with a message that lists
    // the dropped entries.
    if (loaded > 0)
        return true;
    error = Append(error, "no sequence loaded");
    return false;
}

bool FxKit::TryParseBlend(const std::optional<std::string>& text, FxBlend& blend) noexcept
{
    // On failure blend is left as it was; the words match in lower case only.
    if (!text.has_value())
        return false;
    if (*text == "clip")
        blend = FxBlend::Clip;
    else if (*text == "additive")
        blend = FxBlend::Additive;
    else if (*text == "multiply")
        blend = FxBlend::Multiply;
    else if (*text == "any")
        blend = FxBlend::Any;
    else
        return false;
    return true;
}

bool FxKit::TryRect(const std::vector<float>* uv, FxRect& rect) noexcept
{
    // A wrong length or a value outside 0 to 1 leaves this zero rectangle. A flat one such as
    // (0.5, 0, 0.5, 1) is returned with its values but reported false, because U1 must exceed U0.
    rect = {};
    if (uv == nullptr || uv->size() != 4)
        return false;
    for (const float value : *uv)
    {
        // Written so that a NaN fails as well.
        if (!(value >= 0.0f && value <= 1.0f))
            return false;
    }
    rect = FxRect{(*uv)[0], (*uv)[1], (*uv)[2], (*uv)[3]};
    return rect.IsValid();
}

std::string FxKit::Append(const std::optional<std::string>& error, std::string_view what)
{
    if (!error.has_value())
        return std::string(what);
    // Joins in order of arrival: "a" and then "b" give "a; b".
    std::string joined = *error;
    joined += "; ";
    joined += what;
    return joined;
}

} // namespace Duskvane::Presentation
