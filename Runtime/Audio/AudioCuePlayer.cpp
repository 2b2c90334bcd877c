/*
 * Starts one-shot cues on a pool of audio sources and fades out the sounds they displace. Play,
 * PlayUi and PlayEvent meet in TryStartCue, which checks the request, asks the scheduler for a
 * voice, clears that voice through Detach and then sets up its source. Detach swaps a sounding
 * source with one from the release array, where Update lowers its volume until it is silent. The
 * clip table, the sources and the scheduler are built together on first use, and the scheduler is
 * created last because its presence marks the player as ready.
 */
#include "Audio/AudioCuePlayer.h"

#include "Audio/CueCatalog.h"
#include "Audio/CueRanges.h"
#include "Audio/CueSpec.h"
#include "Audio/SimEventCuesV3.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/AudioResources.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Duskvane::Audio
{
namespace
{

// NaN compares unequal to everything, itself included, so the comparison in ApplyRanges fails and
// the range is written.
constexpr float NotApplied = std::numeric_limits<float>::quiet_NaN();

bool IsFinite(Platform::Vector3 v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

AudioCuePlayer::AudioCuePlayer() : _appliedMin(NotApplied), _appliedMax(NotApplied)
{
}

AudioCuePlayer::~AudioCuePlayer() = default;

// --- Playing and stopping -----------------------------------------------------------------------

CueHandle AudioCuePlayer::Play(std::string_view cueId, Platform::Vector3 worldPosition, float volume,
                               float pitchJitter)
{
    return StartCue(cueId, worldPosition, IsFinite(worldPosition), volume, pitchJitter);
}

CueHandle AudioCuePlayer::PlayUi(std::string_view cueId, float volume)
{
    return StartCue(cueId, Platform::Vector3::Zero(), false, volume, 0.0f);
}

CueHandle AudioCuePlayer::PlayEvent(const SimEvent& event, const ISimulationView* view,
                                    Platform::Vector3 worldPosition, float volume)
{
    const std::string_view cue = SimEventCuesV3::Voice(event, view);
    // An event without a cue ends here, before StartCue, so cueRequested is not told of it.
    if (cue.empty())
    {
        return {};
    }
    if (SimEventCuesV3::IsSpatial(event.Type))
    {
        return Play(cue, worldPosition, volume, DefaultPitchJitter);
    }
    return PlayUi(cue, volume);
}

CueHandle AudioCuePlayer::StartCue(std::string_view cueId, Platform::Vector3 position, bool spatial,
                                   float volume, float pitchJitter)
{
    // The work sits in a separate method so that each of its early returns still reaches the
    // callback below.
    const CueHandle handle = TryStartCue(cueId, position, spatial, volume, pitchJitter);
    if (cueRequested)
    {
        cueRequested(cueId, handle);
    }
    return handle;
}

CueHandle AudioCuePlayer::TryStartCue(std::string_view cueId, Platform::Vector3 position, bool spatial,
                                      float volume, float pitchJitter)
{
    // 1. Allowed to play at all, and a clip for the id.
    if (_muted || cueId.empty() || !IsActiveAndEnabled() || !EnsureInitialised())
    {
        return {};
    }
    const auto found = _cueIndex.find(cueId);
    if (found == _cueIndex.end())
    {
        return {};
    }
    const int32_t cue = found->second;
    const auto c = static_cast<std::size_t>(cue);
    // 2. Audible.
    const float level = _cueVolume[c] * volume * masterVolume;
    // Negated so that a NaN volume is refused along with zero and negative ones. A cue volume of
    // 0.8 requested at 0.5 under master volume 1 gives 0.4.
    if (!(level > 0.0f))
    {
        return {};
    }
    // 3. The jitter's draw is taken here, whatever the later steps decide, so the pitch sequence
    // depends only on how many audible requests were made.
    const float draw = NextSigned(_rng);
    // 4. Cooldown.
    const double now = Platform::Time::UnscaledTimeAsDouble();
    // Refusing here leaves the voices untouched; the draw above has been spent all the same.
    if (_scheduler->IsCoolingDown(cue, now, _cueCooldown[c]))
    {
        return {};
    }
    // 5. Voices whose sound ended early are free again.
    ReleaseSilentVoices(now);
    // 6. Pitch.
    const float jitter = pitchJitter > 0.0f ? std::min(pitchJitter, MaxPitchJitter) : 0.0f;
    // With jitter 0.04 and a draw of -0.5 the pitch is 0.98. The cap of 0.5 keeps the pitch at 0.5
    // or more, so the division below cannot meet zero.
    const float pitch = 1.0f + jitter * draw;
    // 7. A voice.
    const Platform::AudioClip& clip = *_cueClips[c];
    CueHandle handle;
    // The scheduler is given the time the sound really takes: a lower pitch plays longer, so a
    // clip of 0.49 s at pitch 0.98 lasts 0.5 s.
    if (!_scheduler->TryStart(cue, _cuePriority[c], now, _cueCooldown[c], clip.Length() / pitch, handle))
    {
        return {};
    }
    // 8. The voice's previous sound fades out on a release voice.
    Detach(handle.Voice, stopFadeSeconds);
    // 9. The clip on the (now silent) voice.
    const auto v = static_cast<std::size_t>(handle.Voice);
    // Looked up only after Detach, which may have put a different source into this slot.
    Platform::AudioSource& source = *_voices[v];
    if (source.Clip() != _cueClips[c])
    {
        source.SetClip(_cueClips[c]);
    }
    source.SetPitch(pitch);
    // The caller's volume is not limited, so the product can exceed 1: 0.8 * 2 * 1 = 1.6 is played
    // at 1.
    source.SetVolume(std::min(level, 1.0f));
    // Turns the cue scale round, since lower numbers matter more to the engine: cue priority 0
    // becomes 128, 100 becomes 28, and 128 or more becomes 0.
    source.SetPriority(128 - std::clamp(_cuePriority[c], 0, 128));
    // 10. In the room, or flat at the player.
    if (spatial)
    {
        source.SetSpatialBlend(spatialBlend);
        // Written on each start, because the same source may have served a flat cue before.
        source.SetIgnoreListenerPause(false);
        _voiceTransforms[v]->SetPosition(position);
    }
    else
    {
        source.SetSpatialBlend(0.0f);
        // Flat cues keep sounding while the listener is paused.
        source.SetIgnoreListenerPause(true);
        // The node may still stand where an earlier positional cue put it, so it is brought back
        // to the player.
        _voiceTransforms[v]->SetLocalPosition(Platform::Vector3::Zero());
    }
    // 11.
    source.Play();
    return handle;
}

void AudioCuePlayer::Stop(CueHandle handle, float fadeSeconds)
{
    if (_scheduler == nullptr || !_scheduler->IsCurrent(handle))
    {
        return;
    }
    // Done while the handle is still current, before its voice is released.
    _scheduler->LiftCooldown(handle);
    // A fade of exactly 0 is passed on and makes Detach stop the sound at once.
    Detach(handle.Voice, fadeSeconds < 0.0f ? stopFadeSeconds : fadeSeconds);
    // The slot can be reused immediately, because a sound that is still fading has moved to a
    // release voice.
    _scheduler->Release(handle.Voice);
}

void AudioCuePlayer::StopAll()
{
    for (Platform::AudioSource* source : _voices)
    {
        source->Stop();
    }
    for (std::size_t r = 0; r < _releases.size(); ++r)
    {
        // The release slots are null until Initialise has run, and StopAll can be called earlier,
        // by SetMuted or OnDisable.
        if (_releases[r] != nullptr)
        {
            _releases[r]->Stop();
        }
        _releaseRate[r] = 0.0f;
    }
    // Cleared together with the rates above, as the count has to equal the number of rates above
    // zero.
    _fadingCount = 0;
    if (_scheduler != nullptr)
    {
        _scheduler->Reset();
    }
}

bool AudioCuePlayer::IsPlaying(CueHandle handle) const
{
    // After a Stop with a fade the slot holds a silent source, so the answer is false although the
    // old sound is still fading.
    return _scheduler != nullptr && _scheduler->IsCurrent(handle) &&
           _voices[static_cast<std::size_t>(handle.Voice)]->IsPlaying();
}

// --- Settings -------------------------------------------------------------------------------------

void AudioCuePlayer::SetMuted(bool muted)
{
    _muted = muted;
    if (muted)
    {
        StopAll();
    }
}

void AudioCuePlayer::SetMasterVolume(float volume) noexcept
{
    // Read when a cue starts, so sounds already playing keep their volume. NaN is tested first
    // because std::clamp would pass it on.
    masterVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void AudioCuePlayer::SetSpatialBlend(float blend) noexcept
{
    spatialBlend = std::isnan(blend) ? 0.0f : std::clamp(blend, 0.0f, 1.0f);
}

void AudioCuePlayer::SetRangeBlend(float blend01)
{
    _rangeBlend = std::isnan(blend01) ? 0.0f : std::clamp(blend01, 0.0f, 1.0f);
    ApplyRanges();
}

float AudioCuePlayer::CurrentMinDistance() const noexcept
{
    float min = 0.0f;
    float max = 0.0f;
    CurrentRanges(min, max);
    return min;
}

float AudioCuePlayer::CurrentMaxDistance() const noexcept
{
    float min = 0.0f;
    float max = 0.0f;
    CurrentRanges(min, max);
    return max;
}

void AudioCuePlayer::OnValidate()
{
    // The count is read once, when the pool is built; a later edit does not resize an existing
    // pool.
    voiceCount = std::clamp(voiceCount, 1, MaxVoiceCount);
    maxDistance = std::max(maxDistance, minDistance + CueRanges::MinSpan);
    diveMaxDistance = std::max(diveMaxDistance, diveMinDistance + CueRanges::MinSpan);
    // Forgetting the applied range makes ApplyRanges write to the sources even if the numbers come
    // out the same.
    _appliedMin = NotApplied;
    _appliedMax = NotApplied;
    ApplyRanges();
}

void AudioCuePlayer::CurrentRanges(float& min, float& max) const noexcept
{
    // The maxima are widened here too, since the public fields can be edited without OnValidate: a
    // minimum of 1 with a maximum of 0.5 is blended as 1 to 1.01.
    CueRanges::Blend(minDistance, std::max(maxDistance, minDistance + CueRanges::MinSpan), diveMinDistance,
                     std::max(diveMaxDistance, diveMinDistance + CueRanges::MinSpan), _rangeBlend, min, max);
}

void AudioCuePlayer::ApplyRanges()
{
    // Without voices there is nothing to write, and Initialise works out the range itself. Once
    // voices exist the release slots are filled too, so the loops below need no null test.
    if (_voices.empty())
    {
        return;
    }
    float min = 0.0f;
    float max = 0.0f;
    CurrentRanges(min, max);
    // Repeated calls with an unchanged blend end here and touch no source.
    if (min == _appliedMin && max == _appliedMax)
    {
        return;
    }
    _appliedMin = min;
    _appliedMax = max;
    for (Platform::AudioSource* source : _voices)
    {
        ApplyDistances(*source, min, max);
    }
    for (Platform::AudioSource* source : _releases)
    {
        ApplyDistances(*source, min, max);
    }
}

// Picks the order of the two writes. Going from 1..8 to 15..500, the new minimum 15 is above the
// old maximum 8, so the maximum is raised first; on the way back the minimum drops to 1 before the
// maximum drops to 8.
void AudioCuePlayer::ApplyDistances(Platform::AudioSource& source, float min, float max)
{
    // A source never holds a minimum above its maximum, in between either.
    if (min > source.MaxDistance())
    {
        source.SetMaxDistance(max);
        source.SetMinDistance(min);
    }
    else
    {
        source.SetMinDistance(min);
        source.SetMaxDistance(max);
    }
}

// --- Clips ------------------------------------------------------------------------------------------

bool AudioCuePlayer::EnsureInitialised()
{
    if (_scheduler != nullptr)
    {
        return true;
    }
    // Nothing is recorded on this path, so a later call tries again.
    if (!Platform::Application::IsPlaying())
    {
        return false;
    }
    Initialise();
    return true;
}

void AudioCuePlayer::Initialise()
{
    // 1. The configured clips, then the folder's.
    for (const std::shared_ptr<const Platform::AudioClip>& clip : clips)
    {
        Register(clip);
    }
    if (!resourcesPath.empty())
    {
        const std::vector<std::shared_ptr<const Platform::AudioClip>> folder =
            resources != nullptr ? Platform::AudioResources::LoadFolder(*resources, resourcesPath)
                                 : Platform::AudioResources::LoadFolder(resourcesPath);
        for (const std::shared_ptr<const Platform::AudioClip>& clip : folder)
        {
            Register(clip);
        }
    }
    // 2. Each clip's tuning (the loaded clips hold their samples already).
    _cueCooldown.reserve(_cueClips.size());
    _cueVolume.reserve(_cueClips.size());
    _cuePriority.reserve(_cueClips.size());
    for (const std::shared_ptr<const Platform::AudioClip>& clip : _cueClips)
    {
        // Pushed in the order of _cueClips, so one cue index fits the clip, cooldown, volume and
        // priority lists alike.
        const CueSpec spec = CueCatalog::GetOrDefault(clip->Name());
        _cueCooldown.push_back(spec.CooldownSeconds);
        _cueVolume.push_back(spec.Volume);
        _cuePriority.push_back(spec.Priority);
    }
    // 3. The voices, then the release voices.
    const int32_t n = std::clamp(voiceCount, 1, MaxVoiceCount);
    // Has to precede the loops below, because CreateSource gives each new source the applied
    // range.
    CurrentRanges(_appliedMin, _appliedMax);
    _voices.reserve(static_cast<std::size_t>(n));
    _voiceTransforms.reserve(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        Platform::AudioSource* source = CreateSource(i);
        _voices.push_back(source);
        _voiceTransforms.push_back(&source->Node());
    }
    for (int32_t r = 0; r < ReleaseVoiceCount; ++r)
    {
        // Numbering continues after the pool: with 8 voices the release sources are CueSource8 to
        // CueSource11.
        Platform::AudioSource* source = CreateSource(n + r);
        _releases[static_cast<std::size_t>(r)] = source;
        _releaseTransforms[static_cast<std::size_t>(r)] = &source->Node();
    }
    // 4.
    _scheduler = std::make_unique<CueScheduler>(CueCount(), n);
}

void AudioCuePlayer::Register(const std::shared_ptr<const Platform::AudioClip>& clip)
{
    // The first clip of a name wins; null clips and later duplicates are skipped.
    if (clip == nullptr || _cueIndex.find(clip->Name()) != _cueIndex.end())
    {
        return;
    }
    // CueCount is read before the clip is appended, so it is the index the clip is about to get:
    // the fourth clip gets 3.
    _cueIndex.emplace(clip->Name(), CueCount());
    _cueClips.push_back(clip);
}

Platform::AudioSource* AudioCuePlayer::CreateSource(int32_t index)
{
    // A child of the player's node, so a local position of zero lies at the player.
    Platform::SceneNode* node = GetScene().CreateNode("CueSource" + std::to_string(index), &Node());
    Platform::AudioSource* source = node->AddComponent<Platform::AudioSource>();
    source->SetLoop(false);
    source->SetDopplerLevel(0.0f);
    source->SetSpread(0.0f);
    source->SetRolloff(Platform::AudioRolloff::Logarithmic);
    ApplyDistances(*source, _appliedMin, _appliedMax);
    source->SetSpatialBlend(spatialBlend);
    source->SetMixerGroup(outputGroup);
    return source;
}

bool AudioCuePlayer::HasCue(std::string_view cueId) const
{
    // False for any id before initialisation, since the table is still empty.
    return !cueId.empty() && _cueIndex.find(cueId) != _cueIndex.end();
}

void AudioCuePlayer::WarnUnknown(std::string_view cueId)
{
    // The set's transparent comparer looks up the string_view directly; a string is built only for
    // an id not seen before.
    if (_warned.find(cueId) != _warned.end())
    {
        return;
    }
    _warned.emplace(cueId);
    Platform::Log::Warning("[AudioCuePlayer] No clip for cue '" + std::string(cueId) + "'.");
}

// Gathers the ids into a single warning. It relies on HasCue, so before initialisation the whole
// catalogue would be listed as missing.
void AudioCuePlayer::ReportMissingCatalogCues()
{
    std::string missing;
    for (int32_t i = 0; i < CueCatalog::Count; ++i)
    {
        const std::string& id = CueCatalog::Get(i).Id;
        if (HasCue(id))
        {
            continue;
        }
        missing += missing.empty() ? "" : ", ";
        missing += id;
    }
    if (missing.empty())
    {
        return;
    }
    Platform::Log::Warning("[AudioCuePlayer] Missing clips for: " + missing + " (expected under Resources/" +
                           resourcesPath + ").");
}

// --- Voices -----------------------------------------------------------------------------------------

Platform::AudioSource* AudioCuePlayer::Voice(int32_t index) const
{
    return index >= 0 && index < VoicePoolSize() ? _voices[static_cast<std::size_t>(index)] : nullptr;
}

Platform::AudioSource* AudioCuePlayer::ReleaseVoice(int32_t index) const
{
    // An index in range still gives null until the sources have been created.
    return index >= 0 && index < ReleaseVoiceCount ? _releases[static_cast<std::size_t>(index)] : nullptr;
}

// The state must not be zero, because xorshift would then stay at zero for good. The top 24 bits
// run from 0 to 16777215; dividing by 2^23 and taking off 1 maps 12582912 to 0.5, and the largest
// value stays just below 1.
float AudioCuePlayer::NextSigned(uint32_t& state) noexcept
{
    uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return static_cast<float>(static_cast<double>(x >> 8) / 8388608.0 - 1.0);
}

// Compares the scheduler's view with the sources themselves: a voice still counted as busy whose
// source has gone quiet is handed back. TryStartCue runs this before asking for a voice.
void AudioCuePlayer::ReleaseSilentVoices(double now)
{
    for (std::size_t v = 0; v < _voices.size(); ++v)
    {
        if (_scheduler->IsBusy(static_cast<int32_t>(v), now) && !_voices[v]->IsPlaying())
        {
            _scheduler->Release(static_cast<int32_t>(v));
        }
    }
}

void AudioCuePlayer::Detach(int32_t voice, float fadeSeconds)
{
    const auto v = static_cast<std::size_t>(voice);
    Platform::AudioSource* source = _voices[v];
    if (!source->IsPlaying())
    {
        return;
    }
    // A source at volume 0 would get a rate of 0, which means not fading, so Update would skip it;
    // it is stopped instead. The negated test also catches a NaN fade.
    if (!(fadeSeconds > 0.0f) || source->Volume() == 0.0f)
    {
        source->Stop();
        return;
    }
    // The old sound moves to a release voice and fades there; the voice slot takes the release
    // voice's silent source for the new cue.
    const auto r = static_cast<std::size_t>(AcquireRelease());
    // Source and node are swapped as a pair, so the old sound keeps its place in the room while
    // the new cue positions another node.
    std::swap(_voices[v], _releases[r]);
    std::swap(_voiceTransforms[v], _releaseTransforms[r]);
    // Read after the swap, so this is the old sound's volume: 0.6 over 0.03 s gives 20 per second.
    _releaseRate[r] = _releases[r]->Volume() / fadeSeconds;
    // AcquireRelease has already ended any earlier fade on this slot, so it is not counted twice.
    ++_fadingCount;
}

int32_t AudioCuePlayer::AcquireRelease()
{
    for (int32_t r = 0; r < ReleaseVoiceCount; ++r)
    {
        if (!_releases[static_cast<std::size_t>(r)]->IsPlaying())
        {
            // A clip can run out in the middle of its fade, leaving the rate set until the next
            // Update; it is cleared before the slot is reused.
            EndFade(r);
            return r;
        }
    }
    // With all release voices sounding, the quietest is cut off. The strict comparison keeps the
    // lowest index on a tie: volumes 0.3, 0.1, 0.2, 0.1 select index 1.
    int32_t quietest = 0;
    for (int32_t r = 1; r < ReleaseVoiceCount; ++r)
    {
        if (_releases[static_cast<std::size_t>(r)]->Volume() <
            _releases[static_cast<std::size_t>(quietest)]->Volume())
        {
            quietest = r;
        }
    }
    _releases[static_cast<std::size_t>(quietest)]->Stop();
    EndFade(quietest);
    return quietest;
}

void AudioCuePlayer::EndFade(int32_t release)
{
    float& rate = _releaseRate[static_cast<std::size_t>(release)];
    // The test keeps _fadingCount in step with the rates: ending a slot that is not fading changes
    // nothing.
    if (rate > 0.0f)
    {
        rate = 0.0f;
        --_fadingCount;
    }
}

// --- Engine hooks -------------------------------------------------------------------------------------

void AudioCuePlayer::Start()
{
    // Loads ahead of the first cue where possible; a cue requested earlier does the same through
    // TryStartCue.
    EnsureInitialised();
}

void AudioCuePlayer::Update()
{
    if (_fadingCount <= 0)
    {
        return;
    }
    // Unscaled time, so the fades do not depend on the game's time scale.
    const float delta = Platform::Time::UnscaledDeltaTime();
    for (std::size_t r = 0; r < _releases.size(); ++r)
    {
        if (!(_releaseRate[r] > 0.0f))
        {
            continue;
        }
        Platform::AudioSource& source = *_releases[r];
        // At 20 per second a frame of 0.016 s takes off 0.32, so a sound at 0.6 goes to 0.28 and
        // is silenced on the next frame.
        const float volume = source.Volume() - delta * _releaseRate[r];
        if (volume > 0.0f && source.IsPlaying())
        {
            source.SetVolume(volume);
            continue;
        }
        // A faded-out source is left silent, not stopped.
        source.SetVolume(0.0f);
        // Later frames now skip this slot. If its clip is still running, its volume of 0 puts it
        // among the first that AcquireRelease takes when none is idle.
        EndFade(static_cast<int32_t>(r));
    }
}

// Cuts the sounds without a fade. TryStartCue refuses requests while the component is disabled, so
// no cue starts until it is enabled again.
void AudioCuePlayer::OnDisable()
{
    StopAll();
}

} // namespace Duskvane::Audio
