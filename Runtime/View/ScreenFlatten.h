#pragma once
// The SCREEN picture: a thin oblique image of the battle lying on the table. Every point keeps
// its place across the width, is pushed along the depth by its height above the plain, and its
// height is squeezed into a few millimetres. ToMatrix makes that picture; TryInverse finds the
// map point seen at a table point by marching the view ray over the terrain. Board metres and
// logical metres as in ViewFrame; nothing here allocates or throws.

#include "View/ViewFrame.h"
#include "View/ViewMat4.h"
#include "View/ViewVec3.h"

namespace Duskvane::View
{

class IHeightField;

class ScreenFlatten
{
public:
    ScreenFlatten() = delete;

    static constexpr double MinHeightRangeM = 1e-6;    // smallest height range that is scaled
    static constexpr double DefaultSampleSpacingL = 0.25; // logical metres between height samples
    static constexpr int Bisections = 8;
    static constexpr int MaxMarchSteps = 4096;

    // The flattening matrix of a frame.
    static ViewMat4 ToMatrix(const ViewFrame& frame) noexcept;
    // The height squeeze factor: LR / (YMax - YMin), or 0 for a range below 1e-6.
    static double LiftSlope(const ViewFrame& frame) noexcept;

    // The logical point (x, height, z) seen at board point (u, v) of the picture. False with a
    // NaN hit for a non-finite u or v; with a null field the flat inverse at plain height.
    static bool TryInverse(const ViewFrame& frame, const IHeightField* field, double sampleSpacingL, double u,
                           double v, ViewVec3& logicalHit);

    // --- The view ray of board depth v ------------------------------------------------------
    // The logical z at which the ray has board height y.
    static double ZOfY(const ViewFrame& frame, double k, double cot, double y0, double v, double y) noexcept;
    // The board height of the ray at logical z.
    static double YOfZ(const ViewFrame& frame, double k, double cot, double y0, double v, double zL) noexcept;
    // How far the ray at zRay runs above the ground sampled at zSample; positive is above.
    static double Gap(const IHeightField& field, double k, double cot, double y0, double yOff, double v,
                      const ViewFrame& frame, double xL, double zRay, double zSample);
    // The logical point of the ray at logical z.
    static ViewVec3 RayPoint(const ViewFrame& frame, double k, double cot, double y0, double v, double xL,
                             double zL) noexcept;

    static double Finite(double v, double fallback) noexcept;
    static bool IsFinite(double v) noexcept;
};

} // namespace Duskvane::View
