#pragma once
// One point of a cross-section profile that the lit shapes sweep around a rounded rectangle or
// turn around a vertical axis: how far in from the swept outline (or the radius, in a lathe), how
// high, which way the surface faces in the profile plane, and which surface it is.

#include "Platform/Math/Color.h"

#include <cmath>

namespace Duskvane::UI
{

struct ProfilePoint
{
    // Distance inward from the swept outline (negative stands out of it); the radius in a lathe.
    float Inset = 0.0f;
    // Height above the table plane.
    float Y = 0.0f;
    // The unit surface normal in the profile plane: outward and upward components.
    float NOut = 0.0f;
    float NUp = 1.0f;
    // The surface code of the point's vertices (UiSurface).
    Platform::Color32 Surface{};

    ProfilePoint() noexcept = default;
    // (nOut, nUp) is normalised; a normal shorter than 0.000001 becomes straight up.
    ProfilePoint(float inset, float y, float nOut, float nUp, Platform::Color32 surface) noexcept
        : Inset(inset), Y(y), Surface(surface)
    {
        const float length = std::sqrt(nOut * nOut + nUp * nUp);
        if (length < 0.000001f)
        {
            NOut = 0.0f;
            NUp = 1.0f;
            return;
        }
        NOut = nOut / length;
        NUp = nUp / length;
    }

    // The same point with another surface code (its normal normalised the same way).
    ProfilePoint With(Platform::Color32 surface) const noexcept { return {Inset, Y, NOut, NUp, surface}; }
};

} // namespace Duskvane::UI
