// The classic half: its spawns, the board events built from them, and the emitters that draw
// every record from its stored fields and age alone.

#include "Presentation/EffectsSystem.h"

#include "Presentation/OverlayBatch.h"
#include "Presentation/OverlayColors.h"
#include "Presentation/PresentationMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

using Vector3 = Platform::Vector3;
using Color32 = Platform::Color32;

constexpr float Pi = PresentationMath::Pi;
constexpr float TwoPi = PresentationMath::TwoPi;
// Board-event rings and the table batch's scorches lie just above the table.
constexpr float TableHeight = 0.002f;

// Normalised age of a record: clamp01(age / duration), a non-number giving 0.
float Progress(float age, float duration) noexcept
{
    return PresentationMath::Clamp01(age / duration);
}

// The subtraction is done in int, so a falling channel works: 200 to 100 at 0.25 gives 175. The
// factor must already lie in 0 to 1, as LerpColor ensures, or the result could leave the byte
// range.
uint8_t LerpChannel(uint8_t from, uint8_t to, float f) noexcept
{
    return static_cast<uint8_t>(static_cast<float>(from) + static_cast<float>(to - from) * f);
}

Vector3 Up(float h) noexcept
{
    return {0.0f, h, 0.0f};
}

} // namespace

// --- Helpers -------------------------------------------------------------------------------------

EffectsSystem::Color32 EffectsSystem::LerpColor(Color32 from, Color32 to, float f) noexcept
{
    const float c = PresentationMath::Clamp01(f);
    return {LerpChannel(from.r, to.r, c), LerpChannel(from.g, to.g, c), LerpChannel(from.b, to.b, c),
            LerpChannel(from.a, to.a, c)};
}

// One xorshift step on the caller's state, then its low 24 bits divided by 2^24 - 1, which gives 0
// to 1 with both ends included. A zero state would stay zero for good.
float EffectsSystem::NextRandom(uint32_t& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state & 0xFFFFFFu) / 16777215.0f;
}

// Solves y0 + vy * t - g * t * t / 2 = floor for the later root. A drop from 0.1 to 0 with vy 0
// and g 0.2 has d = 0.04 and lands at 0.2 / 0.2 = 1. If d is not positive, the path at best
// touches the floor, and the time of the apex is returned, or 0 when the motion starts downwards.
float EffectsSystem::LandingTime(float y0, float vy, float g, float floor) noexcept
{
    // Written as a negation so that a non-number is caught too. Without a downward pull there is
    // no landing, and the huge value lets SpawnChip's min fall back to the duration.
    if (!(g > 0.0f))
    {
        return std::numeric_limits<float>::max();
    }
    const float d = vy * vy + 2.0f * g * (y0 - floor);
    if (d > 0.0f)
    {
        return (vy + std::sqrt(d)) / g;
    }
    return std::max(vy / g, 0.0f);
}

// The forward speed falls linearly and reaches zero at t = life, so the path covers half of speed
// * life: speed 0.4 over a life of 0.5 travels 0.1. Gravity's drop is added separately and is not
// slowed. life is a divisor and must not be zero.
EffectsSystem::Vector3 EffectsSystem::SparkAt(Vector3 origin, Vector3 dir, float speed, float gravity,
                                              float t, float life) noexcept
{
    return origin + dir * (speed * (t - t * t / (2.0f * life))) - Up(gravity * t * t / 2.0f);
}

// Saturates instead of wrapping: 200 at 1.5 gives 255, and a negative or non-number product gives
// 0. The tests come before the cast because converting a float outside the byte range is
// undefined.
uint8_t EffectsSystem::Channel(uint8_t v, float k) noexcept
{
    const float s = static_cast<float>(v) * k;
    if (!(s > 0.0f))
    {
        return 0;
    }
    return s >= 255.0f ? uint8_t{255} : static_cast<uint8_t>(s);
}

EffectsSystem::Color32 EffectsSystem::Shade(Color32 color, float k) noexcept
{
    return {Channel(color.r, k), Channel(color.g, k), Channel(color.b, k), color.a};
}

// Two crossed diamonds around c, one along ax and one along ay. front, back, half, side and
// sideHalf are fractions of r, while grow and widen are absolute lengths added to the tips and the
// flanks. With r 2, front 1, back 0.4 and no growth, the ax tips lie at +2 and -0.8.
void EffectsSystem::Star(OverlayBatch& batch, Vector3 c, Vector3 ax, Vector3 ay, float r, float front,
                         float back, float half, float side, float sideHalf, float grow, float widen,
                         Color32 color) noexcept
{
    batch.Quad(c - ax * (r * back + grow), c - ay * (r * half + widen), c + ax * (r * front + grow),
               c + ay * (r * half + widen), color);
    batch.Quad(c - ay * (r * side + grow), c + ax * (r * sideHalf + widen), c + ay * (r * side + grow),
               c - ax * (r * sideHalf + widen), color);
}

// --- Spawns --------------------------------------------------------------------------------------

void EffectsSystem::SpawnTracer(Vector3 from, Vector3 to, Vector3 start, Vector3 end, float duration,
                                float width, Color32 color, Color32 edge, Color32 head) noexcept
{
    Tracer& r = Take(_tracers, _nextTracer);
    r.Duration = StoredDuration(duration);
    r.Width = width;
    r.From = from;
    r.To = to;
    r.Start = start;
    r.End = end;
    r.Color = color;
    r.Edge = edge;
    r.Head = head;
}

// Makes the whole line the flight path and gives edge, body and head one colour. The full overload
// keeps from and to as well, but EmitTracers draws only between start and end.
void EffectsSystem::SpawnTracer(Vector3 from, Vector3 to, float duration, float width, Color32 color) noexcept
{
    SpawnTracer(from, to, from, to, duration, width, color, color, color);
}

void EffectsSystem::SpawnFlash(Vector3 position, Vector3 forward, float size, float duration, float delay,
                               float angle, float spin, Color32 edge, Color32 rays, Color32 core) noexcept
{
    Flash& r = Take(_flashes, _nextFlash);
    // Compares squares, so the limit is a length of 0.0001. A zero forward selects the star that
    // turns by angle and spin in EmitFlashes, where the forward is then not read.
    r.Directional = forward.LengthSquared() > 1e-8f;
    r.Age = StartAge(delay);
    r.Duration = StoredDuration(duration);
    r.Size = size;
    r.Angle = angle;
    r.Spin = spin;
    r.Position = position;
    r.Forward = forward;
    r.Edge = edge;
    r.Rays = rays;
    r.Core = core;
}

void EffectsSystem::SpawnSparks(Vector3 origin, Vector3 direction, int32_t count, float spread, float speed,
                                float gravity, float width, float duration, float delay, uint32_t seed,
                                Color32 hot, Color32 cool, Color32 ember) noexcept
{
    Sparks& r = Take(_sparks, _nextSpark);
    r.Count = std::clamp(count, 0, MaxSparkStreaks);
    // Setting the lowest bit keeps the seed from being zero, which would make NextRandom return 0
    // for each draw. Seeds 6 and 7 therefore give the same burst.
    r.Seed = seed | 1u;
    r.Age = StartAge(delay);
    r.Duration = StoredDuration(duration);
    r.Spread = spread;
    r.Speed = speed;
    r.Gravity = gravity;
    r.Width = width;
    r.Origin = origin;
    const float length = direction.Length();
    // Stored at unit length because EmitSparks adds the spread straight to its components, so the
    // spread means the same for any input length. A direction too short to normalise sends the
    // burst straight up.
    r.Direction = length > 1e-6f ? direction / length : Vector3::Up();
    r.Hot = hot;
    r.Cool = cool;
    r.Ember = ember;
}

void EffectsSystem::SpawnChip(Vector3 origin, Vector3 velocity, float floor, float gravity, float halfLength,
                              float halfWidth, float duration, float delay, float yaw, float yawSpin,
                              float tilt, float tiltSpin, Color32 color) noexcept
{
    Chip& r = Take(_chips, _nextChip);
    r.Age = StartAge(delay);
    r.Duration = StoredDuration(duration);
    r.HalfLength = halfLength;
    r.HalfWidth = halfWidth;
    r.Floor = floor;
    if (gravity > 0.0f)
    {
        // A floor the flight never falls back to would leave the chip hanging in the air.
        const float rise = std::max(velocity.y, 0.0f);
        // The highest point of the flight is y + vy * vy / (2g): from 0.01 with vy 0.2 and gravity
        // 1 it is 0.03. A floor at 0.05 would then be lowered to 0.03, where the chip comes to
        // rest.
        const float apex = origin.y + rise * rise / (2.0f * gravity);
        if (apex < floor)
        {
            r.Floor = apex;
        }
    }
    r.Gravity = gravity;
    // Needs the floor as adjusted above. Capping by the duration means a chip that would land
    // later stays in flight until it ends.
    r.Land = std::min(LandingTime(origin.y, velocity.y, gravity, r.Floor), r.Duration);
    r.Yaw = yaw;
    r.YawSpin = yawSpin;
    r.Tilt = tilt;
    r.TiltSpin = tiltSpin;
    r.Origin = origin;
    r.Velocity = velocity;
    r.Color = color;
}

void EffectsSystem::SpawnPuff(Vector3 origin, Vector3 velocity, float r0, float r1, float duration,
                              float delay, float phase, float layer, Color32 from, Color32 to) noexcept
{
    Puff& r = Take(_puffs, _nextPuff);
    r.Age = StartAge(delay);
    r.Duration = StoredDuration(duration);
    r.R0 = r0;
    r.R1 = r1;
    r.Phase = phase;
    r.Layer = layer;
    r.Origin = origin;
    r.Velocity = velocity;
    r.From = from;
    r.To = to;
}

void EffectsSystem::SpawnScorch(Vector3 ground, float radius, float duration, float phase, Color32 inner,
                                Color32 outer) noexcept
{
    Scorch& r = Take(_scorches, _nextScorch);
    r.Duration = StoredDuration(duration);
    r.Radius = radius;
    r.Phase = phase;
    r.Center = ground;
    r.Inner = inner;
    r.Outer = outer;
}

void EffectsSystem::SpawnRing(Vector3 center, float r0, float r1, float width, float duration,
                              Color32 color) noexcept
{
    Ring& r = Take(_rings, _nextRing);
    r.Duration = StoredDuration(duration);
    r.R0 = r0;
    r.R1 = r1;
    r.Width = width;
    r.Center = center;
    r.Color = color;
}

void EffectsSystem::SpawnBeam(Vector3 basePosition, float height, float width, float duration, Color32 color,
                              Color32 core) noexcept
{
    Beam& r = Take(_beams, _nextBeam);
    r.Duration = StoredDuration(duration);
    r.Height = height;
    r.Width = width;
    r.Base = basePosition;
    r.Color = color;
    r.Core = core;
}

// --- Board events --------------------------------------------------------------------------------

void EffectsSystem::ConstructionStarted(float x, float z, float ground, float footprint, float u,
                                        const OverlayColors& colors) noexcept
{
    SpawnRing({x, TableHeight, z}, 0.004f, 0.032f, 0.0022f, 0.35f, colors.DustRing);
    for (int32_t i = 0; i < DustPuffs; ++i)
    {
        const float fi = static_cast<float>(i);
        // Steps of 45 degrees starting at 22.5, so eight puffs close the circle.
        const float theta = (fi + 0.5f) * Pi / 4.0f;
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        // Position and velocity share the same cosine and sine, so each puff moves straight
        // outwards while it rises. The delay grows by 0.012 per puff, which opens the cloud as a
        // sweep, and the phase step of 1.7 keeps neighbouring outlines from turning alike.
        SpawnPuff({x + 0.45f * footprint * c, ground + 1.2f * u, z + 0.45f * footprint * s},
                  {26.0f * u * c, 6.0f * u, 26.0f * u * s}, 0.9f * u, 2.8f * u, DustSeconds, 0.012f * fi,
                  1.7f * fi, 0.0f, colors.DustDark, colors.DustPale);
    }
}

void EffectsSystem::ConstructionCompleted(float x, float z, float ground, float footprint, float roof,
                                          float u, Side side, const OverlayColors& colors) noexcept
{
    SpawnRing({x, TableHeight, z}, 0.004f, 0.032f, 0.0022f, 0.35f, colors.TeamLightOf(side));
    // This ring scales with the footprint and runs around the building, while the one before it
    // has a fixed size.
    SpawnRing({x, TableHeight, z}, 0.42f * footprint, 0.72f * footprint, 0.003f, 0.32f, colors.White);
    SpawnFlash({x, ground + roof, z}, Vector3::Zero(), GlintMm * u, GlintSeconds, 0.04f, 0.4f, 3.0f,
               colors.GlintEdge, colors.AlloyDeep, colors.White);
    const float corner = 0.36f * footprint;
    for (int32_t i = 0; i < 4; ++i)
    {
        // The low bit of i picks the x side and the next bit the z side: i = 2 gives minus x, plus
        // z. The sparkle delays rise with i as 0.08, 0.13, 0.18 and 0.23, so the corners light one
        // after another, after the roof glint at 0.04.
        const float cx = (i % 2 == 1) ? x + corner : x - corner;
        const float cz = i >= 2 ? z + corner : z - corner;
        SpawnFlash({cx, ground + 0.55f * roof, cz}, Vector3::Zero(), SparkleMm * u, SparkleSeconds,
                   0.08f + 0.05f * static_cast<float>(i), 0.0f, -4.0f, colors.GlintEdge, colors.AlloyDeep,
                   colors.White);
    }
}

void EffectsSystem::UnitProduced(float x, float z, float ground, float height, float u, Side side,
                                 const OverlayColors& colors) noexcept
{
    SpawnRing({x, TableHeight, z}, 0.004f, 0.021f, 0.0022f, 0.35f, colors.TeamLightOf(side));
    SpawnRing({x, TableHeight, z}, 0.002f, 0.012f, 0.0016f, 0.18f, colors.White);
    // Without a forward and with no spin, the angle of Pi / 4 holds the star still as a diagonal
    // cross.
    SpawnFlash({x, ground + height, z}, Vector3::Zero(), SpawnFlashMm * u, SpawnFlashSeconds, 0.0f, Pi / 4.0f,
               0.0f, colors.ChipEnamelOf(side), colors.TeamOf(side), colors.TeamLightOf(side));
}

void EffectsSystem::RelayCapture(Vector3 dish, float u, const OverlayColors& colors) noexcept
{
    // No side is passed in: beam and flash take the player's colours whenever this is called.
    SpawnBeam(dish, 70.0f * u, 4.0f * u, BeamSeconds, colors.TeamOf(Side::Player), colors.RelayGlow);
    SpawnFlash(dish, Vector3::Zero(), 6.0f * u, 0.3f, 0.0f, 0.0f, 2.0f, colors.ChipEnamelOf(Side::Player),
               colors.TeamOf(Side::Player), colors.RelayGlow);
}

// --- Emitters ------------------------------------------------------------------------------------

void EffectsSystem::EmitTracers(OverlayBatch& batch) noexcept
{
    for (const Tracer& r : _tracers)
    {
        // A record with a negative age is alive but not drawn yet. The emitters share this test,
        // and the spawns that accept a delay set their first age through StartAge.
        if (!r.Alive || r.Age < 0.0f)
        {
            continue;
        }
        // The head reaches the end at 70 % of the life; the tail follows from 30 % on.
        const float t = Progress(r.Age, r.Duration);
        const float h = std::min(t / TracerTravel, 1.0f);
        // At t = 0.65 the tail is halfway, (0.65 - 0.3) / 0.7 = 0.5. At t = 1 head and tail meet
        // at the end.
        const float k = PresentationMath::Clamp01((t - 0.3f) / 0.7f);
        const Vector3 head = Visual(r.Start + (r.End - r.Start) * h);
        const Vector3 tail = Visual(r.Start + (r.End - r.Start) * k);
        const float len = (head - tail).Length();
        // Head and tail coincide at the start and the end of the life, and there is then no
        // direction to divide out.
        if (len < 1e-5f)
        {
            continue;
        }
        const Vector3 axis = (head - tail) / len;
        Vector3 toEye;
        const Vector3 side = Across(axis, (head + tail) * 0.5f, toEye);
        const float w = r.Width / 2.0f;
        // The shoulders sit 1.6 widths behind the head but at most 60 % of the length, so a short
        // tracer cannot fold them back past its tail. With width 1.5 and length 1 they sit 0.6
        // back instead of 2.4.
        const float l = std::min(1.6f * r.Width, 0.6f * len);
        batch.Quad(tail, head - axis * l - side * w, head + axis * w, head - axis * l + side * w, r.Edge);

        // The body is moved 0.12 widths towards the eye and the head 0.24, so each lies in front
        // of the shape drawn before it.
        const Vector3 o1 = toEye * (0.12f * r.Width);
        batch.Quad(tail + o1, head - axis * l - side * (0.55f * w) + o1,
                   head + axis * (w - 0.15f * r.Width) + o1, head - axis * l + side * (0.55f * w) + o1,
                   Layered(r.Color, TracerCoreDepthLayer));

        const Vector3 o2 = toEye * (0.24f * r.Width);
        const float p = std::min(1.4f * r.Width, 0.5f * len);
        const Vector3 m = head - axis * (0.2f * r.Width);
        batch.Quad(head - axis * p + o2, m - side * (0.7f * w) + o2, head + axis * w + o2,
                   m + side * (0.7f * w) + o2, Layered(r.Head, TracerHeadDepthLayer));
    }
}

void EffectsSystem::EmitFlashes(OverlayBatch& batch) noexcept
{
    for (const Flash& r : _flashes)
    {
        if (!r.Alive || r.Age < 0.0f)
        {
            continue;
        }
        const float t = Progress(r.Age, r.Duration);
        // Grows from 0.55 of the size, then shrinks in a straight line. The two branches meet at
        // full size only for a FlashAttack of 0.25, as 0.55 + 1.8 * 0.25 = 1, and the divisor 0.75
        // is then the rest of the life. The numbers have to change together.
        const float e = t < FlashAttack ? 0.55f + 1.8f * t : 1.0f - (t - FlashAttack) / 0.75f;
        const float radius = r.Size * e;
        if (!(radius > 0.0f))
        {
            continue;
        }
        const Vector3 c = Visual(r.Position);
        Vector3 right;
        Vector3 up;
        Vector3 toEye;
        Facing(c, right, up, toEye);
        Vector3 ax;
        Vector3 ay;
        float front = 1.0f;
        float back = 1.0f;
        float half = 0.18f;
        float side = 1.0f;
        float sideHalf = 0.18f;
        if (r.Directional)
        {
            // Pointed along the forward as seen from the eye; a forward at the eye has no such
            // direction left.
            const Vector3 flat = r.Forward - toEye * Vector3::Dot(r.Forward, toEye);
            const float length = flat.Length();
            ax = length > 0.001f ? flat / length : right;
            // Perpendicular to both the view direction and the pointing axis, so the star stays in
            // the plane facing the eye.
            ay = Vector3::Cross(toEye, ax);
            back = 0.4f;
            half = 0.22f;
            side = 0.62f;
            sideHalf = 0.2f;
        }
        else
        {
            // Spin is in radians per unit of age. Both axes are turned by the same angle, which
            // keeps them at right angles.
            const float theta = r.Angle + r.Age * r.Spin;
            const float cs = std::cos(theta);
            const float sn = std::sin(theta);
            ax = right * cs + up * sn;
            ay = up * cs - right * sn;
        }
        // Drawn from back to front: the enlarged edge star, the rays one FlashLayer nearer to the
        // eye, then the core two nearer. The growth and the offsets scale with the radius, so the
        // outline keeps its proportions as the flash swells and fades.
        Star(batch, c, ax, ay, radius, front, back, half, side, sideHalf, FlashOutlineTip * radius,
             FlashOutlineSide * radius, r.Edge);
        Star(batch, c + toEye * (FlashLayer * radius), ax, ay, radius, front, back, half, side, sideHalf,
             0.0f, 0.0f, Layered(r.Rays, FlashRaysDepthLayer));
        const Vector3 cc = c + toEye * (2.0f * FlashLayer * radius);
        const float d = 0.32f * radius;
        batch.Quad(cc - ax * d, cc - ay * d, cc + ax * d, cc + ay * d, Layered(r.Core, FlashCoreDepthLayer));
    }
}

void EffectsSystem::EmitSparks(OverlayBatch& batch) noexcept
{
    for (const Sparks& r : _sparks)
    {
        if (!r.Alive || r.Age < 0.0f || r.Count <= 0)
        {
            continue;
        }
        const float t = Progress(r.Age, r.Duration);
        // Hot to cool, then cool to ember. The divisor 0.7 reaches the ember exactly at the end of
        // life only if SparkCoolAt is 0.3. LerpColor clamps the factor, so the colour cannot
        // overshoot.
        const Color32 color = t < SparkCoolAt ? LerpColor(r.Hot, r.Cool, t / SparkCoolAt)
                                              : LerpColor(r.Cool, r.Ember, (t - SparkCoolAt) / 0.7f);
        // The half width narrows from a half of Width to a quarter over the life.
        const float hw = r.Width * 0.5f * (1.0f - 0.5f * t);
        // The tail is the same path at an earlier age. Holding it at 0 lets a young streak grow
        // out of the origin instead of starting behind it.
        const float tailAge = std::max(r.Age - SparkTrailSeconds, 0.0f);
        // Drawn again from the stored seed every frame, so the burst keeps its shape.
        uint32_t state = r.Seed;
        for (int32_t i = 0; i < r.Count; ++i)
        {
            // Four draws per streak, made before the skip below. A streak too short to draw still
            // uses up its numbers, so the ones after it keep their paths from frame to frame.
            const float r1 = NextRandom(state);
            const float r2 = NextRandom(state);
            const float r3 = NextRandom(state);
            const float r4 = NextRandom(state);
            const Vector3 jittered(r.Direction.x + r.Spread * (2.0f * r1 - 1.0f),
                                   r.Direction.y + r.Spread * (2.0f * r2 - 1.0f),
                                   r.Direction.z + r.Spread * (2.0f * r3 - 1.0f));
            const float length = jittered.Length();
            // A wide spread can cancel the direction almost completely; the unjittered one then
            // stands in.
            const Vector3 dir = length > 1e-4f ? jittered / length : r.Direction;
            // Between 0.65 and 1.35 times the burst's speed.
            const float speed = r.Speed * (0.65f + 0.7f * r4);
            const Vector3 head = Visual(SparkAt(r.Origin, dir, speed, r.Gravity, r.Age, r.Duration));
            const Vector3 tail = Visual(SparkAt(r.Origin, dir, speed, r.Gravity, tailAge, r.Duration));
            const float streak = (head - tail).Length();
            if (streak < 1e-6f)
            {
                continue;
            }
            Vector3 toEye;
            const Vector3 side = Across((head - tail) / streak, head, toEye);
            batch.Triangle(tail, head - side * hw, head + side * hw, color);
        }
    }
}

void EffectsSystem::EmitChips(OverlayBatch& batch) noexcept
{
    // Runs by index because the slot number chooses the chip's height step and depth layer.
    for (int32_t i = 0; i < ChipCapacity; ++i)
    {
        const Chip& r = _chips[static_cast<size_t>(i)];
        if (!r.Alive || r.Age < 0.0f)
        {
            continue;
        }
        const float t = Progress(r.Age, r.Duration);
        // Full size until ChipShrinkFrom, then linear. The divisor 0.22 brings the size to zero
        // exactly at the end of life when ChipShrinkFrom is 0.78.
        const float s = t < ChipShrinkFrom ? 1.0f : 1.0f - (t - ChipShrinkFrom) / 0.22f;
        if (!(s > 0.0f))
        {
            continue;
        }
        // Flight time stops at the landing, which freezes the sideways travel, the yaw and the
        // tumbling at once. Only the settling below still changes the tilt.
        const float tau = std::min(r.Age, r.Land);
        float a = r.Tilt + tau * r.TiltSpin;
        if (r.Age > r.Land)
        {
            // Settles flat on the nearer face.
            const float q = 1.0f - PresentationMath::Clamp01((r.Age - r.Land) / ChipSettleSeconds);
            // Both faces lie flat at whole multiples of Pi: a tilt of 4 gives 4 / Pi = 1.27, so
            // the chip turns back to 1 * Pi. q runs from 1 to 0, and at q = 0.5 three quarters of
            // the turn are done, which makes the settling fast at first and gentle at the end.
            const float face = std::nearbyint(a / Pi);
            a += (1.0f - q * q) * (face * Pi - a);
        }
        const float yaw = r.Yaw + tau * r.YawSpin;
        const float sinA = std::sin(a);
        const float cosA = std::cos(a);
        const float sinY = std::sin(yaw);
        const float cosY = std::cos(yaw);

        const float flight = r.Origin.y + tau * r.Velocity.y - r.Gravity * tau * tau / 2.0f;
        const float w = r.HalfWidth * s;
        // A tilted chip reaches w * |sin a| below its centre, so the centre is held that far above
        // the floor and the lower edge does not sink in. Standing upright it rests at w, lying
        // flat at the floor itself. The higher of flight and rest is used.
        const float rest = r.Floor + w * std::abs(sinA);
        // Each slot sits a hair above the previous ones, so that overlapping chips do not flicker.
        const float lift = ChipRestLift + ChipLayerStep * static_cast<float>(i % ChipLayers);
        const Vector3 centre(r.Origin.x + tau * r.Velocity.x, DrawnHeight(std::max(flight, rest)) + lift,
                             r.Origin.z + tau * r.Velocity.z);
        const Vector3 length = Vector3(cosY, 0.0f, sinY) * (r.HalfLength * s);
        // At right angles to the length and tipped by a. Only the vertical part is scaled by
        // _flatten, while the normal below is the cross product of the unflattened axes, so
        // flattening does not alter the shading.
        const Vector3 width = Vector3(-sinY * cosA, sinA * _flatten, cosY * cosA) * w;

        const Vector3 normal(-sinA * sinY, -cosA, sinA * cosY);
        // The absolute value lights both faces alike, so a chip does not go dark as it turns over.
        const float light = ChipShadeMin + (1.0f - ChipShadeMin) * std::abs(Vector3::Dot(normal, KeyLight));
        const Color32 color = Layered(Shade(r.Color, light), ChipDepthLayer0 + i % ChipLayers);
        batch.Quad(centre - length - width, centre + length - width, centre + length + width,
                   centre - length + width, color);
    }
}

void EffectsSystem::EmitPuffs(OverlayBatch& batch) noexcept
{
    for (int32_t i = 0; i < PuffCapacity; ++i)
    {
        const Puff& r = _puffs[static_cast<size_t>(i)];
        if (!r.Alive || r.Age < 0.0f)
        {
            continue;
        }
        const float t = Progress(r.Age, r.Duration);
        const float rest = 1.0f - t;
        // Eases out cubically: at half life 1 - 0.125 = 0.875 of the growth is done, so a puff
        // from 0.9 to 2.8 already measures about 2.56.
        float radius = r.R0 + (r.R1 - r.R0) * (1.0f - rest * rest * rest);
        if (t > PuffShrinkFrom)
        {
            // Closes the puff instead of fading its alpha. With the divisor 0.4 it vanishes
            // exactly at the end if PuffShrinkFrom is 0.6.
            radius *= 1.0f - PresentationMath::Smoothstep((t - PuffShrinkFrom) / 0.4f);
        }
        if (!(radius > 0.0f))
        {
            continue;
        }
        // Drag without simulation: the drift speed falls from the full velocity to 30 % of it, and
        // the puff ends at 65 % of the straight distance.
        const float drift = r.Age * (1.0f - 0.35f * t);
        Vector3 centre = Visual(r.Origin + r.Velocity * drift);
        Vector3 right;
        Vector3 up;
        Vector3 toEye;
        Facing(centre, right, up, toEye);
        // Moved only after Facing has built the axes, so the shift along the line to the eye does
        // not turn the puff.
        centre += toEye * r.Layer;

        const float theta = 0.8f * r.Age + r.Phase;
        const float cs = std::cos(theta);
        const float sn = std::sin(theta);
        const Vector3 x = right * cs + up * sn;
        const Vector3 y = up * cs - right * sn;

        // Two layers per slot: the body, then its highlight above it.
        const int32_t layer = 2 * (i % PuffDepthLayers);
        const Color32 body = LerpColor(r.From, r.To, t);
        const Color32 bodyColor = Layered(body, layer);
        for (size_t k = 0; k < _rim.size(); ++k)
        {
            _rim[k] = centre + (x * DecagonCos[k] + y * DecagonSin[k]) * radius;
        }
        // Fills the convex outline as a fan from corner 0. With ten corners k takes 1, 3, 5 and 7,
        // and each quad starts on the edge where the last one ended. An odd number of corners
        // would leave a piece open.
        for (size_t k = 1; k + 2 < _rim.size(); k += 2)
        {
            batch.Quad(_rim[0], _rim[k], _rim[k + 1], _rim[k + 2], bodyColor);
        }

        // Offset along the unturned axes, up and to the left, so the highlight keeps its place
        // while the outline rotates.
        const Vector3 lit = centre + (up * 0.2f - right * 0.14f) * radius + toEye * (0.06f * radius);
        // Reuses _rim as scratch space and overwrites the body's corners, so the body's quads have
        // to be issued before this loop.
        for (size_t k = 0; k < HexagonCos.size(); ++k)
        {
            _rim[k] = lit + (x * HexagonCos[k] + y * HexagonSin[k]) * (0.6f * radius);
        }
        const Color32 litColor = Layered(Shade(body, PuffLit), layer + 1);
        batch.Quad(_rim[0], _rim[1], _rim[2], _rim[3], litColor);
        batch.Quad(_rim[0], _rim[3], _rim[4], _rim[5], litColor);
    }
}

void EffectsSystem::EmitScorches(OverlayBatch& batch, float weight, bool onRelief) noexcept
{
    for (const Scorch& r : _scorches)
    {
        if (!r.Alive || r.Age < 0.0f)
        {
            continue;
        }
        const float t = Progress(r.Age, r.Duration);
        // Appears at half size and reaches full size at an age of 0.08, whatever the duration.
        float b = 0.5f + 0.5f * std::min(r.Age / 0.08f, 1.0f);
        if (t > ScorchShrinkFrom)
        {
            b *= 1.0f - PresentationMath::Smoothstep((t - ScorchShrinkFrom) / 0.4f);
        }
        // weight scales the size and not the alpha, so a weight of zero draws nothing.
        const float radius = r.Radius * b * weight;
        if (!(radius > 0.0f))
        {
            continue;
        }
        // On the relief the stored ground height is scaled and lifted like the terrain it lies on;
        // on the table that height is ignored. There the core also gets no lift and shares the
        // height of the outer discs.
        const float y = onRelief ? _lift + r.Center.y * _heightScale + ScorchLift : TableHeight;
        const float coreLift = onRelief ? ScorchCoreLayer : 0.0f;
        for (int32_t j = 0; j < 3; ++j)
        {
            const float fj = static_cast<float>(j);
            const float phi = r.Phase + fj * TwoPi / 3.0f;
            // The three discs move outwards as they shrink: offsets 0.2, 0.29 and 0.38 with radii
            // 0.7, 0.62 and 0.54. Their far edges reach 0.9, 0.91 and 0.92 of the radius, so the
            // uneven blot stays within it.
            const float offset = radius * (0.2f + 0.09f * fj);
            batch.Disc({r.Center.x + std::cos(phi) * offset, y, r.Center.z + std::sin(phi) * offset},
                       radius * (0.7f - 0.08f * fj), 8, r.Outer);
        }
        batch.Disc({r.Center.x + 0.08f * radius * std::cos(r.Phase), y + coreLift,
                    r.Center.z + 0.08f * radius * std::sin(r.Phase)},
                   0.42f * radius, 6, Layered(r.Inner, ScorchCoreDepthLayer));
    }
}

void EffectsSystem::EmitRings(OverlayBatch& ground) noexcept
{
    for (const Ring& r : _rings)
    {
        if (!r.Alive || r.Age < 0.0f)
        {
            continue;
        }
        const float q = 1.0f - Progress(r.Age, r.Duration);
        // Fast at first, then slowing: at half life 0.75 of the way is done, so a ring from 0.004
        // to 0.032 stands at 0.025.
        const float outer = r.R0 + (r.R1 - r.R0) * (1.0f - q * q);
        // Never thinner than a visible hairline.
        const float inner = outer - std::max(r.Width * q, 0.0004f);
        // At the start the inner radius is R0 - Width, so R0 should not be smaller than Width. The
        // tightest ring spawned here, 0.002 with a width of 0.0016, leaves 0.0004.
        ground.Ring(r.Center, inner, outer, RingSegments, r.Color);
    }
}

void EffectsSystem::EmitBeams(OverlayBatch& batch) noexcept
{
    for (const Beam& r : _beams)
    {
        if (!r.Alive || r.Age < 0.0f)
        {
            continue;
        }
        const float t = Progress(r.Age, r.Duration);
        // Relies on Smoothstep clamping its argument: 4t passes 1 after a quarter of the life,
        // when the beam stands at full height, and the fade's argument is negative until 60 % of
        // it.
        const float g = PresentationMath::Smoothstep(4.0f * t);
        const float f = 1.0f - PresentationMath::Smoothstep((t - 0.6f) / 0.4f);
        // The flicker moves the width between 0.76 and 1 times its faded value.
        const float m = (0.88f + 0.12f * std::sin(40.0f * r.Age)) * r.Width * f;
        if (!(m > 0.0f))
        {
            continue;
        }
        // Keeps at least a quarter of the height when the relief is flattened, so the beam does
        // not vanish with it.
        const float height = r.Height * g * std::max(_heightScale, 0.25f);
        if (!(height >= 1e-5f))
        {
            continue;
        }
        const Vector3 bottom = Visual(r.Base);
        const Vector3 top = bottom + Up(height);
        const Vector3 mid = (bottom + top) * 0.5f;
        Vector3 right;
        Vector3 up;
        Vector3 toEye;
        Facing(mid, right, up, toEye);
        const Vector3 toViewer = _viewer - mid;
        const float distance = toViewer.Length();
        const Vector3 v = distance > 1e-6f ? toViewer / distance : Vector3::Up();

        batch.Quad(bottom - right * (0.5f * m), top - right * (0.15f * m), top + right * (0.15f * m),
                   bottom + right * (0.5f * m), r.Color);
        // Measured from the stored width and not the flickering one, so the core keeps a steady
        // distance in front of the body.
        const Vector3 o = v * (0.15f * r.Width);
        batch.Quad(bottom - right * (0.2f * m) + o, top - right * (0.05f * m) + o,
                   top + right * (0.05f * m) + o, bottom + right * (0.2f * m) + o,
                   Layered(r.Core, BeamCoreDepthLayer));

        const Color32 mote = Layered(r.Core, BeamMoteDepthLayer);
        for (int32_t j = 0; j < BeamMotes; ++j)
        {
            const float fj = static_cast<float>(j);
            // The motes are spaced evenly along the beam and climb 0.9 of its height per unit of
            // age. Taking the fraction sends one that passes the top back to the base.
            const float phase = 0.9f * r.Age + fj / static_cast<float>(BeamMotes);
            const float x = phase - std::floor(phase);
            // Zero at both ends of the climb, so the jump from top to base is not seen. The factor
            // f shrinks the motes together with the beam.
            const float size = f * 0.35f * r.Width * std::sin(Pi * x);
            if (!(size > 0.0f))
            {
                continue;
            }
            // The 2.1 radians between neighbouring motes keep them from swaying in step.
            const Vector3 c = bottom + Up(height * x) +
                              right * (0.3f * r.Width * std::sin(3.0f * r.Age + 2.1f * fj)) +
                              v * (0.3f * r.Width);
            batch.Quad(c - right * size, c + Up(1.4f * size), c + right * size, c - Up(1.4f * size), mote);
        }
    }
}

} // namespace Duskvane::Presentation
