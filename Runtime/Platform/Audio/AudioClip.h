#pragma once
// A sound in memory: 16-bit PCM samples, interleaved by channel, at one sample rate.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::Platform
{

class AudioClip
{
public:
    static constexpr int32_t MaxChannels = 2;
    static constexpr int32_t MaxFrequency = 384000;

    // Channels 1..MaxChannels, frequency 1..MaxFrequency and a whole number of frames, else an
    // ArgumentOutOfRangeError ("channels", "frequency", "samples").
    AudioClip(std::string name, int32_t channels, int32_t frequency, std::vector<int16_t> samples);

    const std::string& Name() const noexcept { return _name; }
    int32_t Channels() const noexcept { return _channels; }
    // Sample frames per second.
    int32_t Frequency() const noexcept { return _frequency; }
    // Sample frames (one sample per channel each).
    int64_t Frames() const noexcept { return static_cast<int64_t>(_samples.size()) / _channels; }
    // Seconds the clip lasts at pitch 1.
    double Length() const noexcept { return static_cast<double>(Frames()) / _frequency; }
    std::span<const int16_t> Samples() const noexcept { return _samples; }

private:
    std::string _name;
    int32_t _channels;
    int32_t _frequency;
    std::vector<int16_t> _samples;
};

} // namespace Duskvane::Platform
