/*
 * Drives the hand tracking service, its enumeration and the aim devices by script, and checks what
 * a per-frame consumer ends up with. A test sets joints and tracked states on a service, then
 * calls Update, which runs the subscribed handlers before it returns, so results can be asserted
 * on the next line. HandReader stands in for the game: its Frame picks a running service and
 * subscribes, and its handler turns joints into samples through the rig. Frame has to run before
 * the first Update, and again after a service stops, because binding changes nowhere else except
 * in Unbind.
 */
#include "Platform/XR/HandTrackingService.h"

#include "Contracts/Errors.h"
#include "Platform/XR/CameraRig.h"
#include "Platform/XR/HeadsetRuntime.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

// A hand laid flat, palm down, its joints 1 cm apart along +Z from `wrist` (tracking space).
std::array<HandJoint, TrackedHand::JointCount> FlatHand(Vector3 wrist, bool highFidelityTip = true)
{
    // Value-initialised, then filled joint by joint. Joint i sits 0.01 * i metres from the wrist,
    // so the index tip, joint 10, lies at wrist + (0, 0, 0.1), which the position checks below
    // rely on.
    std::array<HandJoint, TrackedHand::JointCount> joints{};
    for (int32_t i = 0; i < TrackedHand::JointCount; ++i)
    {
        HandJoint& joint = joints[static_cast<std::size_t>(i)];
        joint.HasPose = true;
        joint.pose = Pose(wrist + Vector3(0.0f, 0.0f, 0.01f * static_cast<float>(i)), Quaternion::Identity());
        joint.HasRadius = true;
        joint.Radius = 0.008f;
    }
    if (highFidelityTip)
    {
        // Flags one joint, the one whose fidelity HandReader reads. With `highFidelityTip` false
        // the hand still has all its poses, so a test can tell fidelity from tracking.
        joints[static_cast<std::size_t>(ToIndex(HandJointId::IndexTip))].Flags = HandJoint::HighFidelityPose;
    }
    return joints;
}

// Reads hands the way the game's hand sources do: binds to the first running service, takes
// only the regular per-frame update, and carries joints into the world through the rig.
class HandReader
{
public:
    explicit HandReader(const CameraRig* rig) : _rig(rig) { _services.reserve(4); }
    // The handler given to the service captures `this`, so it has to be gone before the reader is.
    // The service must still be alive at that point, which is why the tests declare the reader
    // after the services.
    ~HandReader() { Unbind(); }

    void Frame()
    {
        // A binding is kept for as long as its service runs, even when another running service
        // stands earlier in the list. A null or stopped binding falls through to a new search.
        if (_bound != nullptr && _bound->Running())
        {
            return;
        }
        // Drops the old subscription before looking for a new one, so the reader never listens to
        // two services. It also clears the samples, so a frame that finds no running service
        // leaves both hands untracked.
        Unbind();
        HandTrackingService::GetServices(_services);
        for (HandTrackingService* service : _services)
        {
            if (service->Running())
            {
                _bound = service;
                _subscription = service->SubscribeHandsUpdated(
                    [this](HandTrackingService& from, uint32_t flags, HandsUpdateType type)
                    { OnHands(from, flags, type); });
                return;
            }
        }
    }

    // Returns the reader to its unbound state and may be called repeatedly. `_subscription` keeps
    // its old value, which does no harm because it is read only while `_bound` is set.
    // `regularUpdates` is not reset, so it counts across bindings.
    void Unbind()
    {
        if (_bound != nullptr)
        {
            _bound->UnsubscribeHandsUpdated(_subscription);
        }
        _bound = nullptr;
        left = right = Sample{};
    }

    // What the game would know of one hand after an update. `Tracked` is narrower than the
    // service's own tracked state: it also needs a pose for the index tip. `Updated` comes from
    // the event flags alone, so it can be true while `Tracked` is false.
    struct Sample
    {
        bool Tracked = false;
        bool Updated = false;
        bool HighFidelity = false;
        Vector3 IndexTip;
        float IndexTipRadius = 0.0f;
        int32_t PosedJoints = 0;
    };

    Sample left;
    Sample right;
    int32_t regularUpdates = 0;
    const HandTrackingService* Bound() const { return _bound; }

private:
    void OnHands(HandTrackingService& service, uint32_t flags, HandsUpdateType type)
    {
        // Returns before the counter and the samples are touched, so a pre-render update leaves
        // the last regular reading in place.
        if (type != HandsUpdateType::Regular)
        {
            return;
        }
        ++regularUpdates;
        left = Read(service.LeftHand(), (flags & HandTrackingService::LeftJointsUpdated) != 0);
        right = Read(service.RightHand(), (flags & HandTrackingService::RightJointsUpdated) != 0);
    }

    // Builds a fresh sample instead of editing the old one, so nothing from an earlier frame
    // survives. For an untracked hand only `Updated` is filled in, even if the service still holds
    // joints.
    Sample Read(const TrackedHand& hand, bool updated) const
    {
        Sample sample;
        sample.Updated = updated;
        if (!hand.IsTracked())
        {
            return sample;
        }
        // A radius is a single number, so the x scale stands for all three axes, which is exact
        // only for a uniformly scaled rig. At scale 2 a radius of 0.008 becomes 0.016.
        const float scale = _rig != nullptr ? _rig->TrackingSpaceNode().LossyScale().x : 1.0f;
        for (int32_t i = 0; i < TrackedHand::JointCount; ++i)
        {
            Pose pose;
            if (!hand.Joint(i).TryGetPose(pose))
            {
                continue;
            }
            // Counted before the index tip filter, so this covers all posed joints. With the tip
            // missing from a full hand it gives 25 while `Tracked` stays false.
            ++sample.PosedJoints;
            if (i != ToIndex(HandJointId::IndexTip))
            {
                continue;
            }
            sample.Tracked = true;
            sample.IndexTip =
                _rig != nullptr ? _rig->TrackingSpaceNode().TransformPoint(pose.position) : pose.position;
            float radius = 0.0f;
            // A missing radius does not make the hand untracked; the sample reports 0 instead.
            sample.IndexTipRadius = hand.Joint(i).TryGetRadius(radius) ? scale * radius : 0.0f;
            sample.HighFidelity = (hand.Joint(i).TrackingFlags() & HandJoint::HighFidelityPose) != 0;
        }
        return sample;
    }

    // Not owned, and may be null, in which case positions and radii stay in tracking space. A rig
    // that is passed in must outlive the reader's last update.
    const CameraRig* _rig;
    std::vector<HandTrackingService*> _services;
    HandTrackingService* _bound = nullptr;
    SubscriptionId _subscription = 0;
};

// Compares with a tolerance because a quarter turn through a quaternion leaves small rounding
// errors that exact equality would reject.
void ExpectNear(Vector3 actual, Vector3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(HandTrackingSession, TrackedLostAndRegainedThroughTheRig)
{
    HeadsetRuntime runtime;
    HandTrackingService& service = runtime.Hands();
    CameraRig rig;
    // Height, turn and scale are all different from identity, so leaving out one of them in the
    // reader's transform would shift the expected tip.
    rig.SetTrackingSpace(TrackingSpace{Vector3(0.0f, 1.0f, 0.0f), Quaternion::AngleAxis(90.0f, Vector3::Up()),
                                       Vector3(2.0f, 2.0f, 2.0f)});
    HandReader reader(&rig);

    // Frame 1: bound, no hand in view.
    reader.Frame();
    ASSERT_EQ(reader.Bound(), &service);
    // With no hand in view a running service still raises the update, so the count goes to 1 while
    // both samples stay empty.
    service.Update(HandsUpdateType::Regular);
    EXPECT_EQ(reader.regularUpdates, 1);
    EXPECT_FALSE(reader.left.Tracked);
    EXPECT_FALSE(reader.right.Updated);

    // Frame 2: the right hand comes into view.
    const Vector3 wrist(0.1f, 0.0f, 0.3f);
    service.SetJoints(XRHand::Right, FlatHand(wrist));
    service.SetTracked(XRHand::Right, true);
    reader.Frame();
    service.Update(HandsUpdateType::Regular);
    ASSERT_TRUE(reader.right.Tracked);
    EXPECT_TRUE(reader.right.Updated);
    EXPECT_FALSE(reader.left.Updated);
    EXPECT_TRUE(reader.right.HighFidelity);
    EXPECT_EQ(reader.right.PosedJoints, 26);
    // Index tip (index 10) is 10 cm along tracking +Z; the rig turns +Z onto +X and doubles it.
    ExpectNear(reader.right.IndexTip,
               rig.TrackingSpaceNode().TransformPoint(wrist + Vector3(0.0f, 0.0f, 0.1f)));
    // The same point worked by hand: the local tip (0.1, 0, 0.4) doubles to (0.2, 0, 0.8), the
    // turn takes +Z to +X and +X to -Z, giving (0.8, 0, -0.2), and the rig's height adds 1 to y.
    ExpectNear(reader.right.IndexTip, Vector3(0.0f + 2.0f * 0.4f, 1.0f, -2.0f * 0.1f));
    EXPECT_FLOAT_EQ(reader.right.IndexTipRadius, 0.016f);

    // A pre-render refresh with a moved hand changes nothing the game reads.
    service.SetJoints(XRHand::Right, FlatHand(wrist + Vector3(0.0f, 0.05f, 0.0f)));
    // Had the reader taken this update, the 5 cm lift would show as y = 1.1 at scale 2, and the
    // count would be 3.
    service.Update(HandsUpdateType::PreRender);
    EXPECT_EQ(reader.regularUpdates, 2);
    ExpectNear(reader.right.IndexTip, Vector3(0.8f, 1.0f, -0.2f));

    // Frame 3: tracking lost (the last joints are still there but the hand is not tracked).
    service.SetTracked(XRHand::Right, false);
    service.Update(HandsUpdateType::Regular);
    EXPECT_FALSE(reader.right.Tracked);
    EXPECT_FALSE(reader.right.Updated);

    // Frame 4: regained, with the index tip missing: tracked by the service, untracked sample.
    service.SetTracked(XRHand::Right, true);
    // A default joint has no pose. The hand itself is tracked, so the service still flags its
    // joints as updated, and 26 - 1 = 25 joints remain posed.
    HandJoint missing;
    service.SetJoint(XRHand::Right, HandJointId::IndexTip, missing);
    service.Update(HandsUpdateType::Regular);
    EXPECT_TRUE(reader.right.Updated);
    EXPECT_FALSE(reader.right.Tracked);
    EXPECT_EQ(reader.right.PosedJoints, 25);

    // Frame 5: fully regained, both hands, the left without a high-fidelity tip.
    service.SetJoints(XRHand::Right, FlatHand(wrist));
    service.SetJoints(XRHand::Left, FlatHand(-wrist, false));
    service.SetTracked(XRHand::Left, true);
    reader.Frame();
    service.Update(HandsUpdateType::Regular);
    EXPECT_TRUE(reader.right.Tracked);
    EXPECT_TRUE(reader.left.Tracked);
    EXPECT_FALSE(reader.left.HighFidelity);
    EXPECT_TRUE(reader.left.Updated);
}

TEST(HandTrackingSession, AStoppedServiceIsLeftAndARunningOneIsBoundAgain)
{
    HeadsetRuntime runtime;
    HandTrackingService& service = runtime.Hands();
    service.SetJoints(XRHand::Left, FlatHand(Vector3()));
    service.SetTracked(XRHand::Left, true);
    // Built after the runtime's own service, so it comes later in the enumeration. That order
    // matters at the end, where the earlier service runs again and must not win the reader back.
    HandTrackingService other("Other", "2"); // a second provider, stopped for now
    HandReader reader(nullptr);
    reader.Frame();
    service.Update(HandsUpdateType::Regular);
    ASSERT_TRUE(reader.left.Tracked);
    ExpectNear(reader.left.IndexTip, Vector3(0.0f, 0.0f, 0.1f)); // no rig: tracking space as is

    // Stopping does not tell the reader anything. It keeps its last sample and its subscription
    // until the next Frame sees that the bound service no longer runs.
    service.Stop();
    service.Update(HandsUpdateType::Regular); // a stopped service raises no update
    EXPECT_EQ(reader.regularUpdates, 1);
    reader.Frame();
    EXPECT_EQ(reader.Bound(), nullptr);
    EXPECT_FALSE(reader.left.Tracked);
    EXPECT_EQ(service.HandsUpdatedSubscriberCount(), 0);

    // A second provider that runs is found; the first is ignored while stopped.
    other.Start();
    reader.Frame();
    EXPECT_EQ(reader.Bound(), &other);
    service.Start();
    reader.Frame();
    EXPECT_EQ(reader.Bound(), &other); // stays bound while its service runs
}

TEST(HandTrackingService, EnumerationFollowsTheServicesLifetimes)
{
    std::vector<HandTrackingService*> services;
    services.reserve(8);
    HandTrackingService::GetServices(services);
    // Counts are taken relative to what is already listed, so the test does not depend on there
    // being no other service alive.
    const std::size_t before = services.size();
    const auto* storage = services.data();
    {
        HandTrackingService first;
        HandTrackingService second;
        HandTrackingService::GetServices(services);
        // GetServices replaces the list's contents instead of appending, otherwise the first
        // call's entries would be counted twice. New services follow in order of construction.
        ASSERT_EQ(services.size(), before + 2);
        EXPECT_EQ(services[before], &first);
        EXPECT_EQ(services[before + 1], &second);
        EXPECT_FALSE(first.Running()); // services start stopped until the runtime starts them
    }
    HandTrackingService::GetServices(services);
    EXPECT_EQ(services.size(), before);
    EXPECT_EQ(services.data(), storage); // the reused list did not reallocate
}

TEST(HandTrackingService, ExplicitSuccessFlagsAndBadArguments)
{
    HandTrackingService service;
    service.Start();
    std::vector<uint32_t> seen;
    service.SubscribeHandsUpdated([&](HandTrackingService&, uint32_t flags, HandsUpdateType)
                                  { seen.push_back(flags); });
    service.SetTracked(XRHand::Left, true);
    service.SetTracked(XRHand::Right, true);
    service.Update(HandsUpdateType::Regular);
    service.Update(HandsUpdateType::Regular, HandTrackingService::LeftJointsUpdated);
    // Without explicit flags the service derives them from the tracked hands: 2 for the left
    // joints plus 8 for the right gives 10. Explicit flags are passed on as given, so the second
    // call reports 2 although the right hand is still tracked.
    EXPECT_EQ(seen, (std::vector<uint32_t>{10u, 2u}));

    // Valid indices run from 0 to 25, so 26 is the first one past the end. A whole-hand SetJoints
    // likewise wants all 26 joints and refuses 25.
    EXPECT_THROW(service.LeftHand().Joint(26), ArgumentOutOfRangeError);
    EXPECT_THROW(service.LeftHand().Joint(-1), ArgumentOutOfRangeError);
    EXPECT_THROW(service.SetJoint(XRHand::Left, 26, HandJoint{}), ArgumentOutOfRangeError);
    const std::vector<HandJoint> tooFew(25);
    EXPECT_THROW(service.SetJoints(XRHand::Left, tooFew), ArgumentError);
    EXPECT_THROW(service.SubscribeHandsUpdated(nullptr), ArgumentNullError);

    Pose pose;
    float radius = 0.0f;
    // Being tracked does not imply having poses: no joints were ever set here, so both reads
    // report failure.
    EXPECT_FALSE(service.LeftHand().Joint(HandJointId::Wrist).TryGetPose(pose));
    EXPECT_FALSE(service.LeftHand().Joint(HandJointId::Wrist).TryGetRadius(radius));
    service.ClearJoints(XRHand::Left);
    EXPECT_EQ(ToIndex(HandJointId::LittleTip), 25);
    EXPECT_EQ(ToString(HandsUpdateType::PreRender), "PreRender");
}

TEST(HandTrackingService, AHandlerMayUnbindItselfDuringTheUpdate)
{
    HandTrackingService service;
    service.Start();
    int32_t calls = 0;
    // Declared ahead of the subscription because the handler captures it by reference. It is
    // filled in when SubscribeHandsUpdated returns, before the first Update can run the handler.
    SubscriptionId id = 0;
    id = service.SubscribeHandsUpdated(
        [&](HandTrackingService& from, uint32_t, HandsUpdateType)
        {
            ++calls;
            // Removes the handler while the service is still walking its handlers. The one after
            // it must not be skipped in that same pass, hence `later` reaching 2 over two updates
            // while `calls` stops at 1.
            from.UnsubscribeHandsUpdated(id);
        });
    int32_t later = 0;
    service.SubscribeHandsUpdated([&](HandTrackingService&, uint32_t, HandsUpdateType) { ++later; });
    service.Update(HandsUpdateType::Regular);
    service.Update(HandsUpdateType::Regular);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(later, 2);
}

TEST(AimDevice, FlagsAndPoseAsScripted)
{
    HeadsetRuntime runtime;
    AimDevice& aim = runtime.Aim(XRHand::Left);
    EXPECT_EQ(aim.Hand(), XRHand::Left);
    EXPECT_TRUE(aim.IsAdded());
    EXPECT_TRUE(aim.IsEnabled());
    EXPECT_EQ(aim.AimFlags(), 0u);
    aim.SetAimFlags(AimDevice::AimValid | AimDevice::SystemGesture);
    aim.SetTrackedButtonPressed(true);
    aim.SetPose(Vector3(0.0f, 1.0f, 0.0f), Quaternion::AngleAxis(90.0f, Vector3::Up()));
    // Read back through the runtime to show that it hands out the same device, not a copy. The
    // mask also covers bit 0x100, which was not set and must stay clear after the button and pose
    // calls.
    EXPECT_EQ(runtime.Aim(XRHand::Left).AimFlags() & 0x142u, 0x42u);
    EXPECT_TRUE(runtime.Aim(XRHand::Left).TrackedButtonPressed());
    EXPECT_FALSE(runtime.Aim(XRHand::Right).TrackedButtonPressed()); // per hand
    EXPECT_THROW(runtime.Aim(static_cast<XRHand>(2)), ArgumentOutOfRangeError);
}

} // namespace
} // namespace Duskvane::Platform
