#pragma once
// Checks the shape tests share: which way a stored triangle faces, and whether every triangle of a
// builder faces the way its vertices' normals point.

#include "Platform/Math/Vector3.h"
#include "UI/UiMeshBuilder.h"

#include <cstdint>
#include <string>

namespace Duskvane::Tests
{

// The y component of (Pb - Pa) x (Pc - Pa) of triangle t as stored: positive when it faces up
// under clockwise front faces.
inline float StoredUpness(const UI::UiMeshBuilder& builder, int32_t t)
{
    const auto& p = builder.Positions;
    const auto& i = builder.Indices;
    const Platform::Vector3 a = p[static_cast<std::size_t>(i[static_cast<std::size_t>(3 * t)])];
    const Platform::Vector3 b = p[static_cast<std::size_t>(i[static_cast<std::size_t>(3 * t + 1)])];
    const Platform::Vector3 c = p[static_cast<std::size_t>(i[static_cast<std::size_t>(3 * t + 2)])];
    return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
}

// The front-face normal of triangle t under clockwise front faces: unit, or zero for a sliver of
// under 5e-12 square metres (coincident ring points), whose direction is rounding noise.
inline Platform::Vector3 FrontNormal(const UI::UiMeshBuilder& builder, int32_t t)
{
    const auto& p = builder.Positions;
    const auto& i = builder.Indices;
    const Platform::Vector3 a = p[static_cast<std::size_t>(i[static_cast<std::size_t>(3 * t)])];
    const Platform::Vector3 b = p[static_cast<std::size_t>(i[static_cast<std::size_t>(3 * t + 1)])];
    const Platform::Vector3 c = p[static_cast<std::size_t>(i[static_cast<std::size_t>(3 * t + 2)])];
    const Platform::Vector3 n = Platform::Vector3::Cross(b - a, c - a);
    const float length = n.Length();
    return length > 1e-11f ? n / length : Platform::Vector3::Zero();
}

// An empty text when every index names a vertex and every non-degenerate triangle faces within
// 90 degrees of the mean of its vertices' normals; otherwise the first offender.
inline std::string FacingFaults(const UI::UiMeshBuilder& builder)
{
    const int32_t vertices = builder.VertexCount();
    for (const int32_t index : builder.Indices)
    {
        if (index < 0 || index >= vertices)
        {
            return "index " + std::to_string(index) + " outside " + std::to_string(vertices) + " vertices";
        }
    }
    for (int32_t t = 0; t < builder.TriangleCount(); ++t)
    {
        const Platform::Vector3 front = FrontNormal(builder, t);
        if (front.LengthSquared() == 0.0f)
        {
            continue;
        }
        Platform::Vector3 mean = Platform::Vector3::Zero();
        for (int k = 0; k < 3; ++k)
        {
            mean += builder.Normals[static_cast<std::size_t>(builder.Indices[static_cast<std::size_t>(3 * t + k)])];
        }
        if (Platform::Vector3::Dot(front, mean) <= 0.0f)
        {
            return "triangle " + std::to_string(t) + " faces away from its normals";
        }
    }
    return {};
}

} // namespace Duskvane::Tests
