#pragma once
// What the default product's tutorial sees of the game in one frame: the time, the player's gaze
// and view, the selection, and running counts kept by the caller since the tutorial battle was
// built.

#include "Contracts/LogicalPoint.h"
#include "Session/TutorialEnumsV3.h"

#include <cstdint>

namespace Duskvane
{

struct TutorialObservationV3
{
    // A monotonic clock in milliseconds.
    int64_t NowMs = 0;
    // The player is looking at the battle screen.
    bool ScreenInView = false;
    // The centre of the map viewport.
    LogicalPoint ViewportCentre;
    // The view shown or being moved to, and whether the move has finished.
    TutorialView View = TutorialView::Screen;
    bool ViewSettled = false;
    // How many of the player's units are selected.
    int32_t SelectedUnits = 0;

    // --- Running counts since the tutorial battle was built -----------------------------------
    // Accepted move orders.
    int32_t MoveOrders = 0;
    // The player's Extractors standing.
    int32_t Extractors = 0;
    // Bulwarks queued.
    int32_t BulwarksQueued = 0;
    // Rally orders.
    int32_t RallyOrders = 0;
    // Orders to attack a structure.
    int32_t StructureAttackOrders = 0;
    // Enemy structures destroyed.
    int32_t EnemyStructuresDestroyed = 0;
};

} // namespace Duskvane
