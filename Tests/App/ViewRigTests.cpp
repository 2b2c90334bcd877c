// The view rig (the camera's near plane and the world root while a view is on), the display
// settings per settled view, and the view update of the game host that drives both.

#include "AppTestSupport.h"

#include "Support/AllocationScope.h"

#include "App/GameBootstrap.h"
#include "App/ViewPerformance.h"
#include "App/DiveEnvironment.h"
#include "App/ViewRig.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/XR/HeadsetRuntime.h"
#include "Presentation/BoardPresenter.h"
#include "Presentation/View/ViewUniforms.h"
#include "Session/SessionEnums.h"
#include "View/ViewFeatures.h"
#include "View/ViewFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using App::ViewPerformance;
using App::ViewRig;
using Platform::LogLevel;
using View::ViewTarget;

// Used where a number is absent. The rig reports NaN for a plane it has not recorded or applied,
// and NaN is unequal to itself, so the tests ask std::isnan instead of comparing.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A scene with a main camera whose own near plane is 0.3 m, a world root and a view rig.
class ViewRigTest : public ::testing::Test
{
protected:
    // The clock is reset first so that no time from an earlier test carries over. The rig is not
    // handed the camera here: it has to find the one flagged as main by itself. It sits on a node
    // of its own, so it can be destroyed while the eye and the world live on.
    void SetUp() override
    {
        Platform::Time::Reset();
        Platform::SceneNode* eye = scene.CreateNode("Eye");
        camera = eye->AddComponent<Platform::Camera>();
        camera->SetIsMain(true);
        camera->SetNearPlane(0.3f);
        world = scene.CreateNode("World");
        rig = scene.CreateNode("Rig")->AddComponent<ViewRig>();
    }
    // Runs even after a failed ASSERT. ViewUniforms keeps its state outside the scene, so it is
    // put back to identity by hand; a test that stopped halfway would otherwise hand its view to
    // the next one.
    void TearDown() override
    {
        scene.Unload();
        Presentation::ViewUniforms::ApplyIdentity();
        Presentation::ViewUniforms::SetD24Emulation(false);
    }

    Platform::Scene scene;
    Platform::Camera* camera = nullptr;
    Platform::SceneNode* world = nullptr;
    ViewRig* rig = nullptr;
};

TEST_F(ViewRigTest, TheNearPlaneSwitchesHalfwayUpTheRise)
{
    // The switch sits exactly at 0.5 and belongs to the upper side: 0.49 still gives 0.05 m, 0.5
    // gives 0.02 m. NaN is not below 0.5 and so takes the closer plane, while a lambda below the
    // range, such as -1, takes the same plane as 0.
    const struct
    {
        double Lambda;
        float Near;
    } cases[] = {{0.0, 0.05f}, {0.49, 0.05f}, {0.5, 0.02f}, {1.0, 0.02f}, {2.0, 0.02f}, {NaN, 0.02f}, {-1.0, 0.05f}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.Near, ViewRig::NearPlaneFor(c.Lambda)) << c.Lambda;
    }
}

TEST_F(ViewRigTest, TheRigTakesTheMainCameraAndGivesItsOwnPlaneBack)
{
    // No camera is taken before the first SetLambda; that call looks for it, reads its plane (0.3)
    // and then writes the one for the lambda. Reading after the write would record 0.05 as the
    // camera's own plane.
    ASSERT_EQ(nullptr, rig->ViewCamera());
    rig->SetLambda(0.2);
    EXPECT_EQ(camera, rig->ViewCamera()) << "the main camera is adopted";
    EXPECT_EQ(0.05f, camera->NearPlane());
    EXPECT_EQ(0.3f, rig->OriginalNearPlane());
    rig->SetLambda(1.0);
    EXPECT_EQ(0.02f, camera->NearPlane());
    EXPECT_EQ(0.3f, rig->OriginalNearPlane()) << "recorded once, not from the rig's own write";

    // Something else moves the plane: the same lambda writes it again.
    camera->SetNearPlane(0.1f);
    // The lambda has not changed since the last call, so a rig that compared lambdas alone would
    // skip the write and leave 0.1 standing.
    rig->SetLambda(1.0);
    EXPECT_EQ(0.02f, camera->NearPlane());

    // Restore writes the recorded 0.3 back and forgets both numbers. Forgetting matters: with 0.3
    // still held, the next SetLambda would not record the 0.25 set below and would later give back
    // a plane the camera no longer had.
    rig->Restore();
    EXPECT_EQ(0.3f, camera->NearPlane());
    EXPECT_TRUE(std::isnan(rig->AppliedNearPlane()));
    EXPECT_TRUE(std::isnan(rig->OriginalNearPlane()));
    // The next view records the camera's plane afresh.
    camera->SetNearPlane(0.25f);
    rig->SetLambda(0.0);
    EXPECT_EQ(0.25f, rig->OriginalNearPlane());
    EXPECT_EQ(0.05f, camera->NearPlane());

    // Another camera: the first one gets its own plane back before the rig lets go of it.
    Platform::Camera* other = scene.CreateNode("Other")->AddComponent<Platform::Camera>();
    other->SetNearPlane(0.4f);
    // A camera given outright needs no search: the test does not flag this one as main, and it is
    // taken all the same. From here on a lambda must reach it alone.
    rig->Configure(other);
    EXPECT_EQ(0.25f, camera->NearPlane());
    EXPECT_EQ(other, rig->ViewCamera());
    rig->SetLambda(0.0);
    EXPECT_EQ(0.05f, other->NearPlane());
    EXPECT_EQ(0.25f, camera->NearPlane());
}

TEST_F(ViewRigTest, WithoutACameraTheNearPlaneIsLeftAlone)
{
    camera->SetIsMain(false);
    rig->SetLambda(0.0);
    EXPECT_EQ(nullptr, rig->ViewCamera());
    EXPECT_EQ(0.3f, camera->NearPlane());
    EXPECT_TRUE(std::isnan(rig->OriginalNearPlane()));
}

TEST_F(ViewRigTest, TheWorldRootFollowsTheFrameOnlyPastItsThresholds)
{
    View::ViewFrame frame = View::ViewFrame::CreateDefault();
    frame.WindowMaxX = 0.6;
    frame.WindowMaxZ = 0.4;
    frame.CentreX = 10.0;
    frame.CentreZ = 6.0;
    frame.Zeta = 2.0;
    const View::ViewMat4 m = frame.WorldMatrix();
    const Platform::Vector3 placed(static_cast<float>(m.M03), static_cast<float>(m.M13), static_cast<float>(m.M23));
    const float scale = static_cast<float>(m.M00);
    ASSERT_GT(scale, 0.0f);
    // A scale of exactly 1 would equal that of an untouched node, and the scale checks below would
    // pass without PlaceWorld writing anything.
    ASSERT_NE(1.0f, scale);

    world->SetLocalRotation(Platform::Quaternion::AngleAxis(30.0f, Platform::Vector3::Up()));
    rig->PlaceWorld(world, frame);
    EXPECT_EQ(world, rig->PlacedWorld());
    EXPECT_EQ(placed, world->LocalPosition());
    EXPECT_EQ(Platform::Quaternion::Identity(), world->LocalRotation());
    EXPECT_EQ(Platform::Vector3(scale, scale, scale), world->LocalScale());

    // Within the thresholds what stands stays; past them it is written.
    const Platform::Vector3 nudged = placed + Platform::Vector3(5e-6f, 0.0f, 0.0f);
    // The offsets lie on either side of the limit: 5e-6 has to be left alone and 2e-5 has to be
    // corrected. A position or scale limit moved outside that span fails one half of this test.
    const Platform::Vector3 moved = placed + Platform::Vector3(2e-5f, 0.0f, 0.0f);
    // A turn of 0.1 degrees gives w = cos(0.05 degrees), about 0.9999996, and counts as unturned.
    // The 1 degree used further down gives about 0.99996 and has to be written back to identity,
    // so IdentityW must lie between the two.
    const Platform::Quaternion tilted = Platform::Quaternion::AngleAxis(0.1f, Platform::Vector3::Up());
    ASSERT_GT(tilted.w, ViewRig::IdentityW);
    world->SetLocalPosition(nudged);
    world->SetLocalRotation(tilted);
    world->SetLocalScale(Platform::Vector3(scale + 5e-6f, scale, scale));
    rig->PlaceWorld(world, frame);
    EXPECT_EQ(nudged, world->LocalPosition());
    EXPECT_EQ(tilted, world->LocalRotation());
    EXPECT_EQ(scale + 5e-6f, world->LocalScale().x);
    world->SetLocalPosition(moved);
    world->SetLocalRotation(Platform::Quaternion::AngleAxis(1.0f, Platform::Vector3::Up()));
    world->SetLocalScale(Platform::Vector3(scale, scale + 2e-5f, scale));
    rig->PlaceWorld(world, frame);
    EXPECT_EQ(placed, world->LocalPosition());
    EXPECT_EQ(Platform::Quaternion::Identity(), world->LocalRotation());
    EXPECT_EQ(Platform::Vector3(scale, scale, scale), world->LocalScale());

    rig->PlaceWorld(nullptr, frame);
    EXPECT_EQ(world, rig->PlacedWorld()) << "a missing world changes nothing";
    // RestoreWorld sets the plain transform of zero, identity and one. It does not bring back what
    // stood there before the first PlaceWorld: the 30 degrees from the start of the test are gone.
    rig->RestoreWorld();
    EXPECT_EQ(nullptr, rig->PlacedWorld());
    EXPECT_EQ(Platform::Vector3::Zero(), world->LocalPosition());
    EXPECT_EQ(Platform::Quaternion::Identity(), world->LocalRotation());
    EXPECT_EQ(Platform::Vector3::One(), world->LocalScale());
}

TEST_F(ViewRigTest, DisablingGivesTheCameraBackAndDestroyingUndoesTheViewsGlobalsAndSwitch)
{
    rig->SetLambda(0.0);
    rig->SetEnabled(false);
    EXPECT_EQ(0.3f, camera->NearPlane()) << "disabled";
    rig->SetEnabled(true);
    rig->SetLambda(1.0);

    // The switch is shared by the whole process, so its value is kept and put back at the end.
    // FlagAtSessionStart is the value the rig returns it to; false against a switch that is on
    // gives the destruction a visible change to make.
    const bool flatten = View::ViewFeatures::ScreenFlatten();
    View::ViewFeatures::SetScreenFlatten(true);
    rig->FlagAtSessionStart = false;
    Presentation::ViewUniforms::Apply(View::ViewFrame::CreateDefault(), world);
    Presentation::ViewUniforms::SetD24Emulation(true);
    ASSERT_TRUE(Presentation::ViewUniforms::IsViewApplied());
    // Destroying the component has to give the plane back and also clear the applied view, the D24
    // emulation and the switch. The rig pointer is dead after this line, while the camera on its
    // own node can still be read.
    scene.Destroy(rig);
    EXPECT_EQ(0.3f, camera->NearPlane());
    EXPECT_FALSE(Presentation::ViewUniforms::IsViewApplied());
    EXPECT_FALSE(Presentation::ViewUniforms::D24Emulation());
    EXPECT_FALSE(View::ViewFeatures::ScreenFlatten()) << "a debug toggle is undone";
    View::ViewFeatures::SetScreenFlatten(flatten);
}

// --- Display settings -----------------------------------------------------------------------------

class ViewPerformanceTest : public ::testing::Test
{
protected:
    void SetUp() override { Platform::Time::Reset(); }
    void TearDown() override
    {
        scene.Unload();
        Platform::Time::Reset();
    }

    ViewPerformance* Add() { return scene.CreateNode("Display")->AddComponent<ViewPerformance>(); }
    std::vector<std::string> Lines(LogLevel level) const { return log.Texts(level); }

    // The headset is declared before the scene, so it is built first and destroyed last;
    // components that end with the scene still find it.
    Platform::HeadsetRuntime headset;
    Platform::Scene scene;
    Platform::Log::Capture log;
};

TEST_F(ViewPerformanceTest, EachViewHasItsFoveationAndName)
{
    // Value 7 is not a member of ViewTarget: an unknown view has to fall back to the settings and
    // the name of SCREEN.
    const struct
    {
        ViewTarget View;
        int32_t Level;
        bool Dynamic;
        const char* Name;
    } views[] = {{ViewTarget::Screen, 0, false, "SCREEN"},
                 {ViewTarget::Holo, 2, true, "HOLO"},
                 {ViewTarget::Dive, 3, false, "DIVE"},
                 {static_cast<ViewTarget>(7), 0, false, "SCREEN"}};
    for (const auto& v : views)
    {
        EXPECT_EQ(v.Level, ViewPerformance::FoveationFor(v.View)) << v.Name;
        EXPECT_EQ(v.Dynamic, ViewPerformance::DynamicFoveationFor(v.View)) << v.Name;
        EXPECT_EQ(v.Name, ViewPerformance::NameOf(v.View));
    }
    // Index 0 belongs to level -1, hence the level + 1 below. Both ends of the list lie just
    // outside the known levels 0 to 4 and give a question mark.
    const char* names[] = {"?", "Off", "Low", "Medium", "High", "HighTop", "?"};
    for (int32_t level = -1; level <= 5; ++level)
    {
        EXPECT_EQ(names[level + 1], ViewPerformance::FoveationName(level)) << level;
    }
}

TEST_F(ViewPerformanceTest, ASettledViewIsAppliedOnceAndTheDiveTurnsDynamicFoveationOff)
{
    ViewPerformance* display = Add();
    display->Apply(ViewTarget::Holo);
    display->Apply(ViewTarget::Holo);
    Platform::FoveationLevel level = Platform::FoveationLevel::Off;
    bool dynamic = false;
    ASSERT_TRUE(headset.TryGetFoveationLevel(level));
    ASSERT_TRUE(headset.TryGetDynamicFoveation(dynamic));
    EXPECT_EQ(Platform::FoveationLevel::Medium, level);
    EXPECT_TRUE(dynamic);
    display->Apply(ViewTarget::Dive);
    ASSERT_TRUE(headset.TryGetFoveationLevel(level));
    ASSERT_TRUE(headset.TryGetDynamicFoveation(dynamic));
    EXPECT_EQ(Platform::FoveationLevel::High, level);
    EXPECT_FALSE(dynamic);
    EXPECT_EQ(ViewTarget::Dive, display->AppliedView());
    EXPECT_EQ((std::vector<std::string>{"[Display] view=HOLO foveation=Medium dynamic=on",
                                        "[Display] view=DIVE foveation=High dynamic=off"}),
              Lines(LogLevel::Info));
}

TEST_F(ViewPerformanceTest, ARefusedFoveationIsAWarningAndTheViewStillCounts)
{
    headset.SetFault(Platform::HeadsetFeature::Foveation, "fixed foveation is locked");
    ViewPerformance* display = Add();
    // The refusal is reported as a warning with the headset's own reason. The info line still
    // names the foveation asked for, so it does not prove that the headset took it; the two lines
    // have to be read together.
    display->Apply(ViewTarget::Holo);
    EXPECT_TRUE(display->HasApplied());
    EXPECT_EQ((std::vector<std::string>{"[Display] foveation not applied: fixed foveation is locked"}),
              Lines(LogLevel::Warning));
    EXPECT_EQ((std::vector<std::string>{"[Display] view=HOLO foveation=Medium dynamic=on"}), Lines(LogLevel::Info));
}

TEST_F(ViewPerformanceTest, TheStartAsksFor72HzOnlyWhenTheDisplayRunsAtAnotherRate)
{
    // The first rate offered is the one the simulated display runs at. 72.00001 counts as 72, so
    // no request is made and the rate stays; at 90 with 72 on offer one request is made and the
    // display changes to 72.
    const struct
    {
        std::vector<float> Offered;
        int32_t Requests;
        float After;
    } cases[] = {{{72.00001f, 90.0f}, 0, 72.00001f}, {{90.0f, 72.0f}, 1, 72.0f}, {{72.0f}, 0, 72.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Offered.front());
        Platform::HeadsetDisplay& display = *headset.Display();
        display.SetAvailableFrequencies(c.Offered);
        const int32_t before = display.RequestCount();
        ViewPerformance::RequestRefresh();
        EXPECT_EQ(c.Requests, display.RequestCount() - before);
        float hz = 0.0f;
        ASSERT_TRUE(display.TryGetDisplayFrequency(hz));
        EXPECT_EQ(c.After, hz);
    }
    EXPECT_TRUE(Lines(LogLevel::Warning).empty());

    // A display that cannot offer the rate, or cannot be read, is told about and left.
    headset.Display()->SetAvailableFrequencies({90.0f, 120.0f});
    ViewPerformance::RequestRefresh();
    headset.Display()->SetFault("display busy");
    ViewPerformance::RequestRefresh();
    EXPECT_EQ((std::vector<std::string>{"[Display] refresh not set: refresh rate 72 Hz is not offered by the display",
                                        "[Display] refresh not set: display busy"}),
              Lines(LogLevel::Warning));
}

TEST_F(ViewPerformanceTest, ASecondAfterTheStartTheDisplayLineIsWrittenOnce)
{
    // The frames add up to 0.5, 1.1 and 1.7 seconds. The second one passes the one second mark and
    // writes the display line; the third has to add nothing, because the component switches itself
    // off once the line is out.
    headset.Display()->SetAvailableFrequencies({90.0f});
    ViewPerformance* display = Add();
    scene.RunFrame(0.5f);
    EXPECT_EQ(ViewTarget::Screen, display->AppliedView()) << "SCREEN is applied at the start";
    EXPECT_FALSE(display->StartLogged());
    scene.RunFrame(0.6f);
    scene.RunFrame(0.6f);
    EXPECT_TRUE(display->StartLogged());
    EXPECT_FALSE(display->Enabled());
    EXPECT_EQ((std::vector<std::string>{
                  "[Display] view=SCREEN foveation=Off dynamic=off",
                  "[Display] refresh=90.0 requested=72 eyeDepth=Depth24Stencil8 eyeColor=RGBA8_sRGB eye=1680x1760 "
                  "msaa=4 foveation=Off dynamic=off view=SCREEN xrDisplayFoveation=0.00 xrDevice=Duskvane Simulated "
                  "Headset"}),
              Lines(LogLevel::Info));
    EXPECT_EQ(1u, Lines(LogLevel::Warning).size()) << "90 Hz only: 72 is not offered";
}

TEST_F(ViewPerformanceTest, TheDisplayLineFallsBackWhereTheHeadsetCannotTell)
{
    ViewPerformance* display = Add();
    headset.Display()->SetFault("no refresh");
    // With the display faulted, the refresh rate comes from the screen's fraction instead: 120000
    // / 1001 = 119.88, printed as 119.9. The faulted foveation reads as unavailable with a
    // question mark for dynamic, and the missing subsystem level as n/a.
    headset.SetScreenRefreshRate({120000, 1001});
    headset.SetFault(Platform::HeadsetFeature::Foveation, "no foveation");
    headset.SetDisplaySubsystemFoveationLevel(std::nullopt);
    headset.SetDeviceName("Bench Rig");
    log.Clear();
    display->LogDisplay();
    EXPECT_EQ((std::vector<std::string>{
                  "[Display] refresh=119.9 requested=72 eyeDepth=Depth24Stencil8 eyeColor=RGBA8_sRGB eye=1680x1760 "
                  "msaa=4 foveation=unavailable dynamic=? view=SCREEN xrDisplayFoveation=n/a xrDevice=Bench Rig"}),
              Lines(LogLevel::Info));
}

// --- The view update in the game host -------------------------------------------------------------

// The level test table: U along world X, V along world Z, 0.75 m up; the board 0.6 x 0.4 m.
std::shared_ptr<Interaction::SurfaceCalibration> TestTable()
{
    auto frame = std::make_shared<const Interaction::TableFrame>(
        Interaction::Vec3d(-0.3, 0.75, 0.3), Interaction::Vec3d(1, 0, 0), Interaction::Vec3d(0, 0, 1),
        Interaction::Vec3d(0, 1, 0));
    auto layout = std::make_shared<Interaction::BoardLayout>(0.0, 0.1, 0.6, 0.4);
    return std::make_shared<Interaction::SurfaceCalibration>(frame, layout, NaN, false, NaN, false);
}

// A match of the default product on the test table, with a main camera standing in for the
// headset's eye (its own near plane 0.3 m).
class ViewUpdateGame
{
public:
    ViewUpdateGame()
        : _game(GameOptions{.Resources = nullptr, .TutorialDone = true, .AcceptCalibration = false, .DebugBuild = true})
    {
        Platform::ShaderLibrary::SetSource(std::make_shared<Platform::Resources>(RepositoryResourceRoot()));
        App::GameBootstrap& host = _game.Game();
        // Stands in for the player placing the board. The lambda refers to the host that stores
        // it, which holds as long as _game lives. It is written for repeated calls: the surface is
        // set while there is none, and the two session signals are given each time.
        host.Seams().Placement.UpdatePlacement = [&host] {
            if (host.Surface() == nullptr)
            {
                host.SetSurface(TestTable());
                host.BoardRoot()->SetActive(true);
            }
            host.Session().MarkTutorialDone();
            host.Session().Signal(SessionSignal::CalibrationAccepted);
        };
        Platform::SceneNode* eye = _game.Host().GetScene().CreateNode("Eye");
        eye->SetPosition({0.0f, 1.3f, -0.1f});
        Camera = eye->AddComponent<Platform::Camera>();
        Camera->SetIsMain(true);
        Camera->SetNearPlane(0.3f);
    }

    ~ViewUpdateGame() { Platform::ShaderLibrary::Reset(); }
    ViewUpdateGame(const ViewUpdateGame&) = delete;
    ViewUpdateGame& operator=(const ViewUpdateGame&) = delete;

    App::GameBootstrap& Host() { return _game.Game(); }
    void Frame(float delta = App::HeadlessGame::FrameSeconds) { _game.Frame(delta); }
    // Gives the session up to 5 seconds to reach the match and returns false if it does not.
    // Otherwise the comma operator runs another 0.3 seconds, drops that result and returns whether
    // a battle exists, so callers can rely on Sim() after true.
    bool StartMatch() { return _game.RunUntil(SessionStage::Match, 5.0) && (_game.RunFor(0.3), Host().Sim() != nullptr); }

    Platform::Camera* Camera = nullptr;

private:
    TestGame _game;
};

TEST(ViewUpdate, TheRenderedFramePlacesTheWorldAndFeedsThePresenterAndTheShaders)
{
    ViewUpdateGame game;
    ASSERT_TRUE(game.StartMatch());
    App::GameBootstrap& host = game.Host();
    ASSERT_TRUE(host.ViewFlattenActive()) << host.DebugViewState() << " surface " << (host.Surface() != nullptr)
                                          << " presenter " << (host.Presenter() != nullptr);
    const View::ViewFrame& frame = host.RenderedViewFrame();
    EXPECT_EQ(0.0, host.RenderedViewLambda()) << "SCREEN";
    EXPECT_TRUE(frame.Equals(host.Presenter()->StoredViewFrame())) << "the presenter draws the rendered frame";
    EXPECT_EQ(frame.CentreX, host.CurrentViewFrame().CentreX) << "from the view state, not the whole map";
    EXPECT_EQ(0.6, frame.WindowMaxX);

    const View::ViewMat4 m = frame.WorldMatrix();
    EXPECT_FLOAT_EQ(static_cast<float>(m.M00), host.WorldRoot()->LocalScale().x);
    EXPECT_FLOAT_EQ(static_cast<float>(m.M03), host.WorldRoot()->LocalPosition().x);
    EXPECT_FLOAT_EQ(static_cast<float>(m.M23), host.WorldRoot()->LocalPosition().z);
    ASSERT_NE(nullptr, host.ViewRigComponent());
    EXPECT_EQ(game.Camera, host.ViewRigComponent()->ViewCamera());
    EXPECT_EQ(0.05f, game.Camera->NearPlane());
    EXPECT_TRUE(Presentation::ViewUniforms::IsViewApplied());
    EXPECT_TRUE(host.Presenter()->ViewEyeSet());
    EXPECT_EQ(game.Camera->Position(), host.Presenter()->ViewEyeWorld());
    EXPECT_FLOAT_EQ(0.002f, host.Presenter()->DiveFogPeakDensity());
    EXPECT_EQ(host.BoardRoot(), host.Presenter()->TableRoot());
    ASSERT_NE(nullptr, host.Presenter()->Curtain()) << "the layered terrain has its edge curtain";
    EXPECT_TRUE(host.Presenter()->HasCurtainWindow()) << "the SCREEN window clips the map: the curtain follows it";
    EXPECT_NE(std::string::npos, host.DebugViewState().find(" near=0.05 "));

    // The debug lambda is kept within SCREEN..DIVE, and the rig follows it.
    host.DebugViewLambda(2.7);
    game.Frame();
    EXPECT_EQ(2.0, host.RenderedViewLambda());
    EXPECT_EQ(1.0, host.RenderedViewFrame().Dive);
    EXPECT_EQ(App::DiveEnvironment::DiveNear, game.Camera->NearPlane()) << "DIVE holds the camera's planes";
    EXPECT_EQ(App::DiveEnvironment::DiveFar, game.Camera->FarPlane());
    host.DebugViewLambda(-1.0);
    game.Frame();
    EXPECT_EQ(0.0, host.RenderedViewLambda()) << "no override: the ladder's SCREEN";
    EXPECT_EQ(0.05f, game.Camera->NearPlane());

    // The view switched off: the camera's own plane, the plain world root and identity globals.
    const bool flatten = View::ViewFeatures::ScreenFlatten();
    host.DebugScreenFlatten(false);
    game.Frame();
    EXPECT_FALSE(host.ViewFlattenActive());
    EXPECT_TRUE(std::isnan(host.RenderedViewLambda()));
    // The lambda is passed in and may be overwritten. 0.7 is no lambda that was rendered in this
    // test, so finding it unchanged proves that nothing was written.
    double reported = 0.7;
    host.ViewReportLambda(reported);
    EXPECT_EQ(0.7, reported) << "no rendered view: the caller's lambda stays";
    // After SCREEN, DIVE and SCREEN again the camera is back at the plane it had before the game
    // touched it, so none of the planes in between was recorded as its own.
    EXPECT_EQ(0.3f, game.Camera->NearPlane());
    EXPECT_EQ(Platform::Vector3::One(), host.WorldRoot()->LocalScale());
    EXPECT_EQ(Platform::Vector3::Zero(), host.WorldRoot()->LocalPosition());
    EXPECT_FALSE(Presentation::ViewUniforms::IsViewApplied());
    View::ViewFeatures::SetScreenFlatten(flatten);
}

TEST(ViewUpdate, TheSettledViewSetsTheFoveationAndTheProbesContext)
{
    ViewUpdateGame game;
    ASSERT_TRUE(game.StartMatch());
    App::GameBootstrap& host = game.Host();
    ASSERT_NE(nullptr, host.ViewPerformance());
    EXPECT_EQ(ViewTarget::Screen, host.ViewPerformance()->AppliedView());
    ASSERT_NE(nullptr, host.Perf()) << "the test game is a debug build";
    // Written when the view changes (here at the first frame, while the hands were awaited).
    EXPECT_EQ("AwaitingHands/None/SCREEN", host.Perf()->Context());

    // The request starts a move. Until the move ends the probe says MOVING and the display keeps
    // the settings of the last settled view.
    ASSERT_TRUE(host.Ladder().Request(ViewTarget::Holo, Platform::Time::UnscaledTimeAsDouble()));
    game.Frame();
    EXPECT_EQ("Match/None/MOVING", host.Perf()->Context());
    EXPECT_EQ(ViewTarget::Screen, host.ViewPerformance()->AppliedView()) << "not while moving";
    // The limit of 288 frames stops the loop if the ladder never settles; the checks after it then
    // fail instead of the test hanging.
    for (int i = 0; i < 288 && host.Ladder().IsMoving(); ++i)
    {
        game.Frame();
    }
    // One more frame after the ladder stops, so that the host has a whole update in which the view
    // is settled and can apply it.
    game.Frame();
    EXPECT_EQ(ViewTarget::Holo, host.ViewPerformance()->AppliedView());
    EXPECT_EQ("Match/None/HOLO", host.Perf()->Context());
    EXPECT_EQ(0.02f, game.Camera->NearPlane());
}

TEST(ViewUpdate, AViewedFrameWithoutTicksAllocatesNothing)
{
    ViewUpdateGame game;
    ASSERT_TRUE(game.StartMatch());
    ASSERT_TRUE(game.Host().ViewFlattenActive());
    // A frame of zero length advances no battle tick. The first one runs outside the count, so
    // that whatever is allocated once on such a frame is done before; the two after it must then
    // allocate nothing.
    game.Frame(0.0f);
    Testing::AllocationScope scope;
    game.Frame(0.0f);
    game.Frame(0.0f);
    EXPECT_EQ(0, scope.Close());
    // Guards the count: with the view off the frames would have less to do, and zero allocations
    // would say nothing about the view update.
    EXPECT_TRUE(game.Host().ViewFlattenActive());
}

} // namespace
} // namespace Duskvane::Tests
