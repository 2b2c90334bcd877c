#pragma once
// Distance-field text on a scene node: a string in a font at a size and style, aligned and
// coloured inside a rectangle of the node's local XY plane, word-wrapped, shrunk to fit
// within an auto-size range when asked, and cut with an ellipsis (or truncated) when it still
// does not fit. Headless, the laid-out lines are the result; the renderer on the same node
// carries the per-renderer values (the face colour block) that a drawing backend reads.

#include "Platform/Math/Color.h"
#include "Platform/Math/Rect.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Scene/Component.h"
#include "Platform/Text/Font.h"
#include "Platform/Text/TextLayout.h"
#include "Platform/Text/TextTypes.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Duskvane::Platform
{

class Renderer;

class TextLabel : public Component
{
public:
    // Starts with the default font (when there is one), size 1 (an em of 0.1 m), white,
    // top-left aligned, word wrap on, overflow shown, auto-size off (range 0.5 to 1), and a
    // 1 x 0.25 m rectangle centred on the node.
    TextLabel();
    ~TextLabel() override;

    // Every label alive, in creation order, for a drawing backend (main thread only).
    static std::span<TextLabel* const> All() noexcept;

    // --- Text ---------------------------------------------------------------------------
    // UTF-8; malformed bytes show as U+FFFD.
    const std::string& Text() const noexcept { return _text; }
    void SetText(std::string_view utf8);
    // The characters [start, start + count) of a preallocated buffer, UTF-16 (a lone
    // surrogate shows as U+FFFD) or UTF-8. A range outside the buffer is an
    // ArgumentOutOfRangeError ("start" or "count"). Reuses the label's storage, so a
    // counter rewritten every frame allocates nothing once the storage has grown.
    void SetText(std::span<const char16_t> buffer, int32_t start, int32_t count);
    void SetText(std::span<const char> buffer, int32_t start, int32_t count);

    // --- Font and look ------------------------------------------------------------------
    // May be null: nothing is laid out then.
    const Font* GetFont() const noexcept { return _font.get(); }
    const std::shared_ptr<const Font>& GetFontShared() const noexcept { return _font; }
    void SetFont(std::shared_ptr<const Font> font);
    // In font-size units (an em of 0.1 m each); negative or non-finite is an
    // ArgumentOutOfRangeError ("size").
    float FontSize() const noexcept { return _fontSize; }
    void SetFontSize(float size);
    FontStyle Style() const noexcept { return _style; }
    void SetStyle(FontStyle style);
    HorizontalAlignment HorizontalAlign() const noexcept { return _horizontal; }
    VerticalAlignment VerticalAlign() const noexcept { return _vertical; }
    void SetAlignment(HorizontalAlignment horizontal, VerticalAlignment vertical);
    Color GetColor() const noexcept { return _color; }
    void SetColor(Color color) noexcept { _color = color; }
    bool WordWrap() const noexcept { return _wordWrap; }
    void SetWordWrap(bool wrap);
    TextOverflow Overflow() const noexcept { return _overflow; }
    void SetOverflow(TextOverflow overflow);
    // Markup is never interpreted: the flag is kept for the callers that switch it off.
    bool RichText() const noexcept { return _richText; }
    void SetRichText(bool on) noexcept { _richText = on; }
    bool Orthographic() const noexcept { return _orthographic; }
    void SetOrthographic(bool on) noexcept { _orthographic = on; }

    // --- Auto-size ----------------------------------------------------------------------
    // On: the size used is the largest in [min, max] (max below min counts as min) at which
    // the text fits the rectangle, or min when none does.
    bool AutoSize() const noexcept { return _autoSize; }
    void SetAutoSize(bool on);
    float AutoSizeMin() const noexcept { return _autoMin; }
    float AutoSizeMax() const noexcept { return _autoMax; }
    // Negative or non-finite bounds are an ArgumentOutOfRangeError ("min" or "max").
    void SetAutoSizeRange(float min, float max);

    // --- Rectangle (local XY, metres) ---------------------------------------------------
    Vector2 RectSize() const noexcept { return _rectSize; }
    // Negative or non-finite sizes are an ArgumentOutOfRangeError ("size").
    void SetRectSize(Vector2 size);
    // The rectangle's point that sits on the node's origin, (0, 0) bottom-left to (1, 1).
    Vector2 Pivot() const noexcept { return _pivot; }
    void SetPivot(Vector2 pivot);
    Rect LocalRect() const noexcept;

    // --- Layout -------------------------------------------------------------------------
    // Height of the text laid out at `width` with no height limit, at the font size (the
    // top of the auto-size range while auto-size is on); 0 for an empty text.
    float PreferredHeight(float width) const;
    // Width of the widest line with no wrapping, at the same size.
    float PreferredWidth() const;
    // The lines shown in the rectangle, placed by the alignment (valid until the next change).
    std::span<const TextLine> Lines() const;
    // The size the lines were laid out at (the auto-size result while auto-size is on).
    float EffectiveFontSize() const;
    // The overflow handling dropped or shortened text.
    bool IsCut() const;
    // The lines' texts joined by line feeds.
    std::string DisplayedText() const;

    // --- Drawing ------------------------------------------------------------------------
    // The renderer on the label's node (a mesh renderer is added on Awake when the node has
    // none), or null before Awake.
    Platform::Renderer* GetRenderer() const noexcept;

protected:
    void Awake() override;

private:
    void Changed() noexcept { _dirty = true; }
    void Layout() const;
    float SizeForLayout() const noexcept;
    void DecodeUtf8(std::string_view utf8);
    void EncodeText();

    // Content.
    std::string _text;
    std::u32string _codePoints;

    // Font and look.
    std::shared_ptr<const Font> _font;
    float _fontSize = 1.0f;
    FontStyle _style = FontStyle::Normal;
    HorizontalAlignment _horizontal = HorizontalAlignment::Left;
    VerticalAlignment _vertical = VerticalAlignment::Top;
    Color _color = Color::White();
    bool _wordWrap = true;
    TextOverflow _overflow = TextOverflow::Overflow;
    bool _richText = false;
    bool _orthographic = false;
    bool _autoSize = false;
    float _autoMin = 0.5f;
    float _autoMax = 1.0f;
    Vector2 _rectSize{1.0f, 0.25f};
    Vector2 _pivot{0.5f, 0.5f};

    Platform::Renderer* _renderer = nullptr;

    // The layout, redone on first use after a change.
    mutable bool _dirty = true;
    mutable float _effectiveSize = 0.0f;
    mutable TextLayoutResult _layout;
    mutable TextLayoutResult _scratch;
};

} // namespace Duskvane::Platform
