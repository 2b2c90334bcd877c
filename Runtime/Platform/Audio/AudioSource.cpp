/*
 * Keeps the play state of audio sources as plain values: a clip, its settings, a playing flag and
 * a position in seconds. Each source joins a shared registry when constructed and leaves it when
 * destroyed, and All() hands out a view of that registry. Play sets the position to 0, Update
 * moves it on through Advance, and Stop, which SetClip and OnDisable also call, clears it.
 */
#include "Platform/Audio/AudioSource.h"

#include "Contracts/Errors.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Scene/Time.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

std::vector<AudioSource*>& Registry()
{
    // Built on first use, so a source constructed during static initialisation still finds its
    // registry.
    static std::vector<AudioSource*> sources;
    return sources;
}

float Checked(float value, float low, float high, const char* name)
{
    // Tested before the clamp: NaN compares false with both bounds, so std::clamp would let it
    // through.
    if (!std::isfinite(value))
    {
        throw ArgumentOutOfRangeError(name);
    }
    return std::clamp(value, low, high);
}

} // namespace

AudioSource::AudioSource()
{
    static uint64_t nextSerial = 0;
    _serial = ++nextSerial;
    Registry().push_back(this);
}

AudioSource::~AudioSource()
{
    std::vector<AudioSource*>& sources = Registry();
    sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
}

std::span<AudioSource* const> AudioSource::All() noexcept
{
    // The span points into the registry's own storage, so creating or destroying a source while
    // walking it can invalidate it.
    return Registry();
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip)
{
    // Stopping first keeps the rule that a playing source has a clip, which Advance reads without
    // a null test.
    Stop();
    _clip = std::move(clip);
}

void AudioSource::SetVolume(float volume)
{
    _volume = Checked(volume, 0.0f, 1.0f, "volume");
}

void AudioSource::SetPitch(float pitch)
{
    _pitch = Checked(pitch, 0.0f, MaxPitch, "pitch");
}

void AudioSource::SetPriority(int32_t priority) noexcept
{
    _priority = std::clamp(priority, 0, MaxPriority);
}

void AudioSource::SetSpatialBlend(float blend)
{
    _spatialBlend = Checked(blend, 0.0f, 1.0f, "blend");
}

void AudioSource::SetMinDistance(float distance)
{
    _minDistance = Checked(distance, 0.0f, HUGE_VALF, "distance");
    // With distances 1 and 500, a minimum of 600 lifts the maximum to 600 as well, so the range
    // never inverts.
    _maxDistance = std::max(_maxDistance, _minDistance);
}

void AudioSource::SetMaxDistance(float distance)
{
    _maxDistance = Checked(distance, _minDistance, HUGE_VALF, "distance");
}

void AudioSource::SetDopplerLevel(float level)
{
    _dopplerLevel = Checked(level, 0.0f, MaxDopplerLevel, "level");
}

void AudioSource::SetSpread(float degrees)
{
    _spread = Checked(degrees, 0.0f, MaxSpread, "degrees");
}

void AudioSource::Play()
{
    if (!_clip || _clip->Frames() == 0 || !IsActiveAndEnabled())
    {
        return;
    }
    _playing = true;
    _playTime = 0.0;
    ++_playCount;
}

void AudioSource::Stop() noexcept
{
    _playing = false;
    _playTime = 0.0;
}

void AudioSource::Advance(double seconds) noexcept
{
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!_playing || !(seconds > 0.0))
    {
        return;
    }
    const double length = _clip->Length();
    _playTime += seconds * _pitch;
    if (_playTime < length)
    {
        return;
    }
    if (_loop)
    {
        // Keeps the overshoot: in a 2 s clip, 1.9 plus a step of 0.2 gives 2.1 and wraps to 0.1.
        _playTime = std::fmod(_playTime, length);
    }
    else
    {
        Stop();
    }
}

void AudioSource::Update()
{
    Advance(Time::UnscaledDeltaTime());
}

void AudioSource::OnDisable()
{
    Stop();
}

} // namespace Duskvane::Platform
