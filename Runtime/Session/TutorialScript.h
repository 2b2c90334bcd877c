#pragma once
// The step machine of the smaller product's tutorial: select the Skimmer, send it to a marked
// spot, raise the board while it moves, command it raised, flatten the board and capture the
// relay. Plain logic without a timer; the game feeds it one observation per frame and shows
// its prompt and highlight.

#include "Contracts/LogicalPoint.h"
#include "Session/TutorialEnums.h"
#include "Session/TutorialObservation.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Duskvane
{

class TutorialScript
{
public:
    // --- Construction -------------------------------------------------------------------------
    // The two marked spots and the relay stay fixed for the script's life.
    TutorialScript(LogicalPoint firstBeacon, LogicalPoint secondBeacon, LogicalPoint relayPoint) noexcept;

    // --- Stepping -----------------------------------------------------------------------------
    // Advances by at most one step; true when the step changed. A captured relay ends the
    // tutorial from any step.
    bool Observe(const TutorialObservation& observation);
    // Raises the step by one and answers true; at Complete it stays there and answers false.
    // Nothing in the game's flow calls it.
    bool Advance() noexcept;

    // --- State --------------------------------------------------------------------------------
    TutorialStep Step() const noexcept { return _step; }
    bool IsComplete() const noexcept { return _step == TutorialStep::Complete; }
    LogicalPoint FirstBeacon() const noexcept { return _firstBeacon; }
    LogicalPoint SecondBeacon() const noexcept { return _secondBeacon; }
    LogicalPoint RelayPoint() const noexcept { return _relayPoint; }
    // The relay was captured before the tutorial asked for it.
    bool CompletedEarly() const noexcept { return _completedEarly; }
    // The steps the early capture jumped over.
    int32_t StepsSkipped() const noexcept { return _stepsSkipped; }

    // --- What the card and the board show -----------------------------------------------------
    // The card text of the current step.
    std::string_view Prompt() const noexcept;
    // As Prompt, except that a step which needs the unit selected asks to select it again.
    std::string_view PromptFor(bool unitSelected) const noexcept;
    // The unit is not selected at a step that needs it selected (MoveToBeacon, CaptureRelay).
    bool NeedsReselect(bool unitSelected) const noexcept;
    TutorialHighlight Highlight() const noexcept;
    // The first beacon at MoveToBeacon, the second at CommandInRaised, else the relay.
    LogicalPoint HighlightPoint() const noexcept;

private:
    TutorialStep _step = TutorialStep::SelectUnit;
    LogicalPoint _firstBeacon;
    LogicalPoint _secondBeacon;
    LogicalPoint _relayPoint;
    bool _completedEarly = false;
    int32_t _stepsSkipped = 0;
    // The command id of the order that completed MoveToBeacon; the raised command must be a
    // different one.
    std::string _firstOrderCommandId;
};

} // namespace Duskvane
