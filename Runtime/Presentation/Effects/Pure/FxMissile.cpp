/*
 * Works out a projectile's arc, body pose, exhaust glow and smoke trail from the spawn inputs,
 * seed and age alone, so any frame can be evaluated in any order. Arc or RocketArc builds the
 * curve the pose functions take, and they need the same flight time at every age. Body and
 * TrailPuff both turn time into a curve parameter through PathAt, which keeps the puffs on the
 * track the body flew.
 */
#include "Presentation/Effects/Pure/FxMissile.h"

#include "Presentation/Effects/FxCatalog.h"
#include "Presentation/Effects/Pure/FxMath.h"
#include "Presentation/Effects/Pure/FxRandom.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

// The trail puffs grow by exactly 1.8 mm in single precision.
static_assert(FxMissile::PuffEndMm - FxMissile::PuffStartMm == 1.8f);

float FxMissile::FlightSeconds(const FxVec3& from, const FxVec3& to, float u) noexcept
{
    // Dividing by u converts the distance to model millimetres: at u = 0.01 a distance of 1.4 is
    // 140 mm and takes 0.2 s. The floor on u avoids a division by zero.
    const float seconds = (to - from).Length() / std::max(u, 1e-9f) / SpeedMmPerSecond;
    return FxMath::Clamp(seconds, MinFlightSeconds, MaxFlightSeconds);
}

float FxMissile::HitDelay(float flight) noexcept
{
    return FxMath::Clamp(flight, 0.0f, MaxFlightSeconds);
}

float FxMissile::PuffInterval(float flight) noexcept
{
    // Up to 0.36 s of flight the 0.03 s floor wins; a 1.2 s flight spreads its 12 puffs 0.1 s
    // apart.
    const float share = flight / static_cast<float>(MaxTrailPuffs);
    return share > PuffIntervalSeconds ? share : PuffIntervalSeconds;
}

int32_t FxMissile::TrailPuffCount(float flight) noexcept
{
    // The small bias stops rounding from adding a puff at exact multiples: 0.3 s over 0.03 s gives
    // 10, not 11. An infinite flight makes this NaN and yields 1 below.
    const float n = std::ceil(flight / PuffInterval(flight) - 0.0001f);
    if (!std::isfinite(n))
        return 1;
    return std::clamp(FxMath::TruncateToInt(n), 1, MaxTrailPuffs);
}

float FxMissile::LifeSeconds(float flight) noexcept
{
    return PuffInterval(flight) * static_cast<float>(TrailPuffCount(flight) - 1) + PuffSeconds;
}

FxBezier3 FxMissile::Arc(const FxVec3& from, const FxVec3& to, uint32_t seed, float u) noexcept
{
    return Arc(from, to, seed, u, ArcShare, MaxArcMm);
}

FxBezier3 FxMissile::RocketArc(const FxVec3& from, const FxVec3& to, uint32_t seed, float u) noexcept
{
    return Arc(from, to, seed, u, RocketArcShare, RocketMaxArcMm);
}

FxBezier3 FxMissile::Arc(const FxVec3& from, const FxVec3& to, uint32_t seed, float u, float arcShare,
                         float maxArcMm) noexcept
{
    const FxVec3 d = to - from;
    const float h = d.HorizontalLength();
    const FxVec3 side = h > 1e-9f ? FxVec3(-d.Z / h, 0.0f, d.X / h) : FxVec3::Right;
    // At u = 1 a missile covering 100 mm would get 16 mm from its share, so the 12 mm cap applies.
    const float arc = std::min(h * arcShare, u * maxArcMm);
    // Both inner points raised by lift put the cubic's peak at 0.75 lift, so the peak is
    // 0.8 .. 1.2 times the arc.
    const float lift = (0.8f + 0.4f * FxRandom::Value(seed, 0)) * arc / 0.75f;
    const float sway = FxRandom::Signed(seed, 1) * h * SwayShare;
    const FxVec3 p1 = from + 0.3f * d + FxVec3::Up * lift + side * sway;
    const FxVec3 p2 = from + 0.7f * d + FxVec3::Up * lift + side * (0.5f * sway);
    return {from, p1, p2, to};
}

float FxMissile::PathAt(float t) noexcept
{
    const float c = FxMath::Clamp01(t);
    return c * (0.55f + 0.45f * c);
}

bool FxMissile::Body(const FxBezier3& arc, float age, float flight, FxVec3& position,
                     FxVec3& forward) noexcept
{
    position = FxVec3::Zero;
    forward = FxVec3::Zero;
    // The negated test also rejects NaN, and passing it implies flight > 0, so the division below
    // never sees zero.
    if (!(age >= 0.0f && age < flight))
        return false;
    const float p = PathAt(age / flight);
    position = arc.Evaluate(p);
    forward = arc.Derivative(p).NormalizedOr((arc.P3 - arc.P0).NormalizedOr(FxVec3::Right));
    return true;
}

bool FxMissile::Exhaust(const FxBezier3& arc, float age, float flight, uint32_t seed, float u,
                        FxVec3& position, float& size) noexcept
{
    size = 0.0f;
    FxVec3 forward;
    if (!Body(arc, age, flight, position, forward))
        return false;
    position = position - forward * (NozzleBackMm * u);
    const int32_t slot = FxMath::TruncateToInt(age * 60.0f);
    // Each 1/60 s slot draws its own size: age 0.11 gives slot 6 and key 106. The sum is unsigned
    // because a saturated slot would overflow a signed one.
    const int32_t key = static_cast<int32_t>(100u + static_cast<uint32_t>(slot));
    size = ExhaustMm * u * (0.8f + 0.2f * FxRandom::Value(seed, key));
    return true;
}

bool FxMissile::TrailPuff(const FxBezier3& arc, int32_t k, float age, float flight, uint32_t seed, float u,
                          FxVec3& position, float& size, int32_t& frame) noexcept
{
    position = FxVec3::Zero;
    size = 0.0f;
    frame = 0;
    const float interval = PuffInterval(flight);
    if (k < 0 || k >= TrailPuffCount(flight))
        return false;
    const float birth = interval * static_cast<float>(k);
    if (birth >= flight)
        return false;
    // Only the puff's own age ends it, so puffs linger after the body has landed.
    const float a = age - birth;
    if (!(a >= 0.0f && a < PuffSeconds))
        return false;
    const float b = PathAt(FxMath::Clamp01(birth / flight));
    const FxVec3 dir = arc.Derivative(b).NormalizedOr(FxVec3::Right);
    const FxVec3 c = arc.Evaluate(b);
    // Draws keyed by k stay fixed for a puff's whole life, so its sideways offset holds still
    // while the rise grows with a.
    const FxVec3 jitter(0.4f * u * FxRandom::Signed(seed, 200 + k), PuffRiseMmPerSecond * u * a,
                        0.4f * u * FxRandom::Signed(seed, 300 + k));
    position = c - dir * (NozzleBackMm * u) + jitter;
    size = (0.85f + 0.3f * FxRandom::Value(seed, 400 + k)) * u *
           (PuffStartMm + (PuffEndMm - PuffStartMm) * FxMath::EaseOut(a / PuffSeconds));
    frame = FxSequences::FrameAt(FxSequence::SmokePuff, a);
    return true;
}

} // namespace Duskvane::Presentation
