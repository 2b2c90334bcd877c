#include "Platform/Math/Quaternion.h"

#include "Platform/Math/MathFunctions.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Platform
{

namespace
{

// The unit quaternion of an orthonormal basis given as the columns right, up, forward.
Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) noexcept
{
    // Row-column names of the rotation matrix whose columns are r, u, f.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // Pick the largest diagonal term so the square root never sees a small number.
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    }
    else if (m00 > m11 && m00 > m22)
    {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    else if (m11 > m22)
    {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    }
    else
    {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

} // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) noexcept
{
    const Vector3 n = axis.Normalized();
    if (n == Vector3::Zero())
    {
        return Identity();
    }
    const float half = degrees * DegToRad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) noexcept
{
    return AngleAxis(yDegrees, Vector3::Up()) * AngleAxis(xDegrees, Vector3::Right()) *
           AngleAxis(zDegrees, Vector3::Forward());
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) noexcept
{
    const Vector3 f = forward.Normalized();
    if (f == Vector3::Zero())
    {
        return Identity();
    }
    const Vector3 right = Vector3::Cross(up, f);
    if (!(right.LengthSquared() > 1e-12f))
    {
        // No plane to hold "up" in: the least turn that still faces forward.
        return FromToRotation(Vector3::Forward(), f);
    }
    const Vector3 r = right.Normalized();
    const Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) noexcept
{
    const Vector3 a = from.Normalized();
    const Vector3 b = to.Normalized();
    if (a == Vector3::Zero() || b == Vector3::Zero())
    {
        return Identity();
    }
    const float d = Vector3::Dot(a, b);
    if (d >= 1.0f - 1e-6f)
    {
        return Identity();
    }
    if (d <= -1.0f + 1e-6f)
    {
        // Opposite directions: a half turn about any axis square to `from`.
        Vector3 axis = Vector3::Cross(Vector3::Right(), a);
        if (axis.LengthSquared() < 1e-6f)
        {
            axis = Vector3::Cross(Vector3::Up(), a);
        }
        return AngleAxis(180.0f, axis);
    }
    const Vector3 axis = Vector3::Cross(a, b);
    return Quaternion{axis.x, axis.y, axis.z, 1.0f + d}.Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) noexcept
{
    a = a.Normalized();
    b = b.Normalized();
    if (!(t > 0.0f))
    {
        return a;
    }
    if (t >= 1.0f)
    {
        return b;
    }
    float d = Dot(a, b);
    if (d < 0.0f)
    {
        // q and -q are the same rotation; going through -b takes the shorter arc.
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa = 1.0f - t;
    float wb = t;
    if (d < 0.9995f)
    {
        const float theta = std::acos(d);
        const float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) noexcept
{
    const float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    return 2.0f * std::acos(d) * RadToDeg;
}

Quaternion Quaternion::Normalized() const noexcept
{
    const float length = std::sqrt(LengthSquared());
    if (!(length > 1e-12f) || !std::isfinite(length))
    {
        return Identity();
    }
    return {x / length, y / length, z / length, w / length};
}

Quaternion Quaternion::Inverse() const noexcept
{
    const float n = LengthSquared();
    if (!(n > 0.0f) || !std::isfinite(n))
    {
        return Identity();
    }
    return {-x / n, -y / n, -z / n, w / n};
}

Vector3 Quaternion::Rotate(Vector3 v) const noexcept
{
    // v + 2w (q x v) + 2 q x (q x v), the expanded form of q v q*.
    const Vector3 u{x, y, z};
    const Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
}

} // namespace Duskvane::Platform
