// The battle-event entry points: one simulation event (a shot, a destruction, an impact, a
// power) becomes the records of whichever half is on. Random steps are taken in spawn order, so
// the same events always give the same effects.

#include "Presentation/EffectsSystem.h"

#include "Presentation/Effects/Pure/FxBarrage.h"
#include "Presentation/Effects/Pure/FxExplosion.h"
#include "Presentation/Effects/Pure/FxImpactTiming.h"
#include "Presentation/Effects/Pure/FxMissile.h"
#include "Presentation/Effects/Pure/FxRandom.h"
#include "Presentation/Effects/Pure/FxScale.h"
#include "Presentation/Effects/Pure/FxWeaponTable.h"
#include "Presentation/OverlayColors.h"
#include "Presentation/Pieces/WeaponTable.h"
#include "Presentation/PresentationMath.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

namespace
{

using Vector3 = Platform::Vector3;

constexpr float Pi = PresentationMath::Pi;
constexpr float TwoPi = PresentationMath::TwoPi;
constexpr float RingHeight = 0.002f;
constexpr float ShellRingMm = 12.0f;
constexpr float ExplosionLargeShare = 1.0f;
constexpr float ExplosionSmallShare = 0.6f;
// Craters and wreck columns of a death or impact.
constexpr float MarkSeconds = 6.0f;

// A length clamped to 0..most; a negative or non-number length counts as 0.
float Inset(float length, float most) noexcept
{
    return length > 0.0f ? std::min(length, most) : 0.0f;
}

} // namespace

// --- Shots ---------------------------------------------------------------------------------------

void EffectsSystem::ShotCore(Vector3 from, Vector3 to, float reach, float hull, float u, float tracerWidthMm,
                             float flashMm, Side side, const OverlayColors& colors, float sparkDelay,
                             Vector3& start, Vector3& end, Vector3& dir) noexcept
{
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // The direction stays horizontal, so a height difference between muzzle and target never tilts
    // the flash or the sparks. Ends closer than a micrometre apart have no usable direction and
    // get the x axis, which also avoids dividing by zero.
    dir = d > 1e-6f ? Vector3(dx / d, 0.0f, dz / d) : Vector3(1.0f, 0.0f, 0.0f);
    // Each end may be pulled in by at most 40 % of the horizontal distance, so at least a fifth of
    // the line stays visible and the ends cannot cross. With 1 m between them, a reach of 0.05 and
    // a hull of 0.6, the streak runs from 0.05 to 0.6.
    const float most = 0.4f * d;
    start = from + dir * Inset(reach, most);
    start.y = from.y;
    end = to - dir * Inset(hull, most);
    end.y = to.y;
    // Missiles, rockets and shells pass a width of 0, because their own flying record takes the
    // place of the streak.
    if (tracerWidthMm > 0.0f)
    {
        SpawnTracer(from, to, start, end, TracerSeconds, tracerWidthMm * u, colors.TeamLightOf(side),
                    colors.ChipEnamelOf(side), colors.White);
    }
    SpawnFlash(start, dir, flashMm * u, MuzzleFlashSeconds, 0.0f, 0.0f, 0.0f, colors.ChipEnamelOf(side),
               colors.TeamOf(side), colors.TeamLightOf(side));
    // A negative delay skips the sparks and also the seed step, so this argument decides how far a
    // shot advances the shared seed.
    if (sparkDelay >= 0.0f)
    {
        const uint32_t s = NextSeed();
        // The sparks fly back toward the shooter and upward. The count is 4 plus 0 to 2, which
        // tops out at the 6 streaks a record may hold; s = 7 gives 5.
        SpawnSparks(end, {-dir.x, 0.75f, -dir.z}, ImpactSparksMin + static_cast<int32_t>(s % 3u), 0.6f,
                    ImpactSparkSpeedMm * u, ImpactSparkGravityMm * u, ImpactSparkWidthMm * u,
                    ImpactSparkSeconds, sparkDelay, s, colors.SparkHot, colors.SparkCool, colors.SparkEmber);
    }
}

void EffectsSystem::Shot(Vector3 from, Vector3 to, float reach, float hull, float u, bool heavy, Side side,
                         const OverlayColors& colors) noexcept
{
    Vector3 start;
    Vector3 end;
    Vector3 dir;
    // The sparks wait 0.084 s, which is TracerSeconds times TracerTravel (0.12 * 0.7). The three
    // outputs are required by ShotCore and unused here.
    ShotCore(from, to, reach, hull, u, heavy ? HeavyTracerWidthMm : TracerWidthMm,
             heavy ? HeavyMuzzleFlashMm : MuzzleFlashMm, side, colors, TracerLandingSeconds, start, end, dir);
}

void EffectsSystem::Shot(Vector3 from, Vector3 to, float reach, float hull, float u, EntityType shooter,
                         Side side, const OverlayColors& colors) noexcept
{
    // The time of -1 marks that no shell is pending, so the last argument is only a filler and is
    // not read as an impact point.
    Shot(from, to, reach, hull, u, shooter, side, colors, -1.0f, to);
}

// Picks a weapon kind and spawns its records. Every branch runs ShotCore first, since the later
// spawns need the visible ends it fills in, and the muzzle glow after the switch needs start from
// whichever branch ran.
void EffectsSystem::Shot(Vector3 from, Vector3 to, float reach, float hull, float u, EntityType shooter,
                         Side side, const OverlayColors& colors, float impactSeconds, Vector3 impact) noexcept
{
    if (!_v3)
    {
        Shot(from, to, reach, hull, u, WeaponTable::IsHeavy(shooter), side, colors);
        return;
    }
    // A non-number time fails this test too and counts as no pending shell.
    const bool pending = impactSeconds >= 0.0f;
    const FxWeaponKind kind = FxWeaponTable::KindFor(shooter, pending);
    const FxWeaponLook look = FxWeaponTable::LookFor(shooter, kind);
    const Color32 light = colors.TeamLightOf(side);
    // Dividing metres by this gives model millimetres for the flight-time lookup. The floor keeps
    // a zero u from dividing by zero; the sizes below still use u itself.
    const float ud = std::max(u, 1e-9f);
    Vector3 start;
    Vector3 end;
    Vector3 dir;
    switch (kind)
    {
    case FxWeaponKind::Missile:
    {
        // The shared sparks are switched off here because they would need the hit delay, which is
        // known only once the visible ends have given the flight time. They are spawned below
        // instead, with the glow and the puff on the same delay.
        ShotCore(from, to, reach, hull, u, 0.0f, look.FlashMm, side, colors, -1.0f, start, end, dir);
        const float flight = FxImpactTiming::FlightSeconds(FxWeaponKind::Missile, Distance(start, end) / ud);
        const float hitDelay = FxMissile::HitDelay(flight);
        SpawnMissile(start, end, flight, false, u, colors.Alloy, colors.White, colors.White);
        const uint32_t s = NextSeed();
        SpawnSparks(end, {-dir.x, 0.75f, -dir.z}, 6, 0.6f, ImpactSparkSpeedMm * u, ImpactSparkGravityMm * u,
                    ImpactSparkWidthMm * u, ImpactSparkSeconds, hitDelay, s, colors.SparkHot,
                    colors.SparkCool, colors.SparkEmber);
        SpawnSprite(end, true, FxSequence::MuzzleFlashC, look.HitGlowMm * u, 1.2f * look.HitGlowMm * u, 1.0f,
                    HitGlowSeconds, hitDelay, 0.0f, 1.0f, colors.White, 0);
        // The puff doubles from 1.6 to 3.2 model millimetres. Layer 5 is the last of the four puff
        // layers that start at 2, just under the flame layer 6.
        SpawnSprite(end, false, FxSequence::SmokePuff, 1.6f * u, HitPuffMm * u, 1.0f, HitPuffSeconds,
                    hitDelay, 4.0f * u, 0.0f, colors.White, 5);
        break;
    }
    case FxWeaponKind::Rocket:
    case FxWeaponKind::Shell:
    {
        ShotCore(from, to, reach, hull, u, 0.0f, look.FlashMm, side, colors, -1.0f, start, end, dir);
        // A pending shell flies to the ground point the simulation reported, any other to the
        // target's centre. The probe then replaces the height with the ground below; without a
        // probe the given height stays.
        Vector3 target = pending ? impact : to;
        if (_probe != nullptr)
        {
            target.y = _probe->GroundAt(target.x, target.z);
        }
        // A pending shell keeps the simulation's own time, so that the picture lands together with
        // the event. Otherwise the time follows from the distance to the grounded target, so the
        // target has to be settled first.
        const float flight =
            pending ? impactSeconds : FxImpactTiming::FlightSeconds(kind, Distance(start, target) / ud);
        if (kind == FxWeaponKind::Rocket)
        {
            SpawnMissile(start, target, flight, true, u, colors.DarkMetal, colors.White, colors.White);
        }
        else
        {
            SpawnShell(start, target, flight, ShellRingMm * u, u, colors.DarkMetal, light);
        }
        // With impacts reported by the simulation, a pending shell's explosion comes with its event.
        if (!pending || !FxImpactTiming::FromImpactEvents)
        {
            // The explosion is queued now and waits out the flight as its delay.
            SpawnImpact(target, u, side, colors, flight);
        }
        break;
    }
    default:
        ShotCore(from, to, reach, hull, u, look.TracerWidthMm, look.FlashMm, side, colors,
                 TracerLandingSeconds, start, end, dir);
        // The glow starts with the landing sparks and grows from 70 % to its full size.
        SpawnSprite(end, true, FxSequence::MuzzleFlashA, 0.7f * look.HitGlowMm * u, look.HitGlowMm * u, 1.0f,
                    HitGlowSeconds, TracerLandingSeconds, 0.0f, 1.0f, light, 0);
        break;
    }
    SpawnSprite(start, true, look.GlowSequence, 0.8f * look.GlowMm * u, look.GlowMm * u, 1.0f, GlowSeconds,
                0.0f, 0.0f, 1.0f, light, 0);
}

// --- Deaths --------------------------------------------------------------------------------------

void EffectsSystem::Death(float x, float z, float floor, float centre, bool structure, float footprint,
                          float u, Side side, const OverlayColors& colors, uint32_t seed,
                          IGroundProbe* ground, bool wreck, int32_t entityId) noexcept
{
    // With the V3 half off, the shorter overload draws the classic death, and wreck and entityId
    // play no part.
    if (!_v3)
    {
        Death(x, z, floor, centre, structure, footprint, u, side, colors, seed, ground);
        return;
    }
    DeathBurst(x, z, floor + centre, structure, u, side, colors, seed);
    const float unitLength = FxScale::UnitLength(u);
    const float radius =
        FxExplosion::Radius(unitLength, structure ? ExplosionLargeShare : ExplosionSmallShare);
    const Vector3 at(x, floor, z);
    // Asking can use up a place in the dive cap or count a refusal, so it is done once per death
    // and the answer is kept.
    const bool large = AllowLarge(at);
    // The numbers 17 and 29 split the death's seed into separate values for the explosion and the
    // smoke column. Neither moves the shared shot seed.
    const uint32_t s2 = FxRandom::Hash(seed | 1u, 17);
    SpawnExplosion(at, radius, unitLength, u, large, 0.0f, s2, colors.DarkMetal, colors.ChipEnamelOf(side),
                   colors.White);
    SpawnCrater(at, 0.7f * radius, MarkSeconds, 0.04f, s2);
    if (wreck)
    {
        // The column only stays if the wreck's smoke anchor takes it over before its delay ends.
        SpawnColumn(at, structure ? FxScale::StructureSmokeMm : FxScale::UnitSmokeMm, MarkSeconds,
                    ColumnDelaySeconds, u, FxRandom::Hash(seed | 1u, 29), entityId);
    }
}

// Both halves begin a death with this. The ring sizes are plain metres and do not follow u, while
// the spark sizes do. The rings lie at the fixed RingHeight over the table, not at the floor of
// the entity.
void EffectsSystem::DeathBurst(float x, float z, float top, bool structure, float u, Side side,
                               const OverlayColors& colors, uint32_t seed) noexcept
{
    SpawnRing({x, RingHeight, z}, 0.004f, structure ? 0.04f : 0.026f, 0.003f, 0.45f,
              colors.TeamLightOf(side));
    SpawnRing({x, RingHeight, z}, 0.002f, structure ? 0.022f : 0.015f, 0.0018f, 0.28f, colors.White);
    SpawnSparks({x, top, z}, Vector3::Up(), 6, 0.5f,
                (structure ? DeathSparkSpeedMm * DeathStructureScale : DeathSparkSpeedMm) * u,
                DeathSparkGravityMm * u, DeathSparkWidthMm * u, structure ? 0.384f : DeathSparkSeconds, 0.02f,
                (seed | 1u) * 747796405u + 1u, colors.SparkHot, colors.SparkCool, colors.SparkEmber);
}

// Outside the dive view, or off screen, a large explosion is allowed without touching the cap.
// Otherwise the cap is asked for a place at the current clock for the length of a fireball, and a
// refusal is counted and makes the explosion small.
bool EffectsSystem::AllowLarge(Vector3 point) noexcept
{
    if (!InDive() || !OnScreen(point))
    {
        return true;
    }
    if (_cap.TryAcquire(_clock, FxExplosion::FireballSeconds))
    {
        return true;
    }
    ++_diveCapRefusals;
    return false;
}

void EffectsSystem::Death(float x, float z, float floor, float centre, bool structure, float footprint,
                          float u, Side side, const OverlayColors& colors, uint32_t seed,
                          IGroundProbe* ground) noexcept
{
    // Structures scale the flash, puffs and chips by 1.4.
    const float k = structure ? DeathStructureScale : 1.0f;
    // Each pool keeps its own order, so the flash may follow the burst it belongs to.
    DeathBurst(x, z, floor + centre, structure, u, side, colors, seed);
    SpawnFlash({x, floor + centre, z}, Vector3::Zero(), DeathFlashMm * k * u, DeathFlashSeconds, 0.0f, 0.4f,
               0.0f, colors.ScorchInner, colors.SparkCool, colors.SparkHot);

    // One private stream per death; the draws below are taken in exactly this order.
    uint32_t r = seed | 1u;
    // Puff offsets along x and z in model millimetres. Units use the first two entries and
    // structures all three, so a higher puff count needs longer tables.
    static constexpr std::array<float, 3> PuffT{-1.3f, 1.5f, 0.2f};
    static constexpr std::array<float, 3> PuffW{0.3f, -0.1f, 1.2f};
    const int32_t puffs = structure ? 3 : 2;
    for (int32_t i = 0; i < puffs; ++i)
    {
        const float p1 = NextRandom(r);
        const float p2 = NextRandom(r);
        const float fi = static_cast<float>(i);
        const float t = PuffT[static_cast<size_t>(i)];
        const float w = PuffW[static_cast<size_t>(i)];
        // Later puffs are smaller, higher, quicker to rise and later to start. A unit's two puffs
        // end at 4.2 and 3.5 model millimetres, and a structure's third at 1.4 * 2.8 = 3.92.
        const float r1 = k * (4.2f - 0.7f * fi) * u;
        SpawnPuff({x + k * t * u, floor + centre + 0.9f * k * fi * u, z + k * w * u},
                  {(2.0f * t + 2.0f * (p1 - 0.5f)) * u, (15.0f + 4.0f * fi + 4.0f * p2) * u,
                   2.0f * (p2 - 0.5f) * u},
                  0.35f * r1, r1, (structure ? StructureSmokeSeconds : SmokeSeconds) * (1.0f - 0.1f * fi),
                  0.03f + 0.06f * fi, TwoPi * p1, 0.3f * fi * u, colors.SmokeDark, colors.SmokePale);
    }

    const float p = NextRandom(r);
    SpawnScorch({x, floor, z}, structure ? 0.3f * footprint : ScorchMm * u,
                structure ? StructureScorchSeconds : ScorchSeconds, TwoPi * p, colors.ScorchInner,
                colors.ScorchOuter);

    const int32_t chips = structure ? StructureDeathChips : UnitDeathChips;
    const float g = ChipGravityMm * u;
    const float y0 = floor + 0.6f * centre;
    for (int32_t j = 0; j < chips; ++j)
    {
        // Each chip takes six draws, these five and P below, for units and structures alike.
        // Adding, dropping or moving one changes this chip and all that follow.
        const float G = NextRandom(r);
        const float F2 = NextRandom(r);
        const float F3 = NextRandom(r);
        const float E = NextRandom(r);
        const float D = NextRandom(r);
        float cx = x;
        float cz = z;
        if (structure)
        {
            // Structure chips start anywhere within a quarter of the footprint to either side of
            // the centre.
            cx += (E - 0.5f) * 0.5f * footprint;
            cz += (D - 0.5f) * 0.5f * footprint;
        }
        // Each chip owns an equal sector of the circle and is shifted by up to 70 % of it, so the
        // chips spread all round without regular gaps. For 8 chips, j = 0 and G = 0.5 give 0.35 *
        // 45 = 15.75 degrees.
        const float a = (0.7f * G + static_cast<float>(j)) * TwoPi / static_cast<float>(chips);
        const float vy = (75.0f + 50.0f * F3) * u;
        const float h = k * (25.0f + 30.0f * F2) * u;
        Vector3 v(h * std::cos(a), vy, h * std::sin(a));
        // The flight is timed against the entity's own floor, and the ground is then probed where
        // the chip would be at that moment. With u = 0.001, a rise speed of 0.1 m/s and a start 6
        // mm up, it lasts about 0.36 s.
        const float landing = LandingTime(y0, vy, g, floor);
        const float land =
            ground != nullptr ? ground->GroundAt(cx + v.x * landing, cz + v.z * landing) : floor;
        // The test below compares with the apex, vy * vy / (2 * g) above the start. At 0.1 m/s and
        // 0.65 m/s² that is about 7.7 mm.
        float rest = land;
        // Ground above the chip's apex at its landing point: it goes straight up and falls back.
        if (land > y0 + vy * vy / (2.0f * g))
        {
            v.x = 0.0f;
            v.z = 0.0f;
            rest = floor;
        }
        const Color32 color = j % 2 == 1 ? colors.ChipEnamelOf(side) : colors.ChipPaper;
        const float P = NextRandom(r);
        const float yawSpin = 6.0f + 8.0f * E;
        const float tiltSpin = 10.0f + 12.0f * F2;
        // The draws are reused: P sets the width and the sense of the yaw spin, D the length and
        // the sense of the tilt spin.
        SpawnChip({cx, y0, cz}, v, rest, g, (0.9f + 0.6f * D) * k * u, (0.6f + 0.4f * P) * k * u,
                  structure ? StructureChipSeconds : ChipSeconds, 0.03f * F3, a,
                  P < 0.5f ? -yawSpin : yawSpin, Pi * G, D < 0.5f ? -tiltSpin : tiltSpin, color);
    }
}

// --- Impacts and powers (V3 only) ------------------------------------------------------------------

void EffectsSystem::Impact(Vector3 point, float u, Side side, const OverlayColors& colors) noexcept
{
    if (_v3)
    {
        SpawnImpact(point, u, side, colors, 0.0f);
    }
}

// Impacts always use the small explosion and never ask the dive cap. One seed serves the explosion
// and its crater, which follows 0.03 s later.
void EffectsSystem::SpawnImpact(Vector3 point, float u, Side side, const OverlayColors& colors,
                                float delay) noexcept
{
    const float unitLength = FxScale::UnitLength(u);
    const float radius = FxExplosion::Radius(unitLength, ExplosionSmallShare);
    const uint32_t s = NextSeed();
    SpawnExplosion(point, radius, unitLength, u, false, delay, s, colors.DarkMetal, colors.ChipEnamelOf(side),
                   colors.White);
    SpawnCrater(point, 0.7f * radius, MarkSeconds, delay + 0.03f, s);
}

void EffectsSystem::BarrageWarning(Vector3 centre, float u, Side side, const OverlayColors& colors,
                                   uint32_t seed) noexcept
{
    if (!_v3)
    {
        return;
    }
    // Take hands out a zeroed live record, so Age is already 0. With two flare slots, a third
    // warning replaces the oldest.
    Flare& r = Take(_flares, _nextFlare);
    r.U = u;
    r.Centre = centre;
    r.Seed = seed | 1u;
    r.Tint = colors.TeamLightOf(side);
}

void EffectsSystem::BarrageShell(Vector3 impact, float secondsToImpact, float splashRadius, float u,
                                 Side side, const OverlayColors& colors, uint32_t seed) noexcept
{
    if (!_v3)
    {
        return;
    }
    // The fall starts RainFallSeconds before the impact, and until then the record waits at a
    // negative age. A shell announced later than that starts falling at once.
    const float wait = std::max(secondsToImpact - FxBarrage::RainFallSeconds, 0.0f);
    Rain& r = Take(_rain, _nextRain);
    r.Age = -wait;
    r.Ring = splashRadius;
    r.U = u;
    r.Impact = impact;
    r.Seed = seed | 1u;
    r.Body = colors.DarkMetal;
    r.RingTint = colors.TeamLightOf(side);
    if (!FxImpactTiming::FromImpactEvents)
    {
        // The delay equals secondsToImpact unless the wait was cut to zero; then it is the full
        // fall time, so the explosion still meets the falling shell.
        SpawnImpact(impact, u, side, colors, wait + FxBarrage::RainFallSeconds);
    }
}

void EffectsSystem::FieldRepair(Vector3 centre, float radius, Side side, const OverlayColors& colors) noexcept
{
    if (!_v3)
    {
        return;
    }
    // Only two repairs fit at once, and a third takes the oldest slot.
    Repair& r = Take(_repairs, _nextRepair);
    r.Radius = radius;
    r.Centre = centre;
    r.Tint = colors.TeamLightOf(side);
}

} // namespace Duskvane::Presentation
