/*
 * Checks the turret from its angle arithmetic up to the nodes it moves. The maths tests fix the
 * wrap range, turning direction, slew limit and recoil curve as plain functions. The rig tests
 * then see the same numbers in a pooled rig, which is bound and unbound around a visual, and in a
 * standalone rig that builds its own hull and turret. Yaw changes through aiming or snapping,
 * whereas recoil advances only through Tick.
 */
#include "Contracts/Errors.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"
#include "Presentation/Pieces/TurretRig.h"
#include "Presentation/Pieces/TurretRigMath.h"
#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{
namespace
{

// NaN never compares equal, so expecting 0 for it shows that bad input is replaced and not passed
// on.
constexpr float Nan = std::numeric_limits<float>::quiet_NaN();

TEST(TurretRigMath, WrapDeltaAndSlewFollowTheShorterArc)
{
    struct Case
    {
        float in, wrapped;
    };
    // The range is above -180 up to and including 180, so -180 becomes 180 and 190 becomes 190 -
    // 360 = -170. Non-finite angles give 0.
    for (const Case c : {Case{180, 180}, Case{-180, 180}, Case{540, 180}, Case{-190, 170}, Case{190, -170},
                         Case{Nan, 0}, Case{std::numeric_limits<float>::infinity(), 0}, Case{-720, 0}})
    {
        EXPECT_FLOAT_EQ(TurretRigMath::WrapDeg(c.in), c.wrapped) << c.in;
    }
    // Crossing the seam from 170 to -170 is 20 degrees forward, not 340 back.
    EXPECT_FLOAT_EQ(TurretRigMath::DeltaDeg(170, -170), 20);
    EXPECT_FLOAT_EQ(TurretRigMath::DeltaDeg(-170, 170), -20);

    struct Slew
    {
        float current, target, rate, dt, result;
    };
    // One step is at most rate times dt: 180 * 0.1 = 18. A nearer target is reached without
    // overshoot, 170 towards -170 moves 9 to 179, and an exactly opposite target turns the
    // positive way. A NaN dt moves nothing.
    for (const Slew s : {Slew{0, 90, 180, 0.1f, 18}, Slew{0, 10, 180, 0.1f, 10}, Slew{170, -170, 180, 0.05f, 179},
                         Slew{0, 90, 180, 0, 0}, Slew{0, 180, 180, 0.1f, 18}, Slew{0, 90, 180, Nan, 0},
                         Slew{0, -90, 180, 0.1f, -18}, Slew{Nan, 10, 180, 1, 10}})
    {
        EXPECT_NEAR(TurretRigMath::Slew(s.current, s.target, s.rate, s.dt), s.result, 1e-4f)
            << s.current << " -> " << s.target << " dt " << s.dt;
    }
}

TEST(TurretRigMath, YawTowardAndRecoilCurve)
{
    EXPECT_FLOAT_EQ(TurretRigMath::YawTowardDeg(0, 0), 0);
    EXPECT_FLOAT_EQ(TurretRigMath::YawTowardDeg(1, 0), 0);
    // Yaw 0 points along the first axis, and a negative second component gives a positive yaw, the
    // same sense in which the rig turns its +x towards -z.
    EXPECT_FLOAT_EQ(TurretRigMath::YawTowardDeg(0, -1), 90);
    EXPECT_FLOAT_EQ(TurretRigMath::YawTowardDeg(0, 1), -90);
    EXPECT_FLOAT_EQ(TurretRigMath::YawTowardDeg(-1, 0), 180);
    EXPECT_FLOAT_EQ(TurretRigMath::YawTowardDeg(Nan, 1), 0);

    const float d = TurretRigMath::RecoilDistance;
    const float T = TurretRigMath::RecoilSeconds;
    EXPECT_NEAR(TurretRigMath::RecoilOffset(0.012f, d, T), 0.001f, 1e-7f); // end of the kick
    // Halfway through the 0.012 s kick the offset is already 1 - 0.5 * 0.5 = 0.75 of the full
    // 0.001, so the kick slows towards its peak. The return runs to 0.08 s, which puts its
    // midpoint at 0.012 + 0.034 = 0.046.
    EXPECT_NEAR(TurretRigMath::RecoilOffset(0.006f, d, T), 0.00075f, 1e-7f);
    EXPECT_NEAR(TurretRigMath::RecoilOffset(0.046f, d, T), 0.0005f, 1e-7f); // halfway back
    EXPECT_FLOAT_EQ(TurretRigMath::RecoilOffset(0.08f, d, T), 0);
    EXPECT_FLOAT_EQ(TurretRigMath::RecoilOffset(-0.001f, d, T), 0);
    EXPECT_FLOAT_EQ(TurretRigMath::RecoilOffset(Nan, d, T), 0);
    EXPECT_FLOAT_EQ(TurretRigMath::RecoilOffset(0.01f, d, 0), 0);
}

class TurretRigTest : public ::testing::Test
{
protected:
    void SetUp() override { Platform::Application::Reset(); }
    Platform::Scene scene;
    // The mesh has no geometry; tests only compare its address.
    Platform::Mesh part{"part"};
};

TEST_F(TurretRigTest, PooledRigIsHiddenUntilBoundAndTurnsItsPivot)
{
    Platform::SceneNode* visual = scene.CreateNode("Mini.Unit");
    EXPECT_THROW(TurretRig::CreatePooled(nullptr), ArgumentNullError);
    auto rig = TurretRig::CreatePooled(visual);
    ASSERT_NE(rig->Pivot(), nullptr);
    EXPECT_EQ(rig->Pivot()->Name(), "TurretPivot");
    EXPECT_EQ(rig->Body()->Name(), "Turret");
    EXPECT_EQ(rig->Pivot()->Parent(), visual);
    EXPECT_FALSE(rig->Pivot()->ActiveSelf());
    EXPECT_EQ(rig->HullRenderer(), nullptr);
    EXPECT_FALSE(rig->TurretRenderer()->CastShadows());
    EXPECT_EQ(rig->PartMesh(), nullptr);

    rig->Bind(&part, {0.0f, 0.01f, 0.0f}, 2.0f, {});
    EXPECT_TRUE(rig->Pivot()->ActiveSelf());
    EXPECT_EQ(rig->PartMesh(), &part);
    EXPECT_FLOAT_EQ(rig->Pivot()->LocalScale().x, 2.0f);

    // A positive yaw turns the turret's +x towards -z.
    rig->SnapYaw(450.0f);
    // Snapping wraps as well: 450 - 360 = 90.
    EXPECT_FLOAT_EQ(rig->YawDeg(), 90.0f);
    const Platform::Vector3 tip = rig->TurretPointToWorld({1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(tip.x, 0.0f, 1e-5f);
    EXPECT_NEAR(tip.y, 0.01f, 1e-5f);
    // The point is scaled to 2 along x and then turned by 90 degrees to z = -2. The bind offset
    // stays 0.01 because the scale sits on the pivot itself.
    EXPECT_NEAR(tip.z, -2.0f, 1e-5f);

    rig->SetAimYaw(-90.0f, 0.5f); // exactly opposite: 90 degrees of positive turn per half second
    EXPECT_FLOAT_EQ(rig->YawDeg(), 180.0f);

    // Unbinding also clears the yaw, so the next user of a pooled rig does not inherit the old
    // aim.
    rig->Unbind();
    EXPECT_FALSE(rig->Pivot()->ActiveSelf());
    EXPECT_FLOAT_EQ(rig->YawDeg(), 0.0f);
}

TEST_F(TurretRigTest, RecoilKicksTheBodyBackAndHomeWithoutAllocating)
{
    auto rig = TurretRig::CreatePooled(scene.CreateNode("Mini.Unit"));
    rig->Bind(&part, {}, 1.0f, {});
    EXPECT_FALSE(rig->Recoiling());
    rig->Tick(0.01f); // idle: nothing moves
    EXPECT_FLOAT_EQ(rig->Body()->LocalPosition().x, 0.0f);

    rig->Recoil();
    // Opened only after the rig is built and bound, so set-up is not counted, but ticking, recoil
    // and aiming are.
    Testing::AllocationScope scope;
    rig->Tick(0.0f); // dt 0 keeps the time but still places the body
    EXPECT_FLOAT_EQ(rig->Body()->LocalPosition().x, 0.0f);
    rig->Tick(0.012f);
    // The offset is a positive distance; the body moves along its local -x, away from the muzzle
    // direction.
    EXPECT_NEAR(rig->Body()->LocalPosition().x, -0.001f, 1e-7f);
    rig->Tick(0.018f);
    rig->Recoil(); // a second shot 0.03 s after the first restarts the kick from 0
    rig->Tick(0.006f);
    EXPECT_NEAR(rig->RecoilOffset(), 0.00075f, 1e-7f);
    rig->Tick(0.1f);
    EXPECT_FALSE(rig->Recoiling());
    EXPECT_FLOAT_EQ(rig->Body()->LocalPosition().x, 0.0f);
    rig->SetAimYaw(30.0f, 0.016f);
    EXPECT_EQ(scope.Close(), 0);
}

TEST_F(TurretRigTest, StandaloneRigCarriesHullAndTurret)
{
    Platform::Mesh hull{"hull"};
    Platform::SceneNode* parent = scene.CreateNode("Parent");
    EXPECT_THROW(TurretRig::Build(parent, nullptr, &part, {}, {}, 1.0f, "x"), ArgumentNullError);
    // The type alone would not tell which mesh was rejected, so the parameter name is checked too.
    try
    {
        TurretRig::Build(parent, &hull, nullptr, {}, {}, 1.0f, "x");
        FAIL();
    }
    catch (const ArgumentNullError& error)
    {
        EXPECT_EQ(error.ParamName(), "turret");
    }
    auto rig = TurretRig::Build(parent, &hull, &part, {0.0f, 0.5f, 0.0f}, {}, 3.0f, "Duskvane.Piece.bulwark");
    EXPECT_EQ(rig->Root()->Name(), "Duskvane.Piece.bulwark");
    EXPECT_FLOAT_EQ(rig->Root()->LocalScale().x, 3.0f);
    EXPECT_EQ(rig->HullRenderer()->Filter()->SharedMesh(), &hull);
    EXPECT_EQ(rig->PartMesh(), &part);
    // Here the scale is on the root above the pivot, so the offset is scaled too: 0.5 * 3 = 1.5,
    // unlike in the pooled rig.
    EXPECT_NEAR(rig->TurretPointToWorld({}).y, 1.5f, 1e-6f);
    rig->SetPartMesh(&hull);
    EXPECT_EQ(rig->PartMesh(), &hull);
}

} // namespace
} // namespace Duskvane::Presentation
