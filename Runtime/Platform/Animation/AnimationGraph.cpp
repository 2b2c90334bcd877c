/*
 * Advances clip players, blends their samples by mixer weight and writes the result into scene
 * nodes found by bone name. The graph owns the players and the mixer, while mixer slots hold bare
 * pointers to the players. A mixer must exist before Connect, and Evaluate does nothing until
 * Play. Graph and animator refer to each other, so SetOutput and Destroy update both sides. Bones
 * are looked up on the first applied pose after the players or the output changed.
 */
#include "Platform/Animation/AnimationGraph.h"

#include "Contracts/Errors.h"
#include "Platform/Animation/Animator.h"
#include "Platform/Scene/SceneNode.h"

#include <cmath>
#include <utility>

namespace Duskvane::Platform
{

namespace
{

// Depth first, starting with the node itself: when several nodes share a name, the first one in
// child order wins.
SceneNode* FindBone(SceneNode& node, const std::string& name)
{
    if (node.Name() == name)
    {
        return &node;
    }
    for (int32_t i = 0; i < node.ChildCount(); ++i)
    {
        if (SceneNode* found = FindBone(*node.GetChild(i), name); found != nullptr)
        {
            return found;
        }
    }
    return nullptr;
}

} // namespace

// --- AnimationClipPlayer ---------------------------------------------------------------------

void AnimationClipPlayer::SetTime(double seconds) noexcept
{
    _time = std::isfinite(seconds) ? seconds : 0.0;
}

void AnimationClipPlayer::SetSpeed(double speed) noexcept
{
    _speed = std::isfinite(speed) ? speed : 0.0;
}

void AnimationClipPlayer::SetDuration(double seconds) noexcept
{
    // NaN becomes infinity, which makes the clip repeat.
    _duration = std::isnan(seconds) ? std::numeric_limits<double>::infinity() : seconds;
}

// Pausing, a zero or negative delta and a non-finite delta leave the time alone. The lower limit
// is applied last, so a negative speed runs back to 0 and stops there, and a negative duration
// also ends at 0.
void AnimationClipPlayer::Advance(float deltaSeconds) noexcept
{
    if (!_playing || !std::isfinite(deltaSeconds) || deltaSeconds <= 0.0f)
    {
        return;
    }
    _time += static_cast<double>(deltaSeconds) * _speed;
    if (_time > _duration)
    {
        _time = _duration;
    }
    if (_time < 0.0)
    {
        _time = 0.0;
    }
}

float AnimationClipPlayer::SampleTime() const noexcept
{
    const double length = _clip->Length();
    // A clip of length 0 must skip the wrap, since fmod by 0 gives NaN. With length 2, time 5
    // samples at 1; a time set to -0.5 gives a remainder of -0.5 and samples at 1.5.
    if (std::isinf(_duration) && length > 0.0)
    {
        const double wrapped = std::fmod(_time, length);
        return static_cast<float>(wrapped < 0.0 ? wrapped + length : wrapped);
    }
    return static_cast<float>(_time);
}

// --- AnimationMixer --------------------------------------------------------------------------

AnimationMixer::AnimationMixer(int32_t inputCount)
{
    if (inputCount < 0)
    {
        throw ArgumentOutOfRangeError("inputCount");
    }
    _inputs.resize(static_cast<std::size_t>(inputCount));
}

void AnimationMixer::CheckInput(int32_t input) const
{
    if (input < 0 || input >= InputCount())
    {
        throw ArgumentOutOfRangeError("input");
    }
}

AnimationClipPlayer* AnimationMixer::Input(int32_t input) const
{
    CheckInput(input);
    return _inputs[static_cast<std::size_t>(input)].Player;
}

float AnimationMixer::InputWeight(int32_t input) const
{
    CheckInput(input);
    return _inputs[static_cast<std::size_t>(input)].Weight;
}

void AnimationMixer::SetInputWeight(int32_t input, float weight)
{
    CheckInput(input);
    // A negative weight is stored as it is, but Evaluate skips the input just as it does for
    // weight 0.
    _inputs[static_cast<std::size_t>(input)].Weight = std::isfinite(weight) ? weight : 0.0f;
}

// --- AnimationGraph --------------------------------------------------------------------------

AnimationGraph::AnimationGraph(std::string name) : _name(std::move(name)) {}

AnimationGraph::~AnimationGraph()
{
    // Detaching comes first, while the members still exist; the shared flag is cleared afterwards
    // and tells its other holders that the graph is gone.
    Destroy();
    *_alive = false;
}

AnimationMixer& AnimationGraph::CreateMixer(int32_t inputCount)
{
    if (_mixer != nullptr)
    {
        throw InvalidOperationError("the animation graph already has its mixer");
    }
    _mixer = std::make_unique<AnimationMixer>(inputCount);
    return *_mixer;
}

AnimationClipPlayer& AnimationGraph::CreateClipPlayer(const AnimationClip& clip)
{
    // Each player has its own allocation, so references handed out earlier stay valid when the
    // vector grows. The new clip may name further bones, hence the reset of the binding.
    _players.push_back(std::make_unique<AnimationClipPlayer>(clip));
    _bonesBound = false;
    return *_players.back();
}

void AnimationGraph::Connect(AnimationClipPlayer& player, int32_t input, float weight)
{
    if (_mixer == nullptr)
    {
        throw InvalidOperationError("the animation graph has no mixer");
    }
    _mixer->CheckInput(input);
    auto& slot = _mixer->_inputs[static_cast<std::size_t>(input)];
    slot.Player = &player;
    slot.Weight = std::isfinite(weight) ? weight : 0.0f;
}

void AnimationGraph::SetOutput(std::string outputName, Animator* animator)
{
    // The old animator is released only if it still points here, as another graph may have taken
    // it over in the meantime.
    if (Animator* previous = _output.Get(); previous != nullptr && previous->Graph() == this)
    {
        previous->Attach(nullptr);
    }
    _outputName = std::move(outputName);
    _output = SceneRef<Animator>(animator);
    _bonesBound = false;
    if (animator != nullptr)
    {
        // An animator follows one graph at a time: the graph that had it loses its output, so it
        // no longer writes to the same bones.
        if (AnimationGraph* other = animator->Graph(); other != nullptr && other != this)
        {
            other->_output.Reset();
        }
        animator->Attach(this);
    }
}

void AnimationGraph::Destroy()
{
    // Makes a second call harmless, such as the destructor's after an explicit Destroy.
    if (!_valid)
    {
        return;
    }
    if (Animator* animator = _output.Get(); animator != nullptr && animator->Graph() == this)
    {
        animator->Attach(nullptr);
    }
    _output.Reset();
    _playing = false;
    _valid = false;
    if (_mixer != nullptr)
    {
        // The slots are emptied before the players are freed, because the mixer lives on and would
        // otherwise keep dangling pointers.
        for (auto& slot : _mixer->_inputs)
        {
            slot.Player = nullptr;
        }
    }
    _players.clear();
    _bones.clear();
}

// Collects each bone name once across the players' clips, so two clips that move the same bone
// share one binding. A name without a node is kept with a null reference, which Evaluate skips; it
// is not searched again until the binding is reset.
void AnimationGraph::BindBones(SceneNode& root)
{
    _bones.clear();
    for (const auto& player : _players)
    {
        for (const BoneTrack& track : player->Clip().Tracks())
        {
            bool known = false;
            for (const BoneBinding& bone : _bones)
            {
                known = known || bone.Name == track.Bone;
            }
            if (!known)
            {
                _bones.push_back({track.Bone, SceneRef<SceneNode>(FindBone(root, track.Bone))});
            }
        }
    }
    _bonesBound = true;
}

void AnimationGraph::Evaluate(float deltaSeconds, bool applyPose)
{
    if (!_valid || !_playing)
    {
        return;
    }
    // Times move on even when no pose is applied, so a figure that is skipped for some frames
    // resumes at the right moment. Going through the players rather than the inputs moves each one
    // once, even if it feeds two inputs.
    for (const auto& player : _players)
    {
        player->Advance(deltaSeconds);
    }
    Animator* animator = _output.Get();
    if (!applyPose || animator == nullptr || _mixer == nullptr)
    {
        return;
    }
    if (!_bonesBound)
    {
        BindBones(animator->Node());
    }
    for (const BoneBinding& bone : _bones)
    {
        SceneNode* node = bone.Node.Get();
        if (node == nullptr)
        {
            continue;
        }
        // Weighted sums of every input's sample of this bone; rotations are summed on the
        // hemisphere of the first one so that opposite signs do not cancel.
        float rotationWeight = 0.0f;
        float positionWeight = 0.0f;
        Quaternion rotationSum{0.0f, 0.0f, 0.0f, 0.0f};
        Quaternion reference{0.0f, 0.0f, 0.0f, 0.0f};
        Vector3 positionSum;
        for (const auto& slot : _mixer->_inputs)
        {
            // Besides empty slots this drops negative weights, so the sums below only grow and a
            // weight of 0 means that nothing was added.
            if (slot.Player == nullptr || !(slot.Weight > 0.0f))
            {
                continue;
            }
            const float time = slot.Player->SampleTime();
            for (const BoneTrack& track : slot.Player->Clip().Tracks())
            {
                if (track.Bone != bone.Name)
                {
                    continue;
                }
                Quaternion rotation;
                if (AnimationClip::SampleRotation(track, time, rotation))
                {
                    // The first contributing input sets the reference. A quaternion and its
                    // negation are the same rotation, so flipping the sign changes only how the
                    // sum adds up.
                    if (rotationWeight == 0.0f)
                    {
                        reference = rotation;
                    }
                    else if (Quaternion::Dot(reference, rotation) < 0.0f)
                    {
                        rotation = {-rotation.x, -rotation.y, -rotation.z, -rotation.w};
                    }
                    rotationSum = {rotationSum.x + rotation.x * slot.Weight, rotationSum.y + rotation.y * slot.Weight,
                                   rotationSum.z + rotation.z * slot.Weight, rotationSum.w + rotation.w * slot.Weight};
                    rotationWeight += slot.Weight;
                }
                Vector3 position;
                if (AnimationClip::SamplePosition(track, time, position))
                {
                    positionSum = positionSum + position * slot.Weight;
                    positionWeight += slot.Weight;
                }
                // One track per clip counts for a bone; a later track with the same name is
                // ignored.
                break;
            }
        }
        // A bone that no weighted input moves keeps the rotation its node already has; the same
        // holds for its position.
        if (rotationWeight > 0.0f)
        {
            node->SetLocalRotation(rotationSum);
        }
        if (positionWeight > 0.0f)
        {
            // Dividing by the weight that really contributed means the weights need not add up to
            // 1. Inputs at x = 0 with weight 0.5 and x = 4 with weight 1.5 sum to 6, and 6 / 2
            // gives x = 3.
            node->SetLocalPosition(positionSum * (1.0f / positionWeight));
        }
    }
}

} // namespace Duskvane::Platform
