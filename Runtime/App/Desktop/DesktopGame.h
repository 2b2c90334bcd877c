#pragma once
// The whole game for the desktop host: the simulated headset whose head is a camera moved with
// the mouse and keys, the simulated room with its saved table, the pointer driving the right
// hand through the pointer hand source, and the game host, stepped one frame at a time with the
// window's input. It draws through whatever render backend is active, so the same frames can be
// recorded headless and drawn in the window.

#include "App/GameBootstrap.h"
#include "App/ProductKind.h"
#include "Platform/Desktop/DesktopWindow.h"
#include "Platform/Input/PointerDevice.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Scene/Scene.h"
#include "Platform/XR/CameraRig.h"
#include "Platform/XR/HeadsetRuntime.h"

#include <cstdint>
#include <functional>

namespace Duskvane::Platform
{
class Camera;
}

namespace Duskvane::App
{

class DesktopPointerHand;

class DesktopGame
{
public:
    // The head's start: standing at the table's near edge, looking down at its top with the
    // placement card, which floats at eye height, still in view above it.
    static constexpr Platform::Vector3 HeadStart{0.0f, 1.35f, -0.4f};
    static constexpr float PitchStartDegrees = 18.0f;
    static constexpr float LookDegreesPerPixel = 0.15f;
    // Walking and leaning (W/A/S/D, Q/E) reach this pace after MoveRampSeconds of a key held,
    // easing in from rest: a quick tap moves the head about 2 cm and a second's hold about a
    // quarter of a metre, so the table stays in view while the player leans in.
    static constexpr float MoveMetresPerSecond = 0.3f;
    static constexpr float MoveRampSeconds = 0.4f;
    // A click is held down at least this long, so that a quick click lands as a tap on the
    // table (a touch must rest a moment before it counts).
    static constexpr double MinimumPressSeconds = 0.12;
    // Heights of the wrist, palm and knuckles above the fingertip: the flat palm on the table,
    // the pointing hand's raised over its finger.
    static constexpr float FlatPalmLiftM = 0.008f;
    static constexpr float PointingPalmLiftM = 0.05f;

    // Resets the engine clock and flags, makes the headset (its saved room holding the table),
    // the head camera, the room, the pointer hand and the game host. `setUp` runs on the game
    // host before its first frame.
    explicit DesktopGame(ProductKind product, const std::function<void(GameBootstrap&)>& setUp = {});
    ~DesktopGame();
    DesktopGame(const DesktopGame&) = delete;
    DesktopGame& operator=(const DesktopGame&) = delete;

    // One frame of `delta` seconds with the window's input at a drawable of width x height:
    // the head and the headset events from the keys, the pointer, the headset's pump, the
    // scene's frame, the end of the rendered frame. The left button presses the fingertip onto
    // the table, except for a press begun with the pointer on the placement card: that one
    // pinches, as Ctrl does, so a click on a card button presses it. Shift lays the flat palm
    // down on the table.
    void Frame(float delta, const Platform::DesktopInput& input, int32_t width, int32_t height);

    double Now() const noexcept { return _time; }
    int64_t FrameCount() const noexcept { return _frames; }
    GameBootstrap& Game() noexcept { return *_game; }
    Platform::Scene& GetScene() noexcept { return _scene; }
    Platform::HeadsetRuntime& Headset() noexcept { return _headset; }
    Platform::Camera& HeadCamera() noexcept { return *_camera; }

private:
    void MoveHead(float delta, const Platform::DesktopInput& input);
    // How far the head moves in a frame of `delta` seconds with a movement key held, from the
    // time keys have been held so far (which it advances).
    float MoveStep(float delta);
    // The pointer hand's plane: the surface of the board in play, else the saved table's top.
    void FollowBoardSurface();
    // The left button with a quick click stretched to the minimum press.
    bool HoldPress(bool down);
    // The placement card is shown and the pointer rested on it in the last frame.
    bool PointerOnCard() const;

    Platform::HeadsetRuntime _headset;
    Platform::CameraRig _rig;
    Platform::Scene _scene;
    Platform::PointerDevice _pointer;
    Platform::Camera* _camera = nullptr;
    Platform::SceneNode* _room = nullptr;
    DesktopPointerHand* _hand = nullptr;
    GameBootstrap* _game = nullptr;
    Platform::Vector3 _head = HeadStart;
    float _yaw = 0.0f;
    float _pitch = PitchStartDegrees;
    // Seconds a movement key has been held without a break, up to the ramp's length.
    float _moveHeldSeconds = 0.0f;
    double _time = 0.0;
    int64_t _frames = 0;
    bool _pressing = false;
    bool _pressOnCard = false;
    double _pressSince = 0.0;
};

} // namespace Duskvane::App
