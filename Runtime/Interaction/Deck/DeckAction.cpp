/*
 * Builds the action values for deck keys, one factory for each kind. Every factory starts from
 * Make, which sets the kind and key on a default action, and then fills in just the fields that
 * kind uses. The factories check none of their arguments, so ids, pages and steps arrive in the
 * action as the caller gave them.
 */
#include "Interaction/Deck/DeckAction.h"

#include "Contracts/EnumNames.h"

#include <array>

namespace Duskvane::Interaction
{

namespace
{

// Indexed by the enumerator's value, None at 0 to Resume at 12. Leaving a name out while the size
// stays 13 would still compile, with an empty last entry.
constexpr std::array<std::string_view, 13> KindNames{"None",     "Refused",     "SwitchTab", "Page",   "BeginBuild",
                                                     "Produce",  "UsePower",    "JumpToAlert", "SelectAll", "Zoom",
                                                     "View",     "Pause",       "Resume"};

DeckAction Make(DeckActionKind kind, DeckKey key) noexcept
{
    // Default member values cover what a factory leaves unset, so a Page action has ActorId 0 and
    // no reason.
    DeckAction action;
    action.Kind = kind;
    action.Key = key;
    return action;
}

} // namespace

std::string ToString(DeckActionKind value)
{
    return EnumName(value, KindNames);
}

DeckAction DeckAction::Nothing(DeckKey key) noexcept
{
    return Make(DeckActionKind::None, key);
}

DeckAction DeckAction::Refuse(DeckKey key, std::optional<std::string_view> reason, DeckBlock block,
                              EntityType type) noexcept
{
    DeckAction a = Make(DeckActionKind::Refused, key);
    // Only a view is stored, so the text behind the reason must outlive the action and its copies.
    a.Reason = reason;
    a.Block = block;
    a.Type = type;
    return a;
}

DeckAction DeckAction::SwitchTo(DeckKey key, DeckTab tab) noexcept
{
    DeckAction a = Make(DeckActionKind::SwitchTab, key);
    a.Tab = tab;
    return a;
}

DeckAction DeckAction::PageTo(DeckKey key, int32_t page) noexcept
{
    DeckAction a = Make(DeckActionKind::Page, key);
    a.Value = page;
    return a;
}

DeckAction DeckAction::Build(DeckKey key, EntityType structure, int32_t builderId, RailButtonId rail) noexcept
{
    DeckAction a = Make(DeckActionKind::BeginBuild, key);
    a.Type = structure;
    // Read back through BuilderId, which answers only for this kind.
    a.ActorId = builderId;
    a.Rail = rail;
    return a;
}

DeckAction DeckAction::ProduceAt(DeckKey key, EntityType unit, int32_t producerId, RailButtonId rail) noexcept
{
    DeckAction a = Make(DeckActionKind::Produce, key);
    a.Type = unit;
    // The tab is fixed for production, while Build keeps the default Base.
    a.Tab = DeckTab::Army;
    a.ActorId = producerId;
    a.Rail = rail;
    return a;
}

DeckAction DeckAction::PowerKey(DeckKey key, int32_t slot, DeckPower power) noexcept
{
    DeckAction a = Make(DeckActionKind::UsePower, key);
    // The slot shares Value with the page and the zoom step: a Value of 2 is slot 2 here but page
    // 2 in a Page action.
    a.Value = slot;
    a.Power = power;
    return a;
}

DeckAction DeckAction::Jump(DeckKey key, LogicalPoint point) noexcept
{
    DeckAction a = Make(DeckActionKind::JumpToAlert, key);
    a.Point = point;
    return a;
}

DeckAction DeckAction::All(DeckKey key) noexcept
{
    return Make(DeckActionKind::SelectAll, key);
}

DeckAction DeckAction::ZoomBy(DeckKey key, int32_t step) noexcept
{
    DeckAction a = Make(DeckActionKind::Zoom, key);
    a.Value = step;
    return a;
}

DeckAction DeckAction::ViewKey(DeckKey key, View::ViewTarget view, RailButtonId rail) noexcept
{
    DeckAction a = Make(DeckActionKind::View, key);
    a.View = view;
    a.Rail = rail;
    return a;
}

DeckAction DeckAction::PauseKey(DeckKey key) noexcept
{
    DeckAction a = Make(DeckActionKind::Pause, key);
    // Set here, not passed in, since a pause key has a single matching rail button.
    a.Rail = RailButtonId::Pause;
    return a;
}

DeckAction DeckAction::ResumeKey(DeckKey key) noexcept
{
    DeckAction a = Make(DeckActionKind::Resume, key);
    a.Rail = RailButtonId::Resume;
    return a;
}

std::string DeckAction::ToString() const
{
    if (Kind == DeckActionKind::Refused)
    {
        // The reason is optional, so value_or avoids reading an unset one, and the view must
        // become a std::string before it can be joined with +.
        return "Refused(" + Interaction::ToString(Key) + ": " + std::string(Reason.value_or("")) + ")";
    }
    return Interaction::ToString(Kind) + "(" + Interaction::ToString(Key) + ")";
}

} // namespace Duskvane::Interaction
