#pragma once
// The table UI's flat text: text labels lying face up on keys, plaques, toasts and cards, sized
// by the height of a capital letter in metres instead of by a font size, with setters that
// skip the text system's update when nothing changed, and the measure of the text font that the
// views fit their labels with.

#include "Platform/Math/Color.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Text/Font.h"
#include "Platform/Text/TextTypes.h"
#include "UI/TextMeasure.h"

#include <memory>
#include <string>
#include <string_view>

namespace Duskvane::Platform
{
class SceneNode;
class TextLabel;
} // namespace Duskvane::Platform

namespace Duskvane::UI
{

class UiText
{
public:
    UiText() = delete;

    // Cap height per font size unit of the built-in metrics (59 / 86).
    static constexpr float FallbackCapRatio = 0.6860465f;
    // A font size of 1 is an em of 0.1 m.
    static constexpr float EmPerFontSize = 0.1f;
    // Room added to a label's box height so the descenders of its last line stay inside.
    static constexpr float RectHeightSlack = 1.05f;

    // --- Fonts and sizes -----------------------------------------------------------------------
    // The text system's default font, or null when there is none.
    static std::shared_ptr<const Platform::Font> DefaultFont();
    // Cap height over em height of the font (FallbackCapRatio for none or a font without metrics).
    static float CapRatio(const Platform::Font* font) noexcept;
    static float FontSizeForCap(float capMeters, const Platform::Font* font) noexcept;
    // The measure of the font: the built-in measure for none, else the measure of the last font
    // asked for, made again when another font is asked for (one font is cached at a time).
    static std::shared_ptr<const TextMeasure> Measure(const std::shared_ptr<const Platform::Font>& font);

    // --- Text objects ----------------------------------------------------------------------------
    // A new child of the parent lying face up on the table, reading from the player's side: the
    // default font at the size of the cap height, plain text overflowing its box, no shadows
    // and no probes.
    static Platform::TextLabel* Create(std::string name, Platform::SceneNode& parent, float boxWidth, float boxHeight,
                                       float capMeters, Platform::FontStyle style,
                                       Platform::HorizontalAlignment horizontal,
                                       Platform::VerticalAlignment vertical, Platform::Color colour, bool wrap);
    // Fixed size (no auto-size) for the cap height; the second form sets the weight too.
    static void FixedSize(Platform::TextLabel& text, float capMeters);
    static void FixedSize(Platform::TextLabel& text, float capMeters, bool bold);
    // Box height for a number of lines at a cap height, at least the band; 0 lines count as 1.
    static float RectHeight(const TextMeasure& measure, float band, float cap, int32_t lines) noexcept;
    // Moves the label; its box is written only when it changed.
    static void Place(Platform::TextLabel& text, Platform::Vector3 localPosition, float boxWidth, float boxHeight);

    // --- Change-only setters ---------------------------------------------------------------------
    // Writes the text only when it differs (ordinally) from the cached one; answers whether it
    // did. The cache keeps its storage, so a value rewritten every frame allocates nothing.
    static bool SetIfChanged(Platform::TextLabel& text, std::string& cached, std::string_view value);
    // Writes the colour only when it moved by a squared distance of 1e-10 or more.
    static void SetColorIfChanged(Platform::TextLabel& text, Platform::Color& cached, Platform::Color colour) noexcept;
};

} // namespace Duskvane::UI
