// The view reaching the screen: every frame the rendered view frame is composed from the view
// state (or the fallback frame over the whole map), the map's world root and the camera's near
// plane are placed from it, the view's shader globals are published and the board presenter is
// handed the frame, the eye, the fog and the curtain's window. Also the foveation of the settled
// view and the performance probe's context.

#include "App/GameBootstrap.h"

#include "App/ViewPerformance.h"
#include "App/ViewRig.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/BoardPresenter.h"
#include "Presentation/View/ViewUniforms.h"
#include "Session/SessionEnums.h"
#include "View/ViewCulling.h"
#include "View/ViewFeatures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace Duskvane::App
{

namespace
{

// The dive fog's peak density, per metre of sight line.
constexpr float DiveFogPerMetre = 0.002f;
// The probe's context key while the view is moving.
constexpr int32_t MovingKey = 255;

} // namespace

void GameBootstrap::ViewUpdate()
{
    // 1.
    if (!_viewFlagAtStart.has_value())
    {
        _viewFlagAtStart = View::ViewFeatures::ScreenFlatten();
    }
    // 2.
    if (!View::ViewFeatures::ScreenFlatten() || _boardRoot == nullptr || _presenter == nullptr ||
        _worldRoot == nullptr || !_boardRoot->ActiveSelf())
    {
        ViewOff();
        return;
    }
    // 3. A board built for the plain table view is built again for the flattened one.
    if (_sim != nullptr && _presenter->IsBuilt() && !_presenter->BuiltForFlatten())
    {
        RebuildPresenterForView();
    }
    // 4.
    double plainL = 0.0;
    double minL = 0.0;
    double maxL = 0.0;
    double tallestM = 0.0;
    if (!_presenter->TryGetViewHeights(plainL, minL, maxL, tallestM))
    {
        ViewOff();
        return;
    }
    BindViewHeights();
    // 5.
    View::ViewFrame frame = View::ViewFrame::CreateDefault();
    double lambda = std::numeric_limits<double>::quiet_NaN();
    _viewFromState = TryGetViewStateFrame(frame, lambda);
    if (_viewFromState)
    {
        if (!(frame.YMin < frame.YMax))
        {
            frame.YOffset = 0.0;
            frame.SetHeights(plainL, minL, maxL, tallestM);
        }
    }
    else
    {
        if (!FallbackViewFrame(frame, plainL, minL, maxL, tallestM))
        {
            ViewOff();
            return;
        }
        lambda = _view.Blend();
    }
    // 6. Development overrides.
    if (!std::isnan(_viewThetaDeg))
    {
        frame.ThetaDeg = _viewThetaDeg;
    }
    if (!std::isnan(_viewLrMm))
    {
        frame.LrMm = _viewLrMm;
    }
    if (!std::isnan(_viewDebugLambda))
    {
        lambda = _viewDebugLambda;
    }
    // 7. NaN and anything not positive is SCREEN; nothing lies past DIVE.
    lambda = lambda > 0.0 ? std::min(lambda, 2.0) : 0.0;
    frame.SetLambda(lambda);
    _viewFrame = frame;
    _viewLambda = lambda;
    _viewFlattenActive = true;
    // 8.
    EnsureViewRig();
    _viewRig->PlaceWorld(_worldRoot, _viewFrame);
    _viewRig->SetLambda(lambda);
    // 9.
    Presentation::ViewUniforms::Apply(_viewFrame, _boardRoot, _worldRoot);
    // 10.
    _presenter->SetTableRoot(_boardRoot);
    _presenter->SetScreenView(_viewFrame);
    const Platform::Camera* camera = _viewRig->ViewCamera();
    _presenter->SetViewEye(camera != nullptr,
                           camera != nullptr ? camera->Position() : Platform::Vector3::Zero());
    _presenter->SetDiveFogDensity(DiveFogPerMetre);
    // 11.
    UpdateViewFinger();
    // 12. The curtain rises with the picture only where the window clips the map.
    double minXL = 0.0;
    double minZL = 0.0;
    double maxXL = 0.0;
    double maxZL = 0.0;
    double rise = 0.0;
    if (View::ViewCulling::CurtainLogicalRect(_viewFrame, minXL, minZL, maxXL, maxZL))
    {
        _presenter->SetCurtainWindow(minXL, minZL, maxXL, maxZL, _viewFrame.Zeta, _boardRoot);
        rise = _viewFrame.Rise;
    }
    _presenter->SetCurtainRise(rise);
}

void GameBootstrap::UpdateViewPerformance()
{
    // 1.
    View::ViewTarget view =
        _view.State() == View::ViewState::Raised ? View::ViewTarget::Holo : View::ViewTarget::Screen;
    bool settled = !_view.IsMoving();
    ViewReportSettled(view, settled);
    // 2.
    if (settled && _viewPerf != nullptr)
    {
        _viewPerf->Apply(view);
    }
    // 3.
    if (_perf == nullptr)
    {
        return;
    }
    const int32_t key = settled ? static_cast<int32_t>(view) : MovingKey;
    if (key == _perfContextKey)
    {
        return;
    }
    _perfContextKey = key;
    std::string context = ToString(_session.Stage());
    context += "/";
    context += ToString(_session.Overlay());
    context += "/";
    context += settled ? std::string(App::ViewPerformance::NameOf(view)) : std::string("MOVING");
    _perf->SetContext(std::move(context));
}

} // namespace Duskvane::App
