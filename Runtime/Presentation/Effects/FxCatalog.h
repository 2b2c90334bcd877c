#pragma once
// The effect atlas as the effects see it: the closed set of flipbook sequences with their
// built-in defaults, the closed set of effect meshes with their resource files, and the
// catalogue that answers which atlas rectangle shows a sequence at a frame or an age. The
// catalogue is filled from the atlas manifest (FxKit::ParseCatalog). Engine-free.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace Duskvane::Presentation
{

// The atlas sequences the effects know.
enum class FxSequence : int32_t
{
    Fireball = 0,
    SmokePuff = 1,
    Dust = 2,
    SmokeColumn = 3,
    Flames = 4,
    Crater = 5,
    MuzzleFlashA = 6,
    MuzzleFlashB = 7,
    MuzzleFlashC = 8,
    Shockwave = 9,
    Flare = 10,
    TargetRing = 11,
    RepairPulse = 12,
    Solid = 13,
};

// How a sequence's sprites are blended, which is the quad batch they are drawn into.
enum class FxBlend : int32_t
{
    Clip = 0,
    Additive = 1,
    Multiply = 2,
    Any = 3,
};

// One atlas rectangle in texture coordinates: lower corner (U0, V0), upper corner (U1, V1).
struct FxRect
{
    float U0 = 0.0f;
    float V0 = 0.0f;
    float U1 = 0.0f;
    float V1 = 0.0f;

    bool IsValid() const noexcept { return U1 > U0 && V1 > V0; }
    bool operator==(const FxRect&) const = default;
};

// The built-in defaults of every sequence; the timelines take their flipbook frames from these
// whatever the manifest says.
class FxSequences
{
public:
    static constexpr int32_t Count = 14;

    // The manifest id ("fireball"), nothing outside the set.
    static std::optional<std::string_view> Id(FxSequence s) noexcept;
    // Default blend, Any outside the set.
    static FxBlend Blend(FxSequence s) noexcept;
    // Default frame count, 1 outside the set.
    static int32_t Frames(FxSequence s) noexcept;
    // Default rate in frames per second, 0 outside the set.
    static float Fps(FxSequence s) noexcept;
    // Default looping, false outside the set.
    static bool Loop(FxSequence s) noexcept;
    // The default flipbook frame at an age in seconds.
    static int32_t FrameAt(FxSequence s, float age) noexcept;
    // The sequence whose id equals the text exactly (letter case counts).
    static bool TryParse(std::optional<std::string_view> id, FxSequence& s) noexcept;
};

// The effect meshes, indexed by their slot in the kit.
enum class FxMesh : int32_t
{
    Debris0 = 0,
    Debris1 = 1,
    Debris2 = 2,
    Debris3 = 3,
    Debris4 = 4,
    Debris5 = 5,
    Debris6 = 6,
    Debris7 = 7,
    Rubble0 = 8,
    Rubble1 = 9,
    Missile = 10,
    Shell = 11,
    Parachute = 12,
    RallyFlag = 13,
    FireballIco = 14,
};

class FxMeshes
{
public:
    static constexpr int32_t Count = 15;
    static constexpr int32_t DebrisCount = 8;

    // "debris_0", nothing outside the set.
    static std::optional<std::string_view> Id(FxMesh m) noexcept;
    // "fx_debris_0" (the resource under "Fx/"), nothing outside the set.
    static std::optional<std::string_view> FileName(FxMesh m) noexcept;
    // Debris0 + index, the index clamped to the eight debris meshes.
    static FxMesh Debris(int32_t index) noexcept;
};

// Where every loaded sequence's frames lie in the atlas. Frames of one sequence are contiguous
// in a fixed pool of rectangles; lookups never fail (a sequence not loaded reads as empty, a
// frame out of range clamps).
class FxCatalog
{
public:
    static constexpr int32_t MaxRects = 256;

    FxCatalog() = default;

    // --- Sequences -------------------------------------------------------------------------------
    // The number of sequences with frames.
    int32_t SequenceCount() const noexcept;
    bool Has(FxSequence s) const noexcept { return FrameCount(s) > 0; }
    // 0 for a sequence not loaded or outside the set.
    int32_t FrameCount(FxSequence s) const noexcept;
    float Fps(FxSequence s) const noexcept;
    float Duration(FxSequence s) const noexcept;
    bool Loop(FxSequence s) const noexcept;
    // Any outside the set.
    FxBlend Blend(FxSequence s) const noexcept;
    // Stores rects[start .. start + count) as the frames of s. Refused (false, nothing changed)
    // for a sequence outside the set, an empty or out-of-range slice, a sequence that already
    // has frames, or a slice that does not fit in the rest of the pool.
    bool SetSequence(FxSequence s, FxBlend blend, float fps, float duration, bool loop,
                     std::span<const FxRect> rects, int32_t start, int32_t count) noexcept;
    // Forgets every sequence and the solid patch.
    void Clear() noexcept;

    // --- Rectangles ------------------------------------------------------------------------------
    // The frame's rect (the frame clamped to the sequence); a zero rect and false when s has no
    // frames.
    bool TryGetRect(FxSequence s, int32_t frame, FxRect& rect) const noexcept;
    FxRect Rect(FxSequence s, int32_t frame) const noexcept;
    // The frame at an age by this catalogue's own count, rate and looping.
    int32_t FrameAt(FxSequence s, float age) const noexcept;
    FxRect RectAt(FxSequence s, float age) const noexcept;

    // The atlas patch that solid effect meshes sample; zero until set.
    FxRect SolidUv;

    // Rects taken from the pool so far.
    int32_t Used() const noexcept { return _used; }

private:
    static bool InRange(FxSequence s) noexcept
    {
        return static_cast<int32_t>(s) >= 0 && static_cast<int32_t>(s) < FxSequences::Count;
    }
    static size_t At(FxSequence s) noexcept { return static_cast<size_t>(s); }

    std::array<FxRect, MaxRects> _rects{};
    std::array<int32_t, FxSequences::Count> _first{};
    std::array<int32_t, FxSequences::Count> _frames{};
    std::array<float, FxSequences::Count> _fps{};
    std::array<float, FxSequences::Count> _duration{};
    std::array<bool, FxSequences::Count> _loop{};
    std::array<FxBlend, FxSequences::Count> _blend{};
    int32_t _used = 0;
};

} // namespace Duskvane::Presentation
