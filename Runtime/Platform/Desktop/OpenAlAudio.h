#pragma once
// The desktop host's audio: every live AudioSource made heard through OpenAL Soft, positioned
// at its node, with the listener on the head. Without an audio device (a machine with no sound
// card, a build server) it says so once in the log and stays silent; the sources keep playing
// by their own clocks all the same.
//
// What reaches the device of each source: clip, volume, pitch, looping, position (a source
// more positional than flat, spatial blend 0.5 or more, plays at its node; any other at the
// listener), the minimum and maximum distance, and the roll-off curve (inverse distance for the
// logarithmic one, linear for the linear one, per source). OpenAL has nothing for the rest: the
// priority (the device mixes every voice it has), the spread, the mixer group, ignoring the
// listener's pause, and the Doppler level (no velocities are given, so nothing is shifted).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "Platform/Math/Vector3.h"

namespace Duskvane::Platform
{

class AudioClip;
class AudioSource;
class SceneNode;

class OpenAlAudio
{
public:
    // Opens the named output device, or the system's default one for an empty name. On failure
    // logs "[Audio] no audio device (<reason>): audio is silent" once as a warning.
    explicit OpenAlAudio(const std::string& deviceName = {});
    ~OpenAlAudio();
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    // A device is open and sound is heard.
    bool IsAudible() const noexcept { return _context != nullptr; }

    // Once per frame, after the scene's frame: places the listener at the head (none: at the
    // origin, facing forward), then starts, updates and stops the device's voices to match the
    // live sources, and lets go of the voices of sources that are gone. Does nothing while silent.
    void Update(const SceneNode* head);

    // Voices and clip buffers held on the device, for tests.
    std::size_t VoiceCount() const noexcept { return _voices.size(); }

    // What the device holds for a source's voice, read back from it (for tests).
    struct VoiceState
    {
        bool Playing = false;
        bool Looping = false;
        bool Relative = false;
        float Gain = 0.0f;
        float Pitch = 0.0f;
        float ReferenceDistance = 0.0f;
        float MaxDistance = 0.0f;
        float RolloffFactor = 0.0f;
        // The device's distance model name: "inverse", "linear" or "other".
        std::string DistanceModel;
        Vector3 Position;
    };
    // False while silent or when the source has no voice.
    bool TryReadVoice(const AudioSource& source, VoiceState& state) const;

private:
    struct Voice
    {
        uint32_t source = 0;
        uint64_t serial = 0;
        const AudioClip* clip = nullptr;
        uint64_t playCount = 0;
        bool playing = false;
    };

    uint32_t BufferFor(const std::shared_ptr<const AudioClip>& clip);
    void Sync(const AudioSource& source, Voice& voice);

    void* _device = nullptr;  // ALCdevice
    void* _context = nullptr; // ALCcontext
    // Each source may have a distance model of its own (AL_EXT_source_distance_model).
    bool _perSourceDistanceModel = false;
    std::unordered_map<const AudioSource*, Voice> _voices;
    std::unordered_map<const AudioClip*, std::pair<std::shared_ptr<const AudioClip>, uint32_t>> _buffers;
};

} // namespace Duskvane::Platform
