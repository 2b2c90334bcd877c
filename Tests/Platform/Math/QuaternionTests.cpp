#include "Platform/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Duskvane::Platform
{
namespace
{

constexpr float Tolerance = 1e-5f;

void ExpectNear(Vector3 expected, Vector3 actual, float tolerance = Tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Two quaternions name the same rotation (q and -q included).
void ExpectSameRotation(Quaternion expected, Quaternion actual)
{
    EXPECT_NEAR(std::fabs(Quaternion::Dot(expected.Normalized(), actual.Normalized())), 1.0f, 1e-5f);
}

TEST(QuaternionTest, PositiveYawTurnsXTowardMinusZ)
{
    // A point of a yawed frame lands at (x cos t + z sin t, y, -x sin t + z cos t).
    const Vector3 points[] = {{1, 0, 0}, {0, 0, 1}, {0.3f, -2, 0.7f}};
    for (const float degrees : {0.0f, 30.0f, 90.0f, -135.0f, 200.0f})
    {
        const Quaternion yaw = Quaternion::AngleAxis(degrees, Vector3::Up());
        const float t = degrees * 3.14159265f / 180.0f;
        for (const Vector3 p : points)
        {
            ExpectNear({p.x * std::cos(t) + p.z * std::sin(t), p.y, -p.x * std::sin(t) + p.z * std::cos(t)},
                       yaw.Rotate(p));
        }
    }
    ExpectNear(Vector3::Back(), Quaternion::AngleAxis(90, Vector3::Up()).Rotate(Vector3::Right()));
}

TEST(QuaternionTest, LookRotationIsLeftHanded)
{
    // Looking right is a quarter yaw: forward goes to +X, right to -Z, up stays.
    const Quaternion q = Quaternion::LookRotation(Vector3::Right(), Vector3::Up());
    ExpectSameRotation(Quaternion::AngleAxis(90, Vector3::Up()), q);
    ExpectNear(Vector3::Right(), q.Rotate(Vector3::Forward()));
    ExpectNear(Vector3::Back(), q.Rotate(Vector3::Right()));
    ExpectNear(Vector3::Up(), q.Rotate(Vector3::Up()));
    ExpectSameRotation(Quaternion::Identity(), Quaternion::LookRotation(Vector3::Forward(), Vector3::Up()));
}

TEST(QuaternionTest, LookRotationMapsForwardAndKeepsUpInPlane)
{
    struct Case
    {
        Vector3 Forward;
        Vector3 Up;
    };
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}},      {{1, 2, 3}, {0, 1, 0}},  {{-4, 0.5f, -1}, {0, 1, 0}},
        {{0, -1, 0.01f}, {0, 1, 0}}, {{0, 0, -1}, {1, 1, 0}}, {{0.2f, 0.9f, -0.4f}, {0.3f, 0.1f, 1}},
    };
    for (const Case& c : cases)
    {
        const Quaternion q = Quaternion::LookRotation(c.Forward, c.Up);
        EXPECT_NEAR(q.LengthSquared(), 1.0f, 1e-5f);
        const Vector3 f = q.Rotate(Vector3::Forward());
        const Vector3 u = q.Rotate(Vector3::Up());
        const Vector3 r = q.Rotate(Vector3::Right());
        ExpectNear(c.Forward.Normalized(), f);
        EXPECT_NEAR(Vector3::Dot(f, u), 0.0f, Tolerance);
        // Up stays on the wanted side, in the plane spanned by forward and the wanted up.
        EXPECT_GT(Vector3::Dot(u, c.Up), 0.0f);
        EXPECT_NEAR(Vector3::Dot(u, Vector3::Cross(c.Up, c.Forward).Normalized()), 0.0f, Tolerance);
        // The frame stays left-handed: up x forward = right.
        ExpectNear(r, Vector3::Cross(u, f));
    }
}

TEST(QuaternionTest, LookRotationDegenerateInputs)
{
    EXPECT_EQ(Quaternion::Identity(), Quaternion::LookRotation(Vector3::Zero(), Vector3::Up()));
    // Up parallel to forward: still faces forward.
    for (const Vector3 forward : {Vector3::Up(), Vector3::Down(), Vector3{0, 3, 0}})
    {
        const Quaternion q = Quaternion::LookRotation(forward, Vector3::Up());
        ExpectNear(forward.Normalized(), q.Rotate(Vector3::Forward()));
    }
}

TEST(QuaternionTest, EulerAppliesZThenXThenY)
{
    // z = 90 takes right to up; x = 90 then takes up to forward. Applying x first would give up.
    ExpectNear(Vector3::Forward(), Quaternion::Euler(90, 0, 90).Rotate(Vector3::Right()));
    // x = 90 takes forward to down, which a yaw leaves alone.
    ExpectNear(Vector3::Down(), Quaternion::Euler(90, 90, 0).Rotate(Vector3::Forward()));
    // y = 90 after z = 90: right -> up -> up; after x: forward -> down -> down.
    ExpectNear(Vector3::Up(), Quaternion::Euler(0, 90, 90).Rotate(Vector3::Right()));
    const Quaternion e = Quaternion::Euler(Vector3{20, -35, 70});
    ExpectSameRotation(Quaternion::AngleAxis(-35, Vector3::Up()) *
                           Quaternion::AngleAxis(20, Vector3::Right()) *
                           Quaternion::AngleAxis(70, Vector3::Forward()),
                       e);
}

TEST(QuaternionTest, ProductInverseAndAngle)
{
    const Quaternion a = Quaternion::Euler(10, 50, -30);
    const Quaternion b = Quaternion::AngleAxis(77, Vector3{1, 2, -0.5f});
    const Vector3 v{0.4f, -1.2f, 2.5f};
    ExpectNear(a.Rotate(b.Rotate(v)), (a * b).Rotate(v));
    ExpectNear(v, a.Inverse().Rotate(a.Rotate(v)));
    ExpectSameRotation(Quaternion::Identity(), a * a.Inverse());
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::AngleAxis(77, Vector3{1, 2, -0.5f})),
                77.0f, 1e-3f);
    EXPECT_EQ(Quaternion::Identity(), Quaternion::AngleAxis(45, Vector3::Zero()));
    EXPECT_EQ(Quaternion::Identity(), (Quaternion{0, 0, 0, 0}).Inverse());
}

TEST(QuaternionTest, SlerpEndpointsMidpointAndShortestArc)
{
    const Quaternion a = Quaternion::AngleAxis(10, Vector3::Up());
    const Quaternion b = Quaternion::AngleAxis(110, Vector3::Up());
    ExpectSameRotation(a, Quaternion::Slerp(a, b, 0.0f));
    ExpectSameRotation(b, Quaternion::Slerp(a, b, 1.0f));
    ExpectSameRotation(Quaternion::AngleAxis(60, Vector3::Up()), Quaternion::Slerp(a, b, 0.5f));
    ExpectSameRotation(Quaternion::AngleAxis(35, Vector3::Up()), Quaternion::Slerp(a, b, 0.25f));
    // t is clamped.
    ExpectSameRotation(a, Quaternion::Slerp(a, b, -3.0f));
    ExpectSameRotation(b, Quaternion::Slerp(a, b, 7.0f));
    // -b is the same rotation: the path is the same short one, not the long way round.
    const Quaternion minusB{-b.x, -b.y, -b.z, -b.w};
    ExpectSameRotation(Quaternion::AngleAxis(60, Vector3::Up()), Quaternion::Slerp(a, minusB, 0.5f));
    // Nearly equal rotations do not divide by a vanishing sine.
    const Quaternion c = Quaternion::AngleAxis(10.001f, Vector3::Up());
    const Quaternion mid = Quaternion::Slerp(a, c, 0.5f);
    EXPECT_TRUE(std::isfinite(mid.w));
    EXPECT_NEAR(mid.LengthSquared(), 1.0f, 1e-5f);
}

TEST(QuaternionTest, FromToRotation)
{
    const Vector3 pairs[][2] = {{{1, 0, 0}, {0, 0, 1}},
                                {{0, 1, 0}, {1, 1, 1}},
                                {{0, 0, 1}, {0, 0, -1}},
                                {{1, 0, 0}, {-1, 0, 0}},
                                {{2, 0, 0}, {5, 0, 0}}};
    for (const auto& pair : pairs)
    {
        ExpectNear(pair[1].Normalized(),
                   Quaternion::FromToRotation(pair[0], pair[1]).Rotate(pair[0].Normalized()));
    }
}

} // namespace
} // namespace Duskvane::Platform
