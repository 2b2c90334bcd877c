/*
 * Drives the hosted game frame by frame and holds the board presenter against the battle it is
 * meant to show. A placement hook stands in for the player: it supplies a fixed table, switches
 * the board root on and signals that calibration is accepted, which lets the session move on. One
 * test follows a match from tutorial to results and checks the board after each frame; the other
 * two let a match develop and then measure frames in which no time passes. The shader source is
 * shared static state, so each test sets it before creating its game and resets it at the end.
 */
#include "AppTestSupport.h"

#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/BoardPresenter.h"
#include "Presentation/Terrain/TerrainView.h"
#include "View/ViewFrame.h"

#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

namespace Duskvane::Tests
{
namespace
{

// Builds a new calibration on each call, with fixed numbers, so every run sees the same table. The
// frame's origin is 0.75 up and its three axes are unit vectors at right angles to each other, so
// the table is level and square to the world.
std::shared_ptr<Interaction::SurfaceCalibration> PlacedTable()
{
    auto frame = std::make_shared<const Interaction::TableFrame>(
        Interaction::Vec3d(-0.3, 0.75, 0.3), Interaction::Vec3d(1, 0, 0), Interaction::Vec3d(0, 0, 1),
        Interaction::Vec3d(0, 1, 0));
    auto layout = std::make_shared<Interaction::BoardLayout>(0.0, 0.1, 0.6, 0.4);
    // NaN accompanies both false flags, so no usable number is passed where the calibration has
    // none.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return std::make_shared<Interaction::SurfaceCalibration>(frame, layout, nan, false, nan, false);
}

// What every rendered frame of a battle must show: the board built for the host's battle, a
// visual for every entity, both sides' miniatures and the overlays.
void ExpectBoardDrawn(App::GameBootstrap& game, int64_t frame)
{
    // A failed ASSERT leaves only this helper, not the test that called it, so a caller that loops
    // has to look at HasFatalFailure itself to stop.
    const Presentation::BoardPresenter* presenter = game.Presenter();
    ASSERT_NE(nullptr, presenter);
    ASSERT_TRUE(presenter->Initialized()) << frame;
    ASSERT_EQ(game.Sim(), presenter->Sim()) << frame;
    ASSERT_NE(nullptr, presenter->MiniatureRoot());
    // The terrain is asked for only outside the "r2" ruleset.
    if (game.Sim()->Scenario()->RulesetId != "r2")
    {
        ASSERT_NE(nullptr, presenter->Terrain()) << "the layered terrain under the relief";
        ASSERT_GT(presenter->Terrain()->TileCount(), 0);
        ASSERT_EQ(presenter->Relief(), presenter->Terrain()->Node().Parent());
    }
    // Ids go through a set, so the presenter's count is compared with distinct entities: 12
    // entities need exactly 12 active visuals, and a leftover or missing one breaks the match.
    std::set<int32_t> ids;
    for (int32_t i = 0; i < game.Sim()->EntityCount(); ++i)
    {
        ids.insert(game.Sim()->GetEntityByIndex(i).Id);
    }
    ASSERT_EQ(ids.size(), presenter->Active().size()) << frame;
    bool player = false;
    bool opponent = false;
    for (const Presentation::EntityVisual* v : presenter->Active())
    {
        player = player || v->Side == Side::Player;
        opponent = opponent || v->Side == Side::Opponent;
        ASSERT_TRUE(v->SceneObject->ActiveSelf()) << frame;
    }
    EXPECT_TRUE(player && opponent) << frame;
    EXPECT_GT(presenter->TableBatch()->VertexCount(), 0) << frame;
}

TEST(BoardPresenterGame, AHarbourDeltaMatchIsDrawnEveryFrameFromTheTutorialToTheResults)
{
    // The shaders every build contains, from the repository.
    Platform::ShaderLibrary::SetSource(std::make_shared<Platform::Resources>(RepositoryResourceRoot()));
    ResourceFixture resources;
    // Sets the match's timeout so that it can reach the results within the 200 second limit of the
    // loop below.
    resources.SetTimeout("harbour-delta", 2450);
    GameOptions options;
    options.Resources = resources.Resources();
    options.AcceptCalibration = false;
    TestGame game(options);
    App::GameBootstrap& host = game.Game();
    // With AcceptCalibration off, this hook gives the acceptance. The surface and the active board
    // root come before the signal, so the session does not advance without a board.
    host.Seams().Placement.UpdatePlacement = [&host]
    {
        host.SetSurface(PlacedTable());
        host.BoardRoot()->SetActive(true);
        host.Session().Signal(SessionSignal::CalibrationAccepted);
    };
    ASSERT_TRUE(game.RunUntil(SessionStage::Tutorial, 2.0));
    ASSERT_NE(nullptr, host.Presenter()) << "the host puts the board presenter on the World node";
    EXPECT_EQ(host.WorldRoot(), &host.Presenter()->Node());

    int64_t drawn = 0;
    for (int i = 0; i < 72; ++i)
    {
        game.Frame();
        ExpectBoardDrawn(host, game.Host().FrameCount());
        ++drawn;
    }
    EXPECT_EQ("tutorial-delta", host.Sim()->Scenario()->Id);

    host.Session().Signal(SessionSignal::SkipTutorial);
    game.Frame();
    ASSERT_EQ(SessionStage::Match, game.Stage());
    // The board is checked before each frame is run, so the frame that ends the match leaves the
    // loop unchecked and is covered by the call after it. The time limit keeps a match that never
    // ends from hanging the test; the stage check then fails.
    while (game.Stage() == SessionStage::Match && game.Host().Now() < 200.0)
    {
        ExpectBoardDrawn(host, game.Host().FrameCount());
        if (::testing::Test::HasFatalFailure())
        {
            return;
        }
        EXPECT_EQ("harbour-delta", host.Sim()->Scenario()->Id);
        game.Frame();
        ++drawn;
    }
    EXPECT_EQ(SessionStage::Results, game.Stage());
    ExpectBoardDrawn(host, game.Host().FrameCount());
    // The tutorial gives 72 of these frames, so the match itself must add at least 429.
    EXPECT_GT(drawn, 500);
    Platform::ShaderLibrary::Reset();
}

// A match against the standard opponent with the tutorial done; the table is placed and
// accepted at once.
GameOptions MatchOptions()
{
    GameOptions options;
    options.AcceptCalibration = false;
    options.Difficulty = Difficulty::Standard;
    return options;
}

// Marks the tutorial done before accepting the calibration, so that the session can go on to the
// match without stopping at the tutorial stage.
void PlaceTableAtOnce(App::GameBootstrap& host)
{
    host.Seams().Placement.UpdatePlacement = [&host]
    {
        host.SetSurface(PlacedTable());
        host.BoardRoot()->SetActive(true);
        host.Session().MarkTutorialDone();
        host.Session().Signal(SessionSignal::CalibrationAccepted);
    };
}

// Frames without a tick: the hands, the session and the whole presenter frame.
void ExpectSteadyFramesAllocateNothing(TestGame& game)
{
    // This frame runs outside the scope, so work left over from the last timed frame is not
    // counted; only the two after it are.
    game.Frame(0.0f);
    Testing::AllocationScope scope;
    game.Frame(0.0f);
    game.Frame(0.0f);
    EXPECT_EQ(0, scope.Close());
}

TEST(BoardPresenterGame, ASteadyFrameOfTheDrawnBoardAllocatesNothing)
{
    Platform::ShaderLibrary::SetSource(std::make_shared<Platform::Resources>(RepositoryResourceRoot()));
    TestGame game(MatchOptions());
    App::GameBootstrap& host = game.Game();
    PlaceTableAtOnce(host);
    ASSERT_TRUE(game.RunUntil(SessionStage::Match, 2.0));
    // Twenty seconds of play fill the board, so the allocation check covers more than ten visuals
    // and not a bare table.
    game.RunFor(20.0);
    ASSERT_TRUE(host.Presenter()->Initialized());
    ASSERT_GT(host.Presenter()->Active().size(), 10u);
    ExpectSteadyFramesAllocateNothing(game);
    Platform::ShaderLibrary::Reset();
}

TEST(BoardPresenterGame, ASteadyFrameCulledAgainstTheViewWindowAllocatesNothing)
{
    Platform::ShaderLibrary::SetSource(std::make_shared<Platform::Resources>(RepositoryResourceRoot()));
    TestGame game(MatchOptions());
    App::GameBootstrap& host = game.Game();
    PlaceTableAtOnce(host);
    ASSERT_TRUE(game.RunUntil(SessionStage::Match, 2.0));
    game.RunFor(20.0);
    const Presentation::BoardPresenter& presenter = *host.Presenter();
    // Culling matters only in the flattened view, so without it the counts below would prove
    // nothing.
    ASSERT_TRUE(presenter.FlattenView());
    // The host's view update hands the presenter the frame it draws with, every frame.
    ASSERT_TRUE(presenter.HasViewFrame());
    EXPECT_TRUE(host.RenderedViewFrame().Equals(presenter.StoredViewFrame()));
    ASSERT_GT(presenter.Active().size(), 10u);
    EXPECT_GT(presenter.CulledEntities(), 0) << "the window shows part of the map";
    // Each active visual is either visible or culled: with 40 active and 15 culled, 25 must be
    // listed as visible.
    EXPECT_EQ(presenter.Active().size(), presenter.VisibleVisuals().size() + presenter.CulledEntities());
    EXPECT_TRUE(presenter.ScreenBorderShown());
    ExpectSteadyFramesAllocateNothing(game);
    Platform::ShaderLibrary::Reset();
}

} // namespace
} // namespace Duskvane::Tests
