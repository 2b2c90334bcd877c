#pragma once
// The small animation mixing graph of a rigged figure: clip players (each with its time,
// speed, play or pause state and an optional duration), one mixer that weighs one input per
// player, and an output that drives an Animator. Every frame the graph's animator advances the
// playing players on the scaled game time and writes the weighted pose of their clips into the
// bones of its model. The graph belongs to whoever made it; destroying it detaches it from its
// animator.

#include "Platform/Animation/AnimationClip.h"
#include "Platform/Scene/SceneRef.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{

class Animator;
class SceneNode;

class AnimationClipPlayer
{
public:
    explicit AnimationClipPlayer(const AnimationClip& clip) : _clip(&clip) {}

    const AnimationClip& Clip() const noexcept { return *_clip; }

    // --- Playback ---------------------------------------------------------------------------
    // Seconds into the clip; a non-finite time is taken as 0.
    double Time() const noexcept { return _time; }
    void SetTime(double seconds) noexcept;
    // Multiplies the frame time; a non-finite speed is taken as 0.
    double Speed() const noexcept { return _speed; }
    void SetSpeed(double speed) noexcept;
    bool IsPlaying() const noexcept { return _playing; }
    void Play() noexcept { _playing = true; }
    void Pause() noexcept { _playing = false; }
    // Infinite by default: the time runs on and the clip repeats. A finite duration stops the
    // time there and holds the clip's pose at that time.
    double Duration() const noexcept { return _duration; }
    void SetDuration(double seconds) noexcept;
    bool IsDone() const noexcept { return _time >= _duration; }

    // --- Inverse kinematics switches (recorded; the headless backend solves none) ----------
    bool FootIK() const noexcept { return _footIk; }
    void SetFootIK(bool on) noexcept { _footIk = on; }
    bool ApplyPlayableIK() const noexcept { return _playableIk; }
    void SetApplyPlayableIK(bool on) noexcept { _playableIk = on; }

    // Moves the time on by delta x speed while playing, up to the duration.
    void Advance(float deltaSeconds) noexcept;
    // The time at which the clip is sampled: wrapped into its length while the duration is
    // infinite, else the time itself (the clip's end keys hold past its length).
    float SampleTime() const noexcept;

private:
    const AnimationClip* _clip;
    double _time = 0.0;
    double _speed = 1.0;
    double _duration = std::numeric_limits<double>::infinity();
    bool _playing = true;
    bool _footIk = true;
    bool _playableIk = true;
};

class AnimationMixer
{
public:
    explicit AnimationMixer(int32_t inputCount);

    int32_t InputCount() const noexcept { return static_cast<int32_t>(_inputs.size()); }
    // The player connected to the input, or null. ArgumentOutOfRangeError ("input") outside
    // 0..InputCount-1, also for the weights.
    AnimationClipPlayer* Input(int32_t input) const;
    float InputWeight(int32_t input) const;
    // A non-finite weight is taken as 0.
    void SetInputWeight(int32_t input, float weight);

private:
    friend class AnimationGraph;
    void CheckInput(int32_t input) const;

    struct Slot
    {
        AnimationClipPlayer* Player = nullptr;
        float Weight = 0.0f;
    };
    std::vector<Slot> _inputs;
};

class AnimationGraph
{
public:
    explicit AnimationGraph(std::string name);
    ~AnimationGraph();
    AnimationGraph(const AnimationGraph&) = delete;
    AnimationGraph& operator=(const AnimationGraph&) = delete;

    const std::string& Name() const noexcept { return _name; }

    // --- Building ---------------------------------------------------------------------------
    // The graph's one mixer; a second call is an InvalidOperationError.
    AnimationMixer& CreateMixer(int32_t inputCount);
    AnimationMixer* Mixer() const noexcept { return _mixer.get(); }
    // A new player of the clip, owned by the graph; the clip must outlive the graph.
    AnimationClipPlayer& CreateClipPlayer(const AnimationClip& clip);
    int32_t PlayerCount() const noexcept { return static_cast<int32_t>(_players.size()); }
    // Puts the player on a mixer input with that weight (InvalidOperationError without a
    // mixer, ArgumentOutOfRangeError "input" outside it).
    void Connect(AnimationClipPlayer& player, int32_t input, float weight);
    // Names the output and hands the mixer's pose to the animator (null detaches).
    void SetOutput(std::string outputName, Animator* animator);
    const std::string& OutputName() const noexcept { return _outputName; }
    Animator* Output() const noexcept { return _output.Get(); }

    // --- Running ----------------------------------------------------------------------------
    void Play() noexcept { _playing = _valid; }
    void Stop() noexcept { _playing = false; }
    bool IsPlaying() const noexcept { return _playing; }
    // False once destroyed.
    bool IsValid() const noexcept { return _valid; }
    // Detaches from the animator and drops the players; the graph stays invalid.
    void Destroy();

    // One frame: every playing player moves on by delta x its speed; then, when applyPose, the
    // mixer's weighted pose is written into the bones under the output animator's node.
    void Evaluate(float deltaSeconds, bool applyPose);

private:
    friend class Animator;
    void BindBones(SceneNode& root);

    std::string _name;
    std::unique_ptr<AnimationMixer> _mixer;
    std::vector<std::unique_ptr<AnimationClipPlayer>> _players;
    std::string _outputName;
    SceneRef<Animator> _output;
    bool _playing = false;
    bool _valid = true;

    // The bones the clips name, found once under the output's node.
    struct BoneBinding
    {
        std::string Name;
        SceneRef<SceneNode> Node;
    };
    std::vector<BoneBinding> _bones;
    bool _bonesBound = false;
    // Shared with the animator it drives, which may outlive the graph.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Duskvane::Platform
