#pragma once
// The fade that hides a DIVE vantage move: the view fades to covered in 0.1 s, the viewport jumps
// while covered, the dive rig relatches on a later frame and the view fades back in 0.1 s. It
// gives up when DIVE stops being at rest or the cover lasts more than 0.5 s, fading out from the
// level it had reached. Time is passed in (unscaled seconds); no engine.

#include <cstdint>
#include <string>

namespace Duskvane::App
{

enum class VantageBlinkPhase : uint8_t
{
    Idle = 0,
    FadeIn = 1,
    Covered = 2,
    FadeOut = 3,
};

// What a tick asks of the caller.
enum class VantageBlinkAction : uint8_t
{
    None = 0,
    Jump = 1, // move the viewport now: the view is covered
};

std::string ToString(VantageBlinkPhase value);
std::string ToString(VantageBlinkAction value);

class VantageBlink
{
public:
    static constexpr double FadeSeconds = 0.1;
    static constexpr double TotalSeconds = 0.2;
    static constexpr double MaxCoveredSeconds = 0.5;

    // --- Driving ---------------------------------------------------------------------------------
    // Asks for a jump to (x, z), logical metres. False for a non-finite point, while fading out,
    // or once this cover's jump was made; a request during the fade-in only moves the target.
    bool Request(double x, double z, double now);
    // Once per frame; atRest is DIVE fully dived, still and latched.
    VantageBlinkAction Tick(double now, bool atRest);
    // The viewport has moved.
    void Jumped();
    // The rig has relatched: the fade-out starts.
    void Relatched(double now);
    // Gives up: counted, and the fade-out continues from the level reached.
    void Cancel(double now);
    // Fades out from a given level, without counting a cancel.
    void BeginFadeOut(double now, double level);
    void Reset() noexcept;

    // How covered the view is, 0..1 (a non-finite time reads as the running fade's start).
    double Fade(double now) const;

    // --- State -----------------------------------------------------------------------------------
    VantageBlinkPhase Phase() const noexcept { return _phase; }
    bool IsRunning() const noexcept { return _phase != VantageBlinkPhase::Idle; }
    bool AwaitingRelatch() const noexcept { return _phase == VantageBlinkPhase::Covered && _jumped; }
    int32_t Requests() const noexcept { return _requests; }
    int32_t Jumps() const noexcept { return _jumps; }
    int32_t Cancels() const noexcept { return _cancels; }
    double TargetX = 0.0;
    double TargetZ = 0.0;

    // --- Shapes ----------------------------------------------------------------------------------
    // u*u*(3 - 2u) of u clamped to [0, 1]; 0 unless u > 0.
    static double SmoothStep(double u) noexcept;
    // The u in [0, 1] whose SmoothStep is y (clamped; NaN as 0), by 40 bisections.
    static double InverseSmoothStep(double y) noexcept;
    static double Clamp01(double v) noexcept;
    static bool IsFinite(double v) noexcept;

private:
    VantageBlinkPhase _phase = VantageBlinkPhase::Idle;
    double _t0 = 0.0;        // start of the running fade
    double _coveredAt = 0.0; // when the view became covered
    bool _jumped = false;    // the jump of this cover was made
    int32_t _requests = 0;
    int32_t _jumps = 0;
    int32_t _cancels = 0;
};

} // namespace Duskvane::App
