/*
 * Moves a step value forward from per-frame observations and answers what to show for it. Observe
 * checks for a captured relay first and otherwise tests only the goal of the current step, so
 * goals met out of turn wait until their step comes. Two things outlive a step: the id of the
 * first order, which the raised command is compared with, and the early capture, which picks the
 * closing text. The prompt and highlight queries change nothing and can be called in any order
 * between observations.
 */
#include "Session/TutorialScript.h"

#include "Contracts/EnumNames.h"
#include "Contracts/Text.h"

#include <array>
#include <cstddef>

namespace Duskvane
{

namespace
{

constexpr int32_t StepValue(TutorialStep step) noexcept
{
    return static_cast<int32_t>(step);
}

} // namespace

std::string ToString(TutorialStep value)
{
    // The names stand in the order of the enumerators' values. A new step needs its name at the
    // same position; a missing one would leave an empty entry at the end of the array without a
    // compile error.
    static constexpr std::array<std::string_view, TutorialStepCount> names = {
        "SelectUnit", "MoveToBeacon", "RaiseWhileMoving", "CommandInRaised",
        "Flatten",    "CaptureRelay", "Complete",
    };
    return EnumName(value, names);
}

std::string ToString(TutorialHighlight value)
{
    static constexpr std::array<std::string_view, TutorialHighlightCount> names = {
        "None", "UnitMarker", "GroundPoint", "ModeButton", "Relay",
    };
    return EnumName(value, names);
}

TutorialScript::TutorialScript(LogicalPoint firstBeacon, LogicalPoint secondBeacon,
                               LogicalPoint relayPoint) noexcept
    : _firstBeacon(firstBeacon), _secondBeacon(secondBeacon), _relayPoint(relayPoint)
{
}

bool TutorialScript::Observe(const TutorialObservation& observation)
{
    if (_step == TutorialStep::Complete)
    {
        return false;
    }

    // Capturing the relay ends the tutorial wherever the player is in it.
    if (observation.RelayCaptured)
    {
        if (_step != TutorialStep::CaptureRelay)
        {
            _completedEarly = true;
            // Counts the current step and those after it up to, but not including, CaptureRelay. A
            // capture during RaiseWhileMoving gives 5 - 2 = 3: that step, CommandInRaised and
            // Flatten.
            _stepsSkipped = StepValue(TutorialStep::CaptureRelay) - StepValue(_step);
        }
        _step = TutorialStep::Complete;
        return true;
    }

    const TutorialStep before = _step;
    switch (_step)
    {
    case TutorialStep::SelectUnit:
        if (observation.UnitAlive && observation.UnitSelected)
        {
            _step = TutorialStep::MoveToBeacon;
        }
        break;
    case TutorialStep::MoveToBeacon:
        // Any standing order completes the step, wherever it leads; the beacon's position is not
        // compared. Its id is kept because the same order may still be standing at
        // CommandInRaised.
        if (observation.UnitOrderCommandId.has_value())
        {
            _firstOrderCommandId = *observation.UnitOrderCommandId;
            _step = TutorialStep::RaiseWhileMoving;
        }
        break;
    case TutorialStep::RaiseWhileMoving:
        if (observation.ViewRaised)
        {
            _step = TutorialStep::CommandInRaised;
        }
        break;
    case TutorialStep::CommandInRaised:
        // The order that started the run is still standing while the unit moves; only a new
        // one given in the raised view counts.
        if (observation.ViewRaised && observation.UnitOrderCommandId.has_value() &&
            CompareOrdinal(*observation.UnitOrderCommandId, _firstOrderCommandId) != 0)
        {
            _step = TutorialStep::Flatten;
        }
        break;
    case TutorialStep::Flatten:
        if (observation.ViewSurface)
        {
            _step = TutorialStep::CaptureRelay;
        }
        break;
    // Nothing to test here: the captured relay that ends this step was already handled above the
    // switch.
    case TutorialStep::CaptureRelay:
    case TutorialStep::Complete:
        break;
    }
    return _step != before;
}

bool TutorialScript::Advance() noexcept
{
    // Stepping past Complete would leave the enumeration.
    if (_step == TutorialStep::Complete)
    {
        return false;
    }
    // Relies on the steps having consecutive values: CaptureRelay is 5, so one more gives
    // Complete. The early-capture flag and the skipped count stay untouched.
    _step = static_cast<TutorialStep>(StepValue(_step) + 1);
    return true;
}

std::string_view TutorialScript::Prompt() const noexcept
{
    switch (_step)
    {
    case TutorialStep::SelectUnit:
        return "Tap the glowing ring under your Skimmer.";
    case TutorialStep::MoveToBeacon:
        return "Now tap the marked spot on the table to send it there.";
    case TutorialStep::RaiseWhileMoving:
        return "While it moves, hold RAISE until the ring fills, then let go.";
    case TutorialStep::CommandInRaised:
        return "Same battle, raised. Tap its ring on the table, then the new marked spot.";
    case TutorialStep::Flatten:
        return "Hold the button again to flatten the board.";
    case TutorialStep::CaptureRelay:
        return "Tap the relay to send it there, and hold it for 3 seconds.";
    case TutorialStep::Complete:
        break;
    }
    // Reached only at Complete. Both texts are literals, so the returned view stays valid after
    // the script is gone.
    return _completedEarly ? "Relay captured! (You can practise raising any time.)"
                           : "Relay captured! Objective complete.";
}

std::string_view TutorialScript::PromptFor(bool unitSelected) const noexcept
{
    // The two steps tested here must stay the same as in NeedsReselect, or the card and the
    // caller's reselect state would disagree.
    if (!unitSelected && _step == TutorialStep::MoveToBeacon)
    {
        return "Tap the ring under your Skimmer again, then the marked spot.";
    }
    if (!unitSelected && _step == TutorialStep::CaptureRelay)
    {
        return "Tap the ring under your Skimmer, then the relay.";
    }
    return Prompt();
}

bool TutorialScript::NeedsReselect(bool unitSelected) const noexcept
{
    return !unitSelected && (_step == TutorialStep::MoveToBeacon || _step == TutorialStep::CaptureRelay);
}

TutorialHighlight TutorialScript::Highlight() const noexcept
{
    switch (_step)
    {
    case TutorialStep::SelectUnit:
        return TutorialHighlight::UnitMarker;
    case TutorialStep::MoveToBeacon:
    case TutorialStep::CommandInRaised:
        return TutorialHighlight::GroundPoint;
    case TutorialStep::RaiseWhileMoving:
    case TutorialStep::Flatten:
        return TutorialHighlight::ModeButton;
    case TutorialStep::CaptureRelay:
        return TutorialHighlight::Relay;
    case TutorialStep::Complete:
        break;
    }
    return TutorialHighlight::None;
}

LogicalPoint TutorialScript::HighlightPoint() const noexcept
{
    switch (_step)
    {
    case TutorialStep::MoveToBeacon:
        return _firstBeacon;
    case TutorialStep::CommandInRaised:
        return _secondBeacon;
    // Steps that highlight the unit, the button or nothing also get the relay's point, so
    // Highlight decides whether the point means anything.
    default:
        return _relayPoint;
    }
}

} // namespace Duskvane
