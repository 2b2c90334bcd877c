/*
 * Makes and updates text labels that lie flat on the table, sized by the height of their capitals
 * in metres instead of by font size. CapRatio supplies the font's proportion, from which
 * FontSizeForCap and FixedSize work out the size the label needs. Measure turns a font's figures
 * into a TextMeasure and keeps the latest in s_cache, and RectHeight uses such a measure to find
 * how tall a label's box must be. Once a label exists, Place and the change-only setters skip
 * updates that would alter nothing that matters.
 */
#include "UI/UiText.h"

#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Text/TextLabel.h"
#include "UI/UiColor.h"

#include <cmath>
#include <utility>
#include <vector>

namespace Duskvane::UI
{

namespace
{

// A squared distance: its root is 0.00001, the smallest change of box size that Place passes on.
constexpr float RectChangeSquared = 1e-10f;

// The measures kept for the process (main thread only): the built-in one and that of the last
// font asked for.
struct MeasureCache
{
    std::shared_ptr<const TextMeasure> Default;
    // Held as an owner, so its address cannot pass to another font while it is cached and
    // comparing pointers is enough to recognise it.
    std::shared_ptr<const Platform::Font> MeasuredFont;
    std::shared_ptr<const TextMeasure> Measure;
};

MeasureCache s_cache;

// The text system refuses sizes that are negative or not finite; a label given one shows
// nothing instead of stopping the frame.
float DrawableSize(float v) noexcept
{
    return v >= 0.0f && std::isfinite(v) ? v : 0.0f;
}

Platform::FontStyle StyleOf(bool bold) noexcept
{
    return bold ? Platform::FontStyle::Bold : Platform::FontStyle::Normal;
}

} // namespace

// --- Fonts and sizes -----------------------------------------------------------------------------

std::shared_ptr<const Platform::Font> UiText::DefaultFont()
{
    return Platform::Font::Default();
}

float UiText::CapRatio(const Platform::Font* font) noexcept
{
    if (font == nullptr || !(font->PointSize() > 0.0f) || !(font->CapLine() > 0.0f))
    {
        return FallbackCapRatio;
    }
    const float scale = font->FaceScale() > 0.0f ? font->FaceScale() : 1.0f;
    return scale * font->CapLine() / font->PointSize();
}

float UiText::FontSizeForCap(float capMeters, const Platform::Font* font) noexcept
{
    // Solves cap height = size * ratio * EmPerFontSize for the size. The result is not
    // range-checked here; Create passes it through DrawableSize.
    return capMeters / (CapRatio(font) * EmPerFontSize);
}

std::shared_ptr<const TextMeasure> UiText::Measure(const std::shared_ptr<const Platform::Font>& font)
{
    if (font == nullptr)
    {
        if (s_cache.Default == nullptr)
        {
            s_cache.Default = TextMeasure::CreateDefault();
        }
        return s_cache.Default;
    }
    // One font is remembered at a time: asking for A, then B, then A again builds three measures.
    if (font == s_cache.MeasuredFont && s_cache.Measure != nullptr)
    {
        return s_cache.Measure;
    }
    // Characters and glyphs are drawn at the face's own scale, so an advance is the glyph's.
    std::vector<std::pair<char32_t, float>> advances;
    advances.reserve(font->Characters().size());
    for (const auto& c : font->Characters())
    {
        advances.emplace_back(c.Code, c.Advance);
    }
    // The measure is built before either cache field changes, so if building it throws, the old
    // font and measure still belong together. Measures handed out earlier live on with their
    // holders.
    s_cache.Measure = std::make_shared<const TextMeasure>(font->CapLine(), font->PointSize(), font->FaceScale(),
                                                          font->AscentLine(), font->DescentLine(), font->LineHeight(),
                                                          font->NormalSpacingOffset(), font->BoldSpacing(), advances);
    s_cache.MeasuredFont = font;
    return s_cache.Measure;
}

// --- Text objects --------------------------------------------------------------------------------

Platform::TextLabel* UiText::Create(std::string name, Platform::SceneNode& parent, float boxWidth, float boxHeight,
                                    float capMeters, Platform::FontStyle style,
                                    Platform::HorizontalAlignment horizontal, Platform::VerticalAlignment vertical,
                                    Platform::Color colour, bool wrap)
{
    Platform::SceneNode* node = parent.GetScene().CreateNode(std::move(name), &parent);
    // The renderer comes first so that it is configured even under an inactive parent.
    auto* renderer = node->AddComponent<Platform::MeshRenderer>();
    renderer->SetCastShadows(false);
    renderer->SetReceiveShadows(false);
    renderer->SetLightProbes(false);
    renderer->SetReflectionProbes(false);

    auto* text = node->AddComponent<Platform::TextLabel>();
    if (auto font = DefaultFont())
    {
        text->SetFont(std::move(font));
    }
    text->SetRichText(false);
    text->SetOrthographic(false);
    text->SetAutoSize(false);
    // Needs the font set above, since the size depends on that font's cap ratio.
    text->SetFontSize(DrawableSize(FontSizeForCap(capMeters, text->GetFont())));
    text->SetStyle(style);
    text->SetAlignment(horizontal, vertical);
    text->SetColor(colour);
    text->SetWordWrap(wrap);
    text->SetOverflow(Platform::TextOverflow::Overflow);
    text->SetText(std::string_view());
    text->SetPivot({0.5f, 0.5f});
    text->SetRectSize({DrawableSize(boxWidth), DrawableSize(boxHeight)});

    // Face up on the table: the label's plane turns from upright to lying flat, its top away
    // from the player.
    node->SetLocalRotation(Platform::Quaternion::AngleAxis(90.0f, Platform::Vector3::Right()));
    node->SetLocalScale(Platform::Vector3::One());
    return text;
}

void UiText::FixedSize(Platform::TextLabel& text, float capMeters)
{
    text.SetAutoSize(false);
    // Uses the font the label has now, so a later change of font needs another call to keep the
    // cap height.
    text.SetFontSize(DrawableSize(capMeters / (CapRatio(text.GetFont()) * EmPerFontSize)));
}

void UiText::FixedSize(Platform::TextLabel& text, float capMeters, bool bold)
{
    FixedSize(text, capMeters);
    text.SetStyle(StyleOf(bold));
}

float UiText::RectHeight(const TextMeasure& measure, float band, float cap, int32_t lines) noexcept
{
    // The first line is covered by the line box and each further one adds a pitch. With box 1.5,
    // pitch 1.6, cap 0.01 and three lines, the height is (1.5 + 3.2) * 0.01 = 0.047 before the
    // slack; zero lines count as one.
    const int32_t extra = lines - 1 > 0 ? lines - 1 : 0;
    const float height =
        (measure.LineBoxPerCap() + measure.LinePitchPerCap() * static_cast<float>(extra)) * cap * RectHeightSlack;
    return band > height ? band : height;
}

void UiText::Place(Platform::TextLabel& text, Platform::Vector3 localPosition, float boxWidth, float boxHeight)
{
    text.Node().SetLocalPosition(localPosition);
    const Platform::Vector2 size = text.RectSize();
    const float dx = size.x - boxWidth;
    const float dy = size.y - boxHeight;
    // Going from 0.2 to 0.200001 wide gives about 1e-12 and leaves the rectangle alone; going to
    // 0.201 gives about 1e-6 and sets it.
    if (dx * dx + dy * dy >= RectChangeSquared)
    {
        text.SetRectSize({DrawableSize(boxWidth), DrawableSize(boxHeight)});
    }
}

// --- Change-only setters -------------------------------------------------------------------------

bool UiText::SetIfChanged(Platform::TextLabel& text, std::string& cached, std::string_view value)
{
    // The label itself is not read, so cached must hold what it shows: text set by another route
    // would leave the two apart and could suppress a needed update.
    if (cached == value)
    {
        return false;
    }
    cached.assign(value);
    text.SetText(value);
    return true;
}

void UiText::SetColorIfChanged(Platform::TextLabel& text, Platform::Color& cached, Platform::Color colour) noexcept
{
    if (!UiColor::Differs(cached, colour))
    {
        return;
    }
    // Changes only along with the label, so a run of small colour steps is compared with the
    // colour last applied, not with the step before.
    cached = colour;
    text.SetColor(colour);
}

} // namespace Duskvane::UI
