/*
 * Maps a rail rectangle, a dominant hand and a tuning to button rectangles that callers look up or
 * hit-test by page. The static tables tie button ids to slot numbers, and one shared array of slot
 * rectangles serves the pages, so pages differ in which ids fill the slots and not in where the
 * slots lie. An absent error text means a valid layout, and the queries for optional keys combine
 * that with the tuning's switches or with whether the keys were placed. Callers therefore check
 * IsValid first and read Error when it is false.
 */
#pragma once
// Where every button of the control rail lies on each of its six pages. The rail is a strip
// along the board's near edge; each page shows up to eight general buttons in eight fixed
// slots (one row, or two rows of four on a short rail), plus, on every page but Paused, the
// mode toggle at the dominant-hand end and, when enabled and when they fit, three view keys
// beside it. A layout never changes once built; a rail that cannot hold the buttons gives an
// invalid layout with its reason.

#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/TableRect.h"
#include "Interaction/Rail/RailButtonLayout.h"
#include "Interaction/Rail/RailPage.h"
#include "Interaction/Rail/RailTuning.h"
#include "View/ViewTarget.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::Interaction
{

// Keeps its geometry by value and shares only the tuning, so a layout, or a copy of it, does not
// need the board it came from to stay alive.
class RailLayout
{
public:
    struct SlotAssignment
    {
        // None marks an entry as empty, since the default slot 0 is a real slot.
        RailButtonId Id = RailButtonId::None;
        int Slot = 0;
    };

    // With the default tuning, eight of the narrowest buttons and seven gaps need 8 * 0.034 + 7 *
    // 0.006 = 0.314 m along the rail. Rows of four need only 4 * 0.034 + 3 * 0.006 = 0.154 m, but
    // two of them take 2 * 0.03 + 0.006 = 0.066 m of depth. Edge insets and the toggle come on
    // top.
    static constexpr int SlotCount = 8;
    static constexpr double Epsilon = 1e-9;
    // Negative, so it cannot collide with the general slots 0 to 7; GetSlotRect has no rectangle
    // for it.
    static constexpr int DiveStyleSlot = -4;

    // Slot 0 holds Pause in the tables of the five running pages and Resume in the paused ones, so
    // the halt key stays put as pages change.
    static constexpr std::array<SlotAssignment, 8> MainSlots{{{RailButtonId::Pause, 0},
                                                              {RailButtonId::Clear, 1},
                                                              {RailButtonId::Group, 2},
                                                              {RailButtonId::BuildMenu, 3},
                                                              {RailButtonId::ProduceMenu, 4},
                                                              {RailButtonId::RecallSkimmer, 5},
                                                              {RailButtonId::RecallBulwark, 6},
                                                              {RailButtonId::RecallLancer, 7}}};
    // Differs from MainSlots in slot 2 alone, where All replaces Group; a change to another slot
    // belongs in both tables.
    static constexpr std::array<SlotAssignment, 8> MainAllSlots{{{RailButtonId::Pause, 0},
                                                                 {RailButtonId::Clear, 1},
                                                                 {RailButtonId::All, 2},
                                                                 {RailButtonId::BuildMenu, 3},
                                                                 {RailButtonId::ProduceMenu, 4},
                                                                 {RailButtonId::RecallSkimmer, 5},
                                                                 {RailButtonId::RecallBulwark, 6},
                                                                 {RailButtonId::RecallLancer, 7}}};
    // Slots 3, 4 and 7 stay empty.
    static constexpr std::array<SlotAssignment, 5> BuildGroupSlots{{{RailButtonId::Pause, 0},
                                                                    {RailButtonId::Back, 1},
                                                                    {RailButtonId::Group, 2},
                                                                    {RailButtonId::BuildFoundry, 5},
                                                                    {RailButtonId::BuildExtractor, 6}}};
    // BuildGroupSlots without Group: slot 2 is left empty rather than closed up, which keeps the
    // two build keys in the same place in both tables.
    static constexpr std::array<SlotAssignment, 4> BuildSlots{{{RailButtonId::Pause, 0},
                                                               {RailButtonId::Back, 1},
                                                               {RailButtonId::BuildFoundry, 5},
                                                               {RailButtonId::BuildExtractor, 6}}};
    // The three unit keys take slots 5 to 7 in the order of the recall keys in MainSlots, so a
    // unit type keeps its place on both pages.
    static constexpr std::array<SlotAssignment, 8> ProduceSlots{{{RailButtonId::Pause, 0},
                                                                 {RailButtonId::Back, 1},
                                                                 {RailButtonId::Queue0, 2},
                                                                 {RailButtonId::Queue1, 3},
                                                                 {RailButtonId::Queue2, 4},
                                                                 {RailButtonId::ProduceSkimmer, 5},
                                                                 {RailButtonId::ProduceBulwark, 6},
                                                                 {RailButtonId::ProduceLancer, 7}}};
    // Slots 2 to 6 stay empty between Cancel and Confirm, which makes a slip from one to the other
    // unlikely.
    static constexpr std::array<SlotAssignment, 3> ModalSlots{
        {{RailButtonId::Pause, 0}, {RailButtonId::Cancel, 1}, {RailButtonId::Confirm, 7}}};
    // Slots 2 and 3 stay empty and separate Cancel from the candidates, which leaves room for four
    // of them.
    static constexpr std::array<SlotAssignment, 6> CandidateSlots{{{RailButtonId::Pause, 0},
                                                                   {RailButtonId::Cancel, 1},
                                                                   {RailButtonId::Candidate0, 4},
                                                                   {RailButtonId::Candidate1, 5},
                                                                   {RailButtonId::Candidate2, 6},
                                                                   {RailButtonId::Candidate3, 7}}};
    // Slots 1, 4 and 6 are the ones PausedSizeSlots gives to the size keys; the five buttons here
    // have the same slots in both tables.
    static constexpr std::array<SlotAssignment, 5> PausedSlots{{{RailButtonId::Resume, 0},
                                                                {RailButtonId::HeightDown, 2},
                                                                {RailButtonId::HeightUp, 3},
                                                                {RailButtonId::Restart, 5},
                                                                {RailButtonId::Recalibrate, 7}}};
    static constexpr std::array<SlotAssignment, 8> PausedSizeSlots{{{RailButtonId::Resume, 0},
                                                                    {RailButtonId::Size30, 1},
                                                                    {RailButtonId::HeightDown, 2},
                                                                    {RailButtonId::HeightUp, 3},
                                                                    {RailButtonId::Size40, 4},
                                                                    {RailButtonId::Restart, 5},
                                                                    {RailButtonId::Size50, 6},
                                                                    {RailButtonId::Recalibrate, 7}}};
    // PausedSizeSlots with slot 6 given to DiveStyle, so Size50 is not offered in this table.
    static constexpr std::array<SlotAssignment, 8> PausedCompactSlots{{{RailButtonId::Resume, 0},
                                                                       {RailButtonId::Size30, 1},
                                                                       {RailButtonId::HeightDown, 2},
                                                                       {RailButtonId::HeightUp, 3},
                                                                       {RailButtonId::Size40, 4},
                                                                       {RailButtonId::Restart, 5},
                                                                       {RailButtonId::DiveStyle, 6},
                                                                       {RailButtonId::Recalibrate, 7}}};
    // The order in which pages are built.
    static constexpr std::array<RailPage, 6> AllPages{RailPage::Main,  RailPage::Build,      RailPage::Produce,
                                                      RailPage::Modal, RailPage::Candidates, RailPage::Paused};

    // An absent tuning means a new default one. Never throws for a bad rail.
    RailLayout(const TableRect& railRect, Handedness dominantHand, std::shared_ptr<const RailTuning> tuning = nullptr);

    // The layout of the board's rail; raises an argument-null error naming "board" without one.
    static RailLayout ForBoard(const BoardLayout* board, Handedness dominantHand,
                               std::shared_ptr<const RailTuning> tuning = nullptr);
    // No board pointer is stored, so the answer can rest only on the values kept here and not on
    // which board object the layout was built from.
    bool IsFor(const BoardLayout* board) const noexcept;

    const TableRect& RailRect() const noexcept { return _railRect; }
    Handedness DominantHand() const noexcept { return _dominantHand; }
    // The tuning is shared, not copied, and the switch queries below read it on each call, so it
    // must stay unchanged while a layout holds it.
    const std::shared_ptr<const RailTuning>& Tuning() const noexcept { return _tuning; }
    bool IsValid() const noexcept { return !_error.has_value(); }
    const std::optional<std::string>& Error() const noexcept { return _error; }
    int Rows() const noexcept { return _rows; }
    double ButtonWidthM() const noexcept { return _buttonWidthM; }
    double ButtonDepthM() const noexcept { return _buttonDepthM; }
    const TableRect& ToggleRect() const noexcept { return _toggleRect; }
    bool HasViewKeys() const noexcept { return _hasViewKeys; }
    // The tuning is used without a null check, which relies on the constructor replacing an absent
    // one.
    bool HasSizeKeys() const noexcept { return _tuning->SizeKeys && IsValid(); }
    bool HasDiveStyleKey() const noexcept
    {
        // The key comes with the view keys, or without them on a valid compact rail. If
        // DiveStyleKey is on and the view keys did not fit on a valid rail, CompactMenus decides:
        // true gives the key, false does not.
        return _tuning->DiveStyleKey && (_hasViewKeys || (_tuning->CompactMenus && IsValid()));
    }
    bool HasAllKey() const noexcept { return _tuning->AllKey && IsValid(); }

    int GetButtonCount(RailPage page) const noexcept;
    // The index-th button of the page; an all-zero record outside the page's list.
    RailButtonLayout GetButton(RailPage page, int index) const noexcept;
    bool TryGetButton(RailPage page, RailButtonId id, RailButtonLayout& button) const noexcept;
    bool HasButton(RailPage page, RailButtonId id) const noexcept;
    RailButtonId GetButtonAtSlot(RailPage page, int slot) const noexcept;
    // The first button of the page whose rectangle holds the point, edges included.
    RailButtonId HitTest(RailPage page, const TablePoint& p) const noexcept;
    RailButtonId HitTest(RailPage page, double u, double v) const noexcept;
    // The slot's rectangle, all zero outside 0..7.
    TableRect GetSlotRect(int slot) const noexcept;
    bool TryGetViewKeyRect(RailButtonId id, TableRect& rect) const noexcept;

    // Looks at the page alone, so a true result says nothing about whether a given layout is
    // valid.
    static bool PageHasToggle(RailPage page) noexcept { return page != RailPage::Paused; }
    static bool IsViewKey(RailButtonId id) noexcept;
    static bool IsSizeKey(RailButtonId id) noexcept;
    static bool IsV3Key(RailButtonId id) noexcept;
    static View::ViewTarget ViewOf(RailButtonId id) noexcept;
    static int InchesOf(RailButtonId id) noexcept;
    // The base table of a page; raises an argument-out-of-range error naming "page" for a value
    // outside the six pages.
    static std::span<const SlotAssignment> Assignments(RailPage page);

    TableRect Mirror(const TableRect& r) const noexcept;
    // "38.5 mm": one decimal, halves to even.
    static std::string Mm(double metres);

private:
    // Uses the same type as _error, where no value means success and a text is the reason for an
    // invalid rail.
    std::optional<std::string> Compute();
    std::optional<std::string> LayoutSlots(double a, double b, double usableDepth, double vc);
    std::span<const SlotAssignment> TableFor(RailPage page) const;
    void BuildPage(RailPage page);

    TableRect _railRect;
    Handedness _dominantHand;
    std::shared_ptr<const RailTuning> _tuning;
    std::optional<std::string> _error;
    int _rows = 0;
    double _buttonWidthM = 0.0;
    double _buttonDepthM = 0.0;
    TableRect _toggleRect;
    bool _hasViewKeys = false;
    TableRect _viewScreenRect;
    TableRect _viewHoloRect;
    TableRect _viewDiveRect;
    // Zeroed at first, so a slot that was never laid out reads as an empty rectangle.
    std::array<TableRect, SlotCount> _slots{};
    // Six lists to go with the RailPage values 0 to 5; a new page needs this size, AllPages and
    // RailPageCount raised together.
    std::array<std::vector<RailButtonLayout>, 6> _pages;
};

} // namespace Duskvane::Interaction
