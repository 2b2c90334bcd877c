/*
 * Holds the scripted state of a simulated headset and ties its parts together. The constructor
 * registers the object in one process-wide pointer and the destructor clears it, which is how
 * Current() finds it. Mount and focus changes run their events at once, inside the setter, while
 * room data and permission answers wait for Pump. The foveation calls share one fault message that
 * is tested before anything else.
 */
#include "Platform/XR/HeadsetRuntime.h"

#include "Contracts/Errors.h"

namespace Duskvane::Platform
{

namespace
{

// Returns the pointer by reference, so the constructor and destructor write the same variable that
// Current() reads.
HeadsetRuntime*& CurrentRuntime() noexcept
{
    static HeadsetRuntime* current = nullptr;
    return current;
}

} // namespace

// --- Value types -----------------------------------------------------------------------------

std::string ToString(FoveationLevel level)
{
    switch (level)
    {
    case FoveationLevel::Off:
        return "Off";
    case FoveationLevel::Low:
        return "Low";
    case FoveationLevel::Medium:
        return "Medium";
    case FoveationLevel::High:
        return "High";
    case FoveationLevel::HighTop:
        return "HighTop";
    }
    // Reached by a value cast from outside the named levels: 9 prints as "9".
    return std::to_string(static_cast<unsigned>(level));
}

std::string ToString(TrackingOriginType origin)
{
    switch (origin)
    {
    case TrackingOriginType::EyeLevel:
        return "EyeLevel";
    case TrackingOriginType::FloorLevel:
        return "FloorLevel";
    case TrackingOriginType::Stage:
        return "Stage";
    }
    return std::to_string(static_cast<unsigned>(origin));
}

// --- HeadsetRuntime --------------------------------------------------------------------------

HeadsetRuntime* HeadsetRuntime::Current() noexcept
{
    return CurrentRuntime();
}

HeadsetRuntime::HeadsetRuntime() : _hands("Duskvane.SimulatedHands", "1.0")
{
    // Tested before registering. When this throws, the destructor does not run for the half-built
    // object, so the earlier runtime stays registered.
    if (CurrentRuntime() != nullptr)
    {
        throw InvalidOperationError("Another headset runtime is already running.");
    }
    CurrentRuntime() = this;
    _hands.Start();
}

HeadsetRuntime::~HeadsetRuntime()
{
    if (CurrentRuntime() == this)
    {
        CurrentRuntime() = nullptr;
    }
}

void HeadsetRuntime::SetMounted(bool mounted)
{
    if (mounted == _mounted)
    {
        return;
    }
    // Stored before the event runs, so a handler that reads IsMounted sees the new state, and one
    // that sets the same state again returns early instead of recursing.
    _mounted = mounted;
    (mounted ? _mountedEvent : _unmountedEvent).Invoke();
}

SubscriptionId HeadsetRuntime::SubscribeMounted(std::function<void()> handler)
{
    if (!handler)
    {
        throw ArgumentNullError("handler");
    }
    return _mountedEvent.Subscribe(std::move(handler));
}

SubscriptionId HeadsetRuntime::SubscribeUnmounted(std::function<void()> handler)
{
    if (!handler)
    {
        throw ArgumentNullError("handler");
    }
    return _unmountedEvent.Subscribe(std::move(handler));
}

void HeadsetRuntime::SetFocus(bool focused)
{
    if (focused == _focused)
    {
        return;
    }
    // As with mounting, the new state is in place before the handlers run.
    _focused = focused;
    _focusEvent.Invoke(focused);
}

SubscriptionId HeadsetRuntime::SubscribeFocusChanged(std::function<void(bool)> handler)
{
    if (!handler)
    {
        throw ArgumentNullError("handler");
    }
    return _focusEvent.Subscribe(std::move(handler));
}

void HeadsetRuntime::Recenter()
{
    // Hiding the display only flips a flag, so recentre handlers stay subscribed and run again
    // once it is present.
    if (HeadsetDisplay* display = Display())
    {
        display->RaiseRecentered();
    }
}

void HeadsetRuntime::SetFoveationLevel(FoveationLevel level)
{
    // The fault wins over validation: during a fault even an undefined level raises HeadsetError,
    // and the stored level is kept for when the fault is cleared.
    if (_foveationFault)
    {
        throw HeadsetError(*_foveationFault);
    }
    if (!IsDefined(level))
    {
        throw ArgumentOutOfRangeError("level");
    }
    _foveation = level;
}

bool HeadsetRuntime::TryGetFoveationLevel(FoveationLevel& level) const noexcept
{
    // On failure the caller's variable is left untouched.
    if (_foveationFault)
    {
        return false;
    }
    level = _foveation;
    return true;
}

void HeadsetRuntime::SetDynamicFoveation(bool enabled)
{
    if (_foveationFault)
    {
        throw HeadsetError(*_foveationFault);
    }
    _dynamicFoveation = enabled;
}

bool HeadsetRuntime::TryGetDynamicFoveation(bool& enabled) const noexcept
{
    if (_foveationFault)
    {
        return false;
    }
    enabled = _dynamicFoveation;
    return true;
}

std::optional<float> HeadsetRuntime::DisplaySubsystemFoveationLevel() const noexcept
{
    // The scripted level is kept while the display is absent and shows again when it returns.
    return _hasDisplay ? _subsystemFoveation : std::nullopt;
}

AimDevice& HeadsetRuntime::Aim(XRHand hand)
{
    if (hand != XRHand::Left && hand != XRHand::Right)
    {
        throw ArgumentOutOfRangeError("hand");
    }
    // The cast relies on the hand values matching the Left, Right order in which _aim is built.
    return _aim[static_cast<std::size_t>(hand)];
}

void HeadsetRuntime::SetFault(HeadsetFeature feature, std::optional<std::string> message)
{
    switch (feature)
    {
    case HeadsetFeature::DisplayFrequency:
        // Goes to the member directly, not through Display(), so a fault can be set or cleared
        // while the display is absent.
        _display.SetFault(std::move(message));
        return;
    case HeadsetFeature::Foveation:
        _foveationFault = std::move(message);
        return;
    }
    throw ArgumentOutOfRangeError("feature");
}

void HeadsetRuntime::Pump(double nowSeconds)
{
    // Room data first: what a permission answer starts waits for the next frame, as everything
    // started during a pump does.
    _roomData.Pump(nowSeconds);
    _permissions.Pump();
}

} // namespace Duskvane::Platform
