#pragma once
// The simulated headset runtime: the device and its display, mount and focus state with their
// events, rendering settings and metrics, the aim devices, the hand-tracking service, the saved
// room data and the runtime permissions. One runtime at a time is the current one; a test or
// the headless host creates it, scripts it, and pumps it once per frame so that asynchronous
// answers reach their callbacks on the main thread.

#include "Platform/XR/AimDevice.h"
#include "Platform/XR/HandTrackingService.h"
#include "Platform/XR/HeadsetDisplay.h"
#include "Platform/XR/HeadsetTypes.h"
#include "Platform/XR/RuntimePermissions.h"
#include "Platform/XR/SavedRoomData.h"
#include "Platform/XR/Subscriptions.h"
#include "Platform/XR/XRHand.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace Duskvane::Platform
{

class HeadsetRuntime
{
public:
    // --- The current runtime -------------------------------------------------------------
    // The runtime that is alive, or null when the program runs without a headset.
    static HeadsetRuntime* Current() noexcept;

    // Becomes the current runtime (InvalidOperationError while another one is alive). The
    // hand-tracking service is created running, the headset mounted, the application focused.
    HeadsetRuntime();
    ~HeadsetRuntime();
    HeadsetRuntime(const HeadsetRuntime&) = delete;
    HeadsetRuntime& operator=(const HeadsetRuntime&) = delete;

    // --- Device ----------------------------------------------------------------------------
    const std::string& DeviceName() const noexcept { return _deviceName; }
    void SetDeviceName(std::string name) { _deviceName = std::move(name); }
    TrackingOriginType TrackingOrigin() const noexcept { return _trackingOrigin; }
    void SetTrackingOrigin(TrackingOriginType origin) noexcept { _trackingOrigin = origin; }

    // --- Mount and focus (events run when the state changes) -----------------------------------
    bool IsMounted() const noexcept { return _mounted; }
    void SetMounted(bool mounted);
    SubscriptionId SubscribeMounted(std::function<void()> handler);
    SubscriptionId SubscribeUnmounted(std::function<void()> handler);
    bool UnsubscribeMounted(SubscriptionId id) { return _mountedEvent.Unsubscribe(id); }
    bool UnsubscribeUnmounted(SubscriptionId id) { return _unmountedEvent.Unsubscribe(id); }

    bool HasFocus() const noexcept { return _focused; }
    void SetFocus(bool focused);
    SubscriptionId SubscribeFocusChanged(std::function<void(bool focused)> handler);
    bool UnsubscribeFocusChanged(SubscriptionId id) { return _focusEvent.Unsubscribe(id); }

    // --- Display ---------------------------------------------------------------------------
    // The display object, or null when the runtime has none (no refresh control, no
    // recentring).
    HeadsetDisplay* Display() noexcept { return _hasDisplay ? &_display : nullptr; }
    void SetDisplayPresent(bool present) noexcept { _hasDisplay = present; }
    // The player resets the view: the display's recentred event runs (nothing without one).
    void Recenter();

    // The refresh rate of the current screen mode, as a fraction.
    RefreshRate ScreenRefreshRate() const noexcept { return _screenRefresh; }
    void SetScreenRefreshRate(RefreshRate rate) noexcept { _screenRefresh = rate; }

    // --- Foveated rendering (setters raise HeadsetError on a fault) ---------------------------
    void SetFoveationLevel(FoveationLevel level);
    bool TryGetFoveationLevel(FoveationLevel& level) const noexcept;
    void SetDynamicFoveation(bool enabled);
    bool TryGetDynamicFoveation(bool& enabled) const noexcept;
    // The foveated rendering level of the running display subsystem, 0..1; none without one.
    std::optional<float> DisplaySubsystemFoveationLevel() const noexcept;
    void SetDisplaySubsystemFoveationLevel(std::optional<float> level) noexcept
    {
        _subsystemFoveation = level;
    }

    // --- Rendering facts and metrics ------------------------------------------------------------
    const EyeTextureDescription& EyeTexture() const noexcept { return _eyeTexture; }
    void SetEyeTexture(EyeTextureDescription description) { _eyeTexture = std::move(description); }
    // The application's CPU and GPU time per frame in milliseconds, each absent when the runtime
    // does not report it.
    std::optional<float> ApplicationCpuTimeMs() const noexcept { return _cpuTimeMs; }
    std::optional<float> ApplicationGpuTimeMs() const noexcept { return _gpuTimeMs; }
    void SetApplicationCpuTimeMs(std::optional<float> ms) noexcept { _cpuTimeMs = ms; }
    void SetApplicationGpuTimeMs(std::optional<float> ms) noexcept { _gpuTimeMs = ms; }
    // The passthrough camera picture shows wherever the frame is cleared to transparent black.
    bool PassthroughEnabled() const noexcept { return _passthrough; }
    void SetPassthroughEnabled(bool enabled) noexcept { _passthrough = enabled; }

    // --- Hands ------------------------------------------------------------------------------
    AimDevice& Aim(XRHand hand);
    HandTrackingService& Hands() noexcept { return _hands; }

    // --- Room data and permissions ------------------------------------------------------------
    SavedRoomData& RoomData() noexcept { return _roomData; }
    RuntimePermissions& Permissions() noexcept { return _permissions; }

    // --- Faults ------------------------------------------------------------------------------
    // While set, the feature's reads fail and its settings raise HeadsetError with the message.
    void SetFault(HeadsetFeature feature, std::optional<std::string> message);

    // --- Main-thread delivery -------------------------------------------------------------------
    // Called once per frame with the real time since start-up: moves the room-data fetches and
    // locate requests on (SavedRoomData::Pump), then delivers the permission answers. What a
    // callback starts during a pump moves on the next one.
    void Pump(double nowSeconds);
    double Now() const noexcept { return _roomData.Now(); }

private:
    std::string _deviceName = "Duskvane Simulated Headset";
    TrackingOriginType _trackingOrigin = TrackingOriginType::FloorLevel;
    bool _mounted = true;
    bool _focused = true;
    Subscriptions<> _mountedEvent;
    Subscriptions<> _unmountedEvent;
    Subscriptions<bool> _focusEvent;

    HeadsetDisplay _display;
    bool _hasDisplay = true;
    RefreshRate _screenRefresh;

    FoveationLevel _foveation = FoveationLevel::Off;
    bool _dynamicFoveation = false;
    std::optional<float> _subsystemFoveation = 0.0f;
    std::optional<std::string> _foveationFault;

    EyeTextureDescription _eyeTexture;
    std::optional<float> _cpuTimeMs;
    std::optional<float> _gpuTimeMs;
    bool _passthrough = true;

    std::array<AimDevice, XRHandCount> _aim{AimDevice(XRHand::Left), AimDevice(XRHand::Right)};
    HandTrackingService _hands;
    SavedRoomData _roomData;
    RuntimePermissions _permissions;
};

} // namespace Duskvane::Platform
