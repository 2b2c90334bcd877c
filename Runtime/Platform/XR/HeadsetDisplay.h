#pragma once
// The headset's display: its refresh rate (the rates it offers, reading and requesting one)
// and the recentred event, raised when the player resets the view.

#include "Platform/XR/HeadsetTypes.h"
#include "Platform/XR/Subscriptions.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::Platform
{

class HeadsetDisplay
{
public:
    HeadsetDisplay();
    HeadsetDisplay(const HeadsetDisplay&) = delete;
    HeadsetDisplay& operator=(const HeadsetDisplay&) = delete;

    // --- Refresh rate ---------------------------------------------------------------------
    std::span<const float> AvailableFrequencies() const noexcept { return _available; }
    // The current rate in Hz; false when the runtime cannot tell (a scripted fault).
    bool TryGetDisplayFrequency(float& hz) const noexcept;
    // Requests one of the available rates; raises HeadsetError for any other rate or a fault.
    void RequestDisplayFrequency(float hz);

    // --- Recentring ---------------------------------------------------------------------------
    SubscriptionId SubscribeRecentered(std::function<void()> handler);
    bool UnsubscribeRecentered(SubscriptionId id);
    int32_t RecenteredSubscriberCount() const noexcept { return _recentered.Count(); }

    // --- Scripting ------------------------------------------------------------------------------
    // The offered rates (the current one is kept when still offered, else the first is taken).
    void SetAvailableFrequencies(std::vector<float> rates);
    void SetFault(std::optional<std::string> message) { _fault = std::move(message); }
    // Why the rate can be neither read nor requested; none while the display works.
    const std::optional<std::string>& Fault() const noexcept { return _fault; }
    // Requests made so far, refused ones included.
    int32_t RequestCount() const noexcept { return _requests; }
    void RaiseRecentered() { _recentered.Invoke(); }

private:
    std::vector<float> _available;
    float _frequency = 72.0f;
    std::optional<std::string> _fault;
    int32_t _requests = 0;
    Subscriptions<> _recentered;
};

} // namespace Duskvane::Platform
