/*
 * Drives the whole game headless through TestGame, frame by frame, and checks what the player and
 * the log would show. A session moves through its stages from waiting for hands to calibration,
 * tutorial or match, and results, while overlays such as a pause stop the battle clock on top of a
 * stage. Options and resources have to be prepared before the game is built, because it takes them
 * at construction. Entering a battle stage and building its battle are separate steps, so the
 * tests run at least one more frame before they use Sim. Prompt texts are likewise read after a
 * frame has refreshed them.
 */
#include "AppTestSupport.h"

#include "App/ContactCheck.h"
#include "GiftTestSupport.h"

#include "App/PromptPanel.h"
#include "Contracts/Catalog.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Platform/Services/Log.h"
#include "Platform/Text/TextLabel.h"
#include "Platform/XR/HeadsetRuntime.h"
#include "UI/ToastView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Tests
{
namespace
{

using Platform::Log;
using Platform::LogLevel;

// Matches only the start of a line, so callers can leave out tails that vary. Comparing the count
// with 1 also catches a line that is logged twice.
int CountStarting(const std::vector<std::string>& lines, std::string_view prefix)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& line) { return line.starts_with(prefix); }));
}

// Builds a calibrated surface directly, so a test can give the game a placed table without going
// through the placement flow. The three direction vectors are unit length and perpendicular to one
// another.
std::shared_ptr<Interaction::SurfaceCalibration> TableSurface()
{
    auto frame = std::make_shared<const Interaction::TableFrame>(
        Interaction::Vec3d(-0.3, 0.75, 0.3), Interaction::Vec3d(1, 0, 0), Interaction::Vec3d(0, 0, 1),
        Interaction::Vec3d(0, 1, 0));
    auto layout = std::make_shared<Interaction::BoardLayout>(0.0, 0.1, 0.6, 0.4);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return std::make_shared<Interaction::SurfaceCalibration>(frame, layout, nan, false, nan, false);
}

TEST(GameBootstrap, GoesFromTheHandsThroughCalibrationToTheTutorialBattle)
{
    // Started before the game is built, so that the boot lines are captured too.
    Log::Capture log;
    GameOptions options;
    // With this off the game stays in Calibrating until something accepts a table. Tests that
    // leave it on pass through calibration unaided.
    options.AcceptCalibration = false;
    TestGame game(options);
    game.Frame();
    EXPECT_EQ(SessionStage::AwaitingHands, game.Stage());
    EXPECT_EQ("Show your hands", game.Game().Prompt()->Title());
    EXPECT_EQ("Hold your hands in front of you.\nControllers are not used.", game.Game().Prompt()->Body());

    ASSERT_TRUE(game.RunUntil(SessionStage::Calibrating, 0.5));
    // A full second shows that tracked hands and time alone never move the stage on.
    game.RunFor(1.0);
    EXPECT_EQ(SessionStage::Calibrating, game.Stage()) << "only the placement accepts a table";
    EXPECT_EQ(nullptr, game.Game().Sim());

    // The placement flow stands in through its seam.
    game.Game().Seams().Placement.UpdatePlacement = [&]
    { game.Game().Session().Signal(SessionSignal::CalibrationAccepted); };
    // The seam runs within this frame and its signal changes the stage at once. The battle is
    // looked for only after the next frame.
    game.Frame();
    EXPECT_EQ(SessionStage::Tutorial, game.Stage());
    game.Frame();
    ASSERT_NE(nullptr, game.Game().Sim());
    EXPECT_EQ("tutorial-delta", game.Game().Sim()->Scenario()->Id);
    EXPECT_EQ(20261003u, game.Game().Sim()->Seed());

    const std::vector<std::string> info = log.Texts(LogLevel::Info);
    EXPECT_EQ(1,
              CountStarting(info, "[Product] v3 flatten=on keys=on palm=on scenarios=v3 deck=on rules=v3"));
    EXPECT_EQ(1, CountStarting(info, "[Duskvane] Boot: provider=Duskvane.HandTracking 1.0 synthetic=False"));
    EXPECT_EQ(1, CountStarting(info, "[Duskvane] Stage Boot -> AwaitingHands"));
    EXPECT_EQ(1, CountStarting(info, "[Duskvane] Stage Calibrating -> Tutorial"));
    // The log line carries just the first 12 characters of the scenario's hash. The prefix below
    // ends at "entities=", so the entity count can change without failing this test.
    const std::string sha = game.Game().Sim()->Scenario()->Sha256.substr(0, 12);
    EXPECT_EQ(1, CountStarting(info, "[Duskvane] Battle generation " +
                                         std::to_string(game.Game().Session().Generation()) +
                                         " scenario=tutorial-delta sha=" + sha + " entities="));
}

TEST(GameBootstrap, StepsTwentyTicksASecondAndAtMostFiveAFrame)
{
    TestGame game;
    ASSERT_TRUE(game.RunUntil(SessionStage::Tutorial, 1.0));
    game.Frame();
    ASSERT_NE(nullptr, game.Game().Sim());
    const int32_t start = game.Game().Sim()->Tick();
    game.RunFor(1.0);
    // One tick lasts 0.05 s. The margin of one covers the part of a tick already gathered when the
    // second began.
    EXPECT_NEAR(20, game.Game().Sim()->Tick() - start, 1);

    const int32_t before = game.Game().Sim()->Tick();
    // 0.4 / 0.05 = 8 ticks are due, but a frame runs at most 5, which leaves 3 owed.
    game.Frame(0.4f); // eight ticks owed
    EXPECT_EQ(5, game.Game().Sim()->Tick() - before);
    // A frame of zero length adds no time, so the 3 further ticks can come only from what was
    // still owed.
    game.Frame(0.0f);
    EXPECT_EQ(8, game.Game().Sim()->Tick() - before) << "the rest is caught up next frame";
}

// A frame of 0.4 s is caught up in the test above, while one of 1 s opens the diagnostic pause, so
// the limit lies between the two. Past it the battle stops instead of owing 20 ticks.
TEST(GameBootstrap, AOneSecondStallPausesAfterAHitch)
{
    Log::Capture log;
    TestGame game;
    ASSERT_TRUE(game.RunUntil(SessionStage::Tutorial, 1.0));
    game.RunFor(0.5);
    // Taken before the stall, so the equality below covers the stalled frame itself as well as the
    // second after it.
    const int32_t tick = game.Game().Sim()->Tick();
    game.Frame(1.0f);
    EXPECT_EQ(SessionOverlay::DiagnosticPause, game.Game().Session().Overlay());
    EXPECT_EQ("Paused after a hitch", game.Game().Prompt()->Title());
    EXPECT_EQ("The battle paused instead of skipping time.\nTouch RESUME to continue.",
              game.Game().Prompt()->Body());
    game.RunFor(1.0);
    EXPECT_EQ(tick, game.Game().Sim()->Tick()) << "the lost time is not skipped through";
    EXPECT_EQ(1, CountStarting(log.Texts(LogLevel::Warning), "[Duskvane] Diagnostic pause: "));
}

TEST(GameBootstrap, FocusLossPausesABattleAndNothingInResults)
{
    {
        TestGame game;
        ASSERT_TRUE(game.RunUntil(SessionStage::Tutorial, 1.0));
        game.RunFor(0.2);
        game.Host().GetScene().SetApplicationFocus(false);
        // The overlay and the clock react within the focus call, before any frame runs. The prompt
        // is refreshed by the frame that follows.
        EXPECT_EQ(SessionOverlay::Paused, game.Game().Session().Overlay());
        EXPECT_TRUE(game.Game().Clock().IsPaused());
        game.Frame();
        EXPECT_EQ("Paused", game.Game().Prompt()->Title());
        EXPECT_EQ("Touch RESUME, RESTART or QUIT on the table.\nRestart and Quit ask for confirmation.",
                  game.Game().Prompt()->Body());
        game.Host().GetScene().SetApplicationFocus(true);
        game.Frame();
        EXPECT_EQ(SessionOverlay::Paused, game.Game().Session().Overlay()) << "only RESUME ends the pause";
    }
    {
        // Taking the headset off does the same.
        TestGame game;
        ASSERT_TRUE(game.RunUntil(SessionStage::Tutorial, 1.0));
        game.Host().Headset().SetMounted(false);
        EXPECT_EQ(SessionOverlay::Paused, game.Game().Session().Overlay());
        EXPECT_TRUE(game.Game().Clock().IsPaused());
    }
    {
        TestGame game;
        game.Frame();
        // The stage is set by hand, so no battle has to be played to reach the results. With
        // nothing running there, losing focus must neither open an overlay nor stop the clock.
        game.Game().Session().SetStage(SessionStage::Results);
        game.Frame();
        game.Host().GetScene().SetApplicationFocus(false);
        EXPECT_EQ(SessionOverlay::None, game.Game().Session().Overlay());
        EXPECT_FALSE(game.Game().Clock().IsPaused());
    }
}

TEST(GameBootstrap, RecentringHidesThePlacedBoardAndRestartsCalibration)
{
    Log::Capture log;
    TestGame game;
    ASSERT_TRUE(game.RunUntil(SessionStage::Tutorial, 1.0));

    // Without a placed table a recentre changes nothing.
    game.Host().Headset().Recenter();
    // The harness gets to the tutorial without setting a surface, and it is the surface that makes
    // a recentre matter.
    EXPECT_EQ(SessionStage::Tutorial, game.Stage());

    // The board and the UI are shown by hand first; otherwise the checks that they are hidden
    // could pass without the recentre doing anything.
    game.Game().SetSurface(TableSurface());
    game.Game().BoardRoot()->SetActive(true);
    game.Game().Ui().SetVisible(true);
    // Clearing the seam leaves placement to the game's own flow, which the second half of the test
    // needs: Placement must exist after the next frame.
    game.Game().Seams().Placement.UpdatePlacement = nullptr;
    game.Host().Headset().Recenter();
    EXPECT_EQ(SessionStage::Calibrating, game.Stage());
    EXPECT_TRUE(game.Game().Clock().IsPaused());
    EXPECT_FALSE(game.Game().BoardRoot()->ActiveSelf());
    EXPECT_FALSE(game.Game().Ui().RailRoot()->ActiveSelf());
    EXPECT_FALSE(game.Game().Ui().StatusRoot()->ActiveSelf());
    // The count is still one after two recentres, so the first, without a table, did not log this
    // line.
    EXPECT_EQ(1, CountStarting(log.Texts(LogLevel::Info),
                               "[Duskvane] Recenter detected: board hidden, recalibration required"));

    // While calibrating a recentre only starts the placement over.
    game.Frame();
    ASSERT_NE(nullptr, game.Game().Placement());
    // Moves the flow off its Choose stage, so that the return to Choose below can be seen as the
    // work of the recentre.
    game.Game().Placement()->PlacementCommand(Interaction::PlacementAction::Manual, game.Host().Now());
    EXPECT_EQ(Interaction::PlacementStage::Corners, game.Game().Placement()->Stage());
    game.Host().Headset().Recenter();
    EXPECT_EQ(SessionStage::Calibrating, game.Stage());
    EXPECT_EQ(Interaction::PlacementStage::Choose, game.Game().Placement()->Stage());
}

TEST(GameBootstrap, AMatchEndsInResultsWithTheResultsPrompt)
{
    ResourceFixture resources;
    // 40 ticks at 20 a second end the match after about 2 s, well within the 4 s allowed below.
    resources.SetTimeout("last-harbor", 40);
    Log::Capture log;
    GameOptions options;
    options.Product = App::ProductKind::R2;
    options.TutorialDone = true;
    options.Resources = resources.Resources();
    TestGame game(options);
    ASSERT_TRUE(game.RunUntil(SessionStage::Match, 1.0));
    ASSERT_TRUE(game.RunUntil(SessionStage::Results, 4.0));
    game.Frame();

    // The expected text comes from the same function and the same battle, so these checks cover
    // its way to the prompt. The ending is compared with a literal below.
    const auto [title, body] = App::GameBootstrap::ResultsPrompt(game.Game().Sim());
    EXPECT_EQ(title, game.Game().Prompt()->Title());
    EXPECT_EQ(body, game.Game().Prompt()->Body());
    EXPECT_TRUE(body.ends_with(".\nTouch AGAIN on the rail to play another battle.")) << body;
    EXPECT_TRUE(game.Game().Prompt()->Globe()->Node().ActiveSelf())
        << "the harbour globe stands on the results";
    EXPECT_NE(MatchPhase::Running, game.Game().Sim()->Phase());
    const std::vector<std::string> info = log.Texts(LogLevel::Info);
    EXPECT_EQ(1, CountStarting(info, "[Sim] MatchEnded"));
    EXPECT_EQ(1, CountStarting(info, "[Duskvane] Results: " + title + " - "));
}

TEST(GameBootstrap, ResultsPromptsByOutcome)
{
    // Without a battle the outcome falls back to a defeat and the detail before the line break
    // stays empty, but the player is still told how to go on.
    const auto [title, body] = App::GameBootstrap::ResultsPrompt(nullptr);
    EXPECT_EQ("Defeat", title);
    EXPECT_EQ("\nTouch AGAIN on the rail to play another battle.", body);
}

TEST(GameBootstrap, ATutorialThatRunsOutOfTimeStartsAgain)
{
    ResourceFixture resources;
    // The practice runs out after 40 ticks, about 2 s. The 2.5 s run below therefore ends roughly
    // half a second into the next attempt, before that one can time out as well and while its
    // toast is fresh.
    resources.SetTimeout("tutorial-delta", 40);
    GameOptions options;
    options.Resources = resources.Resources();
    TestGame game(options);
    ASSERT_TRUE(game.RunUntil(SessionStage::Tutorial, 1.0));
    game.Frame();
    const int32_t first = game.Game().Session().Generation();
    game.RunFor(2.5);
    EXPECT_EQ(SessionStage::Tutorial, game.Stage());
    EXPECT_GT(game.Game().Session().Generation(), first);
    // The session raises its generation to ask for a new battle, and BuiltGeneration follows once
    // that battle is made. Equal numbers mean that the restart was carried through and not just
    // requested.
    EXPECT_EQ(game.Game().Session().Generation(), game.Game().BuiltGeneration()) << "a fresh battle is built";
    // The wall toast carries the warning for its two seconds.
    const UI::ToastView* toast = game.Game().Ui().Toast();
    ASSERT_NE(nullptr, toast);
    ASSERT_NE(nullptr, toast->Text());
    EXPECT_EQ("Time's up - the practice starts again", toast->Text()->Text());
    EXPECT_TRUE(toast->IsWarning());
    EXPECT_FLOAT_EQ(2.0f, toast->Duration());
}

TEST(GameBootstrap, AGiftGreetsForSixSecondsAndSetsItsScenariosBattle)
{
    ResourceFixture resources;
    GiftFixture gift;
    // The gift must be among the resources before the game is built, since the game reads it from
    // there.
    gift.WriteInto(resources);
    Log::Capture log;
    GameOptions options;
    options.Resources = resources.Resources();
    options.TutorialDone = true;
    TestGame game(options);
    game.Frame();
    EXPECT_EQ("A gift for Ada", game.Game().Prompt()->Title());
    EXPECT_EQ("Happy birthday!\nHold the harbour.\n\nHold your hands in front of you to begin.\nControllers "
              "are not used.",
              game.Game().Prompt()->Body());
    EXPECT_TRUE(game.Game().Prompt()->Globe()->Node().ActiveSelf()) << "the greeting shows the globe";
    // With the frame before it this comes to just under 6 s, so the greeting still holds the
    // stage. The next 0.5 s takes it past the limit, and the hands, tracked long since, are
    // accepted.
    game.RunFor(5.8);
    EXPECT_EQ(SessionStage::AwaitingHands, game.Stage()) << "tracked hands wait for the greeting";
    ASSERT_TRUE(game.RunUntil(SessionStage::Match, 0.5));
    game.Frame();
    ASSERT_NE(nullptr, game.Game().Sim());
    EXPECT_EQ(4242u, game.Game().Sim()->Seed());
    // Both the seed and the difficulty come from the gift: the options set neither, and without a
    // matching gift the match is played at Novice with DefaultSeed.
    EXPECT_EQ(Difficulty::Standard, game.Game().Sim()->Difficulty());
    EXPECT_EQ(1, CountStarting(log.Texts(LogLevel::Info),
                               "[Gift] id=for-ada scenario=harbour-delta seed=4242 difficulty=Standard"));
}

TEST(GameBootstrap, AGiftForAnotherScenarioOrABrokenGiftChangesNothing)
{
    {
        ResourceFixture resources;
        GiftFixture gift;
        // The default product plays harbour-delta, so a gift naming another scenario must not pass
        // its seed or difficulty on to that match.
        gift.ScenarioId = "last-harbor";
        gift.WriteInto(resources);
        GameOptions options;
        options.Resources = resources.Resources();
        options.TutorialDone = true;
        TestGame game(options);
        // 7 s leaves room for a greeting of 6 s before the match starts.
        ASSERT_TRUE(game.RunUntil(SessionStage::Match, 7.0));
        game.Frame();
        EXPECT_EQ(App::GameBootstrap::DefaultSeed, game.Game().Sim()->Seed());
        EXPECT_EQ(Difficulty::Novice, game.Game().Sim()->Difficulty());
    }
    {
        ResourceFixture resources;
        GiftFixture gift;
        // Without its assets the gift no longer agrees with its manifest and is dropped as a
        // whole, with a warning in place of a greeting.
        gift.WriteAssets = false;
        gift.WriteInto(resources);
        Log::Capture log;
        GameOptions options;
        options.Resources = resources.Resources();
        TestGame game(options);
        game.Frame();
        EXPECT_EQ("Show your hands", game.Game().Prompt()->Title());
        EXPECT_FALSE(game.Game().Prompt()->Globe()->Node().ActiveSelf());
        const std::vector<std::string> warnings = log.Texts(LogLevel::Warning);
        EXPECT_EQ(1,
                  CountStarting(warnings, "[Gift] ignored: asset manifest hash mismatch (bundled missing)"));
        // Half a second would be far too short if a greeting of 6 s were still holding the stage.
        EXPECT_TRUE(game.RunUntil(SessionStage::Tutorial, 0.5)) << "no greeting holds the hands";
    }
}

TEST(GameBootstrap, OnlyHandsLostForMoreThanThreeTenthsOpenRecovery)
{
    // The right hand is lost from 1.0 to 1.25, a gap of 0.25 s that stays under the 0.3 s limit,
    // and then for good from 2.0.
    const App::HandScript script = App::HandScript::Parse("duskvane-hands 1\n"
                                                          "0 right tracked tip 0.10 0.85 0.40\n"
                                                          "1.0 right untracked\n"
                                                          "1.25 right tracked tip 0.10 0.85 0.40\n"
                                                          "2.0 right untracked\n");
    ASSERT_TRUE(script.Ok());
    GameOptions options;
    // The options hold only a pointer, so the script is declared before the game and outlives it.
    options.Script = &script;
    TestGame game(options);
    ASSERT_TRUE(game.RunUntil(SessionStage::Tutorial, 0.5));
    // The overlay is checked after each frame, because one that opened and closed again during the
    // short gap would not show at the end.
    while (game.Host().Now() < 1.9)
    {
        game.Frame();
        ASSERT_EQ(SessionOverlay::None, game.Game().Session().Overlay()) << "at " << game.Host().Now();
    }
    // This reaches about 2.2, with the hand lost for 0.2 s. The next 0.2 s brings the loss to
    // about 0.4 s, past the limit.
    game.RunFor(0.3);
    EXPECT_EQ(SessionOverlay::None, game.Game().Session().Overlay());
    game.RunFor(0.2);
    EXPECT_EQ(SessionOverlay::Recovery, game.Game().Session().Overlay());
    EXPECT_EQ("Hand tracking lost", game.Game().Prompt()->Title());
    EXPECT_EQ("Bring your hand back into view.\nThe battle is paused.", game.Game().Prompt()->Body());
}

// A battle that fails to build leaves Sim null and the stage unchanged. The game must neither
// retry on each frame and flood the log nor skip the rest of the frame.
TEST(GameBootstrap, AScenarioThatCannotBeBuiltIsReportedOncePerGenerationAndTheFrameGoesOn)
{
    struct Case
    {
        const char* Name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*Spoil)(const ResourceFixture&);
        std::string Line;
    };
    const Case cases[] = {
        {"fails validation", [](const ResourceFixture& r) { r.SetTimeout("tutorial-delta", 0); },
         "[Duskvane] Scenario tutorial-delta not built: Scenario rejected: "},
        {"missing", [](const ResourceFixture& r) { r.RemoveScenario("tutorial-delta"); },
         "[Duskvane] Missing bundled scenario tutorial-delta"},
    };
    for (const Case& c : cases)
    {
        ResourceFixture resources;
        // The resources are spoiled before the game is built from them.
        c.Spoil(resources);
        Log::Capture log;
        GameOptions options;
        options.Resources = resources.Resources();
        TestGame game(options);
        // The frame's tail reaches the view state every frame, battle or not.
        const auto frames = [&] { return game.Game().ViewTickCount(); };
        ASSERT_TRUE(game.RunUntil(SessionStage::Tutorial, 1.0)) << c.Name;
        const int64_t before = frames();
        game.RunFor(1.0);
        EXPECT_EQ(nullptr, game.Game().Sim()) << c.Name;
        // ViewTickCount grows with the frames, so a frame that returned early after the failed
        // build would leave it short of 70 for the second.
        EXPECT_GE(frames() - before, 70) << c.Name << ": the frame's tail still runs";
        EXPECT_EQ(1, CountStarting(log.Texts(LogLevel::Error), c.Line)) << c.Name;

        // A new generation stands for a new request to build, so one more attempt and one more
        // error are due. The capture is not cleared, which makes the total 2.
        game.Game().Session().SetGeneration(game.Game().Session().Generation() + 1);
        game.RunFor(0.5);
        EXPECT_EQ(2, CountStarting(log.Texts(LogLevel::Error), c.Line))
            << c.Name << ": once more for the new generation";
    }
}

TEST(GameBootstrap, TheSmallerProductCalibratesAndPlaysTheR2Tutorial)
{
    Log::Capture log;
    GameOptions options;
    options.Product = App::ProductKind::R2;
    TestGame game(options);
    int placements = 0;
    // Replaces whatever the harness put in this seam with a counter. The tutorial is still reached
    // and the count stays 0, so R2 calibrates by another way.
    game.Game().Seams().Placement.UpdatePlacement = [&] { ++placements; };
    ASSERT_TRUE(game.RunUntil(SessionStage::Tutorial, 1.0));
    game.Frame();
    EXPECT_EQ(0, placements) << "the four-corner placement is the default product's";
    ASSERT_NE(nullptr, game.Game().Sim());
    EXPECT_EQ("tutorial-capture", game.Game().Sim()->Scenario()->Id);
    EXPECT_NE(nullptr, game.Game().Tutorial());
    EXPECT_EQ(1, CountStarting(log.Texts(LogLevel::Info),
                               "[Product] r2 flatten=off keys=off palm=off scenarios=r2 deck=off rules=r2"));
}

TEST(GameBootstrap, ReleaseBuildsHonourTheTutorialPreferenceAndDebugBuildsDoNot)
{
    for (const bool debug : {false, true})
    {
        GameOptions options;
        options.DebugBuild = debug;
        TestGame game(options);
        // Set after construction but before the first frame, so the game has to read the
        // preference when it picks the stage, not when it is built.
        game.Preferences().SetInt(App::GameBootstrap::TutorialDonePref, 1);
        ASSERT_TRUE(game.RunUntil(debug ? SessionStage::Tutorial : SessionStage::Match, 1.0)) << debug;
        EXPECT_EQ(debug, game.Game().Perf() != nullptr) << "the probe runs in debug builds only";
    }
}

TEST(GameBootstrap, DevMoveAndTheSinkNeedABattle)
{
    TestGame game;
    // Without a battle the game answers by itself, and even a null command gets MatchOver. Once a
    // battle is bound, the same null command reaches it and comes back as MalformedCommand.
    EXPECT_EQ(RejectReason::MatchOver, game.Game().DevMove(1, 1000, 1000));
    EXPECT_EQ(RejectReason::MatchOver, game.Game().Sink().Submit(nullptr));
    ASSERT_TRUE(game.RunUntil(SessionStage::Tutorial, 1.0));
    game.Frame();
    const ISimulationView& battle = *game.Game().Sim();
    // Zero stands for no unit found. The assertion after the loop stops the test before a move
    // could be sent to nobody.
    int32_t unit = 0;
    for (int32_t i = 0; i < battle.EntityCount(); ++i)
    {
        const EntityView entity = battle.GetEntityByIndex(i);
        if (entity.Side == Side::Player && Catalog::IsUnit(entity.Type))
        {
            unit = entity.Id;
            break;
        }
    }
    ASSERT_NE(0, unit);
    EXPECT_EQ(RejectReason::None, game.Game().DevMove(unit, 5000, 5000));
    EXPECT_EQ(RejectReason::MalformedCommand, game.Game().Sink().Submit(nullptr))
        << "the bound battle answers";
}

} // namespace
} // namespace Duskvane::Tests

namespace Duskvane::Tests
{
namespace
{

// The units are all sent to the relay, and the battle is left to run until the capture completes
// the tutorial. Release runs first and stores 1, so the 0 expected from the debug run also relies
// on each TestGame having preferences of its own.
TEST(GameBootstrap, ACapturedRelayCompletesTheTutorialAndOnlyReleaseBuildsRememberIt)
{
    for (const bool debug : {false, true})
    {
        GameOptions options;
        options.Product = App::ProductKind::R2;
        options.DebugBuild = debug;
        TestGame game(options);
        ASSERT_TRUE(game.RunUntil(SessionStage::Tutorial, 1.0));
        game.Frame();
        const ISimulationView& battle = *game.Game().Sim();
        const LogicalPoint relay = battle.Scenario()->Relay;
        for (int32_t i = 0; i < battle.EntityCount(); ++i)
        {
            const EntityView entity = battle.GetEntityByIndex(i);
            // Entities of the other side, and those the catalog does not count as units, are
            // passed over, since an order to them need not be accepted and the assertion would
            // stop the test.
            if (entity.Side == Side::Player && Catalog::IsUnit(entity.Type))
            {
                ASSERT_EQ(RejectReason::None, game.Game().DevMove(entity.Id, relay.X, relay.Z));
            }
        }
        // Frames of 0.25 s make exactly 5 ticks due, the most one frame runs, so the battle goes
        // as fast as it can without falling behind. The loop gives up after 400 * 0.25 = 100 s of
        // game time.
        for (int i = 0; i < 400 && game.Stage() == SessionStage::Tutorial; ++i)
        {
            game.Frame(0.25f);
        }
        ASSERT_EQ(SessionStage::TutorialComplete, game.Stage()) << debug;
        game.Frame();
        EXPECT_EQ("Objective complete!", game.Game().Prompt()->Title());
        EXPECT_EQ(
            "Relay captured.\nTouch PLAY on the rail to start the battle,\nor RESTART to practise again.",
            game.Game().Prompt()->Body());
        EXPECT_EQ(debug ? 0 : 1, game.Preferences().GetInt(App::GameBootstrap::TutorialDonePref, 0))
            << (debug ? "debug builds never store it" : "release builds store it at once");
    }
}

TEST(GameBootstrap, ADebugBuildOffersTheTapCheckOnTheCompletedTutorialOnly)
{
    GameOptions options;
    options.Product = App::ProductKind::R2;
    options.DebugBuild = true;
    options.AcceptCalibration = false;
    TestGame game(options);
    ASSERT_TRUE(game.RunUntil(SessionStage::Calibrating, 1.0));
    // A real table is applied here instead of letting the harness accept calibration, because the
    // rings of the check are drawn on the placed board.
    game.Game().ApplyCalibration(SolvedTable(1.0, 0.6));
    ASSERT_TRUE(game.RunUntil(SessionStage::Tutorial, 1.0));
    // The check already exists while the tutorial runs and is merely hidden, so the pointer can be
    // fetched early and used again after completion.
    App::ContactCheck* check = game.Game().Check();
    ASSERT_NE(nullptr, check);
    game.Frame();
    EXPECT_FALSE(check->Ring(0).Visible()) << "hidden while the tutorial runs";

    const ISimulationView& battle = *game.Game().Sim();
    const LogicalPoint relay = battle.Scenario()->Relay;
    for (int32_t i = 0; i < battle.EntityCount(); ++i)
    {
        const EntityView entity = battle.GetEntityByIndex(i);
        if (entity.Side == Side::Player && Catalog::IsUnit(entity.Type))
        {
            ASSERT_EQ(RejectReason::None, game.Game().DevMove(entity.Id, relay.X, relay.Z));
        }
    }
    for (int i = 0; i < 400 && game.Stage() == SessionStage::Tutorial; ++i)
    {
        game.Frame(0.25f);
    }
    ASSERT_EQ(SessionStage::TutorialComplete, game.Stage());
    game.Frame();
    EXPECT_TRUE(check->Ring(0).Visible()) << "its rings glow on the board";
    EXPECT_EQ("Relay captured.\nTouch PLAY on the rail to start the battle,\nor RESTART to practise again."
              "\n(Test build) Optional: touch each glowing dot 3 times.",
              game.Game().Prompt()->Body());

    // Finished, the prompt no longer mentions it.
    check->Finish();
    // Two frames pass before the prompt is read, so the result does not depend on whether the
    // check or the prompt is updated first within a frame.
    game.Frame();
    game.Frame();
    EXPECT_EQ("Relay captured.\nTouch PLAY on the rail to start the battle,\nor RESTART to practise again.",
              game.Game().Prompt()->Body());
}

} // namespace
} // namespace Duskvane::Tests

namespace Duskvane::Tests
{
namespace
{

TEST(GameBootstrap, DestroyDropsTheHeadsetSubscriptionsAndThePlacementPieces)
{
    GameOptions options;
    options.AcceptCalibration = false;
    TestGame game(options);
    ASSERT_TRUE(game.RunUntil(SessionStage::Calibrating, 0.5));
    // The placement panel has to exist before the destroy, or the search for its node below would
    // prove nothing.
    game.Frame();
    ASSERT_NE(nullptr, game.Game().PlacementPanel());
    Platform::HeadsetDisplay& display = *game.Host().Headset().Display();
    // The display may have other subscribers, so the count is compared with this value less one
    // and not with zero.
    const int32_t subscribed = display.RecenteredSubscriberCount();
    EXPECT_GE(subscribed, 1);
    // The game object must not be used from here on. The host, its scene and the headset live on,
    // which is why the next frame and the subscriber count still work.
    game.Host().GetScene().Destroy(&game.Game());
    game.Frame();
    EXPECT_EQ(subscribed - 1, display.RecenteredSubscriberCount());
    // The panel's node is a root of the scene and not a child of the game, so destroying the game
    // does not take it along by hierarchy; it has to be removed explicitly.
    for (int32_t i = 0; i < game.Host().GetScene().RootCount(); ++i)
    {
        EXPECT_NE("PlacementView", game.Host().GetScene().GetRoot(i)->Name())
            << "the placement panel goes with it";
    }
    // Sent after the destroy on purpose: a mount handler still subscribed would be called on an
    // object that no longer exists.
    game.Host().Headset().SetMounted(false); // nobody listens any more
}

} // namespace
} // namespace Duskvane::Tests
