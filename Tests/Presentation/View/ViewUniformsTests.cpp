/*
 * Checks how ViewUniforms turns a view frame and two scene transforms into shader globals. The
 * tests call Apply, then read the results back from ShaderGlobals through the ids that
 * ViewUniforms exposes. They cover frames along the view lambda, NaN input, a missing board and
 * the small static helpers. The globals outlive a single test, so the fixture resets them before
 * and after each one.
 */
#include "Presentation/View/ViewUniforms.h"

#include "Platform/Math/Quaternion.h"
#include "Platform/Render/ShaderGlobals.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "View/ViewCulling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Tests
{
namespace
{

using Platform::ShaderGlobals;
using Platform::Vector4;
using Presentation::ViewUniforms;

// Compares with an absolute tolerance, since the frame holds doubles and the globals hold floats.
// The label tells which global failed.
void ExpectVector(Vector4 expected, Vector4 actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-6f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-6f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-6f) << what;
    EXPECT_NEAR(expected.w, actual.w, 1e-6f) << what;
}

class ViewUniformsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShaderGlobals::Reset();
        _scene.MakeActive();
        board = _scene.CreateNode("Board");
        board->SetLocalPosition({0.2f, 0.75f, -0.1f});
        board->SetLocalRotation(Platform::Quaternion::AngleAxis(30.0f, Platform::Vector3::Up()));
        world = _scene.CreateNode("World", board);
        // Scaling the child makes its matrices differ from the board's, so a mix-up of the two
        // transforms shows up in the matrix checks.
        world->SetLocalScale({0.5f, 0.5f, 0.5f});
    }
    void TearDown() override { ShaderGlobals::Reset(); }

    Platform::Scene _scene;
    Platform::SceneNode* board = nullptr;
    Platform::SceneNode* world = nullptr;
};

TEST_F(ViewUniformsTest, TheFramesGlobalsFollowTheViewLambda)
{
    struct Case
    {
        double lambda;
        float rise;
        float dive;
        float scan;
    };
    // Lambda 0 to 1 drives the rise and 1 to 2 the dive: 1.5 clamps to rise 1 and leaves 0.5 for
    // dive. The scan is 1 halfway through the rise and 0 at both of its ends.
    for (const Case& c : {Case{0.0, 0.0f, 0.0f, 0.0f}, Case{0.5, 0.5f, 0.0f, 1.0f}, Case{1.0, 1.0f, 0.0f, 0.0f},
                          Case{1.5, 1.0f, 0.5f, 0.0f}})
    {
        SCOPED_TRACE(c.lambda);
        View::ViewFrame frame;
        frame.Rise = std::clamp(c.lambda, 0.0, 1.0);
        frame.Dive = std::clamp(c.lambda - 1.0, 0.0, 1.0);
        frame.WindowMinX = 0.1;
        frame.WindowMinZ = 0.2;
        frame.WindowMaxX = 0.7;
        frame.WindowMaxZ = 0.5;
        ViewUniforms::Apply(frame, board, world);
        EXPECT_TRUE(ViewUniforms::IsViewApplied());
        ExpectVector({c.rise, 0.35f, 0.0f, c.dive}, ShaderGlobals::GetVector(ViewUniforms::ViewId), "_DvView");
        bool clipOn = false;
        double growth = 0.0;
        View::ViewCulling::ClipState(frame, clipOn, growth);
        // Up to lambda 1 the clip state is fixed. Beyond it the test takes whatever ClipState
        // returns and checks just that Apply publishes the same pair.
        if (c.lambda <= 1.0)
        {
            EXPECT_TRUE(clipOn);
            EXPECT_EQ(1.0, growth);
        }
        ExpectVector({clipOn ? 1.0f : 0.0f, static_cast<float>(growth), 0.0015f, c.scan},
                     ShaderGlobals::GetVector(ViewUniforms::ClipId), "_DvClip");
        ExpectVector({0.1f, 0.2f, 0.7f, 0.5f}, ShaderGlobals::GetVector(ViewUniforms::WindowId), "_DvWindow");
        // The board-space direction is (0, -sin 55°, cos 55°). Apply must publish it in world
        // space, so the board's 30 degree turn is applied here.
        const Platform::Vector3 vc = board->Rotation().Rotate({0.0f, -0.819152f, 0.573576f});
        ExpectVector({vc.x, vc.y, vc.z, 0.0f}, ShaderGlobals::GetVector(ViewUniforms::VcDirId), "_DvVcDirWS");
        EXPECT_EQ(board->WorldToLocalMatrix().m, ShaderGlobals::GetMatrix(ViewUniforms::WorldToBoardId).m);
        EXPECT_EQ(board->LocalToWorldMatrix().m, ShaderGlobals::GetMatrix(ViewUniforms::BoardToWorldId).m);
        EXPECT_EQ(world->WorldToLocalMatrix().m, ShaderGlobals::GetMatrix(ViewUniforms::WorldToModelId).m);
        ExpectVector({}, ShaderGlobals::GetVector(ViewUniforms::FogId), "_DvFog");
    }

    // With no world node given, the model matrix falls back to the board's.
    View::ViewFrame frame;
    ViewUniforms::Apply(frame, board);
    EXPECT_EQ(board->WorldToLocalMatrix().m, ShaderGlobals::GetMatrix(ViewUniforms::WorldToModelId).m)
        << "without a world transform the board's";
}

TEST_F(ViewUniformsTest, IdentityStateAndAMissingBoard)
{
    View::ViewFrame frame;
    // A NaN rise counts as 1 and a NaN dive as 0, which is the fully risen view.
    frame.Rise = std::numeric_limits<double>::quiet_NaN();
    frame.Dive = std::numeric_limits<double>::quiet_NaN();
    ViewUniforms::Apply(frame, board);
    ExpectVector({1.0f, 0.35f, 0.0f, 0.0f}, ShaderGlobals::GetVector(ViewUniforms::ViewId), "NaN rise and dive");

    // Without a board Apply publishes the identity state, even though a world node is given:
    // clipping off and a window 10000 wide to each side.
    ViewUniforms::Apply(frame, nullptr, world);
    EXPECT_FALSE(ViewUniforms::IsViewApplied());
    ExpectVector({-10000.0f, -10000.0f, 10000.0f, 10000.0f}, ShaderGlobals::GetVector(ViewUniforms::WindowId),
                 "_DvWindow");
    ExpectVector({1.0f, 0.35f, 0.0f, 0.0f}, ShaderGlobals::GetVector(ViewUniforms::ViewId), "_DvView");
    ExpectVector({}, ShaderGlobals::GetVector(ViewUniforms::ClipId), "_DvClip");
    ExpectVector({0.0f, -1.0f, 0.0f, 0.0f}, ShaderGlobals::GetVector(ViewUniforms::VcDirId), "_DvVcDirWS");
    EXPECT_EQ(Platform::Matrix4x4::Identity().m, ShaderGlobals::GetMatrix(ViewUniforms::FlattenId).m);
}

TEST_F(ViewUniformsTest, RiseScanAndCameraDirection)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(1.0f, ViewUniforms::Rise(1.2));
    EXPECT_EQ(0.0f, ViewUniforms::Rise(-0.1));
    EXPECT_EQ(1.0f, ViewUniforms::Rise(nan));
    EXPECT_EQ(1.0f, ViewUniforms::ScanStrength(0.5f));
    EXPECT_EQ(0.0f, ViewUniforms::ScanStrength(0.0f));
    EXPECT_EQ(0.0f, ViewUniforms::ScanStrength(1.0f));
    // 0, 120 and NaN give the same direction as 55 degrees, so unusable angles fall back to that
    // one.
    for (double theta : {0.0, 120.0, nan, 55.0})
    {
        const Platform::Vector3 d = ViewUniforms::VirtualCameraForwardBoard(theta);
        EXPECT_NEAR(-0.819152f, d.y, 1e-6f) << theta;
        EXPECT_NEAR(0.573576f, d.z, 1e-6f) << theta;
    }
    // The comparison is exact on purpose: a floating-point cosine of 90 degrees leaves a tiny
    // remainder instead of 0.
    const Platform::Vector3 down = ViewUniforms::VirtualCameraForwardBoard(90.0);
    EXPECT_EQ(0.0f, down.z);
    EXPECT_EQ(-1.0f, down.y);
    EXPECT_FALSE(ViewUniforms::D24Emulation());
    ViewUniforms::SetD24Emulation(true);
    EXPECT_FALSE(ViewUniforms::D24Emulation()) << "outside the editor the switch does nothing";
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled(ViewUniforms::D24Keyword));
}

} // namespace
} // namespace Duskvane::Tests
