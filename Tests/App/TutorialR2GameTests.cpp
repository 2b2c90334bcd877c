// The smaller product's tutorial played from its first card to the practice-complete prompt in
// the headless game: a real placement, the right fingertip posed frame by frame through the
// simulated hand tracking, every step done the way its card asks.

#include "AppTestSupport.h"

#include "App/HandScriptPlayer.h"
#include "App/PromptPanel.h"
#include "App/TutorialBeacon.h"
#include "Interaction/Command/CommandInterpreter.h"
#include "Interaction/Command/IViewProjection.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Interaction/Rail/RailLayout.h"
#include "Platform/Services/Log.h"
#include "Platform/Text/TextLabel.h"
#include "Platform/XR/HeadsetRuntime.h"
#include "UI/HudView.h"
#include "UI/TutorialCardView.h"
#include "View/ViewTransition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Interaction::Vec3d;

// The r2 tutorial on a 1 m x 0.6 m table, with the right fingertip where the test puts it.
class R2Tutorial
{
public:
    R2Tutorial() : _game(Options()) {}

    // Waits for the calibration stage, hands over the solved table and waits for the tutorial with
    // its simulation. False means a stage was not reached within a second or there is no tutorial
    // script. The other helpers read the table, script and simulation without checking them, so
    // this must succeed first.
    bool Start()
    {
        if (!RunUntil([this] { return _game.Stage() == SessionStage::Calibrating; }, 1.0))
        {
            return false;
        }
        Game().ApplyCalibration(SolvedTable(1.0, 0.6));
        return RunUntil([this] { return _game.Stage() == SessionStage::Tutorial && Game().Sim() != nullptr; },
                        1.0) &&
               Game().Tutorial() != nullptr;
    }

    App::GameBootstrap& Game() noexcept { return _game.Game(); }
    const TutorialScript& Script() { return *Game().Tutorial(); }

    // Poses the hand before the game's frame, so that frame already sees the fingertip at _tip.
    // Whatever moves the finger sets _tip and then runs frames through here; the hand stays
    // tracked throughout.
    void Frame()
    {
        App::HandKey key;
        key.Tracked = true;
        key.Joints = App::HandScript::PointingHand(App::ScriptHand::Right, {_tip.X, _tip.Y, _tip.Z});
        key.Radius = 0.008;
        App::HandScriptPlayer::Pose(_game.Host().Headset().Hands(), App::ScriptHand::Right, key);
        _game.Frame();
    }
    void RunFor(double seconds)
    {
        const double until = _game.Host().Now() + seconds;
        while (_game.Host().Now() + 1e-9 < until)
        {
            Frame();
        }
    }
    template <typename Done>
    bool RunUntil(Done done, double seconds)
    {
        const double until = _game.Host().Now() + seconds;
        // The condition is tested before the first frame, so nothing runs if it already holds, and
        // again after the loop, so a last frame that meets it at the time limit still counts.
        while (!done() && _game.Host().Now() < until)
        {
            Frame();
        }
        return done();
    }

    // The fingertip hovers 5 cm over the point, comes down onto the table, stays `seconds`
    // and lifts again.
    void Press(const Vec3d& at, double seconds)
    {
        const Vec3d up = at + Table().N() * 0.05;
        const Vec3d down = at + Table().N() * 0.004;
        // The finger first rests over the point, so the sideways jump from its last place happens
        // in the air and not along the table.
        _tip = up;
        RunFor(0.25);
        // Three frames of descent, at 34.7, 19.3 and 4 mm above the table. The last height is
        // under the 8 mm radius set in Frame, so the fingertip reaches the surface while its
        // centre is still above it.
        for (int i = 1; i <= 3; ++i)
        {
            _tip = up + (down - up) * (i / 3.0);
            Frame();
        }
        RunFor(seconds);
        _tip = up;
        // Time in the air keeps this press apart from the next one.
        RunFor(0.3);
    }
    void Tap(LogicalPoint point) { Press(OnTable(point), 0.12); }
    // Presses a key of the rail's current page for `seconds`.
    void PressRailKey(Interaction::RailButtonId id, double seconds)
    {
        const Interaction::RailLayout& rail = *Game().Interpreter()->Rail();
        Interaction::RailButtonLayout key;
        // The key has to be on the page now showing. ASSERT leaves only this helper, so a missing
        // key records a failure and the calling test goes on without the press.
        ASSERT_TRUE(rail.TryGetButton(Game().Interpreter()->Page(), id, key)) << static_cast<int>(id);
        Press(Table().FromTable(key.Center().U, key.Center().V, 0.0), seconds);
    }
    // Holds the raise/flatten key until its ring has filled, then lets go.
    void HoldModeKey()
    {
        // The hold time is taken from the live tuning with 0.3 s to spare, so a changed setting
        // still fills the ring.
        PressRailKey(Interaction::RailButtonId::ModeToggle,
                     Game().Interpreter()->Tuning().ToggleHoldSeconds + 0.3);
    }

    // Where the current view draws a map point on the table.
    Vec3d OnTable(LogicalPoint point)
    {
        // The projection in use places the point, so the same call works flat and raised; height 0
        // keeps the press on the table's surface.
        return Table().FromTable(Game().Interpreter()->Projection()->SimToTable(point, 0.0), 0.0);
    }
    LogicalPoint UnitPosition()
    {
        EntityView unit;
        // Takes the first player Skimmer, at its position right now. Finding none records a
        // failure and returns a default point, so the test carries on to its next assertion.
        for (int32_t i = 0; i < Game().Sim()->EntityCount(); ++i)
        {
            const EntityView e = Game().Sim()->GetEntityByIndex(i);
            if (e.Side == Side::Player && e.Type == EntityType::Skimmer)
            {
                return e.Position;
            }
        }
        ADD_FAILURE() << "no player Skimmer";
        return {};
    }
    bool UnitSelected()
    {
        for (int32_t i = 0; i < Game().Interpreter()->SelectionCount(); ++i)
        {
            const int32_t id = Game().Interpreter()->GetSelectedId(i);
            EntityView e;
            if (Game().Sim()->TryGetEntity(id, e) && e.Type == EntityType::Skimmer)
            {
                return true;
            }
        }
        return false;
    }
    // No value means no card is on show, which keeps a hidden card apart from one with empty text.
    std::optional<std::string> Card()
    {
        const UI::TutorialCardView* card = Game().Ui().Card();
        if (card == nullptr || !card->IsVisible() || card->Text() == nullptr)
        {
            return std::nullopt;
        }
        return card->Text()->Text();
    }

private:
    // No hand script and no automatic acceptance of the table: Start applies the calibration and
    // Frame moves the hand, so nothing else should drive either.
    static GameOptions Options()
    {
        GameOptions options;
        options.Product = App::ProductKind::R2;
        options.Script = nullptr;
        options.AcceptCalibration = false;
        options.DebugBuild = true;
        return options;
    }
    const Interaction::TableFrame& Table() { return *Game().Surface()->Frame(); }

    TestGame _game;
    Vec3d _tip{0.1, 1.05, 0.2};
};

TEST(TutorialR2Game, EveryStepIsPlayedAsItsCardAsksUntilThePracticeIsComplete)
{
    R2Tutorial game;
    ASSERT_TRUE(game.Start());
    // Opened after Start, so the step list compared at the end begins with the first change of
    // step made by a tap.
    Platform::Log::Capture log;
    game.RunFor(0.2);
    EXPECT_EQ(TutorialStep::SelectUnit, game.Script().Step());
    EXPECT_EQ("Tap the glowing ring under your Skimmer.", game.Card());
    EXPECT_FALSE(game.Game().Beacon()->Visible()) << "nothing to mark before the unit is chosen";

    game.Tap(game.UnitPosition());
    ASSERT_EQ(TutorialStep::MoveToBeacon, game.Script().Step());
    EXPECT_EQ("Now tap the marked spot on the table to send it there.", game.Card());
    EXPECT_TRUE(game.Game().Beacon()->Visible());

    game.Tap(game.Script().HighlightPoint());
    ASSERT_EQ(TutorialStep::RaiseWhileMoving, game.Script().Step());
    EXPECT_EQ("While it moves, hold RAISE until the ring fills, then let go.", game.Card());
    EXPECT_FALSE(game.Game().Beacon()->Visible()) << "the rail's key is marked instead";

    // HoldModeKey returns with the finger lifted; the wait after it gives the board time to finish
    // rising.
    game.HoldModeKey();
    ASSERT_TRUE(game.RunUntil([&] { return game.Script().Step() == TutorialStep::CommandInRaised; }, 3.0))
        << "view state " << static_cast<int>(game.Game().View().State());
    EXPECT_EQ("Same battle, raised. Tap its ring on the table, then the new marked spot.", game.Card());
    EXPECT_TRUE(game.Game().Beacon()->Visible()) << "the second spot";

    // The order still standing from the flat board does not count; raising keeps the selection,
    // so the new spot alone sends it on.
    game.RunFor(0.5);
    ASSERT_EQ(TutorialStep::CommandInRaised, game.Script().Step());
    ASSERT_TRUE(game.UnitSelected());
    // HighlightPoint now gives the second spot, and Tap maps it through the raised view's
    // projection.
    game.Tap(game.Script().HighlightPoint());
    ASSERT_EQ(TutorialStep::Flatten, game.Script().Step());
    EXPECT_EQ("Hold the button again to flatten the board.", game.Card());
    EXPECT_FALSE(game.Game().Beacon()->Visible());

    game.HoldModeKey();
    ASSERT_TRUE(game.RunUntil([&] { return game.Script().Step() == TutorialStep::CaptureRelay; }, 3.0));
    EXPECT_EQ(View::ViewState::Surface, game.Game().View().State()) << "only a settled flat board counts";
    ASSERT_TRUE(game.UnitSelected());
    EXPECT_EQ("Tap the relay to send it there, and hold it for 3 seconds.", game.Card());
    EXPECT_TRUE(game.Game().Beacon()->Visible()) << "the relay is marked";

    // With the selection cleared the card asks for the unit first.
    game.PressRailKey(Interaction::RailButtonId::Clear, 0.12);
    ASSERT_FALSE(game.UnitSelected());
    EXPECT_EQ("Tap the ring under your Skimmer, then the relay.", game.Card());
    game.Tap(game.UnitPosition());
    ASSERT_TRUE(game.UnitSelected());
    EXPECT_EQ("Tap the relay to send it there, and hold it for 3 seconds.", game.Card());
    game.Tap(game.Script().RelayPoint());
    // Covers the drive and the three-second hold. The wait ends as soon as the stage changes, so
    // the 120 s is only a ceiling.
    ASSERT_TRUE(
        game.RunUntil([&] { return game.Game().Session().Stage() == SessionStage::TutorialComplete; }, 120.0))
        << "the Skimmer reaches the relay and holds it";
    game.RunFor(0.1);

    EXPECT_EQ(MatchResult::PlayerWonRelay, game.Game().Sim()->Result());
    EXPECT_TRUE(game.Script().IsComplete());
    EXPECT_FALSE(game.Script().CompletedEarly());
    EXPECT_EQ("Relay captured! Objective complete.", game.Script().Prompt());
    EXPECT_EQ(std::nullopt, game.Card()) << "the card gives way to the done prompt";
    EXPECT_FALSE(game.Game().Beacon()->Visible());
    ASSERT_NE(nullptr, game.Game().Prompt());
    EXPECT_TRUE(game.Game().Prompt()->Visible());
    EXPECT_EQ("Objective complete!", game.Game().Prompt()->Title());
    // Only the opening is pinned, so more text may follow it; the whole body is printed if the
    // match fails.
    EXPECT_TRUE(game.Game().Prompt()->Body().starts_with(
        "Relay captured.\nTouch PLAY on the rail to start the battle,\nor RESTART to practise again."))
        << game.Game().Prompt()->Body();
    EXPECT_EQ("Practice complete - touch PLAY", game.Game().Ui().Hud()->ObjectiveText()->Text());
    EXPECT_TRUE(game.Game().Session().TutorialDone());

    const std::vector<std::string> lines = log.Texts(Platform::LogLevel::Info);
    std::vector<std::string> steps;
    // Keeps the step lines alone; comparing the whole list then makes a repeated, missing or
    // swapped step fail.
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(steps),
                 [](const std::string& line) { return line.starts_with("[Tutorial] step "); });
    EXPECT_EQ((std::vector<std::string>{"[Tutorial] step MoveToBeacon", "[Tutorial] step RaiseWhileMoving",
                                        "[Tutorial] step CommandInRaised", "[Tutorial] step Flatten",
                                        "[Tutorial] step CaptureRelay", "[Tutorial] step Complete"}),
              steps);
}

TEST(TutorialR2Game, SendingTheUnitStraightToTheRelayEndsThePracticeEarly)
{
    R2Tutorial game;
    ASSERT_TRUE(game.Start());
    game.Tap(game.UnitPosition());
    ASSERT_EQ(TutorialStep::MoveToBeacon, game.Script().Step());
    // The relay instead of the marked spot: the order still counts as the first one.
    game.Tap(game.Script().RelayPoint());
    ASSERT_EQ(TutorialStep::RaiseWhileMoving, game.Script().Step());
    // RAISE is not held at any point here: the unit drives on to the relay while the script still
    // waits at that step.
    ASSERT_TRUE(game.RunUntil([&] { return game.Game().Session().Stage() == SessionStage::TutorialComplete; },
                              120.0));
    game.RunFor(0.1);

    EXPECT_TRUE(game.Script().IsComplete());
    EXPECT_TRUE(game.Script().CompletedEarly());
    // Selecting the unit and giving the first order were done by tapping, and the capture by
    // arriving, which leaves three of the six steps.
    EXPECT_EQ(3, game.Script().StepsSkipped()) << "raise, command raised and flatten";
    EXPECT_EQ("Relay captured! (You can practise raising any time.)", game.Script().Prompt());
    EXPECT_EQ("Objective complete!", game.Game().Prompt()->Title());
    EXPECT_TRUE(game.Game().Session().TutorialDone());
}

} // namespace
} // namespace Duskvane::Tests
