/*
 * Checks Matrix4x4 against the same transforms worked out with vectors and quaternions. The tests
 * draw on one shared table of poses, build matrices with TRS and compare transformed points,
 * inverses and products. Results that pass through rounding are compared with a tolerance, while
 * copied elements, transposes and the zero matrix are compared exactly.
 */
#include "Platform/Math/Matrix4x4.h"

#include <gtest/gtest.h>

namespace Duskvane::Platform
{
namespace
{

void ExpectNear(Vector3 expected, Vector3 actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

void ExpectIdentity(const Matrix4x4& m, float tolerance)
{
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(r == c ? 1.0f : 0.0f, m.At(r, c), tolerance) << "row " << r << " column " << c;
        }
    }
}

struct Pose
{
    Vector3 Position;
    Quaternion Rotation;
    Vector3 Scale;
};

// An identity, an uneven scale, a tiny scale far from the origin, and a mirroring scale with
// negative x. Some tests pick entries 1 and 3 by index, so the order matters.
const Pose Poses[] = {
    {{0, 0, 0}, Quaternion::Identity(), {1, 1, 1}},
    {{1, -2, 3}, Quaternion::Euler(30, 45, 60), {2, 0.5f, 3}},
    {{-0.3f, 0.01f, 12}, Quaternion::AngleAxis(170, Vector3{1, 1, 0}), {0.001f, 0.001f, 0.001f}},
    {{5, 5, 5}, Quaternion::Euler(-90, 0, 0), {-1, 2, 1}},
};

TEST(Matrix4x4Test, TrsScalesThenRotatesThenMoves)
{
    const Vector3 v{0.5f, -1, 2};
    for (const Pose& p : Poses)
    {
        const Matrix4x4 m = Matrix4x4::TRS(p.Position, p.Rotation, p.Scale);
        ExpectNear(p.Position + p.Rotation.Rotate(Vector3::Scale(p.Scale, v)), m.TransformPoint(v));
        // A direction is rotated and scaled but not moved, so the expected value lacks the
        // position.
        ExpectNear(p.Rotation.Rotate(Vector3::Scale(p.Scale, v)), m.TransformDirection(v));
        ExpectNear(p.Position, m.Translation());
        // Column vectors: the translation sits in the last column (elements 12..14).
        EXPECT_EQ(p.Position.x, m.m[12]);
        // Elements are stored column by column: row 1 of column 3 is element 3 * 4 + 1 = 13.
        EXPECT_EQ(m.At(1, 3), m.m[13]);
        EXPECT_EQ(1.0f, m.At(3, 3));
    }
    // The rightmost factor acts first, so this product scales, then rotates, then moves, as TRS
    // does.
    const Matrix4x4 composed = Matrix4x4::Translate(Poses[1].Position) *
                               Matrix4x4::Rotate(Poses[1].Rotation) * Matrix4x4::Scale(Poses[1].Scale);
    ExpectNear(
        Matrix4x4::TRS(Poses[1].Position, Poses[1].Rotation, Poses[1].Scale).TransformPoint(Vector3::One()),
        composed.TransformPoint(Vector3::One()));
}

TEST(Matrix4x4Test, InverseRoundTrip)
{
    const Vector3 v{3, -4, 0.25f};
    for (const Pose& p : Poses)
    {
        const Matrix4x4 m = Matrix4x4::TRS(p.Position, p.Rotation, p.Scale);
        const Matrix4x4 inverse = m.Inverse();
        // Single precision: a scale of 0.001 with a translation of 12 leaves about 1e-4.
        ExpectIdentity(inverse * m, 5e-4f);
        // Both orders are checked, since the inverse has to work from either side.
        ExpectIdentity(m * inverse, 5e-4f);
        ExpectNear(v, inverse.TransformPoint(m.TransformPoint(v)), 1e-3f);
        // Rotation and translation leave the volume alone, so the determinant is the product of
        // the scales: 2 * 0.5 * 3 = 3 for the second pose and -2 for the mirrored one.
        EXPECT_NEAR(p.Scale.x * p.Scale.y * p.Scale.z, m.Determinant(), 1e-6f);
    }
    // A general (projective) matrix too.
    Matrix4x4 g = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {1, 2, 3});
    // Nonzero entries in the bottom row make w depend on the point, so an inverse that assumed a
    // bottom row of 0, 0, 0, 1 would fail here.
    g.At(3, 0) = 0.1f;
    g.At(3, 2) = -0.2f;
    ExpectIdentity(g.Inverse() * g, 1e-5f);
}

TEST(Matrix4x4Test, SingularInverseIsZero)
{
    // A y scale of 0 flattens space and cannot be undone; the answer is the zero matrix, not an
    // exception or infinities.
    EXPECT_EQ(Matrix4x4::Zero(), Matrix4x4::TRS({1, 2, 3}, Quaternion::Identity(), {1, 0, 1}).Inverse());
    EXPECT_EQ(Matrix4x4::Zero(), Matrix4x4::Zero().Inverse());
}

TEST(Matrix4x4Test, ProductComposesTransforms)
{
    const Matrix4x4 a = Matrix4x4::TRS(Poses[1].Position, Poses[1].Rotation, Poses[1].Scale);
    const Matrix4x4 b = Matrix4x4::TRS(Poses[3].Position, Poses[3].Rotation, Poses[3].Scale);
    const Vector3 v{0.1f, 0.2f, 0.3f};
    // The right factor b acts first, then a.
    ExpectNear(a.TransformPoint(b.TransformPoint(v)), (a * b).TransformPoint(v));
    const Vector4 h = (a * b) * Vector4{v, 1.0f};
    ExpectNear((a * b).TransformPoint(v), h.Xyz());
    // Both factors are affine, so w stays 1 and the x, y and z of h need no division to match
    // TransformPoint.
    EXPECT_FLOAT_EQ(1.0f, h.w);
    EXPECT_EQ(a, a * Matrix4x4::Identity());
    EXPECT_EQ(a.Transposed().Transposed(), a);
    EXPECT_EQ(a.Row(0), a.Transposed().Column(0));
}

} // namespace
} // namespace Duskvane::Platform
