// The command interpreter driven by scripted fingertip touches over real battles: selection,
// orders and their ids, the board's refusals, candidates, the frame's state machine.

#include "Interaction/Command/CommandInterpreter.h"

#include "Contracts/Errors.h"
#include "Interaction/Command/InteractionText.h"
#include "Interaction/Command/InterpreterHarness.h"
#include "Interaction/Command/SimulationCommandSink.h"
#include "Interaction/ErrorExpectations.h"
#include "Interaction/FakeSimulationView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using namespace Duskvane::Interaction::Testing;

namespace
{

// Turns on box selection, the double tap and the All key for the tests of those gestures. Each
// call makes a new object, so one test cannot change another's settings.
std::shared_ptr<InterpreterTuning> GestureTuning()
{
    auto tuning = std::make_shared<InterpreterTuning>();
    tuning->BoxSelect = true;
    tuning->DoubleTapSelectsType = true;
    tuning->AllKey = true;
    tuning->Deck = false;
    return tuning;
}

} // namespace

TEST(CommandInterpreter, CallerErrorsThrowWithTheirMessages)
{
    auto sink = std::make_shared<RecordingCommandSink>();
    EXPECT_THROW(CommandInterpreter(nullptr, nullptr, nullptr, 0), ArgumentNullError);
    // EXPECT_THROW does not look inside the exception, so the parameter name is checked in a catch
    // block; ADD_FAILURE is reached only when nothing is thrown.
    try
    {
        CommandInterpreter bad(sink, nullptr, nullptr, -1);
        ADD_FAILURE();
    }
    catch (const ArgumentOutOfRangeError& e)
    {
        EXPECT_EQ("lastIssuedSequence", e.ParamName());
    }

    InterpreterHarness h;
    // Each context passed to this helper lacks just one required part, so the message shows which
    // check fired.
    const auto expectContextError = [&](const InteractionContext& context, const char* message)
    {
        try
        {
            h.Interpreter.Update(context, nullptr);
            ADD_FAILURE() << message;
        }
        catch (const ArgumentError& e)
        {
            EXPECT_STREQ(message, e.what());
            EXPECT_EQ("context", e.ParamName());
        }
    };
    // Has to come before h.Frame() below: once an Update has succeeded BeginExternal is allowed,
    // as the last line of this test shows.
    try
    {
        h.Interpreter.BeginExternal(nullptr, 0.0);
        ADD_FAILURE();
    }
    catch (const InvalidOperationError& e)
    {
        EXPECT_STREQ("CommandInterpreter.Update must run first", e.what());
    }
    expectContextError(InteractionContext(nullptr, h.Mapping, nullptr, false, false, 0.0),
                       "InteractionContext.Sim is required");
    expectContextError(InteractionContext(h.Sim, nullptr, nullptr, false, false, 0.0),
                       "InteractionContext.Mapping is required");

    h.Frame();
    // No candidates are on offer, so index 0 is already out of range. Box corners run from 0 to 3,
    // so 4 is the first bad index.
    EXPECT_THROW(h.Interpreter.GetCandidateId(0), ArgumentOutOfRangeError);
    EXPECT_THROW(h.Interpreter.GetBoxCorner(4), ArgumentOutOfRangeError);
    EXPECT_THROW(h.Interpreter.CopySelection(nullptr), ArgumentNullError);
    EXPECT_THROW(h.Interpreter.GetVisibleButtons(nullptr), ArgumentNullError);
    std::vector<InteractionFeedback> feedback;
    // EndExternal takes what BeginExternal returned, so the two calls are used as a pair.
    EXPECT_NO_THROW(h.Interpreter.EndExternal(h.Interpreter.BeginExternal(&feedback, 1.0)));
}

TEST(CommandInterpreter, TapSelectsThenTapOnGroundMovesWithNumberedIds)
{
    // 41 is the last number already used, so the first order here must be number 42.
    InterpreterHarness h("last-harbor", nullptr, 41);
    EXPECT_TRUE(h.Frame().empty()); // the Main page is not announced
    const std::vector<int32_t> lone = h.LoneOwnUnits();
    ASSERT_FALSE(lone.empty());
    const int32_t unit = lone.front();

    auto f = h.Tap(h.TableOf(unit));
    ASSERT_EQ(1u, Of(f, FeedbackKind::Selected).size()) << (f.empty() ? "" : f[0].ToString());
    EXPECT_EQ(unit, Of(f, FeedbackKind::Selected)[0].EntityId);
    // In a Selected record EntityId names the unit touched and Value is the size of the selection.
    EXPECT_EQ(1, Of(f, FeedbackKind::Selected)[0].Value);
    EXPECT_TRUE(h.Interpreter.IsSelected(unit));

    const TablePoint ground = h.EmptyGround();
    f = h.Tap(ground);
    ASSERT_EQ(1u, h.Sink->Commands.size());
    const auto& move = h.Sink->Commands[0];
    EXPECT_EQ(CommandAction::Move, move->Action());
    EXPECT_EQ("p-42", move->Id());
    EXPECT_EQ(42, move->Sequence());
    EXPECT_EQ(h.Sim->Tick(), move->TargetTick());
    ASSERT_EQ(1, move->UnitCount());
    EXPECT_EQ(unit, move->GetUnitId(0));
    LogicalPoint expected;
    ASSERT_TRUE(h.Mapping->TryTableToSim(ground, expected));
    // The touch goes through the detector, so its position may differ a little from the scripted
    // one; up to 30 mm on the map is accepted.
    EXPECT_LE(std::abs(move->Destination().X - expected.X), 30);
    const auto issued = Of(f, FeedbackKind::OrderIssued);
    ASSERT_EQ(1u, issued.size());
    EXPECT_EQ("p-42", issued[0].CommandId.value_or(""));
    EXPECT_EQ(1, issued[0].Value);
    EXPECT_EQ(42, h.Interpreter.LastIssuedSequence());

    // A refusal by the sink still uses up its number and is reported with it.
    h.Sink->Answer = RejectReason::InvalidPlacement;
    // The unit is still selected after its first order, so the same tap on the ground gives a
    // second one.
    f = h.Tap(ground);
    ASSERT_EQ(1u, Of(f, FeedbackKind::Rejected).size());
    EXPECT_EQ("p-43", Of(f, FeedbackKind::Rejected)[0].CommandId.value_or(""));
    EXPECT_EQ(RejectReason::InvalidPlacement, Of(f, FeedbackKind::Rejected)[0].Reason);
    EXPECT_EQ(InteractionText::Describe(RejectReason::InvalidPlacement), Of(f, FeedbackKind::Rejected)[0].Text);
    EXPECT_EQ(43, h.Interpreter.LastIssuedSequence());
}

TEST(CommandInterpreter, TapOnAnEnemyAttacksOnlyWithSomethingSelected)
{
    InterpreterHarness h;
    h.Frame();
    // The opponent's Core: not in the filter while nothing is selected.
    int32_t core = 0;
    // The id stays 0 when no core is found, and the ASSERT below then stops the test before a tap
    // is aimed at nothing.
    for (int32_t i = 0; i < h.Sim->EntityCount(); ++i)
    {
        const EntityView e = h.Sim->GetEntityByIndex(i);
        if (e.Side == Side::Opponent && e.Type == EntityType::Core)
        {
            core = e.Id;
        }
    }
    ASSERT_NE(0, core);
    auto f = h.Tap(h.TableOf(core));
    EXPECT_EQ(std::vector<std::string>{std::string(InteractionText::SelectUnitsFirst)}, Refusals(f));
    EXPECT_TRUE(h.Sink->Commands.empty());

    const int32_t unit = h.LoneOwnUnits().front();
    h.Tap(h.TableOf(unit));
    // The same spot that was refused before now gives an attack. The feedback names the target,
    // not the attacking unit.
    f = h.Tap(h.TableOf(core));
    ASSERT_EQ(1u, h.Sink->Commands.size());
    EXPECT_EQ(CommandAction::Attack, h.Sink->Commands[0]->Action());
    EXPECT_EQ(core, h.Sink->Commands[0]->TargetId());
    ASSERT_EQ(1u, Of(f, FeedbackKind::OrderIssued).size());
    EXPECT_EQ(core, Of(f, FeedbackKind::OrderIssued)[0].EntityId);
}

TEST(CommandInterpreter, OverlappingTargetsOfferCandidatesOnTheirPage)
{
    // Two own units on top of each other on a hand-made battle.
    FakeSimulationView sim;
    auto scenario = std::make_shared<ScenarioDef>();
    sim.ScenarioValue = scenario;
    // The first two units are 100 mm apart and the touch at X 12050 is 50 mm from each, so neither
    // is the clear choice. The third stands far off and is the target of the board touch that gets
    // refused.
    sim.Add(1, Side::Player, EntityType::Skimmer, LogicalPoint(12000, 8000));
    sim.Add(2, Side::Player, EntityType::Bulwark, LogicalPoint(12100, 8000));
    sim.Add(3, Side::Player, EntityType::Lancer, LogicalPoint(4000, 4000));
    InterpreterHarness h;
    // Points the harness at the fake instead of its own battle. This is a plain pointer, so sim is
    // declared before h and outlives it. The mapping has to be rebuilt too, because its map size
    // comes from the scenario.
    h.Sim = &sim;
    h.Mapping = std::make_shared<const BoardMapping>(h.Calibration->Layout(), scenario->WidthMm(),
                                                     scenario->DepthMm());
    h.Frame();
    auto f = h.Tap(h.TableOf(LogicalPoint(12050, 8000)));
    ASSERT_EQ(1u, Of(f, FeedbackKind::Ambiguous).size());
    EXPECT_EQ(2, Of(f, FeedbackKind::Ambiguous)[0].Value);
    ASSERT_EQ(1u, Of(f, FeedbackKind::PageChanged).size());
    EXPECT_EQ(RailPage::Candidates, Of(f, FeedbackKind::PageChanged)[0].Page);
    EXPECT_EQ(ModalKind::Candidates, h.Interpreter.Modal());
    ASSERT_EQ(2, h.Interpreter.CandidateCount());

    // A board touch is refused while choosing; the candidate key picks.
    EXPECT_EQ(std::vector<std::string>{std::string(InteractionText::ChooseCandidate)},
              Refusals(h.Tap(h.TableOf(LogicalPoint(4000, 4000)))));
    // Read before the press, because picking closes the modal. The keys count from 0, so
    // Candidate1 picks index 1.
    const int32_t second = h.Interpreter.GetCandidateId(1);
    f = h.Press(RailButtonId::Candidate1);
    EXPECT_EQ(ModalKind::None, h.Interpreter.Modal());
    ASSERT_EQ(1u, Of(f, FeedbackKind::Selected).size());
    EXPECT_EQ(second, Of(f, FeedbackKind::Selected)[0].EntityId);

    // A candidate that vanishes is disabled; when all vanish the modal closes by itself.
    h.Tap(h.TableOf(LogicalPoint(12050, 8000)));
    ASSERT_EQ(ModalKind::Candidates, h.Interpreter.Modal());
    const int32_t first = h.Interpreter.GetCandidateId(0);
    // The unit leaves the battle without the interpreter being told, and the next frame has to
    // notice. The other candidate keeps its key; it does not move up to Candidate0.
    std::erase_if(sim.Entities, [&](const EntityView& e) { return e.Id == first; });
    h.Frame();
    EXPECT_FALSE(h.Interpreter.IsButtonEnabled(RailButtonId::Candidate0));
    EXPECT_TRUE(h.Interpreter.IsButtonEnabled(RailButtonId::Candidate1));
    std::vector<RailButtonLayout> visible;
    h.Interpreter.GetVisibleButtons(&visible);
    for (const RailButtonLayout& b : visible)
    {
        EXPECT_NE(RailButtonId::Candidate0, b.Id);
    }
    sim.Entities.clear();
    f = h.Frame();
    EXPECT_EQ(std::vector<std::string>{std::string(InteractionText::CandidatesGone)}, Refusals(f));
    EXPECT_EQ(ModalKind::None, h.Interpreter.Modal());
}

TEST(CommandInterpreter, DoubleTapSelectsTheTypeInWindowWithinItsGap)
{
    // The two hover values aim at either side of the 0.35 s limit. Press and lift may add time of
    // their own, so the test measures the gap between the detector's events and chooses its
    // expectation from that.
    for (const double hover : {0.2, 0.6})
    {
        SCOPED_TRACE(hover);
        InterpreterHarness h("last-harbor", GestureTuning());
        h.Frame();
        // A lone unit of a type the player has several of.
        int32_t unit = 0;
        int32_t sameType = 0;
        for (const int32_t id : h.LoneOwnUnits())
        {
            EntityView e;
            ASSERT_TRUE(h.Sim->TryGetEntity(id, e));
            // Counts the player's units of this type, the unit itself included. A count of 1 would
            // prove nothing, since selecting the type and selecting the unit would then look the
            // same.
            int32_t n = 0;
            for (int32_t i = 0; i < h.Sim->EntityCount(); ++i)
            {
                const EntityView o = h.Sim->GetEntityByIndex(i);
                n += o.Side == Side::Player && o.Type == e.Type ? 1 : 0;
            }
            if (n > 1)
            {
                unit = id;
                sameType = n;
                break;
            }
        }
        ASSERT_NE(0, unit);
        const TablePoint at = h.TableOf(unit);
        TrajectoryBuilder b = h.Script(at.U, at.V);
        b.Press().Hold(0.1).Lift().Hover(0.03, hover).Press().Hold(0.1).Lift();
        b.Hold(0.1);
        const auto events = h.Events(b);
        const auto ups = OfType(events, ContactEventType::Up);
        const auto downs = OfType(events, ContactEventType::Down);
        ASSERT_EQ(2u, ups.size());
        ASSERT_EQ(2u, downs.size());
        const double gap = downs[1].Time - ups[0].Time;
        // Both taps arrive in one frame, so the gap can only be judged from the times the events
        // carry, not from the times of frames.
        const auto f = h.Frame(events);
        const auto selected = Of(f, FeedbackKind::Selected);
        ASSERT_EQ(2u, selected.size());
        EXPECT_EQ(1, selected[0].Value);
        if (gap <= 0.35)
        {
            EXPECT_EQ(sameType, selected[1].Value) << gap;
            EXPECT_GT(sameType, 1);
        }
        else
        {
            EXPECT_EQ(1, selected[1].Value) << gap;
        }
    }
}

TEST(CommandInterpreter, BoxSelectStartsAtItsDragDistance)
{
    InterpreterHarness h("last-harbor", GestureTuning());
    h.Frame();
    const TablePoint ground = h.EmptyGround();
    // 7 mm is a plain tap on the ground: nothing selected, nothing said.
    auto f = h.Drag(ground, TablePoint(ground.U - 0.007, ground.V), 0.1);
    EXPECT_TRUE(Of(f, FeedbackKind::BoxChanged).empty());

    // A box around a lone unit, from a corner with nothing under it, selects it.
    int32_t unit = 0;
    TablePoint at;
    for (const int32_t id : h.LoneOwnUnits())
    {
        at = h.TableOf(id);
        // The touch-down must have nothing under it. ExcludedCount is checked as well as Count, so
        // a target that the filter leaves out also rules the corner out.
        const TargetPick pick = h.Interpreter.Markers().Pick(TablePoint(at.U - 0.03, at.V - 0.03), TargetFilter::All);
        if (pick.Count == 0 && pick.ExcludedCount == 0)
        {
            unit = id;
            break;
        }
    }
    ASSERT_NE(0, unit);
    // A box of 6 by 6 cm centred on the unit, drawn along its diagonal.
    f = h.Drag(TablePoint(at.U - 0.03, at.V - 0.03), TablePoint(at.U + 0.03, at.V + 0.03), 0.4);
    const auto box = Of(f, FeedbackKind::BoxChanged);
    ASSERT_GE(box.size(), 2u);
    // Value is 1 in the record that opens the box and 0 in the one that closes it, so at least two
    // records are needed.
    EXPECT_EQ(1, box.front().Value);
    EXPECT_EQ(0, box.back().Value);
    EXPECT_FALSE(h.Interpreter.BoxActive());
    ASSERT_EQ(1u, Of(f, FeedbackKind::Selected).size());
    EXPECT_TRUE(h.Interpreter.IsSelected(unit));
    // Other own units may lie in the box too, so the test does not ask for exactly one. Each
    // selected unit has to be within 3 cm of the centre both ways, with 1 mm to spare.
    for (int32_t i = 0; i < h.Interpreter.SelectionCount(); ++i)
    {
        const TablePoint p = h.TableOf(h.Interpreter.GetSelectedId(i));
        EXPECT_TRUE(std::abs(p.U - at.U) <= 0.031 && std::abs(p.V - at.V) <= 0.031);
    }
    // An empty box is refused and keeps the selection.
    f = h.Drag(ground, TablePoint(ground.U - 0.015, ground.V - 0.015), 0.2);
    EXPECT_EQ(std::vector<std::string>{std::string(InteractionText::BoxEmpty)}, Refusals(f));
    EXPECT_TRUE(h.Interpreter.IsSelected(unit));
}

TEST(CommandInterpreter, AllKeySelectsInWindowThenTheWholeMapOnASecondPress)
{
    InterpreterHarness h("last-harbor", GestureTuning());
    h.Frame();
    // GestureTuning asks for this key. Checking that the rail has it makes a missing key fail here
    // and not as a press that does nothing.
    ASSERT_TRUE(h.Interpreter.Rail()->HasAllKey());
    auto f = h.Press(RailButtonId::All);
    ASSERT_EQ(1u, Of(f, FeedbackKind::Selected).size());
    const int32_t first = Of(f, FeedbackKind::Selected)[0].Value;
    EXPECT_GT(first, 0);
    // The harness' hover puts the second touch-down 0.3 s after the first lift.
    f = h.Press(RailButtonId::All);
    ASSERT_EQ(1u, Of(f, FeedbackKind::Selected).size());
    // The whole map includes the window, so the second count cannot be smaller. It may be equal,
    // when all the units are already in the window.
    EXPECT_GE(Of(f, FeedbackKind::Selected)[0].Value, first);
}

TEST(CommandInterpreter, AHaltDisablesMotionKeysAndRefusesTheBoard)
{
    InterpreterHarness h;
    h.Frame();
    EXPECT_TRUE(h.Interpreter.IsButtonEnabled(RailButtonId::Pause));
    // The key only asks for a pause; the interpreter does not halt the battle itself. The test
    // plays the owner of the battle by setting h.Paused afterwards.
    auto f = h.Press(RailButtonId::Pause);
    EXPECT_EQ(1u, Of(f, FeedbackKind::PauseRequested).size());

    h.Paused = true;
    f = h.Frame();
    EXPECT_EQ(1u, Of(f, FeedbackKind::RearmRequired).size());
    ASSERT_EQ(1u, Of(f, FeedbackKind::PageChanged).size());
    EXPECT_EQ(RailPage::Paused, h.Interpreter.Page());
    EXPECT_FALSE(h.Interpreter.IsButtonEnabled(RailButtonId::Pause));
    EXPECT_FALSE(h.Interpreter.IsButtonEnabled(RailButtonId::ModeToggle));
    // Resume and Restart have to stay usable during a halt, since they are the ways out of it.
    EXPECT_TRUE(h.Interpreter.IsButtonEnabled(RailButtonId::Resume));
    EXPECT_TRUE(h.Interpreter.IsButtonEnabled(RailButtonId::Restart));
    f = h.Tap(h.EmptyGround());
    EXPECT_EQ(std::vector<std::string>{std::string(InteractionText::Paused)}, Refusals(f));

    // Restart asks for confirmation; Confirm announces the restart before the reset's Deselected.
    h.Paused = false;
    h.Frame();
    // The board refuses touches during a halt, so the pause is lifted to select a unit. Without a
    // selection there would be no Deselected whose place could be checked.
    h.Tap(h.TableOf(h.LoneOwnUnits().front()));
    h.Paused = true;
    h.Frame();
    h.Press(RailButtonId::Restart);
    EXPECT_EQ(ModalKind::ConfirmRestart, h.Interpreter.Modal());
    EXPECT_EQ(RailPage::Modal, h.Interpreter.Page());
    f = h.Press(RailButtonId::Confirm);
    std::vector<FeedbackKind> kinds;
    // Keeps only the two kinds whose order matters, in the order they came; other records may
    // stand around them.
    for (const auto& r : f)
    {
        if (r.Kind == FeedbackKind::RestartRequested || r.Kind == FeedbackKind::Deselected)
        {
            kinds.push_back(r.Kind);
        }
    }
    EXPECT_EQ((std::vector<FeedbackKind>{FeedbackKind::RestartRequested, FeedbackKind::Deselected}), kinds);
    EXPECT_EQ(0, h.Interpreter.SelectionCount());
}

TEST(CommandInterpreter, ANewBattleResetsTheInterfaceAndAStaleGestureGivesWay)
{
    InterpreterHarness h;
    h.Frame();
    h.Tap(h.TableOf(h.LoneOwnUnits().front()));
    ASSERT_EQ(1, h.Interpreter.SelectionCount());
    // Leaves a page other than Main open on top of the selection, so both resets can be seen.
    h.Press(RailButtonId::BuildMenu);
    ASSERT_EQ(RailPage::Build, h.Interpreter.Page());

    // Another battle object, even one further on, resets the selection and the page.
    auto other = std::shared_ptr<Simulation>(Simulation::Create(h.Scenario, 2, Difficulty::Standard));
    other->Step();
    h.Sim = other.get();
    auto f = h.Frame();
    EXPECT_EQ(1u, Of(f, FeedbackKind::Deselected).size());
    EXPECT_EQ(RailPage::Main, h.Interpreter.Page());
    EXPECT_EQ(0, h.Interpreter.SelectionCount());

    // A touch whose last event is older than 0.5 s is dropped before the frame's events.
    TrajectoryBuilder b = h.Script(h.EmptyGround().U, h.EmptyGround().V);
    // There is no lift in this script, so the gesture stays active until it is dropped for its
    // age.
    b.Press().Hold(0.05);
    const auto down = h.Events(b);
    // Puts the clock at the end of the script, so the waits below count from about the last touch
    // event.
    h.Clock = b.Now();
    h.Frame(down);
    ASSERT_TRUE(h.Interpreter.ActiveGesture().Active);
    h.Frame({}, h.Clock + 0.4);
    EXPECT_TRUE(h.Interpreter.ActiveGesture().Active);
    // The two waits add up to 0.4 + 0.2 = 0.6 s, which is past the limit; after the first alone
    // the touch was still held.
    h.Frame({}, h.Clock + 0.2);
    EXPECT_FALSE(h.Interpreter.ActiveGesture().Active);
}

TEST(CommandInterpreter, TheOtherHandIsIgnoredWhileTheFirstTouchIsFresh)
{
    InterpreterHarness h;
    h.Frame();
    const TablePoint ground = h.EmptyGround();
    TrajectoryBuilder left = h.Script(ground.U, ground.V, Handedness::Left);
    left.Press().Hold(0.05);
    const auto leftDown = h.Events(left, Handedness::Left);
    h.Clock = left.Now();
    h.Frame(leftDown);
    // Kept to show that the same left-hand touch goes on, not a newer one by the same hand.
    const int32_t leftSequence = h.Interpreter.ActiveGesture().Sequence;
    ASSERT_EQ(Handedness::Left, h.Interpreter.ActiveGesture().Hand);

    // Built by hand and not by the detector, so its time can be set exactly against the left
    // hand's last event. At 0.3 s that touch is still fresh and this one is ignored.
    ContactEvent right;
    right.Type = ContactEventType::Down;
    right.Hand = Handedness::Right;
    right.Sequence = 1;
    right.Position = ground;
    right.DownPosition = ground;
    right.Time = h.Interpreter.ActiveGesture().LastEventTime + 0.3;
    h.Frame({right});
    EXPECT_EQ(Handedness::Left, h.Interpreter.ActiveGesture().Hand);
    EXPECT_EQ(leftSequence, h.Interpreter.ActiveGesture().Sequence);
    // A new number makes this a new touch. The frame is given the event's own time, so the left
    // hand's touch is stale for the event and the frame alike.
    right.Sequence = 2;
    right.Time += 0.3; // 0.6 s after the left hand's last event
    h.Frame({right}, right.Time);
    EXPECT_EQ(Handedness::Right, h.Interpreter.ActiveGesture().Hand);
}

TEST(CommandInterpreter, OwnCommandIdsAreTheP_PrefixWithANumberUpToTheLastUsed)
{
    struct Case
    {
        const char* Id;
        bool Own;
    };
    // With 7 as the last number used, 1 to 7 are own. p-0 is too low and p-8 too high. The twenty
    // nines do not fit even a 64-bit integer and must be refused, not wrapped into range. Leading
    // zeros are accepted, so 007 reads as 7, but a capital P is not.
    for (const Case& c : {Case{"p-1", true}, Case{"p-7", true}, Case{"p-0", false}, Case{"p-", false},
                          Case{"p-3a", false}, Case{"p-8", false}, Case{"ai-3", false}, Case{"P-3", false},
                          Case{"p-99999999999999999999", false}, Case{"p-007", true}})
    {
        EXPECT_EQ(c.Own, CommandInterpreter::IsOwnCommandId(c.Id, 7)) << c.Id;
    }
    EXPECT_EQ("p-42", CommandInterpreter::CommandId(42));
}

namespace
{

// A battle view whose last tick's events and phase the test sets.
class EventfulView : public FakeSimulationView
{
public:
    // Not tied to the tick: the list stays until the test changes it, so the same events can be
    // shown again under a new tick.
    std::vector<SimEvent> Events;
    MatchPhase PhaseValue = MatchPhase::Running;
    MatchPhase Phase() const override { return PhaseValue; }
    int32_t LastTickEventCount() const override { return static_cast<int32_t>(Events.size()); }
    // Calling at makes an index outside the list throw, so a caller that reads past
    // LastTickEventCount is noticed.
    SimEvent GetLastTickEvent(int32_t index) const override { return Events.at(static_cast<std::size_t>(index)); }
};

SimEvent Rejection(const char* id)
{
    SimEvent e;
    e.Type = SimEventType::CommandRejected;
    e.CommandId = std::string(id);
    e.Reason = RejectReason::InsufficientAlloy;
    return e;
}

} // namespace

TEST(CommandInterpreter, TheBattlesRefusalsOfOwnCommandsAreReportedOncePerTick)
{
    EventfulView sim;
    auto scenario = std::make_shared<ScenarioDef>();
    sim.ScenarioValue = scenario;
    InterpreterHarness h("last-harbor", nullptr, 5);
    h.Sim = &sim;
    h.Mapping =
        std::make_shared<const BoardMapping>(h.Calibration->Layout(), scenario->WidthMm(), scenario->DepthMm());
    // With 5 as the last number used, only p-3 is an own id. p-0 and p- hold no valid number, p-2x
    // has a trailing letter, p-6 has not been issued yet, and ai-4 has another prefix.
    sim.Events = {Rejection("p-0"), Rejection("p-"), Rejection("p-3"), Rejection("p-2x"), Rejection("p-6"),
                  Rejection("ai-4")};
    auto f = h.Frame();
    const auto rejected = Of(f, FeedbackKind::Rejected);
    ASSERT_EQ(1u, rejected.size());
    EXPECT_EQ("p-3", rejected[0].CommandId.value_or(""));
    EXPECT_EQ(RejectReason::InsufficientAlloy, rejected[0].Reason);
    EXPECT_TRUE(Of(h.Frame(), FeedbackKind::Rejected).empty()); // the same tick again
    // The same list under a new tick is reported again, so repeats are told by the tick and not by
    // the command id.
    sim.TickValue = 1;
    EXPECT_EQ(1u, Of(h.Frame(), FeedbackKind::Rejected).size());

    // After the match every order is refused before a command is built.
    sim.Events.clear();
    // With the list emptied and the tick moved on, a Rejected record after this can only come from
    // the tap.
    sim.TickValue = 2;
    sim.Add(1, Side::Player, EntityType::Skimmer, LogicalPoint(4000, 4000));
    h.Frame();
    h.Tap(h.TableOf(LogicalPoint(4000, 4000)));
    // Set after the unit is selected, so the tap on the ground would be a move order if the match
    // were still running.
    sim.PhaseValue = MatchPhase::Won;
    f = h.Tap(h.TableOf(LogicalPoint(12000, 12000)));
    ASSERT_EQ(1u, Of(f, FeedbackKind::Rejected).size());
    EXPECT_EQ(InteractionText::MatchOver, Of(f, FeedbackKind::Rejected)[0].Text.value_or(""));
    EXPECT_EQ(RejectReason::MatchOver, Of(f, FeedbackKind::Rejected)[0].Reason);
    EXPECT_TRUE(h.Sink->Commands.empty());
    // No number is used up here, unlike a refusal by the sink, which comes after the command has
    // been built and numbered.
    EXPECT_EQ(5, h.Interpreter.LastIssuedSequence());
}

TEST(CommandInterpreter, OrdersThroughTheRealSinkReachTheBattle)
{
    InterpreterHarness h;
    // This interpreter sends its orders to the battle. The harness's own one still runs in
    // h.Frame(), but its orders go to a sink that records them.
    auto sink = std::make_shared<SimulationCommandSink>(h.Battle);
    CommandInterpreter interpreter(sink, nullptr, nullptr, 0);
    std::vector<InteractionFeedback> feedback;
    interpreter.Update(h.Context(1.0), &feedback);
    h.Frame();
    const int32_t unit = h.LoneOwnUnits().front();
    // Drive this interpreter with the harness' detector events.
    const auto tap = [&](const TablePoint& p)
    {
        TrajectoryBuilder b = h.Script(p.U, p.V);
        b.Press().Hold(0.1).Lift().Hold(0.1);
        const auto events = h.Events(b);
        h.Clock = b.Now() + 0.05;
        // Emptied for each tap, so the checks after a tap see its feedback alone.
        feedback.clear();
        // The frame takes the last event's time, so the touch cannot look stale.
        interpreter.Update(h.Context(events.back().Time), events, &feedback);
    };
    tap(h.TableOf(unit));
    ASSERT_TRUE(interpreter.IsSelected(unit));
    tap(h.EmptyGround());
    ASSERT_EQ(1u, Of(feedback, FeedbackKind::OrderIssued).size()) << feedback.back().ToString();
    // The order shows on the unit once the battle has stepped, so the entity is read only after a
    // few ticks.
    for (int i = 0; i < 3; ++i)
    {
        h.Battle->Step();
    }
    EntityView e;
    ASSERT_TRUE(h.Sim->TryGetEntity(unit, e));
    EXPECT_EQ(OrderKind::Move, e.Order);
    // This interpreter started from 0, so its first order is number 1, and the id has travelled
    // through the sink to the unit.
    EXPECT_EQ("p-1", e.OrderCommandId.value_or(""));
}
