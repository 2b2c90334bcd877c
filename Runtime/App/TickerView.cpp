/*
 * Draws the ticker model's lines on a tilted strip made of a plate, a glowing edge and one marker
 * and text label per line. Create makes the view, but nothing is drawn until Place has built the
 * strip. From then on LateUpdate drives it: expire the model's lines, rebind the labels if the
 * version moved, then fade. The last written version and opacities are remembered to avoid
 * needless writes, and setting them to -1 forces a fresh write.
 */
#include "App/TickerView.h"

#include "App/ScreenFrame.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Text/Font.h"
#include "Platform/Text/TextLabel.h"
#include "UI/UiColor.h"
#include "UI/UiMaterials.h"
#include "UI/UiObjects.h"
#include "UI/UiPalette.h"
#include "UI/UiText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace Duskvane::App
{

namespace
{

using Platform::Vector3;

// The width limits take over for pictures narrower than about 0.62 m (0.26 / 0.42) or wider than
// about 0.95 m (0.40 / 0.42).
constexpr float WidthPerImageWidth = 0.42f;
// The strip stands 5 mm up and 6 mm beyond the picture's far edge.
constexpr float StripLift = 0.005f;
constexpr float StripBeyond = 0.006f;
// The lines lie just above the plate; line 0 nearest the strip's far edge.
constexpr float TextLift = 0.0004f;
// This is HeightM less PadM, 0.0335 - 0.004. Three lines of 0.0085 then end at 0.004, leaving the
// same pad at the near edge.
constexpr float FirstLineTop = 0.0295f;

// Mathf-style approximate equality: relative 1e-6, but never tighter than 8 times the smallest
// positive float.
bool Approximately(float a, float b) noexcept
{
    // The comparison below is strict, so without the tiny floor two zeros would count as
    // different.
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                     8.0f * std::numeric_limits<float>::denorm_min());
    return std::fabs(b - a) < tolerance;
}

float CapRatio(const Platform::Font* font) noexcept
{
    // The negated comparisons also send NaN metrics to the fallback.
    if (font == nullptr || !(font->PointSize() > 0.0f) || !(font->CapLine() > 0.0f))
    {
        return TickerView::FallbackCapRatio;
    }
    const float scale = font->FaceScale() > 0.0f ? font->FaceScale() : 1.0f;
    return scale * font->CapLine() / font->PointSize();
}

// A flat strip across the full width from z0 to z1, facing up.
std::unique_ptr<Platform::Mesh> BuildStripQuad(const char* name, float width, float z0, float z1)
{
    const float hw = width / 2.0f;
    const Vector3 positions[] = {{-hw, 0.0f, z0}, {hw, 0.0f, z0}, {-hw, 0.0f, z1}, {hw, 0.0f, z1}};
    const Vector3 normals[] = {Vector3::Up(), Vector3::Up(), Vector3::Up(), Vector3::Up()};
    const Platform::Vector2 uvs[4] = {};
    // Both triangles wind the same way, in agreement with the upward normals; swapping two indices
    // would turn that half face down.
    const int32_t triangles[] = {0, 2, 1, 2, 3, 1};
    auto mesh = std::make_unique<Platform::Mesh>(name);
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetUVs(0, std::span<const Platform::Vector2>(uvs));
    mesh->SetTriangles(triangles, 0);
    mesh->RecalculateBounds();
    return mesh;
}

Platform::Color SeverityColor(AlertSeverity severity) noexcept
{
    switch (severity)
    {
    case AlertSeverity::Notice:
        return UI::UiPalette::TealBright;
    case AlertSeverity::Warning:
        return UI::UiPalette::RustBright;
    case AlertSeverity::Critical:
        return TickerView::CriticalColor;
    default:
        return UI::UiPalette::PlateInk;
    }
}

void SetRendererOn(Platform::Renderer* renderer, bool on)
{
    if (renderer != nullptr && renderer->Enabled() != on)
    {
        renderer->SetEnabled(on);
    }
}

// Each write only when it changes what the label shows.
void SetTextIfChanged(Platform::TextLabel& label, std::string_view text)
{
    if (label.Text() != text)
    {
        label.SetText(text);
    }
}

void SetColorIfChanged(Platform::TextLabel& label, Platform::Color colour)
{
    if (UI::UiColor::Differs(label.GetColor(), colour))
    {
        label.SetColor(colour);
    }
}

} // namespace

// --- Making and placing ------------------------------------------------------------------------------

TickerView* TickerView::Create(Platform::SceneNode& frame, TickerModel* model)
{
    // The model is held as a plain pointer and read in each late frame, so it must outlive the
    // view or at least its last update.
    Platform::SceneNode* node = frame.GetScene().CreateNode("Ticker", &frame);
    auto* view = node->AddComponent<TickerView>();
    view->_model = model;
    return view;
}

float TickerView::WidthFor(float imageWidth) noexcept
{
    const float width = WidthPerImageWidth * imageWidth;
    return width > MinWidthM ? std::min(width, MaxWidthM) : MinWidthM;
}

void TickerView::Place(float imageWidth, float imageDepth)
{
    const float width = WidthFor(imageWidth);
    // Labels and meshes depend on the width alone, so a change of picture depth only moves the
    // existing strip.
    if (_strip == nullptr || !Approximately(width, _width))
    {
        Build(width);
    }
    // The frame's origin is taken as the picture's centre, so half the depth reaches its far edge.
    Node().SetLocalPosition({0.0f, StripLift, imageDepth / 2.0f + StripBeyond});
    Node().SetLocalRotation(Platform::Quaternion::AngleAxis(-TiltDegrees, Vector3::Right()));
    Node().SetLocalScale(Vector3::One());
    // The model's version starts at 0 and counts up, so -1 does not match it and the next
    // LateUpdate rebinds.
    _shownVersion = -1;
}

void TickerView::Build(float width)
{
    // The old labels hang under the strip and go with it; the loop below replaces every stored
    // label and renderer pointer, so none is left pointing at the old strip.
    UI::UiObjects::DestroySafe(_strip);
    UI::UiObjects::DestroySafe(_plateMesh);
    UI::UiObjects::DestroySafe(_edgeMesh);
    _width = width;

    _strip = GetScene().CreateNode("Strip", &Node());
    _plateMesh = BuildStripQuad("TickerPlate", width, 0.0f, HeightM);
    _plate = AddPart("Plate", _plateMesh.get(), UI::UiMaterials::Flat(), 0, PlateColor);
    _edgeMesh = BuildStripQuad("TickerEdge", width, HeightM - EdgeGlowM, HeightM);
    // The edge lies in the same plane as the plate, from 0.0323 to 0.0335; its higher sorting
    // order puts it on top.
    _edge = AddPart("Edge", _edgeMesh.get(), UI::UiMaterials::Glow(), 1, ScreenFrame::EdgeGlowColor);

    // Pad, marker column, line, pad.
    const float lineWidth = width - 2.0f * PadM - MarkerWidthM;
    const float left = -width / 2.0f;
    for (int32_t i = 0; i < TickerModel::Lines; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        _markers[k] = AddText("Marker", i, MarkerWidthM, left + PadM + MarkerWidthM / 2.0f,
                              Platform::HorizontalAlignment::Center);
        _texts[k] = AddText("Line", i, lineWidth, left + PadM + MarkerWidthM + lineWidth / 2.0f,
                            Platform::HorizontalAlignment::Left);
        _markerRenderers[k] = _markers[k]->GetRenderer();
        _textRenderers[k] = _texts[k]->GetRenderer();
        // New labels stay off until BindLine has given them their text and colour.
        SetRendererOn(_markerRenderers[k], false);
        SetRendererOn(_textRenderers[k], false);
        _shownAlpha[k] = -1.0f;
    }
    _shownVersion = -1;
}

Platform::MeshRenderer* TickerView::AddPart(const char* name, Platform::Mesh* mesh,
                                            Platform::Material* material, int32_t sortingOrder,
                                            Platform::Color tint)
{
    // Without a material the part is left out, and _plate or _edge stays null.
    if (material == nullptr)
    {
        return nullptr;
    }
    Platform::MeshFilter* filter = nullptr;
    Platform::MeshRenderer* renderer = UI::UiObjects::CreateMeshObject(name, _strip, mesh, material, filter);
    renderer->SetSortingOrder(sortingOrder);
    UI::UiMaterials::Tint(renderer, _block, tint);
    return renderer;
}

Platform::TextLabel* TickerView::AddText(const char* name, int32_t line, float boxWidth, float x,
                                         Platform::HorizontalAlignment horizontal)
{
    const float z = FirstLineTop - (static_cast<float>(line) + 0.5f) * LinePitchM;
    Platform::TextLabel* text = UI::UiText::Create(
        name + std::to_string(line), *_strip, boxWidth, LinePitchM, CapHeightM, Platform::FontStyle::Normal,
        horizontal, Platform::VerticalAlignment::Middle, UI::UiPalette::PlateInk, false);
    // The capitals stand CapHeightM tall in the ticker's own cap rule.
    text->SetFontSize(CapHeightM / (CapRatio(text->GetFont()) * EmPerFontSize));
    text->SetOverflow(Platform::TextOverflow::Ellipsis);
    text->Node().SetLocalPosition({x, TextLift, z});
    return text;
}

// --- Binding and fading -----------------------------------------------------------------------------------

void TickerView::LateUpdate()
{
    if (_model == nullptr || _strip == nullptr)
    {
        return;
    }
    // One time serves both steps, so a line that survives Expire is still within its show time
    // when Fade reads it.
    const double now = Platform::Time::UnscaledTimeAsDouble();
    // Expiry has to precede the version check: a line dropped here raises the version and its
    // label is switched off in the same frame.
    _model->Expire(now);
    if (_model->Version() != _shownVersion)
    {
        Rebind();
    }
    Fade(now);
}

void TickerView::Rebind()
{
    _shownVersion = _model->Version();
    // A push shifts every line down, so all labels are bound again, not just the top one.
    for (int32_t line = 0; line < TickerModel::Lines; ++line)
    {
        BindLine(line);
    }
}

void TickerView::BindLine(int32_t line)
{
    const auto k = static_cast<std::size_t>(line);
    if (_texts[k] == nullptr)
    {
        return;
    }
    const bool shown = line < _model->Count();
    SetRendererOn(_textRenderers[k], shown);
    SetRendererOn(_markerRenderers[k], shown);
    // No real opacity lies within AlphaStep of -1, so Fade writes this line again; its old value
    // belonged to another alert.
    _shownAlpha[k] = -1.0f;
    if (!shown)
    {
        return;
    }
    const AlertSeverity severity = _model->Severity(line);
    const bool alarm = severity == AlertSeverity::Warning || severity == AlertSeverity::Critical;
    // Text returns null for lines not in use, so this dereference relies on the early return
    // above.
    SetTextIfChanged(*_texts[k], *_model->Text(line));
    SetTextIfChanged(*_markers[k], alarm ? MarkerWarning : MarkerNotice);
    const Platform::Color colour = SeverityColor(severity);
    SetColorIfChanged(*_texts[k], colour);
    SetColorIfChanged(*_markers[k], colour);
    const Platform::FontStyle style =
        severity == AlertSeverity::Critical ? Platform::FontStyle::Bold : Platform::FontStyle::Normal;
    if (_texts[k]->Style() != style)
    {
        _texts[k]->SetStyle(style);
    }
}

void TickerView::Fade(double now)
{
    for (int32_t line = 0; line < TickerModel::Lines; ++line)
    {
        const auto k = static_cast<std::size_t>(line);
        const float alpha = _model->Alpha(line, now);
        const float shown = _shownAlpha[k];
        // The change is measured from the last written value, so small steps add up until they
        // reach AlphaStep. Reaching exactly 0 is written regardless: going from 0.003 to 0 would
        // otherwise leave a faint line behind.
        if (std::fabs(alpha - shown) < AlphaStep && !(alpha == 0.0f && shown != 0.0f))
        {
            continue;
        }
        _shownAlpha[k] = alpha;
        // The block is shared with the tinting in AddPart, so it is emptied before the line's
        // colour goes in.
        _block.Clear();
        // White leaves the severity colour to the label itself; only the opacity varies here.
        _block.SetColor(UI::UiMaterials::FaceColorId, {1.0f, 1.0f, 1.0f, alpha});
        for (Platform::Renderer* renderer : {_textRenderers[k], _markerRenderers[k]})
        {
            if (renderer != nullptr)
            {
                renderer->SetPropertyBlock(_block);
            }
        }
    }
}

void TickerView::OnDestroy()
{
    // The strip is a child node of this one; the two meshes are held by the view itself, so they
    // are released here.
    UI::UiObjects::DestroySafe(_plateMesh);
    UI::UiObjects::DestroySafe(_edgeMesh);
}

} // namespace Duskvane::App
