#pragma once
// A single-precision 3-vector as the hand sources hand it out (world metres, engine axes: Y up,
// left-handed), kept free of the engine's own vector so that the engine-free hand code can
// carry a platform sample; AppMath widens it to a Vec3d.

namespace Duskvane::Interaction
{

struct SampleVector3
{
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;

    constexpr SampleVector3() noexcept = default;
    constexpr SampleVector3(float x, float y, float z) noexcept : X(x), Y(y), Z(z) {}

    friend constexpr bool operator==(const SampleVector3& a, const SampleVector3& b) noexcept
    {
        return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
    }
};

} // namespace Duskvane::Interaction
