/*
 * Feeds made-up joints, radii and aim states to the simulated headset and checks the hand samples
 * the source builds from them. The source binds to a running hand service while the scene runs a
 * frame, and fills its samples when that service sends a regular update, so a test sets the
 * joints, runs the scene and then the update. Samples hold world values taken through the camera
 * rig when one is set, with the index tip also kept in tracking space. Later tests cover the aim
 * ray, which does not need a tracked hand, and a log line written once.
 */
#include "XR/TrackedHandPoseSource.h"

#include "Platform/Scene/Scene.h"
#include "Platform/Services/Log.h"
#include "Platform/XR/CameraRig.h"
#include "Platform/XR/HeadsetRuntime.h"
#include "XR/SampleConversion.h"
#include "XRTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Duskvane::XR
{
namespace
{

using Interaction::HandPoseSample;
using Platform::HandJointId;
using Platform::HandsUpdateType;
using Platform::Quaternion;
using Platform::ToIndex;
using Platform::Vector3;
using Platform::XRHand;
using Tests::ExpectNear;
using Tests::FlatHand;

Vector3 JointPosition(const Tests::HandJoints& hand, HandJointId id)
{
    return hand[static_cast<std::size_t>(ToIndex(id))].pose.position;
}

// A scene with the source on a node, the simulated headset, and a frame step that runs the
// scene and then the service's regular update.
class TrackedHandPoseSourceTest : public Tests::XRTest
{
protected:
    void SetUp() override
    {
        XRTest::SetUp();
        source = scene.CreateNode("Hands")->AddComponent<TrackedHandPoseSource>();
    }

    // One call is enough for a fresh sample, even from a service that has just started: the source
    // binds while the scene runs and is subscribed when the update comes. Swapped round, the first
    // update would be missed.
    void Frame(HandsUpdateType type = HandsUpdateType::Regular)
    {
        scene.RunFrame(1.0f / 72.0f);
        runtime.Hands().Update(type);
    }

    void Track(XRHand hand, const Tests::HandJoints& joints)
    {
        runtime.Hands().SetJoints(hand, joints);
        runtime.Hands().SetTracked(hand, true);
    }

    // Declared before the scene so that it is destroyed after it, and the source can still let go
    // of the hand service.
    Platform::HeadsetRuntime runtime;
    Platform::Scene scene;
    TrackedHandPoseSource* source = nullptr;
};

TEST_F(TrackedHandPoseSourceTest, SamplesCarryWorldJointsScaledRadiiAndTheFrameStamp)
{
    Platform::CameraRig rig;
    // The scale of 2 and the quarter turn make a value left in tracking space differ from its
    // world value, so a missed conversion shows.
    rig.SetTrackingSpace(Platform::TrackingSpace{Vector3(0.5f, 1.0f, -0.2f), Quaternion::AngleAxis(90.0f, Vector3::Up()),
                                                 Vector3(2.0f, 2.0f, 2.0f)});
    source->SetCameraRig(&rig);
    const Vector3 wrist(0.1f, -0.3f, 0.2f);
    const Tests::HandJoints right = FlatHand(false, wrist);
    Track(XRHand::Right, right);
    Frame();
    Frame();

    ASSERT_TRUE(source->IsAvailable());
    EXPECT_EQ(source->ProviderName(), "Duskvane.HandTracking 1.0");
    EXPECT_FALSE(source->IsSynthetic());
    const HandPoseSample s = source->Right();
    const Platform::TrackingSpace& node = rig.TrackingSpaceNode();
    ASSERT_TRUE(s.Tracked);
    EXPECT_TRUE(s.HasPalmPose);
    EXPECT_FALSE(s.IsLeft);
    EXPECT_FALSE(s.Synthetic);
    EXPECT_TRUE(s.HighFidelity);
    EXPECT_TRUE(s.HasRadius);
    EXPECT_EQ(s.Frame, 2);
    EXPECT_DOUBLE_EQ(s.FrameTime, Platform::Time::UnscaledTimeAsDouble());
    ExpectNear(ToVector3(s.IndexTip), node.TransformPoint(JointPosition(right, HandJointId::IndexTip)));
    ExpectNear(ToVector3(s.LittleProximal), node.TransformPoint(JointPosition(right, HandJointId::LittleProximal)));
    ExpectNear(ToVector3(s.RingTip), node.TransformPoint(JointPosition(right, HandJointId::RingTip)));
    ExpectNear(ToVector3(s.IndexTipPositionTracking), JointPosition(right, HandJointId::IndexTip));
    EXPECT_EQ(s.IndexTipRotationTracking, ToSample(Quaternion::Identity()));
    // Radii are tracking-space radii times the tracking space's scale.
    EXPECT_FLOAT_EQ(s.IndexTipRadius, 0.016f);
    // The tips measure 0.008 and the palm 0.02 in tracking space, and the scale of 2 doubles them.
    EXPECT_FLOAT_EQ(s.PalmRadius, 0.04f);
    EXPECT_FLOAT_EQ(s.LittleTipRadius, 0.016f);
    // Palm down: the back of the hand faces up, even with the rig turned about the vertical.
    EXPECT_GT(s.BackNormal.Y, 0.99f);
    const float pinch = 2.0f * Vector3::Distance(JointPosition(right, HandJointId::ThumbTip),
                                                 JointPosition(right, HandJointId::IndexTip));
    EXPECT_NEAR(s.PinchDistance, pinch, 1e-5f);
    // The left hand is out of view: an empty sample with the frame stamp.
    EXPECT_FALSE(source->Left().Tracked);
    EXPECT_TRUE(source->Left().IsLeft);
    EXPECT_EQ(source->Left().Frame, 2);
}

TEST_F(TrackedHandPoseSourceTest, BackNormalFollowsEachHandsFormula)
{
    struct Case
    {
        bool left;
        bool palmUp;
        float sign;
    };
    for (const Case& c : {Case{true, false, 1.0f}, Case{true, true, -1.0f}, Case{false, false, 1.0f},
                          Case{false, true, -1.0f}})
    {
        Track(c.left ? XRHand::Left : XRHand::Right, FlatHand(c.left, Vector3(), c.palmUp));
        Frame();
        const HandPoseSample s = c.left ? source->Left() : source->Right();
        ASSERT_TRUE(s.HasPalmPose);
        EXPECT_NEAR(s.BackNormal.Y, c.sign, 1e-5f) << "left " << c.left << " palm up " << c.palmUp;
    }

    // Wrist and both knuckles on one line: no normal, but still a palm pose.
    Tests::HandJoints line = FlatHand(true);
    for (HandJointId id : {HandJointId::IndexProximal, HandJointId::LittleProximal})
    {
        // With both knuckles on one spot the two vectors from the wrist are equal and their cross
        // product is zero. The normal then stays zero instead of turning into the NaN of a
        // division by zero length.
        line[static_cast<std::size_t>(ToIndex(id))].pose.position = Vector3(0.0f, 0.0f, 0.07f);
    }
    Track(XRHand::Left, line);
    Frame();
    EXPECT_TRUE(source->Left().HasPalmPose);
    EXPECT_EQ(source->Left().BackNormal, Interaction::SampleVector3());
}

TEST_F(TrackedHandPoseSourceTest, MissingJointsAndRadiiNarrowTheSample)
{
    // Without its index tip a tracked hand gives an untracked sample.
    Tests::HandJoints joints = FlatHand(true);
    joints[static_cast<std::size_t>(ToIndex(HandJointId::IndexTip))] = Platform::HandJoint{};
    Track(XRHand::Left, joints);
    Frame();
    Frame();
    EXPECT_FALSE(source->Left().Tracked);
    EXPECT_FALSE(source->Left().HasPalmPose);

    // Without one of the other eight: tracked, no palm pose, the palm fields left zero.
    joints = FlatHand(true);
    joints[static_cast<std::size_t>(ToIndex(HandJointId::RingTip))] = Platform::HandJoint{};
    // A tip without a radius: tracked, the radius unmeasured and zero.
    joints[static_cast<std::size_t>(ToIndex(HandJointId::IndexTip))].HasRadius = false;
    Track(XRHand::Left, joints);
    Frame();
    const HandPoseSample s = source->Left();
    EXPECT_TRUE(s.Tracked);
    EXPECT_FALSE(s.HasPalmPose);
    EXPECT_FALSE(s.HasRadius);
    EXPECT_EQ(s.IndexTipRadius, 0.0f);
    // The wrist joint itself was there, but the palm fields are filled together or not at all.
    EXPECT_EQ(s.Wrist, Interaction::SampleVector3());
    EXPECT_EQ(s.BackNormal, Interaction::SampleVector3());
    EXPECT_EQ(s.PinchDistance, 0.0f);
    EXPECT_EQ(s.PalmRadius, 0.0f);

    // Non-finite joints never crash: they pass through as read.
    joints = FlatHand(true);
    joints[static_cast<std::size_t>(ToIndex(HandJointId::Wrist))].pose.position.x = std::nanf("");
    joints[static_cast<std::size_t>(ToIndex(HandJointId::Palm))].Radius = std::numeric_limits<float>::infinity();
    Track(XRHand::Left, joints);
    Frame();
    // The joints were delivered, so the palm pose stands. The NaN in the wrist spoils the cross
    // product, and the normal falls back to zero rather than carrying it on.
    EXPECT_TRUE(source->Left().HasPalmPose);
    EXPECT_EQ(source->Left().BackNormal, Interaction::SampleVector3());
}

TEST_F(TrackedHandPoseSourceTest, UnbindsWhenTheServiceStopsAndRebindsWhenItRuns)
{
    Track(XRHand::Left, FlatHand(true));
    Frame();
    ASSERT_TRUE(source->Left().Tracked);
    const int32_t frame = source->Left().Frame;

    // A pre-render refresh leaves the samples as they were.
    Frame(HandsUpdateType::PreRender);
    // The scene has run one more frame, so an unchanged stamp proves that the pre-render update
    // wrote nothing.
    EXPECT_EQ(source->Left().Frame, frame);

    runtime.Hands().Stop();
    Frame();
    EXPECT_FALSE(source->IsAvailable());
    EXPECT_FALSE(source->Left().Tracked);
    EXPECT_EQ(source->Left().Frame, 0); // the empty sample
    // The stop is noticed while the scene runs. A subscription left behind would show here, and a
    // doubled one in the same count after the restart.
    EXPECT_EQ(runtime.Hands().HandsUpdatedSubscriberCount(), 0);

    runtime.Hands().Start();
    Frame();
    EXPECT_TRUE(source->IsAvailable());
    EXPECT_TRUE(source->Left().Tracked);
    EXPECT_EQ(runtime.Hands().HandsUpdatedSubscriberCount(), 1);

    // Disabling lets go as well; enabling binds again on the next frame.
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsAvailable());
    EXPECT_FALSE(source->Left().Tracked);
    EXPECT_EQ(runtime.Hands().HandsUpdatedSubscriberCount(), 0);
    source->SetEnabled(true);
    Frame();
    EXPECT_TRUE(source->Left().Tracked);
}

TEST_F(TrackedHandPoseSourceTest, AServiceThatGoesAwayIsLetGoOf)
{
    auto other = std::make_unique<Platform::HandTrackingService>("Other", "2");
    runtime.Hands().Stop();
    other->Start();
    other->SetJoints(XRHand::Right, FlatHand(false));
    other->SetTracked(XRHand::Right, true);
    // The scene is run directly because Frame would update the runtime's own service, not this
    // one.
    scene.RunFrame(0.01f);
    other->Update(HandsUpdateType::Regular);
    ASSERT_TRUE(source->Right().Tracked);
    // The service is destroyed without being stopped first, so the source gets no stop to learn
    // from and has to notice on its next frame.
    other.reset();
    scene.RunFrame(0.01f);
    EXPECT_FALSE(source->IsAvailable());
    EXPECT_FALSE(source->Right().Tracked);
}

TEST(TrackedHandPoseSourceAim, FlagsButtonAndRotationDecideTheRay)
{
    struct Case
    {
        uint32_t flags;
        bool button;
        float rotationLengthSq;
        bool hasAim;
    };
    // Bit 0x2 has to be set, 0x40 and 0x100 each block the ray, and 0x4 changes nothing. The
    // button has to be pressed too. The squared rotation length may stray a little from 1: 1.0009
    // passes and 1.002 does not.
    const Case cases[] = {
        {0x2, true, 1.0f, true},     {0x42, true, 1.0f, false},   {0x102, true, 1.0f, false},
        {0x0, true, 1.0f, false},    {0x2, false, 1.0f, false},   {0x2, true, 1.002f, false},
        {0x2, true, 1.0009f, true},  {0x6, true, 1.0f, true},     {0x40, true, 1.0f, false},
    };
    for (const Case& c : cases)
    {
        // A rotation of 90 degrees about Y, scaled to the squared length wanted.
        const float s = std::sqrt(c.rotationLengthSq);
        const Quaternion q = Quaternion::AngleAxis(90.0f, Vector3::Up());
        const Quaternion rotation(q.x * s, q.y * s, q.z * s, q.w * s);
        // The nines show whether a refused pose really clears both outputs to zero instead of
        // leaving them as they came in.
        Vector3 origin(9.0f, 9.0f, 9.0f);
        Vector3 direction(9.0f, 9.0f, 9.0f);
        EXPECT_EQ(TrackedHandPoseSource::TryTransformAimPose(c.button, c.flags, Vector3(0.0f, 1.0f, 0.0f), rotation,
                                                             nullptr, origin, direction),
                  c.hasAim)
            << std::hex << c.flags << " " << c.rotationLengthSq;
        if (c.hasAim)
        {
            ExpectNear(origin, Vector3(0.0f, 1.0f, 0.0f));
            ExpectNear(direction, Vector3(1.0f, 0.0f, 0.0f), 1e-3f);
            // The direction has to have unit length even for the rotation of squared length 1.0009
            // that passes.
            EXPECT_NEAR(direction.Length(), 1.0f, 1e-5f);
        }
        else
        {
            EXPECT_EQ(origin, Vector3::Zero());
            EXPECT_EQ(direction, Vector3::Zero());
        }
    }
    Vector3 origin;
    Vector3 direction;
    EXPECT_FALSE(TrackedHandPoseSource::TryTransformAimPose(true, 0x2, Vector3(std::nanf(""), 0.0f, 0.0f),
                                                            Quaternion::Identity(), nullptr, origin, direction));
}

TEST_F(TrackedHandPoseSourceTest, TheAimRayComesFromTheRuntimeEvenForAnUntrackedHand)
{
    Platform::CameraRig rig;
    rig.SetTrackingSpace(Platform::TrackingSpace{Vector3(0.0f, 1.0f, 0.0f), Quaternion::AngleAxis(90.0f, Vector3::Up()),
                                                 Vector3(2.0f, 2.0f, 2.0f)});
    source->SetCameraRig(&rig);
    Platform::AimDevice& aim = runtime.Aim(XRHand::Left);
    // Scaled by 2 the point is (0, 0, 1), the quarter turn takes it to (1, 0, 0), and the offset
    // lifts it to (1, 1, 0), the origin expected below.
    aim.SetPose(Vector3(0.0f, 0.0f, 0.5f), Quaternion::Identity());
    aim.SetTrackedButtonPressed(true);
    aim.SetAimFlags(Platform::AimDevice::AimValid);
    Frame();
    Frame();
    HandPoseSample s = source->Left();
    EXPECT_FALSE(s.Tracked);
    ASSERT_TRUE(s.HasAimPose);
    EXPECT_FALSE(s.AimSuppressed);
    ExpectNear(ToVector3(s.AimOrigin), Vector3(1.0f, 1.0f, 0.0f));
    ExpectNear(ToVector3(s.AimDirection), Vector3(1.0f, 0.0f, 0.0f));

    // A system gesture: suppressed, and no ray.
    aim.SetAimFlags(Platform::AimDevice::AimValid | Platform::AimDevice::SystemGesture);
    Frame();
    s = source->Left();
    EXPECT_TRUE(s.AimSuppressed);
    EXPECT_FALSE(s.HasAimPose);
    EXPECT_EQ(s.AimOrigin, Interaction::SampleVector3());

    // A device that is not enabled gives nothing at all.
    aim.SetEnabled(false);
    Frame();
    EXPECT_FALSE(source->Left().AimSuppressed);
    EXPECT_FALSE(source->Left().HasAimPose);
    EXPECT_FALSE(source->Right().HasAimPose);
}

// A right hand, no rig, with round numbers for every figure of the convention line.
Tests::HandJoints ConventionHand()
{
    Tests::HandJoints joints = FlatHand(false);
    // Changes positions only, so the radii and rotations of the flat hand stay, among them the 20
    // mm palm radius in the expected line.
    const auto set = [&joints](HandJointId id, Vector3 p)
    { joints[static_cast<std::size_t>(ToIndex(id))].pose.position = p; };
    set(HandJointId::Wrist, Vector3(0.0f, 0.0f, 0.0f));
    set(HandJointId::IndexProximal, Vector3(-0.02f, 0.0f, 0.09f));
    set(HandJointId::LittleProximal, Vector3(0.03f, 0.0f, 0.08f));
    set(HandJointId::ThumbTip, Vector3(-0.06f, 0.0f, 0.1f));
    set(HandJointId::IndexTip, Vector3(-0.02f, -0.01f, 0.17f));
    set(HandJointId::MiddleTip, Vector3(0.0f, -0.01f, 0.18f));
    set(HandJointId::RingTip, Vector3(0.02f, -0.01f, 0.17f));
    set(HandJointId::LittleTip, Vector3(0.04f, -0.01f, 0.14f));
    return joints;
}

TEST_F(TrackedHandPoseSourceTest, ConventionLineIsWrittenOnceInDebugBuildsWhenTheHandIsLevel)
{
    Platform::Application::SetDebugBuild(true);
    Platform::Log::Capture capture;
    // Tilted on its side: the back is nowhere near up, so nothing yet.
    Tests::HandJoints tilted = ConventionHand();
    for (auto& joint : tilted)
    {
        // Moves x into y and drops the old height, which stands the hand's plane upright. Both
        // vectors from the wrist then have no x part, so the normal lies along x and its upward
        // share is zero.
        joint.pose.position = Vector3(0.0f, joint.pose.position.x, joint.pose.position.z);
    }
    Track(XRHand::Right, tilted);
    Frame();
    Frame();
    EXPECT_TRUE(capture.Texts(Platform::LogLevel::Info).empty());

    Track(XRHand::Right, ConventionHand());
    Frame();
    Frame();
    const std::vector<std::string> lines = capture.Texts(Platform::LogLevel::Info);
    ASSERT_EQ(lines.size(), 1u);
    // With the wrist at the origin the cross product's Y is 0.09 * 0.03 + 0.02 * 0.08 = 0.0043, so
    // the normal is straight up. Thumb and index tip differ by 0.04, 0.01 and 0.07, whose length
    // is 0.0812 or 81.2 mm. The four fingertips lie 0.01 below the wrist, which gives the negative
    // curl.
    EXPECT_EQ(lines[0], "[HandPose] convention hand=R back=normalize(cross(index-wrist, little-wrist)) "
                        "backNormal=(0.000, 1.000, -0.000) back.up=1.000 reads=PALM_DOWN palmJoint.up.back=1.000 "
                        "palmJoint.fwd.back=0.000 tipCurl.back=-0.0100 pinch=81.2mm palmR=20.0mm");

    // (The zero from the cross product is a negative zero, and is written with its sign.)
    // Unbinding keeps the line written.
    runtime.Hands().Stop();
    Frame();
    runtime.Hands().Start();
    Frame();
    Frame();
    // The count is still one, so the mark for having written belongs to the source and outlives a
    // binding.
    EXPECT_EQ(capture.Texts(Platform::LogLevel::Info).size(), 1u);
}

TEST_F(TrackedHandPoseSourceTest, ConventionLineNeedsADebugBuild)
{
    Platform::Application::SetDebugBuild(false);
    Platform::Log::Capture capture;
    Track(XRHand::Right, ConventionHand());
    Track(XRHand::Left, FlatHand(true, Vector3(), true));
    Frame();
    Frame();
    EXPECT_TRUE(capture.Lines().empty());
    // The sample is accepted when the call is made directly, so the debug build check lies outside
    // this method. A back pointing straight down counts as level too.
    EXPECT_TRUE(source->LogConventionOnce(source->Left()));
    const std::vector<std::string> lines = capture.Texts(Platform::LogLevel::Info);
    ASSERT_EQ(lines.size(), 1u);
    // The left hand mirrors the right, so the two vectors change places to keep the normal on the
    // back of the hand.
    EXPECT_NE(lines[0].find("hand=L back=normalize(cross(little-wrist, index-wrist))"), std::string::npos);
    EXPECT_NE(lines[0].find("reads=PALM_UP"), std::string::npos);
    EXPECT_FALSE(source->LogConventionOnce(HandPoseSample{}));
}

} // namespace
} // namespace Duskvane::XR
