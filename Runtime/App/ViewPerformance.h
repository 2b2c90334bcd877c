#pragma once
// The display settings of the views: asks the headset for 72 Hz once, sets its foveated
// rendering for each settled view (none on the flat picture, where the whole screen is read;
// medium and dynamic on the risen table; high in the dive) and writes the display log lines.

#include "Platform/Scene/Component.h"
#include "View/ViewTarget.h"

#include <cstdint>
#include <string_view>

namespace Duskvane::App
{

class ViewPerformance final : public Platform::Component
{
public:
    static constexpr double TargetRefreshHz = 72.0;
    static constexpr double StartLogDelaySeconds = 1.0;

    // --- Settings per view --------------------------------------------------------------------
    // The foveated rendering level (0 Off .. 4 HighTop) of a settled view.
    static int32_t FoveationFor(View::ViewTarget view) noexcept;
    static bool DynamicFoveationFor(View::ViewTarget view) noexcept;
    // "SCREEN", "HOLO" or "DIVE"; any other value reads "SCREEN".
    static std::string_view NameOf(View::ViewTarget view) noexcept;
    // "Off", "Low", "Medium", "High", "HighTop" by number, else "?".
    static std::string_view FoveationName(int32_t level) noexcept;

    // --- Operations ---------------------------------------------------------------------------
    // Sets the foveation of a view (nothing when it is the view applied last) and logs it; a
    // refused setting is logged as a warning and the view still counts as applied.
    void Apply(View::ViewTarget view);
    // Asks the headset for 72 Hz unless it already runs at that rate; a refusal is a warning.
    static void RequestRefresh();
    // The one line on the display: refresh, eye texture, foveation, view and device.
    void LogDisplay() const;

    bool HasApplied() const noexcept { return _hasApplied; }
    View::ViewTarget AppliedView() const noexcept { return _applied; }
    bool StartLogged() const noexcept { return _startLogged; }

protected:
    void Start() override;
    void Update() override;

private:
    double _startTime = 0.0;
    bool _hasApplied = false;
    bool _startLogged = false;
    View::ViewTarget _applied = View::ViewTarget::Screen;
};

} // namespace Duskvane::App
