#include "AppTestSupport.h"

#include "App/HandScript.h"
#include "App/HandScriptPlayer.h"
#include "App/HeightFieldAdapter.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/BoardPresenter.h"
#include "Presentation/Terrain/TerrainField.h"
#include "Presentation/View/ViewUniforms.h"
#include "View/ViewFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string_view>

namespace Duskvane::Tests
{
namespace
{

// A game whose table is placed at once, so that the tutorial's battle is built and drawn. No
// script moves the hands: they rest high above the table until a test poses them.
class BoardPresenterViewHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::ShaderLibrary::SetSource(std::make_shared<Platform::Resources>(RepositoryResourceRoot()));
        GameOptions options;
        options.Script = nullptr;
        options.AcceptCalibration = false;
        game = std::make_unique<TestGame>(options);
        PoseHand(App::ScriptHand::Left, true, {-0.1, 1.05, 0.2});
        PoseHand(App::ScriptHand::Right, true, {0.1, 1.05, 0.2});
        App::GameBootstrap& host = game->Game();
        host.Seams().Placement.UpdatePlacement = [&host]
        {
            auto frame = std::make_shared<const Interaction::TableFrame>(
                Interaction::Vec3d(-0.3, 0.75, 0.3), Interaction::Vec3d(1, 0, 0), Interaction::Vec3d(0, 0, 1),
                Interaction::Vec3d(0, 1, 0));
            auto layout = std::make_shared<Interaction::BoardLayout>(0.0, 0.1, 0.6, 0.4);
            const double nan = std::numeric_limits<double>::quiet_NaN();
            host.SetSurface(
                std::make_shared<Interaction::SurfaceCalibration>(frame, layout, nan, false, nan, false));
            host.BoardRoot()->SetActive(true);
            host.Session().Signal(SessionSignal::CalibrationAccepted);
        };
        game->Frame();
    }
    void TearDown() override
    {
        game.reset();
        Platform::ShaderLibrary::Reset();
    }
    // Frames into the tutorial until its battle is drawn.
    void RunToTheBattle()
    {
        ASSERT_TRUE(game->RunUntil(SessionStage::Tutorial, 2.0));
        game->Frame();
        ASSERT_TRUE(game->Game().Presenter()->Initialized());
    }

    // Restarts the battle on the bundled scenario and frames until its board is built.
    void LoadBattle(std::string_view scenario)
    {
        App::GameBootstrap& host = game->Game();
        const int32_t generation = host.Session().Generation();
        ASSERT_TRUE(host.DebugLoadScenario(scenario));
        game->RunFor(0.2);
        ASSERT_GT(host.Session().Generation(), generation);
        ASSERT_EQ(scenario, host.Sim()->Scenario()->Id);
        ASSERT_TRUE(host.Presenter()->Initialized());
    }
    // A hand of the simulated tracking service pointing its index tip at a world point, or lost.
    void PoseHand(App::ScriptHand hand, bool tracked, const Interaction::Vec3d& tip)
    {
        App::HandKey key;
        key.Tracked = tracked;
        key.Joints = App::HandScript::PointingHand(hand, {tip.X, tip.Y, tip.Z});
        App::HandScriptPlayer::Pose(game->Host().Headset().Hands(), hand, key);
    }

    // A bundled scenario of the smaller product's rules, drawn in the chart look without a
    // terrain field.
    static constexpr std::string_view ChartLookScenario = "last-harbor";

    std::unique_ptr<TestGame> game;
};

TEST_F(BoardPresenterViewHostTest, TheHostHandsThePresenterOfTheBattleItsViewInputs)
{
    App::GameBootstrap& host = game->Game();
    Presentation::BoardPresenter* presenter = host.Presenter();
    ASSERT_NE(nullptr, presenter);

    double plainL = 1.0;
    double minL = 1.0;
    double maxL = 1.0;
    double tallestM = 1.0;
    EXPECT_FALSE(presenter->TryGetViewHeights(plainL, minL, maxL, tallestM)) << "no board yet";
    EXPECT_EQ(nullptr, presenter->GroundField());
    host.BindViewHeights();
    EXPECT_EQ(nullptr, host.ViewHeightField().Field()) << "nothing to bind before a board";

    RunToTheBattle();
    ASSERT_TRUE(presenter->TryGetViewHeights(plainL, minL, maxL, tallestM));
    EXPECT_EQ(tallestM, host.ViewTallestModelM());

    // The battle's layered terrain is the view's height field from the battle's build on.
    const std::shared_ptr<const Presentation::TerrainField> terrain = presenter->GroundField();
    ASSERT_NE(nullptr, terrain);
    const Presentation::TerrainField& field = *terrain;
    const App::HeightFieldAdapter& heights = host.ViewHeightField();
    EXPECT_EQ(terrain.get(), heights.Field());
    EXPECT_EQ(field.GroundY(), heights.PlainHeight());
    EXPECT_EQ(std::fmax(field.MaxHeight(), field.GroundY()), heights.MaxHeight());
    EXPECT_EQ(field.SurfaceHeightAt(6.5, 4.25), heights.HeightAt(6.5, 4.25));

    EXPECT_EQ(host.BoardRoot(), presenter->TableRoot())
        << "the built battle hangs its table top under the board";

    // The tracked fingertip reaches the presenter as a point of the board, the right hand first.
    const Interaction::TableFrame& table = *host.Surface()->Frame();
    const Interaction::BoardLayout& layout = *host.Surface()->Layout();
    const struct
    {
        bool Left;
        bool Right;
        double U;
        double V;
    } cases[] = {{true, true, 0.12, 0.31}, {true, false, 0.45, 0.2}};
    for (const auto& c : cases)
    {
        PoseHand(App::ScriptHand::Left, c.Left, table.FromTable(0.45, 0.2, 0.03));
        PoseHand(App::ScriptHand::Right, c.Right, table.FromTable(0.12, 0.31, 0.03));
        game->Frame();
        host.UpdateViewFinger();
        ASSERT_TRUE(presenter->FingerBoardSet());
        EXPECT_NEAR(c.U - layout.BoardMinU(), presenter->FingerBoard().x, 1e-4) << c.Right;
        EXPECT_NEAR(c.V - layout.BoardMinV(), presenter->FingerBoard().z, 1e-4) << c.Right;
    }
    presenter->SetFingerCursorBoard(true, {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.31f});
    EXPECT_FALSE(presenter->FingerBoardSet()) << "a lost finger is no point";
    host.UpdateViewFinger();
    ASSERT_TRUE(presenter->FingerBoardSet());
    PoseHand(App::ScriptHand::Left, false, {});
    PoseHand(App::ScriptHand::Right, false, {});
    game->Frame();
    host.UpdateViewFinger();
    EXPECT_FALSE(presenter->FingerBoardSet()) << "no tracked hand forgets the finger's board point";

    // Switching the view off leaves the shaders an unflattened, unclipped board.
    Presentation::ViewUniforms::Apply(View::ViewFrame::CreateDefault(), host.BoardRoot());
    ASSERT_TRUE(Presentation::ViewUniforms::IsViewApplied());
    host.ViewOff();
    EXPECT_FALSE(Presentation::ViewUniforms::IsViewApplied());
}

TEST_F(BoardPresenterViewHostTest, TheViewHeightsKeepTheirFieldReadableWhileBound)
{
    RunToTheBattle();
    App::GameBootstrap& host = game->Game();
    std::shared_ptr<const Presentation::TerrainField> field = host.Presenter()->GroundField();
    ASSERT_NE(nullptr, field);
    const double surface = field->SurfaceHeightAt(3.0, 3.0);

    App::HeightFieldAdapter heights;
    EXPECT_EQ(0.0, heights.MaxHeight()) << "nothing bound reads as a flat zero";
    heights.BindTerrain(field);
    const std::weak_ptr<const Presentation::TerrainField> watched = field;
    field.reset();
    // The host's own heights let the field go on a board without one (bound flat), and the
    // presenter's new board let go of its own, so only ours holds it.
    LoadBattle(ChartLookScenario);
    ASSERT_EQ(nullptr, host.Presenter()->GroundField());
    ASSERT_EQ(nullptr, host.ViewHeightField().Field());
    host.Presenter()->Release();
    ASSERT_FALSE(watched.expired()) << "a released board leaves the bound field readable";
    EXPECT_EQ(surface, heights.HeightAt(3.0, 3.0));
    heights.BindTerrain(nullptr);
    EXPECT_EQ(0.0, heights.HeightAt(3.0, 3.0));
}

TEST_F(BoardPresenterViewHostTest, ANewBoardBringsANewFieldAndTheViewHeightsFollowIt)
{
    RunToTheBattle();
    App::GameBootstrap& host = game->Game();
    const App::HeightFieldAdapter& heights = host.ViewHeightField();
    std::shared_ptr<const Presentation::TerrainField> first = host.Presenter()->GroundField();
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(first.get(), heights.Field());
    const std::weak_ptr<const Presentation::TerrainField> firstWatched = first;
    first.reset();

    // Another battle on another map: its board is built anew, with a field of its own.
    LoadBattle("harbour-delta");
    const std::shared_ptr<const Presentation::TerrainField> second = host.Presenter()->GroundField();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(second.get(), heights.Field()) << "the view's heights are bound to the new field";
    EXPECT_TRUE(firstWatched.expired()) << "the old board's field is let go";
    EXPECT_EQ(second->GroundY(), heights.PlainHeight());
    EXPECT_EQ(second->SurfaceHeightAt(9.0, 5.5), heights.HeightAt(9.0, 5.5));

    // A board without a terrain field: a flat plain at the presenter's heights.
    LoadBattle(ChartLookScenario);
    ASSERT_EQ(nullptr, host.Presenter()->GroundField());
    double plainL = 0.0;
    double minL = 0.0;
    double maxL = 0.0;
    double tallestM = 0.0;
    ASSERT_TRUE(host.Presenter()->TryGetViewHeights(plainL, minL, maxL, tallestM));
    EXPECT_EQ(nullptr, heights.Field());
    EXPECT_EQ(plainL, heights.PlainHeight());
    EXPECT_EQ(std::fmax(maxL, plainL), heights.MaxHeight());
    EXPECT_EQ(plainL, heights.HeightAt(9.0, 5.5));
    host.BindViewHeights();
    EXPECT_EQ(nullptr, heights.Field()) << "bound flat again on every bind";
    EXPECT_EQ(plainL, heights.HeightAt(9.0, 5.5));

    // A layered board after the plain: its field is bound, whatever address it was given.
    LoadBattle("harbour-delta");
    const std::shared_ptr<const Presentation::TerrainField> third = host.Presenter()->GroundField();
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(third.get(), heights.Field());
    EXPECT_EQ(third->SurfaceHeightAt(9.0, 5.5), heights.HeightAt(9.0, 5.5));
}

} // namespace
} // namespace Duskvane::Tests
