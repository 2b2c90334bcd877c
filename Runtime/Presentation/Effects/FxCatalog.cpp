/*
 * Holds the built-in tables of sequences and meshes and the catalogue of loaded atlas rectangles.
 * The static lookups turn an enum value into a table row, or into a neutral answer when the value
 * lies outside the table. SetSequence copies a sequence's rectangles to the end of a shared pool
 * and notes where they start and how many there are. Readers then go from an age to a frame, and
 * from a frame to a pool index. A frame count above 0 is the one sign that a sequence is loaded,
 * and the other getters depend on it.
 */
#include "Presentation/Effects/FxCatalog.h"

#include "Presentation/Effects/Pure/FxMath.h"

#include <algorithm>

namespace Duskvane::Presentation
{

namespace
{

// One row of the default table. A row is found by position alone, so the rows must stay in the
// order of FxSequence: row 3 is "smoke_column" because SmokeColumn is 3.
struct SequenceDefaults
{
    std::string_view Id;
    FxBlend Blend;
    int32_t Frames;
    // Frames per second; the single-frame rows hold 0.
    float Fps;
    bool Loop;
};

// The one-shot rates play the flipbook once over the effect's life: 16 frames over the 1.2 s
// fireball, 8 over the 0.75 s trail puff, 8 over the 0.5 s dust puff.
constexpr std::array<SequenceDefaults, FxSequences::Count> Defaults{{
    {"fireball", FxBlend::Clip, 16, 13.333333f, false},
    {"smoke_puff", FxBlend::Clip, 8, 10.666667f, false},
    {"dust", FxBlend::Clip, 8, 16.0f, false},
    {"smoke_column", FxBlend::Clip, 8, 8.0f, true},
    {"flames", FxBlend::Clip, 8, 12.0f, true},
    {"crater", FxBlend::Multiply, 1, 0.0f, false},
    {"muzzle_flash_a", FxBlend::Additive, 1, 0.0f, false},
    {"muzzle_flash_b", FxBlend::Additive, 1, 0.0f, false},
    {"muzzle_flash_c", FxBlend::Additive, 1, 0.0f, false},
    {"shockwave", FxBlend::Additive, 1, 0.0f, false},
    {"flare", FxBlend::Additive, 1, 0.0f, false},
    {"target_ring", FxBlend::Clip, 1, 0.0f, false},
    {"repair_pulse", FxBlend::Additive, 1, 0.0f, false},
    {"solid", FxBlend::Any, 1, 0.0f, false},
}};

struct MeshNames
{
    std::string_view Id;
    std::string_view File;
};

// Rows follow the order of FxMesh, so "rubble_0" stands at index 8 like Rubble0. A row too many
// does not compile, but a missing one would leave an empty name at the end.
constexpr std::array<MeshNames, FxMeshes::Count> Meshes{{
    {"debris_0", "fx_debris_0"},
    {"debris_1", "fx_debris_1"},
    {"debris_2", "fx_debris_2"},
    {"debris_3", "fx_debris_3"},
    {"debris_4", "fx_debris_4"},
    {"debris_5", "fx_debris_5"},
    {"debris_6", "fx_debris_6"},
    {"debris_7", "fx_debris_7"},
    {"rubble_0", "fx_rubble_0"},
    {"rubble_1", "fx_rubble_1"},
    {"missile", "fx_missile"},
    {"shell", "fx_shell"},
    {"parachute", "fx_parachute"},
    {"rally_flag", "fx_rally_flag"},
    {"fireball_ico", "fx_fireball_ico"},
}};

const SequenceDefaults* DefaultsOf(FxSequence s) noexcept
{
    // The enum can hold any 32-bit value, so the range is tested before the cast to size_t, where
    // a negative value would become a huge index.
    const auto i = static_cast<int32_t>(s);
    return i >= 0 && i < FxSequences::Count ? &Defaults[static_cast<size_t>(i)] : nullptr;
}

const MeshNames* NamesOf(FxMesh m) noexcept
{
    const auto i = static_cast<int32_t>(m);
    return i >= 0 && i < FxMeshes::Count ? &Meshes[static_cast<size_t>(i)] : nullptr;
}

} // namespace

// --- FxSequences ---------------------------------------------------------------------------------

std::optional<std::string_view> FxSequences::Id(FxSequence s) noexcept
{
    const SequenceDefaults* d = DefaultsOf(s);
    return d != nullptr ? std::optional<std::string_view>(d->Id) : std::nullopt;
}

FxBlend FxSequences::Blend(FxSequence s) noexcept
{
    const SequenceDefaults* d = DefaultsOf(s);
    return d != nullptr ? d->Blend : FxBlend::Any;
}

int32_t FxSequences::Frames(FxSequence s) noexcept
{
    const SequenceDefaults* d = DefaultsOf(s);
    return d != nullptr ? d->Frames : 1;
}

float FxSequences::Fps(FxSequence s) noexcept
{
    const SequenceDefaults* d = DefaultsOf(s);
    return d != nullptr ? d->Fps : 0.0f;
}

bool FxSequences::Loop(FxSequence s) noexcept
{
    const SequenceDefaults* d = DefaultsOf(s);
    return d != nullptr && d->Loop;
}

int32_t FxSequences::FrameAt(FxSequence s, float age) noexcept
{
    // Uses the built-in count, rate and looping, so the result does not depend on a loaded
    // manifest; FxCatalog::FrameAt is the counterpart for loaded values.
    return FxMath::FlipbookFrame(age, Frames(s), Fps(s), Loop(s));
}

bool FxSequences::TryParse(std::optional<std::string_view> id, FxSequence& s) noexcept
{
    if (id.has_value())
    {
        // The row index is the enum value, so a match needs no further mapping. Without a match s
        // keeps what the caller had in it.
        for (int32_t i = 0; i < Count; ++i)
        {
            if (Defaults[static_cast<size_t>(i)].Id == *id)
            {
                s = static_cast<FxSequence>(i);
                return true;
            }
        }
    }
    return false;
}

// --- FxMeshes ------------------------------------------------------------------------------------

std::optional<std::string_view> FxMeshes::Id(FxMesh m) noexcept
{
    const MeshNames* n = NamesOf(m);
    return n != nullptr ? std::optional<std::string_view>(n->Id) : std::nullopt;
}

std::optional<std::string_view> FxMeshes::FileName(FxMesh m) noexcept
{
    const MeshNames* n = NamesOf(m);
    return n != nullptr ? std::optional<std::string_view>(n->File) : std::nullopt;
}

FxMesh FxMeshes::Debris(int32_t index) noexcept
{
    // Relies on the debris values being consecutive from Debris0: index -1 gives Debris0 and index
    // 20 gives Debris7.
    return static_cast<FxMesh>(static_cast<int32_t>(FxMesh::Debris0) + std::clamp(index, 0, DebrisCount - 1));
}

// --- FxCatalog -----------------------------------------------------------------------------------

int32_t FxCatalog::SequenceCount() const noexcept
{
    return static_cast<int32_t>(
        std::count_if(_frames.begin(), _frames.end(), [](int32_t n) { return n > 0; }));
}

int32_t FxCatalog::FrameCount(FxSequence s) const noexcept
{
    // The range test has to come first, because At casts without checking. Has is built on this
    // method and so covers values outside the set too.
    return InRange(s) ? _frames[At(s)] : 0;
}

float FxCatalog::Fps(FxSequence s) const noexcept
{
    // Reads as 0 unless the sequence is loaded, which also hides a rate left in the array by an
    // earlier load.
    return Has(s) ? _fps[At(s)] : 0.0f;
}

float FxCatalog::Duration(FxSequence s) const noexcept
{
    return Has(s) ? _duration[At(s)] : 0.0f;
}

bool FxCatalog::Loop(FxSequence s) const noexcept
{
    return Has(s) && _loop[At(s)];
}

FxBlend FxCatalog::Blend(FxSequence s) const noexcept
{
    // A sequence that is in the set but not loaded reads as Any too.
    return Has(s) ? _blend[At(s)] : FxBlend::Any;
}

bool FxCatalog::SetSequence(FxSequence s, FxBlend blend, float fps, float duration, bool loop,
                            std::span<const FxRect> rects, int32_t start, int32_t count) noexcept
{
    // Every refusal comes before the first write, which is what leaves the catalogue unchanged
    // when the answer is false.
    if (!InRange(s) || count <= 0 || start < 0)
        return false;
    // Widened: start + count may pass 32 bits.
    if (static_cast<int64_t>(rects.size()) < static_cast<int64_t>(start) + count)
        return false;
    // A second entry for a sequence that already has frames is a duplicate.
    if (_frames[At(s)] > 0)
        return false;
    // With 250 rectangles used, 6 more fill the pool exactly, while 7 would make 257 and are
    // refused.
    if (static_cast<int64_t>(_used) + count > MaxRects)
        return false;
    const size_t i = At(s);
    // The start must be noted before _used moves on. If a sequence of 16 frames is stored first,
    // it starts at 0 and the next one at 16.
    _first[i] = _used;
    std::copy_n(rects.begin() + start, count, _rects.begin() + _used);
    _used += count;
    _frames[i] = count;
    // std::max(x, 0) keeps a NaN; a rate or duration must be a number at or above 0.
    _fps[i] = fps > 0.0f ? fps : 0.0f;
    _duration[i] = duration > 0.0f ? duration : 0.0f;
    _loop[i] = loop;
    _blend[i] = blend;
    return true;
}

void FxCatalog::Clear() noexcept
{
    // Zero frame counts are enough to unload everything: the getters test them before they read
    // the other arrays, and SetSequence overwrites a sequence's values when it is loaded again.
    _frames.fill(0);
    _used = 0;
    SolidUv = {};
}

bool FxCatalog::TryGetRect(FxSequence s, int32_t frame, FxRect& rect) const noexcept
{
    // An empty sequence must leave here, since the clamp below would otherwise get an upper limit
    // of -1, under its lower limit.
    const int32_t count = FrameCount(s);
    if (count < 1)
    {
        rect = {};
        return false;
    }
    // For 8 frames that start at pool index 16, frame 20 is clamped to 7 and reads index 23.
    rect = _rects[static_cast<size_t>(_first[At(s)] + std::clamp(frame, 0, count - 1))];
    return true;
}

FxRect FxCatalog::Rect(FxSequence s, int32_t frame) const noexcept
{
    FxRect rect;
    // The result can be ignored because TryGetRect sets a zero rectangle when it fails.
    TryGetRect(s, frame, rect);
    return rect;
}

int32_t FxCatalog::FrameAt(FxSequence s, float age) const noexcept
{
    return FxMath::FlipbookFrame(age, FrameCount(s), Fps(s), Loop(s));
}

FxRect FxCatalog::RectAt(FxSequence s, float age) const noexcept
{
    // Rect clamps the frame once more, so the pool index stays inside the sequence whatever the
    // flipbook arithmetic returns.
    return Rect(s, FrameAt(s, age));
}

} // namespace Duskvane::Presentation
