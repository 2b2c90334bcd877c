#include "App/Desktop/DesktopGame.h"

#include "App/AppMath.h"
#include "App/Desktop/SimulatedRoom.h"
#include "App/DiveEnvironment.h"
#include "App/PlacementView.h"
#include "App/ProductSwitch.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Session/SessionEnums.h"
#include "XR/PointerHandSource.h"
#include "XR/SceneTableSource.h"

#include <algorithm>

namespace Duskvane::App
{

// The pointer hand with the pinch modifier: while it is held the thumb tip closes on the index
// tip, as a real pinch would.
class DesktopPointerHand final : public XR::PointerHandSource
{
public:
    bool pinch = false;

    Interaction::HandPoseSample Right() const override
    {
        Interaction::HandPoseSample sample = PointerHandSource::Right();
        if (pinch && sample.HasPalmPose)
        {
            sample.ThumbTip = sample.IndexTip;
            sample.PinchDistance = 0.0f;
        }
        return sample;
    }
};

namespace
{

bool ResetEngine() noexcept
{
    Platform::Time::Reset();
    Platform::Application::Reset();
    Platform::Application::SetPlaying(true);
    return true;
}

} // namespace

DesktopGame::DesktopGame(ProductKind product, const std::function<void(GameBootstrap&)>& setUp)
    : _headset((ResetEngine(), Platform::HeadsetRuntime()))
{
    SimulatedRoom::AddSavedTable(_headset.RoomData());
    // The desktop's room is the player's own: reading it needs no question.
    _headset.Permissions().Grant(XR::SceneTableSource::ScenePermission);
    _scene.MakeActive();
    _scene.AddLoadHook(
        [product]
        {
            if (product == ProductSwitch::Default)
            {
                ProductSwitch::ApplyDefault();
                return;
            }
            ProductSwitch::Apply(product);
            Platform::Log::Info(ProductSwitch::Line());
        });

    Platform::SceneNode* head = _scene.CreateNode("Head");
    _camera = head->AddComponent<Platform::Camera>();
    _camera->SetIsMain(true);
    _camera->SetClear(Platform::CameraClear::SolidColor);
    _camera->SetClearColor(Platform::Color(0.12f, 0.12f, 0.14f, 1.0f));
    _camera->SetNearPlane(0.03f);
    _camera->SetFarPlane(60.0f);

    _room = _scene.CreateNode("Room");
    _room->AddComponent<SimulatedRoom>();

    Platform::SceneNode* node = _scene.CreateNode("Game");
    _hand = node->AddComponent<DesktopPointerHand>();
    _hand->SetCamera(_camera);
    _hand->tablePoint = SimulatedRoom::TableTopCentre;
    _game = node->AddComponent<GameBootstrap>();
    _game->Configure(_hand, &_rig);
    if (setUp)
    {
        setUp(*_game);
    }
    MoveHead(0.0f, Platform::DesktopInput{});
}

DesktopGame::~DesktopGame()
{
    _scene.Unload();
    Platform::Application::SetPlaying(false);
}

void DesktopGame::MoveHead(float delta, const Platform::DesktopInput& input)
{
    _yaw += input.LookDeltaX * LookDegreesPerPixel;
    _pitch = std::clamp(_pitch + input.LookDeltaY * LookDegreesPerPixel, -85.0f, 85.0f);
    const Platform::Quaternion turn = Platform::Quaternion::AngleAxis(_yaw, Platform::Vector3::Up());
    const Platform::Quaternion rotation =
        turn * Platform::Quaternion::AngleAxis(_pitch, Platform::Vector3::Right());
    // Walking stays level: forward is the turn's, not the look's.
    const Platform::Vector3 forward = turn.Rotate(Platform::Vector3(0.0f, 0.0f, 1.0f));
    const Platform::Vector3 right = turn.Rotate(Platform::Vector3(1.0f, 0.0f, 0.0f));
    const bool moving = input.Forward || input.Back || input.Left || input.Right || input.Up || input.Down;
    if (!moving)
    {
        _moveHeldSeconds = 0.0f;
    }
    const float step = moving ? MoveStep(delta) : 0.0f;
    const auto axis = [](bool plus, bool minus) { return (plus ? 1.0f : 0.0f) - (minus ? 1.0f : 0.0f); };
    _head += forward * (axis(input.Forward, input.Back) * step) +
             right * (axis(input.Right, input.Left) * step) +
             Platform::Vector3::Up() * (axis(input.Up, input.Down) * step);
    _rig.SetCenterEyeLocalPose({_head, rotation});
    _camera->Node().SetPosition(_rig.CenterEyePosition());
    _camera->Node().SetRotation(_rig.CenterEyeRotation());
}

float DesktopGame::MoveStep(float delta)
{
    // The pace rises linearly to its top over the ramp; the frame's step is the distance that
    // pace covers, so that a tap and a hold go as far whatever the frame rate.
    const float elapsed = std::max(0.0f, delta);
    const float from = _moveHeldSeconds;
    const float to = std::min(MoveRampSeconds, from + elapsed);
    _moveHeldSeconds = to;
    const float easing = MoveMetresPerSecond * (to * to - from * from) / (2.0f * MoveRampSeconds);
    return easing + MoveMetresPerSecond * (elapsed - (to - from));
}

void DesktopGame::Frame(float delta, const Platform::DesktopInput& input, int32_t width, int32_t height)
{
    _time += static_cast<double>(delta);
    ++_frames;
    if (input.Recenter)
    {
        _yaw = 0.0f;
        _pitch = PitchStartDegrees;
        _head = HeadStart;
        _headset.Recenter();
    }
    if (input.ToggleFocus)
    {
        const bool focused = !_headset.HasFocus();
        _headset.SetFocus(focused);
        _scene.SetApplicationFocus(focused);
    }
    if (input.ToggleMount)
    {
        _headset.SetMounted(!_headset.IsMounted());
    }
    _camera->SetScreenSize(std::max(1, width), std::max(1, height));
    MoveHead(delta, input);
    const bool pressed = HoldPress(input.PrimaryButton);
    _pointer.SetPosition({input.PointerX, input.PointerY});
    // The flat palm rests on the table, as the placement asks an open hand to.
    _pointer.SetPrimaryPressed((pressed && !_pressOnCard) || input.FlatPalm);
    FollowBoardSurface();
    _hand->pose = input.FlatPalm ? XR::PointerHandSource::SyntheticHandPose::FlatPalm
                                 : XR::PointerHandSource::SyntheticHandPose::Point;
    // A pointing hand holds its palm well above the fingertip, as a real one does: hovering, it
    // counts as a lifted palm, so a palm laid down after a click or a placement can pan at once.
    _hand->palmLift = input.FlatPalm ? FlatPalmLiftM : PointingPalmLiftM;
    _hand->pinch = input.Pinch || (pressed && _pressOnCard);
    _headset.Pump(_time);
    // The room stands in for passthrough, which never hides virtual content: while DIVE's world
    // surrounds the player, its sky takes the room's place.
    const DiveEnvironment* dive = _game->DiveEnvironmentComponent();
    const bool roomShown = dive == nullptr || !dive->IsActive();
    if (_room->ActiveSelf() != roomShown)
    {
        _room->SetActive(roomShown);
    }
    _scene.RunFrame(delta);
    Platform::Graphics::EndFrame();
}

void DesktopGame::FollowBoardSurface()
{
    // While a board is in play its surface is what the fingertip presses onto: touches are
    // measured from the placed surface, which a manual placement may have put a little off the
    // wood. Once the game asks for the table again (after a recentre or the rail's recalibrate
    // key) the old board is gone and the hand is back on the wood; following the old surface
    // there would hover and press the hand off the table that the new placement finds.
    const std::shared_ptr<Interaction::SurfaceCalibration>& surface = _game->Surface();
    if (surface != nullptr && surface->Frame() != nullptr &&
        _game->Session().Stage() != SessionStage::Calibrating)
    {
        _hand->tablePoint = AppMath::ToVector3(surface->Frame()->Origin());
        _hand->tableNormal = AppMath::ToVector3(surface->Frame()->N());
    }
    else
    {
        _hand->tablePoint = SimulatedRoom::TableTopCentre;
        _hand->tableNormal = Platform::Vector3::Up();
    }
}

bool DesktopGame::HoldPress(bool down)
{
    if (down && !_pressing)
    {
        _pressing = true;
        _pressSince = _time;
        _pressOnCard = PointerOnCard();
    }
    else if (!down && _pressing && _time - _pressSince >= MinimumPressSeconds)
    {
        _pressing = false;
    }
    return _pressing;
}

bool DesktopGame::PointerOnCard() const
{
    const Interaction::TablePlacementFlow* flow = _game->Placement();
    const PlacementView* card = _game->PlacementPanel();
    // The flow's pointer state is the last frame's: hovering a button or resting on the card.
    return flow != nullptr && card != nullptr && card->Visible() && flow->PointerHand() == 1 &&
           flow->ShownPointerState() != Interaction::PlacementPointerState::Idle;
}

} // namespace Duskvane::App
