/*
 * Holds the names of the feedback kinds and turns a record into one debug line. The line starts
 * with the kind's name, and a switch on the kind then appends the fields worth reading for it.
 * Fields a branch does not print, such as Count, never reach the line.
 */
#include "Interaction/Command/InteractionFeedback.h"

#include "Contracts/EnumNames.h"
#include "Contracts/Text.h"

#include <array>
#include <string_view>
#include <utility>

namespace Duskvane::Interaction
{

namespace
{

// Indexed by the enum's number, so the order must match: BoxChanged is 21 and stands at index 21.
// A surplus name fails to compile, but a missing one compiles and leaves an empty name at the end.
constexpr std::array<std::string_view, FeedbackKindCount> KindNames{
    "Selected",          "Deselected",           "OrderIssued",           "Ambiguous",
    "Rejected",          "BuildPreviewChanged",  "LassoChanged",          "PageChanged",
    "HoldProgress",      "ToggleViewRequested",  "PauseRequested",        "ResumeRequested",
    "RestartRequested",  "RecalibrateRequested", "HeightAdjust",          "RearmRequired",
    "ViewRequested",     "ViewportJumpRequested", "VantageJumpRequested", "ScreenSizeRequested",
    "DiveStyleRequested", "BoxChanged",          "ViewportZoomRequested", "PowerTargetingChanged",
    "QuitRequested"};

} // namespace

std::string ToString(FeedbackKind value)
{
    return EnumName(value, KindNames);
}

InteractionFeedback::InteractionFeedback(FeedbackKind kind, double time, int32_t entityId, int32_t value,
                                         int32_t count, RailPage page, CommandAction action, EntityType structure,
                                         GridCell cell, LogicalPoint position, RejectReason reason,
                                         std::optional<std::string> commandId, std::optional<std::string> text)
    : Kind(kind), Time(time), EntityId(entityId), Value(value), Count(count), Page(page), Action(action),
      Structure(structure), Cell(cell), Position(position), Reason(reason), CommandId(std::move(commandId)),
      Text(std::move(text))
{
}

std::string InteractionFeedback::ToString() const
{
    // The qualifier is needed: inside this member, plain ToString finds the member itself and
    // hides the free functions.
    std::string text = Interaction::ToString(Kind);
    // Id 0 means no single entity, so nothing is added for it.
    const auto entity = [&] {
        if (EntityId != 0)
        {
            text += " e" + IntegerText(EntityId);
        }
    };
    switch (Kind)
    {
    case FeedbackKind::OrderIssued:
        text += " " + Duskvane::ToString(Action) + "#" + CommandId.value_or("");
        entity();
        break;
    case FeedbackKind::Rejected:
        text += " \"" + Text.value_or("") + "\"";
        if (Reason != RejectReason::None)
        {
            text += " " + Duskvane::ToString(Reason);
        }
        // Tests presence, not content, so an id that is present but empty still prints its # sign.
        if (CommandId)
        {
            text += " #" + *CommandId;
        }
        break;
    case FeedbackKind::BuildPreviewChanged:
        text += " " + Duskvane::ToString(Structure) + " [" + IntegerText(Cell.X) + "," + IntegerText(Cell.Z) + "] " +
                Duskvane::ToString(Reason);
        // The cell is printed either way; this mark tells the reader that its coordinates mean
        // nothing.
        if (Value == 0)
        {
            text += " (none)";
        }
        break;
    case FeedbackKind::PageChanged:
        text += " " + Interaction::ToString(Page);
        break;
    default:
        // Zero is left out, so selecting the one unit 7 reads "Selected 1 e7", while a record with
        // no value or entity is the bare name.
        if (Value != 0)
        {
            text += " " + IntegerText(Value);
        }
        entity();
        break;
    }
    return text;
}

} // namespace Duskvane::Interaction
