#pragma once
// Plays an audio clip from a scene node. The source keeps its own play position, advanced by the
// frame's unscaled time times the pitch, so what plays can be inspected without any device; an
// audio backend reads the live sources each frame and makes them heard.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Platform/Scene/Component.h"

namespace Duskvane::Platform
{

class AudioClip;

// How loudness falls between the minimum and maximum distance.
enum class AudioRolloff : uint8_t
{
    Logarithmic,
    Linear,
};

class AudioSource : public Component
{
public:
    static constexpr int32_t MaxPriority = 256;
    static constexpr float MaxPitch = 3.0f;
    static constexpr float MaxDopplerLevel = 5.0f;
    static constexpr float MaxSpread = 360.0f;

    AudioSource();
    ~AudioSource() override;

    // Every source alive, in creation order, for the audio backend.
    static std::span<AudioSource* const> All() noexcept;

    // --- What plays ---------------------------------------------------------------------
    const std::shared_ptr<const AudioClip>& Clip() const noexcept { return _clip; }
    // Changing the clip stops the source.
    void SetClip(std::shared_ptr<const AudioClip> clip);

    // --- Settings: out-of-range values are clamped; a non-finite one is an
    // ArgumentOutOfRangeError named after the setting.
    float Volume() const noexcept { return _volume; } // 0..1
    void SetVolume(float volume);
    float Pitch() const noexcept { return _pitch; } // 0..MaxPitch; 0 holds the position
    void SetPitch(float pitch);
    bool Loop() const noexcept { return _loop; }
    void SetLoop(bool loop) noexcept { _loop = loop; }
    int32_t Priority() const noexcept { return _priority; } // 0 (most important)..MaxPriority
    void SetPriority(int32_t priority) noexcept;
    float SpatialBlend() const noexcept { return _spatialBlend; } // 0 flat .. 1 positional
    void SetSpatialBlend(float blend);
    float MinDistance() const noexcept { return _minDistance; } // >= 0
    void SetMinDistance(float distance);
    float MaxDistance() const noexcept { return _maxDistance; } // >= the minimum distance
    void SetMaxDistance(float distance);
    AudioRolloff Rolloff() const noexcept { return _rolloff; }
    void SetRolloff(AudioRolloff rolloff) noexcept { _rolloff = rolloff; }
    float DopplerLevel() const noexcept { return _dopplerLevel; } // 0..MaxDopplerLevel
    void SetDopplerLevel(float level);
    float Spread() const noexcept { return _spread; } // degrees, 0..MaxSpread
    void SetSpread(float degrees);
    const std::string& MixerGroup() const noexcept { return _mixerGroup; }
    void SetMixerGroup(std::string group) { _mixerGroup = std::move(group); }
    bool IgnoreListenerPause() const noexcept { return _ignoreListenerPause; }
    void SetIgnoreListenerPause(bool ignore) noexcept { _ignoreListenerPause = ignore; }

    // --- Playing ------------------------------------------------------------------------
    // Starts the clip from its beginning (again, when already playing). Nothing happens without
    // a clip, with an empty clip, or while the source is not active and enabled.
    void Play();
    void Stop() noexcept;
    bool IsPlaying() const noexcept { return _playing; }
    // Seconds into the clip; 0 when stopped.
    double PlayTime() const noexcept { return _playTime; }
    // Counts Play calls that started the clip, so a backend sees a restart.
    uint64_t PlayCount() const noexcept { return _playCount; }
    // Unique to this source for the process's life (an address may be reused, this never is).
    uint64_t Serial() const noexcept { return _serial; }
    // Advances the play position by `seconds` of real time; a clip that does not loop stops at
    // its end, a looping one wraps. The scene's frame calls it with the frame's delta.
    void Advance(double seconds) noexcept;

protected:
    void Update() override;
    void OnDisable() override;

private:
    std::shared_ptr<const AudioClip> _clip;
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _loop = false;
    int32_t _priority = 128;
    float _spatialBlend = 0.0f;
    float _minDistance = 1.0f;
    float _maxDistance = 500.0f;
    AudioRolloff _rolloff = AudioRolloff::Logarithmic;
    float _dopplerLevel = 1.0f;
    float _spread = 0.0f;
    std::string _mixerGroup;
    bool _ignoreListenerPause = false;

    bool _playing = false;
    double _playTime = 0.0;
    uint64_t _playCount = 0;
    uint64_t _serial;
};

} // namespace Duskvane::Platform
