#pragma once
// One animation clip of a rigged model: its name, its length in seconds and one track per
// animated bone, each a list of key times with the bone's local rotation and position at each
// key. Sampling a track between keys interpolates linearly (rotations along the shorter arc,
// renormalised); before the first key and after the last the end keys hold.

#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Render/RenderObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Duskvane::Platform
{

struct BoneTrack
{
    // The name of the bone node the track moves.
    std::string Bone;
    // Ascending key times, seconds from the clip's start.
    std::vector<float> Times;
    // One per key; empty when the track leaves that channel alone.
    std::vector<Quaternion> Rotations;
    std::vector<Vector3> Positions;
};

class AnimationClip : public RenderObject
{
public:
    AnimationClip(std::string name, float lengthSeconds, std::vector<BoneTrack> tracks);

    // Seconds; never negative.
    float Length() const noexcept { return _length; }
    const std::vector<BoneTrack>& Tracks() const noexcept { return _tracks; }

    // The track's rotation and position at `time` seconds (clamped to the keys); false when
    // the track has no key of that channel.
    static bool SampleRotation(const BoneTrack& track, float time, Quaternion& rotation) noexcept;
    static bool SamplePosition(const BoneTrack& track, float time, Vector3& position) noexcept;

private:
    float _length;
    std::vector<BoneTrack> _tracks;
};

} // namespace Duskvane::Platform
