/*
 * Turns a time into a bone's rotation or position: a shared search finds the key pair and the
 * blend, and each sampler mixes that pair for its own channel. A sampler that returns false leaves
 * its output argument untouched.
 */
#include "Platform/Animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Duskvane::Platform
{

namespace
{

// The key pair around `time`: lower index and the blend towards the next key.
bool FindKeys(const std::vector<float>& times, std::size_t count, float time, std::size_t& index,
              float& blend) noexcept
{
    // The shorter of the two lists counts, so a channel with fewer values than key times is not
    // read past its end.
    const std::size_t keys = std::min(times.size(), count);
    if (keys == 0)
    {
        return false;
    }
    index = 0;
    blend = 0.0f;
    // Written as a negation so that a NaN time also lands on the first key.
    if (keys == 1 || !(time > times[0]))
    {
        return true;
    }
    if (time >= times[keys - 1])
    {
        index = keys - 1;
        return true;
    }
    // The time is now before the last key, so a later key exists and index + 1 is valid. For keys
    // 0, 1, 3 and time 2, upper is key 2, index is 1 and blend is (2 - 1) / 2 = 0.5.
    const auto upper = std::upper_bound(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(keys), time);
    index = static_cast<std::size_t>(upper - times.begin()) - 1;
    const float span = times[index + 1] - times[index];
    blend = span > 0.0f ? (time - times[index]) / span : 0.0f;
    return true;
}

} // namespace

AnimationClip::AnimationClip(std::string name, float lengthSeconds, std::vector<BoneTrack> tracks)
    : RenderObject(std::move(name)),
      _length(std::isfinite(lengthSeconds) && lengthSeconds > 0.0f ? lengthSeconds : 0.0f),
      _tracks(std::move(tracks))
{
}

bool AnimationClip::SampleRotation(const BoneTrack& track, float time, Quaternion& rotation) noexcept
{
    std::size_t index = 0;
    float blend = 0.0f;
    if (!FindKeys(track.Times, track.Rotations.size(), time, index, blend))
    {
        return false;
    }
    const Quaternion a = track.Rotations[index];
    // At the last key the blend is 0, so this return also avoids reading a next key that does not
    // exist.
    if (blend <= 0.0f)
    {
        rotation = a.Normalized();
        return true;
    }
    Quaternion b = track.Rotations[index + 1];
    if (Quaternion::Dot(a, b) < 0.0f)
    {
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    rotation = Quaternion{a.x + (b.x - a.x) * blend, a.y + (b.y - a.y) * blend, a.z + (b.z - a.z) * blend,
                          a.w + (b.w - a.w) * blend}
                   .Normalized();
    return true;
}

bool AnimationClip::SamplePosition(const BoneTrack& track, float time, Vector3& position) noexcept
{
    std::size_t index = 0;
    float blend = 0.0f;
    if (!FindKeys(track.Times, track.Positions.size(), time, index, blend))
    {
        return false;
    }
    const Vector3 a = track.Positions[index];
    if (blend <= 0.0f)
    {
        position = a;
        return true;
    }
    const Vector3 b = track.Positions[index + 1];
    position = a + (b - a) * blend;
    return true;
}

} // namespace Duskvane::Platform
