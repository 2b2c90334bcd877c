/*
 * Keeps the scripted state of both hands and announces updates to subscribers. Scripting calls
 * only store data; handlers hear of it when Update runs on a started service. Each service is
 * listed in a shared registry from construction to destruction, which is how callers find it.
 */
#include "Platform/XR/HandTrackingService.h"

#include "Contracts/Errors.h"

#include <algorithm>

namespace Duskvane::Platform
{

namespace
{

// The live services, oldest first. Services live on the main thread.
std::vector<HandTrackingService*>& Registry()
{
    // Created on first use, so a service built during static initialisation finds it ready, and it
    // outlives such a service.
    static std::vector<HandTrackingService*> services;
    return services;
}

} // namespace

// --- HandJoint -------------------------------------------------------------------------------

bool HandJoint::TryGetPose(Pose& out) const noexcept
{
    if (!HasPose)
    {
        return false;
    }
    out = pose;
    return true;
}

bool HandJoint::TryGetRadius(float& out) const noexcept
{
    if (!HasRadius)
    {
        return false;
    }
    out = Radius;
    return true;
}

// --- TrackedHand -----------------------------------------------------------------------------

const HandJoint& TrackedHand::Joint(int32_t index) const
{
    if (index < 0 || index >= JointCount)
    {
        // Checked here because the array's own indexing does not test the range.
        throw ArgumentOutOfRangeError("index");
    }
    return _joints[static_cast<std::size_t>(index)];
}

std::string ToString(HandsUpdateType type)
{
    switch (type)
    {
    case HandsUpdateType::Regular:
        return "Regular";
    case HandsUpdateType::PreRender:
        return "PreRender";
    }
    return std::to_string(static_cast<unsigned>(type));
}

// --- HandTrackingService ---------------------------------------------------------------------

void HandTrackingService::GetServices(std::vector<HandTrackingService*>& services)
{
    services.clear();
    services.insert(services.end(), Registry().begin(), Registry().end());
}

HandTrackingService::HandTrackingService(std::string providerName, std::string providerVersion)
    : _providerName(std::move(providerName)), _providerVersion(std::move(providerVersion))
{
    // Appending here and erasing in the destructor keeps the list in order of creation. The
    // registry holds plain pointers and owns nothing.
    Registry().push_back(this);
}

HandTrackingService::~HandTrackingService()
{
    std::erase(Registry(), this);
}

const TrackedHand& HandTrackingService::Hand(XRHand hand) const
{
    if (hand != XRHand::Left && hand != XRHand::Right)
    {
        throw ArgumentOutOfRangeError("hand");
    }
    // The enum value serves as the index, so it must match the order of _hands: left first, then
    // right.
    return _hands[static_cast<std::size_t>(hand)];
}

TrackedHand& HandTrackingService::MutableHand(XRHand hand)
{
    // Reuses the range check of Hand; casting const away is valid because this method is not const
    // itself.
    return const_cast<TrackedHand&>(Hand(hand));
}

SubscriptionId HandTrackingService::SubscribeHandsUpdated(HandsUpdatedHandler handler)
{
    if (!handler)
    {
        throw ArgumentNullError("handler");
    }
    return _handsUpdated.Subscribe(std::move(handler));
}

bool HandTrackingService::UnsubscribeHandsUpdated(SubscriptionId id)
{
    return _handsUpdated.Unsubscribe(id);
}

void HandTrackingService::SetTracked(XRHand hand, bool tracked)
{
    MutableHand(hand)._tracked = tracked;
}

void HandTrackingService::SetJoint(XRHand hand, int32_t index, const HandJoint& joint)
{
    if (index < 0 || index >= TrackedHand::JointCount)
    {
        throw ArgumentOutOfRangeError("index");
    }
    MutableHand(hand)._joints[static_cast<std::size_t>(index)] = joint;
}

void HandTrackingService::SetJoints(XRHand hand, std::span<const HandJoint> joints)
{
    // The count must match before copying, since the target array has a fixed size.
    if (joints.size() != static_cast<std::size_t>(TrackedHand::JointCount))
    {
        throw ArgumentError("a hand has 26 joints", "joints");
    }
    std::copy(joints.begin(), joints.end(), MutableHand(hand)._joints.begin());
}

void HandTrackingService::ClearJoints(XRHand hand)
{
    // The default joint also clears the tracking flags; the hand's tracked state stays as it was.
    MutableHand(hand)._joints.fill(HandJoint{});
}

void HandTrackingService::Update(HandsUpdateType type)
{
    // Both hands tracked give 2 | 8 = 10, the right hand alone 8. With neither tracked the event
    // is still raised, with flags 0.
    uint32_t flags = 0;
    flags |= _hands[0].IsTracked() ? LeftJointsUpdated : 0u;
    flags |= _hands[1].IsTracked() ? RightJointsUpdated : 0u;
    Update(type, flags);
}

void HandTrackingService::Update(HandsUpdateType type, uint32_t successFlags)
{
    // Stopping silences the event only; hands can still be scripted and read meanwhile.
    if (!_running)
    {
        return;
    }
    _handsUpdated.Invoke(*this, successFlags, type);
}

} // namespace Duskvane::Platform
