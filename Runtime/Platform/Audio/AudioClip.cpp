/*
 * Checks the format of a clip as it is built, so that Frames() and Length() never divide by zero.
 */
#include "Platform/Audio/AudioClip.h"

#include "Contracts/Errors.h"

#include <utility>

namespace Duskvane::Platform
{

AudioClip::AudioClip(std::string name, int32_t channels, int32_t frequency, std::vector<int16_t> samples)
    : _name(std::move(name)), _channels(channels), _frequency(frequency), _samples(std::move(samples))
{
    if (channels < 1 || channels > MaxChannels)
    {
        throw ArgumentOutOfRangeError("channels");
    }
    if (frequency < 1 || frequency > MaxFrequency)
    {
        throw ArgumentOutOfRangeError("frequency");
    }
    // Tests the member because the parameter has been moved from. Five samples in stereo leave a
    // remainder of 1 and throw.
    if (_samples.size() % static_cast<std::size_t>(channels) != 0)
    {
        throw ArgumentOutOfRangeError("samples");
    }
}

} // namespace Duskvane::Platform
