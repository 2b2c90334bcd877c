/*
 * Holds a bare pointer to one running hand-tracking service and drops it once that service is no
 * longer registered. Refresh must run before LinkFirstRunning, which searches only the list
 * Refresh filled.
 */
#include "XR/HandServiceLink.h"

#include <algorithm>

namespace Duskvane::XR
{

HandServiceLink::HandServiceLink()
{
    _services.reserve(8);
}

bool HandServiceLink::Refresh()
{
    Platform::HandTrackingService::GetServices(_services);
    // Only addresses are compared, so a service already destroyed is not dereferenced; Running()
    // may follow only after this check.
    if (_service != nullptr && std::find(_services.begin(), _services.end(), _service) == _services.end())
    {
        _service = nullptr; // gone without telling: nothing left to unsubscribe from
        _subscription = 0;
    }
    return Running();
}

bool HandServiceLink::LinkFirstRunning(const Platform::HandTrackingService::HandsUpdatedHandler& handler)
{
    for (Platform::HandTrackingService* service : _services)
    {
        if (service->Running())
        {
            _service = service;
            _subscription = handler ? service->SubscribeHandsUpdated(handler) : 0;
            return true;
        }
    }
    return false;
}

void HandServiceLink::Unlink()
{
    if (_service != nullptr && _subscription != 0)
    {
        _service->UnsubscribeHandsUpdated(_subscription);
    }
    _service = nullptr;
    _subscription = 0;
}

} // namespace Duskvane::XR
