/*
 * Keeps a simulated refresh rate drawn from a list of offered rates, and passes recentre handlers
 * to a subscription list. One optional fault message governs both ways of using the rate: a read
 * returns false, a request throws HeadsetError. Replacing the offered rates also rechecks the
 * current one.
 */
#include "Platform/XR/HeadsetDisplay.h"

#include "Contracts/Errors.h"
#include "Contracts/Text.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Platform
{

namespace
{

// Offered rates are whole or near-whole numbers; a request within a hundredth names one.
constexpr float RateTolerance = 0.01f;

} // namespace

HeadsetDisplay::HeadsetDisplay() : _available{72.0f, 90.0f, 120.0f}
{
}

bool HeadsetDisplay::TryGetDisplayFrequency(float& hz) const noexcept
{
    if (_fault)
    {
        return false;
    }
    hz = _frequency;
    return true;
}

void HeadsetDisplay::RequestDisplayFrequency(float hz)
{
    ++_requests;
    if (_fault)
    {
        throw HeadsetError(*_fault);
    }
    const auto offered = std::find_if(_available.begin(), _available.end(),
                                      [hz](float rate) { return std::fabs(rate - hz) <= RateTolerance; });
    if (offered == _available.end())
    {
        throw HeadsetError("refresh rate " + General(hz) + " Hz is not offered by the display");
    }
    // Stores the list's own value, not the caller's: asking for 89.995 sets exactly 90, so the
    // exact comparison in SetAvailableFrequencies can still match it.
    _frequency = *offered;
}

SubscriptionId HeadsetDisplay::SubscribeRecentered(std::function<void()> handler)
{
    if (!handler)
    {
        throw ArgumentNullError("handler");
    }
    return _recentered.Subscribe(std::move(handler));
}

bool HeadsetDisplay::UnsubscribeRecentered(SubscriptionId id)
{
    return _recentered.Unsubscribe(id);
}

void HeadsetDisplay::SetAvailableFrequencies(std::vector<float> rates)
{
    _available = std::move(rates);
    const bool stillOffered =
        std::any_of(_available.begin(), _available.end(), [this](float rate) { return rate == _frequency; });
    if (!stillOffered)
    {
        // With nothing offered the rate becomes 0, and reads still succeed with that value unless
        // a fault is set.
        _frequency = _available.empty() ? 0.0f : _available.front();
    }
}

} // namespace Duskvane::Platform
