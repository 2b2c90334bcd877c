#pragma once
// The bookkeeping behind the cue player: whether a cue may start now (its cooldown), which
// voice it gets (a free one, else the least important busy one when the new cue ranks at least
// as high) and the handle of each start. Times are seconds passed in; it reads no clock and
// touches no audio, and after construction it never allocates.

#include "Audio/CueHandle.h"

#include <cstdint>
#include <vector>

namespace Duskvane::Audio
{

class CueScheduler
{
public:
    // cueCount < 0 is an ArgumentOutOfRangeError ("cueCount"), then voiceCount <= 0 one
    // ("voiceCount").
    CueScheduler(int32_t cueCount, int32_t voiceCount);

    int32_t CueCount() const noexcept { return static_cast<int32_t>(_cueLastStart.size()); }
    int32_t VoiceCount() const noexcept { return static_cast<int32_t>(_voiceEnd.size()); }

    // --- Queries (an index out of range is never cooling, busy or current) ----------------------
    bool IsCoolingDown(int32_t cue, double now, double cooldownSeconds) const noexcept;
    bool IsBusy(int32_t voice, double now) const noexcept;
    bool IsCurrent(const CueHandle& handle) const noexcept;
    // The first free voice; else the busy one of lowest priority (earliest end, then lowest
    // index) when `priority` is at least its priority; else -1.
    int32_t PickVoice(int32_t priority, double now) const noexcept;

    // --- Starting and stopping ------------------------------------------------------------------
    // Starts the cue on a picked voice for `durationSeconds` (none or less: the voice is free at
    // once) and gives its handle; false with the default handle while the cue cools down or no
    // voice can be had.
    bool TryStart(int32_t cue, int32_t priority, double now, double cooldownSeconds, double durationSeconds,
                  CueHandle& handle) noexcept;
    // Lets the handle's cue start again at once, unless the handle is stale or the cue has been
    // started again since.
    bool LiftCooldown(const CueHandle& handle) noexcept;
    // Frees the voice; its serial and cue stay.
    void Release(int32_t voice) noexcept;
    // Forgets every cooldown and frees every voice; serials keep counting.
    void Reset() noexcept;

    // --- Serials --------------------------------------------------------------------------------
    int32_t LastSerial() const noexcept { return _lastSerial; }
    // Numbering continues after `lastSerial` (a scheduler rebuilt for the same voices can keep
    // its handles apart from the old one's).
    void ContinueSerialsAfter(int32_t lastSerial) noexcept { _lastSerial = lastSerial; }

private:
    // --- Per cue --------------------------------------------------------------------------------
    std::vector<double> _cueLastStart;   // -infinity: never started, or the cooldown was lifted
    std::vector<int32_t> _cueLastSerial; // 0: never started
    // --- Per voice ------------------------------------------------------------------------------
    std::vector<double> _voiceEnd;       // -infinity: free
    std::vector<int32_t> _voicePriority; // the smallest int32 while free
    std::vector<int32_t> _voiceSerial;   // serial of the last start on the voice
    std::vector<int32_t> _voiceCue;      // cue of the last start on the voice; -1 for none
    int32_t _lastSerial = 0;
};

} // namespace Duskvane::Audio
