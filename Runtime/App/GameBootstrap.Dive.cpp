// DIVE in the frame: the dive amount from the view lambda, the vantage jump behind its fade, the
// dive rig that carries the world root, the dive environment around the camera, the screen frame
// and desk map as DIVE takes over, the entry actions of each dive and the view handed to the
// audio. Also the handler of vantage-jump requests and the DIVE development hooks.

#include "App/GameBootstrap.h"

#include "App/DiveEnvironment.h"
#include "App/ProductSwitch.h"
#include "App/ScreenFrame.h"
#include "App/ViewRig.h"
#include "Audio/AmbiencePlayer.h"
#include "Audio/AudioCuePlayer.h"
#include "Audio/CueIds.h"
#include "Contracts/Text.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Presentation/BoardPresenter.h"
#include "View/ViewFeatures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::App
{

namespace
{

// The map assumed while no scenario is loaded, logical metres.
constexpr double NoScenarioMapL = 24.0;
// Where DIVE takes over from the table: the screen frame hides, the desk map and deck toasts come.
constexpr double DiveTakeoverD = 0.55;

} // namespace

// --- Start-up and destroy ----------------------------------------------------------------------------

void GameBootstrap::StartDive()
{
    DiveRig::UsePreferences(&GamePreferences());
    _diveEnv = GetScene().CreateNode("DiveEnvironment")->AddComponent<App::DiveEnvironment>();
    _diveEnv->Configure(Platform::Camera::Main());
    DiveEnvironment::DebugDiveOverride = [this](double d, View::DiveStyle style, std::string& status)
    {
        status = DebugDiveAmount(static_cast<float>(d), style == View::DiveStyle::Blink);
        return true;
    };
}

void GameBootstrap::StopDive()
{
    DiveEnvironment::DebugDiveOverride = nullptr;
    // The store may go with this game; the style is read afresh from the shared one.
    if (DiveRig::PreferenceStore() == &GamePreferences())
    {
        DiveRig::UsePreferences(nullptr);
    }
}

// --- The frame ---------------------------------------------------------------------------------------

void GameBootstrap::UpdateDive()
{
    const bool flatten = View::ViewFeatures::ScreenFlatten();
    // 1. Lambda and style.
    const double blend = flatten ? _view.Blend() : 1.0;
    View::DiveStyle style = DiveRig::PreferredStyle();
    double lambda = std::isnan(_viewLambda) ? blend : _viewLambda;
    if (!std::isnan(_diveDebugD))
    {
        style = _diveDebugStyle;
        lambda = _diveDebugD + 1.0;
    }
    // 2.
    const double d = lambda >= 2.0 ? 1.0 : (lambda > 1.0 ? lambda - 1.0 : 0.0);
    // 3.
    const double blinkFade = style == View::DiveStyle::Blink ? DiveEnvironment::BlinkFadeAt(d) : 0.0;
    const double now = Platform::Time::UnscaledTimeAsDouble();
    // 4.
    _diveAtRest =
        d >= 1.0 && (!flatten || !_ladder.IsMoving()) && _diveRig != nullptr && _diveRig->IsLatched();
    // 5.
    TickVantageJump(now, _diveAtRest);
    UpdateDiveRig(d, style);
    // 6. After the rig, so that a relatch of this frame already fades out.
    const double jumpFade = _vantageBlink.Fade(now);
    // 7.
    const bool takenOver = d >= DiveTakeoverD;
    if (flatten && _screenFrame != nullptr)
    {
        _screenFrame->SetVisible(!takenOver);
    }
    // 8.
    const bool deskMapWanted = takenOver && flatten && _sim != nullptr && _scenario != nullptr &&
                               _ui.IsPlaced() && _ui.Rail() != nullptr && _boardRoot != nullptr &&
                               _boardRoot->ActiveSelf();
    UpdateDeskMap(deskMapWanted);
    // 9.
    _ui.RouteToastsToDeck(takenOver && flatten);
    // 10.
    const bool entry = d > 0.0 && !_diveDriven;
    if (entry && _diveEnv != nullptr && _boardRoot != nullptr)
    {
        _diveEnv->FaceSunFrom(_boardRoot->Forward());
        if (_surface != nullptr && _surface->Frame() != nullptr && _surface->Layout() != nullptr)
        {
            PlaceDeskWindow(*_surface->Frame(), *_surface->Layout());
        }
    }
    // 11. The frame on which d returns to 0 still calls it once, which turns the environment off.
    if (_diveEnv != nullptr && (d > 0.0 || _diveDriven))
    {
        const bool wasActive = _diveEnv->IsActive();
        _diveEnv->SetDive(d, style, std::max(blinkFade, jumpFade));
        // Handing the camera back restores the planes DIVE found, which may be another view's:
        // the rendered view's near plane stands from this frame on.
        if (wasActive && !_diveEnv->IsActive() && _viewFlattenActive && _viewRig != nullptr)
        {
            _viewRig->SetLambda(_viewLambda);
        }
    }
    // 12.
    if (entry)
    {
        PlayModeCue(Audio::CueIds::ModeDive);
    }
    // 13.
    _diveDriven = d > 0.0;
    // 14. Cue distances widen as the world scales up.
    if (_audio != nullptr)
    {
        _audio->SetRangeBlend(static_cast<float>(DiveEnvironment::ScaleBlendAt(d, style)));
    }
    // 15. The lambda itself, not d: the ambience blends the sea by the rise too.
    if (_ambience != nullptr)
    {
        _ambience->SetView(lambda);
    }
}

void GameBootstrap::UpdateDiveRig(double d, View::DiveStyle style)
{
    // 1.
    if (_diveRig == nullptr)
    {
        if (!(d > 0.0) || _worldRoot == nullptr)
        {
            return;
        }
        _diveRig = std::make_unique<DiveRig>(_worldRoot, _head, cameraRig);
    }
    // 2. A new dive: a blink left over from an earlier one has nothing to hide.
    if (d > 0.0 && !_diveRig->IsLatched())
    {
        _diveRig->Latch(DiveLatchInputs());
        _vantageBlink.Reset();
    }
    // 3. The relatch comes on a frame after the jump, when the viewport has moved.
    else if (_vantageBlink.AwaitingRelatch() && _vantageJumpFrame < Platform::Time::FrameCount() &&
             _diveRig->IsLatched())
    {
        DiveRig::LatchInputs inputs = DiveLatchInputs();
        if (_viewport == nullptr)
        {
            inputs.HasCentre = true;
            inputs.CentreX = _vantageBlink.TargetX;
            inputs.CentreZ = _vantageBlink.TargetZ;
        }
        _diveRig->Relatch(inputs);
        _vantageBlink.Relatched(Platform::Time::UnscaledTimeAsDouble());
    }
    // 4.
    _diveRig->Apply(d, style);
}

DiveRig::LatchInputs GameBootstrap::DiveLatchInputs() const
{
    const bool flatten = View::ViewFeatures::ScreenFlatten();
    DiveRig::LatchInputs inputs;
    DiveViewportCentre(inputs.CentreX, inputs.CentreZ, inputs.HasCentre);
    DiveHeightField(inputs.Field);
    inputs.PlainHeightL = std::numeric_limits<double>::quiet_NaN();
    inputs.ModelPerLogical = flatten ? DiveRig::DefaultModelPerLogical : static_cast<double>(_presenterScale);
    if (_surface != nullptr && _surface->Layout() != nullptr)
    {
        inputs.WindowWidthM = _surface->Layout()->BoardSizeU();
        inputs.WindowDepthM = _surface->Layout()->BoardSizeV();
    }
    inputs.MapWidthL = _scenario != nullptr ? _scenario->WidthMm() / 1000.0 : NoScenarioMapL;
    inputs.MapDepthL = _scenario != nullptr ? _scenario->DepthMm() / 1000.0 : NoScenarioMapL;
    inputs.HasViewWorld = _viewFlattenActive;
    if (_viewFlattenActive)
    {
        inputs.ViewWorldMatrix = _viewFrame.WorldMatrix();
    }
    // The presenter knows the model scale and the plain's height of the battle it drew.
    if (_presenter != nullptr && inputs.MapWidthL > 0.0)
    {
        View::ViewFrame frame = View::ViewFrame::CreateDefault();
        if (_presenter->FillViewFrame(frame))
        {
            const double k = frame.WindowMaxX / inputs.MapWidthL;
            if (k > 0.0 && std::isfinite(k))
            {
                inputs.ModelPerLogical = k;
                inputs.PlainHeightL = frame.Y0 / k;
            }
        }
    }
    return inputs;
}

void GameBootstrap::DiveViewportCentre(double& cx, double& cz, bool& has) const noexcept
{
    has = View::ViewFeatures::ScreenFlatten() && _viewport != nullptr;
    cx = has ? _viewport->CentreX() : std::numeric_limits<double>::quiet_NaN();
    cz = has ? _viewport->CentreZ() : std::numeric_limits<double>::quiet_NaN();
}

void GameBootstrap::DiveHeightField(const View::IHeightField*& field) const noexcept
{
    field = &_viewHeights;
}

// --- The vantage jump --------------------------------------------------------------------------------

void GameBootstrap::OnVantageJump(LogicalPoint point)
{
    if (!_diveAtRest)
    {
        if (_logContacts)
        {
            Platform::Log::Info("[DiveRig] vantage jump ignored: DIVE is not at rest");
        }
        return;
    }
    const double x = point.X / 1000.0;
    const double z = point.Z / 1000.0;
    const bool taken = _vantageBlink.Request(x, z, Platform::Time::UnscaledTimeAsDouble());
    if (_logContacts)
    {
        Platform::Log::Info(std::string("[DiveRig] vantage jump ") +
                            (taken ? "to " : "ignored (blink past its jump) ") + Fixed(x, 2) + "," +
                            Fixed(z, 2));
    }
}

void GameBootstrap::TickVantageJump(double now, bool atRest)
{
    if (_vantageBlink.Tick(now, atRest) != VantageBlinkAction::Jump)
    {
        return;
    }
    if (_viewport != nullptr)
    {
        // A frozen or panned viewport is not the player's to move: the cover holds and asks again.
        if (_viewport->Frozen() || _viewport->IsPanning())
        {
            return;
        }
        _viewport->JumpTo(_vantageBlink.TargetX, _vantageBlink.TargetZ, 0.0);
    }
    _vantageBlink.Jumped();
    _vantageJumpFrame = Platform::Time::FrameCount();
}

// --- Development hooks -------------------------------------------------------------------------------

std::string GameBootstrap::DiveStatus() const
{
    std::string text = "[Dive] d=";
    text += _diveEnv != nullptr ? Trimmed(_diveEnv->DiveAmount(), 3) : std::string("-");
    text += _diveEnv != nullptr && _diveEnv->IsActive() ? " env=on" : " env=off";
    text += " atRest=";
    text += _diveAtRest ? "yes" : "no";
    text += " style=" + View::ToString(DiveRig::PreferredStyle());
    text += " blink=" + ToString(_vantageBlink.Phase()) + " jumps=" + std::to_string(_vantageBlink.Jumps()) +
            " cancels=" + std::to_string(_vantageBlink.Cancels());
    text += " ";
    text += _diveRig != nullptr ? _diveRig->Status() : std::string("[DiveRig] none");
    return text;
}

std::string GameBootstrap::DebugDiveAmount(float d, bool blink)
{
    if (d >= 0.0f)
    {
        _diveDebugD = std::min(static_cast<double>(d), 1.0);
    }
    else
    {
        _diveDebugD = std::numeric_limits<double>::quiet_NaN();
    }
    _diveDebugStyle = blink ? View::DiveStyle::Blink : View::DiveStyle::Swoop;
    UpdateDive();
    std::string text = DiveStatus();
    text += " override=" + (std::isnan(_diveDebugD) ? std::string("none") : Trimmed(_diveDebugD, 3));
    if (_audio != nullptr)
    {
        text += " cueNear=" + Trimmed(_audio->CurrentMinDistance(), 2) +
                " cueFar=" + Trimmed(_audio->CurrentMaxDistance(), 2);
    }
    if (_ambience != nullptr)
    {
        text += " sea=" + Trimmed(_ambience->SeaMix(), 3) + " wide=" + Trimmed(_ambience->WideMix(), 3);
    }
    return text;
}

std::string GameBootstrap::DebugVantageJump(float xLogicalM, float zLogicalM)
{
    // Whole millimetres, ties to even.
    const double xMm = std::nearbyint(static_cast<double>(xLogicalM) * 1000.0);
    const double zMm = std::nearbyint(static_cast<double>(zLogicalM) * 1000.0);
    constexpr double Limit = std::numeric_limits<int32_t>::max();
    if (!(std::fabs(xMm) <= Limit) || !(std::fabs(zMm) <= Limit))
    {
        return "[Dive] vantage jump refused: the point is not a map point; " + DiveStatus();
    }
    OnVantageJump(LogicalPoint(static_cast<int32_t>(xMm), static_cast<int32_t>(zMm)));
    return DiveStatus();
}

std::string GameBootstrap::DebugDiveStyle(bool blink)
{
    DiveRig::SetPreferredStyle(blink ? View::DiveStyle::Blink : View::DiveStyle::Swoop);
    return DiveStatus();
}

std::string GameBootstrap::DebugProduct(bool v3)
{
    ProductSwitch::Apply(v3 ? ProductKind::V3 : ProductKind::R2);
    std::string line = ProductSwitch::Line();
    Platform::Log::Info(line);
    return line;
}

} // namespace Duskvane::App
