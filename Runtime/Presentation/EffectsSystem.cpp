/*
 * Runs the frame cycle of the battle effects: it allocates the pools, ages their records, sets up
 * the view and calls the emitters in order. Update moves time forward, while the emit calls only
 * read the records, so a frame may be drawn repeatedly without ageing it. Each solid pass must
 * store its view state first, because the billboard, height and layer helpers all read those
 * shared members. The probes at the end count live records and look up the slot written last.
 */
#include "Presentation/EffectsSystem.h"

#include "Presentation/Effects/EffectsPools.h"
#include "Presentation/OverlayBatch.h"
#include "Presentation/PresentationMath.h"

#include <cmath>

namespace Duskvane::Presentation
{

namespace
{

// Cosines or sines of N equal steps round the circle, starting at angle 0: 36 degrees apart for
// ten points, 60 for six.
template <size_t N>
std::array<float, N> CircleTable(bool sine)
{
    std::array<float, N> table{};
    for (size_t i = 0; i < N; ++i)
    {
        const float angle = PresentationMath::TwoPi * static_cast<float>(i) / static_cast<float>(N);
        table[i] = sine ? std::sin(angle) : std::cos(angle);
    }
    return table;
}

using EffectsPools::CountAlive;
using EffectsPools::RetireAll;

// Classic records end at their stored duration.
template <typename Record>
void Age(std::vector<Record>& pool, float dt) noexcept
{
    EffectsPools::AgeUntil(pool, dt, [](const Record& r) { return r.Duration; });
}

} // namespace

const EffectsSystem::Vector3 EffectsSystem::KeyLight = Vector3(-0.35f, 0.85f, -0.45f).Normalized();
const std::array<float, 10> EffectsSystem::DecagonCos = CircleTable<10>(false);
const std::array<float, 10> EffectsSystem::DecagonSin = CircleTable<10>(true);
const std::array<float, 6> EffectsSystem::HexagonCos = CircleTable<6>(false);
const std::array<float, 6> EffectsSystem::HexagonSin = CircleTable<6>(true);

// All records start out dead. The pools must keep these sizes, since the cursors wrap by them and
// the newest-record probes compute slots from the same constants. The burn anchors are one flat
// array of 16 * 4 entries.
EffectsSystem::EffectsSystem()
    : _missiles(MissileCapacity), _shells(ShellCapacity), _rain(RainCapacity), _explosions(ExplosionCapacity),
      _columns(SmokeColumnCapacity), _craters(CraterCapacity), _dust(DustCapacity), _sprites(SpriteCapacity),
      _flares(FlareCapacity), _repairs(RepairCapacity), _burns(BurnCapacity),
      _burnAnchors(static_cast<size_t>(BurnCapacity * BurnAnchorsPerSlot)), _sites(SiteCapacity),
      _wakes(WakeCapacity), _gaze(0.0f, 0.0f, 1.0f), _cap(FxExplosionCap::DiveLimit),
      _sparkHot(255, 247, 214, 255), _sparkCool(255, 160, 60, 255), _sparkEmber(90, 40, 20, 255)
{
    _tracers.resize(TracerCapacity);
    _flashes.resize(FlashCapacity);
    _sparks.resize(SparkCapacity);
    _chips.resize(ChipCapacity);
    _puffs.resize(PuffCapacity);
    _scorches.resize(ScorchCapacity);
    _rings.resize(RingCapacity);
    _beams.resize(BeamCapacity);
    _towardVc = Vector3::Up();
}

EffectsSystem::~EffectsSystem() = default;

// --- Frame ---------------------------------------------------------------------------------------

void EffectsSystem::Update(float dt) noexcept
{
    Age(_tracers, dt);
    Age(_flashes, dt);
    Age(_sparks, dt);
    Age(_chips, dt);
    Age(_puffs, dt);
    Age(_scorches, dt);
    Age(_rings, dt);
    Age(_beams, dt);
    // Runs even while the V3 half is off, because it also advances the clock.
    UpdateV3(dt);
}

void EffectsSystem::EmitPieces(OverlayBatch& fx) noexcept
{
    EmitChips(fx);
    EmitPuffs(fx);
    EmitTracers(fx);
    EmitSparks(fx);
    EmitFlashes(fx);
    EmitBeams(fx);
}

void EffectsSystem::EmitSolids(OverlayBatch& fx, float heightScale, float lift, Vector3 viewer) noexcept
{
    // The flag is cleared before anything is drawn, since heights, facing and layers all branch on
    // it.
    _flattened = false;
    SetView(heightScale, lift, viewer);
    if (_raise > 0.0f)
    {
        // This share and the one EmitScorchMarks draws on the table add up to 1, so a mark crosses
        // over as the view rises. A height scale of 0.51 gives half to each.
        EmitScorches(fx, _raise, true);
    }
    EmitPieces(fx);
    EmitV3(fx);
}

void EffectsSystem::EmitSolidsFlattened(OverlayBatch& fx, Vector3 viewer, float rise,
                                        Vector3 towardVirtualCamera) noexcept
{
    // The view is set by hand rather than through SetView, because here the rise is independent of
    // the height scale, which stays at 1.
    _viewer = viewer;
    _flatten = 1.0f;
    _heightScale = 1.0f;
    _lift = 0.0f;
    _raise = rise > 0.0f ? std::min(rise, 1.0f) : 0.0f; // a non-number lies flat
    const float length = towardVirtualCamera.Length();
    _towardVc = length > 1e-6f ? towardVirtualCamera / length : Vector3::Up();
    // Raised only for the emitters below and lowered again at the end, so that later calls do not
    // inherit flattened heights and alphas.
    _flattened = true;
    EmitScorches(fx, 1.0f, true);
    EmitPieces(fx);
    EmitV3(fx);
    _flattened = false;
}

void EffectsSystem::EmitScorchMarks(OverlayBatch& ground, float heightScale) noexcept
{
    const float weight = 1.0f - Raise(heightScale);
    if (weight > 0.0f)
    {
        EmitScorches(ground, weight, false);
    }
}

void EffectsSystem::Clear() noexcept
{
    RetireAll(_tracers);
    RetireAll(_flashes);
    RetireAll(_sparks);
    RetireAll(_chips);
    RetireAll(_puffs);
    RetireAll(_scorches);
    RetireAll(_rings);
    RetireAll(_beams);
    ClearV3();
}

// --- View state ----------------------------------------------------------------------------------

void EffectsSystem::SetView(float heightScale, float lift, Vector3 viewer) noexcept
{
    _viewer = viewer;
    _heightScale = heightScale;
    _lift = lift;
    _raise = Raise(heightScale);
    // Written as a test so that a non-number squashes to the minimum instead of spreading NaN.
    _flatten = heightScale > MinFlatten ? heightScale : MinFlatten;
}

float EffectsSystem::Raise(float heightScale) noexcept
{
    // Scales up to 0.02 count as flat, and 1 is fully raised.
    return PresentationMath::Clamp01((heightScale - 0.02f) / 0.98f);
}

// Builds the axes of a billboard at p. The normal blends from straight up to the direction of the
// viewer by the raise, and right stays horizontal. For a point 1 ahead in z and 1 below the
// viewer, raise 1 gives right (1, 0, 0) and toEye (0, 0.71, -0.71).
void EffectsSystem::Facing(Vector3 p, Vector3& right, Vector3& up, Vector3& toEye) const noexcept
{
    const Vector3 d = p - _viewer;
    if (_flattened)
    {
        FacingFlattened(d, right, up, toEye);
        return;
    }
    const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    // With the viewer straight above or below there is no sideways direction, so the x axis
    // serves.
    right = horizontal > 1e-6f ? Vector3(d.z, 0.0f, -d.x) / horizontal : Vector3::Right();
    const float distance = d.Length();
    const float s = distance > 1e-6f ? _raise / distance : 0.0f;
    // Straight up at raise 0, toward the viewer at raise 1.
    const Vector3 t(-d.x * s, 1.0f - _raise - d.y * s, -d.z * s);
    const float length = t.Length();
    toEye = length > 1e-4f ? t / length : Vector3::Up();
    up = Vector3::Cross(right, toEye);
}

// Like Facing, but the resting normal is the virtual camera's direction instead of up, and right
// comes from the finished normal rather than from the offset to the viewer.
void EffectsSystem::FacingFlattened(Vector3 d, Vector3& right, Vector3& up, Vector3& toEye) const noexcept
{
    const float distance = d.Length();
    const float c = distance > 1e-6f ? _raise / distance : 0.0f;
    const Vector3 t = _towardVc * (1.0f - _raise) - d * c;
    const float length = t.Length();
    toEye = length > 1e-4f ? t / length : _towardVc;
    const float horizontal = std::sqrt(toEye.x * toEye.x + toEye.z * toEye.z);
    right = horizontal > 1e-6f ? Vector3(-toEye.z, 0.0f, toEye.x) / horizontal : Vector3::Right();
    up = Vector3::Cross(right, toEye);
}

// The direction in which a streak along axis is widened so that it shows its broad side. An axis
// pointing nearly at the eye gives no usable cross product, and the billboard's right is taken
// instead.
EffectsSystem::Vector3 EffectsSystem::Across(Vector3 axis, Vector3 p, Vector3& toEye) const noexcept
{
    Vector3 right;
    Vector3 up;
    Facing(p, right, up, toEye);
    const Vector3 across = Vector3::Cross(axis, toEye);
    const float length = across.Length();
    return length > 1e-4f ? across / length : right;
}

EffectsSystem::Color32 EffectsSystem::Layered(Color32 color, int32_t layer) const noexcept
{
    if (!_flattened)
    {
        return color;
    }
    // The incoming alpha is replaced, not scaled: layer 2 gives 253 whatever it was.
    return {color.r, color.g, color.b, static_cast<uint8_t>(255 - layer)};
}

// --- Probes --------------------------------------------------------------------------------------

int32_t EffectsSystem::ActiveCount() const noexcept
{
    int32_t count = 0;
    // The loop relies on the kinds being numbered without gaps from Tracer to Beam. Wakes are left
    // out of the sum below.
    for (int32_t kind = 0; kind <= static_cast<int32_t>(Kind::Beam); ++kind)
    {
        count += ActiveOf(static_cast<Kind>(kind));
    }
    return count + CountAlive(_missiles) + CountAlive(_shells) + CountAlive(_rain) + CountAlive(_explosions) +
           CountAlive(_columns) + CountAlive(_craters) + CountAlive(_dust) + CountAlive(_sprites) +
           CountAlive(_flares) + CountAlive(_repairs) + CountAlive(_burns) + CountAlive(_sites);
}

int32_t EffectsSystem::ActiveOf(Kind kind) const noexcept
{
    switch (kind)
    {
    case Kind::Tracer:
        return CountAlive(_tracers);
    case Kind::Flash:
        return CountAlive(_flashes);
    case Kind::Sparks:
        return CountAlive(_sparks);
    case Kind::Chip:
        return CountAlive(_chips);
    case Kind::Puff:
        return CountAlive(_puffs);
    case Kind::Scorch:
        return CountAlive(_scorches);
    case Kind::Ring:
        return CountAlive(_rings);
    case Kind::Beam:
        return CountAlive(_beams);
    }
    return 0;
}

int32_t EffectsSystem::CapacityOf(Kind kind) noexcept
{
    switch (kind)
    {
    case Kind::Tracer:
        return TracerCapacity;
    case Kind::Flash:
        return FlashCapacity;
    case Kind::Sparks:
        return SparkCapacity;
    case Kind::Chip:
        return ChipCapacity;
    case Kind::Puff:
        return PuffCapacity;
    case Kind::Scorch:
        return ScorchCapacity;
    case Kind::Ring:
        return RingCapacity;
    case Kind::Beam:
        break;
    }
    return BeamCapacity;
}

bool EffectsSystem::TryGetNewestTracer(Vector3& from, Vector3& to, Color32& color) const noexcept
{
    // The cursor names the next slot, so the newest is one before it. Adding the capacity first
    // keeps the index from going negative: cursor 0 gives slot 63.
    const Tracer& newest = _tracers[static_cast<size_t>((_nextTracer + TracerCapacity - 1) % TracerCapacity)];
    from = newest.From;
    to = newest.To;
    color = newest.Color;
    return newest.Alive;
}

bool EffectsSystem::TryGetNewestFlash(Vector3& position) const noexcept
{
    const Flash& newest = _flashes[static_cast<size_t>((_nextFlash + FlashCapacity - 1) % FlashCapacity)];
    position = newest.Position;
    return newest.Alive;
}

uint32_t EffectsSystem::NextSeed() noexcept
{
    // The full state is kept and bit 0 is set only in the returned copy, so forcing it odd does
    // not disturb the sequence.
    _seed = _seed * 1664525u + 1013904223u;
    return _seed | 1u;
}

} // namespace Duskvane::Presentation
