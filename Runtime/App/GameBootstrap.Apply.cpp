// Putting an accepted table calibration into play: the one step both calibrating routes end
// in, and which runs again when a placed board is re-solved for another screen size.

#include "App/GameBootstrap.h"
#include "App/AppMath.h"
#include "App/BoardDebugOutline.h"
#include "Audio/AmbiencePlayer.h"
#include "Contracts/Text.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Presentation/BoardPresenter.h"
#include "View/ViewFeatures.h"

#include <cmath>

namespace Duskvane::App
{

void GameBootstrap::ApplyCalibration(const Interaction::CalibrationResult& result)
{
    // A failed or empty result has nothing to place; using it would leave the board without a
    // table under it.
    if (!result.Success() || result.Frame == nullptr || result.Layout == nullptr ||
        result.Calibration == nullptr)
    {
        Platform::Log::Warning("[Calibration] not applied: " + result.ToString());
        return;
    }
    const Interaction::TableFrame& frame = *result.Frame;
    const Interaction::BoardLayout& layout = *result.Layout;
    // 1-3.
    _calibrationHint.reset();
    _surface = result.Calibration;
    ConfigureContainedDeck(&result);
    // 4. The mapping for the loaded map, else the default map size.
    const int32_t widthMm =
        _scenario != nullptr ? _scenario->WidthMm() : Interaction::SurfaceCalibration::MappingWidthMm;
    const int32_t depthMm =
        _scenario != nullptr ? _scenario->DepthMm() : Interaction::SurfaceCalibration::MappingDepthMm;
    _mapping = std::make_shared<const Interaction::BoardMapping>(result.Layout, widthMm, depthMm);
    // 5.
    const Platform::Pose pose = AppMath::BoardPose(frame, layout);
    _boardRoot->SetPose(pose.position, pose.rotation);
    _boardRoot->SetActive(true);
    // 6.
    if (_outline != nullptr)
    {
        _outline->Build(layout, OutlineBoardColour, OutlineRailColour);
    }
    // 7-8. Touches are detected against the new surface from now on.
    AttachContacts(result.CalibratingHand);
    // 9. A running battle keeps its board unless the table scale changed.
    if (_sim != nullptr && _scenario != nullptr && _presenterScale > 0.0f)
    {
        const float scale = static_cast<float>(layout.BoardSizeU() / (_scenario->WidthMm() / 1000.0));
        if (std::fabs(scale - _presenterScale) > 1e-6f)
        {
            if (_presenter != nullptr)
            {
                _presenter->Initialize(_sim.get(), scale);
            }
            _presenterScale = scale;
            SyncSelection();
            Platform::Log::Info("[Duskvane] Board rebuilt at scale " + Duskvane::Fixed(scale, 4) +
                                " after re-placement");
        }
    }
    // 10.
    if (Platform::Application::IsDebugBuild())
    {
        if (_check != nullptr)
        {
            _check->Destroy();
        }
        _check = std::make_unique<ContactCheck>(layout, *_boardRoot);
    }
    // 11-12.
    DestroyMarkers();
    _prompt->Hide();
    // 13.
    const bool flatten = View::ViewFeatures::ScreenFlatten();
    const float deskMapScale = ContainedDeskMapScale(layout);
    _ui.Place(frame, layout, flatten ? 0.02f : 0.0f, flatten, deskMapScale);
    _ui.SetVisible(true);
    // 14. The ambience sounds from the board's centre, just above the table.
    if (_ambience != nullptr)
    {
        _ambience->Node().SetPosition(
            _boardRoot->TransformPoint(Platform::Vector3(static_cast<float>(layout.BoardSizeU() / 2.0), 0.02f,
                                                         static_cast<float>(layout.BoardSizeV() / 2.0))));
        _ambience->SetActive(true);
    }
    // 15.
    const Interaction::TableRect rail = layout.RailRect();
    Platform::Log::Info("[Board] origin=" + AppMath::F3(frame.Origin()) + " u=" + AppMath::F3(frame.U()) +
                        " v=" + AppMath::F3(frame.V()) + " n=" + AppMath::F3(frame.N()) +
                        " boardMinU=" + Duskvane::Fixed(layout.BoardMinU(), 4) +
                        " boardMinV=" + Duskvane::Fixed(layout.BoardMinV(), 4) +
                        " sizeU=" + Duskvane::Fixed(layout.BoardSizeU(), 4) +
                        " sizeV=" + Duskvane::Fixed(layout.BoardSizeV(), 4) + " railMinV=" +
                        Duskvane::Fixed(rail.MinV, 4) + " railMaxV=" + Duskvane::Fixed(rail.MaxV, 4) +
                        " hand=" + Interaction::ToString(result.CalibratingHand));
    // 16.
    PlaceScreenFrame(&layout);
    PlaceDeskWindow(frame, layout);
    ViewOnBoardPlaced();
    // 17. The session decides what follows.
    _session.Signal(SessionSignal::CalibrationAccepted);
}

} // namespace Duskvane::App
