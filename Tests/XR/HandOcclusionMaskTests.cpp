/*
 * Drives the hand mask from joint data to recorded draws. A test writes joints into the runtime's
 * hand service, calls Frame() to run the scene and close the recorded frame, then reads the mask's
 * instance count and matrices or the last frame's submissions. Expected counts rest on one rule: a
 * segment between two posed joints is cut into 1 to 24 steps of at most half the smaller radius
 * unless the cap is hit, with a sphere at both ends of each step. The mesh has diameter 1, so the
 * length of a transformed unit direction is a sphere's diameter in world units.
 */
#include "XR/HandOcclusionMask.h"

#include "Platform/Math/MathFunctions.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/Material.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Services/Log.h"
#include "Platform/XR/CameraRig.h"
#include "Platform/XR/HeadsetRuntime.h"
#include "XRTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace Duskvane::XR
{
namespace
{

using Platform::HandJoint;
using Platform::HandJointId;
using Platform::Quaternion;
using Platform::ToIndex;
using Platform::Vector3;
using Platform::XRHand;

// Builds a posed joint with no rotation. A radius of zero or NaN fails the comparison below, so
// HasRadius stays false and the mask has to use its fallback; an infinite radius still counts as
// measured.
HandJoint At(Vector3 position, float radius)
{
    HandJoint joint;
    joint.HasPose = true;
    joint.pose = Platform::Pose(position, Quaternion::Identity());
    joint.HasRadius = radius > 0.0f;
    joint.Radius = radius;
    return joint;
}

// The spheres a full hand makes: per chain segment ceil(length / step) + 1 (at least 2), plus the
// palm sphere; every joint has the same radius here.
int32_t ExpectedSpheres(const Tests::HandJoints& joints, float radius)
{
    int32_t count = 0;
    const float step = radius * 0.5f;
    for (const HandOcclusionMask::Chain& chain : HandOcclusionMask::Chains)
    {
        for (int32_t k = 0; k + 1 < chain.Count; ++k)
        {
            // Joint ids start at 1 while the array starts at 0, hence the - 1: the wrist, id 1, is
            // joints[0].
            const Vector3 a = joints[static_cast<std::size_t>(chain.Ids[static_cast<std::size_t>(k)] - 1)].pose.position;
            const Vector3 b =
                joints[static_cast<std::size_t>(chain.Ids[static_cast<std::size_t>(k + 1)] - 1)].pose.position;
            const float n = std::ceil(Vector3::Distance(a, b) / step);
            // A length of 0.02 with a step of 0.0048 gives ceil(4.17) = 5 steps and so 6 spheres.
            // Below 2 the count is forced to 1 step, which also covers joints at the same place,
            // where n is 0.
            count += (n < 2.0f ? 1 : static_cast<int32_t>(std::min(n, 24.0f))) + 1;
        }
    }
    return count + 1;
}

// Members are destroyed in reverse order, so the scene goes before the runtime. The mask is
// created through the scene and only pointed to here; it first runs in a test's first Frame(),
// which leaves room to configure it or swap resources before that.
class HandOcclusionMaskTest : public Tests::XRTest
{
protected:
    void SetUp() override
    {
        XRTest::SetUp();
        mask = scene.CreateNode("Hand mask")->AddComponent<HandOcclusionMask>();
    }

    // One frame: the scene (start and late update), then the recorded frame is closed.
    void Frame()
    {
        scene.RunFrame(1.0f / 72.0f);
        Platform::Graphics::EndFrame();
    }

    // Only the joints listed have a pose.
    void TrackOnly(XRHand hand, std::initializer_list<std::pair<HandJointId, HandJoint>> joints)
    {
        // SetJoint replaces a single joint, so without this clear the joints of an earlier call
        // would keep their poses and add segments to the count.
        runtime.Hands().ClearJoints(hand);
        for (const auto& [id, joint] : joints)
        {
            runtime.Hands().SetJoint(hand, id, joint);
        }
        runtime.Hands().SetTracked(hand, true);
    }

    Platform::HeadsetRuntime runtime;
    Platform::Scene scene;
    HandOcclusionMask* mask = nullptr;
};

TEST(HandOcclusionMaskSphere, FiftyTwoVerticesInSixRingsOfTen)
{
    const std::unique_ptr<Platform::Mesh> sphere = HandOcclusionMask::BuildSphere(6, 10);
    EXPECT_EQ(sphere->Name(), "HandMaskSphere");
    // One vertex at each pole plus five rings of ten between them: 1 + 5 x 10 + 1.
    ASSERT_EQ(sphere->VertexCount(), 52);
    const auto vertices = sphere->Vertices();
    Tests::ExpectNear(vertices[0], Vector3(0.0f, 0.5f, 0.0f));
    Tests::ExpectNear(vertices[51], Vector3(0.0f, -0.5f, 0.0f));
    // Ring 2, segment 3: polar angle 60 degrees, azimuth 108 degrees.
    const float theta = 2.0f * Platform::Pi / 6.0f;
    const float phi = 3.0f * 2.0f * Platform::Pi / 10.0f;
    // Index 14 skips the top pole and the ten vertices of ring 1, then counts segment 3 from 0.
    Tests::ExpectNear(vertices[1 + 10 + 3], Vector3(0.5f * std::sin(theta) * std::cos(phi), 0.5f * std::cos(theta),
                                                    0.5f * std::sin(theta) * std::sin(phi)));
    for (const Vector3& v : vertices)
    {
        EXPECT_NEAR(v.Length(), 0.5f, 1e-5f);
    }
    std::vector<int32_t> indices;
    sphere->GetIndices(indices, 0);
    // Each cap is a fan of 10 triangles and each of the 4 bands between the 5 rings has 10 quads,
    // or 20 triangles: 100 triangles in all.
    ASSERT_EQ(indices.size(), 3u * (10 + 4 * 20 + 10));
    // The top cap's first triangle, a band's first pair, the bottom cap's last triangle.
    EXPECT_EQ((std::vector<int32_t>(indices.begin(), indices.begin() + 3)), (std::vector<int32_t>{0, 2, 1}));
    // The top cap fills the first 30 indices, so the bands begin here. Vertices 1 and 2 are
    // neighbours on ring 1, 11 and 12 lie below them on ring 2.
    EXPECT_EQ((std::vector<int32_t>(indices.begin() + 30, indices.begin() + 36)),
              (std::vector<int32_t>{1, 2, 11, 2, 12, 11}));
    // The last ring runs from 41 to 50, so this triangle closes the seam by wrapping from 50 back
    // to 41.
    EXPECT_EQ((std::vector<int32_t>(indices.end() - 3, indices.end())), (std::vector<int32_t>{51, 50, 41}));
}

TEST_F(HandOcclusionMaskTest, AFullHandIsDrawnTwiceInstancedWithThePreAndPostMaterials)
{
    const Tests::HandJoints left = Tests::FlatHand(true);
    runtime.Hands().SetJoints(XRHand::Left, left);
    runtime.Hands().SetTracked(XRHand::Left, true);
    Frame();
    ASSERT_TRUE(mask->IsReady());
    // Each stored radius is 0.008 x 1.2; the palm sphere has its own radius.
    EXPECT_EQ(mask->InstanceCount(), ExpectedSpheres(left, 0.008f * 1.2f));

    const Platform::RenderFrame& frame = Platform::Graphics::LastFrame();
    std::vector<const Platform::DrawSubmission*> draws;
    for (const Platform::DrawSubmission& draw : frame.Submissions())
    {
        // Picking draws by mesh keeps the count at two even if something else is submitted in the
        // same frame.
        if (draw.Mesh.Get() == mask->SphereMesh())
        {
            draws.push_back(&draw);
        }
    }
    ASSERT_EQ(draws.size(), 2u);
    // Submission order matters here: the Pre material has to come before the Post material.
    EXPECT_EQ(draws[0]->Material.Get()->Name(), "DuskvanePassthroughMaskPre");
    EXPECT_EQ(draws[1]->Material.Get()->Name(), "DuskvanePassthroughMaskPost");
    for (const Platform::DrawSubmission* draw : draws)
    {
        EXPECT_EQ(draw->Kind, Platform::DrawKind::Instanced);
        EXPECT_EQ(draw->InstanceCount, mask->InstanceCount());
        EXPECT_FALSE(draw->CastShadows);
        EXPECT_FALSE(draw->ReceiveShadows);
        // The bounds are 2000 wide, far more than a hand, so they are not fitted to the spheres.
        EXPECT_NEAR(draw->WorldBounds.Size().x, 2000.0f, 1e-3f);
    }
    // The last instance is the palm sphere: at the palm joint, 2 x 0.032 across.
    const auto matrices = frame.InstanceMatrices(*draws[0]);
    const Platform::Matrix4x4& palm = matrices[matrices.size() - 1];
    // left[1] is the palm, whose id is 2.
    Tests::ExpectNear(palm.TransformPoint(Vector3()), left[1].pose.position);
    EXPECT_NEAR(palm.TransformDirection(Vector3::Right()).Length(), 0.064f, 1e-6f);

    // Untracked hands draw nothing.
    runtime.Hands().SetTracked(XRHand::Left, false);
    Frame();
    EXPECT_EQ(mask->InstanceCount(), 0);
    EXPECT_EQ(Platform::Graphics::LastFrame().CountDrawsOf(mask->SphereMesh()), 0);

    // Nor does a stopped service; a running one is bound again by itself.
    runtime.Hands().SetTracked(XRHand::Left, true);
    // The hand is marked tracked again first, so the missing draws can only come from the stopped
    // service.
    runtime.Hands().Stop();
    Frame();
    EXPECT_EQ(Platform::Graphics::LastFrame().CountDrawsOf(mask->SphereMesh()), 0);
    // Nothing is set again on the mask or the hand: the two draws must return from the restart
    // alone.
    runtime.Hands().Start();
    Frame();
    EXPECT_EQ(Platform::Graphics::LastFrame().CountDrawsOf(mask->SphereMesh()), 2);
}

TEST_F(HandOcclusionMaskTest, SegmentsAreFilledWithSpheresAtHalfTheSmallerRadius)
{
    struct Case
    {
        float distance;
        float radius; // 0: none measured, the fallback 0.009 is used
        int32_t spheres;
    };
    const Case cases[] = {
        {0.05f, 0.009f, 11}, // step 0.0054: ceil(9.26) = 10 steps
        {0.05f, 0.0f, 11},   // the same through the fallback radius
        {1.0f, 0.01f, 25},   // capped at 24 steps
        {0.004f, 0.01f, 2},  // closer than a step: one at each end
        {0.0f, 0.01f, 2},
    };
    // With just two posed joints and no palm, a single segment produces the whole count. The case
    // of length 0.004 has a step of 0.006, so ceil(0.67) = 1 step and 2 spheres.
    for (const Case& c : cases)
    {
        // The thumb's first segment, wrist (1) to thumb metacarpal (3); no palm joint.
        TrackOnly(XRHand::Right, {{HandJointId::Wrist, At(Vector3(), c.radius)},
                                  {HandJointId::ThumbMetacarpal, At(Vector3(c.distance, 0.0f, 0.0f), c.radius)}});
        Frame();
        EXPECT_EQ(mask->InstanceCount(), c.spheres) << c.distance << " " << c.radius;
    }
    // The spheres run evenly from end to end, their sizes 2 x the inflated radius.
    TrackOnly(XRHand::Right, {{HandJointId::Wrist, At(Vector3(), 0.009f)},
                              {HandJointId::ThumbMetacarpal, At(Vector3(0.05f, 0.0f, 0.0f), 0.009f)}});
    Frame();
    const auto matrices = mask->Matrices();
    ASSERT_EQ(matrices.size(), 11u);
    // Sphere 5 of 0 to 10 is the midpoint: 5 / 10 x 0.05 = 0.025.
    Tests::ExpectNear(matrices[5].TransformPoint(Vector3()), Vector3(0.025f, 0.0f, 0.0f));
    EXPECT_NEAR(matrices[5].TransformDirection(Vector3::Up()).Length(), 2.0f * 0.0108f, 1e-6f);

    // A palm joint alone: one sphere, not inflated.
    TrackOnly(XRHand::Right, {{HandJointId::Palm, At(Vector3(0.0f, 1.0f, 0.0f), 0.02f)}});
    Frame();
    ASSERT_EQ(mask->InstanceCount(), 1);
    // The joint's own radius of 0.02 plays no part: the diameter is 2 x 0.032, neither 0.04 nor
    // the inflated 0.048.
    EXPECT_NEAR(mask->Matrices()[0].TransformDirection(Vector3::Up()).Length(), 0.064f, 1e-6f);
}

TEST_F(HandOcclusionMaskTest, TheRigCarriesAndScalesTheVolume)
{
    Platform::CameraRig rig;
    // Raised by 1 and scaled by 2, so position and size can be told apart in the results below.
    rig.SetTrackingSpace(Platform::TrackingSpace{Vector3(0.0f, 1.0f, 0.0f), Quaternion::Identity(),
                                                 Vector3(2.0f, 2.0f, 2.0f)});
    mask->Configure(&rig);
    TrackOnly(XRHand::Left, {{HandJointId::Palm, At(Vector3(0.1f, 0.0f, 0.0f), 0.02f)},
                             {HandJointId::IndexMetacarpal, At(Vector3(), 0.01f)},
                             {HandJointId::MiddleMetacarpal, At(Vector3(0.0f, 0.0f, 0.001f), 0.01f)}});
    Frame();
    ASSERT_EQ(mask->InstanceCount(), 3); // the palm row's first segment, and the palm
    Tests::ExpectNear(mask->Matrices()[0].TransformPoint(Vector3()), Vector3(0.0f, 1.0f, 0.0f));
    // The rig's scale applies to the joint radius as well: 0.01 x 2 x 1.2 = 0.024, a diameter of
    // 0.048.
    EXPECT_NEAR(mask->Matrices()[0].TransformDirection(Vector3::Up()).Length(), 2.0f * 0.02f * 1.2f, 1e-6f);
    // Scale comes before the offset: 0.1 x 2 = 0.2 in x, and 0 x 2 + 1 = 1 in y. Adding the offset
    // first would give a y of 2.
    Tests::ExpectNear(mask->Matrices()[2].TransformPoint(Vector3()), Vector3(0.2f, 1.0f, 0.0f));
    // The fixed palm radius is scaled too, giving 0.128 across.
    EXPECT_NEAR(mask->Matrices()[2].TransformDirection(Vector3::Up()).Length(), 2.0f * 0.032f * 2.0f, 1e-6f);
}

TEST_F(HandOcclusionMaskTest, AtMostAThousandSpheresLeftHandFirst)
{
    // Bones a metre long: 30 segments of 25 spheres and a palm sphere per hand.
    Tests::HandJoints big = Tests::FlatHand(true);
    for (std::size_t i = 0; i < big.size(); ++i)
    {
        // Any two joints are at least 1.5 apart. With a step of 0.01 x 1.2 / 2 = 0.006 that asks
        // for 250 steps or more, so each segment reaches the cap of 24.
        big[i].pose.position = Vector3(static_cast<float>(i % 2), static_cast<float>(i), 0.0f) * 1.5f;
        big[i].Radius = 0.01f;
    }
    runtime.Hands().SetJoints(XRHand::Left, big);
    runtime.Hands().SetTracked(XRHand::Left, true);
    Frame();
    EXPECT_EQ(mask->InstanceCount(), 751);
    runtime.Hands().SetJoints(XRHand::Right, big);
    runtime.Hands().SetTracked(XRHand::Right, true);
    Frame();
    // Two such hands would need 2 x 751 = 1502 spheres, so the count must stop at the limit.
    EXPECT_EQ(mask->InstanceCount(), HandOcclusionMask::MaxInstances);
}

TEST_F(HandOcclusionMaskTest, BadJointsAreDrawnWithoutHarm)
{
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    // The four joints cover a NaN position, a sound joint, infinite position and radius, and a NaN
    // radius, which At() turns into an unmeasured one.
    TrackOnly(XRHand::Left, {{HandJointId::Wrist, At(Vector3(nan, 0.0f, 0.0f), 0.01f)},
                             {HandJointId::ThumbMetacarpal, At(Vector3(), 0.01f)},
                             {HandJointId::IndexMetacarpal, At(Vector3(inf, 0.0f, 0.0f), inf)},
                             {HandJointId::IndexProximal, At(Vector3(), nan)}});
    Frame();
    // A length that is not finite must not run to the 24-step cap: one such segment alone would
    // add 25 spheres.
    EXPECT_EQ(mask->InstanceCount(), 6); // three segments of one step each
}

TEST_F(HandOcclusionMaskTest, MissingMaterialsTurnTheMaskOffWithOneWarning)
{
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "duskvane-mask-empty";
    std::filesystem::create_directories(empty);
    // The root is changed before the first Frame(), since the mask starts there and would
    // otherwise find its materials.
    Platform::Resources::SetDefaultRoot(empty);
    Platform::Log::Capture capture;
    runtime.Hands().SetJoints(XRHand::Left, Tests::FlatHand(true));
    runtime.Hands().SetTracked(XRHand::Left, true);
    Frame();
    // A second frame shows that the warning is not repeated: the list below must hold exactly one
    // text.
    Frame();
    EXPECT_FALSE(mask->IsReady());
    EXPECT_FALSE(mask->Enabled());
    EXPECT_EQ(mask->InstanceCount(), 0);
    EXPECT_EQ(capture.Texts(Platform::LogLevel::Warning),
              (std::vector<std::string>{std::string(HandOcclusionMask::MissingMaterialsWarning)}));
    std::filesystem::remove_all(empty);
}

} // namespace
} // namespace Duskvane::XR
