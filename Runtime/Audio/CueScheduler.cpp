/*
 * Decides whether a cue may start and on which voice, using parallel arrays indexed by cue and by
 * voice. TryStart checks the cooldown, asks PickVoice for a voice, then records the start in both
 * sets under one new serial. That shared serial lets IsCurrent and LiftCooldown tell a handle's
 * own start from a later one. Callers must pass times from one common clock, since stored ends and
 * starts are compared directly with now.
 */
#include "Audio/CueScheduler.h"

#include "Contracts/Errors.h"

#include <limits>

namespace Duskvane::Audio
{
namespace
{

// Minus infinity needs no special case: the time since it is infinite, so no finite cooldown
// holds, and any finite now is past it.
constexpr double NeverStarted = -std::numeric_limits<double>::infinity();
constexpr int32_t FreePriority = std::numeric_limits<int32_t>::min();

bool InRange(int32_t index, std::size_t size) noexcept
{
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

} // namespace

CueScheduler::CueScheduler(int32_t cueCount, int32_t voiceCount)
{
    if (cueCount < 0)
    {
        throw ArgumentOutOfRangeError("cueCount");
    }
    if (voiceCount <= 0)
    {
        throw ArgumentOutOfRangeError("voiceCount");
    }
    const auto cues = static_cast<std::size_t>(cueCount);
    const auto voices = static_cast<std::size_t>(voiceCount);
    _cueLastStart.assign(cues, NeverStarted);
    _cueLastSerial.assign(cues, 0);
    _voiceEnd.assign(voices, NeverStarted);
    _voicePriority.assign(voices, FreePriority);
    _voiceSerial.assign(voices, 0);
    _voiceCue.assign(voices, -1);
    Reset();
}

// A cue started at 10.0 with a cooldown of 0.25 is refused at 10.2 and allowed from 10.25 on.
bool CueScheduler::IsCoolingDown(int32_t cue, double now, double cooldownSeconds) const noexcept
{
    return InRange(cue, _cueLastStart.size()) &&
           now - _cueLastStart[static_cast<std::size_t>(cue)] < cooldownSeconds;
}

bool CueScheduler::IsBusy(int32_t voice, double now) const noexcept
{
    return InRange(voice, _voiceEnd.size()) && now < _voiceEnd[static_cast<std::size_t>(voice)];
}

bool CueScheduler::IsCurrent(const CueHandle& handle) const noexcept
{
    return InRange(handle.Voice, _voiceSerial.size()) && handle.Serial > 0 &&
           _voiceSerial[static_cast<std::size_t>(handle.Voice)] == handle.Serial;
}

// With busy voices of priority 20, 60 and 20 ending at 5, 4 and 3, the third is weakest; a request
// of 20 takes it, one of 19 gets -1.
int32_t CueScheduler::PickVoice(int32_t priority, double now) const noexcept
{
    int32_t weakest = -1;
    for (std::size_t v = 0; v < _voiceEnd.size(); ++v)
    {
        if (now >= _voiceEnd[v])
        {
            return static_cast<int32_t>(v);
        }
        if (weakest < 0)
        {
            weakest = static_cast<int32_t>(v);
            continue;
        }
        const auto w = static_cast<std::size_t>(weakest);
        if (_voicePriority[v] < _voicePriority[w] ||
            (_voicePriority[v] == _voicePriority[w] && _voiceEnd[v] < _voiceEnd[w]))
        {
            weakest = static_cast<int32_t>(v);
        }
    }
    if (weakest < 0 || priority < _voicePriority[static_cast<std::size_t>(weakest)])
    {
        return -1;
    }
    return weakest;
}

bool CueScheduler::TryStart(int32_t cue, int32_t priority, double now, double cooldownSeconds,
                            double durationSeconds, CueHandle& handle) noexcept
{
    handle = CueHandle();
    if (!InRange(cue, _cueLastStart.size()) || IsCoolingDown(cue, now, cooldownSeconds))
    {
        return false;
    }
    const int32_t voice = PickVoice(priority, now);
    if (voice < 0)
    {
        return false;
    }
    // Wraps to 1 rather than overflowing, because serials of 0 or less mean no start.
    _lastSerial = _lastSerial == std::numeric_limits<int32_t>::max() ? 1 : _lastSerial + 1;
    const auto c = static_cast<std::size_t>(cue);
    const auto v = static_cast<std::size_t>(voice);
    // State changes only from here on, so a refused start uses up no serial and begins no
    // cooldown.
    _cueLastStart[c] = now;
    _cueLastSerial[c] = _lastSerial;
    _voiceEnd[v] = durationSeconds > 0.0 ? now + durationSeconds : now;
    _voicePriority[v] = priority;
    _voiceSerial[v] = _lastSerial;
    _voiceCue[v] = cue;
    handle = CueHandle(voice, _lastSerial);
    return true;
}

bool CueScheduler::LiftCooldown(const CueHandle& handle) noexcept
{
    if (!IsCurrent(handle))
    {
        return false;
    }
    const int32_t cue = _voiceCue[static_cast<std::size_t>(handle.Voice)];
    // The voice may still be this handle's while the cue has since started on another voice; that
    // newer start keeps its cooldown.
    if (cue < 0 || _cueLastSerial[static_cast<std::size_t>(cue)] != handle.Serial)
    {
        return false;
    }
    _cueLastStart[static_cast<std::size_t>(cue)] = NeverStarted;
    return true;
}

void CueScheduler::Release(int32_t voice) noexcept
{
    if (!InRange(voice, _voiceEnd.size()))
    {
        return;
    }
    _voiceEnd[static_cast<std::size_t>(voice)] = NeverStarted;
    _voicePriority[static_cast<std::size_t>(voice)] = FreePriority;
}

// Voice serials stay, so an old handle can still be current, but with its voice's cue cleared
// LiftCooldown refuses it.
void CueScheduler::Reset() noexcept
{
    for (std::size_t c = 0; c < _cueLastStart.size(); ++c)
    {
        _cueLastStart[c] = NeverStarted;
        _cueLastSerial[c] = 0;
    }
    for (std::size_t v = 0; v < _voiceEnd.size(); ++v)
    {
        Release(static_cast<int32_t>(v));
        _voiceCue[v] = -1;
    }
}

} // namespace Duskvane::Audio
