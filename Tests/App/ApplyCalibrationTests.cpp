// What applying a calibration sets up: the mapping, the posed board root with its outline, a new
// contact arbiter, the table's layouts through their seams, the session signal, and the board
// rebuilt only when a running battle's table scale changes.

#include "AppTestSupport.h"

#include "App/AppMath.h"
#include "Contracts/Text.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Presentation/BoardPresenter.h"
#include "Presentation/PresentationMath.h"
#include "View/ViewFeatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Duskvane::Tests
{
namespace
{

using Platform::Log;
using Platform::LogLevel;

// Each test starts a headless game that waits in Calibrating, passes a result straight to
// ApplyCalibration and reads the host back through its accessors. Successful results come from
// SolvedTable, so they carry a real frame and layout. Log output is captured and counted by line
// prefix with this helper, which ignores whatever follows the prefix. A battle exists only once
// frames have run after the first applied calibration, so tests that need one must advance the
// game in between.
int CountStarting(const std::vector<std::string>& lines, std::string_view prefix)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& line) { return line.starts_with(prefix); }));
}

// With AcceptCalibration off, TestGame leaves the placement callbacks unset, so nothing signals
// acceptance before the test applies its own result. TutorialDone stays false, which is why the
// next stage is Tutorial and not the match.
GameOptions Waiting()
{
    GameOptions options;
    options.AcceptCalibration = false;
    return options;
}

TEST(ApplyCalibration, BeforeAnyScenarioPlacesTheBoardForTheDefaultMapAndSignalsTheSession)
{
    // Declared before the game, the capture is already active while the game is set up and
    // outlives it.
    Log::Capture log;
    TestGame game(Waiting());
    ASSERT_TRUE(game.RunUntil(SessionStage::Calibrating, 0.5));

    const Interaction::CalibrationResult result = SolvedTable(1.0, 0.6);
    ASSERT_TRUE(result.Success());
    game.Game().ApplyCalibration(result);
    EXPECT_EQ(SessionStage::Tutorial, game.Stage());
    ASSERT_NE(nullptr, game.Game().Mapping());
    // No scenario is loaded yet, so the mapping takes the default map of 24 by 16 logical metres.
    EXPECT_EQ(24000, game.Game().Mapping()->LogicalWidthMm());
    EXPECT_EQ(16000, game.Game().Mapping()->LogicalDepthMm());
    EXPECT_EQ(result.Calibration, game.Game().Surface());
    ASSERT_NE(nullptr, game.Game().Contacts());
    ASSERT_NE(nullptr, game.Game().Presenter());
    EXPECT_EQ(0, game.Game().Presenter()->BuildCount()) << "no battle, no board";
    EXPECT_FALSE(game.Game().Presenter()->Initialized());
    EXPECT_TRUE(game.Game().Ui().IsPlaced());
    EXPECT_TRUE(game.Game().Ui().RailRoot()->ActiveSelf()) << "the table UI is shown on the table";
    EXPECT_FLOAT_EQ(static_cast<float>(result.Layout->RailRect().SizeU()), game.Game().Ui().RailWidth());
    ASSERT_NE(nullptr, game.Game().Interpreter()) << "the interpreter attached";
    // Every applied calibration makes a new arbiter, so the interpreter has to be handed the
    // host's current one or it would keep working with the previous one.
    EXPECT_EQ(game.Game().Contacts(), game.Game().Interpreter()->Arbiter());
    EXPECT_EQ(Interaction::Handedness::Right, game.Game().Interpreter()->DominantHand());
    EXPECT_TRUE(game.Game().BoardRoot()->ActiveSelf());
    const Platform::SceneNode* outline = game.Game().BoardRoot()->FindChild("DebugOutline");
    ASSERT_NE(nullptr, outline);
    EXPECT_EQ(8, outline->ChildCount()) << "four bars round the board, four round the rail";
    EXPECT_FALSE(game.Game().Prompt()->Visible());

    const Interaction::BoardLayout& layout = *result.Layout;
    // The expected line is built from the result itself, with the same number formatting as the
    // log, so it holds for whatever layout the solver gives. The hand is Right because SolvedTable
    // solves for the right hand.
    const std::string line =
        "[Board] origin=" + App::AppMath::F3(result.Frame->Origin()) +
        " u=" + App::AppMath::F3(result.Frame->U()) + " v=" + App::AppMath::F3(result.Frame->V()) +
        " n=" + App::AppMath::F3(result.Frame->N()) + " boardMinU=" + Fixed(layout.BoardMinU(), 4) +
        " boardMinV=" + Fixed(layout.BoardMinV(), 4) + " sizeU=" + Fixed(layout.BoardSizeU(), 4) +
        " sizeV=" + Fixed(layout.BoardSizeV(), 4) + " railMinV=" + Fixed(layout.RailRect().MinV, 4) +
        " railMaxV=" + Fixed(layout.RailRect().MaxV, 4) + " hand=Right";
    // Counted before the second call below, while only one calibration has been applied.
    EXPECT_EQ(1, CountStarting(log.Texts(LogLevel::Info), line));

    // Applied again, the outline is rebuilt, not added to.
    game.Game().ApplyCalibration(result);
    // The node found earlier is read again, so it has to survive the second call while its bars
    // are replaced; bars added to the old ones would make 16.
    EXPECT_EQ(8, outline->ChildCount());
}

TEST(ApplyCalibration, ADuringABattleRebuildsTheBoardOnlyWhenTheScaleChanges)
{
    Log::Capture log;
    TestGame game(Waiting());
    ASSERT_TRUE(game.RunUntil(SessionStage::Calibrating, 0.5));
    // This reference is used to the end of the test, so a rebuild has to happen inside the same
    // presenter, with only its build count rising.
    const Presentation::BoardPresenter& presenter = *game.Game().Presenter();
    const Interaction::CalibrationResult first = SolvedTable(1.0, 0.6);
    game.Game().ApplyCalibration(first);
    game.Frame();
    game.Frame();
    ASSERT_NE(nullptr, game.Game().Sim());
    ASSERT_EQ(1, presenter.BuildCount()) << "the battle's first board";
    const Interaction::ContactArbiter* firstArbiter = game.Game().Contacts();
    // A selection the presenter has not been told of: only a rebuilt board takes it up again.
    game.Game().Interpreter()->SelectArmy(nullptr);
    std::vector<int32_t> selection;
    game.Game().Interpreter()->CopySelection(&selection);
    // Both conditions are needed: the interpreter has a selection and the presenter has none.
    // Otherwise the later comparison could not tell a fresh sync from what was there before.
    ASSERT_FALSE(selection.empty());
    ASSERT_TRUE(presenter.SelectedIds().empty());

    game.Game().ApplyCalibration(first);
    EXPECT_EQ(1, presenter.BuildCount()) << "the same table keeps the board";
    EXPECT_TRUE(presenter.SelectedIds().empty()) << "a kept board is not synced again";
    EXPECT_EQ(0, CountStarting(log.Texts(LogLevel::Info), "[Duskvane] Board rebuilt"));
    EXPECT_NE(firstArbiter, game.Game().Contacts()) << "a new arbiter for every applied calibration";

    // Both sides grow by a quarter, which keeps the table's proportions. The next check makes sure
    // that the solved board really grew by more than 5 percent, so a rebuild is due.
    const Interaction::CalibrationResult wider = SolvedTable(1.25, 0.75);
    ASSERT_GT(wider.Layout->BoardSizeU(), first.Layout->BoardSizeU() * 1.05);
    game.Game().ApplyCalibration(wider);
    ASSERT_EQ(2, presenter.BuildCount());
    // The scale is the board's width in metres over the map's width in logical metres: a board 1.2
    // m wide for a 24000 mm map would give 1.2 / 24 = 0.05.
    const float expected =
        static_cast<float>(wider.Layout->BoardSizeU() / (game.Game().Sim()->Scenario()->WidthMm() / 1000.0));
    // The flattened view draws every board at its own default scale.
    EXPECT_FLOAT_EQ(View::ViewFeatures::ScreenFlatten()
                        ? Presentation::PresentationMath::DefaultMetersPerLogicalMeter
                        : expected,
                    presenter.MetersPerLogicalMeter());
    // The host keeps the scale worked out from the table even where the flattened view makes the
    // presenter draw at its default.
    EXPECT_FLOAT_EQ(expected, game.Game().PresenterScale());
    EXPECT_EQ(selection, std::vector<int32_t>(presenter.SelectedIds().begin(), presenter.SelectedIds().end()))
        << "the rebuilt board shows the interpreter's selection";
    // A path is shown for a single selected unit only; with several selected the id is 0.
    EXPECT_EQ(selection.size() == 1 ? selection[0] : 0, presenter.PathEntityId());
    EXPECT_EQ(1, CountStarting(log.Texts(LogLevel::Info), "[Duskvane] Board rebuilt at scale " +
                                                              Fixed(expected, 4) + " after re-placement"));
    EXPECT_EQ(game.Game().Sim()->Scenario()->WidthMm(), game.Game().Mapping()->LogicalWidthMm());
}

TEST(ApplyCalibration, AFailedOrEmptyResultChangesNothing)
{
    Log::Capture log;
    TestGame game(Waiting());
    ASSERT_TRUE(game.RunUntil(SessionStage::Calibrating, 0.5));
    Interaction::CalibrationResult failed;
    failed.Error = Interaction::CalibrationError::TableTooSmall;
    failed.Message = "too small";
    // Both results go to the same game, so the second also shows that the first refusal left it
    // waiting. The default result has neither an error nor a message set by the test, yet must be
    // refused as well.
    for (const Interaction::CalibrationResult& result : {failed, Interaction::CalibrationResult{}})
    {
        game.Game().ApplyCalibration(result);
        EXPECT_EQ(SessionStage::Calibrating, game.Stage());
        EXPECT_EQ(nullptr, game.Game().Surface());
        EXPECT_FALSE(game.Game().BoardRoot()->ActiveSelf());
    }
    EXPECT_EQ(2, CountStarting(log.Texts(LogLevel::Warning), "[Calibration] not applied: "));
}

TEST(ApplyCalibration, OnlyDebugBuildsGetTheTapAccuracyCheck)
{
    // The debug flag is set on the application while TestGame is constructed, so each setting
    // needs a new game.
    for (const bool debug : {false, true})
    {
        GameOptions options = Waiting();
        options.DebugBuild = debug;
        TestGame game(options);
        ASSERT_TRUE(game.RunUntil(SessionStage::Calibrating, 0.5));
        game.Game().ApplyCalibration(SolvedTable(1.0, 0.6));
        int32_t rings = 0;
        for (int32_t i = 0; i < 9; ++i)
        {
            rings += game.Game().BoardRoot()->FindChild("CheckTarget" + std::to_string(i)) != nullptr ? 1 : 0;
        }
        EXPECT_EQ(debug ? 9 : 0, rings) << debug;
        // A new placement replaces the check and its rings.
        game.Game().ApplyCalibration(SolvedTable(1.0, 0.6));
        game.Frame();
        const Platform::SceneNode& root = *game.Game().BoardRoot();
        int32_t second = 0;
        for (int32_t i = 0; i < root.ChildCount(); ++i)
        {
            // Searching from position 0 only makes this a prefix test. Counting all children, not
            // looking names up, exposes leftovers: rings kept from the first placement would give
            // 18, though each name would still be found.
            second += root.GetChild(i)->Name().rfind("CheckTarget", 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(debug ? 9 : 0, second) << debug;
    }
}

} // namespace
} // namespace Duskvane::Tests
