#pragma once
// The four-corner table placement's stages, its panel buttons and the looks of its pointer.

#include <cstdint>
#include <string>

namespace Duskvane::Interaction
{

// No transition enters Height; a stage below Corners counts as Choose.
enum class PlacementStage : int32_t
{
    Choose = 0,
    Height = 1,
    Corners = 2,
    Adjust = 3,
};

// The panel buttons; button i performs action i + 1.
enum class PlacementAction : int32_t
{
    None = 0,
    Manual = 1,
    FindTable = 2,
    Undo = 3,
    StartOver = 4,
    Confirm = 5,
    RotateLeft = 6,
    RotateRight = 7,
    UseManualArea = 8,
};

enum class PlacementPointerState : int32_t
{
    Idle = 0,
    Hover = 1,
    Pressed = 2,
    Cancelled = 3,
    Committed = 4,
    Blocked = 5,
};

// The member's name, or the decimal value for anything else.
std::string ToString(PlacementStage value);
std::string ToString(PlacementAction value);
std::string ToString(PlacementPointerState value);

} // namespace Duskvane::Interaction
