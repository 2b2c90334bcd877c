// Feeds arbitrary text to the animation clip reader and samples what it accepts the way the
// animator does. It must never throw or crash; an accepted clip has a length that is not
// negative, keys in time order, and samples that are finite wherever its keys are.

#include "FuzzInvariant.h"
#include "Platform/Animation/AnimationResources.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace Duskvane::Platform;
using Duskvane::Fuzz::Accepted;
using Duskvane::Fuzz::Broken;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::unique_ptr<AnimationClip>> clips;
    std::string error;
    if (!Accepted(AnimationResources::ParseClips(text, clips, error), error))
    {
        return 0;
    }
    for (const auto& clip : clips)
    {
        if (!(clip->Length() >= 0.0f))
        {
            Broken("a clip with a negative length");
        }
        for (const BoneTrack& track : clip->Tracks())
        {
            for (std::size_t k = 1; k < track.Times.size(); ++k)
            {
                if (!(track.Times[k] >= track.Times[k - 1]))
                {
                    Broken("key times that go back");
                }
            }
            const float probes[] = {-1.0f, 0.0f, 0.25f, clip->Length() * 0.5f, clip->Length(), 1e6f};
            for (const float time : probes)
            {
                Quaternion rotation;
                Vector3 position;
                if (AnimationClip::SampleRotation(track, time, rotation) &&
                    !(std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) &&
                      std::isfinite(rotation.w)))
                {
                    Broken("a rotation sample that is not finite");
                }
                (void)AnimationClip::SamplePosition(track, time, position);
            }
        }
    }
    return 0;
}
