// Development hooks of the view state: switching the flattened view, overriding the view
// lambda, the fallback frame's centre and zoom, the SCREEN tuning and the scenario, toggling the
// raise/flatten transition, and the one-line state report. The game itself never calls them.

#include "App/GameBootstrap.h"

#include "App/ViewRig.h"
#include "Platform/Render/Camera.h"
#include "Presentation/View/ViewUniforms.h"

#include "Contracts/ScenarioTable.h"
#include "Contracts/Text.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "View/ViewFeatures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::App
{

namespace
{

// Marks a debug value as not set. Comparisons with NaN are false, so the range tests below also
// turn a NaN argument into this state.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

std::string OnOff(bool on)
{
    return on ? "on" : "off";
}

} // namespace

std::string GameBootstrap::DebugScreenFlatten(bool on)
{
    // Taken once, before the first switch, so repeated calls cannot overwrite the value from the
    // start with one set here. EnsureViewRig hands it to the rig.
    if (!_viewFlagAtStart.has_value())
    {
        _viewFlagAtStart = View::ViewFeatures::ScreenFlatten();
    }
    View::ViewFeatures::SetScreenFlatten(on);
    if (!on)
    {
        // Switching off also drops a forced lambda, so it does not come back with the next switch
        // on.
        _viewDebugLambda = NaN;
    }
    Platform::Log::Info("[ViewDebug] ScreenFlatten=" + OnOff(on));
    return DebugViewState();
}

std::string GameBootstrap::DebugViewLambda(double lambda)
{
    // Negative values and NaN remove the override, while 0 is a valid one. Larger values are
    // capped, so 2.6 becomes 2.0.
    _viewDebugLambda = std::isnan(lambda) || lambda < 0.0 ? NaN : std::min(lambda, 2.0);
    return DebugViewState();
}

bool GameBootstrap::DebugFallbackViewport(double centreX, double centreZ, double zoom)
{
    // The zoom alone decides between setting and clearing: zero, negative or non-finite clears all
    // three values, whatever the centre.
    if (zoom > 0.0 && std::isfinite(zoom))
    {
        // A usable zoom is clamped, so 0.2 becomes 0.5 and 9 becomes 4.0. A centre coordinate that
        // is not finite falls back to the map's middle on its own axis.
        _viewDebugZeta = std::clamp(zoom, 0.5, 4.0);
        _viewDebugCentreX = std::isfinite(centreX) ? centreX : NaN;
        _viewDebugCentreZ = std::isfinite(centreZ) ? centreZ : NaN;
    }
    else
    {
        _viewDebugZeta = NaN;
        _viewDebugCentreX = NaN;
        _viewDebugCentreZ = NaN;
    }
    Platform::Log::Info(DebugViewState());
    // True while the fallback frame is the source of the view, which is when these values can be
    // seen.
    return !_viewFromState;
}

std::string GameBootstrap::DebugViewTuning(double thetaDeg, double lrMm)
{
    // Out-of-range values clear the setting and are not clamped: 90 degrees is kept, 120 becomes
    // NaN.
    _viewThetaDeg = thetaDeg > 0.0 && thetaDeg <= 90.0 ? thetaDeg : NaN;
    _viewLrMm = lrMm > 0.0 && lrMm <= 20.0 ? lrMm : NaN;
    return DebugViewState();
}

std::string GameBootstrap::DebugViewD24(bool on)
{
    _viewD24 = on;
    Presentation::ViewUniforms::SetD24Emulation(on);
    return DebugViewState();
}

bool GameBootstrap::DebugLoadScenario(std::string_view scenarioId)
{
    if (scenarioId.empty())
    {
        // An empty id only removes the override; the running battle goes on.
        _viewScenarioOverride.reset();
        Platform::Log::Info("[ViewDebug] DebugLoadScenario: back to the session's scenarios");
        return true;
    }
    const std::string id(scenarioId);
    // Checked before anything is stored, so a wrong id leaves the earlier override and the battle
    // as they were.
    if (!GameResources().Exists(std::string(ScenarioTable::ResourceFolder) + id))
    {
        Platform::Log::Warning("[ViewDebug] DebugLoadScenario: no bundled scenario " + id);
        return false;
    }
    // Must be set before the restart signal, so that a battle built in response already finds it
    // through ViewOverrideScenario.
    _viewScenarioOverride = id;
    const bool restarted = _session.Signal(SessionSignal::RestartConfirmed);
    if (restarted)
    {
        // The clock is resumed only if the session accepted the restart. Otherwise it is left
        // alone and the override waits for the next battle, which still counts as success.
        _clock.Resume();
    }
    Platform::Log::Info("[ViewDebug] DebugLoadScenario: " + id +
                        (restarted ? " (battle restarted)" : " (next battle)"));
    return true;
}

bool GameBootstrap::DebugToggleView()
{
    // Acts on _view, not on the ladder, and uses the same unscaled clock as the view tick.
    return _view.RequestToggle(Platform::Time::UnscaledTimeAsDouble());
}

void GameBootstrap::ViewOverrideScenario(std::string& scenarioId) const
{
    // Without an override the caller's id passes through unchanged.
    if (_viewScenarioOverride.has_value())
    {
        scenarioId = *_viewScenarioOverride;
    }
}

std::string GameBootstrap::DebugViewState() const
{
    const View::ViewFrame& f = _viewFrame;
    const Platform::Camera* camera = _viewRig != nullptr ? _viewRig->ViewCamera() : nullptr;
    // The rig or its camera may not exist yet; the near plane is then reported as NaN.
    const double nearPlane = camera != nullptr ? static_cast<double>(camera->NearPlane()) : NaN;
    std::string line = "[ViewDebug] flatten=" + OnOff(View::ViewFeatures::ScreenFlatten());
    line += " lambda=" + Trimmed(_viewLambda, 3);
    line +=
        " override=" + (std::isnan(_viewDebugLambda) ? std::string("none") : Trimmed(_viewDebugLambda, 3));
    line += " rise=" + Trimmed(f.Rise, 3) + " theta=" + Trimmed(f.ThetaDeg, 1) + " lr=" + Trimmed(f.LrMm, 1);
    line += " y0=" + Trimmed(f.Y0, 4) + " ymin=" + Trimmed(f.YMin, 4) + " ymax=" + Trimmed(f.YMax, 4);
    line += " window=(" + Trimmed(f.WindowMinX, 3) + "," + Trimmed(f.WindowMinZ, 3) + ")-(" +
            Trimmed(f.WindowMaxX, 3) + "," + Trimmed(f.WindowMaxZ, 3) + ")";
    // The applied state comes from _viewFlattenActive, while flatten= at the start shows the flag.
    // The two can differ until the view has followed a switch.
    line += " near=" + Trimmed(nearPlane, 3) + " d24=" + OnOff(_viewD24) +
            " applied=" + (_viewFlattenActive ? "view" : "identity");
    line += " zeta=" + Trimmed(f.Zeta, 3) + " centre=(" + Trimmed(f.CentreX, 2) + "," +
            Trimmed(f.CentreZ, 2) + ")";
    line += std::string(" source=") + (_viewFromState ? "state" : "fallback");
    line += " scenario=" +
            (_scenario != nullptr ? _scenario->Id + "/" + _scenario->RulesetId : std::string("none"));
    return line;
}

} // namespace Duskvane::App
