#include "Session/TutorialScript.h"

#include "Contracts/EntityView.h"
#include "Contracts/GameCommand.h"
#include "Contracts/ISimulation.h"
#include "Contracts/ScenarioDef.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Content/ScenarioLoader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane
{
namespace
{

// The marked spots the game fixes for every r2 tutorial.
constexpr LogicalPoint FirstBeacon{20000, 3500};
constexpr LogicalPoint SecondBeacon{5000, 4500};
constexpr LogicalPoint Relay{14250, 14000};

TutorialScript NewScript()
{
    return TutorialScript(FirstBeacon, SecondBeacon, Relay);
}

// A script moved on to the given step without observing anything.
TutorialScript ScriptAt(TutorialStep step)
{
    TutorialScript script = NewScript();
    while (script.Step() != step)
    {
        script.Advance();
    }
    return script;
}

TutorialObservation WithOrder(std::optional<std::string> orderId, bool raised = false)
{
    TutorialObservation observation;
    observation.UnitAlive = true;
    observation.UnitSelected = true;
    observation.UnitOrderCommandId = std::move(orderId);
    observation.ViewRaised = raised;
    return observation;
}

// --- Prompts, highlights and points -----------------------------------------------------------

struct StepCase
{
    TutorialStep Step;
    std::string_view Prompt;
    TutorialHighlight Highlight;
    LogicalPoint Point;
    // The card text while the unit is not selected.
    std::string_view UnselectedPrompt;
    bool NeedsReselect;
};

TEST(TutorialScript, EachStepShowsItsPromptHighlightAndPoint)
{
    const std::vector<StepCase> cases = {
        {TutorialStep::SelectUnit, "Tap the glowing ring under your Skimmer.", TutorialHighlight::UnitMarker,
         Relay, "Tap the glowing ring under your Skimmer.", false},
        {TutorialStep::MoveToBeacon, "Now tap the marked spot on the table to send it there.",
         TutorialHighlight::GroundPoint, FirstBeacon,
         "Tap the ring under your Skimmer again, then the marked spot.", true},
        {TutorialStep::RaiseWhileMoving, "While it moves, hold RAISE until the ring fills, then let go.",
         TutorialHighlight::ModeButton, Relay,
         "While it moves, hold RAISE until the ring fills, then let go.", false},
        {TutorialStep::CommandInRaised,
         "Same battle, raised. Tap its ring on the table, then the new marked spot.",
         TutorialHighlight::GroundPoint, SecondBeacon,
         "Same battle, raised. Tap its ring on the table, then the new marked spot.", false},
        {TutorialStep::Flatten, "Hold the button again to flatten the board.", TutorialHighlight::ModeButton,
         Relay, "Hold the button again to flatten the board.", false},
        {TutorialStep::CaptureRelay, "Tap the relay to send it there, and hold it for 3 seconds.",
         TutorialHighlight::Relay, Relay, "Tap the ring under your Skimmer, then the relay.", true},
        {TutorialStep::Complete, "Relay captured! Objective complete.", TutorialHighlight::None, Relay,
         "Relay captured! Objective complete.", false},
    };
    for (const StepCase& c : cases)
    {
        SCOPED_TRACE(ToString(c.Step));
        const TutorialScript script = ScriptAt(c.Step);
        EXPECT_EQ(script.Prompt(), c.Prompt);
        EXPECT_EQ(script.PromptFor(true), c.Prompt);
        EXPECT_EQ(script.PromptFor(false), c.UnselectedPrompt);
        EXPECT_EQ(script.NeedsReselect(true), false);
        EXPECT_EQ(script.NeedsReselect(false), c.NeedsReselect);
        EXPECT_EQ(script.Highlight(), c.Highlight);
        EXPECT_EQ(script.HighlightPoint(), c.Point);
        EXPECT_EQ(script.IsComplete(), c.Step == TutorialStep::Complete);
    }
}

TEST(TutorialScript, AdvanceRaisesOneStepAndStopsAtComplete)
{
    TutorialScript script = NewScript();
    for (int step = 1; step < TutorialStepCount; ++step)
    {
        EXPECT_TRUE(script.Advance());
        EXPECT_EQ(script.Step(), static_cast<TutorialStep>(step));
    }
    EXPECT_FALSE(script.Advance());
    EXPECT_EQ(script.Step(), TutorialStep::Complete);
    EXPECT_EQ(ToString(static_cast<TutorialStep>(7)), "7");
}

// --- Advancing --------------------------------------------------------------------------------

TEST(TutorialScript, SelectingTheLiveUnitStartsTheTutorial)
{
    TutorialScript script = NewScript();
    TutorialObservation observation;
    observation.UnitSelected = true; // a unit that no longer exists cannot be selected into the drill
    EXPECT_FALSE(script.Observe(observation));
    observation.UnitAlive = true;
    observation.UnitSelected = false;
    EXPECT_FALSE(script.Observe(observation));
    observation.UnitSelected = true;
    EXPECT_TRUE(script.Observe(observation));
    EXPECT_EQ(script.Step(), TutorialStep::MoveToBeacon);
    // Selecting it again is not an order.
    EXPECT_FALSE(script.Observe(observation));
    EXPECT_EQ(script.Step(), TutorialStep::MoveToBeacon);
}

TEST(TutorialScript, AnyPresentOrderIdCompletesTheFirstMoveEvenAnEmptyOne)
{
    TutorialScript script = ScriptAt(TutorialStep::MoveToBeacon);
    EXPECT_FALSE(script.Observe(WithOrder(std::nullopt)));
    EXPECT_TRUE(script.Observe(WithOrder(std::string())));
    EXPECT_EQ(script.Step(), TutorialStep::RaiseWhileMoving);
}

TEST(TutorialScript, TheRaisedCommandMustBeANewOrderGivenWhileRaised)
{
    TutorialScript script = ScriptAt(TutorialStep::MoveToBeacon);
    ASSERT_TRUE(script.Observe(WithOrder("p-1")));
    EXPECT_FALSE(script.Observe(WithOrder("p-1", false))); // not raised yet
    ASSERT_TRUE(script.Observe(WithOrder("p-1", true)));
    ASSERT_EQ(script.Step(), TutorialStep::CommandInRaised);

    EXPECT_FALSE(script.Observe(WithOrder("p-1", true)));        // the first order still stands
    EXPECT_FALSE(script.Observe(WithOrder(std::nullopt, true))); // the unit arrived and idles
    EXPECT_FALSE(script.Observe(WithOrder("p-2", false)));       // a new order, but flat
    EXPECT_EQ(script.Step(), TutorialStep::CommandInRaised);
    EXPECT_TRUE(script.Observe(WithOrder("p-2", true)));
    EXPECT_EQ(script.Step(), TutorialStep::Flatten);

    TutorialObservation flat = WithOrder("p-2");
    EXPECT_FALSE(script.Observe(flat));
    flat.ViewSurface = true;
    EXPECT_TRUE(script.Observe(flat));
    EXPECT_EQ(script.Step(), TutorialStep::CaptureRelay);
    // Only the capture ends the last step.
    EXPECT_FALSE(script.Observe(WithOrder("p-3", true)));
    EXPECT_EQ(script.Step(), TutorialStep::CaptureRelay);
}

TEST(TutorialScript, ARelayCaptureCompletesFromAnyStep)
{
    for (int value = 0; value < static_cast<int>(TutorialStep::Complete); ++value)
    {
        const auto step = static_cast<TutorialStep>(value);
        SCOPED_TRACE(ToString(step));
        TutorialScript script = ScriptAt(step);
        TutorialObservation captured;
        captured.RelayCaptured = true;
        EXPECT_TRUE(script.Observe(captured));
        EXPECT_TRUE(script.IsComplete());
        const bool early = step != TutorialStep::CaptureRelay;
        EXPECT_EQ(script.CompletedEarly(), early);
        EXPECT_EQ(script.StepsSkipped(), 5 - value);
        EXPECT_EQ(script.Prompt(), early ? "Relay captured! (You can practise raising any time.)"
                                         : "Relay captured! Objective complete.");
        EXPECT_EQ(script.Highlight(), TutorialHighlight::None);
        EXPECT_EQ(script.HighlightPoint(), Relay);
    }
}

TEST(TutorialScript, OnceCompleteNothingMovesIt)
{
    TutorialScript script = ScriptAt(TutorialStep::CaptureRelay);
    TutorialObservation captured;
    captured.RelayCaptured = true;
    ASSERT_TRUE(script.Observe(captured));
    TutorialObservation everything = WithOrder("p-9", true);
    everything.ViewSurface = true;
    everything.RelayCaptured = true;
    EXPECT_FALSE(script.Observe(everything));
    EXPECT_FALSE(script.Observe(TutorialObservation{}));
    EXPECT_FALSE(script.CompletedEarly());
    EXPECT_EQ(script.StepsSkipped(), 0);
}

// --- The tutorial played on its own map -------------------------------------------------------

std::shared_ptr<const ScenarioDef> LoadPacked(std::string_view id)
{
    const std::string path =
        std::string(DUSKVANE_SOURCE_DIR) + "/Resources/Scenarios/" + std::string(id) + ".json";
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        throw std::runtime_error("missing scenario file " + path);
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ScenarioLoader::LoadOrThrow(std::string_view(bytes));
}

// One tutorial battle as the game runs it: a tick per frame, the script observing after every
// tick, and the player's touches standing in as scripted commands and view flags.
class CaptureTutorial : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _scenario = LoadPacked("tutorial-capture");
        _battle = Simulation::Create(_scenario, 1, Difficulty::Novice);
        _view = _battle.get();
        // The tutorial unit is the first Skimmer of the player.
        for (int32_t i = 0; i < _view->EntityCount(); ++i)
        {
            const EntityView e = _view->GetEntityByIndex(i);
            if (e.Side == Side::Player && e.Type == EntityType::Skimmer)
            {
                _unitId = e.Id;
                break;
            }
        }
        ASSERT_NE(_unitId, 0) << "tutorial-capture gives the player no Skimmer";
        _script = std::make_unique<TutorialScript>(FirstBeacon, SecondBeacon, _scenario->Relay);
    }

    // The player sends the tutorial unit somewhere; the answer of the submission.
    RejectReason SendUnit(LogicalPoint destination)
    {
        const int32_t ids[] = {_unitId};
        const std::string id = "p-" + std::to_string(++_sequence);
        return _battle->Submit(
            GameCommand::Move(id, Issuer::Player, _sequence, _view->Tick(), ids, destination));
    }

    // The game's frame order: the player's input (already submitted), the script's
    // observation, then a tick of the battle. True when the script advanced.
    bool Frame()
    {
        TutorialObservation observation;
        EntityView unit;
        if (_view->TryGetEntity(_unitId, unit))
        {
            observation.UnitAlive = true;
            observation.UnitOrderCommandId = unit.OrderCommandId;
        }
        observation.UnitSelected = Selected;
        observation.ViewRaised = Raised;
        observation.ViewSurface = !Raised;
        observation.RelayCaptured = _view->Result() == MatchResult::PlayerWonRelay;
        const bool advanced = _script->Observe(observation);
        _battle->Step();
        return advanced;
    }

    // Frames until the script advances, at most `limit`; the frames it took, or -1.
    int FramesUntilAdvance(int limit)
    {
        for (int frame = 1; frame <= limit; ++frame)
        {
            if (Frame())
            {
                return frame;
            }
        }
        return -1;
    }

    EntityView Unit() const
    {
        EntityView unit;
        EXPECT_TRUE(_view->TryGetEntity(_unitId, unit));
        return unit;
    }

    // Frames until the unit stands idle, at most `limit`; none of them may advance the script.
    void RunUntilIdle(int limit)
    {
        for (int frame = 0; frame < limit; ++frame)
        {
            ASSERT_FALSE(Frame()) << "step " << ToString(_script->Step());
            if (Unit().Order == OrderKind::Idle)
            {
                return;
            }
        }
        FAIL() << "the unit is still moving after " << limit << " frames";
    }

    TutorialScript& Script() { return *_script; }

    // What the interpreter and the view report this frame.
    bool Selected = false;
    bool Raised = false;

    std::shared_ptr<const ScenarioDef> _scenario;
    std::unique_ptr<Simulation> _battle;
    ISimulation* _view = nullptr;
    std::unique_ptr<TutorialScript> _script;
    int32_t _unitId = 0;
    int32_t _sequence = 0;
};

TEST_F(CaptureTutorial, EveryStepIsPlayedThroughToTheCapture)
{
    TutorialScript& script = *_script;
    EXPECT_EQ(script.Prompt(), "Tap the glowing ring under your Skimmer.");
    EXPECT_EQ(script.Highlight(), TutorialHighlight::UnitMarker);
    EXPECT_EQ(FramesUntilAdvance(5), -1);

    // Tap the ring under the Skimmer.
    Selected = true;
    ASSERT_EQ(FramesUntilAdvance(1), 1);
    ASSERT_EQ(script.Step(), TutorialStep::MoveToBeacon);
    EXPECT_EQ(script.Prompt(), "Now tap the marked spot on the table to send it there.");
    EXPECT_EQ(script.Highlight(), TutorialHighlight::GroundPoint);
    EXPECT_EQ(script.HighlightPoint(), FirstBeacon);

    // Tap the first marked spot: the order runs at the end of this frame and shows in the next.
    ASSERT_EQ(SendUnit(FirstBeacon), RejectReason::None);
    ASSERT_EQ(FramesUntilAdvance(3), 2);
    ASSERT_EQ(script.Step(), TutorialStep::RaiseWhileMoving);
    EXPECT_EQ(script.Prompt(), "While it moves, hold RAISE until the ring fills, then let go.");
    EXPECT_EQ(script.Highlight(), TutorialHighlight::ModeButton);

    // Hold RAISE for a second while the Skimmer is under way: the run is long enough for it.
    EXPECT_EQ(FramesUntilAdvance(20), -1);
    Raised = true;
    ASSERT_EQ(FramesUntilAdvance(1), 1);
    ASSERT_EQ(script.Step(), TutorialStep::CommandInRaised);
    {
        const EntityView unit = Unit();
        EXPECT_EQ(unit.Order, OrderKind::Move) << "the Skimmer should still be moving when raised";
        EXPECT_EQ(unit.OrderCommandId, std::optional<std::string>("p-1"));
        EXPECT_GT(unit.Position.DistanceSquared(FirstBeacon), int64_t{2000} * 2000);
    }
    EXPECT_EQ(script.Prompt(), "Same battle, raised. Tap its ring on the table, then the new marked spot.");
    EXPECT_EQ(script.HighlightPoint(), SecondBeacon);

    // The first order still standing, and the Skimmer parked at the first spot, change nothing;
    // parking there does not touch the relay.
    RunUntilIdle(400);
    EXPECT_LE(Unit().Position.DistanceSquared(FirstBeacon), int64_t{2000} * 2000);
    EXPECT_EQ(_view->RelayUncontestedTicks(), 0);
    EXPECT_EQ(script.Step(), TutorialStep::CommandInRaised);

    // Tap its ring and the second marked spot in the raised view.
    ASSERT_EQ(SendUnit(SecondBeacon), RejectReason::None);
    ASSERT_EQ(FramesUntilAdvance(3), 2);
    ASSERT_EQ(script.Step(), TutorialStep::Flatten);
    EXPECT_EQ(script.Prompt(), "Hold the button again to flatten the board.");
    EXPECT_EQ(script.Highlight(), TutorialHighlight::ModeButton);

    // Still raised while it travels; flatten once it has arrived.
    RunUntilIdle(400);
    EXPECT_LE(Unit().Position.DistanceSquared(SecondBeacon), int64_t{2000} * 2000);
    EXPECT_EQ(_view->RelayUncontestedTicks(), 0);
    Raised = false;
    Selected = false;
    ASSERT_EQ(FramesUntilAdvance(1), 1);
    ASSERT_EQ(script.Step(), TutorialStep::CaptureRelay);
    EXPECT_EQ(script.Highlight(), TutorialHighlight::Relay);
    EXPECT_EQ(script.HighlightPoint(), _scenario->Relay);
    EXPECT_TRUE(script.NeedsReselect(Selected));
    EXPECT_EQ(script.PromptFor(Selected), "Tap the ring under your Skimmer, then the relay.");
    Selected = true;
    EXPECT_EQ(script.PromptFor(Selected), "Tap the relay to send it there, and hold it for 3 seconds.");

    // Send it to the relay and hold it for 3 seconds.
    ASSERT_EQ(SendUnit(_scenario->Relay), RejectReason::None);
    const int frames = FramesUntilAdvance(1200);
    ASSERT_NE(frames, -1) << "the relay was not captured";
    EXPECT_GE(frames, _scenario->RelayCaptureTicks);
    EXPECT_EQ(_view->Result(), MatchResult::PlayerWonRelay);
    EXPECT_TRUE(script.IsComplete());
    EXPECT_FALSE(script.CompletedEarly());
    EXPECT_EQ(script.StepsSkipped(), 0);
    EXPECT_EQ(script.Prompt(), "Relay captured! Objective complete.");
    EXPECT_EQ(script.Highlight(), TutorialHighlight::None);
    EXPECT_FALSE(Frame());
}

TEST_F(CaptureTutorial, TakingTheRelayStraightAwayEndsTheTutorialEarly)
{
    Selected = true;
    ASSERT_EQ(FramesUntilAdvance(1), 1);
    ASSERT_EQ(Script().Step(), TutorialStep::MoveToBeacon);

    // The player ignores the marked spot and heads for the relay: the drill skips the rest.
    ASSERT_EQ(SendUnit(_scenario->Relay), RejectReason::None);
    ASSERT_EQ(FramesUntilAdvance(3), 2);
    ASSERT_EQ(Script().Step(), TutorialStep::RaiseWhileMoving);
    const int frames = FramesUntilAdvance(1200);
    ASSERT_NE(frames, -1) << "the relay was not captured";
    EXPECT_EQ(_view->Result(), MatchResult::PlayerWonRelay);
    EXPECT_TRUE(Script().IsComplete());
    EXPECT_TRUE(Script().CompletedEarly());
    EXPECT_EQ(Script().StepsSkipped(), 3);
    EXPECT_EQ(Script().Prompt(), "Relay captured! (You can practise raising any time.)");
}

} // namespace
} // namespace Duskvane
