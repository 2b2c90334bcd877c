#include "Session/SessionEnums.h"

#include "Contracts/Text.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace Duskvane
{

namespace
{

template <typename E, std::size_t N>
std::string NameOf(E value, const std::array<std::string_view, N>& names)
{
    const auto index = static_cast<std::size_t>(value);
    if (index < N)
    {
        return std::string(names[index]);
    }
    return IntegerText(static_cast<unsigned>(index));
}

} // namespace

std::string ToString(SessionStage value)
{
    static constexpr std::array<std::string_view, SessionStageCount> names = {
        "Boot", "AwaitingHands", "Calibrating", "Tutorial", "TutorialComplete", "Match", "Results",
    };
    return NameOf(value, names);
}

std::string ToString(SessionOverlay value)
{
    static constexpr std::array<std::string_view, SessionOverlayCount> names = {
        "None",
        "Paused",
        "Recovery",
        "DiagnosticPause",
    };
    return NameOf(value, names);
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
    return NameOf(value, names);
}

} // namespace Duskvane
