#pragma once
// What an interpreter feedback record reports. The table of the fields each kind fills lives
// with InteractionFeedback.

#include <cstdint>
#include <string>

namespace Duskvane::Interaction
{

enum class FeedbackKind : uint8_t
{
    Selected = 0,
    Deselected = 1,
    OrderIssued = 2,
    Ambiguous = 3,
    Rejected = 4,
    BuildPreviewChanged = 5,
    LassoChanged = 6,
    PageChanged = 7,
    HoldProgress = 8,
    ToggleViewRequested = 9,
    PauseRequested = 10,
    ResumeRequested = 11,
    RestartRequested = 12,
    RecalibrateRequested = 13,
    HeightAdjust = 14,
    RearmRequired = 15,
    ViewRequested = 16,
    ViewportJumpRequested = 17,
    VantageJumpRequested = 18,
    ScreenSizeRequested = 19,
    DiveStyleRequested = 20,
    BoxChanged = 21,
    ViewportZoomRequested = 22,
    PowerTargetingChanged = 23,
    QuitRequested = 24,
};
constexpr int FeedbackKindCount = 25;
constexpr bool IsDefined(FeedbackKind value) noexcept
{
    return static_cast<int>(value) < FeedbackKindCount;
}

// The member's name, or the decimal value for anything else.
std::string ToString(FeedbackKind value);

} // namespace Duskvane::Interaction
