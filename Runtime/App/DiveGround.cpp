/*
 * Finds the height at which a vantage stands and how deep its foundation goes. Measure samples a
 * usable height field under the slab and along the sight line, keeping the highest sample as the
 * ground and the lowest slab sample for the drop. Without a finite sample it falls back to a plain
 * height, then to a lift divided by a scale. FootingDepthL turns the result into a depth.
 */
#include "App/DiveGround.h"

#include "View/IHeightField.h"

#include <cmath>
#include <limits>

namespace Duskvane::App
{

bool DiveGround::IsFinite(double v) noexcept
{
    return std::isfinite(v);
}

bool DiveGround::UsableField(const View::IHeightField* field)
{
    if (field == nullptr)
    {
        return false;
    }
    const double top = field->MaxHeight();
    // NaN fails the first test and infinity the second; a field whose top is 0 or less counts as
    // absent.
    return top > 0.0 && std::isfinite(top);
}

double DiveGround::FootingDepthL(const DiveGroundResult& ground) noexcept
{
    const double drop = ground.DropL();
    return std::isfinite(drop) ? drop + FootingEmbedL : FootingEmbedL;
}

DiveGroundResult DiveGround::Measure(const View::IHeightField* field, double plainL, double s, double vx, double vz,
                                     double cx, double cz, double reliefLiftModelM, double kBase)
{
    if (UsableField(field) && IsFinite(vx) && IsFinite(vz))
    {
        double highest = -std::numeric_limits<double>::infinity();
        double lowest = std::numeric_limits<double>::infinity();
        std::string_view highestAt = AtNone;
        const auto raise = [&](double h, std::string_view where) {
            if (IsFinite(h) && h > highest)
            {
                // The test is strict, so on a tie the earlier label stays.
                highest = h;
                highestAt = where;
            }
        };

        // The post's slab: 1.5 L to each side, from 1.5 L behind the vantage to 0.5 L in front.
        for (int i = 0; i < FootprintSamplesZ; ++i)
        {
            const double z = vz - 1.5 + 0.5 * i;
            for (int j = 0; j < FootprintSamplesX; ++j)
            {
                const double h = field->HeightAt(vx - 1.5 + 0.5 * j, z);
                raise(h, AtFootprint);
                if (IsFinite(h) && h < lowest)
                {
                    lowest = h;
                }
            }
        }

        // The sight line only raises the ground, so the vantage sees over what lies between.
        if (IsFinite(cx) && IsFinite(cz))
        {
            // Two steps per logical metre: a distance of 10.2 gives ceil(20.4) = 21 steps, so 22
            // samples. Beyond 32 the cap of 64 steps widens the spacing.
            const double steps = std::ceil(2.0 * std::hypot(cx - vx, cz - vz));
            int n = 1;
            if (steps < 2147483648.0)
            {
                n = steps < 1.0 ? 1 : (steps > MaxSightSamples ? MaxSightSamples : static_cast<int>(steps));
            }
            for (int k = 0; k <= n; ++k)
            {
                const double f = static_cast<double>(k) / static_cast<double>(n);
                raise(field->HeightAt(vx + (cx - vx) * f, vz + (cz - vz) * f), AtSight);
            }
            raise(field->HeightAt(cx, cz), AtCentre);
        }

        if (IsFinite(highest))
        {
            DiveGroundResult result;
            result.GroundL = highest;
            // A slab between 12 and 15 with a hill of 20 ahead gives ground 20, low 12 and a
            // footing of 8 + 1 = 9.
            result.LowL = (IsFinite(lowest) && lowest < highest) ? lowest : highest;
            result.Source = SourceField;
            result.HighestAt = highestAt;
            return result;
        }
    }

    DiveGroundResult result;
    result.HighestAt = AtNone;
    if (plainL >= 0.0 && IsFinite(plainL))
    {
        result.GroundL = plainL;
        result.Source = SourcePlain;
    }
    else
    {
        // A lift of 0.002 at a scale of 0.001 puts the ground at 2.
        const double scale = (IsFinite(s) && s > 0.0) ? s : kBase;
        result.GroundL = reliefLiftModelM / scale;
        result.Source = SourceReliefOrigin;
    }
    result.LowL = result.GroundL;
    return result;
}

} // namespace Duskvane::App
