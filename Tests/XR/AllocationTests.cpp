// The per-frame work of the hand sources and the hand mask allocates nothing once running.
#include "Platform/Input/PointerDevice.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Scene/Scene.h"
#include "Platform/XR/HeadsetRuntime.h"
#include "Support/AllocationScope.h"
#include "XR/HandOcclusionMask.h"
#include "XR/PointerHandSource.h"
#include "XR/TrackedHandPoseSource.h"
#include "XRTestSupport.h"

#include <gtest/gtest.h>

namespace Duskvane::XR
{
namespace
{

using Platform::Vector3;
using Platform::XRHand;

// Both hands are tracked and the right one has a valid aim with its button pressed, so the
// measured loops go through the full sampling work and not an early exit for absent hands.
class XRAllocationTest : public Tests::XRTest
{
protected:
    void SetUp() override
    {
        XRTest::SetUp();
        Platform::Application::SetDebugBuild(false);
        for (XRHand hand : {XRHand::Left, XRHand::Right})
        {
            runtime.Hands().SetJoints(hand, Tests::FlatHand(hand == XRHand::Left, Vector3(0.0f, 0.0f, 0.3f)));
            runtime.Hands().SetTracked(hand, true);
        }
        Platform::AimDevice& aim = runtime.Aim(XRHand::Right);
        aim.SetAimFlags(Platform::AimDevice::AimValid);
        aim.SetTrackedButtonPressed(true);
    }

    // Declared before the scene, so it is destroyed after the components that use it.
    Platform::HeadsetRuntime runtime;
    Platform::Scene scene;
};

TEST_F(XRAllocationTest, TrackedSourceSamplesBothHandsWithoutAllocating)
{
    auto* source = scene.CreateNode("Hands")->AddComponent<TrackedHandPoseSource>();
    scene.RunFrame(0.01f);
    runtime.Hands().Update(Platform::HandsUpdateType::Regular);
    // Without these poses the loop below would measure a source with little to do. The frame and
    // service update before them also get first-time allocations out of the way before the scope
    // opens.
    ASSERT_TRUE(source->Right().HasPalmPose);
    ASSERT_TRUE(source->Right().HasAimPose);

    Testing::AllocationScope scope;
    float pinch = 0.0f;
    for (int frame = 0; frame < 100; ++frame)
    {
        Platform::Time::AdvanceFrame(1.0f / 72.0f);
        // Called directly, not through RunFrame, so that only the source and the hand service are
        // counted and not the scene's own frame work.
        source->Update();
        runtime.Hands().Update(Platform::HandsUpdateType::Regular);
        pinch += source->Left().PinchDistance + source->Right().PinchDistance;
    }
    EXPECT_EQ(scope.Close(), 0);
    // A positive sum shows that the samples held real distances during the measured frames.
    EXPECT_GT(pinch, 0.0f);
}

TEST_F(XRAllocationTest, PointerSourceBuildsItsHandWithoutAllocating)
{
    Platform::SceneNode* eye = scene.CreateNode("Eye");
    eye->SetPose(Vector3(0.0f, 1.3f, -0.1f), Platform::Quaternion::Euler(45.0f, 0.0f, 0.0f));
    auto* camera = eye->AddComponent<Platform::Camera>();
    auto* source = scene.CreateNode("Pointer hand")->AddComponent<PointerHandSource>();
    source->SetCamera(camera);
    Platform::PointerDevice pointer;
    pointer.SetPosition(Platform::Vector2(900.0f, 500.0f));
    // One update outside the scope lets first-use storage be set up before counting starts.
    source->Update();
    ASSERT_TRUE(source->Right().Tracked);

    Testing::AllocationScope scope;
    for (int frame = 0; frame < 100; ++frame)
    {
        // Alternates press and release, so each measured frame also handles a change of the
        // button.
        pointer.SetPrimaryPressed(frame % 2 == 0);
        source->Update();
    }
    EXPECT_EQ(scope.Close(), 0);
    EXPECT_TRUE(source->Right().Tracked);
}

TEST_F(XRAllocationTest, MaskPlacesAndDrawsItsSpheresWithoutAllocating)
{
    Platform::Graphics::Reset();
    auto* mask = scene.CreateNode("Hand mask")->AddComponent<HandOcclusionMask>();
    for (int frame = 0; frame < 3; ++frame) // warm-up: start, then the frames' storage grows once
    {
        scene.RunFrame(0.01f);
        Platform::Graphics::EndFrame();
    }
    ASSERT_GT(mask->InstanceCount(), 0);
    const int32_t spheres = mask->InstanceCount();

    Testing::AllocationScope scope;
    for (int frame = 0; frame < 100; ++frame)
    {
        mask->LateUpdate();
        Platform::Graphics::EndFrame();
    }
    EXPECT_EQ(scope.Close(), 0);
    // The mask must still place as many spheres as after the warm-up; otherwise a mask that
    // stopped drawing would pass as free of allocations.
    EXPECT_EQ(mask->InstanceCount(), spheres);
    EXPECT_EQ(Platform::Graphics::LastFrame().CountDrawsOf(mask->SphereMesh()), 2);
}

} // namespace
} // namespace Duskvane::XR
