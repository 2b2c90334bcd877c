/*
 * Works out each chunk's whole flight in closed form from seed and age, so frames can be evaluated
 * in any order and nothing is stored. Chunk first takes the seed's count and mesh, then solves for
 * the landing time, and derives horizontal speed, spin and settling from that time. The seed's
 * draws are told apart by key: key 0 sets the count, and chunk keys start at 16.
 */
#include "Presentation/Effects/Pure/FxDebris.h"

#include "Presentation/Effects/Pure/FxMath.h"
#include "Presentation/Effects/Pure/FxRandom.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

// The spans of the jittered scale and of the final shrink, as single precision computes them.
constexpr float ScaleSpan = FxDebris::MaxScale - FxDebris::MinScale;
constexpr float ShrinkSpan = 1.0f - FxDebris::ShrinkFrom;
static_assert(ScaleSpan == 0.49999994f);
static_assert(ShrinkSpan == 0.19999999f);

} // namespace

float FxDebris::MeshRadiusMm(int32_t mesh) noexcept
{
    if (mesh < 0 || mesh >= Meshes)
        return MaxMeshRadiusMm;
    return MeshRadiiMm[static_cast<size_t>(mesh)];
}

float FxDebris::DrawnRadius(int32_t mesh, float scale) noexcept
{
    // The 0.001 cancels the 1000 that Chunk puts into the pose's Scale, giving radius * u * scale.
    return MeshRadiusMm(mesh) * 0.001f * std::max(scale, 0.0f);
}

int32_t FxDebris::Count(uint32_t seed) noexcept
{
    const uint32_t spread = static_cast<uint32_t>(MaxChunks - MinChunks + 1);
    // The spread is 5, so a hash of 13 gives 6 + 13 % 5 = 9 chunks.
    return MinChunks + static_cast<int32_t>(FxRandom::Hash(seed, 0) % spread);
}

float FxDebris::LandingTime(float y0, float vy, float gravity, float floor) noexcept
{
    if (gravity <= 0.0f)
        return std::numeric_limits<float>::max();
    // The later root of the height equation is the way down. With q at or below 0 the body gets no
    // higher than floor, so the time of its peak is returned instead.
    const float q = vy * vy + 2.0f * gravity * (y0 - floor);
    if (q > 0.0f)
        return (std::sqrt(q) + vy) / gravity;
    return std::max(vy / gravity, 0.0f);
}

bool FxDebris::Chunk(int32_t i, float age, uint32_t seed, const FxVec3& origin, float floor, float unitLength,
                     float u, FxDebrisPose& pose) noexcept
{
    pose = FxDebrisPose{};
    // Written as negated comparisons so that a NaN age or u is rejected as well.
    if (i < 0 || !(u > 0.0f) || !(age >= 0.0f && age < Seconds))
        return false;
    const int32_t count = Count(seed);
    if (i >= count)
        return false;

    // Each chunk draws from its own block of sixteen keys.
    const int32_t b = 16 * (i + 1);
    const auto value = [seed](int32_t key) { return FxRandom::Value(seed, key); };

    // The mask 7 yields 0..7 and must change together with Meshes.
    const int32_t mesh = static_cast<int32_t>(FxRandom::Hash(seed, b + 6) & 7u);
    const float meshR = MeshRadiusMm(mesh) * u;
    // A NaN unit length draws nothing, like a zero one.
    const float length = unitLength > 0.0f ? unitLength : 0.0f;
    // Never drawn wider than half a unit length.
    const float scale = std::min(MinScale + ScaleSpan * value(b + 2), MaxDrawnRadiusShare * length / meshR);
    if (!(scale > 0.0f))
        return false;

    const float vy = u * (MinUpMmPerSecond + (MaxUpMmPerSecond - MinUpMmPerSecond) * value(b + 1));
    const float g = GravityMm * u;
    // Capped at the top of the arc, vy * vy / (2 g), so that a floor above it still gives a height
    // the chunk reaches.
    const float landY = std::min(floor + RestLiftMm * u * scale, origin.Y + vy * vy / (2.0f * g));
    const float tLand = LandingTime(origin.Y, vy, g, landY);

    // Spread around the circle, each chunk jittered within its slot.
    const float azimuth =
        FxMath::TwoPi * (static_cast<float>(i) + 0.7f * value(b)) / static_cast<float>(count);
    // Taking off the chunk's drawn radius means a full share of 1 puts its rim, not its centre, at
    // the unit length.
    const float reach = (MinReachShare + 0.65f * value(b + 3)) * std::max(length - meshR * scale, 0.0f);
    // Chosen so the chunk covers exactly its reach by tLand; a near-zero flight time would blow
    // the speed up, so it gets none.
    const float hSpeed = tLand < std::numeric_limits<float>::max() && tLand > 1e-6f ? reach / tLand : 0.0f;

    // Holding t at tLand stops both the sideways travel and the spin on landing.
    const float t = std::min(age, tLand);
    pose.Landed = age >= tLand;
    const float y = pose.Landed ? landY : origin.Y + vy * t - 0.5f * g * t * t;
    pose.Position =
        FxVec3(origin.X + std::cos(azimuth) * hSpeed * t, y, origin.Z + std::sin(azimuth) * hSpeed * t);

    const float tilt = FxMath::TwoPi * value(b + 4);
    pose.Axis = FxVec3(std::cos(tilt), 0.35f * (2.0f * value(b + 5) - 1.0f), std::sin(tilt))
                    .NormalizedOr(FxVec3::Right);
    float spin = MinSpinRadPerSecond + (MaxSpinRadPerSecond - MinSpinRadPerSecond) * value(b);
    // Key b + 5 also set the axis's vertical part, so reversed spin goes with an axis that leans
    // down.
    if (value(b + 5) < 0.5f)
        spin = -spin;
    pose.Angle = FxMath::TwoPi * value(b + 1) + spin * t;
    if (pose.Landed)
    {
        // Settle onto the nearest flat side (a multiple of pi).
        const float snap = FxMath::Pi * std::nearbyint(pose.Angle / FxMath::Pi);
        // An angle of 7.0 is 2.23 half turns, so it eases towards 2 pi = 6.28.
        pose.Angle += (snap - pose.Angle) * FxMath::Smoothstep((age - tLand) / SettleSeconds);
    }

    pose.Scale = 1000.0f * u * scale;
    const float life = age / Seconds;
    if (life > ShrinkFrom)
        pose.Scale *= 1.0f - FxMath::Smoothstep((life - ShrinkFrom) / ShrinkSpan);
    pose.Mesh = mesh;
    // The shrink can reach 0 just before the end; the pose is cleared so that false still comes
    // with a zero pose.
    if (!(pose.Scale > 0.0f))
    {
        pose = FxDebrisPose{};
        return false;
    }
    return true;
}

} // namespace Duskvane::Presentation
