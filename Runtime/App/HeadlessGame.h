#pragma once
// The whole game on the headless backend: the simulated headset with its camera rig and hands,
// the scene with the product switch as its load hook, the tracked hand source and the game host
// on one object, and an optional hand script played through the hand-tracking service. The
// `play` command, the tests and the benchmark run the game through it, frame by frame.

#include "App/GameBootstrap.h"
#include "App/HandScript.h"
#include "App/HandScriptPlayer.h"
#include "App/ProductKind.h"
#include "Platform/Scene/Scene.h"
#include "Platform/XR/CameraRig.h"
#include "Platform/XR/HeadsetRuntime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Duskvane::XR
{
class TrackedHandPoseSource;
}

namespace Duskvane::App
{

class HeadlessGame
{
public:
    // The simulated display rate the headless frames step at.
    static constexpr float DisplayHz = 72.0f;
    static constexpr float FrameSeconds = 1.0f / DisplayHz;

    // Resets the engine clock and the application flags, makes the headset and the scene, and
    // adds the hand source and the game host (which start with the first frame, after the load
    // hook applied `product`). `setUp` runs on the game host before its first frame (tests fill
    // seams and settings there). The script, when given, must outlive the game.
    explicit HeadlessGame(ProductKind product, const HandScript* script = nullptr,
                          const std::function<void(GameBootstrap&)>& setUp = {});
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // One frame of `delta` seconds: the script's hands and events at the frame's time, the
    // service's regular hand update, the headset's pump, the scene's frame, the end of the
    // rendered frame.
    void Frame(float delta = FrameSeconds);
    // Frames until `seconds` of game time have passed (at least one).
    void RunFor(double seconds, float delta = FrameSeconds);

    double Now() const noexcept { return _time; }
    int64_t FrameCount() const noexcept { return _frames; }
    GameBootstrap& Game() noexcept { return *_game; }
    Platform::Scene& GetScene() noexcept { return _scene; }
    Platform::HeadsetRuntime& Headset() noexcept { return _headset; }
    Platform::CameraRig& Rig() noexcept { return _rig; }
    XR::TrackedHandPoseSource& Hands() noexcept { return *_hands; }

private:
    // Resets the process-wide engine clock and application flags (and starts playing) before
    // the headset and the scene are made.
    struct EngineReset
    {
        EngineReset() noexcept;
    };

    EngineReset _engineReset;
    Platform::HeadsetRuntime _headset;
    Platform::CameraRig _rig;
    Platform::Scene _scene;
    XR::TrackedHandPoseSource* _hands = nullptr;
    GameBootstrap* _game = nullptr;
    std::optional<HandScriptPlayer> _player;
    double _time = 0.0;
    int64_t _frames = 0;
};

} // namespace Duskvane::App
