#pragma once
// Where everything on the HUD plaque sits: the relay dial in the right column, the alloy,
// units and time rows on the left, and the objective along the bottom. Plaque frame: origin at
// the lower-left corner, x across (0 .. Width), z up the plaque (0 .. Depth), y out of its
// face; metres. Every size scales with the plaque, between 0.6 and 1.6 of the reference.

#include <cstdint>

namespace Duskvane::UI
{

// A text's box: centre, size and the cap height its text is set at.
struct HudTextBox
{
    float X = 0.0f;
    float Z = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
    float Cap = 0.0f;

    float MinX() const noexcept { return X - Width / 2.0f; }
    float MaxX() const noexcept { return X + Width / 2.0f; }
    float MinZ() const noexcept { return Z - Height / 2.0f; }
    float MaxZ() const noexcept { return Z + Height / 2.0f; }
};

struct HudLayout
{
    // Reference sizes at scale 1.
    static constexpr float ReferenceWidth = 0.13f;
    static constexpr float ReferenceDepth = 0.075f;
    static constexpr float PlaqueHeight = 0.004f;
    static constexpr float Margin = 0.005f;
    static constexpr float FrameWidth = 0.0024f;
    static constexpr float FrameRise = 0.0008f;
    static constexpr float DialGap = 0.0003f;
    static constexpr float DialWidth = 0.0013f;
    static constexpr float DialRise = 0.0005f;
    static constexpr float HaloBand = 0.0034f;
    static constexpr float RingBand = 0.0028f;
    static constexpr float CaptionCap = 0.006f;
    static constexpr float ColumnGap = 0.004f;
    static constexpr float PercentClearance = 0.0008f;
    static constexpr float AlloyCap = 0.009f;
    static constexpr float CounterCap = 0.007f;
    static constexpr float PercentCap = 0.0065f;
    static constexpr float RateCap = 0.006f;
    static constexpr float RateMinCap = 0.0045f;
    static constexpr float RelayCaptionMinCap = 0.0042f;
    static constexpr float ObjectiveMaxCap = 0.0065f;
    static constexpr float ObjectiveMinCap = 0.0045f;
    static constexpr float RowPerCap = 1.36f;
    static constexpr float ValueRowPerCap = 1.25f;
    static constexpr float RelayColumn = 0.054f;
    static constexpr float RingOuterRef = 0.0165f;
    static constexpr float RowGap = 0.001f;
    static constexpr float RateGap = 0.003f;

    // The smallest plaque laid out, the scale range and the height of the text above the base.
    static constexpr float MinWidth = 0.08f;
    static constexpr float MinDepth = 0.045f;
    static constexpr float MinScale = 0.6f;
    static constexpr float MaxScale = 1.6f;
    static constexpr float MaxCorner = 0.008f;
    static constexpr float CornerPerDepth = 0.2f;
    static constexpr float TextHeight = 0.0043f;
    static constexpr float MinLeftBlock = 0.02f;
    static constexpr float MinObjectiveHeight = 0.004f;

    float Width = 0.0f;
    float Depth = 0.0f;
    float Scale = 0.0f;
    float Corner = 0.0f;
    float TextY = 0.0f;
    float RingX = 0.0f;
    float RingZ = 0.0f;
    float RingOuter = 0.0f;
    float RingInner = 0.0f;
    float PercentRadius = 0.0f;
    HudTextBox AlloyCaption;
    HudTextBox AlloyRate;
    HudTextBox AlloyValue;
    HudTextBox UnitsCaption;
    HudTextBox TimeCaption;
    HudTextBox UnitsValue;
    HudTextBox TimeValue;
    HudTextBox RelayPercent;
    HudTextBox RelayCaption;
    HudTextBox Objective;
    float RateMinCapScaled = 0.0f;
    float RelayCaptionMinCapScaled = 0.0f;
    float ObjectiveMinCapScaled = 0.0f;
    float ObjectiveMaxCapScaled = 0.0f;
    float RateGapScaled = 0.0f;

    // A size that is not finite falls back to the reference; a smaller one grows to the minimum.
    static float PlaqueWidth(float width) noexcept;
    static float PlaqueDepth(float depth) noexcept;

    static HudLayout Compute(float width, float depth) noexcept;

    // The largest cap whose one-line box, widthPerCap x cap by cap, fits inside a circle of
    // that radius, at most maximumCap; the maximum when the width per cap is not above 0.
    static float DiscCap(float widthPerCap, float radius, float maximumCap) noexcept;
};

} // namespace Duskvane::UI
