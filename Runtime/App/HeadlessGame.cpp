/*
 * Assembles the engine objects for a game without a device and steps them in a fixed order. The
 * constructor wires the rig, hand source and game host together, and an optional script player
 * feeds the hand service. Frame advances the clock first, so the script and the headset pump both
 * see the time at the frame's end.
 */
#include "App/HeadlessGame.h"

#include "App/ProductSwitch.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "XR/TrackedHandPoseSource.h"

namespace Duskvane::App
{

namespace
{

// The player's head: standing at the table, eyes 1.2 m up, looking along +z.
constexpr Platform::Vector3 HeadPosition{0.0f, 1.2f, 0.0f};

} // namespace

// Takes effect early because it is the first member: C++ constructs members in declaration order,
// so moving the field would run it too late.
HeadlessGame::EngineReset::EngineReset() noexcept
{
    Platform::Time::Reset();
    Platform::Application::Reset();
    Platform::Application::SetPlaying(true);
}

HeadlessGame::HeadlessGame(ProductKind product, const HandScript* script,
                           const std::function<void(GameBootstrap&)>& setUp)
{
    _rig.SetCenterEyeLocalPose({HeadPosition, Platform::Quaternion::Identity()});
    _scene.MakeActive();
    _scene.AddLoadHook([product] {
        if (product == ProductSwitch::Default)
        {
            ProductSwitch::ApplyDefault();
            return;
        }
        ProductSwitch::Apply(product);
        Platform::Log::Info(ProductSwitch::Line());
    });
    Platform::SceneNode* node = _scene.CreateNode("Game");
    _hands = node->AddComponent<XR::TrackedHandPoseSource>();
    _hands->SetCameraRig(&_rig);
    _game = node->AddComponent<GameBootstrap>();
    _game->Configure(_hands, &_rig);
    if (setUp)
    {
        setUp(*_game);
    }
    if (script != nullptr)
    {
        _player.emplace(*script, _headset, &_scene);
    }
}

HeadlessGame::~HeadlessGame()
{
    // Runs while the headset, rig and player still exist, since members are destroyed only after
    // this body.
    _scene.Unload();
    Platform::Application::SetPlaying(false);
}

void HeadlessGame::Frame(float delta)
{
    _time += static_cast<double>(delta);
    ++_frames;
    if (_player)
    {
        _player->Apply(_time);
    }
    _headset.Hands().Update(Platform::HandsUpdateType::Regular);
    _headset.Pump(_time);
    _scene.RunFrame(delta);
    Platform::Graphics::EndFrame();
}

void HeadlessGame::RunFor(double seconds, float delta)
{
    const double until = _time + seconds;
    // The 1e-9 s margin keeps tiny rounding errors in the summed time from adding a frame. 1.0 s
    // at 0.3 s steps takes four frames and ends near 1.2.
    do
    {
        Frame(delta);
    } while (_time + 1e-9 < until);
}

} // namespace Duskvane::App
