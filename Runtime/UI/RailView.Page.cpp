// The rail view's pages: claiming pooled keys by id, laying each key out and the key states the
// game pushes.

#include "UI/RailView.h"

#include "Platform/Math/MathFunctions.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/Text/TextLabel.h"
#include "UI/ProgressRing.h"
#include "UI/RailGlyphs.h"
#include "UI/RailLayout.h"
#include "UI/UiMaterials.h"
#include "UI/UiObjects.h"
#include "UI/UiText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Duskvane::UI
{
namespace
{

// Puts a page of button specs onto pooled keys and takes in the state changes that follow. SetPage
// matches specs to the shown keys by id, fills the gaps through TakeFreeKey, hides the keys left
// over and hands each chosen key to ConfigureKey, which computes its layout and updates its
// meshes, nodes and labels. Relayout and SetLabel go through ConfigureKey too, so a shown key can
// be set up again in place without losing its press or hold state. The _active list, in page
// order, ties these together; the label arrays and _claims are scratch shared between calls.
bool About(float a, float b) noexcept
{
    // The tolerance grows with the larger value: for radii near 0.01 it is about 0.00000001. The
    // tiny floor keeps it above zero, so two zeros still compare equal under the strict less-than.
    // A NaN on either side gives false.
    const float tolerance = std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)),
                                     8.0f * std::numeric_limits<float>::denorm_min());
    return std::fabs(a - b) < tolerance;
}

void SetActive(Platform::SceneNode* node, bool active)
{
    // Parts made on demand may still be null here, and a node already in the wanted state is left
    // alone.
    if (node != nullptr && node->ActiveSelf() != active)
    {
        node->SetActive(active);
    }
}

Platform::SceneNode* NodeOf(Platform::Component* component) noexcept
{
    return component != nullptr ? &component->Node() : nullptr;
}

} // namespace

void RailView::EnsureLabelArrays(std::size_t count)
{
    if (_labelWidths.size() < count)
    {
        // With room for 8, asking for 9 grows both arrays to 16, while asking for 20 grows them to
        // 20. The old values are overwritten and the storage may move, so callers take their spans
        // after this call.
        const std::size_t grown = std::max(count, 2 * _labelWidths.size());
        _labelWidths.assign(grown, 0.0f);
        _labelStarts.assign(grown, 0.0f);
    }
}

void RailView::SetPage(std::span<const RailButtonSpec> buttons)
{
    if (!_initialized)
    {
        // A page pushed before any set-up uses the current size members. No key is shown at that
        // point, so Initialize skips its own relayout.
        Initialize(_railWidth, _railDepth);
    }
    const std::size_t n = buttons.size();
    EnsureLabelArrays(n);
    const std::span<float> widths(_labelWidths.data(), n);
    const std::span<float> starts(_labelStarts.data(), n);
    if (n > 0)
    {
        RailLayout::LabelWidths(buttons, _railWidth, _railDepth, widths);
        RailLayout::LabelBandStarts(buttons, widths, starts);
    }

    // Claimed has a meaning only within one SetPage call; flags left from the previous page would
    // hide keys from the matching below.
    for (const auto& key : _pool)
    {
        key->Claimed = false;
    }
    _claims.clear();
    // A key stays with its id across pages, keeping its travel, hold and colours.
    for (const RailButtonSpec& spec : buttons)
    {
        Key* claimed = nullptr;
        for (Key* key : _active)
        {
            // The claimed test lets a repeated id take a second shown key that has the same id, if
            // there is one, instead of the same key twice.
            if (!key->Claimed && key->Spec.Id == spec.Id)
            {
                key->Claimed = true;
                claimed = key;
                break;
            }
        }
        _claims.push_back(claimed);
    }
    // New ids are served only after every spec has had its chance to match. With ids 1 and 2 shown
    // and a page of 3 and 2, key 2 is already claimed when 3 looks for a key, so 3 cannot take it.
    for (Key*& claim : _claims)
    {
        if (claim == nullptr)
        {
            claim = &TakeFreeKey();
        }
    }

    // This needs the old _active list, so it runs before the list is rebuilt. A key taken over for
    // a new id is claimed by now and stays shown.
    for (Key* key : _active)
    {
        if (!key->Claimed)
        {
            key->Active = false;
            SetActive(key->Root, false);
        }
    }
    _active.clear();
    for (std::size_t i = 0; i < n; ++i)
    {
        ConfigureKey(*_claims[i], buttons[i], widths[i], starts[i]);
        _active.push_back(_claims[i]);
        if (_warnedDuplicate)
        {
            continue;
        }
        // Looks back over the earlier specs for the same id. The flag is not cleared again, so the
        // view warns once and later pages skip the search.
        for (std::size_t j = 0; j < i; ++j)
        {
            if (buttons[j].Id == buttons[i].Id)
            {
                _warnedDuplicate = true;
                Platform::Log::Warning("[Duskvane.UI] Rail page has duplicate button id " +
                                       std::to_string(buttons[i].Id) +
                                       "; state updates reach only the first.");
                break;
            }
        }
    }
    _claims.clear();
}

// Returns a key in three steps of preference: a hidden one, then a shown one that no spec claimed,
// then a newly created one. Keys live on the heap, so growing the pool leaves the pointers in
// _claims and _active valid.
RailView::Key& RailView::TakeFreeKey()
{
    Key* free = nullptr;
    for (const auto& key : _pool)
    {
        if (!key->Claimed && !key->Active)
        {
            free = key.get();
            break;
        }
    }
    if (free == nullptr)
    {
        // An unclaimed key that is still shown belongs to an id that is leaving the page, because
        // matching has finished by the time this runs.
        for (const auto& key : _pool)
        {
            if (!key->Claimed)
            {
                free = key.get();
                break;
            }
        }
    }
    if (free == nullptr)
    {
        if (!_warnedGrow)
        {
            _warnedGrow = true;
            Platform::Log::Warning("[Duskvane.UI] Rail page exceeds " + std::to_string(_pool.size()) +
                                   " pooled keys; growing the pool.");
        }
        CreateKey(static_cast<int32_t>(_pool.size()));
        free = _pool.back().get();
    }
    // A new key pops in from below its rest height.
    free->Claimed = true;
    // A reused key still carries its last owner's state, so everything the animation reads is
    // reset, including for a key taken over while shown.
    free->Enabled = true;
    free->Highlighted = false;
    free->Pressed = false;
    free->HoldProgress = 0.0f;
    free->Travel = -PopInDepth;
    free->HoldShown = -1.0f;
    free->CapDirty = true;
    free->ColorsValid = false;
    return *free;
}

// Travel, Enabled, Highlighted, Pressed and HoldProgress are left untouched, which is what lets a
// kept key carry on through a page change or resize.
void RailView::ConfigureKey(Key& key, const RailButtonSpec& spec, float labelWidth, float labelStart)
{
    key.Layout = RailLayout::Compute(spec, _railWidth, _railDepth, labelWidth, labelStart);
    key.Spec = spec;
    key.LabelWidthParam = labelWidth;
    key.LabelStartParam = labelStart;
    key.Active = true;
    key.CapDirty = true;
    key.ColorsValid = false;
    const KeyLayout& layout = key.Layout;

    key.Root->SetLocalPosition(
        {RailLayout::Finite(spec.CenterX, 0.0f), 0.0f, RailLayout::Finite(spec.CenterZ, 0.0f)});
    key.BodyFilter->SetSharedMesh(BodyMesh(layout));

    Platform::Mesh* glyph = nullptr;
    if (spec.Icon != RailIcon::None)
    {
        // Icons without a digit use -1, so each of them has a single cache entry whatever the
        // label says.
        const int32_t digit = RailGlyphs::UsesDigit(spec.Icon) ? RailGlyphs::DigitOf(spec.Label) : -1;
        glyph = GlyphMesh(spec.Icon, digit);
    }
    key.GlyphFilter->SetSharedMesh(glyph);
    // The mesh is null for no icon or for an icon that built no vertices; the renderer is then
    // switched off.
    key.Glyph->SetEnabled(glyph != nullptr && key.Glyph->SharedMaterial() != nullptr);
    key.GlyphT->SetLocalPosition({layout.GlyphX, layout.DecalY + GlyphLift, layout.GlyphZ});
    // The glyph mesh is cached by icon and digit alone, so its size on this key comes from the
    // scale in x and z.
    key.GlyphT->SetLocalScale({layout.GlyphHalf, 1.0f, layout.GlyphHalf});

    key.RimFilter->SetSharedMesh(RimMesh(layout));
    key.RimT->SetLocalPosition({0.0f, layout.RimY, 0.0f});
    key.ShadowFilter->SetSharedMesh(ShadowMesh(layout));
    key.ShadowT->SetLocalPosition({0.0f, layout.ShadowY, 0.0f});

    // Round keys stand in a housing instead. The pedestal object is made the first time a key
    // needs one and afterwards only hidden, ready for a later page.
    if (layout.HasPedestal && !layout.Round)
    {
        if (key.Pedestal == nullptr)
        {
            key.Pedestal = UiObjects::CreateMeshObject("Pedestal", key.Root, nullptr, UiMaterials::Lit(),
                                                       key.PedestalFilter);
            key.Pedestal->SetSortingOrder(-1);
        }
        key.PedestalFilter->SetSharedMesh(PedestalMesh(layout));
        key.Pedestal->Node().SetLocalPosition({0.0f, layout.PedestalBottom, 0.0f});
        SetActive(&key.Pedestal->Node(), true);
    }
    else
    {
        SetActive(NodeOf(key.Pedestal), false);
    }

    if (layout.Round)
    {
        ConfigureRoundKey(key);
    }
    else
    {
        // The pooled key may have been a round toggle on an earlier page, so its round parts are
        // hidden; those not made yet pass through as null.
        SetActive(NodeOf(key.Housing), false);
        SetActive(NodeOf(key.Track), false);
        SetActive(key.Fill ? key.Fill->Transform() : nullptr, false);
        SetActive(key.FillGlow ? key.FillGlow->Transform() : nullptr, false);
        key.HoldT->SetLocalPosition({layout.HoldX, layout.DecalY + 0.00035f, layout.HoldZ});
        key.HoldShown = -1.0f;
    }
    // The animation shows the hold bar while a hold is under way.
    key.Hold->SetEnabled(false);
    if (_plates)
    {
        // Initialize reads _plates afresh, so a track made while it was false may still be showing
        // and is hidden here.
        SetActive(NodeOf(key.Track), false);
    }

    ConfigureLabels(key);
    SetActive(key.Root, true);
}

void RailView::ConfigureRoundKey(Key& key)
{
    const KeyLayout& layout = key.Layout;
    if (key.Housing == nullptr)
    {
        key.Housing =
            UiObjects::CreateMeshObject("Housing", key.Root, nullptr, UiMaterials::Lit(), key.HousingFilter);
        key.Housing->SetSortingOrder(-1);
    }
    key.HousingFilter->SetSharedMesh(HousingMesh(layout));
    // The housing mesh measures its depth down from y 0, so the node stands at the pedestal's top.
    // With top 0.004 and bottom 0 the mesh reaches down to -0.004.
    key.Housing->Node().SetLocalPosition({0.0f, layout.PedestalTop, 0.0f});
    SetActive(&key.Housing->Node(), true);

    // With icon plates the lit housing draws its own groove; without, a flat track stands in.
    if (!_plates)
    {
        if (key.Track == nullptr)
        {
            key.Track = UiObjects::CreateMeshObject("RingTrack", key.Root, nullptr, UiMaterials::Flat(),
                                                    key.TrackFilter);
        }
        key.TrackFilter->SetSharedMesh(TrackMesh(layout));
        key.Track->Node().SetLocalPosition({0.0f, layout.RingY, 0.0f});
        SetActive(&key.Track->Node(), true);
    }

    // The ring radii are given at construction, so a changed radius needs new rings. Both rings
    // must exist and both radii must agree for them to be kept.
    const bool reuse = key.Fill && key.FillGlow && About(key.FillInner, layout.RingInner) &&
                       About(key.FillOuter, layout.RingOuter);
    if (!reuse)
    {
        if (key.Fill)
        {
            key.Fill->Destroy(true);
        }
        if (key.FillGlow)
        {
            key.FillGlow->Destroy(true);
        }
        key.Fill = std::make_unique<ProgressRing>("RingFill", key.Root, layout.RingInner, layout.RingOuter,
                                                  64, UiMaterials::Flat());
        // Inner 0.012 and outer 0.015 give radii 0.0108, 0.0135 and 0.0168, with full glow on the
        // middle one. RimMesh uses the same three radii, so the halo and the fill glow cover the
        // same band.
        const std::array<float, 3> radii{layout.RingInner - FillGlowInside,
                                         (layout.RingInner + layout.RingOuter) / 2.0f,
                                         layout.RingOuter + FillGlowOutside};
        key.FillGlow = std::make_unique<ProgressRing>("RingGlow", key.Root, radii, s_fillGlowUs, 64,
                                                      UiMaterials::Glow());
        if (Platform::MeshRenderer* glow = key.FillGlow->Renderer())
        {
            glow->SetSortingOrder(1);
        }
        key.FillInner = layout.RingInner;
        key.FillOuter = layout.RingOuter;
    }
    // The fill lies 0.15 mm above the ring height and its glow 0.3 mm above the fill, which keeps
    // the flat layers apart.
    key.Fill->Transform()->SetLocalPosition({0.0f, layout.RingY + 0.00015f, 0.0f});
    key.FillGlow->Transform()->SetLocalPosition({0.0f, layout.RingY + 0.00045f, 0.0f});
    SetActive(key.Fill->Transform(), true);
    SetActive(key.FillGlow->Transform(), true);
}

void RailView::ConfigureLabels(Key& key)
{
    const KeyLayout& layout = key.Layout;
    const RailButtonSpec& spec = key.Spec;
    Platform::TextLabel& label = *key.Label;
    // A label on the cap rides with the press; one on the bezel or table stays put.
    Platform::SceneNode* parent = layout.Label == LabelPlacement::Cap ? key.Cap : key.Root;
    // Placement below is relative to the parent, so the parent is settled first.
    if (label.Node().Parent() != parent)
    {
        label.Node().SetParent(parent, false);
    }
    const std::shared_ptr<const TextMeasure> measure = UiText::Measure(label.GetFontShared());
    const LabelFit fit = RailLayout::FitLabel(measure.get(), spec.Label, layout);
    UiText::FixedSize(label, fit.Cap, fit.Bold);
    // FitLabel picks the cap size, weight and text; when even that does not fit, the label is cut
    // with an ellipsis rather than running over its neighbours.
    label.SetOverflow(fit.Fits ? Platform::TextOverflow::Overflow : Platform::TextOverflow::Ellipsis);
    UiText::Place(label, {layout.LabelX, layout.LabelY, layout.LabelZ}, layout.LabelWidth,
                  UiText::RectHeight(*measure, layout.LabelHeight, fit.Cap, 1));
    // LabelText remembers what was last written, so an unchanged text is not set again.
    UiText::SetIfChanged(label, key.LabelText, fit.Text);
    SetActive(&label.Node(), !spec.Label.empty());

    const bool sublabel = !layout.Round && layout.HasSublabel;
    if (sublabel)
    {
        UiText::Place(*key.Sublabel, {layout.SublabelX, layout.DecalY + 0.0003f, layout.SublabelZ},
                      layout.SublabelWidth, layout.SublabelHeight);
        UiText::SetIfChanged(*key.Sublabel, key.SublabelText, spec.Sublabel.value_or(std::string()));
    }
    SetActive(&key.Sublabel->Node(), sublabel);
}

void RailView::Relayout()
{
    _specScratch.clear();
    for (const Key* key : _active)
    {
        // The specs are copied out because the label functions need them side by side and
        // ConfigureKey assigns to each key's own Spec.
        _specScratch.push_back(key->Spec);
    }
    const std::size_t n = _specScratch.size();
    EnsureLabelArrays(n);
    const std::span<float> widths(_labelWidths.data(), n);
    const std::span<float> starts(_labelStarts.data(), n);
    RailLayout::LabelWidths(_specScratch, _railWidth, _railDepth, widths);
    RailLayout::LabelBandStarts(_specScratch, widths, starts);
    for (std::size_t i = 0; i < n; ++i)
    {
        ConfigureKey(*_active[i], _specScratch[i], widths[i], starts[i]);
    }
}

// The first match in page order wins when ids repeat. The pointer outlives a page change, but the
// key may then carry another id.
RailView::Key* RailView::FindShown(int32_t id) const noexcept
{
    for (Key* key : _active)
    {
        if (key->Spec.Id == id)
        {
            return key;
        }
    }
    return nullptr;
}

void RailView::SetButtonState(int32_t id, bool enabled, bool highlighted, bool pressed, float holdProgress)
{
    Key* key = FindShown(id);
    if (key == nullptr)
    {
        return;
    }
    if (key->Enabled != enabled)
    {
        key->Enabled = enabled;
        // Only a change of Enabled marks the colours stale; the other values are simply stored.
        key->ColorsValid = false;
    }
    key->Highlighted = highlighted;
    key->Pressed = pressed;
    // NaN is caught first because clamping by comparison cannot be relied on to remove it. A
    // progress of 1.4 is stored as 1.
    key->HoldProgress = std::isnan(holdProgress) ? 0.0f : Platform::Clamp01(holdProgress);
}

void RailView::SetLabel(int32_t id, std::string_view label)
{
    Key* key = FindShown(id);
    if (key == nullptr || key->Spec.Label == label)
    {
        return;
    }
    RailButtonSpec spec = key->Spec;
    spec.Label = std::string(label);
    // The stored width and band start are passed back in, so neighbouring labels do not shift. The
    // new text lives in the key's Spec: it survives a relayout, but the next SetPage replaces it.
    ConfigureKey(*key, spec, key->LabelWidthParam, key->LabelStartParam);
}

} // namespace Duskvane::UI
