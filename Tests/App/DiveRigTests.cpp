/*
 * Checks DiveRig, which moves the world root between its HOLO pose and a dive, over a small scene
 * of a board, the world root beneath it and a separate head node. Latch records the HOLO pose,
 * head, floor and vantage; Apply writes the pose for a given progress to the world root; Release,
 * or an Apply at zero, gives the HOLO pose back. Relatch moves only the vantage and needs a latch
 * before it. Expected values are worked from the round numbers in Inputs, and the one-line log
 * entries are checked along with the state. The style preference is held class-wide, so whichever
 * store is bound must outlive its use.
 */
#include "App/CommandPost.h"
#include "App/DiveRig.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Preferences.h"
#include "Platform/Services/TempFolder.h"
#include "Platform/XR/CameraRig.h"
#include "Platform/XR/HeadsetRuntime.h"
#include "View/DivePose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace Duskvane::Tests
{
namespace
{

using App::DiveRig;
using Platform::Quaternion;
using Platform::Vector3;
using View::DiveStyle;

// The head sits outside the board, so moving the world root does not move it. The board stays
// where it was created, which lets the tests compare the world root's local pose directly with the
// world matrix given to the latch.
class DiveRigTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        board = scene.CreateNode("Board");
        world = scene.CreateNode("World", board);
        head = scene.CreateNode("CenterEye");
        // Without a camera rig the floor is taken 1.2 below this height, so 1.6 gives a floor at
        // 0.4.
        head->SetPosition({0.2f, 1.6f, -0.3f});
        DiveRig::UsePreferences(&prefs);
    }
    void TearDown() override
    {
        // The binding is static while prefs dies with the fixture, so it is cleared here or it
        // would point at a destroyed store.
        DiveRig::UsePreferences(nullptr);
        RenderTest::TearDown();
    }

    // The viewport centre (10, 8) over a plain at 0.5 L, the HOLO pose from the view frame.
    static DiveRig::LatchInputs Inputs(double modelPerLogical = 0.025)
    {
        DiveRig::LatchInputs in;
        in.HasCentre = true;
        in.CentreX = 10.0;
        in.CentreZ = 8.0;
        in.PlainHeightL = 0.5;
        in.ModelPerLogical = modelPerLogical;
        in.MapWidthL = 24.0;
        in.MapDepthL = 16.0;
        in.HasViewWorld = true;
        in.ViewWorldMatrix = View::ViewMat4::Identity;
        // A uniform scale of 0.5, no rotation and the offset (0.1, 0.02, 0.3): the values the
        // tests expect back as the HOLO pose.
        in.ViewWorldMatrix.M00 = in.ViewWorldMatrix.M11 = in.ViewWorldMatrix.M22 = 0.5;
        in.ViewWorldMatrix.M03 = 0.1;
        in.ViewWorldMatrix.M13 = 0.02;
        in.ViewWorldMatrix.M23 = 0.3;
        return in;
    }

    Platform::Scene scene;
    Platform::SceneNode* board = nullptr;
    Platform::SceneNode* world = nullptr;
    Platform::SceneNode* head = nullptr;
    Platform::Preferences prefs{std::filesystem::path()};
};

TEST_F(DiveRigTest, TheLatchTakesTheHoloPoseHeadFloorAndVantageAndLogsThemInOneLine)
{
    Platform::Log::Capture log;
    DiveRig rig(world, head, nullptr);
    rig.Latch(Inputs());
    ASSERT_TRUE(rig.IsLatched());
    const auto lines = log.Texts(Platform::LogLevel::Info);
    ASSERT_EQ(1u, lines.size());
    // Worked from Inputs: V.x is 10 * 0.025 = 0.25. V.z is (8 - 6) * 0.025 = 0.05, because the
    // vantage stands 6 L from the centre along Z. Sigma is kDive / modelPerL = 6 / 0.025 = 240. F
    // takes x and z from the head and its height from the floor.
    EXPECT_EQ(
        "[DiveRig] latch E0=(0.2, 1.6, -0.3) F=(0.2, 0.4, -0.3) floor=0.4(eye-1.2) centre=(10,8)L(viewport) "
        "ground=0.5L(plain:-) low=0.5L footing=1L V=(0.25, 0.015, 0.05)model sigma=240 kDive=6 "
        "modelPerL=0.025 yaw=0deg",
        lines[0]);
    EXPECT_EQ(Vector3(0.1f, 0.02f, 0.3f), rig.HoloPos());
    EXPECT_EQ(0.5f, rig.HoloLocal().ScaleX);
    ASSERT_NE(nullptr, rig.Post());
    EXPECT_FALSE(rig.Post()->Visible()) << "shown by the first Apply";
    // Being a child of the world root, the post follows the poses the rig writes there.
    EXPECT_EQ(world, rig.Post()->Node().Parent());
}

TEST_F(DiveRigTest, SigmaKeepsOneLogicalMetreAtSixWorldMetresWhateverTheModelScale)
{
    struct Case
    {
        double scale;
        double sigma;
    };
    // 6 / 0.025 = 240 and 6 / 0.05 = 120. Zero and infinity give no usable quotient, so the latch
    // falls back to the sigma that belongs to 0.025.
    for (const Case c : {Case{0.025, 240.0}, Case{0.05, 120.0}, Case{0.0, 240.0},
                         Case{std::numeric_limits<double>::infinity(), 240.0}})
    {
        DiveRig rig(world, head, nullptr);
        rig.Latch(Inputs(c.scale));
        EXPECT_DOUBLE_EQ(c.sigma, rig.Inputs().Sigma) << c.scale;
    }
}

TEST_F(DiveRigTest, TheFloorComesFromTheTrackingSpaceOnlyWithAFloorOrigin)
{
    Platform::HeadsetRuntime headset;
    Platform::CameraRig cameraRig;
    Platform::TrackingSpace space;
    space.position = {0.0f, 0.05f, 0.0f};
    cameraRig.SetTrackingSpace(space);
    // FloorLevel and Stage both count as floor origins and take the tracking space's height, 0.05.
    // EyeLevel says nothing about the floor, so even with a camera rig the estimate of 1.6 - 1.2 =
    // 0.4 is used.
    for (const auto origin : {Platform::TrackingOriginType::FloorLevel, Platform::TrackingOriginType::Stage,
                              Platform::TrackingOriginType::EyeLevel})
    {
        headset.SetTrackingOrigin(origin);
        DiveRig rig(world, head, &cameraRig);
        rig.Latch(Inputs());
        const bool floor = origin != Platform::TrackingOriginType::EyeLevel;
        EXPECT_EQ(floor ? "tracking-floor" : "eye-1.2", rig.FloorSource());
        EXPECT_NEAR(floor ? 0.05 : 0.4, rig.FloorY(), 1e-6);
        EXPECT_NEAR(rig.FloorY(), rig.Inputs().FloorPoint.Y, 1e-12);
    }
}

TEST_F(DiveRigTest, ApplyWritesTheDivePoseAndReleaseGivesTheHoloPoseBack)
{
    DiveRig rig(world, head, nullptr);
    rig.Latch(Inputs());

    // Swoop at 0.3 has not begun to scale: the HOLO pose, with the post shown.
    rig.Apply(0.3, DiveStyle::Swoop);
    EXPECT_EQ(0.0, rig.ScaleBlend());
    EXPECT_EQ(Vector3(0.1f, 0.02f, 0.3f), world->LocalPosition());
    EXPECT_EQ(Vector3(0.5f, 0.5f, 0.5f), world->LocalScale());
    EXPECT_TRUE(rig.Post()->Visible());

    // Fully dived: the world matrix of the dive pose, as floats.
    rig.Apply(1.0, DiveStyle::Swoop);
    // The expectation comes from DivePose itself, so this checks that the rig writes that pose
    // faithfully to the node, not the pose formula.
    const View::ViewMat4 want =
        View::DivePose::Evaluate(rig.HoloWorld(), rig.Inputs(), 1.0, DiveStyle::Swoop);
    const Platform::Matrix4x4 got = world->LocalToWorldMatrix();
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            // The tolerance grows with the element, since the node stores floats and a dive scales
            // by 240: an element of 240 may be off by 0.24, one near zero by 0.001.
            EXPECT_NEAR(want.Get(r, c), got.At(r, c), 1e-3 * std::max(1.0, std::fabs(want.Get(r, c))))
                << r << "," << c;
        }
    }
    // The vantage lands on the floor under the head.
    const Vector3 vantage = world->TransformPoint(rig.VantageLocal());
    EXPECT_NEAR(0.2f, vantage.x, 1e-3f);
    EXPECT_NEAR(0.4f, vantage.y, 1e-3f);
    EXPECT_NEAR(-0.3f, vantage.z, 1e-3f);

    // Progress zero ends the dive: the rig hides the post, restores the HOLO pose and drops the
    // latch, so another dive needs a new Latch.
    rig.Apply(0.0, DiveStyle::Swoop);
    EXPECT_FALSE(rig.IsLatched());
    EXPECT_FALSE(rig.Post()->Visible());
    EXPECT_EQ(Vector3(0.1f, 0.02f, 0.3f), world->LocalPosition());
    EXPECT_EQ(Quaternion::Identity(), world->LocalRotation());
    EXPECT_EQ(Vector3(0.5f, 0.5f, 0.5f), world->LocalScale());
}

// Position, rotation and scale are judged separately on release. A part that still holds what the
// rig last wrote goes back to HOLO; a part changed by someone else is left alone.
TEST_F(DiveRigTest, ReleaseKeepsWhatOthersChangedDuringDive)
{
    DiveRig rig(world, head, nullptr);
    rig.Latch(Inputs());
    rig.Apply(1.0, DiveStyle::Swoop);
    const Quaternion turned = Quaternion::AngleAxis(30.0f, Vector3::Up());
    world->SetLocalRotation(turned);
    // Read back from the node, so the comparison below does not depend on how the setter rounds
    // the quaternion.
    const Quaternion stored = world->LocalRotation();

    rig.Release();
    EXPECT_EQ(Vector3(0.1f, 0.02f, 0.3f), world->LocalPosition()) << "still the rig's: back to HOLO";
    EXPECT_EQ(Vector3(0.5f, 0.5f, 0.5f), world->LocalScale());
    EXPECT_EQ(stored, world->LocalRotation()) << "somebody else's rotation stands";

    // A release with nothing written since the latch leaves the world root alone.
    rig.Latch(Inputs());
    world->SetLocalPosition({3.0f, 0.0f, 0.0f});
    rig.Release();
    EXPECT_EQ(Vector3(3.0f, 0.0f, 0.0f), world->LocalPosition());
}

TEST_F(DiveRigTest, ARelatchMovesTheVantageAndKeepsTheHeadAndFloor)
{
    DiveRig rig(world, head, nullptr);
    EXPECT_FALSE(rig.Relatch(Inputs())) << "not latched";
    rig.Latch(Inputs());
    rig.Apply(1.0, DiveStyle::Swoop);
    // A copy, since the relatch changes the rig's own inputs. The head is then moved so that a
    // relatch which sampled it again would be caught.
    const View::DivePoseInputs before = rig.Inputs();
    head->SetPosition({1.0f, 1.7f, 0.0f});

    Platform::Log::Capture log;
    DiveRig::LatchInputs moved = Inputs();
    // Without a view matrix the relatch has to keep the HOLO pose of the first latch, which the
    // log line reports as H=pre-dive.
    moved.HasViewWorld = false;
    moved.CentreX = 14.0;
    moved.CentreZ = 12.0;
    ASSERT_TRUE(rig.Relatch(moved));
    const auto lines = log.Texts(Platform::LogLevel::Info);
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(lines[0].starts_with("[DiveRig] relatch (vantage jump) H=pre-dive E0=(0.2, 1.6, -0.3) "))
        << lines[0];
    EXPECT_NE(std::string::npos, lines[0].find(" centre=(14,12)L(viewport) "));
    EXPECT_EQ(1, rig.RelatchCount());
    EXPECT_EQ(Vector3(0.1f, 0.02f, 0.3f), rig.HoloPos()) << "the HOLO pose of the latch";
    EXPECT_TRUE(before.HeadAtDiveStart.Equals(rig.Inputs().HeadAtDiveStart));
    EXPECT_TRUE(before.FloorPoint.Equals(rig.Inputs().FloorPoint));
    EXPECT_NEAR(14.0 * 0.025, rig.VantageLocal().x, 1e-6);
    // The new centre Z is 12, and 12 - 6 = 6 L is the vantage, the same 6 L offset as at the first
    // latch.
    EXPECT_NEAR(6.0 * 0.025, rig.VantageLocal().z, 1e-6);
}

TEST_F(DiveRigTest, WithoutAViewportTheCentreComesFromTheBoardWindowElseTheMap)
{
    DiveRig::LatchInputs in = Inputs();
    in.HasCentre = false;
    in.WindowWidthM = 0.6;
    in.WindowDepthM = 0.4;
    DiveRig rig(world, head, nullptr);
    rig.Latch(in);
    EXPECT_EQ("window", rig.CentreSource());
    // (0.3, 0, 0.2) on the board, less the HOLO offset, over scale 0.5 and 0.025 m per L.
    EXPECT_NEAR((0.3 - 0.1) / 0.5 / 0.025, rig.CentreX(), 1e-4);
    // This comes to -8 L, off a map whose centre is at 8 L of a 16 L depth: the window's centre is
    // used as it falls, not clamped to the map.
    EXPECT_NEAR((0.2 - 0.3) / 0.5 / 0.025, rig.CentreZ(), 1e-4);

    // A zero width alone rules the window out, though its depth is still 0.4. Half of the 24 by 16
    // L map then gives (12, 8).
    in.WindowWidthM = 0.0;
    DiveRig mapRig(world, head, nullptr);
    mapRig.Latch(in);
    EXPECT_EQ("map", mapRig.CentreSource());
    EXPECT_EQ(12.0, mapRig.CentreX());
    EXPECT_EQ(8.0, mapRig.CentreZ());
}

TEST_F(DiveRigTest, WithoutAWorldRootNothingHappens)
{
    DiveRig rig(nullptr, head, nullptr);
    rig.Latch(Inputs());
    EXPECT_FALSE(rig.IsLatched());
    EXPECT_FALSE(rig.Relatch(Inputs()));
    // Apply must also tolerate the missing root, as it can be called although the latch was
    // refused.
    rig.Apply(1.0, DiveStyle::Blink);
    EXPECT_FALSE(rig.Owning());
    EXPECT_EQ(nullptr, rig.Post());
}

TEST_F(DiveRigTest, ThePreferredStyleIsReadOnceAndWrittenOnlyOnChange)
{
    struct Case
    {
        std::optional<int32_t> stored;
        DiveStyle style;
    };
    // Only a stored 1 means Blink. A missing value, and numbers that name no style such as 2 and
    // -1, fall back to Swoop.
    for (const Case c : {Case{std::nullopt, DiveStyle::Swoop}, Case{0, DiveStyle::Swoop},
                         Case{1, DiveStyle::Blink}, Case{2, DiveStyle::Swoop}, Case{-1, DiveStyle::Swoop}})
    {
        Platform::Preferences store{std::filesystem::path()};
        if (c.stored)
        {
            store.SetInt(DiveRig::StylePrefKey, *c.stored);
        }
        // Binding another store must discard the style cached from the last one; otherwise the
        // Blink case would leak into the case after it.
        DiveRig::UsePreferences(&store);
        EXPECT_EQ(c.style, DiveRig::PreferredStyle()) << c.stored.value_or(-99);
        // The store ends with this pass of the loop, so the fixture's preferences are bound again
        // first.
        DiveRig::UsePreferences(&prefs);
    }

    TempFolder folder;
    const std::filesystem::path file = folder.Path() / "preferences.json";
    {
        Platform::Preferences store(file);
        DiveRig::UsePreferences(&store);
        DiveRig::SetPreferredStyle(DiveStyle::Swoop);
        EXPECT_FALSE(std::filesystem::exists(file)) << "Swoop is what is cached: nothing written";
        DiveRig::SetPreferredStyle(DiveStyle::Blink);
        EXPECT_EQ(DiveStyle::Blink, DiveRig::PreferredStyle());
        // Saved at once: another reader of the file sees it.
        EXPECT_EQ(1, Platform::Preferences(file).GetInt(DiveRig::StylePrefKey, 0));
        DiveRig::SetPreferredStyle(DiveStyle::Swoop);
        // The fallback of 7 tells a stored 0 from a missing key.
        EXPECT_EQ(0, Platform::Preferences(file).GetInt(DiveRig::StylePrefKey, 7));
        DiveRig::UsePreferences(&prefs);
    }
}

} // namespace
} // namespace Duskvane::Tests
