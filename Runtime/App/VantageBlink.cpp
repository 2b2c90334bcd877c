/*
 * A small state machine runs a blink from Idle through FadeIn, Covered and FadeOut back to Idle,
 * driven wholly by the times passed in. Request starts it, Tick advances it and answers Jump while
 * a move is due, and the caller reports back with Jumped and then Relatched. Fade derives the
 * cover level from the phase and the fade's start time, so no level is stored. A fade-out from a
 * partial level is therefore made by setting its start time in the past.
 */
#include "App/VantageBlink.h"

#include "Contracts/EnumNames.h"

#include <array>
#include <cmath>
#include <string_view>

namespace Duskvane::App
{

std::string ToString(VantageBlinkPhase value)
{
    static constexpr std::array<std::string_view, 4> Names{"Idle", "FadeIn", "Covered", "FadeOut"};
    return EnumName(value, Names);
}

std::string ToString(VantageBlinkAction value)
{
    static constexpr std::array<std::string_view, 2> Names{"None", "Jump"};
    return EnumName(value, Names);
}

bool VantageBlink::IsFinite(double v) noexcept
{
    return std::isfinite(v);
}

double VantageBlink::Clamp01(double v) noexcept
{
    // The test is negated so that NaN, which fails every comparison, also gives 0.
    if (!(v > 0.0))
    {
        return 0.0;
    }
    return v < 1.0 ? v : 1.0;
}

double VantageBlink::SmoothStep(double u) noexcept
{
    const double t = Clamp01(u);
    return t * t * (3.0 - 2.0 * t);
}

// Halves the interval 40 times, relying on SmoothStep rising steadily over [0, 1]. The ends are
// only approached: a target of 0 returns about 1e-12, not exactly 0.
double VantageBlink::InverseSmoothStep(double y) noexcept
{
    const double target = Clamp01(y);
    double lo = 0.0;
    double hi = 1.0;
    double mid = 0.5;
    for (int i = 0; i < 40; ++i)
    {
        mid = 0.5 * (lo + hi);
        if (SmoothStep(mid) < target)
        {
            lo = mid;
        }
        else
        {
            hi = mid;
        }
    }
    return mid;
}

bool VantageBlink::Request(double x, double z, double now)
{
    if (!IsFinite(x) || !IsFinite(z) || _phase == VantageBlinkPhase::FadeOut)
    {
        return false;
    }
    // Once the jump is made a new target would come too late; until then, even while covered, a
    // request still replaces it.
    if (_phase == VantageBlinkPhase::Covered && _jumped)
    {
        return false;
    }
    if (_phase == VantageBlinkPhase::Idle)
    {
        _jumped = false;
        _phase = VantageBlinkPhase::FadeIn;
        _t0 = IsFinite(now) ? now : 0.0;
    }
    TargetX = x;
    TargetZ = z;
    ++_requests;
    return true;
}

VantageBlinkAction VantageBlink::Tick(double now, bool atRest)
{
    if (!IsFinite(now))
    {
        return VantageBlinkAction::None;
    }
    switch (_phase)
    {
    case VantageBlinkPhase::FadeIn:
        // Rest is tested before the elapsed time, so Jump is never answered on a tick that isn't
        // at rest.
        if (!atRest)
        {
            Cancel(now);
            return VantageBlinkAction::None;
        }
        if (now - _t0 >= FadeSeconds)
        {
            _coveredAt = now;
            _phase = VantageBlinkPhase::Covered;
            return VantageBlinkAction::Jump;
        }
        return VantageBlinkAction::None;
    case VantageBlinkPhase::Covered:
        if (!_jumped)
        {
            if (!atRest || now - _coveredAt > MaxCoveredSeconds)
            {
                Cancel(now);
                return VantageBlinkAction::None;
            }
            // Jump is repeated on each tick until the caller confirms with Jumped, so a move that
            // couldn't be made at once is asked for again.
            return VantageBlinkAction::Jump;
        }
        // Jumped, but no relatch came: do not leave the player in the dark.
        if (now - _coveredAt > MaxCoveredSeconds)
        {
            Relatched(now);
        }
        return VantageBlinkAction::None;
    case VantageBlinkPhase::FadeOut:
        if (now - _t0 >= FadeSeconds)
        {
            _phase = VantageBlinkPhase::Idle;
        }
        return VantageBlinkAction::None;
    case VantageBlinkPhase::Idle:
        return VantageBlinkAction::None;
    }
    return VantageBlinkAction::None;
}

void VantageBlink::Jumped()
{
    if (_phase == VantageBlinkPhase::Covered && !_jumped)
    {
        _jumped = true;
        ++_jumps;
    }
}

void VantageBlink::Relatched(double now)
{
    if (!AwaitingRelatch())
    {
        return;
    }
    if (!IsFinite(now))
    {
        now = _coveredAt;
    }
    _jumped = false;
    _phase = VantageBlinkPhase::FadeOut;
    _t0 = now - FadeSeconds * InverseSmoothStep(0.0);
}

void VantageBlink::Cancel(double now)
{
    ++_cancels;
    // The level must be read before BeginFadeOut changes the phase and start time it depends on.
    BeginFadeOut(now, Clamp01(Fade(now)));
}

void VantageBlink::BeginFadeOut(double now, double level)
{
    // A fade-out that started at no time would never end.
    if (!IsFinite(now))
    {
        now = _t0;
    }
    _phase = VantageBlinkPhase::FadeOut;
    _jumped = false;
    // Backdates the start so that Fade carries on from the given level without a step. Cancelled
    // 0.025 s into the fade-in, the level is 0.15625; the inverse of 0.84375 is 0.75, so the start
    // lies 0.075 s back and 0.025 s of fading remains.
    _t0 = now - FadeSeconds * InverseSmoothStep(1.0 - Clamp01(level));
}

// Drops the cover at once with no fade-out; the target and the counters are kept.
void VantageBlink::Reset() noexcept
{
    _phase = VantageBlinkPhase::Idle;
    _jumped = false;
}

double VantageBlink::Fade(double now) const
{
    if (!IsFinite(now))
    {
        now = _t0;
    }
    switch (_phase)
    {
    case VantageBlinkPhase::FadeIn:
        return SmoothStep((now - _t0) / FadeSeconds);
    case VantageBlinkPhase::Covered:
        return 1.0;
    case VantageBlinkPhase::FadeOut:
        return 1.0 - SmoothStep((now - _t0) / FadeSeconds);
    case VantageBlinkPhase::Idle:
        return 0.0;
    }
    return 0.0;
}

} // namespace Duskvane::App
