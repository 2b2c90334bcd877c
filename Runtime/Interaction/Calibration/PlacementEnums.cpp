/*
 * Gives readable names to the values of the placement's stage, action and pointer state, with one
 * switch for each enum and the number as the fallback.
 */
#include "Interaction/Calibration/PlacementEnums.h"

namespace Duskvane::Interaction
{

std::string ToString(PlacementStage value)
{
    // Each member returns from its own case and there is no default label, so a member added
    // without a case here prints as its number.
    switch (value)
    {
    case PlacementStage::Choose: return "Choose";
    case PlacementStage::Height: return "Height";
    case PlacementStage::Corners: return "Corners";
    case PlacementStage::Adjust: return "Adjust";
    }
    // Reached for a number cast to the enum that matches no member: 7 gives "7" instead of
    // failing.
    return std::to_string(static_cast<int32_t>(value));
}

std::string ToString(PlacementAction value)
{
    switch (value)
    {
    case PlacementAction::None: return "None";
    case PlacementAction::Manual: return "Manual";
    case PlacementAction::FindTable: return "FindTable";
    case PlacementAction::Undo: return "Undo";
    case PlacementAction::StartOver: return "StartOver";
    case PlacementAction::Confirm: return "Confirm";
    case PlacementAction::RotateLeft: return "RotateLeft";
    case PlacementAction::RotateRight: return "RotateRight";
    case PlacementAction::UseManualArea: return "UseManualArea";
    }
    return std::to_string(static_cast<int32_t>(value));
}

std::string ToString(PlacementPointerState value)
{
    switch (value)
    {
    case PlacementPointerState::Idle: return "Idle";
    case PlacementPointerState::Hover: return "Hover";
    case PlacementPointerState::Pressed: return "Pressed";
    case PlacementPointerState::Cancelled: return "Cancelled";
    case PlacementPointerState::Committed: return "Committed";
    case PlacementPointerState::Blocked: return "Blocked";
    }
    return std::to_string(static_cast<int32_t>(value));
}

} // namespace Duskvane::Interaction
