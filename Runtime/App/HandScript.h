#pragma once
// A scripted timeline of both hands and of the headset's events, read from a small text file:
// the headless host plays it through the simulated hand-tracking service, and the tests use the
// same scripts. The file is never trusted: every problem is collected as one sentence with its
// line number, and a script with any problem holds nothing.
//
// The format (documented in the README):
//
//     duskvane-hands 1
//     # <seconds> <left|right> untracked
//     # <seconds> <left|right> tracked <joint> <x> <y> <z> ... [radius <metres>]
//     # <seconds> event <focus-lost|focus-gained|unmounted|mounted|recentred>
//     0.5 right tracked tip 0.10 0.80 0.40
//     2.0 right tracked tip 0.12 0.76 0.40 radius 0.008
//
// Positions are tracking-space metres. A tracked key needs the index fingertip ("tip" or
// "index-tip"); joints it leaves out stand where a relaxed pointing hand holds them relative to
// the fingertip. Between two tracked keys of a hand every joint moves linearly; an untracked
// key, and the last key of a hand, hold until the next one.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::App
{

// The nine joints a hand key carries, in this order.
enum class ScriptJoint : uint8_t
{
    Wrist = 0,
    Palm = 1,
    ThumbTip = 2,
    IndexProximal = 3,
    LittleProximal = 4,
    IndexTip = 5,
    MiddleTip = 6,
    RingTip = 7,
    LittleTip = 8,
};
constexpr int32_t ScriptJointCount = 9;

enum class ScriptHand : uint8_t
{
    Left = 0,
    Right = 1,
};

enum class ScriptEvent : uint8_t
{
    FocusLost = 0,
    FocusGained = 1,
    Unmounted = 2,
    Mounted = 3,
    Recentred = 4,
};

struct ScriptVector
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
};

// One hand at one moment.
struct HandKey
{
    double Time = 0.0;
    bool Tracked = false;
    std::array<ScriptVector, ScriptJointCount> Joints{};
    // The index fingertip's radius in metres, when given.
    std::optional<double> Radius;
};

struct EventKey
{
    double Time = 0.0;
    ScriptEvent Event = ScriptEvent::FocusLost;
};

class HandScript
{
public:
    static constexpr std::string_view Header = "duskvane-hands 1";
    // Bounds that keep a hostile file small and its numbers sane.
    static constexpr std::size_t MaxBytes = 4u * 1024u * 1024u;
    static constexpr std::size_t MaxLineLength = 1024;
    static constexpr std::size_t MaxKeys = 200000;
    static constexpr double MaxTimeSeconds = 86400.0;
    static constexpr double MaxCoordinateM = 100.0;
    static constexpr double MaxRadiusM = 0.05;
    // Most problems listed; the rest are counted in one last "... and N more".
    static constexpr std::size_t MaxReportedErrors = 100;

    // Reads a whole script. On any problem the answer holds no keys and Errors lists every
    // problem as "line N: message" (or a message about the whole file), in file order: the first
    // MaxReportedErrors of them, then "... and N more" when there are more.
    static HandScript Parse(std::string_view text);

    bool Ok() const noexcept { return _errors.empty(); }
    const std::vector<std::string>& Errors() const noexcept { return _errors; }
    const std::vector<HandKey>& Keys(ScriptHand hand) const noexcept { return _keys[static_cast<int>(hand)]; }
    const std::vector<EventKey>& Events() const noexcept { return _events; }
    // The time of the last key or event; 0 for an empty script.
    double Duration() const noexcept;

    // The hand at time t: untracked before its first key; between two tracked keys every joint
    // and the radius (when both keys give one) linear; otherwise the last key held.
    HandKey Sample(ScriptHand hand, double t) const noexcept;

    // The joints of a relaxed pointing hand whose index fingertip is at `tip`.
    static std::array<ScriptVector, ScriptJointCount> PointingHand(ScriptHand hand,
                                                                   const ScriptVector& tip) noexcept;

    static std::string_view JointName(ScriptJoint joint) noexcept;
    static std::string_view EventName(ScriptEvent event) noexcept;

private:
    std::vector<std::string> _errors;
    std::array<std::vector<HandKey>, 2> _keys;
    std::vector<EventKey> _events;
};

} // namespace Duskvane::App
