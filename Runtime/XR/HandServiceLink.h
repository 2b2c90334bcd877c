#pragma once
// The link of one hand consumer to a hand-tracking service: the first running one of the
// registered services, kept while it stays registered and running, optionally subscribed to its
// hands-updated event. A service that went away while linked is let go of without being touched.

#include "Platform/XR/HandTrackingService.h"
#include "Platform/XR/Subscriptions.h"

#include <vector>

namespace Duskvane::XR
{

class HandServiceLink
{
public:
    HandServiceLink();
    HandServiceLink(const HandServiceLink&) = delete;
    HandServiceLink& operator=(const HandServiceLink&) = delete;

    // --- Keeping the link ------------------------------------------------------------------------
    // True when the linked service is still registered and running. One no longer registered is
    // forgotten first (its subscription went with it).
    bool Refresh();
    // Links the first running service of those Refresh last found, subscribing the handler when
    // one is given; false when none runs. Meant for an unlinked state.
    bool LinkFirstRunning(const Platform::HandTrackingService::HandsUpdatedHandler& handler);
    // Unsubscribes from the linked service, if any, and forgets it.
    void Unlink();

    // --- Reading ---------------------------------------------------------------------------------
    Platform::HandTrackingService* Service() const noexcept { return _service; }
    // Linked to a service that runs (without looking again for services that went away).
    bool Running() const noexcept { return _service != nullptr && _service->Running(); }

private:
    std::vector<Platform::HandTrackingService*> _services; // reused for every search
    Platform::HandTrackingService* _service = nullptr;
    Platform::SubscriptionId _subscription = 0; // 0: not subscribed
};

} // namespace Duskvane::XR
