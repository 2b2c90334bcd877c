/*
 * Works out a key's geometry from its spec without keeping any state between calls. For a page,
 * LabelWidths comes first, because LabelBandStarts reads its widths; each key's two results are
 * then the labelWidth and labelBandStart that Compute takes. Compute cleans the sizes and hands
 * over to RoundKey for a mode toggle or RectangularKey for other styles. FitLabel works last,
 * since it reads the label box, cap limits and circle from the finished KeyLayout.
 */
#include "UI/RailLayout.h"

#include "UI/RailLabels.h"
#include "UI/RailMetrics.h"
#include "UI/TextMeasure.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::UI
{

namespace
{

using M = RailMetrics;

// A key's size: not finite reads as the least key size, and nothing is smaller.
float KeySize(float v) noexcept
{
    // Finite has to run before the maximum: std::max with NaN as its first argument returns NaN,
    // which would then spread through the key's geometry.
    return std::max(RailLayout::Finite(v, RailLayout::MinKeySize), RailLayout::MinKeySize);
}

// The half size of the label box a key may take, before its neighbours.
constexpr float HalfMaxLabel = RailLayout::MaxLabelWidth / 2.0f;
// How far a key's label band keeps below a key in front of it.
constexpr float BandGap = 0.0061f;

// Builds outward from the cap's radius, each ring resting on the one before. A key 0.03 wide has r
// 0.015, ring from 0.0165 to 0.02, collar 0.0225 and rim 0.0231.
void RoundKey(KeyLayout& k, float cx, float cz, float railWidth, float railDepth)
{
    const float r = k.Width / 2.0f;
    k.CornerRadius = r;
    k.BevelRadius = 0.0022f;
    k.CapTop = 0.005f;
    k.BodyBottom = -0.0032f;
    k.RingInner = r + M::RingGap;
    k.RingOuter = k.RingInner + M::RingWidth;
    const float collar = k.RingOuter + M::CollarMargin;
    const float rim = collar + M::RimGap;
    k.HasPedestal = true;
    k.PedestalWidth = 2.0f * collar;
    k.PedestalDepth = 2.0f * collar;
    k.PedestalRadius = collar;
    float room = 0.0f;
    // CollarFitsBezel is called only for a key on the bezel, so room is filled only then; off the
    // bezel fits is false and room is not read.
    const bool fits = k.OnBezel && RailLayout::CollarFitsBezel(cx, cz, collar, railWidth, railDepth, room);
    // A collar that does not fit the top face reaches down to the table at 0, so that no part of
    // it hangs over the bezel's edge.
    k.PedestalBottom = fits ? M::BezelHeight : 0.0f;
    k.PedestalTop = k.OnBezel ? 0.0072f : 0.006f;
    k.BaseY = k.PedestalTop;
    k.RingY = k.PedestalTop + 0.0002f;
    k.RimWidth = 2.0f * rim;
    k.RimDepth = 2.0f * rim;
    k.RimRadius = rim;
    // The glow may spread only over the room left between the rim and the slab's outline. With rim
    // 0.0231, a room of 0.028 gives 0.0049, while a room of 0.035 is held to 0.006.
    k.RimBand = fits ? std::clamp(room - rim, 0.001f, 0.006f) : 0.006f;
    k.RimY = k.RingY + 0.0003f;
    k.DecalY = k.CapTop;
    k.GlyphX = 0.0f;
    k.GlyphZ = 0.4f * r;
    k.GlyphHalf = 0.24f * r;
    k.Label = LabelPlacement::Cap;
    k.LabelX = 0.0f;
    k.LabelY = k.CapTop + M::SurfaceLift;
    k.LabelZ = -0.06f * r;
    // A positive radius here makes LabelCapFor test the text's corners against the circle as well
    // as its width. For r 0.015 it is 0.0123.
    k.LabelCircleRadius = std::max(r - 0.0027f, 0.001f);
    k.LabelWidth = 2.0f * k.LabelCircleRadius;
    // This height also limits the text in FitLabel: for r 0.015 it is 0.0075, which allows a cap
    // height of about 0.0051, below LabelCapMin.
    k.LabelHeight = 0.5f * r;
    k.LabelMinCap = M::LabelCapMin;
    k.LabelMaxCap = M::LabelCapMax;
    k.LabelFloorCap = M::LabelCapFloor;
    k.ShadowY = k.PedestalBottom + 0.00015f;
}

// Chooses one of three places for the label: on the table for a key off the bezel, on the bezel in
// front of the key when the band is deep enough, else on the key's own plate. Label and glyph
// offsets are relative to the key's centre, while cz and labelBandStart are in the rail's frame.
void RectangularKey(KeyLayout& k, const RailButtonSpec& spec, float cz, float labelWidth, float labelBandStart)
{
    const float w = k.Width;
    const float d = k.Depth;
    const float m = std::min(w, d);
    // The corner grows with the shorter side until 0.006, reached at about 0.0273; a side of 0.02
    // gives 0.0044.
    const float corner = std::min(0.22f * m, 0.006f);
    k.CornerRadius = corner;
    k.BevelRadius = M::KeyBevel;
    k.BaseY = 0.006f;
    k.CapTop = 0.005f;
    k.BodyBottom = -0.0032f;
    k.Cap = KeycapShape::For(w, d, corner, 0.005f, -0.0032f);
    k.HasPlate = true;
    k.DecalY = k.Cap.PlateTop();
    k.ShadowY = k.BaseY + 0.00015f;
    const float plate = k.Cap.PlateWidth();
    const float h = k.Cap.PlateDepth() / 2.0f;

    // Off the bezel a pedestal of the bezel's height stands in for the slab, so BaseY can be 0.006
    // in both cases.
    k.HasPedestal = !k.OnBezel;
    if (k.HasPedestal)
    {
        k.PedestalWidth = w + 2.0f * M::PedestalMargin;
        k.PedestalDepth = d + 2.0f * M::PedestalMargin;
        k.PedestalRadius = corner + M::PedestalMargin;
        k.PedestalBottom = 0.0f;
        k.PedestalTop = M::BezelHeight;
    }
    k.RimWidth = w + 2.0f * M::RimGap;
    k.RimDepth = d + 2.0f * M::RimGap;
    k.RimRadius = corner + M::RimGap;
    k.RimBand = M::RimWidth;
    k.RimY = 0.0062f;

    // Shared by the two placements in front of the key. The label is never narrower than the key,
    // and the glyph has the plate to itself, so it stays centred.
    const auto belowKey = [&] {
        k.LabelX = 0.0f;
        k.LabelWidth = std::max(w, RailLayout::Finite(labelWidth, w));
        k.LabelHeight = M::LabelBoxDepth;
        k.GlyphZ = 0.0f;
        k.GlyphHalf = std::min(0.29f * m, h - M::PlateGlyphInset);
    };
    bool onPlate = false;
    if (!k.OnBezel)
    {
        k.Label = LabelPlacement::Table;
        k.LabelY = M::SurfaceLift;
        // In front of the pedestal, with a millimetre between.
        k.LabelZ = -d / 2.0f - M::PedestalMargin - 0.001f - M::LabelBoxDepth / 2.0f;
        belowKey();
    }
    else
    {
        const float start = std::max(RailLayout::Finite(labelBandStart, RailLayout::NearEdgeClearance),
                                     RailLayout::NearEdgeClearance);
        // With cz 0.035 and depth 0.03, top is 0.0139; from a start of 0.0028 that leaves 0.0111,
        // enough for the 0.0095 box. With depth 0.04 only 0.0061 is left, and the label goes onto
        // the plate.
        const float top = cz - d / 2.0f - BandGap;
        if (top - start >= M::LabelBoxDepth)
        {
            k.Label = LabelPlacement::Bezel;
            k.LabelY = 0.0063f;
            // The band is worked out in the rail's frame; subtracting cz makes it relative to the
            // key. A top of 0.0139 gives 0.00915 - 0.035 = -0.02585.
            k.LabelZ = std::max(start + M::LabelBoxDepth / 2.0f, top - M::LabelBoxDepth / 2.0f) - cz;
            belowKey();
        }
        else
        {
            onPlate = true;
        }
    }
    if (onPlate)
    {
        // No room below the key: the label moves onto its plate and the glyph fills the plate
        // above it.
        k.Label = LabelPlacement::Cap;
        // For a half plate depth h of 0.015 the label is 0.0095 deep and centred at -0.00955. The
        // glyph then has from g0 = -0.0038 to g1 = 0.0128, so it is centred at 0.0045 with a half
        // size of at most 0.0083.
        const float depth = std::min(0.84f * h, M::LabelBoxDepth);
        k.LabelZ = M::PlateLabelInset - h + depth / 2.0f;
        k.LabelY = k.DecalY + M::SurfaceLift;
        k.LabelWidth = std::max(plate - 2.0f * M::PlateLabelSideMargin, 0.01f);
        k.LabelHeight = depth;
        const float g1 = h - M::PlateGlyphInset;
        const float g0 = k.LabelZ + depth / 2.0f + 0.001f;
        k.GlyphZ = (g0 + g1) / 2.0f;
        k.GlyphHalf = std::min((g1 - g0) / 2.0f, 0.3f * w);
    }
    k.LabelX = 0.0f;
    k.LabelMinCap = M::LabelCapMin;
    k.LabelMaxCap = M::LabelCapMax;
    k.LabelFloorCap = M::LabelCapFloor;
    k.GlyphX = 0.0f;
    // On a shallow plate the space above the label can shrink to almost nothing, so the glyph
    // keeps a least half size. The sublabel's later limit of 0.2 w cannot undercut it, as w is at
    // least 0.012.
    k.GlyphHalf = std::max(k.GlyphHalf, 0.002f);

    // An empty sublabel counts as none. Otherwise glyph and sublabel share the plate side by side,
    // the glyph moved left and the sublabel right at the glyph's z.
    if (spec.Sublabel.has_value() && !spec.Sublabel->empty())
    {
        k.HasSublabel = true;
        k.SublabelX = 0.23f * w;
        k.SublabelZ = k.GlyphZ;
        k.SublabelHeight = 0.009f;
        // The box is centred at 0.23 w, so its width is limited to twice the distance from there
        // to the plate's side margin.
        k.SublabelWidth =
            std::max(std::min(0.42f * w, 2.0f * (plate / 2.0f - M::PlateLabelSideMargin - 0.23f * w)), 0.004f);
        k.GlyphX = -0.17f * w;
        k.GlyphHalf = std::min(k.GlyphHalf, 0.2f * w);
    }
    k.HasHoldBar = true;
    // HoldX is the bar's left end, from which it grows; taking the inset off twice in HoldMaxWidth
    // keeps the same margin at the right when the hold is complete.
    k.HoldX = M::PlateHoldInset - plate / 2.0f;
    k.HoldZ = h - 0.0018f;
    k.HoldMaxWidth = std::max(plate - 2.0f * M::PlateHoldInset, 0.002f);
    k.HoldDepth = M::HoldBarDepth;
}

} // namespace

// --- One key --------------------------------------------------------------------------------------------

KeyLayout RailLayout::Compute(const RailButtonSpec& spec, float railWidth, float railDepth, float labelWidth,
                              float labelBandStart) noexcept
{
    KeyLayout k;
    const float w = KeySize(spec.Width);
    const float d = KeySize(spec.Depth);
    const float cx = Finite(spec.CenterX, 0.0f);
    const float cz = Finite(spec.CenterZ, 0.0f);
    k.Round = spec.Style == RailStyle::ModeToggle;
    // A round key takes the shorter side both ways, so it stays a circle inside the given
    // rectangle. Size and OnBezel must be set before either branch below, since both read them.
    k.Width = k.Round ? std::min(w, d) : w;
    k.Depth = k.Round ? std::min(w, d) : d;
    k.OnBezel = IsOnBezel(cx, cz, railWidth, railDepth);
    if (k.Round)
    {
        RoundKey(k, cx, cz, railWidth, railDepth);
    }
    else
    {
        RectangularKey(k, spec, cz, labelWidth, labelBandStart);
    }
    return k;
}

// --- Labels ---------------------------------------------------------------------------------------------

LabelFit RailLayout::FitLabel(const TextMeasure* measure, std::string_view label, const KeyLayout& layout)
{
    // Without a measure, or with no text, nothing can be tested, so the label is returned bold at
    // its largest cap height and counted as fitting.
    LabelFit fit{std::string(label), layout.LabelMaxCap, true, true};
    if (measure == nullptr || label.empty())
    {
        return fit;
    }
    // The box's height limits the cap height too: 0.0095 / 1.4615384 is 0.0065, so a full label
    // box just allows LabelCapMax.
    const float maxCap = std::min(layout.LabelMaxCap, layout.LabelHeight / M::LabelBandPerCap);
    // In a low box maxCap can be below the wanted minimum; without this the minimum could not be
    // met and even a short word would be refused.
    const float minCap = std::min(layout.LabelMinCap, maxCap);
    if (TryFit(*measure, label, layout, maxCap, minCap, fit))
    {
        return fit;
    }
    std::string text(label);
    if (std::optional<std::string> compact = RailLabels::CompactFor(label); compact.has_value())
    {
        if (TryFit(*measure, *compact, layout, maxCap, minCap, fit))
        {
            return fit;
        }
        text = std::move(*compact);
    }
    // The last resort: the regular weight at whatever size fits, never below the floor.
    const float cap = LabelCapFor(*measure, text, false, layout, maxCap);
    // The size is raised to the floor even when the text then overflows its box, and Fits tells
    // the caller so: a cap of 0.0035 against a floor of 0.0042 is shown at 0.0042 with Fits false.
    const float floor = std::min(layout.LabelFloorCap, maxCap);
    return LabelFit{std::move(text), std::max(cap, floor), false, cap >= floor};
}

// Bold at any size from minCap up wins over a larger regular weight. On failure fit is left as it
// was, so FitLabel can try again with the short form.
bool RailLayout::TryFit(const TextMeasure& measure, std::string_view text, const KeyLayout& layout, float maxCap,
                        float minCap, LabelFit& fit)
{
    const float bold = LabelCapFor(measure, text, true, layout, maxCap);
    if (bold >= minCap)
    {
        fit = LabelFit{std::string(text), bold, true, true};
        return true;
    }
    const float regular = LabelCapFor(measure, text, false, layout, maxCap);
    if (regular >= minCap)
    {
        fit = LabelFit{std::string(text), regular, false, true};
        return true;
    }
    return false;
}

float RailLayout::LabelCapFor(const TextMeasure& measure, std::string_view text, bool bold, const KeyLayout& layout,
                              float maxCap) noexcept
{
    const float k = measure.WidthPerCap(text, bold);
    // Written as a negation so that NaN is caught along with zero and negative widths; such text
    // sets no limit, and the division below is avoided.
    if (!(k > 0.0f))
    {
        return maxCap;
    }
    float c = std::min(maxCap, layout.LabelWidth / k);
    const float radius = layout.LabelCircleRadius;
    if (radius > 0.0f)
    {
        // The text box k c wide and c high keeps its far corners inside the circle.
        const float z = layout.LabelZ;
        // Solves (k c / 2)^2 + (|z| + c / 2)^2 = radius^2 for c. With k 5, z -0.0009 and radius
        // 0.0123, a is 6.5 and the limit about 0.00474, tighter than the 0.00492 that a width of
        // 0.0246 allows.
        const float a = (k * k + 1.0f) / 4.0f;
        const float disc = z * z - 4.0f * a * (z * z - radius * radius);
        const float limit = disc > 0.0f ? std::max(0.0f, (std::sqrt(disc) - std::fabs(z)) / (2.0f * a)) : 0.0f;
        c = std::min(c, limit);
    }
    return std::max(c, 0.0f);
}

// --- A page ----------------------------------------------------------------------------------------------

void RailLayout::LabelWidths(std::span<const RailButtonSpec> specs, float railWidth, float railDepth,
                             std::span<float> widths) noexcept
{
    const std::size_t count = std::min(specs.size(), widths.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        const RailButtonSpec& a = specs[i];
        const float cx = Finite(a.CenterX, 0.0f);
        const float cz = Finite(a.CenterZ, 0.0f);
        const float depth = KeySize(a.Depth);
        float hw = HalfMaxLabel;
        // The end clearance applies only to a key centred on the rail; one standing beside it has
        // no rail end to keep away from.
        if (cx >= 0.0f && cx <= railWidth && cz >= 0.0f && cz <= railDepth)
        {
            hw = std::min({hw, cx - EndClearance, railWidth - cx - EndClearance});
        }
        for (std::size_t j = 0; j < specs.size(); ++j)
        {
            if (j == i)
            {
                continue;
            }
            const RailButtonSpec& b = specs[j];
            const float bx = Finite(b.CenterX, 0.0f);
            const float bz = Finite(b.CenterZ, 0.0f);
            // Only keys whose z ranges overlap or touch are neighbours; a key in another row does
            // not narrow this label.
            if (std::fabs(bz - cz) <= (depth + KeySize(b.Depth)) / 2.0f)
            {
                // Each of two neighbours gives up half the spacing. Centres 0.06 apart allow a
                // half width of 0.0285 each, so labels 0.057 wide leave 0.003 between them.
                hw = std::min(hw, std::fabs(bx - cx) / 2.0f - LabelSpacing / 2.0f);
            }
        }
        // Close centres can make hw negative; the key's own width is the lower limit.
        widths[i] = std::max(KeySize(a.Width), 2.0f * hw);
    }
}

void RailLayout::LabelBandStarts(std::span<const RailButtonSpec> specs, std::span<const float> widths,
                                 std::span<float> starts) noexcept
{
    const std::size_t count = std::min({specs.size(), widths.size(), starts.size()});
    for (std::size_t i = 0; i < count; ++i)
    {
        const RailButtonSpec& a = specs[i];
        const float cx = Finite(a.CenterX, 0.0f);
        const float cz = Finite(a.CenterZ, 0.0f);
        const float spanLow = cx - widths[i] / 2.0f;
        const float spanHigh = cx + widths[i] / 2.0f;
        const float nearEdge = cz - KeySize(a.Depth) / 2.0f;
        float start = NearEdgeClearance;
        for (std::size_t j = 0; j < specs.size(); ++j)
        {
            if (j == i)
            {
                continue;
            }
            const RailButtonSpec& b = specs[j];
            float width = KeySize(b.Width);
            float depth = KeySize(b.Depth);
            // The collar, not the cap, is what a label must clear. This is RoundKey's sum doubled:
            // a 0.03 toggle counts as 0.045 each way, so the two must change together.
            if (b.Style == RailStyle::ModeToggle)
            {
                // A round toggle stands in its collar.
                const float collar =
                    2.0f * (std::min(width, depth) / 2.0f + M::RingGap + M::RingWidth + M::CollarMargin);
                width = collar;
                depth = collar;
            }
            const float bx = Finite(b.CenterX, 0.0f);
            const float farEdge = Finite(b.CenterZ, 0.0f) + depth / 2.0f;
            // A key that reaches past this one's near edge is beside or behind it, not in front,
            // and does not move the band.
            if (farEdge > nearEdge)
            {
                continue;
            }
            const float low = bx - width / 2.0f - BandGap;
            const float high = bx + width / 2.0f + BandGap;
            if (low < spanHigh && high > spanLow)
            {
                // Taking the maximum lets the key reaching furthest back decide: a far edge at
                // 0.012 starts the band at 0.0181.
                start = std::max(start, farEdge + BandGap);
            }
        }
        starts[i] = start;
    }
}

// --- Geometry helpers -------------------------------------------------------------------------------------

bool RailLayout::CollarFitsBezel(float cx, float cz, float collarRadius, float railWidth, float railDepth,
                                 float& outlineRoom) noexcept
{
    const float r0 = M::BezelCornerRadius(railDepth);
    outlineRoom = -RoundedRectDistance(cx, cz, 0.0f, 0.0f, railWidth, railDepth, r0);
    const float bevel = M::BezelTopBevel;
    // A circle fits when its centre lies at least its radius deep. The top face is the outline
    // drawn in by the bevel on every side, with its corner radius reduced to match.
    return collarRadius <= -RoundedRectDistance(cx, cz, bevel, bevel, railWidth - bevel, railDepth - bevel,
                                                std::max(r0 - bevel, 0.0f));
}

float RailLayout::RoundedRectDistance(float x, float z, float x0, float z0, float x1, float z1, float radius) noexcept
{
    const float halfX = (x1 - x0) / 2.0f;
    const float halfZ = (z1 - z0) / 2.0f;
    // A radius above half a side would make the straight edges negative, so it is limited to the
    // shorter half side.
    const float r = radius < 0.0f ? 0.0f : std::min({radius, halfX, halfZ});
    // Folds the point into one quarter and measures it from the corner arc's centre. In the middle
    // of a 0.6 by 0.07 slab with radius 0.012, qz is -0.023 and the result is -0.035.
    const float qx = std::fabs(x - (x0 + x1) / 2.0f) - halfX + r;
    const float qz = std::fabs(z - (z0 + z1) / 2.0f) - halfZ + r;
    const float ox = std::max(qx, 0.0f);
    const float oz = std::max(qz, 0.0f);
    return std::min(std::max(qx, qz), 0.0f) + std::sqrt(ox * ox + oz * oz) - r;
}

// Only the centre is tested, edges included, so a key overhanging the slab still counts as on it.
bool RailLayout::IsOnBezel(float cx, float cz, float railWidth, float railDepth) noexcept
{
    return cx >= 0.0f && cx <= railWidth && cz >= 0.0f && cz <= railDepth;
}

float RailLayout::Finite(float v, float fallback) noexcept
{
    return std::isfinite(v) ? v : fallback;
}

} // namespace Duskvane::UI
