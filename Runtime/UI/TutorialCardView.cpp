/*
 * Builds and drives a lit card with a glow ring around it and wrapped text on top. Show makes the
 * content on first use, then rewrites the text and the glow only when they differ enough from what
 * was last applied. Build replaces the content and both meshes, and SetSize runs it again for a
 * card that already exists. The renderer and label pointers refer to objects under the content
 * node, so they hold only until the next Build or OnDestroy.
 */
#include "UI/TutorialCardView.h"

#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Text/TextLabel.h"
#include "UI/FrameShape.h"
#include "UI/UiChange.h"
#include "UI/UiLitShapes.h"
#include "UI/UiMaterials.h"
#include "UI/UiObjects.h"
#include "UI/UiPalette.h"
#include "UI/UiShapes.h"
#include "UI/UiText.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::UI
{

TutorialCardView::TutorialCardView() = default;
TutorialCardView::~TutorialCardView() = default;

namespace
{

constexpr Platform::Color NoEmission{0.0f, 0.0f, 0.0f, 1.0f};
constexpr float GlowY = 0.0003f;
constexpr float TextY = 0.0023f;

} // namespace

void TutorialCardView::Show(std::string_view text, float pulse01)
{
    if (!_content.Built())
    {
        Build();
    }
    // Comes after Build, which restores the earlier visibility and so leaves a first build hidden.
    _content.SetVisible(true);
    if (UiText::SetIfChanged(*_text, _shownText, text))
    {
        FitText();
    }
    const float p = std::isnan(pulse01) ? 0.0f : std::clamp(pulse01, 0.0f, 1.0f);
    // Compares with the last applied pulse, so slow drift adds up until it passes the step. From
    // 0.999 to 1.0 is less than PulseStep but is still applied, because 1.0 is an end of the
    // range.
    if (std::fabs(p - _shownPulse) > PulseStep || UiChange::ReachesEnd(p, _shownPulse, 0.0f, 1.0f))
    {
        _shownPulse = p;
        TintGlow(p);
    }
}

void TutorialCardView::Hide()
{
    _content.SetVisible(false);
}

void TutorialCardView::SetSize(Platform::Vector2 size)
{
    // The minimum comes first so that a size that is not a number takes it.
    width = std::max(MinWidth, size.x);
    depth = std::max(MinDepth, size.y);
    if (_content.Built())
    {
        Build();
    }
}

float TutorialCardView::Corner() const noexcept
{
    // The default depth of 0.075 gives 0.015, which is cut to MaxCorner.
    return std::min(0.2f * depth, MaxCorner);
}

void TutorialCardView::OnDestroy()
{
    // The content goes first: its renderers draw the meshes.
    _content.Destroy();
    UiObjects::DestroySafe(_slabMesh);
    UiObjects::DestroySafe(_glowMesh);
}

void TutorialCardView::Build()
{
    // The content goes first: its renderers draw the meshes.
    const bool wasVisible = _content.Renew(Node(), "TutorialCard");
    UiObjects::DestroySafe(_slabMesh);
    UiObjects::DestroySafe(_glowMesh);
    Platform::SceneNode* content = _content.Node();
    Platform::MeshFilter* filter = nullptr;

    const float corner = Corner();
    _builder.Clear();
    UiLitShapes::FramedPanel(_builder, 0.0f, 0.0f, width, depth, corner,
                             FrameShape::For(CardHeight, FrameWidth, FrameRise, width, depth), 6);
    _slabMesh = _builder.ToMesh("TutorialCardSlab");
    _slab = UiObjects::CreateMeshObject("Card", content, _slabMesh.get(), UiMaterials::LitCard(), filter);
    _slab->SetSortingOrder(-1);
    UiMaterials::TintLit(_slab, _block, UiPalette::Card, UiPalette::Plate, NoEmission);

    // A band that starts just outside the card's edge and fades out GlowReach from it.
    _builder.Clear();
    UiShapes::FlatRoundedRing(_builder, 0.0f, 0.0f, width + 2.0f * GlowInset, depth + 2.0f * GlowInset,
                              corner + GlowInset, GlowY, GlowBand, 8);
    _glowMesh = _builder.ToMesh("TutorialCardGlow");
    _glow = UiObjects::CreateMeshObject("Glow", content, _glowMesh.get(), UiMaterials::Glow(), filter);

    // The margins leave a text box of 0.16 x 0.06 on the default card and 0.04 x 0.015 on the
    // smallest.
    _textWidth = width - 0.02f;
    _textHeight = depth - 0.015f;
    _text = UiText::Create("Text", *content, _textWidth, _textHeight, TextMaxCap, Platform::FontStyle::Normal,
                           Platform::HorizontalAlignment::Center, Platform::VerticalAlignment::Middle,
                           UiPalette::CardInk, true);
    _text->Node().SetLocalPosition({0.0f, TextY, 0.0f});
    _text->SetOverflow(Platform::TextOverflow::Ellipsis);
    // The new label needs the old text back, because Show does nothing for a text that has not
    // changed.
    _text->SetText(_shownText);
    FitText();

    // -1 lies outside 0..1, so the next Show applies its pulse whatever it is; until then the ring
    // has its resting tint.
    _shownPulse = -1.0f;
    UiMaterials::Tint(_glow, _block, UiPalette::WithAlpha(UiPalette::Teal, RestGlowAlpha));
    _content.SetVisible(wasVisible);
}

void TutorialCardView::FitText()
{
    const auto measure = UiText::Measure(_text->GetFontShared());
    bool fits = false;
    // Picks a cap height between TextMinCap and TextMaxCap; text too long for the smallest is left
    // to the label's ellipsis.
    const float cap =
        measure->FitWrapped(_shownText, false, _textWidth, _textHeight, TextMinCap, TextMaxCap, fits);
    UiText::FixedSize(*_text, cap, false);
    UiText::Place(*_text, _text->Node().LocalPosition(), _textWidth,
                  UiText::RectHeight(*measure, _textHeight, cap, 1));
}

void TutorialCardView::TintGlow(float pulse)
{
    const Platform::Color teal = UiPalette::Teal;
    const Platform::Color bright = UiPalette::TealBright;
    // The colour goes only halfway to TealBright while the opacity goes all the way: a pulse of
    // 0.5 gives k = 0.25 and an alpha of 0.65.
    const float k = pulse / 2.0f;
    UiMaterials::Tint(_glow, _block,
                      {teal.r + (bright.r - teal.r) * k, teal.g + (bright.g - teal.g) * k,
                       teal.b + (bright.b - teal.b) * k, RestGlowAlpha + (1.0f - RestGlowAlpha) * pulse});
}

} // namespace Duskvane::UI
