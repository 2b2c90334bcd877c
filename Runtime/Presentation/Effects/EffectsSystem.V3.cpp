// The V3 half of the effects system: its switch and view state, the spawns of its cursor pools,
// the keyed pools that follow construction sites, burning structures, moving units and wrecks
// from frame to frame, its ageing, and the census and probes over both halves.

#include "Presentation/EffectsSystem.h"

#include "Presentation/Effects/EffectsPools.h"
#include "Presentation/Effects/Pure/FxBarrage.h"
#include "Presentation/Effects/Pure/FxConstructionSparks.h"
#include "Presentation/Effects/Pure/FxDebris.h"
#include "Presentation/Effects/Pure/FxDustWake.h"
#include "Presentation/Effects/Pure/FxExplosion.h"
#include "Presentation/Effects/Pure/FxFlames.h"
#include "Presentation/Effects/Pure/FxMissile.h"
#include "Presentation/Effects/Pure/FxRandom.h"
#include "Presentation/Effects/Pure/FxRoofAnchors.h"
#include "Presentation/Effects/Pure/FxScale.h"
#include "Presentation/Effects/Pure/FxShell.h"
#include "Presentation/Effects/Pure/FxSmokeColumn.h"
#include "Presentation/Effects/Pure/FxViewCone.h"
#include "Presentation/EntityVisual.h"
#include "Presentation/OverlayColors.h"
#include "Presentation/PresentationTuning.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

using EffectsPools::AgeUntil;
using EffectsPools::CountAlive;
using EffectsPools::RetireAll;
using EffectsPools::Started;
using Vector3 = Platform::Vector3;

// The first five constants end or extend the lives of records in UpdateV3. The three census
// constants only limit how long TakeCensus counts part of an explosion; they retire nothing.
constexpr float RainSeconds = 0.66f;
constexpr float ShellLingerSeconds = 0.06f;
constexpr float DustSeconds = 0.5f;
constexpr float FlareSeconds = 2.3f;
constexpr float RepairSeconds = 1.5f;
constexpr float FireballCensusSeconds = 1.2f;
constexpr float ShockwaveCensusSeconds = 0.3f;
constexpr float DebrisCensusSeconds = 1.6f;

// Retires the keyed records not seen in this observation.
template <typename Record>
void RetireUnseen(std::vector<Record>& pool, int32_t frame) noexcept
{
    // Relies on the Track methods having stamped Seen with this frame's number, so it must run
    // after them.
    for (Record& record : pool)
    {
        if (record.Alive && record.Seen != frame)
        {
            record.Alive = false;
        }
    }
}

} // namespace

// --- Switch and view -----------------------------------------------------------------------------

void EffectsSystem::SetV3(bool on, FxRenderer* renderer, IGroundProbe* ground, IAnchors* anchors) noexcept
{
    // Live records are dropped only on the change from on to off. Calling this again while on
    // keeps them and just replaces the renderer, the probe and the anchors; switching off lets go
    // of all three.
    if (_v3 && !on)
    {
        ClearV3();
    }
    _v3 = on;
    _renderer = on ? renderer : nullptr;
    _probe = on ? ground : nullptr;
    _anchors = on ? anchors : nullptr;
}

void EffectsSystem::ClearV3() noexcept
{
    // Retiring only clears the Alive flags. The cursors, _clock and the pools of the other half
    // are left as they are.
    RetireAll(_missiles);
    RetireAll(_shells);
    RetireAll(_rain);
    RetireAll(_explosions);
    RetireAll(_columns);
    RetireAll(_craters);
    RetireAll(_dust);
    RetireAll(_sprites);
    RetireAll(_flares);
    RetireAll(_repairs);
    RetireAll(_burns);
    RetireAll(_sites);
    RetireAll(_wakes);
    _cap.Clear();
}

// A gaze no longer than a millionth has no usable direction for OnScreen, so it is replaced by +z.
// A usable gaze is stored as given, without being normalised.
void EffectsSystem::SetViewState(float dive, Vector3 eyeLocal, Vector3 gazeLocal) noexcept
{
    _eye = eyeLocal;
    _dive = std::max(dive, 0.0f);
    // Written as a test so that a non-number gaze falls back as well.
    _gaze = gazeLocal.LengthSquared() > 1e-12f ? gazeLocal : Vector3(0.0f, 0.0f, 1.0f);
}

bool EffectsSystem::OnScreen(Vector3 relief) const noexcept
{
    // Tests against a cone of fixed half angle around the gaze, starting at the eye, not against
    // the camera's actual frustum.
    return FxViewCone::Contains(F(relief), F(_eye), F(_gaze), FxViewCone::DiveCosHalfAngle);
}

// --- Spawns --------------------------------------------------------------------------------------

void EffectsSystem::SpawnMissile(Vector3 start, Vector3 end, float flight, bool rocket, float u, Color32 body,
                                 Color32 smoke, Color32 exhaust) noexcept
{
    // One seed serves both the arc and the record, so the flight path and whatever later draws on
    // r.Seed stem from the same number.
    const uint32_t s = NextSeed();
    Missile& r = Take(_missiles, _nextMissile);
    r.Rocket = rocket;
    r.Arc = rocket ? FxMissile::RocketArc(F(start), F(end), s, u) : FxMissile::Arc(F(start), F(end), s, u);
    r.Flight = StoredDuration(flight);
    r.U = u;
    r.Seed = s;
    r.Body = body;
    r.Smoke = smoke;
    r.Exhaust = exhaust;
}

void EffectsSystem::SpawnShell(Vector3 start, Vector3 impact, float flight, float ring, float u, Color32 body,
                               Color32 ringTint) noexcept
{
    Shell& r = Take(_shells, _nextShell);
    r.Flight = StoredDuration(flight);
    // The apex is worked out once from both end points at the spawn, so the path stays fixed for
    // the whole flight.
    r.Apex = FxShell::Apex(F(start), F(impact), u);
    r.Ring = ring;
    r.U = u;
    r.From = start;
    r.To = impact;
    r.Body = body;
    r.RingTint = ringTint;
}

void EffectsSystem::SpawnExplosion(Vector3 ground, float radius, float unitLength, float u, bool large,
                                   float delay, uint32_t seed, Color32 chunkA, Color32 chunkB,
                                   Color32 flash) noexcept
{
    Explosion& r = Take(_explosions, _nextExplosion);
    r.Large = large;
    // An age below zero means the record is still waiting: it occupies its slot, but Started holds
    // it back until ageing brings it to zero.
    r.Age = StartAge(delay);
    r.Radius = radius;
    r.UnitLength = unitLength;
    r.U = u;
    r.Ground = ground;
    // Setting the lowest bit keeps the seed from being zero. An odd seed is unchanged and an even
    // one moves up by one, so 6 and 7 give the same explosion seed.
    r.Seed = seed | 1u;
    r.ChunkA = chunkA;
    r.ChunkB = chunkB;
    r.Flash = flash;
}

void EffectsSystem::SpawnCrater(Vector3 ground, float radius, float life, float delay, uint32_t seed) noexcept
{
    Crater& r = Take(_craters, _nextCrater);
    r.Age = StartAge(delay);
    r.Life = life;
    r.Radius = radius;
    r.Ground = ground;
    r.Seed = seed | 1u;
}

void EffectsSystem::SpawnSprite(Vector3 position, bool additive, FxSequence sequence, float size0,
                                float size1, float strength, float life, float delay, float rise,
                                float emissive, Color32 tint, int32_t layer) noexcept
{
    Sprite& r = Take(_sprites, _nextSprite);
    r.Additive = additive;
    r.Age = StartAge(delay);
    r.Life = StoredDuration(life);
    r.Size0 = size0;
    r.Size1 = size1;
    r.Strength = strength;
    r.Rise = rise;
    r.Emissive = emissive;
    r.Sequence = sequence;
    r.Position = position;
    r.Tint = tint;
    r.Layer = layer;
}

// Unlike the spawns that take a slot at a cursor, this one picks the slot by its state: the first
// dead one, else the column that has stopped burning and has the least life left. A burning column
// is not pushed out, so with every slot burning the result is -1 and nothing is spawned.
int32_t EffectsSystem::SpawnColumn(Vector3 basePoint, float heightMm, float life, float delay, float u,
                                   uint32_t seed, int32_t entityId) noexcept
{
    int32_t slot = -1;
    float leastLeft = std::numeric_limits<float>::infinity();
    for (int32_t i = 0; i < SmokeColumnCapacity; ++i)
    {
        const Column& c = _columns[static_cast<size_t>(i)];
        if (!c.Alive)
        {
            // A dead slot ends the search and overrides any candidate found before it.
            slot = i;
            break;
        }
        // With two faded columns that have 3 s and 1 s left, the one with 1 s is replaced.
        const float left = c.Life - c.Age;
        if (!ColumnBurning(i) && (slot < 0 || left < leastLeft))
        {
            slot = i;
            leastLeft = left;
        }
    }
    if (slot < 0)
    {
        return -1;
    }
    // Kept one past the slot just filled, wherever that was, because TryGetNewestColumn steps back
    // by one from here.
    _nextColumn = (slot + 1) % SmokeColumnCapacity;
    Column& r = _columns[static_cast<size_t>(slot)];
    // Clears what the former column left behind, above all Anchored, which decides in FollowWrecks
    // how a column ends.
    r = Column{};
    r.Alive = true;
    r.EntityId = entityId;
    r.Age = StartAge(delay);
    r.Life = std::min(life, FxSmokeColumn::MaxSeconds);
    r.HeightMm = std::min(heightMm, FxSmokeColumn::MaxHeightMm);
    r.U = u;
    // Full burn until FollowWrecks or TrackWreckSmoke puts in a wreck's own value.
    r.Burn = 1.0f;
    r.Base = basePoint;
    r.Seed = seed | 1u;
    return slot;
}

bool EffectsSystem::ColumnBurning(int32_t slot) const noexcept
{
    if (slot < 0 || slot >= SmokeColumnCapacity)
    {
        return false;
    }
    const Column& c = _columns[static_cast<size_t>(slot)];
    // Burning lasts until the fade begins, but at least for half the life. If the fade took 3 s, a
    // column of 10 s would burn until 7 s, and one of 4 s until 2 s rather than 1 s. A column
    // still waiting out its delay has a negative age and passes this test as well.
    return c.Alive && FxSmokeColumn::BurnCoverage(c.Burn) > 0.0f &&
           c.Age < std::max(c.Life - FxSmokeColumn::FadeSeconds, 0.5f * c.Life);
}

// --- Observation ---------------------------------------------------------------------------------

template <typename Record>
int32_t EffectsSystem::FindOrFree(std::vector<Record>& pool, int32_t id) noexcept
{
    // The search goes on past the first free slot, since the id may be alive further back;
    // stopping early would track one entity twice. With slot 0 dead and id 7 in slot 1, asking for
    // 7 gives 1 and asking for 9 gives 0. The caller tells the two cases apart by Alive, and -1
    // means the pool is full.
    int32_t free = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(pool.size()); ++i)
    {
        const Record& record = pool[static_cast<size_t>(i)];
        if (record.Alive && record.Id == id)
        {
            return i;
        }
        if (!record.Alive && free < 0)
        {
            free = i;
        }
    }
    return free;
}

void EffectsSystem::Observe(std::span<EntityVisual* const> active, std::span<EntityVisual* const> wrecks,
                            float u, float dt, const OverlayColors& colors) noexcept
{
    if (!_v3)
    {
        return;
    }
    // Raised before any tracking, so that a stamp from the last observation no longer matches and
    // RetireUnseen can tell the records apart.
    ++_observeFrame;
    _sparkHot = colors.SparkHot;
    _sparkCool = colors.SparkCool;
    _sparkEmber = colors.SparkEmber;
    for (const EntityVisual* v : active)
    {
        // A destroyed or wrecked entity is passed over, so its site, fire or wake goes unstamped
        // and is retired at the end of this call.
        if (v == nullptr || v->Destroyed || v->Wrecked)
        {
            continue;
        }
        if (!v->IsUnit)
        {
            // A structure is tracked either as a site or as a fire, not both: a badly damaged one
            // shows no fire until it is finished, and then its site record is retired.
            if (v->UnderConstruction)
            {
                TrackSite(*v, u);
            }
            else if (v->HealthFraction < FxFlames::BurnBelowHp)
            {
                TrackBurn(*v, u);
            }
        }
        else if (!PresentationTuning::IsSquad(v->Type))
        {
            // Squads are left out, so only other units raise dust.
            TrackWake(*v, u, dt, colors);
        }
    }
    // If this is skipped, columns are not moved to their wrecks and simply end with their own
    // life.
    if (WreckSmokeFromAnchors && _anchors != nullptr)
    {
        FollowWrecks(wrecks, dt);
    }
    // Must come after the loop above, which stamps everything still present.
    RetireUnseen(_burns, _observeFrame);
    RetireUnseen(_sites, _observeFrame);
    RetireUnseen(_wakes, _observeFrame);
}

// Claims or refreshes the record of one construction site. When the pool is full the site goes
// without effects until a slot frees up, since Observe tries again each time.
void EffectsSystem::TrackSite(const EntityVisual& visual, float u) noexcept
{
    const int32_t slot = FindOrFree(_sites, visual.EntityId);
    if (slot < 0)
    {
        return;
    }
    Site& r = _sites[static_cast<size_t>(slot)];
    if (!r.Alive)
    {
        r = Site{};
        r.Alive = true;
        r.Id = visual.EntityId;
        // The seed depends on the entity id alone, so a site that is dropped and tracked again
        // gets the same seed.
        r.Seed = FxRandom::Hash(static_cast<uint32_t>(visual.EntityId), 91) | 1u;
    }
    r.Seen = _observeFrame;
    r.Base = {visual.X, visual.BaseHeight, visual.Z};
    r.Footprint = visual.FootprintSize;
    const float roof = _anchors != nullptr ? _anchors->RoofHeight(visual) : FallbackRoofMm;
    // The height the building has reached: a roof of 8000 at a build fraction of 0.25 gives 2000.
    // Clamping keeps the cut between the ground and the roof.
    r.Cut = roof * std::clamp(visual.BuildFraction, 0.0f, 1.0f);
    r.U = u;
}

void EffectsSystem::TrackBurn(const EntityVisual& visual, float u) noexcept
{
    const int32_t slot = FindOrFree(_burns, visual.EntityId);
    if (slot < 0)
    {
        return;
    }
    Burn& r = _burns[static_cast<size_t>(slot)];
    if (!r.Alive)
    {
        r = Burn{};
        r.Alive = true;
        r.Id = visual.EntityId;
        // Set only when the fire is first tracked. A structure that recovers above the burn limit
        // loses its record, and a later fire starts with a new time.
        r.Since = _clock;
        r.Seed = FxRandom::Hash(static_cast<uint32_t>(visual.EntityId), 77) | 1u;
    }
    r.Seen = _observeFrame;
    r.Hp = visual.HealthFraction;
    r.U = u;

    // Each slot owns a run of BurnAnchorsPerSlot places in the shared array, so slot 2 begins at
    // twice that number. The run has to hold both MaxAnchors and FallbackCount entries, or the
    // writes below would reach into the next slot.
    Vector3* anchors = &_burnAnchors[static_cast<size_t>(slot * BurnAnchorsPerSlot)];
    float roof = FallbackRoofMm;
    if (_anchors != nullptr)
    {
        int32_t found = 0;
        // Anchors are asked for by index and written straight into the run; the first miss ends
        // the search, so they must be numbered without gaps.
        while (found < FxRoofAnchors::MaxAnchors && _anchors->TryRoofFire(visual, found, anchors[found]))
        {
            ++found;
        }
        // Even one real anchor is enough; fallback places are not mixed in.
        if (found > 0)
        {
            r.Anchors = found;
            return;
        }
        roof = _anchors->RoofHeight(visual);
    }
    const Vector3 base(visual.X, visual.BaseHeight, visual.Z);
    // With no real anchor, places are worked out from the footprint and roof height and set
    // relative to the entity's base.
    for (int32_t k = 0; k < FxRoofAnchors::FallbackCount; ++k)
    {
        FxVec3 offset;
        FxRoofAnchors::Fallback(k, visual.FootprintSize, roof, offset);
        anchors[k] = base + V(offset);
    }
    r.Anchors = FxRoofAnchors::FallbackCount;
}

void EffectsSystem::TrackWake(const EntityVisual& visual, float u, float dt,
                              const OverlayColors& colors) noexcept
{
    const int32_t slot = FindOrFree(_wakes, visual.EntityId);
    if (slot < 0)
    {
        return;
    }
    Wake& r = _wakes[static_cast<size_t>(slot)];
    if (!r.Alive)
    {
        // A new wake only remembers where the unit stands; dust starts with its next move.
        r = Wake{};
        r.Alive = true;
        r.Id = visual.EntityId;
        r.Seen = _observeFrame;
        r.X = visual.X;
        r.Z = visual.Z;
        r.Seed = FxRandom::Hash(static_cast<uint32_t>(visual.EntityId), 53) | 1u;
        return;
    }
    // The movement has to be taken before the stored position is overwritten below.
    const float dx = visual.X - r.X;
    const float dz = visual.Z - r.Z;
    r.Seen = _observeFrame;
    r.X = visual.X;
    r.Z = visual.Z;
    // The position has been updated already, so a stretch without time does not turn into one long
    // move afterwards. Written as tests so that a non-number ends here too.
    if (!(u > 0.0f) || !(dt > 0.0f))
    {
        r.Carry = 0.0f;
        return;
    }
    const float d = std::sqrt(dx * dx + dz * dz);
    // The speed is measured in multiples of the scale u: moving 30 in 0.05 s at a scale of 2 gives
    // 300 per second.
    const float spacing = FxDustWake::Spacing(d / u / dt, u);
    // A move longer than the jump limit is treated as a change of place, not as driving, and
    // leaves no dust. A spacing that is not finite means no puffs at this speed. Both also forget
    // the distance carried so far.
    if (d > WakeJumpMm * u || !std::isfinite(spacing))
    {
        r.Carry = 0.0f;
        return;
    }
    // Distance adds up across frames, so slow units raise dust too. With a spacing of 100, a carry
    // of 40 and a move of 230 make 270: two puffs if the frame limit allows them, and 70 left
    // over.
    r.Carry += d;
    const Vector3 back(-dx / d, 0.0f, -dz / d);
    for (int32_t puff = 0; puff < MaxWakePuffsPerFrame && r.Carry >= spacing; ++puff)
    {
        r.Carry -= spacing;
        // Moves the seed on for every puff, with the usual wrap of unsigned arithmetic. Puffs laid
        // in the same frame share origin and direction, so the seed is what sets them apart.
        r.Seed = r.Seed * 1664525u + 1013904223u;
        Dust& dust = Take(_dust, _nextDust);
        dust.U = u;
        dust.Origin = {visual.X + WakeBackMm * u * back.x, visual.BaseHeight + WakeLiftMm * u,
                       visual.Z + WakeBackMm * u * back.z};
        dust.Back = back;
        dust.Seed = r.Seed | 1u;
        dust.Tint = colors.White;
    }
    // A fast unit drops the distance it cannot lay in this frame.
    r.Carry = std::min(r.Carry, spacing);
}

// Ties each living column to the wreck with its entity id, and decides how it ends once that wreck
// offers no smoke point.
void EffectsSystem::FollowWrecks(std::span<EntityVisual* const> wrecks, float dt) noexcept
{
    const float step = std::max(dt, 0.0f);
    for (Column& c : _columns)
    {
        if (!c.Alive)
        {
            continue;
        }
        const EntityVisual* wreck = nullptr;
        for (const EntityVisual* w : wrecks)
        {
            if (w != nullptr && w->EntityId == c.EntityId)
            {
                wreck = w;
                break;
            }
        }
        Vector3 smoke;
        float burn = 0.0f;
        if (wreck != nullptr && _anchors != nullptr && _anchors->TryWreckSmoke(*wreck, smoke, burn))
        {
            c.Base = smoke;
            c.Anchored = true;
            // Brought into 0 to 1, with a non-number counting as burnt out.
            c.Burn = burn > 0.0f ? std::min(burn, 1.0f) : 0.0f;
            // Looks one step ahead: a burnt-out column is retired when its delay would run out
            // within this step, while one that must wait longer is kept in case the wreck starts
            // to burn.
            if (c.Burn == 0.0f && c.Age + step >= 0.0f)
            {
                c.Alive = false;
            }
        }
        else if (c.Anchored)
        {
            // The wreck is gone: its column fades out in half a second.
            c.Burn -= step / FxSmokeColumn::WreckGoneSeconds;
            // The loss per second is the same for every column, so a weaker one is gone sooner: at
            // 0.1 s a frame, a burn of 1 lasts about five frames and a burn of 0.4 about two.
            if (c.Burn <= 0.0f)
            {
                c.Alive = false;
            }
        }
        else if (c.Age + step >= 0.0f)
        {
            // No anchor took the column over before its delay ran out.
            c.Alive = false;
        }
    }
}

void EffectsSystem::TrackWreckSmoke(int32_t entityId, Vector3 smoke, float burn, float ageSeconds,
                                    bool structure, float u) noexcept
{
    // Gives a wreck a column when it has none, for instance because its first one was pushed out
    // or could not be spawned. The negated test also turns away a burn that is not a number.
    if (!_v3 || !(burn > 0.0f) || !WreckSmokeFromAnchors)
    {
        return;
    }
    // At most one column per entity comes from here: if one is alive, it is left untouched.
    for (const Column& c : _columns)
    {
        if (c.Alive && c.EntityId == entityId)
        {
            return;
        }
    }
    // The time the wreck has already existed is taken off, so a late column does not outlast its
    // share; a negative age takes nothing off.
    const float life = LateColumnSeconds - std::max(ageSeconds, 0.0f);
    // Too short a remainder is not worth a slot. An age that is not a number makes the life one as
    // well and is refused here.
    if (!(life >= LateColumnMinSeconds))
    {
        return;
    }
    const int32_t slot =
        SpawnColumn(smoke, structure ? FxScale::StructureSmokeMm : FxScale::UnitSmokeMm, life, 0.0f, u,
                    FxRandom::Hash(static_cast<uint32_t>(entityId), 29), entityId);
    if (slot >= 0)
    {
        // Marked as anchored at once, so that if the wreck vanishes, FollowWrecks fades the column
        // out instead of cutting it off.
        Column& c = _columns[static_cast<size_t>(slot)];
        c.Anchored = true;
        c.Burn = std::min(burn, 1.0f);
    }
}

// --- Ageing --------------------------------------------------------------------------------------

void EffectsSystem::UpdateV3(float dt) noexcept
{
    // This clock gives fires their Since time. Fires, sites and wakes are not aged below, because
    // Observe retires them when their entity is no longer seen.
    _clock += dt;
    AgeUntil(_missiles, dt, [](const Missile& r) { return FxMissile::LifeSeconds(r.Flight); });
    AgeUntil(_shells, dt, [](const Shell& r) { return r.Flight + ShellLingerSeconds; });
    AgeUntil(_rain, dt, [](const Rain&) { return RainSeconds; });
    AgeUntil(_explosions, dt, [](const Explosion& r) { return ExplosionLife(r.Large); });
    // The life limit holds whatever the burn, so a column ends here even if its wreck is still
    // burning.
    AgeUntil(_columns, dt, [](const Column& r) { return r.Life; });
    AgeUntil(_craters, dt, [](const Crater& r) { return r.Life; });
    AgeUntil(_sprites, dt, [](const Sprite& r) { return r.Life; });
    AgeUntil(_dust, dt, [](const Dust&) { return DustSeconds; });
    AgeUntil(_flares, dt, [](const Flare&) { return FlareSeconds; });
    AgeUntil(_repairs, dt, [](const Repair&) { return RepairSeconds; });
}

// --- Census and probes ---------------------------------------------------------------------------

bool EffectsSystem::TrailShows(float age, float flight) noexcept
{
    const int32_t n = FxMissile::TrailPuffCount(flight);
    const float interval = FxMissile::PuffInterval(flight);
    // Puff k is laid k intervals after launch, and only while the missile flies. With puffs 0.1 s
    // apart that last 0.5 s, a missile with a flight of 1 s would still show a trail at age 1.2,
    // from the puff laid at 0.9.
    for (int32_t k = 0; k < n && static_cast<float>(k) * interval < flight; ++k)
    {
        const float since = age - static_cast<float>(k) * interval;
        if (since >= 0.0f && since < FxMissile::PuffSeconds)
        {
            return true;
        }
    }
    return false;
}

// Counts what should be visible now, not which slots are taken: waiting records are left out, and
// several kinds stop counting before their record is retired.
FxCensus EffectsSystem::TakeCensus() const noexcept
{
    FxCensus census;
    for (const Flash& r : _flashes)
    {
        census.Flash += Started(r) && r.Directional ? 1 : 0;
    }
    for (const Tracer& r : _tracers)
    {
        census.Tracer += Started(r) ? 1 : 0;
    }
    for (const Chip& r : _chips)
    {
        census.Debris += Started(r) ? 1 : 0;
    }
    for (const Puff& r : _puffs)
    {
        census.Smoke += Started(r) ? 1 : 0;
    }
    for (const Scorch& r : _scorches)
    {
        census.Scorch += Started(r) ? 1 : 0;
    }
    // With V3 off, only the pools of the other half contribute.
    if (!_v3)
    {
        return census;
    }
    for (const Missile& r : _missiles)
    {
        // The record outlives the flight, so after impact a missile no longer counts as a rocket
        // but may still count as a trail.
        census.Rocket += Started(r) && r.Age < r.Flight ? 1 : 0;
        census.Trail += Started(r) && TrailShows(r.Age, r.Flight) ? 1 : 0;
    }
    for (const Shell& r : _shells)
    {
        census.Shell += Started(r) && r.Age < r.Flight ? 1 : 0;
    }
    for (const Rain& r : _rain)
    {
        // Falling rain shells are added to the same total as single shells.
        census.Shell += Started(r) && r.Age < FxBarrage::RainFallSeconds ? 1 : 0;
    }
    for (const Explosion& r : _explosions)
    {
        if (!Started(r))
        {
            continue;
        }
        census.Fireball += r.Age < FireballCensusSeconds ? 1 : 0;
        census.Shockwave += r.Large && r.Age < ShockwaveCensusSeconds ? 1 : 0;
        // Counts pieces rather than explosions, derived from the seed, so the number stays the
        // same for as long as the explosion is counted.
        census.Debris += r.Large && r.Age < DebrisCensusSeconds ? FxDebris::Count(r.Seed) : 0;
    }
    for (const Sprite& r : _sprites)
    {
        census.Smoke += Started(r) && !r.Additive && r.Sequence == FxSequence::SmokePuff ? 1 : 0;
    }
    for (const Burn& r : _burns)
    {
        // Fires have no start delay, so Alive is enough; one without an active anchor at its
        // present health does not count.
        census.Flames += r.Alive && FxFlames::ActiveAnchors(r.Hp, r.Anchors) > 0 ? 1 : 0;
    }
    for (const Column& r : _columns)
    {
        census.Wreck += Started(r) && FxSmokeColumn::BurnCoverage(r.Burn) > 0.0f ? 1 : 0;
    }
    for (const Crater& r : _craters)
    {
        census.Scorch += Started(r) ? 1 : 0;
    }
    return census;
}

int32_t EffectsSystem::ActiveOf(V3Kind kind) const noexcept
{
    // The wakes have no kind of their own and are not reported here. A value outside the listed
    // kinds gives 0.
    switch (kind)
    {
    case V3Kind::Missile:
        return CountAlive(_missiles);
    case V3Kind::Shell:
        return CountAlive(_shells);
    case V3Kind::RainShell:
        return CountAlive(_rain);
    case V3Kind::Explosion:
        return CountAlive(_explosions);
    case V3Kind::SmokeColumn:
        return CountAlive(_columns);
    case V3Kind::Crater:
        return CountAlive(_craters);
    case V3Kind::Dust:
        return CountAlive(_dust);
    case V3Kind::Sprite:
        return CountAlive(_sprites);
    case V3Kind::Flare:
        return CountAlive(_flares);
    case V3Kind::Repair:
        return CountAlive(_repairs);
    case V3Kind::Burning:
        return CountAlive(_burns);
    case V3Kind::Site:
        return CountAlive(_sites);
    }
    return 0;
}

int32_t EffectsSystem::CapacityOf(V3Kind kind) noexcept
{
    switch (kind)
    {
    case V3Kind::Missile:
        return MissileCapacity;
    case V3Kind::Shell:
        return ShellCapacity;
    case V3Kind::RainShell:
        return RainCapacity;
    case V3Kind::Explosion:
        return ExplosionCapacity;
    case V3Kind::SmokeColumn:
        return SmokeColumnCapacity;
    case V3Kind::Crater:
        return CraterCapacity;
    case V3Kind::Dust:
        return DustCapacity;
    case V3Kind::Sprite:
        return SpriteCapacity;
    case V3Kind::Flare:
        return FlareCapacity;
    case V3Kind::Repair:
        return RepairCapacity;
    case V3Kind::Burning:
        return BurnCapacity;
    case V3Kind::Site:
        // Leaves the switch for the shared return below, which therefore also answers for values
        // outside the listed kinds.
        break;
    }
    return SiteCapacity;
}

int32_t EffectsSystem::ActiveV3Count() const noexcept
{
    int32_t count = 0;
    // Needs the values of V3Kind to run from 0 to V3KindCount - 1 without gaps. Records still
    // waiting out a delay are included, since CountAlive does not look at the age.
    for (int32_t kind = 0; kind < V3KindCount; ++kind)
    {
        count += ActiveOf(static_cast<V3Kind>(kind));
    }
    return count;
}

bool EffectsSystem::TryGetNewestExplosion(Vector3& ground, float& radius, bool& large) const noexcept
{
    // The newest record sits one before the cursor. Adding the capacity before subtracting keeps
    // the index from going negative: with 8 slots and the cursor at 0, it gives 7.
    const Explosion& r =
        _explosions[static_cast<size_t>((_nextExplosion + ExplosionCapacity - 1) % ExplosionCapacity)];
    ground = r.Ground;
    radius = r.Radius;
    large = r.Large;
    // The outputs are filled in either way; on false they hold what the dead slot contains and
    // should be ignored.
    return r.Alive;
}

bool EffectsSystem::TryGetNewestColumn(Vector3& basePoint, float& heightMm, float& life) const noexcept
{
    // SpawnColumn leaves the cursor one past the slot it filled, even when it replaced a column in
    // the middle of the pool, so this step back finds the latest spawn.
    const Column& r =
        _columns[static_cast<size_t>((_nextColumn + SmokeColumnCapacity - 1) % SmokeColumnCapacity)];
    basePoint = r.Base;
    heightMm = r.HeightMm;
    life = r.Life;
    return r.Alive;
}

bool EffectsSystem::TryGetColumnOf(int32_t entityId, Vector3& basePoint, float& burn, float& age,
                                   float& life) const noexcept
{
    for (const Column& r : _columns)
    {
        // The first living column with this id answers, including one whose delay has not run out,
        // so the age may be negative.
        if (r.Alive && r.EntityId == entityId)
        {
            basePoint = r.Base;
            burn = r.Burn;
            age = r.Age;
            life = r.Life;
            return true;
        }
    }
    // Unlike the two probes above, a miss sets every output to zero.
    basePoint = Vector3::Zero();
    burn = 0.0f;
    age = 0.0f;
    life = 0.0f;
    return false;
}

} // namespace Duskvane::Presentation
