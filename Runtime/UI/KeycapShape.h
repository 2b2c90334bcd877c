#pragma once
// The proportions of a ceramic keycap, from its outline size and heights: a wall leaning in from
// the table plane, a bevel rounding it onto the top, a small step down into a dished icon plate.
// Lengths in metres, angles in radians.

#include "UI/ProfilePoint.h"

#include <vector>

namespace Duskvane::UI
{

struct KeycapShape
{
    float Width = 0.0f;
    float Depth = 0.0f;
    // Corner radius of the outline.
    float Corner = 0.0f;
    // Lowest point, below the table plane.
    float Bottom = 0.0f;
    // Height of the rim top.
    float Top = 0.0f;
    // How far the wall leans in.
    float Taper = 0.0f;
    // Radius of the rounded top edge.
    float Bevel = 0.0f;
    // Flat step before the plate.
    float Lip = 0.0f;
    // Depth of the plate below the top.
    float Recess = 0.0f;
    // Radius of the plate's step.
    float StepRadius = 0.0f;
    // Depth of the plate's dish.
    float Dish = 0.0f;
    // Lean of the wall from vertical.
    float WallAngle = 0.0f;
    // Height where the bevel begins.
    float WallTop = 0.0f;
    // Inset of the icon plate.
    float PlateInset = 0.0f;
    // Corner radius of the icon plate.
    float PlateCorner = 0.0f;

    // --- Derived ----------------------------------------------------------------------------------
    float PlateTop() const noexcept { return Top - Recess; }
    float PlateCentre() const noexcept { return Top - Recess - Dish; }
    float PlateWidth() const noexcept { return Width - 2.0f * PlateInset; }
    float PlateDepth() const noexcept { return Depth - 2.0f * PlateInset; }
    float BevelEnd() const noexcept;

    // --- Making -----------------------------------------------------------------------------------
    // The proportions of a keycap of that outline; keys narrower than 30 mm scale the taper, lip,
    // dish and part of the bevel down with their smaller side.
    static KeycapShape For(float width, float depth, float corner, float top, float bottom);
    // Replaces the list's content with the keycap's sweep profile, from the foot to the start of
    // the accent plate (the plate's edge, where a crease begins the plate).
    void Profile(std::vector<ProfilePoint>& profile) const;
};

} // namespace Duskvane::UI
