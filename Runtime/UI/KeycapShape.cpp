#include "UI/KeycapShape.h"

#include "Platform/Math/MathFunctions.h"
#include "UI/UiSurface.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::UI
{

float KeycapShape::BevelEnd() const noexcept
{
    return Taper + Bevel * std::cos(WallAngle);
}

KeycapShape KeycapShape::For(float width, float depth, float corner, float top, float bottom)
{
    // Keys of 30 mm and more take the full proportions; smaller ones scale down with their side.
    const float s = Platform::Clamp(std::min(width, depth) / 0.03f, 0.0f, 1.0f);
    KeycapShape shape;
    shape.Width = width;
    shape.Depth = depth;
    shape.Corner = corner;
    shape.Top = top;
    shape.Bottom = bottom;
    shape.Taper = 0.0004f * s;
    shape.Bevel = Platform::Clamp(top * 0.4f, 0.0004f, 0.0015f) * (0.6f + 0.4f * s);
    shape.Lip = 0.0001f * s;
    shape.Recess = std::min(0.2f * top, 0.0005f);
    shape.StepRadius = std::min(0.45f * shape.Recess, 0.00015f);
    shape.Dish = 0.0003f * s;

    // The wall runs from the table plane to where the bevel begins, which itself depends on the
    // wall's lean: a few rounds settle the two.
    float wallAngle = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        const float rise = std::max(top - shape.Bevel * (1.0f - std::sin(wallAngle)), 0.00001f);
        wallAngle = std::atan2(shape.Taper, rise);
    }
    shape.WallAngle = wallAngle;
    shape.WallTop = top - shape.Bevel * (1.0f - std::sin(wallAngle));
    shape.PlateInset = 2.0f * shape.StepRadius + shape.Lip + shape.Taper + shape.Bevel * std::cos(wallAngle);
    shape.PlateCorner = std::max(corner - shape.PlateInset, 0.0012f);
    return shape;
}

void KeycapShape::Profile(std::vector<ProfilePoint>& profile) const
{
    profile.clear();
    const float a = WallAngle;
    const float cosA = std::cos(a);
    const float sinA = std::sin(a);
    const float b = Bevel;
    const float r = StepRadius;
    const float e = Lip + Taper + b * cosA;
    constexpr float quarter = Platform::Pi / 2.0f;

    // The wall, leaning in from the foot below the table to the table plane and on up.
    profile.emplace_back(0.0f, Bottom, cosA, sinA, UiSurface::Shell(0.7f));
    profile.emplace_back(0.0f, 0.0f, cosA, sinA, UiSurface::Shell(0.78f));
    // The bevel, from the wall's lean round to level.
    for (int k = 0; k <= 4; ++k)
    {
        const float phi = a + static_cast<float>(k) * (quarter - a) / 4.0f;
        profile.emplace_back(Taper + b * (cosA - std::cos(phi)), WallTop + b * (std::sin(phi) - sinA), std::cos(phi),
                             std::sin(phi), UiSurface::Shell(1.0f));
    }
    // Over the lip and down the step's outer quarter, darkening into it.
    const float stepShade[3] = {1.0f, 0.925f, 0.85f};
    for (int k = 0; k <= 2; ++k)
    {
        const float phi = quarter + static_cast<float>(k) * (Platform::Pi / 4.0f);
        profile.emplace_back(e - r * std::cos(phi), Top - r + r * std::sin(phi), std::cos(phi), std::sin(phi),
                             UiSurface::Shell(stepShade[k]));
    }
    // The step's inner quarter, turning level onto the plate.
    const float footShade[3] = {0.8f, 0.76f, 0.72f};
    for (int k = 0; k <= 2; ++k)
    {
        const float phi = static_cast<float>(k) * (Platform::Pi / 4.0f);
        profile.emplace_back(e + 2.0f * r - r * std::cos(phi), Top - Recess + r - r * std::sin(phi), -std::cos(phi),
                             std::sin(phi), UiSurface::Shell(footShade[k]));
    }
    // The accent plate begins where the step ends, with a crease.
    const ProfilePoint edge = profile.back();
    profile.emplace_back(edge.Inset, edge.Y, 0.0f, 1.0f, UiSurface::Accent(0.62f));
}

} // namespace Duskvane::UI
