/*
 * Gives the session's stages, overlays and signals their text, each through a constant table
 * handed to EnumName together with the value.
 */
#include "Session/SessionEnums.h"

#include "Contracts/EnumNames.h"
#include "Contracts/Text.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace Duskvane
{

std::string ToString(SessionStage value)
{
    // The names follow the numeric order of the enumerators and must be changed along with them.
    // The array size comes from the count constant: a surplus name does not compile, but a lacking
    // one silently leaves an empty entry at the end.
    static constexpr std::array<std::string_view, SessionStageCount> names = {
        "Boot", "AwaitingHands", "Calibrating", "Tutorial", "TutorialComplete", "Match", "Results",
    };
    return EnumName(value, names);
}

std::string ToString(SessionOverlay value)
{
    static constexpr std::array<std::string_view, SessionOverlayCount> names = {
        "None",
        "Paused",
        "Recovery",
        "DiagnosticPause",
    };
    return EnumName(value, names);
}

std::string ToString(SessionSignal value)
{
    static constexpr std::array<std::string_view, SessionSignalCount> names = {
        "HandsAvailable",
        "HandsLost",
        "HandsRecovered",
        "CalibrationAccepted",
        "RecalibrateRequested",
        "RecenterDetected",
        "TutorialObjectiveComplete",
        "ContinueToMatch",
        "SkipTutorial",
        "MatchEnded",
        "RestartConfirmed",
        "PauseRequested",
        "ResumeRequested",
        "FocusLost",
        "FocusRegained",
        "DiagnosticStall",
    };
    return EnumName(value, names);
}

} // namespace Duskvane
