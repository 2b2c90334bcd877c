// The deck view's setters and queries: they store the game's values and mark what changed; the
// late-frame animation applies them. Panels, costs and badges are rewritten only when their
// values change, from character buffers, so a steady frame allocates nothing.

#include "UI/DeckView.h"

#include "Platform/Scene/SceneNode.h"
#include "Platform/Text/TextLabel.h"
#include "UI/CameoAtlas.h"
#include "UI/CharFormat.h"
#include "UI/ProgressRing.h"
#include "UI/UiText.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::UI
{
namespace
{

constexpr float ProgressStep = 0.0005f;
// Compared with a squared distance, so it stands for a shift of 0.00001.
constexpr float RectChange = 1e-10f;

void SetActiveIfChanged(Platform::SceneNode* node, bool active)
{
    if (node != nullptr && node->ActiveSelf() != active)
    {
        node->SetActive(active);
    }
}

// clamp would pass NaN through, and as NaN compares unequal even to itself, the setters would see
// a change on each call.
float Clamp01(float v) noexcept
{
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

constexpr char Upper(char c) noexcept
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) noexcept
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

} // namespace

// --- Look-up -------------------------------------------------------------------------------------

DeckView::Slot* DeckView::Find(DeckSlot slot) noexcept
{
    const auto id = static_cast<int32_t>(slot);
    // Slot numbers index the array directly, and 0 is None, which has no key. A number in range
    // can still give null if its entry is empty, so callers check the answer.
    return id >= 1 && id <= DeckLabels::SlotKinds ? _slots[static_cast<std::size_t>(id)].get() : nullptr;
}

const DeckView::Slot* DeckView::Find(DeckSlot slot) const noexcept
{
    const auto id = static_cast<int32_t>(slot);
    return id >= 1 && id <= DeckLabels::SlotKinds ? _slots[static_cast<std::size_t>(id)].get() : nullptr;
}

DeckView::Slot* DeckView::CameoSlot(int32_t index) noexcept
{
    return index >= 0 && index <= 7
               ? Find(static_cast<DeckSlot>(static_cast<int32_t>(DeckSlot::Cameo0) + index))
               : nullptr;
}

const DeckView::Slot* DeckView::CameoSlot(int32_t index) const noexcept
{
    return index >= 0 && index <= 7
               ? Find(static_cast<DeckSlot>(static_cast<int32_t>(DeckSlot::Cameo0) + index))
               : nullptr;
}

const DeckView::Slot* DeckView::Get(DeckSlot slot) const noexcept
{
    return Find(slot);
}

// centre is written in both cases, as zero for a missing slot; its y carries the deck's z
// coordinate.
bool DeckView::TryGetSlotCentre(DeckSlot slot, Platform::Vector2& centre) const noexcept
{
    const Slot* s = Find(slot);
    centre = s != nullptr ? Platform::Vector2{s->CenterX(), s->CenterZ()} : Platform::Vector2{0.0f, 0.0f};
    return s != nullptr;
}

Platform::SceneNode* DeckView::CapOf(DeckSlot slot) const noexcept
{
    const Slot* s = Find(slot);
    return s != nullptr ? s->Cap : nullptr;
}

DeckHousing* DeckView::HousingOf(int32_t kind) const noexcept
{
    return kind >= 0 && kind < DeckHousingKindCount ? _housings[static_cast<std::size_t>(kind)].get()
                                                    : nullptr;
}

// --- Pages and key state -------------------------------------------------------------------------

void DeckView::ApplyActive(Slot& slot)
{
    if (slot.Root == nullptr)
    {
        return;
    }
    // Each page owns one bit: a mask of 5 (binary 101) shows the key on page 2, since 5 & 4 is not
    // 0, but not on page 1, where 5 & 2 is 0. Hidden overrides the mask.
    const bool active = (slot.PageMask & (1 << _page)) != 0 && !slot.Hidden;
    SetActiveIfChanged(slot.Root, active);
    if (!active)
    {
        // The animation skips inactive keys, and a press kept here would still be down when the
        // key comes back.
        slot.Pressed = false;
    }
}

void DeckView::SetPage(int32_t page)
{
    _page = std::clamp(page, 0, _pages - 1);
    for (auto& entry : _slots)
    {
        if (entry)
        {
            ApplyActive(*entry);
        }
    }
}

// The old key is released before the new one is set, so the highlight moves instead of spreading;
// None has no slot and just clears it. ColorsValid can stay as it is because the highlight enters
// the look, which is compared each frame.
void DeckView::SetHighlight(DeckSlot slot)
{
    if (slot == _highlight)
    {
        return;
    }
    if (Slot* previous = Find(_highlight))
    {
        previous->Highlighted = false;
    }
    _highlight = slot;
    if (Slot* next = Find(slot))
    {
        next->Highlighted = true;
    }
}

// Clears ColorsValid because the portrait's saturation and the ring colours read Enabled directly,
// and a comparison of looks alone could miss the change.
void DeckView::SetEnabled(DeckSlot slot, bool enabled)
{
    Slot* s = Find(slot);
    if (s != nullptr && s->Enabled != enabled)
    {
        s->Enabled = enabled;
        s->ColorsValid = false;
    }
}

// A slot without a key counts as enabled, while the latched and hidden queries answer false for
// it.
bool DeckView::IsEnabled(DeckSlot slot) const noexcept
{
    const Slot* s = Find(slot);
    return s == nullptr || s->Enabled;
}

void DeckView::SetPressed(DeckSlot slot, bool pressed)
{
    if (Slot* s = Find(slot))
    {
        s->Pressed = pressed;
    }
}

void DeckView::SetLatched(DeckSlot slot, bool latched)
{
    Slot* s = Find(slot);
    if (s != nullptr && s->Latched != latched)
    {
        s->Latched = latched;
        s->ColorsValid = false;
    }
}

bool DeckView::IsLatched(DeckSlot slot) const noexcept
{
    const Slot* s = Find(slot);
    return s != nullptr && s->Latched;
}

void DeckView::SetSlotHidden(DeckSlot slot, bool hidden)
{
    Slot* s = Find(slot);
    if (s == nullptr || s->Hidden == hidden)
    {
        return;
    }
    s->Hidden = hidden;
    ApplyActive(*s);
}

bool DeckView::IsSlotHidden(DeckSlot slot) const noexcept
{
    const Slot* s = Find(slot);
    return s != nullptr && s->Hidden;
}

// ready01 runs from 0 to 1, where 1 is ready. The ring's progress is written in ApplyLook, behind
// its colour checks, so a new value has to clear ColorsValid to become visible.
void DeckView::SetPowerCooldown(int32_t power, float ready01)
{
    if (power != 0 && power != 1)
    {
        return;
    }
    Slot* s = Find(power == 0 ? DeckSlot::Power0 : DeckSlot::Power1);
    const float ready = Clamp01(ready01);
    if (s != nullptr && s->Ready != ready)
    {
        s->Ready = ready;
        s->ColorsValid = false;
    }
}

void DeckView::SetVisible(bool visible)
{
    SetActiveIfChanged(&Node(), visible);
}

// --- Cameos -----------------------------------------------------------------------------------------

bool DeckView::SetCameo(int32_t index, std::string_view cameoId, CameoTeam team)
{
    Slot* s = CameoSlot(index);
    if (s == nullptr)
    {
        return false;
    }
    // Ids match without regard to case, so "Tank" after "TANK" is no change. A repeat answers the
    // stored result, and a portrait that was not found is not looked up again until the id or team
    // changes.
    if (SameIgnoringCase(s->CameoId, cameoId) && s->Team == team)
    {
        return s->HasPortrait;
    }
    s->CameoId.assign(cameoId);
    s->Team = team;
    s->ColorsValid = false;
    if (s->CameoMaterial && !cameoId.empty() && CameoAtlas::Shared().TryGetUvRect(cameoId, team, s->CameoUv))
    {
        s->HasPortrait = true;
        SetKeyLabel(*s, {});
        return true;
    }
    s->HasPortrait = false;
    s->CameoUv = {0.0f, 0.0f, 0.0f, 0.0f};
    // The id in capitals stands in for the portrait; an id change is rare, so the copy is fine.
    std::string upper(cameoId);
    std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
    SetKeyLabel(*s, upper);
    return false;
}

void DeckView::SetCameoState(int32_t index, bool enabled, int32_t cost, int32_t queueCount, float progress01)
{
    Slot* s = CameoSlot(index);
    if (s == nullptr)
    {
        return;
    }
    SetEnabled(s->Id, enabled);
    if (cost != s->Cost)
    {
        s->Cost = cost;
        if (s->CostText != nullptr)
        {
            if (cost >= 0)
            {
                const int32_t n = CharFormat::Int(_chars, 0, cost);
                s->CostText->SetText(std::span<const char>(_chars), 0, n);
            }
            SetActiveIfChanged(&s->CostText->Node(), cost >= 0);
        }
        // Comes after Cost is stored, because the portrait gives up room only when there is a cost
        // to show.
        ApplyPortraitRect(*s);
    }
    const int32_t q = std::max(queueCount, 0);
    const float p = Clamp01(progress01);
    // Progress is measured against the last value stored, not the last one passed in, so slow
    // steps add up: from 0, a call with 0.0003 is skipped and the next with 0.0006 gets through.
    if (q == s->Badge && std::fabs(p - s->Progress) < ProgressStep)
    {
        return;
    }
    // Has to be read before Badge and Progress are overwritten below.
    const bool wasShown = s->Badge > 0 || s->Progress > ProgressStep;
    const bool hidden = queueCount <= 0 && p <= ProgressStep;
    if (q != s->Badge && s->BadgeText != nullptr)
    {
        if (queueCount > 0)
        {
            const int32_t n = DeckPanelText::Count(_chars, q);
            s->BadgeText->SetText(std::span<const char>(_chars), 0, n);
        }
        SetActiveIfChanged(&s->BadgeText->Node(), queueCount > 0);
    }
    s->Badge = q;
    s->Progress = p;
    // One flag says shown and the other hidden, so equal values mean that the state flipped. The
    // disc is touched only then, while the ring follows each accepted progress.
    if (wasShown == hidden && s->BadgeDisc)
    {
        s->BadgeDisc->SetProgress(hidden ? 0.0f : 1.0f);
    }
    if (s->BadgeRing)
    {
        s->BadgeRing->SetProgress(hidden ? 0.0f : p);
    }
}

// Centres the portrait rectangle (x, y, width, depth) on the plate and takes the cost band off its
// low side. With a depth of 10 and a band of 3, say, y becomes -5 + 3 = -2 and the depth 7, so the
// other edge stays at 5. The band takes at most 0.4 of the depth, which keeps room for the picture
// on a small plate.
void DeckView::ApplyPortraitRect(Slot& slot)
{
    if (!slot.CameoMaterial)
    {
        return;
    }
    const float w = slot.Layout.Cap.PlateWidth();
    const float d = slot.Layout.Cap.PlateDepth();
    const float c = slot.Cost < 0 ? 0.0f : std::min(0.4f * d, CameoCostBand);
    const Platform::Vector4 rect{-w / 2.0f, -d / 2.0f + c, w, d - c};
    const Platform::Vector4& was = slot.PlateRect;
    const float dx = rect.x - was.x;
    const float dy = rect.y - was.y;
    const float dz = rect.z - was.z;
    const float dw = rect.w - was.w;
    if (dx * dx + dy * dy + dz * dz + dw * dw >= RectChange)
    {
        slot.PlateRect = rect;
        slot.ColorsValid = false;
    }
}

// --- Panels ----------------------------------------------------------------------------------------------

void DeckView::SetPanelChars(Slot& slot, int32_t count)
{
    // A CharCount of 0 or more marks the panel as showing characters. The cached string is dropped
    // so that it cannot be taken for what the label shows.
    slot.TextCache.clear();
    slot.CharCount = count;
    if (slot.Text != nullptr)
    {
        slot.Text->SetText(std::span<const char>(slot.Chars), 0, count);
    }
}

void DeckView::SetText(DeckSlot panel, std::string_view text)
{
    Slot* s = Find(panel);
    if (s == nullptr || s->Text == nullptr || !DeckLabels::IsPanel(panel))
    {
        return;
    }
    // A panel that shows characters has no string cached, so its first string always lands.
    const bool showedChars = s->CharCount >= 0;
    // After characters the answer of SetIfChanged is not enough: the cleared cache equals an empty
    // text, so the label itself is compared below.
    if (!UiText::SetIfChanged(*s->Text, s->TextCache, text) && !showedChars)
    {
        return;
    }
    if (showedChars && s->Text->Text() != text)
    {
        s->Text->SetText(text);
    }
    s->CharCount = -1;
    // The string has replaced what the game's values wrote, so the remembered values are spoiled;
    // otherwise setting the same ones again would be skipped and the string would stay. For the
    // economy one field is enough, as all four must match for a skip.
    switch (panel)
    {
    case DeckSlot::SelectionPanel:
        _selectionValid = false;
        break;
    case DeckSlot::StarRank:
        _stars = std::numeric_limits<int32_t>::min();
        break;
    default:
        _ecoAlloy = std::numeric_limits<int32_t>::min();
        break;
    }
}

void DeckView::SetEconomy(int32_t alloy, int32_t incomeTenths, int32_t units, int32_t unitCap)
{
    if (alloy == _ecoAlloy && incomeTenths == _ecoIncome && units == _ecoUnits && unitCap == _ecoCap)
    {
        return;
    }
    _ecoAlloy = alloy;
    _ecoIncome = incomeTenths;
    _ecoUnits = units;
    _ecoCap = unitCap;
    if (Slot* s = Find(DeckSlot::Economy))
    {
        SetPanelChars(*s, DeckPanelText::Economy(s->Chars, alloy, incomeTenths, units, unitCap));
    }
}

void DeckView::SetSelection(const DeckSelectionPanel& selection)
{
    if (_selectionValid && selection.SameAs(_selection))
    {
        return;
    }
    _selection = selection;
    _selectionValid = true;
    if (Slot* s = Find(DeckSlot::SelectionPanel))
    {
        SetPanelChars(*s, DeckPanelText::Selection(s->Chars, selection));
    }
}

void DeckView::SetStars(int32_t stars)
{
    if (stars == _stars)
    {
        return;
    }
    _stars = stars;
    if (Slot* s = Find(DeckSlot::StarRank))
    {
        SetPanelChars(*s, DeckPanelText::Stars(s->Chars, stars));
    }
}

// --- Queries
// ------------------------------------------------------------------------------------------------

std::string_view DeckView::PanelText(DeckSlot panel) const noexcept
{
    const Slot* s = Find(panel);
    if (s == nullptr)
    {
        return {};
    }
    // Both answers are views into the slot's own storage, which the next write to the panel
    // changes, so a caller copies what it wants to keep.
    if (s->CharCount >= 0)
    {
        return {s->Chars.data(), static_cast<std::size_t>(s->CharCount)};
    }
    return s->TextCache;
}

int32_t DeckView::CameoCost(int32_t index) const noexcept
{
    const Slot* s = CameoSlot(index);
    // The lowest int marks a missing slot because a plain -1 could be a stored cost, where a
    // negative number means none is shown.
    return s != nullptr ? s->Cost : std::numeric_limits<int32_t>::min();
}

int32_t DeckView::CameoBadge(int32_t index) const noexcept
{
    const Slot* s = CameoSlot(index);
    return s != nullptr ? s->Badge : std::numeric_limits<int32_t>::min();
}

const ProgressRing* DeckView::CameoBadgeRing(int32_t index) const noexcept
{
    const Slot* s = CameoSlot(index);
    return s != nullptr ? s->BadgeRing.get() : nullptr;
}

// Hiding the cost does not clear its label, so the last number can still be read here;
// CameoCostShown tells whether its node is active.
std::string_view DeckView::CameoCostText(int32_t index) const noexcept
{
    const Slot* s = CameoSlot(index);
    return s != nullptr && s->CostText != nullptr ? std::string_view(s->CostText->Text())
                                                  : std::string_view();
}

bool DeckView::HasCameoCostText(int32_t index) const noexcept
{
    const Slot* s = CameoSlot(index);
    return s != nullptr && s->CostText != nullptr;
}

bool DeckView::CameoCostShown(int32_t index) const noexcept
{
    const Slot* s = CameoSlot(index);
    return s != nullptr && s->CostText != nullptr && s->CostText->Node().ActiveSelf();
}

} // namespace Duskvane::UI
