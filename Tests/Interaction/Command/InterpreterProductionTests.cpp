// Rail production and its queue keys, the command deck taking touches, and orders on the desk
// map in DIVE; over hand-made battles whose every entity and reservation the test places.

#include "Interaction/Command/CommandInterpreter.h"
#include "Interaction/Command/InteractionText.h"
#include "Interaction/Command/InterpreterHarness.h"
#include "Interaction/Command/ViewProjections.h"
#include "Interaction/Deck/DeckLayout.h"
#include "Interaction/Deck/DeckModel.h"
#include "Interaction/FakeSimulationView.h"
#include "Interaction/Geometry/RadarProjection.h"
#include "View/MapViewport.h"
#include "View/ViewLadder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using namespace Duskvane::Interaction::Testing;

namespace
{

// Position and DownPosition both get p, and no displacement is set, so the result describes a
// contact that has not travelled. A test that models a drag must overwrite DownPosition and
// DisplacementM itself.
ContactEvent Touch(ContactEventType type, int32_t sequence, double time, TablePoint p,
                   ContactClassification classification = ContactClassification::None)
{
    ContactEvent e;
    e.Type = type;
    e.Hand = Handedness::Right;
    e.Sequence = sequence;
    e.Time = time;
    e.OnsetTime = time;
    e.Position = p;
    e.DownPosition = p;
    e.Classification = classification;
    // A fixed duration, not worked out from the times. It agrees with the 0.1 s between Down and
    // Up in TapAt; a test with another hold time must replace it.
    e.DurationSeconds = 0.1;
    return e;
}

// A tap of its own sequence number at p, in one frame.
std::vector<InteractionFeedback> TapAt(InterpreterHarness& h, TablePoint p)
{
    // Static, so the count runs on across the tests of this process and no two taps share a
    // number. It starts at 1001, clear of the 7, 9, 21 and 22 that tests below give their own
    // contacts.
    static int32_t sequence = 1000;
    ++sequence;
    const double t = h.Clock;
    return h.Frame({Touch(ContactEventType::Down, sequence, t, p),
                    Touch(ContactEventType::Up, sequence, t + 0.1, p, ContactClassification::Tap)});
}

// A battle that starts without entities or reservations, wired to an interpreter harness. H keeps
// a raw pointer to Sim, so the two must live and die together; a copy's harness would still point
// at the first object's Sim.
struct HandMade
{
    FakeSimulationView Sim;
    std::shared_ptr<ScenarioDef> Scenario = std::make_shared<ScenarioDef>();
    InterpreterHarness H;

    explicit HandMade(std::shared_ptr<InterpreterTuning> tuning = nullptr) : H("last-harbor", std::move(tuning))
    {
        Sim.ScenarioValue = Scenario;
        H.Sim = &Sim;
        // The mapping takes its layout from the harness's calibration and its size from this
        // scenario, so it can be built only once H exists. Positions turned into table points
        // through H then match the scenario that Sim reports.
        H.Mapping = std::make_shared<const BoardMapping>(H.Calibration->Layout(), Scenario->WidthMm(),
                                                         Scenario->DepthMm());
    }

    // Adds a reservation just as given: neither the id nor the producer is checked against what is
    // already there. The reference points into Sim.Reservations, so use it before the next call,
    // which may move the elements.
    ReservationView& Reserve(int32_t id, int32_t producer, int32_t queueIndex,
                             ReservationState state = ReservationState::Queued)
    {
        ReservationView r;
        r.Id = id;
        r.ProducerId = producer;
        r.QueueIndex = queueIndex;
        r.State = state;
        Sim.Reservations.push_back(r);
        return Sim.Reservations.back();
    }
};

} // namespace

TEST(CommandInterpreter, RailProductionUsesTheFirstReadyFoundryAndItsQueue)
{
    HandMade m;
    // An unfinished foundry with no ready one beside it is still reported as the producer, but as
    // not ready. The produce key is therefore refused with a reason instead of issuing a command.
    m.Sim.AddStructure(5, Side::Player, EntityType::Foundry, GridCell(4, 4), 3).UnderConstruction = true;
    m.H.Frame();
    EXPECT_EQ(5, m.H.Interpreter.ProduceFoundryId());
    EXPECT_FALSE(m.H.Interpreter.ProduceFoundryReady());
    m.H.Press(RailButtonId::ProduceMenu);
    ASSERT_EQ(RailPage::Produce, m.H.Interpreter.Page());
    auto f = m.H.Press(RailButtonId::ProduceSkimmer);
    ASSERT_EQ(1u, Of(f, FeedbackKind::Rejected).size());
    EXPECT_EQ(RejectReason::FoundryNotReady, Of(f, FeedbackKind::Rejected)[0].Reason);
    EXPECT_EQ(0, m.H.Interpreter.LastIssuedSequence());

    m.Sim.AddStructure(9, Side::Player, EntityType::Foundry, GridCell(20, 4), 3);
    // Added out of queue order to show that the keys follow QueueIndex. Of foundry 9's entries,
    // 32, 33 and 31 fill slots 0 to 2. 34 would be the fourth and finds no key, 35 is complete and
    // does not count although it shares index 0, and 36 belongs to foundry 5.
    m.Reserve(31, 9, 2);
    m.Reserve(32, 9, 0, ReservationState::Building);
    m.Reserve(33, 9, 1);
    m.Reserve(34, 9, 3);
    m.Reserve(35, 9, 0, ReservationState::Complete);
    m.Reserve(36, 5, 0);
    m.H.Frame();
    // Foundry 5 was added first and has the lower id, yet 9 wins because it is finished.
    EXPECT_EQ(9, m.H.Interpreter.ProduceFoundryId());
    ASSERT_EQ(3, m.H.Interpreter.QueueCount());
    EXPECT_EQ(32, m.H.Interpreter.GetQueueReservationId(0));
    EXPECT_EQ(33, m.H.Interpreter.GetQueueReservationId(1));
    EXPECT_EQ(31, m.H.Interpreter.GetQueueReservationId(2));
    // A slot past the last queue key answers 0 rather than failing.
    EXPECT_EQ(0, m.H.Interpreter.GetQueueReservationId(3));

    f = m.H.Press(RailButtonId::ProduceLancer);
    // ASSERT rather than EXPECT, since the lines below index into the list and must not run when
    // it is empty.
    ASSERT_EQ(1u, m.H.Sink->Commands.size());
    EXPECT_EQ(CommandAction::Produce, m.H.Sink->Commands[0]->Action());
    EXPECT_EQ(9, m.H.Sink->Commands[0]->ProducerId());
    EXPECT_EQ(EntityType::Lancer, m.H.Sink->Commands[0]->UnitType());
    EXPECT_EQ(9, Of(f, FeedbackKind::OrderIssued)[0].EntityId);

    // A queue key asks first; Confirm cancels the reservation the key stood for.
    m.H.Press(RailButtonId::Queue1);
    ASSERT_EQ(ModalKind::ConfirmCancelProduction, m.H.Interpreter.Modal());
    // Queue1 stands for slot 1 of the sorted queue, which is 33, although 33 was the third
    // reservation added.
    EXPECT_EQ(33, m.H.Interpreter.PendingCancelReservationId());
    // While the question is open a tap on the board is refused, and the refusal leaves the
    // question standing: Confirm still works afterwards.
    EXPECT_EQ(std::vector<std::string>{std::string(InteractionText::ModalOpen)},
              Refusals(m.H.Tap(TablePoint(0.3, 0.3))));
    m.H.Press(RailButtonId::Confirm);
    ASSERT_EQ(2u, m.H.Sink->Commands.size());
    EXPECT_EQ(CommandAction::CancelProduction, m.H.Sink->Commands[1]->Action());
    EXPECT_EQ(33, m.H.Sink->Commands[1]->ReservationId());
    EXPECT_EQ(ModalKind::None, m.H.Interpreter.Modal());

    // A reservation that finishes while the question is open closes it by itself.
    ASSERT_EQ(RailPage::Produce, m.H.Interpreter.Page());
    m.H.Press(RailButtonId::Queue0);
    ASSERT_EQ(ModalKind::ConfirmCancelProduction, m.H.Interpreter.Modal());
    // This index counts in order of adding, not in queue order: 31 is at 0 and 32 at 1. So it is
    // 32, the reservation behind Queue0, that completes. The interpreter notices on the next
    // Frame.
    m.Sim.Reservations[1].State = ReservationState::Complete;
    f = m.H.Frame();
    EXPECT_EQ(ModalKind::None, m.H.Interpreter.Modal());
    EXPECT_EQ(std::vector<std::string>{std::string(InteractionText::ReservationGone)}, Refusals(f));
}

TEST(CommandInterpreter, TheDeckTakesItsTouchesAndHidesTheMenuPages)
{
    auto tuning = std::make_shared<InterpreterTuning>();
    // The test keeps the deck switched on in the tuning and also hands layout and model to the
    // context below before it expects DeckActive.
    tuning->Deck = true;
    HandMade m(tuning);
    m.Sim.Add(1, Side::Player, EntityType::Skimmer, LogicalPoint(4000, 4000));
    m.Sim.AddStructure(9, Side::Player, EntityType::Foundry, GridCell(20, 10), 3);
    const DeckLayout layout = DeckLayout::ForScreenWidth(1.2, Handedness::Right, nullptr, 0.05, 0.52);
    ASSERT_TRUE(layout.IsValid()) << layout.Error().value_or("");
    DeckModel model;
    View::MapViewport viewport(24.0, 16.0, 0.6, 0.4, 1.44);
    // Layout, model and viewport are captured by reference and passed on as addresses, so they
    // must outlive the last Frame that uses this hook.
    m.H.Decorate = [&](InteractionContext c)
    { return c.WithViews(nullptr, nullptr, &viewport).WithDeck(&layout, &model); };
    m.H.Frame();
    EXPECT_TRUE(m.H.Interpreter.DeckActive());
    EXPECT_TRUE(m.H.Interpreter.RailHidden());
    EXPECT_FALSE(m.H.Interpreter.IsButtonEnabled(RailButtonId::Clear));

    TableRect zoom;
    ASSERT_TRUE(layout.TryGetRect(DeckKey::ZoomIn, zoom));
    auto f = TapAt(m.H, zoom.Center());
    ASSERT_EQ(1u, Of(f, FeedbackKind::ViewportZoomRequested).size());
    // Count carries the direction and size of the step: one tap on ZoomIn gives 1.
    EXPECT_EQ(1, Of(f, FeedbackKind::ViewportZoomRequested)[0].Count);

    // With the deck an own producer can be selected and stays selected through the prune.
    f = TapAt(m.H, m.H.TableOf(9));
    // On failure the message shows the first refusal, which tells why the tap did not select.
    ASSERT_EQ(1u, Of(f, FeedbackKind::Selected).size()) << (Refusals(f).empty() ? "" : Refusals(f)[0]);
    EXPECT_EQ(9, m.H.Interpreter.SelectedProducerId());
    // A frame without contacts still runs the prune, which must not drop the foundry.
    f = m.H.Frame();
    EXPECT_TRUE(Of(f, FeedbackKind::Deselected).empty());
    // A tap on empty ground with a lone producer selected gives the rally hint.
    EXPECT_EQ(std::vector<std::string>{std::string(InteractionText::RallyHint)},
              Refusals(TapAt(m.H, m.H.TableOf(LogicalPoint(20000, 3000)))));

    // Opening a modal shows the rail again.
    std::vector<InteractionFeedback> external;
    // Called directly rather than through Frame, so its feedback goes to the list passed in. The
    // rail is back as soon as the call returns, with no frame in between.
    m.H.Interpreter.EnterBuild(EntityType::Extractor, 0, &external);
    EXPECT_FALSE(m.H.Interpreter.RailHidden());
}

TEST(CommandInterpreter, InDiveTheDeskMapOrdersAttacksOrAsksForAVantage)
{
    HandMade m;
    m.Sim.Add(1, Side::Player, EntityType::Skimmer, LogicalPoint(4000, 4000));
    m.Sim.Add(2, Side::Opponent, EntityType::Lancer, LogicalPoint(18000, 12000));
    ViewProjections views(m.H.Mapping, nullptr, 0.25);
    const TableRect deskRect(0.10, 0.20, 0.34, 0.36);
    views.SetDeskMap(std::make_shared<RadarProjection>(m.H.Calibration->Layout(), m.Scenario->WidthMm(),
                                                       m.Scenario->DepthMm(), deskRect));
    View::ViewLadder ladder(View::ViewTarget::Dive);
    m.H.Decorate = [&](InteractionContext c) { return c.WithViews(&ladder, &views, nullptr); };
    m.H.Frame();

    // Nothing selected: a vantage jump to the tapped map point.
    const TablePoint enemyAt = views.DeskMap()->SimToTable(LogicalPoint(18000, 12000), 0.0);
    // 4 mm beside the enemy mark, the same spot that gives an attack further down. Without a
    // selection the mark has no effect and the tap asks for a vantage.
    auto f = TapAt(m.H, TablePoint(enemyAt.U + 0.004, enemyAt.V));
    ASSERT_EQ(1u, Of(f, FeedbackKind::VantageJumpRequested).size());

    // With units selected an enemy mark within 6 mm is attacked; elsewhere the units move.
    std::vector<InteractionFeedback> external;
    m.H.Interpreter.SelectArmy(&external);
    // Unit 2 belongs to the opponent, so the army is the one skimmer.
    ASSERT_EQ(1, m.H.Interpreter.SelectionCount());
    TapAt(m.H, TablePoint(enemyAt.U + 0.004, enemyAt.V));
    ASSERT_EQ(1u, m.H.Sink->Commands.size());
    EXPECT_EQ(CommandAction::Attack, m.H.Sink->Commands[0]->Action());
    EXPECT_EQ(2, m.H.Sink->Commands[0]->TargetId());
    // 20 mm from the mark is well outside the 6 mm reach, so this becomes a move. It also shows
    // that the attack order left the selection in place.
    TapAt(m.H, TablePoint(enemyAt.U + 0.02, enemyAt.V));
    ASSERT_EQ(2u, m.H.Sink->Commands.size());
    EXPECT_EQ(CommandAction::Move, m.H.Sink->Commands[1]->Action());

    // The board itself takes no orders in DIVE, and DIVE's own key does nothing there.
    EXPECT_EQ(std::vector<std::string>{std::string(InteractionText::DiveUseDeck)},
              Refusals(TapAt(m.H, TablePoint(0.5, 0.45))));
    // The list may still hold what SelectArmy reported, which would spoil the check for emptiness.
    external.clear();
    m.H.Interpreter.RequestViewKey(View::ViewTarget::Dive, m.H.Clock, &external);
    EXPECT_TRUE(external.empty());
    // The lambda is called on the spot so that clearing, the build request and reading its
    // refusals form one value to compare.
    EXPECT_EQ(std::vector<std::string>{std::string(InteractionText::NotInDive)}, [&]
    {
        external.clear();
        m.H.Interpreter.EnterBuild(EntityType::Foundry, 0, &external);
        return Refusals(external);
    }());
}

TEST(CommandInterpreter, TheBoxStartsAtEightMillimetresAndRedrawsFromOne)
{
    auto tuning = std::make_shared<InterpreterTuning>();
    tuning->BoxSelect = true;
    HandMade m(tuning);
    m.Sim.Add(1, Side::Player, EntityType::Skimmer, LogicalPoint(4000, 4000));
    m.H.Frame();
    const TablePoint down(0.5, 0.4);
    double t = m.H.Clock;
    // Sends one move of contact 7 and returns how many BoxChanged it caused. Touch would put
    // DownPosition at the current point, so the true start is restored. Each call moves time on by
    // 10 ms to keep the events in order.
    const auto move = [&](double du, double displacement)
    {
        ContactEvent e = Touch(ContactEventType::Move, 7, t += 0.01, TablePoint(down.U + du, down.V));
        e.DownPosition = down;
        e.DisplacementM = displacement;
        return Of(m.H.Frame({e}), FeedbackKind::BoxChanged).size();
    };
    m.H.Frame({Touch(ContactEventType::Down, 7, t, down)});
    // 7 mm is short of the threshold, and the next move, at exactly 8 mm, reaches it: the limit
    // itself counts.
    EXPECT_EQ(0u, move(0.007, 0.007));
    EXPECT_FALSE(m.H.Interpreter.BoxActive());
    EXPECT_EQ(1u, move(0.008, 0.008));
    EXPECT_TRUE(m.H.Interpreter.BoxActive());
    // Only 0.5 mm beyond the box drawn at 8 mm, so no redraw. The next move, at 9.5 mm, is 1.5 mm
    // beyond it and redraws.
    EXPECT_EQ(0u, move(0.0085, 0.0085));
    EXPECT_EQ(1u, move(0.0095, 0.0095));
    // The corners read as map points: down, (current U, down V), current, (down U, current V).
    LogicalPoint d;
    LogicalPoint c;
    ASSERT_TRUE(m.H.Mapping->TryTableToSim(down, d));
    ASSERT_TRUE(m.H.Mapping->TryTableToSim(TablePoint(down.U + 0.0095, down.V), c));
    EXPECT_EQ(d, m.H.Interpreter.GetBoxCorner(0));
    // Corner 1 has moved along U alone, so its X may differ by one unit from the direct
    // conversion, while its Z must equal that of the down point exactly.
    EXPECT_NEAR(c.X, m.H.Interpreter.GetBoxCorner(1).X, 1);
    EXPECT_EQ(d.Z, m.H.Interpreter.GetBoxCorner(1).Z);
    // A cancelled box hides and selects nothing.
    const auto f = m.H.Frame({Touch(ContactEventType::Cancelled, 7, t += 0.01, down)});
    ASSERT_EQ(1u, Of(f, FeedbackKind::BoxChanged).size());
    // Value 0 reports that the box is now hidden.
    EXPECT_EQ(0, Of(f, FeedbackKind::BoxChanged)[0].Value);
    EXPECT_TRUE(Of(f, FeedbackKind::Selected).empty());
}

TEST(CommandInterpreter, ARadarScrubJumpsAtOnceOnEveryMove)
{
    HandMade m;
    ViewProjections views(m.H.Mapping, nullptr, 0.25);
    views.SetDeskMap(nullptr);
    m.H.Calibration->Layout()->SetRadarRect(TableRect(0.55, 0.40, 0.64, 0.48));
    // SyncDeck picks up the radar rectangle from the layout, so the rectangle has to be set first;
    // the assertion below checks that a radar came out of it.
    views.SyncDeck();
    ASSERT_NE(nullptr, views.Radar());
    View::MapViewport viewport(24.0, 16.0, 0.6, 0.4, 1.44);
    m.H.Decorate = [&](InteractionContext c) { return c.WithViews(nullptr, &views, &viewport); };
    m.H.Frame();
    // Inside the radar rectangle, as is the furthest point reached, U 0.592. The whole gesture
    // therefore stays on the radar.
    const TablePoint down(0.58, 0.44);
    double t = m.H.Clock;
    const auto event = [&](ContactEventType type, double du, ContactClassification c = ContactClassification::None)
    {
        ContactEvent e = Touch(type, 9, t += 0.02, TablePoint(down.U + du, down.V), c);
        e.DownPosition = down;
        e.DisplacementM = du;
        return e;
    };
    m.H.Frame({event(ContactEventType::Down, 0.0)});
    // The radar claims the contact at Down, before any movement has shown whether it will be a
    // scrub.
    EXPECT_TRUE(m.H.Interpreter.RadarGestureActive());
    // 7 mm of travel is not yet a scrub. At 8 mm the jumps begin, the same distance at which the
    // box select starts.
    EXPECT_TRUE(Of(m.H.Frame({event(ContactEventType::Move, 0.007)}), FeedbackKind::ViewportJumpRequested).empty());
    auto jumps = Of(m.H.Frame({event(ContactEventType::Move, 0.008)}), FeedbackKind::ViewportJumpRequested);
    ASSERT_EQ(1u, jumps.size());
    EXPECT_EQ(0, jumps[0].Value);
    jumps = Of(m.H.Frame({event(ContactEventType::Up, 0.012, ContactClassification::Drag)}),
               FeedbackKind::ViewportJumpRequested);
    ASSERT_EQ(1u, jumps.size());
    EXPECT_EQ(0, jumps[0].Value);
    // The lift jumps once more, to where the finger left, and Count 1 marks it.
    EXPECT_EQ(1, jumps[0].Count);
    m.H.Calibration->Layout()->ClearRadarRect();
}

TEST(CommandInterpreter, DiveNeedsAPressWhenTheTuningAsksForIt)
{
    auto tuning = std::make_shared<InterpreterTuning>();
    tuning->Deck = true;
    tuning->DiveRequiresPress = true;
    HandMade m(tuning);
    const DeckLayout layout = DeckLayout::ForScreenWidth(1.2, Handedness::Right, nullptr, 0.05, 0.52);
    DeckModel model;
    View::ViewLadder ladder(View::ViewTarget::Holo);
    m.H.Decorate = [&](InteractionContext c) { return c.WithViews(&ladder, nullptr, nullptr).WithDeck(&layout, &model); };
    m.H.Frame({}, 5.0);
    TableRect dive;
    ASSERT_TRUE(layout.TryGetRect(DeckKey::ViewDive, dive));
    // A touch on the DIVE key held for the given seconds. The lift time and DurationSeconds are
    // set from the same value, since Touch would otherwise leave 0.1 s whatever the times say.
    const auto touch = [&](int32_t sequence, double t, ContactClassification c, double seconds)
    {
        ContactEvent up = Touch(ContactEventType::Up, sequence, t + seconds, dive.Center(), c);
        up.DurationSeconds = seconds;
        return m.H.Frame({Touch(ContactEventType::Down, sequence, t, dive.Center()), up});
    };
    // A tap of 0.2 s is too short and requests nothing.
    EXPECT_TRUE(Of(touch(21, 6.0, ContactClassification::Tap, 0.2), FeedbackKind::ViewRequested).empty());
    // Held for 0.25 s the key works even though the contact is classified as Ignored, so lifts of
    // that class must still reach the deck.
    const auto f = touch(22, 7.0, ContactClassification::Ignored, 0.25);
    ASSERT_EQ(1u, Of(f, FeedbackKind::ViewRequested).size());
    EXPECT_EQ(static_cast<int32_t>(View::ViewTarget::Dive), Of(f, FeedbackKind::ViewRequested)[0].Value);
    // The ladder itself has left Holo for Dive by the time Frame returns; the feedback is not the
    // only effect.
    EXPECT_EQ(View::ViewTarget::Dive, ladder.Target());
}
