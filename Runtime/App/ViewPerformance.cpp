/*
 * Maps each view to foveation settings, passes them to the current headset, asks it for the target
 * refresh rate and logs the result. Start requests the rate and applies the screen settings if no
 * view was applied before it; after that, Apply is called from outside with each new view. Update
 * serves only to write one delayed display line, then disables the component. A headset is
 * optional throughout: without one, the settings are still recorded and logged. Headset errors
 * thrown while setting values are caught and become warnings.
 */
#include "App/ViewPerformance.h"

#include "Contracts/Text.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/XR/HeadsetRuntime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace Duskvane::App
{

namespace
{

// The position in this table is the level's number, so the order must match the headset's
// foveation levels.
constexpr std::array<std::string_view, 5> FoveationNames = {"Off", "Low", "Medium", "High", "HighTop"};

std::string_view OnOff(bool on) noexcept
{
    return on ? "on" : "off";
}

} // namespace

// --- Settings per view ------------------------------------------------------------------------------

int32_t ViewPerformance::FoveationFor(View::ViewTarget view) noexcept
{
    // A value outside the named views falls to the default and gets no foveation, the same as the
    // flat screen.
    switch (view)
    {
    case View::ViewTarget::Holo:
        return static_cast<int32_t>(Platform::FoveationLevel::Medium);
    case View::ViewTarget::Dive:
        return static_cast<int32_t>(Platform::FoveationLevel::High);
    default:
        return static_cast<int32_t>(Platform::FoveationLevel::Off);
    }
}

bool ViewPerformance::DynamicFoveationFor(View::ViewTarget view) noexcept
{
    return view == View::ViewTarget::Holo;
}

std::string_view ViewPerformance::NameOf(View::ViewTarget view) noexcept
{
    switch (view)
    {
    case View::ViewTarget::Holo:
        return "HOLO";
    case View::ViewTarget::Dive:
        return "DIVE";
    default:
        return "SCREEN";
    }
}

std::string_view ViewPerformance::FoveationName(int32_t level) noexcept
{
    // The range check matters because LogDisplay passes in whatever level the headset reports: 2
    // reads "Medium", while -1 or 5 reads "?".
    return level >= 0 && level < static_cast<int32_t>(FoveationNames.size())
               ? FoveationNames[static_cast<std::size_t>(level)]
               : std::string_view("?");
}

// --- Operations ------------------------------------------------------------------------------------------

void ViewPerformance::Apply(View::ViewTarget view)
{
    if (_hasApplied && _applied == view)
    {
        return;
    }
    // The view is recorded before the headset is touched, so a refused setting, or an absent
    // headset, isn't tried again on repeated calls with the same view. Another view has to be
    // applied in between before this one is sent again.
    _hasApplied = true;
    _applied = view;
    const int32_t level = FoveationFor(view);
    const bool dynamic = DynamicFoveationFor(view);
    if (Platform::HeadsetRuntime* headset = Platform::HeadsetRuntime::Current())
    {
        try
        {
            // If the level is refused with an error, the dynamic setting is not attempted, as both
            // share one try block.
            headset->SetFoveationLevel(static_cast<Platform::FoveationLevel>(level));
            headset->SetDynamicFoveation(dynamic);
        }
        catch (const Platform::HeadsetError& error)
        {
            Platform::Log::Warning(std::string("[Display] foveation not applied: ") + error.what());
        }
    }
    // The line gives the settings chosen for the view, not values read back, so it's written in
    // the same form after a refusal or without a headset.
    std::string line = "[Display] view=";
    line += NameOf(view);
    line += " foveation=";
    line += FoveationName(level);
    line += " dynamic=";
    line += OnOff(dynamic);
    Platform::Log::Info(line);
}

void ViewPerformance::RequestRefresh()
{
    Platform::HeadsetRuntime* headset = Platform::HeadsetRuntime::Current();
    // Running without a headset is an ordinary case and passes silently, whereas a headset lacking
    // a display is worth a warning.
    if (headset == nullptr)
    {
        return;
    }
    Platform::HeadsetDisplay* display = headset->Display();
    if (display == nullptr)
    {
        Platform::Log::Warning("[Display] refresh not set: the headset has no display");
        return;
    }
    float hz = 0.0f;
    if (!display->TryGetDisplayFrequency(hz))
    {
        const std::optional<std::string>& fault = display->Fault();
        Platform::Log::Warning("[Display] refresh not set: " +
                               (fault.has_value() ? *fault : std::string("the refresh rate cannot be read")));
        return;
    }
    // A rate the runtime reports with rounding noise is already the one asked for.
    const double tolerance = std::max(1e-6 * std::max(std::fabs(static_cast<double>(hz)), TargetRefreshHz),
                                      8.0 * static_cast<double>(std::numeric_limits<float>::denorm_min()));
    // Near 72 Hz the tolerance is about 0.00007 Hz: a reading of 72.00001 counts as already set,
    // while 71.99 leads to a request.
    if (std::fabs(static_cast<double>(hz) - TargetRefreshHz) <= tolerance)
    {
        return;
    }
    try
    {
        display->RequestDisplayFrequency(static_cast<float>(TargetRefreshHz));
    }
    catch (const Platform::HeadsetError& error)
    {
        Platform::Log::Warning(std::string("[Display] refresh not set: ") + error.what());
    }
}

void ViewPerformance::LogDisplay() const
{
    Platform::HeadsetRuntime* headset = Platform::HeadsetRuntime::Current();
    double frequency = 0.0;
    float hz = 0.0f;
    if (headset != nullptr && headset->Display() != nullptr && headset->Display()->TryGetDisplayFrequency(hz))
    {
        frequency = hz;
    }
    // Falls back to the headset's screen rate when the display gave no reading or one of 1 Hz or
    // less. The negated comparison lets a NaN reading fall back as well.
    if (!(frequency > 1.0) && headset != nullptr)
    {
        frequency = headset->ScreenRefreshRate().Value();
    }
    std::string_view levelName = "unavailable";
    std::string_view dynamicName = "?";
    Platform::FoveationLevel level = Platform::FoveationLevel::Off;
    bool dynamic = false;
    // Both readings must succeed before either is shown; if only the level can be read, the line
    // still says "unavailable" and "?".
    if (headset != nullptr && headset->TryGetFoveationLevel(level) && headset->TryGetDynamicFoveation(dynamic))
    {
        levelName = FoveationName(static_cast<int32_t>(level));
        dynamicName = OnOff(dynamic);
    }
    // Without a headset a default description stands in, so the fields after it can be read with
    // no further null checks.
    const Platform::EyeTextureDescription eye =
        headset != nullptr ? headset->EyeTexture() : Platform::EyeTextureDescription{};
    const std::optional<float> subsystem =
        headset != nullptr ? headset->DisplaySubsystemFoveationLevel() : std::optional<float>();

    std::string line = "[Display] refresh=" + Fixed(frequency, 1);
    line += " requested=" + Fixed(TargetRefreshHz, 0);
    line += " eyeDepth=" + eye.DepthStencilFormat;
    line += " eyeColor=" + eye.ColorFormat;
    line += " eye=" + std::to_string(eye.Width) + "x" + std::to_string(eye.Height);
    line += " msaa=" + std::to_string(eye.MsaaSamples);
    line += " foveation=";
    line += levelName;
    line += " dynamic=";
    line += dynamicName;
    line += " view=";
    // This is the view last passed to Apply, or the screen if there was none; the foveation fields
    // before it come from the headset, so the two can disagree after a refusal.
    line += NameOf(_applied);
    line += " xrDisplayFoveation=";
    line += subsystem.has_value() ? Fixed(*subsystem, 2) : std::string("n/a");
    line += " xrDevice=";
    line += headset != nullptr ? headset->DeviceName() : std::string();
    Platform::Log::Info(line);
}

// --- Engine hooks -------------------------------------------------------------------------------------------

void ViewPerformance::Start()
{
    _startTime = Platform::Time::UnscaledTimeAsDouble();
    RequestRefresh();
    // A view applied before Start ran is kept, not overwritten with the screen settings.
    if (!_hasApplied)
    {
        Apply(View::ViewTarget::Screen);
    }
}

void ViewPerformance::Update()
{
    if (_startLogged)
    {
        return;
    }
    // With Start at 12.0 s, the line is written on the first update at 13.0 s or later, giving the
    // refresh request made in Start a second to show in the reading.
    if (Platform::Time::UnscaledTimeAsDouble() - _startTime >= StartLogDelaySeconds)
    {
        _startLogged = true;
        LogDisplay();
        // Nothing is left to do each frame. Apply is a plain call and doesn't rely on Update;
        // should the component be enabled again, the flag above keeps the line from being written
        // twice.
        SetEnabled(false);
    }
}

} // namespace Duskvane::App
