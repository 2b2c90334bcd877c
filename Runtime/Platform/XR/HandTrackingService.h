#pragma once
// The headset's hand-tracking service: per hand a tracked flag and 26 joints (pose in tracking
// space, radius, tracking flags), and an event each time the hands were updated. This one is
// simulated: a test or the host scripts the hands and drives the updates.

#include "Platform/XR/Pose.h"
#include "Platform/XR/Subscriptions.h"
#include "Platform/XR/XRHand.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{

// The service's joint ids (1-based); a joint's index into a hand is its id minus one.
enum class HandJointId : uint8_t
{
    Wrist = 1,
    Palm = 2,
    ThumbMetacarpal = 3,
    ThumbProximal = 4,
    ThumbDistal = 5,
    ThumbTip = 6,
    IndexMetacarpal = 7,
    IndexProximal = 8,
    IndexIntermediate = 9,
    IndexDistal = 10,
    IndexTip = 11,
    MiddleMetacarpal = 12,
    MiddleProximal = 13,
    MiddleIntermediate = 14,
    MiddleDistal = 15,
    MiddleTip = 16,
    RingMetacarpal = 17,
    RingProximal = 18,
    RingIntermediate = 19,
    RingDistal = 20,
    RingTip = 21,
    LittleMetacarpal = 22,
    LittleProximal = 23,
    LittleIntermediate = 24,
    LittleDistal = 25,
    LittleTip = 26,
};
constexpr int32_t ToIndex(HandJointId id) noexcept
{
    return static_cast<int32_t>(id) - 1;
}

// One joint as the service last reported it.
struct HandJoint
{
    // Tracking-flag bit of a pose measured at high fidelity.
    static constexpr uint32_t HighFidelityPose = 32;

    bool HasPose = false;
    Pose pose;
    bool HasRadius = false;
    float Radius = 0.0f;
    uint32_t Flags = 0;

    // The pose in tracking space; false (and `out` untouched) when the joint has none.
    bool TryGetPose(Pose& out) const noexcept;
    // The radius in tracking-space metres; false when the joint has none.
    bool TryGetRadius(float& out) const noexcept;
    uint32_t TrackingFlags() const noexcept { return Flags; }
};

// One hand of the service.
class TrackedHand
{
public:
    static constexpr int32_t JointCount = 26;

    explicit TrackedHand(XRHand hand) noexcept : _hand(hand) {}

    XRHand Hand() const noexcept { return _hand; }
    bool IsTracked() const noexcept { return _tracked; }
    // The joint at index 0..25 (ArgumentOutOfRangeError "index" otherwise).
    const HandJoint& Joint(int32_t index) const;
    const HandJoint& Joint(HandJointId id) const { return Joint(ToIndex(id)); }

private:
    friend class HandTrackingService;

    XRHand _hand;
    bool _tracked = false;
    std::array<HandJoint, JointCount> _joints{};
};

// Update types passed with the hands-updated event.
enum class HandsUpdateType : uint8_t
{
    Regular = 0,   // the per-frame update, before the frame's scripts run
    PreRender = 1, // the late refresh just before rendering
};
std::string ToString(HandsUpdateType type);

class HandTrackingService
{
public:
    // Success-flag bits of the hands-updated event.
    static constexpr uint32_t LeftJointsUpdated = 2;
    static constexpr uint32_t RightJointsUpdated = 8;

    using HandsUpdatedHandler =
        std::function<void(HandTrackingService&, uint32_t successFlags, HandsUpdateType)>;

    // --- Enumeration -----------------------------------------------------------------------
    // Replaces the list's contents with every live service, oldest first (no allocation once
    // the list has room).
    static void GetServices(std::vector<HandTrackingService*>& services);

    explicit HandTrackingService(std::string providerName = "Duskvane.SimulatedHands",
                                 std::string providerVersion = "1.0");
    ~HandTrackingService();
    HandTrackingService(const HandTrackingService&) = delete;
    HandTrackingService& operator=(const HandTrackingService&) = delete;

    // --- Reading -----------------------------------------------------------------------------
    bool Running() const noexcept { return _running; }
    const std::string& ProviderName() const noexcept { return _providerName; }
    const std::string& ProviderVersion() const noexcept { return _providerVersion; }
    const TrackedHand& LeftHand() const noexcept { return _hands[0]; }
    const TrackedHand& RightHand() const noexcept { return _hands[1]; }
    const TrackedHand& Hand(XRHand hand) const;

    // --- The hands-updated event ---------------------------------------------------------------
    SubscriptionId SubscribeHandsUpdated(HandsUpdatedHandler handler);
    bool UnsubscribeHandsUpdated(SubscriptionId id);
    int32_t HandsUpdatedSubscriberCount() const noexcept { return _handsUpdated.Count(); }

    // --- Scripting the simulated hands ---------------------------------------------------------
    void Start() noexcept { _running = true; }
    void Stop() noexcept { _running = false; }
    void SetTracked(XRHand hand, bool tracked);
    void SetJoint(XRHand hand, int32_t index, const HandJoint& joint);
    void SetJoint(XRHand hand, HandJointId id, const HandJoint& joint) { SetJoint(hand, ToIndex(id), joint); }
    // All 26 joints at once (ArgumentError "joints" for another count).
    void SetJoints(XRHand hand, std::span<const HandJoint> joints);
    // Every joint of the hand loses its pose and radius.
    void ClearJoints(XRHand hand);

    // Raises the hands-updated event when running (nothing otherwise). The success flags carry
    // the joints bit of each tracked hand, unless given explicitly.
    void Update(HandsUpdateType type);
    void Update(HandsUpdateType type, uint32_t successFlags);

private:
    TrackedHand& MutableHand(XRHand hand);

    std::string _providerName;
    std::string _providerVersion;
    bool _running = false;
    std::array<TrackedHand, XRHandCount> _hands{TrackedHand(XRHand::Left), TrackedHand(XRHand::Right)};
    Subscriptions<HandTrackingService&, uint32_t, HandsUpdateType> _handsUpdated;
};

} // namespace Duskvane::Platform
