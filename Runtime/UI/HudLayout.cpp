/*
 * Turns a plaque's width and depth into the positions and sizes of its dial and text boxes.
 * Compute cleans both sizes, takes one common scale from them and places the dial column from the
 * top right, then the left block downwards. The objective gets the height that remains, so it has
 * to come last. The functions keep no state between calls.
 */
#include "UI/HudLayout.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::UI
{

float HudLayout::PlaqueWidth(float width) noexcept
{
    return std::max(std::isfinite(width) ? width : ReferenceWidth, MinWidth);
}

float HudLayout::PlaqueDepth(float depth) noexcept
{
    return std::max(std::isfinite(depth) ? depth : ReferenceDepth, MinDepth);
}

HudLayout HudLayout::Compute(float width, float depth) noexcept
{
    HudLayout l;
    const float w = PlaqueWidth(width);
    const float d = PlaqueDepth(depth);
    // The tighter side sets the scale: 0.26 x 0.09 m gives ratios of 2 and 1.2, so everything is
    // sized at 1.2.
    const float s = std::clamp(std::min(w / ReferenceWidth, d / ReferenceDepth), MinScale, MaxScale);
    const float m = Margin * s;
    const float captionRow = RowPerCap * CaptionCap * s;
    const float counterRow = RowPerCap * CounterCap * s;
    const float rowGap = RowGap * s;

    l.Width = w;
    l.Depth = d;
    l.Scale = s;
    l.Corner = std::min(CornerPerDepth * d, MaxCorner);
    l.TextY = TextHeight;

    // Relay dial, top of the right column.
    const float column = RelayColumn * s;
    l.RingOuter = RingOuterRef * s;
    l.RingInner = l.RingOuter - RingBand * s;
    l.RingX = w - m - column / 2.0f;
    l.RingZ = d - m - l.RingOuter;
    l.PercentRadius = l.RingInner - PercentClearance * s;
    l.RelayPercent = {l.RingX, l.RingZ, 2.0f * l.PercentRadius, 2.0f * l.PercentRadius, PercentCap * s};
    l.RelayCaption = {l.RingX, l.RingZ - l.RingOuter - rowGap - captionRow / 2.0f, column, captionRow,
                      CaptionCap * s};

    // Left block: alloy over units and time.
    const float left = std::max(w - 2.0f * m - column - ColumnGap * s, MinLeftBlock);
    const float half = left / 2.0f;
    const float leftX = m + left / 2.0f;
    const float topZ = d - m - captionRow / 2.0f;
    l.AlloyCaption = {leftX, topZ, left, captionRow, CaptionCap * s};
    // Caption and rate share one row, so both get the same box.
    l.AlloyRate = l.AlloyCaption;
    const float valueHeight = ValueRowPerCap * AlloyCap * s;
    l.AlloyValue = {leftX, d - m - captionRow - valueHeight / 2.0f, left, valueHeight, AlloyCap * s};

    const float rowTop = d - m - captionRow - rowGap - valueHeight;
    const float unitsX = m + half / 2.0f;
    const float timeX = m + 1.5f * half;
    const float captionZ = rowTop - captionRow / 2.0f;
    const float counterZ = rowTop - captionRow - counterRow / 2.0f;
    l.UnitsCaption = {unitsX, captionZ, half, captionRow, CaptionCap * s};
    l.TimeCaption = {timeX, captionZ, half, captionRow, CaptionCap * s};
    l.UnitsValue = {unitsX, counterZ, half, counterRow, CounterCap * s};
    l.TimeValue = {timeX, counterZ, half, counterRow, CounterCap * s};

    // The objective fills what is left below both columns.
    const float above = std::min(rowTop - captionRow - counterRow, l.RelayCaption.Z - captionRow / 2.0f);
    const float objectiveHeight = std::max(above - rowGap - m, MinObjectiveHeight);
    l.Objective = {w / 2.0f, m + objectiveHeight / 2.0f, w - 2.0f * m, objectiveHeight, ObjectiveMaxCap * s};

    l.RateMinCapScaled = RateMinCap * s;
    l.RelayCaptionMinCapScaled = RelayCaptionMinCap * s;
    l.ObjectiveMinCapScaled = ObjectiveMinCap * s;
    l.ObjectiveMaxCapScaled = ObjectiveMaxCap * s;
    l.RateGapScaled = RateGap * s;
    return l;
}

float HudLayout::DiscCap(float widthPerCap, float radius, float maximumCap) noexcept
{
    // The negated test sends NaN to the maximum too.
    if (!(widthPerCap > 0.0f))
    {
        return maximumCap;
    }
    // A box centred in a circle fits when its diagonal, cap times sqrt(widthPerCap^2 + 1), is at
    // most the diameter. For a width per cap of 2 and a radius of 0.01 that gives 0.02 / 2.236,
    // about 0.0089.
    return std::min(maximumCap, 2.0f * radius / std::sqrt(widthPerCap * widthPerCap + 1.0f));
}

} // namespace Duskvane::UI
