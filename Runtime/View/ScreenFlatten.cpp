/*
 * Builds the matrix that shears and squeezes board space into a thin picture, and undoes it for
 * one picture point by walking the view ray over the terrain. The inverse is written by hand in
 * ZOfY and YOfZ, so they must change together with the depth row in ToMatrix. TryInverse lays out
 * the ray from the scene's top to its bottom, Gap measures its height over the ground at each
 * sample, and RayPoint turns the crossing into logical coordinates.
 */
#include "View/ScreenFlatten.h"

#include "View/IHeightField.h"

#include <cmath>
#include <limits>

namespace Duskvane::View
{
namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();
// The march starts just above the scene's top and ends just below its bottom.
constexpr double RayMargin = 1e-6;
// Share of a step that keeps samples off the step boundaries.
constexpr double NudgeShare = 1e-6;

} // namespace

double ScreenFlatten::Finite(double v, double fallback) noexcept
{
    return std::isfinite(v) ? v : fallback;
}

bool ScreenFlatten::IsFinite(double v) noexcept
{
    return std::isfinite(v);
}

double ScreenFlatten::LiftSlope(const ViewFrame& frame) noexcept
{
    const double yMin = Finite(frame.YMin, 0.0);
    const double yMax = Finite(frame.YMax, yMin);
    const double lr = Finite(frame.LrMm * 0.001, 0.004);
    const double range = yMax - yMin;
    return range >= MinHeightRangeM ? lr / range : 0.0;
}

ViewMat4 ScreenFlatten::ToMatrix(const ViewFrame& frame) noexcept
{
    const double yMin = Finite(frame.YMin, 0.0);
    const double y0 = Finite(frame.Y0, 0.0);
    const double l0 = Finite(frame.L0Mm * 0.001, 0.001);
    const double cot = frame.Cot();
    const double a = LiftSlope(frame);
    // The height row puts yMin at l0 and yMax at l0 + lr: with YMin 0, YMax 0.2, L0Mm 1 and LrMm 4
    // the factor is 0.02 and the top lands at 0.005. The depth row adds (y - y0) * cot, so points
    // at y0 keep their place.
    return {1.0, 0.0, 0.0, 0.0,                  //
            0.0, a,   0.0, l0 - yMin * a,        //
            0.0, cot, 1.0, -y0 * cot,            //
            0.0, 0.0, 0.0, 1.0};
}

double ScreenFlatten::ZOfY(const ViewFrame& frame, double k, double cot, double y0, double v, double y) noexcept
{
    return Finite(frame.CentreZ, 0.0) + (v - (y - y0) * cot - frame.WindowCentreZ()) / k;
}

// Solves ZOfY for y. It divides by cot, so cot must not be 0; TryInverse handles that case before
// it marches.
double ScreenFlatten::YOfZ(const ViewFrame& frame, double k, double cot, double y0, double v, double zL) noexcept
{
    return (v - frame.WindowCentreZ() - (zL - Finite(frame.CentreZ, 0.0)) * k) / cot + y0;
}

// Ray and ground take separate z values so that the ground can be read just past a jump in the
// terrain while the ray stays on the step boundary. A NaN height makes the gap NaN.
double ScreenFlatten::Gap(const IHeightField& field, double k, double cot, double y0, double yOff, double v,
                          const ViewFrame& frame, double xL, double zRay, double zSample)
{
    return YOfZ(frame, k, cot, y0, v, zRay) - (field.HeightAt(xL, zSample) * k + yOff);
}

ViewVec3 ScreenFlatten::RayPoint(const ViewFrame& frame, double k, double cot, double y0, double v, double xL,
                                 double zL) noexcept
{
    return {xL, (YOfZ(frame, k, cot, y0, v, zL) - Finite(frame.YOffset, 0.0)) / k, zL};
}

bool ScreenFlatten::TryInverse(const ViewFrame& frame, const IHeightField* field, double sampleSpacingL, double u,
                               double v, ViewVec3& logicalHit)
{
    if (!IsFinite(u) || !IsFinite(v))
    {
        logicalHit = ViewVec3(NaN, NaN, NaN);
        return false;
    }
    const double y0 = Finite(frame.Y0, 0.0);
    const double cot = frame.Cot();
    if (field == nullptr)
    {
        logicalHit = frame.BoardToLogical(ViewVec3(u, y0, v));
        return true;
    }

    const double k = frame.BoardPerLogical();
    const double xL = Finite(frame.CentreX, 0.0) + (u - frame.WindowCentreX()) / k;
    const double yOff = Finite(frame.YOffset, 0.0);
    const double zFlat = Finite(frame.CentreZ, 0.0) + (v - frame.WindowCentreZ()) / k;
    const double plainHeight = (y0 - yOff) / k;

    // Looking straight down the ray is one map point.
    if (cot == 0.0)
    {
        const double h = field->HeightAt(xL, zFlat);
        logicalHit = ViewVec3(xL, IsFinite(h) ? h : plainHeight, zFlat);
        return IsFinite(h);
    }

    // The ray runs from the top of the scene down to its bottom.
    const double top = yOff + k * field->MaxHeight();
    const double bottom = yOff + k * field->MinHeight();
    // A non-finite field range falls back to the frame's heights; fmax and fmin below then order
    // the pair whichever way round it comes.
    const double topM = IsFinite(top) ? top : Finite(frame.YMax, y0);
    const double bottomM = IsFinite(bottom) ? bottom : Finite(frame.YMin, y0);
    // With positive cot and k, higher points of the ray lie at smaller z, so the march runs from
    // the top toward growing z.
    const double zStart = ZOfY(frame, k, cot, y0, v, std::fmax(topM, bottomM) + RayMargin);
    const double zEnd = ZOfY(frame, k, cot, y0, v, std::fmin(topM, bottomM) - RayMargin);

    double h = (sampleSpacingL > 0.0 && sampleSpacingL != Infinity) ? sampleSpacingL / 2.0
                                                                    : DefaultSampleSpacingL / 2.0;
    // Long rays get wider steps to bound the work: a span of 1024 at h 0.125 would need 8192
    // steps, so h becomes 0.25.
    if ((zEnd - zStart) / h > MaxMarchSteps)
    {
        h = (zEnd - zStart) / MaxMarchSteps;
    }
    const double m = h * NudgeShare;
    const auto gap = [&](double zRay, double zSample) { return Gap(*field, k, cot, y0, yOff, v, frame, xL, zRay, zSample); };

    const double g0 = gap(zStart, zStart);
    // A ray that starts at or under the ground hits right there. A NaN gap also enters this branch
    // and is answered with false.
    if (!(g0 > 0.0))
    {
        logicalHit = RayPoint(frame, k, cot, y0, v, xL, zStart);
        return IsFinite(g0);
    }

    double zCur = zStart;
    int steps = 0;
    while (zCur < zEnd)
    {
        // If the ground just past the boundary reaches the ray, the ray has met a vertical face
        // and the hit is the boundary itself.
        const double gA = gap(zCur, zCur + m);
        if (!(gA > 0.0))
        {
            logicalHit = RayPoint(frame, k, cot, y0, v, xL, zCur);
            return IsFinite(gA);
        }
        // Steps end on whole multiples of h rather than at offsets from zStart: with h 0.125, zCur
        // 0.3 goes on to 0.375.
        double zNext = h * (std::floor(zCur / h) + 1.0);
        // Rounding can leave the next multiple almost on top of zCur; one more h keeps the march
        // moving.
        if (zNext - zCur < 2.0 * m)
        {
            zNext += h;
        }
        zNext = std::fmin(zNext, zEnd);

        const double gB = gap(zNext - m, zNext - m);
        if (gB <= 0.0)
        {
            // The ground is crossed between the two samples: bisect, then one secant step.
            double zA = zCur + m;
            double zB = zNext - m;
            double gapA = gA;
            double gapB = gB;
            for (int i = 0; i < Bisections; ++i)
            {
                const double mid = (zA + zB) / 2.0;
                const double g = gap(mid, mid);
                if (g <= 0.0)
                {
                    zB = mid;
                    gapB = g;
                }
                else
                {
                    // A NaN sample counts as above the ground.
                    zA = mid;
                    gapA = g;
                }
            }
            // Eight halvings leave 1/256 of the bracket. The secant then splits it by proportion:
            // gaps 0.003 and -0.001 put t three quarters of the way from zA to zB. A NaN gapA
            // fails the test and takes zB.
            double t = (gapA - gapB > 0.0) ? zA + gapA * (zB - zA) / (gapA - gapB) : zB;
            if (!(t >= zA && t <= zB))
            {
                t = zB;
            }
            logicalHit = RayPoint(frame, k, cot, y0, v, xL, t);
            return true;
        }
        // A NaN height in mid-ray ends the search and falls through to the plain point below.
        if (std::isnan(gB) || steps > MaxMarchSteps)
        {
            break;
        }
        ++steps;
        zCur = zNext;
    }

    // Without a crossing the caller still gets the point where the ray meets plain height, marked
    // by the false answer.
    logicalHit = ViewVec3(xL, plainHeight, zFlat);
    return false;
}

} // namespace Duskvane::View
