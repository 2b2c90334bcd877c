// Feeds arbitrary bytes to the sound reader. It must never crash, must answer every input with
// either a clip and no error or an error and no clip, and an accepted clip must hold whole frames
// of one or two channels that the file's bytes really contained.

#include "FuzzInvariant.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/AudioResources.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using namespace Duskvane::Platform;
using Duskvane::Fuzz::Accepted;
using Duskvane::Fuzz::Broken;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::string error;
    const auto clip = AudioResources::DecodeWav(std::span<const uint8_t>(data, size), "Fuzz", error);
    if (!Accepted(clip != nullptr, error))
    {
        return 0;
    }
    if (clip->Channels() < 1 || clip->Channels() > AudioClip::MaxChannels || clip->Frequency() < 1 ||
        clip->Frequency() > AudioClip::MaxFrequency)
    {
        Broken("a clip outside the channel or rate limits");
    }
    const std::size_t samples = clip->Samples().size();
    if (samples % static_cast<std::size_t>(clip->Channels()) != 0)
    {
        Broken("a clip that is not whole frames");
    }
    if (samples * 2 + 44 > size)
    {
        Broken("more samples than the bytes hold");
    }
    if (!(clip->Length() >= 0.0))
    {
        Broken("a clip without a length");
    }
    return 0;
}
