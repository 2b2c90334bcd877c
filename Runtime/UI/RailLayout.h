#pragma once
// The table UI's key layout: one key of a rail page (a RailButtonSpec) turned into its complete
// geometry, the spacing of a page's labels so that neighbours do not collide, and the fitting of
// each label into its box. Static and engine-free; the rail view and the deck build their keys
// from it. (The command layer's RailLayout, which decides which buttons a page holds and where
// their rectangles lie, is another class.)
//
// Lengths in metres in the rail's frame: x along the rail from 0 to its width, z across from 0 at
// the near edge to its depth, y up from the table.

#include "UI/KeyLayout.h"
#include "UI/RailButtonSpec.h"

#include <span>
#include <string>
#include <string_view>

namespace Duskvane::UI
{

class TextMeasure;

// A label as it will be shown: the text (perhaps its short form), its cap height, its weight,
// and whether it fits at or above its floor size.
struct LabelFit
{
    std::string Text;
    float Cap = 0.0f;
    bool Bold = false;
    bool Fits = false;
};

class RailLayout
{
public:
    RailLayout() = delete;

    static constexpr float MinKeySize = 0.012f;
    static constexpr float MaxLabelWidth = 0.09f;
    static constexpr float LabelSpacing = 0.003f;
    static constexpr float NearEdgeClearance = 0.0028f;
    static constexpr float EndClearance = 0.004f;

    // --- One key ----------------------------------------------------------------------------------
    static KeyLayout Compute(const RailButtonSpec& spec, float railWidth, float railDepth, float labelWidth,
                             float labelBandStart) noexcept;

    // --- Labels -----------------------------------------------------------------------------------
    // The label, else its short form, bold if it fits, else regular; a label that fits nowhere is
    // given at its floor size with Fits false.
    static LabelFit FitLabel(const TextMeasure* measure, std::string_view label, const KeyLayout& layout);
    static bool TryFit(const TextMeasure& measure, std::string_view text, const KeyLayout& layout, float maxCap,
                       float minCap, LabelFit& fit);
    // The largest cap height at which the text fits the label box (and a round key's circle).
    static float LabelCapFor(const TextMeasure& measure, std::string_view text, bool bold, const KeyLayout& layout,
                             float maxCap) noexcept;

    // --- A page -----------------------------------------------------------------------------------
    // The width each key's label may take without touching its neighbours or the rail's ends;
    // widths (and starts) must hold an entry for every spec.
    static void LabelWidths(std::span<const RailButtonSpec> specs, float railWidth, float railDepth,
                            std::span<float> widths) noexcept;
    // Where each key's label band may begin: past any key standing wholly in front of the label.
    static void LabelBandStarts(std::span<const RailButtonSpec> specs, std::span<const float> widths,
                                std::span<float> starts) noexcept;

    // --- Geometry helpers -----------------------------------------------------------------------------
    // Whether a round key's collar fits on the bezel's top face; outlineRoom is the centre's depth
    // inside the slab's outline.
    static bool CollarFitsBezel(float cx, float cz, float collarRadius, float railWidth, float railDepth,
                                float& outlineRoom) noexcept;
    // The signed distance of a point from a rounded rectangle (negative inside).
    static float RoundedRectDistance(float x, float z, float x0, float z0, float x1, float z1, float radius) noexcept;
    static bool IsOnBezel(float cx, float cz, float railWidth, float railDepth) noexcept;
    static float Finite(float v, float fallback) noexcept;
};

} // namespace Duskvane::UI
