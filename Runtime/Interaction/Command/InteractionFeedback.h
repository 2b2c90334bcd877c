#pragma once
// One record of what the interpreter did or wants done this frame. Every record carries Time;
// the fields a kind does not use stay zero, None, Main or absent:
//   Selected: EntityId (the one selected id, else 0), Value (number selected)
//   Deselected: Count (ids removed); after an automatic prune also EntityId and Value
//   OrderIssued: EntityId (subject), Value (unit count), Action, Structure, Cell, Position, CommandId
//   Ambiguous: Value (candidates offered), Count (accepted targets under the finger)
//   Rejected: Text, and Reason, CommandId, Action where they apply
//   BuildPreviewChanged: Count (placement open), Value (has a cell), Structure, Cell and Reason
//   LassoChanged: Value (points), Count (own units inside the closed loop)
//   PageChanged: Page; HoldProgress: Value (permille)
//   ToggleViewRequested: Value (1: the interpreter started the change itself)
//   HeightAdjust: Value (+1 or -1); ViewRequested: Value (ViewTarget), Count (1: started itself)
//   ViewportJumpRequested: Position, Value (milliseconds), Count (1: already moved)
//   VantageJumpRequested: Position; ScreenSizeRequested: Value (inches)
//   BoxChanged: Value (1 while shown); ViewportZoomRequested: Count and Value (zoom x 1000 or +-1)
//   PowerTargetingChanged: Value (PowerKind) and Count (deck slot), all zero on leaving

#include "Contracts/Enums.h"
#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"
#include "Interaction/Command/FeedbackKind.h"
#include "Interaction/Rail/RailPage.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Duskvane::Interaction
{

struct InteractionFeedback
{
    FeedbackKind Kind = FeedbackKind::Selected;
    double Time = 0.0;
    int32_t EntityId = 0;
    int32_t Value = 0;
    int32_t Count = 0;
    RailPage Page = RailPage::Main;
    CommandAction Action{};
    EntityType Structure{};
    GridCell Cell;
    LogicalPoint Position;
    RejectReason Reason = RejectReason::None;
    std::optional<std::string> CommandId;
    std::optional<std::string> Text;

    InteractionFeedback() = default;
    InteractionFeedback(FeedbackKind kind, double time, int32_t entityId, int32_t value, int32_t count, RailPage page,
                        CommandAction action, EntityType structure, GridCell cell, LogicalPoint position,
                        RejectReason reason, std::optional<std::string> commandId, std::optional<std::string> text);

    // One debug line for the host's order log, beginning with the kind's name.
    std::string ToString() const;
};

} // namespace Duskvane::Interaction
