#pragma once
// Plays every cue of the game: short one-shot sounds named by cue id, placed in the room or heard
// flat, on a fixed pool of voices plus four release voices on which a sound cut off by a newer
// cue fades out. Applies each cue's cooldown, volume and priority through the scheduler, jitters
// the pitch of cues started with a jitter, and moves the distance range of every voice between
// table scale and dive scale. Nothing it does raises: a cue that does not start answers the
// default handle. Once its voices exist, starting a cue allocates nothing.

#include "Audio/CueHandle.h"
#include "Audio/CueScheduler.h"
#include "Contracts/SimEvent.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Scene/Component.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane
{
class ISimulationView;
}

namespace Duskvane::Platform
{
class AudioClip;
class AudioSource;
class Resources;
class SceneNode;
} // namespace Duskvane::Platform

namespace Duskvane::Audio
{

class AudioCuePlayer final : public Platform::Component
{
public:
    static constexpr std::string_view DefaultResourcesPath = "Sfx";
    static constexpr int32_t DefaultVoiceCount = 8;
    static constexpr int32_t MaxVoiceCount = 32;
    static constexpr int32_t ReleaseVoiceCount = 4;
    static constexpr float DefaultSpatialBlend = 0.6f;
    // The jitter callers give their positional cues.
    static constexpr float DefaultPitchJitter = 0.04f;
    static constexpr float MaxPitchJitter = 0.5f;
    static constexpr uint32_t RngSeed = 0x9E3779B9u;

    // --- Settings (before the player initialises; OnValidate after editing them) ----------------
    // Clips registered before the folder's, so one of these wins over a folder clip of its name.
    std::vector<std::shared_ptr<const Platform::AudioClip>> clips;
    // The packed folder whose clips are all registered; none when empty.
    std::string resourcesPath{DefaultResourcesPath};
    // Where the folder is looked up; the program's resources when null.
    std::shared_ptr<const Platform::Resources> resources;
    int32_t voiceCount = DefaultVoiceCount;
    float spatialBlend = DefaultSpatialBlend;
    float masterVolume = 1.0f;
    float minDistance = 1.0f;
    float maxDistance = 8.0f;
    float diveMinDistance = 15.0f;
    float diveMaxDistance = 500.0f;
    // The fade of a sound cut off by a newer cue, or stopped without a fade of its own.
    float stopFadeSeconds = 0.03f;
    // The mixer group every voice sends to; the default output when empty.
    std::string outputGroup;
    // Told of every cue asked for, with the handle it got (the default one when it did not
    // start): a diagnostic for tools and tests.
    std::function<void(std::string_view cueId, CueHandle handle)> cueRequested;

    AudioCuePlayer();
    ~AudioCuePlayer() override;

    // --- Playing and stopping -------------------------------------------------------------------
    // A positional cue at a finite world position, else the same cue flat.
    CueHandle Play(std::string_view cueId, Platform::Vector3 worldPosition, float volume = 1.0f,
                   float pitchJitter = 0.0f);
    // A flat cue without jitter.
    CueHandle PlayUi(std::string_view cueId, float volume = 1.0f);
    // The event's cue of the battle mapping, positional (with the default jitter) for the event
    // types heard in place, flat for the others.
    CueHandle PlayEvent(const SimEvent& event, const ISimulationView* view, Platform::Vector3 worldPosition,
                        float volume = 1.0f);
    // Fades the handle's sound out (a negative fade: stopFadeSeconds), frees its voice and lets
    // the cue start again at once; a stale or default handle does nothing.
    void Stop(CueHandle handle, float fadeSeconds = -1.0f);
    // Silences every voice at once and forgets all cooldowns and voice assignments.
    void StopAll();
    bool IsPlaying(CueHandle handle) const;

    // --- Settings at run time -------------------------------------------------------------------
    bool Muted() const noexcept { return _muted; }
    // Muting stops everything; nothing starts while muted.
    void SetMuted(bool muted);
    float MasterVolume() const noexcept { return masterVolume; }
    void SetMasterVolume(float volume) noexcept;
    float SpatialBlend() const noexcept { return spatialBlend; }
    // For cues started afterwards.
    void SetSpatialBlend(float blend) noexcept;
    float RangeBlend() const noexcept { return _rangeBlend; }
    // 0 table scale .. 1 dive scale (not a number: 0); writes the voices' range when it changed.
    void SetRangeBlend(float blend01);
    float CurrentMinDistance() const noexcept;
    float CurrentMaxDistance() const noexcept;
    // Re-checks the settings after they were edited: 1..32 voices, each maximum distance at least
    // its minimum + 0.01; the range is written again.
    void OnValidate();

    // --- Clips ----------------------------------------------------------------------------------
    // Builds the clip table and the voices once, while the application runs.
    bool EnsureInitialised();
    bool IsInitialised() const noexcept { return _scheduler != nullptr; }
    int32_t CueCount() const noexcept { return static_cast<int32_t>(_cueClips.size()); }
    bool HasCue(std::string_view cueId) const;
    // "[AudioCuePlayer] No clip for cue '<id>'." once per id.
    void WarnUnknown(std::string_view cueId);
    // "[AudioCuePlayer] Missing clips for: <ids> (expected under Resources/<folder>)." when some
    // catalogue cue has no clip.
    void ReportMissingCatalogCues();

    // --- Inspection -----------------------------------------------------------------------------
    // The voice pool and the release voices as they stand (a fade swaps sources between them).
    Platform::AudioSource* Voice(int32_t index) const;
    Platform::AudioSource* ReleaseVoice(int32_t index) const;
    int32_t VoicePoolSize() const noexcept { return static_cast<int32_t>(_voices.size()); }
    int32_t FadingCount() const noexcept { return _fadingCount; }
    const CueScheduler* Scheduler() const noexcept { return _scheduler.get(); }
    uint32_t RngState() const noexcept { return _rng; }
    // The jitter draw of a state: advances it by xorshift and maps its top 24 bits to [-1, 1).
    static float NextSigned(uint32_t& state) noexcept;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    CueHandle StartCue(std::string_view cueId, Platform::Vector3 position, bool spatial, float volume,
                       float pitchJitter);
    CueHandle TryStartCue(std::string_view cueId, Platform::Vector3 position, bool spatial, float volume,
                          float pitchJitter);
    void Initialise();
    void Register(const std::shared_ptr<const Platform::AudioClip>& clip);
    Platform::AudioSource* CreateSource(int32_t index);
    void ReleaseSilentVoices(double now);
    void Detach(int32_t voice, float fadeSeconds);
    int32_t AcquireRelease();
    void EndFade(int32_t release);
    void CurrentRanges(float& min, float& max) const noexcept;
    void ApplyRanges();
    void ApplyDistances(Platform::AudioSource& source, float min, float max);

    // --- Clip table -----------------------------------------------------------------------------
    std::map<std::string, int32_t, std::less<>> _cueIndex;
    std::vector<std::shared_ptr<const Platform::AudioClip>> _cueClips;
    std::vector<float> _cueCooldown;
    std::vector<float> _cueVolume;
    std::vector<int32_t> _cuePriority;
    // Null until initialised: its presence marks the player as initialised.
    std::unique_ptr<CueScheduler> _scheduler;

    // --- Voices ---------------------------------------------------------------------------------
    std::vector<Platform::AudioSource*> _voices;
    std::vector<Platform::SceneNode*> _voiceTransforms;
    std::array<Platform::AudioSource*, ReleaseVoiceCount> _releases{};
    std::array<Platform::SceneNode*, ReleaseVoiceCount> _releaseTransforms{};
    // Volume per second; 0 while not fading.
    std::array<float, ReleaseVoiceCount> _releaseRate{};
    int32_t _fadingCount = 0;

    // --- Run-time state -------------------------------------------------------------------------
    uint32_t _rng = RngSeed;
    float _rangeBlend = 0.0f;
    float _appliedMin;
    float _appliedMax;
    bool _muted = false;
    std::set<std::string, std::less<>> _warned;
};

} // namespace Duskvane::Audio
