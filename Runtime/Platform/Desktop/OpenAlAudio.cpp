/*
 * Mirrors the scene's audio sources onto OpenAL sources. Each Update places the listener, gives
 * every playing source a voice, copies its settings to that voice and frees the voices of sources
 * that are gone. Clips are uploaded on first use and their buffers shared by all voices playing
 * them. Voices are keyed by the source's address and checked against its serial number, since an
 * address can be reused. When no device or context could be opened the context stays null, and
 * Update and TryReadVoice return at once.
 */
#include "Platform/Desktop/OpenAlAudio.h"

#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace Duskvane::Platform
{
namespace
{

ALCdevice* AsDevice(void* device)
{
    return static_cast<ALCdevice*>(device);
}
ALCcontext* AsContext(void* context)
{
    return static_cast<ALCcontext*>(context);
}

// The scene is left-handed (Z forward), OpenAL right-handed: Z flips.
void SetVector(ALuint source, ALenum parameter, Vector3 v)
{
    alSource3f(source, parameter, v.x, v.y, -v.z);
}

} // namespace

OpenAlAudio::OpenAlAudio(const std::string& deviceName)
{
    // A null name asks OpenAL for the default device.
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (device == nullptr)
    {
        Log::Warning("[Audio] no audio device (the device cannot be opened): audio is silent");
        return;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE)
    {
        if (context != nullptr)
        {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        Log::Warning("[Audio] no audio device (no context on the device): audio is silent");
        return;
    }
    // Stored only once both exist and the context is current, so a non-null _context is the sign
    // used everywhere else that OpenAL can be called.
    _device = device;
    _context = context;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    _perSourceDistanceModel = alIsExtensionPresent("AL_EXT_source_distance_model") == AL_TRUE;
    if (_perSourceDistanceModel)
    {
        // Until this is enabled, OpenAL ignores the model set on a source and uses the global one.
        alEnable(AL_SOURCE_DISTANCE_MODEL);
    }
}

OpenAlAudio::~OpenAlAudio()
{
    if (_context == nullptr)
    {
        return;
    }
    // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
    // source. The context is then released before it is destroyed, and the device closed last.
    for (const auto& [owner, voice] : _voices)
    {
        alSourceStop(voice.source);
        alDeleteSources(1, &voice.source);
    }
    for (const auto& [clip, entry] : _buffers)
    {
        alDeleteBuffers(1, &entry.second);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(AsContext(_context));
    alcCloseDevice(AsDevice(_device));
}

// Returns the clip's buffer, uploading it the first time. The result is 0 when the samples exceed
// OpenAL's size type or the upload fails, and attaching 0 leaves a source with nothing to play.
uint32_t OpenAlAudio::BufferFor(const std::shared_ptr<const AudioClip>& clip)
{
    if (const auto found = _buffers.find(clip.get()); found != _buffers.end())
    {
        return found->second.second;
    }
    const auto samples = clip->Samples();
    if (samples.size_bytes() > static_cast<std::size_t>(std::numeric_limits<ALsizei>::max()))
    {
        return 0;
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, clip->Channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                 static_cast<ALsizei>(samples.size_bytes()), clip->Frequency());
    if (alGetError() != AL_NO_ERROR)
    {
        alDeleteBuffers(1, &buffer);
        // The 0 is stored as well, so a clip that failed is not uploaded again on each request.
        buffer = 0;
    }
    // The clip is held while its buffer exists, so the key stays unique.
    _buffers.emplace(clip.get(), std::make_pair(clip, buffer));
    return buffer;
}

// Brings one voice in line with its source. Settings are sent on each call while it plays, but
// playback is restarted only when needed, since a restart every frame would be heard.
void OpenAlAudio::Sync(const AudioSource& source, Voice& voice)
{
    const ALuint id = voice.source;
    const bool shouldPlay = source.IsPlaying() && source.IsActiveAndEnabled();
    if (!shouldPlay)
    {
        if (voice.playing)
        {
            alSourceStop(id);
            voice.playing = false;
        }
        return;
    }
    if (voice.clip != source.Clip().get())
    {
        // A buffer cannot be swapped on a playing source, hence the stop. Clearing the playing
        // flag makes the block at the end start the new clip.
        alSourceStop(id);
        alSourcei(id, AL_BUFFER, static_cast<ALint>(BufferFor(source.Clip())));
        voice.clip = source.Clip().get();
        voice.playing = false;
    }
    alSourcef(id, AL_GAIN, source.Volume());
    // A pitch of 0 holds the source's own clock; the device is given the smallest audible step.
    alSourcef(id, AL_PITCH, std::max(source.Pitch(), 1.0e-3f));
    alSourcei(id, AL_LOOPING, source.Loop() ? AL_TRUE : AL_FALSE);
    // A mostly flat source plays at the listener; a mostly positional one at its node.
    const bool positional = source.SpatialBlend() >= 0.5f;
    // Relative positions are measured from the listener, so relative with a zero vector puts the
    // sound at the ear. A blend of 0.5 counts as positional, 0.49 does not.
    alSourcei(id, AL_SOURCE_RELATIVE, positional ? AL_FALSE : AL_TRUE);
    SetVector(id, AL_POSITION, positional ? source.Node().Position() : Vector3{});
    alSourcef(id, AL_REFERENCE_DISTANCE, source.MinDistance());
    alSourcef(id, AL_MAX_DISTANCE, source.MaxDistance());
    // Inverse distance (1 / distance beyond the minimum) is the logarithmic curve's
    // counterpart; linear falls to silence at the maximum distance. Without per-source models
    // the linear curve is approximated by a gentler inverse fall.
    const bool linear = source.Rolloff() == AudioRolloff::Linear;
    if (_perSourceDistanceModel)
    {
        alSourcei(id, AL_DISTANCE_MODEL, linear ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
        alSourcef(id, AL_ROLLOFF_FACTOR, 1.0f);
    }
    else
    {
        // With minimum distance 1, a source at distance 4 has gain 1 / (1 + 0.5 * 3) = 0.4 at this
        // factor, against 0.25 at factor 1. A true linear fall to a maximum of 10 would give about
        // 0.67.
        alSourcef(id, AL_ROLLOFF_FACTOR, linear ? 0.5f : 1.0f);
    }
    // The play count changes when a source is played again while still sounding, which the playing
    // flag alone would miss.
    if (!voice.playing || voice.playCount != source.PlayCount())
    {
        alSourceStop(id);
        // Starting at the source's own clock lets a sound that gets its voice late, or returns
        // after being disabled, join where it should be by now.
        alSourcef(id, AL_SEC_OFFSET, static_cast<ALfloat>(source.PlayTime()));
        alSourcePlay(id);
        voice.playing = true;
        voice.playCount = source.PlayCount();
    }
}

// Without a head the listener sits at the origin, facing forward.
void OpenAlAudio::Update(const SceneNode* head)
{
    if (_context == nullptr)
    {
        return;
    }
    const Vector3 position = head != nullptr ? head->Position() : Vector3{};
    const Vector3 forward = head != nullptr ? head->Forward() : Vector3::Forward();
    const Vector3 up = head != nullptr ? head->Up() : Vector3::Up();
    alListener3f(AL_POSITION, position.x, position.y, -position.z);
    // OpenAL expects the facing vector first, then the up vector, both with Z flipped like the
    // positions.
    const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
    alListenerfv(AL_ORIENTATION, orientation);

    std::unordered_set<const AudioSource*> live;
    for (AudioSource* source : AudioSource::All())
    {
        live.insert(source);
        auto found = _voices.find(source);
        if (found == _voices.end())
        {
            // A voice is first claimed when its source plays. Once made, it is kept through stops
            // until the source leaves the list.
            if (!source->IsPlaying())
            {
                continue;
            }
            Voice voice;
            alGenSources(1, &voice.source);
            if (alGetError() != AL_NO_ERROR)
            {
                continue; // out of voices: this source stays unheard until one frees
            }
            found = _voices.emplace(source, voice).first;
        }
        if (found->second.serial != source->Serial())
        {
            // A new source at a gone one's address: the voice starts afresh.
            alSourceStop(found->second.source);
            // Keeps the OpenAL source but returns the other fields to their defaults, so nothing
            // of the former owner's playback state carries over.
            found->second = Voice{found->second.source, source->Serial()};
        }
        Sync(*source, found->second);
    }
    // Voices whose owner was not seen above are freed. The address serves only as a key here and
    // is never followed, as the owner may no longer exist.
    for (auto it = _voices.begin(); it != _voices.end();)
    {
        if (live.count(it->first) == 0)
        {
            alSourceStop(it->second.source);
            alDeleteSources(1, &it->second.source);
            it = _voices.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

// Reads the values back from OpenAL rather than from the AudioSource, so it shows what the device
// was really given. It returns false, leaving the state untouched, without a context or when the
// source has no voice carrying its serial.
bool OpenAlAudio::TryReadVoice(const AudioSource& source, VoiceState& state) const
{
    if (_context == nullptr)
    {
        return false;
    }
    const auto found = _voices.find(&source);
    if (found == _voices.end() || found->second.serial != source.Serial())
    {
        return false;
    }
    const ALuint id = found->second.source;
    ALint value = 0;
    alGetSourcei(id, AL_SOURCE_STATE, &value);
    state.Playing = value == AL_PLAYING;
    alGetSourcei(id, AL_LOOPING, &value);
    state.Looping = value == AL_TRUE;
    alGetSourcei(id, AL_SOURCE_RELATIVE, &value);
    state.Relative = value == AL_TRUE;
    alGetSourcef(id, AL_GAIN, &state.Gain);
    alGetSourcef(id, AL_PITCH, &state.Pitch);
    alGetSourcef(id, AL_REFERENCE_DISTANCE, &state.ReferenceDistance);
    alGetSourcef(id, AL_MAX_DISTANCE, &state.MaxDistance);
    alGetSourcef(id, AL_ROLLOFF_FACTOR, &state.RolloffFactor);
    value = 0;
    if (_perSourceDistanceModel)
    {
        alGetSourcei(id, AL_DISTANCE_MODEL, &value);
    }
    else
    {
        // Without per-source models the global one applies to every voice, so a linear source
        // reports "inverse" here.
        value = alGetInteger(AL_DISTANCE_MODEL);
    }
    state.DistanceModel = value == AL_INVERSE_DISTANCE_CLAMPED  ? "inverse"
                          : value == AL_LINEAR_DISTANCE_CLAMPED ? "linear"
                                                                : "other";
    ALfloat x = 0.0f;
    ALfloat y = 0.0f;
    ALfloat z = 0.0f;
    alGetSource3f(id, AL_POSITION, &x, &y, &z);
    // Flips Z back into the scene's left-handed space.
    state.Position = Vector3{x, y, -z};
    return true;
}

} // namespace Duskvane::Platform
