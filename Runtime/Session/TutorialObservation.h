#pragma once
// What the smaller product's tutorial sees of the game in one frame, filled by the caller from
// the battle, the command interpreter and the view.

#include <optional>
#include <string>

namespace Duskvane
{

struct TutorialObservation
{
    // The tutorial's unit exists.
    bool UnitAlive = false;
    // The tutorial's unit is selected.
    bool UnitSelected = false;
    // The command id of the unit's current order; absent when it has none.
    std::optional<std::string> UnitOrderCommandId;
    // The view has settled in the raised state.
    bool ViewRaised = false;
    // The view has settled flat on the table.
    bool ViewSurface = false;
    // The battle is won, the relay captured.
    bool RelayCaptured = false;
};

} // namespace Duskvane
