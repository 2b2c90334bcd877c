#pragma once
// A single-precision rotation quaternion (x, y, z, w) as the hand sources hand it out, free of
// the engine's own quaternion. The empty value is all zero, as an empty hand sample has it, not
// the identity.

namespace Duskvane::Interaction
{

struct SampleRotation
{
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float W = 0.0f;

    constexpr SampleRotation() noexcept = default;
    constexpr SampleRotation(float x, float y, float z, float w) noexcept : X(x), Y(y), Z(z), W(w) {}

    friend constexpr bool operator==(const SampleRotation& a, const SampleRotation& b) noexcept
    {
        return a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.W == b.W;
    }
};

} // namespace Duskvane::Interaction
