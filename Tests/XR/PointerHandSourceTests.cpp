#include "XR/PointerHandSource.h"

#include "Platform/Input/PointerDevice.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene/Scene.h"
#include "XR/SampleConversion.h"
#include "XRTestSupport.h"

#include <gtest/gtest.h>

namespace Duskvane::XR
{
namespace
{

using Interaction::HandPoseSample;
using Platform::Quaternion;
using Platform::Vector3;
using Tests::ExpectNear;

// A main camera behind and above the default table plane, looking down onto it, a pointer, and
// the source.
class PointerHandSourceTest : public Tests::XRTest
{
protected:
    void SetUp() override
    {
        XRTest::SetUp();
        Platform::SceneNode* eye = scene.CreateNode("Eye");
        eye->SetPose(Vector3(0.0f, 1.3f, -0.1f), Quaternion::Euler(45.0f, 0.0f, 0.0f));
        camera = eye->AddComponent<Platform::Camera>();
        camera->SetIsMain(true);
        source = scene.CreateNode("Pointer hand")->AddComponent<PointerHandSource>();
    }

    // Points at a world point and runs a frame.
    HandPoseSample PointAt(Vector3 target, bool pressed)
    {
        const Vector3 pixel = camera->WorldToPixel(target);
        pointer.SetPosition(Platform::Vector2(pixel.x, pixel.y));
        pointer.SetPrimaryPressed(pressed);
        scene.RunFrame(1.0f / 60.0f);
        return source->Right();
    }

    Platform::Scene scene;
    Platform::PointerDevice pointer;
    Platform::Camera* camera = nullptr;
    PointerHandSource* source = nullptr;
};

TEST_F(PointerHandSourceTest, HoveringHandLiesFlatOverThePlaneWithItsThumbToTheLeft)
{
    const Vector3 target(0.05f, 0.75f, 0.5f);
    const HandPoseSample s = PointAt(target, false);
    EXPECT_TRUE(source->IsAvailable()); // the main camera, taken on the first frame
    EXPECT_EQ(source->ProviderName(), "PointerSynthetic");
    EXPECT_TRUE(source->IsSynthetic());
    ASSERT_TRUE(s.Tracked);
    EXPECT_TRUE(s.Synthetic);
    EXPECT_FALSE(s.IsLeft);
    EXPECT_TRUE(s.HighFidelity);
    EXPECT_TRUE(s.HasRadius);
    EXPECT_TRUE(s.HasPalmPose);
    EXPECT_EQ(s.Frame, 1);
    ExpectNear(ToVector3(s.IndexTip), target + Vector3(0.0f, 0.037f, 0.0f), 1e-4f);
    EXPECT_EQ(s.IndexTipPositionTracking, s.IndexTip);
    EXPECT_EQ(s.IndexTipRotationTracking, ToSample(Quaternion::Identity()));
    EXPECT_FLOAT_EQ(s.IndexTipRadius, 0.007f);
    EXPECT_FLOAT_EQ(s.ThumbTipRadius, 0.007f);
    EXPECT_FLOAT_EQ(s.PalmRadius, 0.032f);
    // The in-plane layout distance from thumb tip to index tip.
    EXPECT_NEAR(s.PinchDistance, 0.0986f, 1e-4f);
    ExpectNear(ToVector3(s.BackNormal), Vector3::Up());
    // Fingers point away from the viewer (+Z), the thumb to the left, the palm lifted.
    EXPECT_LT(s.Wrist.Z, s.IndexTip.Z);
    EXPECT_LT(s.ThumbTip.X, s.IndexTip.X);
    EXPECT_NEAR(s.Wrist.Y, s.IndexTip.Y + 0.008f, 1e-5f);
    EXPECT_NEAR(s.ThumbTip.Y, s.IndexTip.Y, 1e-5f);
    EXPECT_NEAR(s.MiddleTip.Y, s.IndexTip.Y, 1e-5f); // flat: no curl
    // Only a right hand is ever seen.
    EXPECT_EQ(source->Left().Tracked, false);
    EXPECT_EQ(source->Left().Frame, 0);
}

TEST_F(PointerHandSourceTest, PressingLowersTheFingertipToThePressedHeight)
{
    const Vector3 target(-0.1f, 0.75f, 0.4f);
    const HandPoseSample s = PointAt(target, true);
    ASSERT_TRUE(s.Tracked);
    ExpectNear(ToVector3(s.IndexTip), target + Vector3(0.0f, 0.007f, 0.0f), 1e-4f);
}

TEST_F(PointerHandSourceTest, PointingShapeCurlsTheLastThreeFingers)
{
    source->pose = PointerHandSource::SyntheticHandPose::Point;
    const HandPoseSample s = PointAt(Vector3(0.0f, 0.75f, 0.5f), false);
    ASSERT_TRUE(s.Tracked);
    const Vector3 tip = ToVector3(s.IndexTip);
    // Tip layout (across, along) plus the curl: up 0.03, back 0.06 toward the wrist.
    ExpectNear(ToVector3(s.MiddleTip), tip + Vector3(0.023f, 0.03f, 0.01f - 0.06f), 1e-4f);
    ExpectNear(ToVector3(s.LittleTip), tip + Vector3(0.065f, 0.03f, -0.03f - 0.06f), 1e-4f);
    EXPECT_NEAR(s.RingTip.Y, s.IndexTip.Y + 0.03f, 1e-5f);
}

TEST_F(PointerHandSourceTest, MissesGiveAnUntrackedSyntheticSample)
{
    // Looking up, away from the table: the plane lies behind the ray.
    camera->Node().SetRotation(Quaternion::Euler(-60.0f, 0.0f, 0.0f));
    pointer.SetPosition(Platform::Vector2(960.0f, 540.0f));
    scene.RunFrame(0.01f);
    EXPECT_FALSE(source->Right().Tracked);
    EXPECT_TRUE(source->Right().Synthetic);

    // Level with the table, looking straight along it: the ray runs parallel to the plane.
    camera->Node().SetPose(Vector3(0.0f, 0.75f, 0.0f), Quaternion::Identity());
    camera->SetNearPlane(0.3f);
    scene.RunFrame(0.01f);
    EXPECT_FALSE(source->Right().Tracked);
    EXPECT_TRUE(source->Right().Synthetic);

    // A degenerate table normal hits nothing either.
    camera->Node().SetPose(Vector3(0.0f, 1.3f, -0.1f), Quaternion::Euler(45.0f, 0.0f, 0.0f));
    source->tableNormal = Vector3::Zero();
    scene.RunFrame(0.01f);
    EXPECT_FALSE(source->Right().Tracked);
}

TEST(PointerHandSourceWithout, ACameraOrAPointerItSeesNoHand)
{
    Platform::Time::Reset();
    Platform::Scene scene;
    auto* source = scene.CreateNode("Pointer hand")->AddComponent<PointerHandSource>();
    scene.RunFrame(0.01f);
    EXPECT_FALSE(source->IsAvailable());
    EXPECT_FALSE(source->Right().Tracked);
    EXPECT_TRUE(source->Right().Synthetic);

    Platform::SceneNode* eye = scene.CreateNode("Eye");
    eye->SetPose(Vector3(0.0f, 1.3f, -0.1f), Quaternion::Euler(45.0f, 0.0f, 0.0f));
    source->SetCamera(eye->AddComponent<Platform::Camera>());
    scene.RunFrame(0.01f);
    EXPECT_TRUE(source->IsAvailable());
    EXPECT_FALSE(source->Right().Tracked); // no pointer device
    Platform::Vector2 position;
    bool pressed = true;
    EXPECT_FALSE(PointerHandSource::TryGetPointer(position, pressed));
    Platform::Time::Reset();
}

TEST(PointerHandSourceLayout, FlatHandFallsBackWhenTheViewLooksAlongTheNormal)
{
    HandPoseSample sample;
    sample.IndexTip = ToSample(Vector3(0.0f, 1.0f, 0.0f));
    // Looking straight down: the along direction falls back to world forward.
    PointerHandSource::BuildFlatHand(sample, Vector3::Up(), Vector3::Down(),
                                     PointerHandSource::SyntheticHandPose::FlatPalm, 0.008f, 0.03f, 0.032f);
    EXPECT_TRUE(sample.HasPalmPose);
    ExpectNear(ToVector3(sample.Wrist), Vector3(0.025f, 1.008f, -0.175f));
    EXPECT_FLOAT_EQ(sample.MiddleTipRadius, 0.007f); // no measured radius: the default tip radius
    // A normal along world forward: the along direction falls back to world right.
    HandPoseSample side;
    PointerHandSource::BuildFlatHand(side, Vector3::Forward(), Vector3::Forward(),
                                     PointerHandSource::SyntheticHandPose::FlatPalm, 0.0f, 0.0f, 0.032f);
    ExpectNear(ToVector3(side.Wrist), Vector3(-0.175f, 0.025f, 0.0f));
    ExpectNear(PointerHandSource::At(Vector3(1.0f, 0.0f, 0.0f), Vector3::Right(), Vector3::Forward(),
                                     Platform::Vector2(0.5f, 2.0f)),
               Vector3(1.5f, 0.0f, 2.0f));
}

} // namespace
} // namespace Duskvane::XR
