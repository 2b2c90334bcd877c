/*
 * Works out where every rail button lies and answers lookups and hit tests from the result. The
 * constructor runs Compute once, which checks the tuning and the rectangle, places the toggle,
 * view keys and eight slots for the right hand, mirrors them for the left, and then copies the
 * rectangles into one button list per page. A failure is kept as text in the error field, and the
 * page lists then stay empty, so lookups find nothing. Queries read only these finished lists and
 * rectangles.
 */
#include "Interaction/Rail/RailLayout.h"

#include "Contracts/Errors.h"
#include "Contracts/Text.h"
#include "Interaction/Geometry/MillimetreText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Duskvane::Interaction
{

namespace
{

// The 0.03 m least view-key width, less a tolerance.
constexpr double ViewKeyWidthFloorM = 0.029999999;

} // namespace

RailLayout::RailLayout(const TableRect& railRect, Handedness dominantHand, std::shared_ptr<const RailTuning> tuning)
    : _railRect(railRect), _dominantHand(dominantHand),
      _tuning(tuning ? std::move(tuning) : std::make_shared<const RailTuning>())
{
    // Compute reads the rectangle, hand and tuning, so it has to wait until all three are set. A
    // null tuning has been replaced by a default one by then.
    _error = Compute();
}

RailLayout RailLayout::ForBoard(const BoardLayout* board, Handedness dominantHand,
                                std::shared_ptr<const RailTuning> tuning)
{
    if (board == nullptr)
    {
        throw ArgumentNullError("board");
    }
    return RailLayout(board->RailRect(), dominantHand, std::move(tuning));
}

bool RailLayout::IsFor(const BoardLayout* board) const noexcept
{
    if (board == nullptr)
    {
        return false;
    }
    const TableRect r = board->RailRect();
    // Exact comparison works because ForBoard stores the board's rectangle unchanged. Neither the
    // hand nor the tuning is compared.
    return r.MinU == _railRect.MinU && r.MinV == _railRect.MinV && r.MaxU == _railRect.MaxU &&
           r.MaxV == _railRect.MaxV;
}

int RailLayout::GetButtonCount(RailPage page) const noexcept
{
    const auto i = static_cast<size_t>(page);
    // An undefined page value counts as having no buttons, which keeps the loops below from
    // indexing past the page array.
    return i < _pages.size() ? static_cast<int>(_pages[i].size()) : 0;
}

RailButtonLayout RailLayout::GetButton(RailPage page, int index) const noexcept
{
    if (index < 0 || index >= GetButtonCount(page))
    {
        // The default button has the id None and a zero rectangle, so an index out of range does
        // not raise.
        return {};
    }
    return _pages[static_cast<size_t>(page)][static_cast<size_t>(index)];
}

bool RailLayout::TryGetButton(RailPage page, RailButtonId id, RailButtonLayout& button) const noexcept
{
    const int count = GetButtonCount(page);
    for (int i = 0; i < count; ++i)
    {
        const RailButtonLayout& b = _pages[static_cast<size_t>(page)][static_cast<size_t>(i)];
        if (b.Id == id)
        {
            button = b;
            return true;
        }
    }
    // A miss overwrites whatever the caller had in the button.
    button = {};
    return false;
}

bool RailLayout::HasButton(RailPage page, RailButtonId id) const noexcept
{
    RailButtonLayout button;
    return TryGetButton(page, id, button);
}

RailButtonId RailLayout::GetButtonAtSlot(RailPage page, int slot) const noexcept
{
    const int count = GetButtonCount(page);
    for (int i = 0; i < count; ++i)
    {
        const RailButtonLayout& b = _pages[static_cast<size_t>(page)][static_cast<size_t>(i)];
        if (b.Slot == slot)
        {
            return b.Id;
        }
    }
    return RailButtonId::None;
}

RailButtonId RailLayout::HitTest(RailPage page, const TablePoint& p) const noexcept
{
    const int count = GetButtonCount(page);
    // The first match in list order wins. Edges are included, so a point on an edge shared by two
    // buttons goes to the one added earlier by BuildPage.
    for (int i = 0; i < count; ++i)
    {
        const RailButtonLayout& b = _pages[static_cast<size_t>(page)][static_cast<size_t>(i)];
        if (b.Contains(p))
        {
            return b.Id;
        }
    }
    return RailButtonId::None;
}

RailButtonId RailLayout::HitTest(RailPage page, double u, double v) const noexcept
{
    return HitTest(page, TablePoint(u, v));
}

TableRect RailLayout::GetSlotRect(int slot) const noexcept
{
    return slot >= 0 && slot < SlotCount ? _slots[static_cast<size_t>(slot)] : TableRect{};
}

bool RailLayout::TryGetViewKeyRect(RailButtonId id, TableRect& rect) const noexcept
{
    rect = {};
    // The view key rectangles are computed even when the keys had to be dropped, so this flag
    // decides whether they may be handed out.
    if (!_hasViewKeys)
    {
        return false;
    }
    switch (id)
    {
    case RailButtonId::ViewScreen:
        rect = _viewScreenRect;
        return true;
    case RailButtonId::ViewHolo:
        rect = _viewHoloRect;
        return true;
    case RailButtonId::ViewDive:
        rect = _viewDiveRect;
        return true;
    default:
        return false;
    }
}

bool RailLayout::IsViewKey(RailButtonId id) noexcept
{
    return id == RailButtonId::ViewScreen || id == RailButtonId::ViewHolo || id == RailButtonId::ViewDive;
}

bool RailLayout::IsSizeKey(RailButtonId id) noexcept
{
    return id == RailButtonId::Size30 || id == RailButtonId::Size40 || id == RailButtonId::Size50;
}

bool RailLayout::IsV3Key(RailButtonId id) noexcept
{
    // A range test on the enum values 30 to 38, so it relies on their numbering staying
    // contiguous.
    return id >= RailButtonId::ViewScreen && id <= RailButtonId::Quit;
}

View::ViewTarget RailLayout::ViewOf(RailButtonId id) noexcept
{
    switch (id)
    {
    case RailButtonId::ViewHolo:
        return View::ViewTarget::Holo;
    case RailButtonId::ViewDive:
        return View::ViewTarget::Dive;
    // Other ids also give Screen; IsViewKey tells a real ViewScreen key from them.
    default:
        return View::ViewTarget::Screen;
    }
}

int RailLayout::InchesOf(RailButtonId id) noexcept
{
    switch (id)
    {
    case RailButtonId::Size30:
        return 30;
    case RailButtonId::Size40:
        return 40;
    case RailButtonId::Size50:
        return 50;
    default:
        return 0;
    }
}

// The basic table of each page, without regard to the tuning; TableFor picks the variants and
// falls back to this one.
std::span<const RailLayout::SlotAssignment> RailLayout::Assignments(RailPage page)
{
    switch (page)
    {
    case RailPage::Main:
        return MainSlots;
    case RailPage::Build:
        return BuildSlots;
    case RailPage::Produce:
        return ProduceSlots;
    case RailPage::Modal:
        return ModalSlots;
    case RailPage::Candidates:
        return CandidateSlots;
    case RailPage::Paused:
        return PausedSlots;
    }
    throw ArgumentOutOfRangeError("page", "Specified argument was out of the range of valid values. Actual value was " +
                                              IntegerText(static_cast<int>(page)) + ".");
}

TableRect RailLayout::Mirror(const TableRect& r) const noexcept
{
    if (_dominantHand != Handedness::Left)
    {
        return r;
    }
    // Reflects about the middle of the rail. On a rail from 0 to 1, a rectangle at 0.93..0.99
    // moves to 0.01..0.07; the old maximum becomes the new minimum, so the result is not inverted.
    const double sum = _railRect.MinU + _railRect.MaxU;
    return {sum - r.MaxU, r.MinV, sum - r.MinU, r.MaxV};
}

std::string RailLayout::Mm(double metres)
{
    return MillimetreText(metres);
}

std::optional<std::string> RailLayout::Compute()
{
    const RailTuning& t = *_tuning;
    // Each condition states what must hold, so a NaN in any of these values fails it. Spacing may
    // not exceed the toggle clearance.
    bool tuningOk = t.ButtonMinWidthM > 0.0 && t.ButtonMinDepthM > 0.0 && t.SpacingM >= 0.0 && t.ToggleSizeM > 0.0 &&
                    t.SpacingM <= t.ToggleClearanceM && t.EdgeInsetM >= 0.0 && t.ButtonMinWidthM <= t.ButtonMaxWidthM &&
                    t.ButtonMinDepthM <= t.ButtonMaxDepthM;
    if (t.ViewKeys)
    {
        tuningOk = tuningOk && t.ViewKeyWidthM >= ViewKeyWidthFloorM && t.ViewKeyDepthM >= t.ButtonMinDepthM - Epsilon &&
                   std::isfinite(t.ViewKeyWidthM) && std::isfinite(t.ViewKeyDepthM);
    }
    if (!tuningOk)
    {
        return "invalid rail tuning";
    }
    const TableRect& r = _railRect;
    // Negated comparisons reject NaN sizes along with zero and inverted ones.
    if (!r.Center().IsFinite() || !(r.SizeU() > 0.0) || !(r.SizeV() > 0.0))
    {
        return "rail rectangle must be finite and non-empty";
    }
    const double usable = r.SizeV() - 2.0 * t.EdgeInsetM;
    if (usable < t.ToggleSizeM - Epsilon || usable < t.ButtonMinDepthM - Epsilon)
    {
        return "rail too shallow: " + Mm(r.SizeV()) + " deep";
    }

    // Right-handed positions along u; the toggle sits at the MaxU end.
    const double d = t.EdgeInsetM;
    const double e = t.ToggleSizeM;
    const double j = t.ToggleClearanceM;
    const double w = t.ViewKeyWidthM;
    // With MaxU 1.0, inset 0.01, toggle 0.06, clearance 0.01 and key width 0.03, the toggle takes
    // 0.93..0.99, Dive 0.89..0.92, Holo 0.85..0.88 and Screen 0.81..0.84.
    const double h = r.MaxU - d - e;
    const double vc = (r.MinV + r.MaxV) / 2.0;
    _toggleRect = {h, vc - e / 2.0, r.MaxU - d, vc + e / 2.0};
    const double k = std::min(t.ViewKeyDepthM, usable);
    _viewDiveRect = {h - j - w, vc - k / 2.0, h - j, vc + k / 2.0};
    _viewHoloRect = {h - 2.0 * j - 2.0 * w, vc - k / 2.0, h - 2.0 * j - w, vc + k / 2.0};
    _viewScreenRect = {h - 3.0 * j - 3.0 * w, vc - k / 2.0, h - 3.0 * j - 2.0 * w, vc + k / 2.0};

    std::optional<std::string> failure;
    _hasViewKeys = false;
    if (t.ViewKeys)
    {
        // The slots first get the strip that ends one clearance before the Screen key.
        failure = LayoutSlots(r.MinU + d, _viewScreenRect.MinU - j, usable, vc);
        _hasViewKeys = !failure;
    }
    if (!_hasViewKeys)
    {
        // If they do not fit, the view keys are given up and the slots may run up to the toggle.
        // Only a failure of this second try is reported; the first one wrote no slots.
        failure = LayoutSlots(r.MinU + d, h - j, usable, vc);
        if (failure)
        {
            return failure;
        }
    }

    // Mirroring has to come before the pages are built, because BuildPage copies the rectangles.
    for (TableRect& slot : _slots)
    {
        slot = Mirror(slot);
    }
    _toggleRect = Mirror(_toggleRect);
    _viewDiveRect = Mirror(_viewDiveRect);
    _viewHoloRect = Mirror(_viewHoloRect);
    _viewScreenRect = Mirror(_viewScreenRect);

    for (const RailPage page : AllPages)
    {
        BuildPage(page);
    }
    return std::nullopt;
}

std::optional<std::string> RailLayout::LayoutSlots(double a, double b, double usableDepth, double vc)
{
    const RailTuning& t = *_tuning;
    const double s = b - a;
    const double g = t.SpacingM;
    int perRow = 8;
    // Eight buttons in a row have seven gaps. A strip of 0.47 with 0.01 spacing gives (0.47 -
    // 0.07) / 8 = 0.05 each.
    double w = (s - 7.0 * g) / 8.0;
    double d = std::min(usableDepth, t.ButtonMaxDepthM);
    if (w < t.ButtonMinWidthM - Epsilon)
    {
        // Two rows of four: the same strip now gives (0.47 - 0.03) / 4 = 0.11 each, while the
        // depth is shared by two rows and one gap.
        perRow = 4;
        w = (s - 3.0 * g) / 4.0;
        d = std::min((usableDepth - g) / 2.0, t.ButtonMaxDepthM);
        if (d < t.ButtonMinDepthM - Epsilon)
        {
            // The edge insets are given up before the rail is called too small.
            d = std::min((_railRect.SizeV() - g) / 2.0, t.ButtonMaxDepthM);
        }
        // A strip with b below a also ends here, since its width is negative. Nothing has been
        // stored yet, so the caller can try again.
        if (w < t.ButtonMinWidthM - Epsilon || d < t.ButtonMinDepthM - Epsilon)
        {
            return "rail too small: " + Mm(_railRect.SizeU()) + " x " + Mm(_railRect.SizeV()) + " cannot hold " + "8" +
                   " buttons of at least " + Mm(t.ButtonMinWidthM) + " x " + Mm(t.ButtonMinDepthM);
        }
    }
    w = std::min(w, t.ButtonMaxWidthM);
    // Centres the row once the width is capped. With s = 0.47, four buttons of 0.08 and three gaps
    // of 0.01 take 0.35, so 0.06 is left free at each end.
    const double u0 = a + (s - (perRow * w + (perRow - 1) * g)) / 2.0;
    for (int i = 0; i < SlotCount; ++i)
    {
        const double u = u0 + (w + g) * (i % perRow);
        if (perRow == 8)
        {
            _slots[static_cast<size_t>(i)] = {u, vc - d / 2.0, u + w, vc + d / 2.0};
        }
        else if (i < 4)
        {
            // Slots 0 to 3 form the row on the larger V side, half a gap from the centre line, and
            // 4 to 7 the row below it. Slot 5 sits in column 1.
            _slots[static_cast<size_t>(i)] = {u, vc + g / 2.0, u + w, vc + g / 2.0 + d};
        }
        else
        {
            _slots[static_cast<size_t>(i)] = {u, vc - g / 2.0 - d, u + w, vc - g / 2.0};
        }
    }
    _rows = perRow == 8 ? 1 : 2;
    _buttonWidthM = w;
    _buttonDepthM = d;
    return std::nullopt;
}

std::span<const RailLayout::SlotAssignment> RailLayout::TableFor(RailPage page) const
{
    const RailTuning& t = *_tuning;
    switch (page)
    {
    case RailPage::Paused:
        // The compact table needs both options and takes precedence over the size keys.
        if (t.CompactMenus && t.DiveStyleKey)
        {
            return PausedCompactSlots;
        }
        return t.SizeKeys ? std::span<const SlotAssignment>(PausedSizeSlots) : std::span<const SlotAssignment>(PausedSlots);
    case RailPage::Main:
        return t.AllKey ? std::span<const SlotAssignment>(MainAllSlots) : std::span<const SlotAssignment>(MainSlots);
    case RailPage::Build:
        return t.AllKey ? std::span<const SlotAssignment>(BuildGroupSlots) : std::span<const SlotAssignment>(BuildSlots);
    default:
        return Assignments(page);
    }
}

void RailLayout::BuildPage(RailPage page)
{
    const RailTuning& t = *_tuning;
    std::vector<RailButtonLayout>& list = _pages[static_cast<size_t>(page)];
    // Entries are appended without clearing the list, so this must run only once per page.
    for (const SlotAssignment& entry : TableFor(page))
    {
        list.push_back({entry.Id, _slots[static_cast<size_t>(entry.Slot)], entry.Slot});
    }
    // Pages with the toggle stop here; the other pages reuse the places of the toggle and the Dive
    // key for Quit and DiveStyle.
    if (PageHasToggle(page))
    {
        list.push_back({RailButtonId::ModeToggle, _toggleRect, RailButtonLayout::ToggleSlot});
        if (_hasViewKeys)
        {
            list.push_back({RailButtonId::ViewScreen, _viewScreenRect, RailButtonLayout::ViewScreenSlot});
            list.push_back({RailButtonId::ViewHolo, _viewHoloRect, RailButtonLayout::ViewHoloSlot});
            list.push_back({RailButtonId::ViewDive, _viewDiveRect, RailButtonLayout::ViewDiveSlot});
        }
        return;
    }
    // Without view keys the slots may reach into the Dive key's place, so DiveStyle is added only
    // when that place was kept free.
    if (_hasViewKeys && t.DiveStyleKey && !t.CompactMenus)
    {
        list.push_back({RailButtonId::DiveStyle, _viewDiveRect, DiveStyleSlot});
    }
    if (t.QuitKey)
    {
        // The toggle's place lies outside the slot strip in both layouts. Quit also takes its slot
        // number, so GetButtonAtSlot with ToggleSlot returns Quit on these pages.
        list.push_back({RailButtonId::Quit, _toggleRect, RailButtonLayout::ToggleSlot});
    }
}

} // namespace Duskvane::Interaction
