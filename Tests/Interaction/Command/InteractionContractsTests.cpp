/*
 * Pins down the small types passed between the command interpreter and its host: the debug text of
 * feedback records, the sentences for refusals, the per-frame context, the sink that hands orders
 * to a battle, and the tunings. Most expectations compare exact strings or values, so a reworded
 * text or a changed default shows up here first. The context and the tunings are tested as values,
 * where a changed copy leaves its source alone and a tuning keeps the switches it was made with.
 * Those switches are shared by the whole process, so a scope object saves and restores them around
 * a test.
 */
#include "Interaction/Command/InputFeatures.h"
#include "Interaction/Command/InputTuning.h"
#include "Interaction/Command/InteractionContext.h"
#include "Interaction/Command/InteractionFeedback.h"
#include "Interaction/Command/InteractionText.h"
#include "Interaction/Command/InterpreterTuning.h"
#include "Interaction/Command/SimulationCommandSink.h"
#include "Interaction/Contact/ContactTuning.h"
#include "Interaction/Deck/DeckLayout.h"
#include "Interaction/Deck/DeckModel.h"
#include "Interaction/ErrorExpectations.h"
#include "Interaction/FakeSimulationView.h"
#include "Simulation/Fixtures/ReferenceRunFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using Duskvane::Interaction::Testing::ExpectError;

namespace
{

InteractionFeedback Feedback(FeedbackKind kind)
{
    InteractionFeedback f;
    f.Kind = kind;
    return f;
}

// Sets the two input switches for one test and restores them after it.
class FeaturesScope
{
public:
    // The old values are read in the initialiser list, before the body overwrites them. Reading
    // them after the setters would save the test's own values.
    FeaturesScope(bool gestures, bool deck)
        : _gestures(InputFeatures::Gestures()), _deck(InputFeatures::Deck())
    {
        InputFeatures::SetGestures(gestures);
        InputFeatures::SetDeck(deck);
    }
    // Runs on an early exit from the test too. Without it the switches would stay changed for
    // later tests in the same process.
    ~FeaturesScope()
    {
        InputFeatures::SetGestures(_gestures);
        InputFeatures::SetDeck(_deck);
    }

private:
    bool _gestures;
    bool _deck;
};

} // namespace

TEST(InteractionFeedback, DebugTextPerKind)
{
    InteractionFeedback order = Feedback(FeedbackKind::OrderIssued);
    order.Action = CommandAction::Move;
    order.CommandId = "p-12";
    EXPECT_EQ("OrderIssued Move#p-12", order.ToString());
    order.EntityId = 41;
    EXPECT_EQ("OrderIssued Move#p-12 e41", order.ToString());

    InteractionFeedback rejected = Feedback(FeedbackKind::Rejected);
    rejected.Text = std::string(InteractionText::OutsideBoard);
    EXPECT_EQ("Rejected \"Outside the board\"", rejected.ToString());
    rejected.Reason = RejectReason::OutOfBounds;
    rejected.CommandId = "p-3";
    EXPECT_EQ("Rejected \"Outside the board\" OutOfBounds #p-3", rejected.ToString());

    InteractionFeedback preview = Feedback(FeedbackKind::BuildPreviewChanged);
    preview.Structure = EntityType::Foundry;
    preview.Cell = GridCell(12, -3);
    preview.Reason = RejectReason::PlacementOverlaps;
    // A Value of 0 adds the trailing (none). Setting it to 1 drops the suffix, while cell and
    // reason print as before.
    EXPECT_EQ("BuildPreviewChanged Foundry [12,-3] PlacementOverlaps (none)", preview.ToString());
    preview.Value = 1;
    EXPECT_EQ("BuildPreviewChanged Foundry [12,-3] PlacementOverlaps", preview.ToString());

    InteractionFeedback page = Feedback(FeedbackKind::PageChanged);
    page.Page = RailPage::Produce;
    // Set to show that a page record prints its page and leaves the value out.
    page.Value = 5;
    EXPECT_EQ("PageChanged Produce", page.ToString());

    InteractionFeedback selected = Feedback(FeedbackKind::Selected);
    EXPECT_EQ("Selected", selected.ToString());
    selected.Value = 1;
    selected.EntityId = 7;
    EXPECT_EQ("Selected 1 e7", selected.ToString());
    InteractionFeedback zoom = Feedback(FeedbackKind::ViewportZoomRequested);
    // A zero value is left out of the text, as in the bare Selected above, but a negative one is
    // printed with its sign.
    zoom.Value = -1;
    EXPECT_EQ("ViewportZoomRequested -1", zoom.ToString());

    // The arguments go by position: 3 lands in the entity id and 1 in the value, hence
    // "HeightAdjust 1 e3". Swapping the two would still compile and print "HeightAdjust 3 e1".
    const InteractionFeedback all(FeedbackKind::HeightAdjust, 2.5, 3, 1, 0, RailPage::Paused, CommandAction::Stop,
                                  EntityType::Core, GridCell(1, 2), LogicalPoint(3, 4), RejectReason::None,
                                  std::nullopt, std::nullopt);
    EXPECT_EQ(2.5, all.Time);
    EXPECT_EQ(RailPage::Paused, all.Page);
    EXPECT_EQ("HeightAdjust 1 e3", all.ToString());
    // A number without a named kind prints as itself. A new kind that takes the value 25 would
    // break this line.
    EXPECT_EQ("25", ToString(static_cast<FeedbackKind>(25)));
}

TEST(InteractionText, ReasonSentences)
{
    EXPECT_EQ("OK", InteractionText::Describe(RejectReason::None));
    EXPECT_EQ("Order already sent", InteractionText::Describe(RejectReason::DuplicateCommandId));
    EXPECT_EQ("Too far from your Core or Extractors",
              InteractionText::Describe(RejectReason::PlacementOutOfBuildRange));
    EXPECT_EQ("Only a Wright can build", InteractionText::Describe(RejectReason::NotABuilder));
    // Numbers without a sentence come back as digits, whether just past the named reasons or far
    // beyond them.
    EXPECT_EQ("26", InteractionText::Describe(static_cast<RejectReason>(26)));
    EXPECT_EQ("200", InteractionText::Describe(static_cast<RejectReason>(200)));
    EXPECT_EQ("No Skimmers to recall", InteractionText::NoUnitsToRecall(EntityType::Skimmer));
    EXPECT_EQ("No Bulwarks to recall", InteractionText::NoUnitsToRecall(EntityType::Bulwark));
    // A type need not have wording of its own: a Wright gets the Lancers sentence.
    EXPECT_EQ("No Lancers to recall", InteractionText::NoUnitsToRecall(EntityType::Wright));
}

TEST(InteractionContext, HoverViewsAndDeck)
{
    Testing::FakeSimulationView sim;
    // Both axes share one scale: 24000 / 0.6 = 16000 / 0.4 = 40000 simulation units per table
    // unit.
    auto mapping = std::make_shared<const BoardMapping>(std::make_shared<BoardLayout>(0, 0, 0.6, 0.4), 24000, 16000);
    // The pause flag is false here; the flag after it is enough to halt on its own.
    const InteractionContext plain(&sim, mapping, nullptr, false, true, 12.5);
    EXPECT_TRUE(plain.Halted());
    EXPECT_FALSE(plain.HasHover);
    EXPECT_EQ(nullptr, plain.Deck);

    // Hover is passed as true, but the NaN coordinate switches it off, so code that sees HasHover
    // does not meet this point.
    const InteractionContext nanHover(&sim, mapping, nullptr, false, false, 1.0, true,
                                      TablePoint(std::numeric_limits<double>::quiet_NaN(), 0.1));
    EXPECT_FALSE(nanHover.HasHover);
    EXPECT_FALSE(nanHover.Halted());
    // Gives a new context that keeps time and mapping; nanHover itself still has no hover.
    const InteractionContext hover = nanHover.WithHover(true, TablePoint(0.2, 0.1));
    EXPECT_TRUE(hover.HasHover);
    EXPECT_EQ(1.0, hover.TimeSeconds);
    EXPECT_EQ(mapping, hover.Mapping);

    const DeckLayout deck = DeckLayout::ForScreenWidth(0.886, Handedness::Right, nullptr, 0, 0);
    DeckModel model;
    // The context holds the addresses and not copies, so layout and model must outlive it.
    const InteractionContext withDeck = hover.WithDeck(&deck, &model);
    EXPECT_EQ(&deck, withDeck.Deck);
    EXPECT_EQ(&model, withDeck.DeckModel);
    EXPECT_TRUE(withDeck.HasHover);
    // Layout and model count as a pair: with one of them null, both are dropped.
    const InteractionContext half = withDeck.WithDeck(&deck, nullptr);
    EXPECT_EQ(nullptr, half.Deck);
    EXPECT_EQ(nullptr, half.DeckModel);
    const InteractionContext views = withDeck.WithViews(nullptr, nullptr, nullptr);
    EXPECT_EQ(&deck, views.Deck);
}

TEST(SimulationCommandSink, PassesTheBattlesAnswerOn)
{
    // Null is refused when the sink is made, before an order could reach it.
    ExpectError<ArgumentNullError>([] { SimulationCommandSink sink(nullptr); }, "Value cannot be null.",
                                   "simulation");
    std::shared_ptr<Simulation> sim =
        Simulation::Create(Fixtures::LoadPackedScenario("last-harbor"), 1, Difficulty::Standard);
    SimulationCommandSink sink(sim);
    const int32_t unit = Fixtures::UnitIdsOf(*sim, Side::Player).at(0);
    const std::array<int32_t, 1> ids{unit};
    const auto move = GameCommand::Move("p-1", Issuer::Player, 1, sim->Tick() + 1, ids, LogicalPoint(1000, 1000));
    EXPECT_EQ(RejectReason::None, sink.Submit(move));
    // The battle is not stepped between the two calls, so the repeated id is caught on submission
    // and not when the order is carried out.
    EXPECT_EQ(RejectReason::DuplicateCommandId, sink.Submit(move));
}

TEST(InterpreterTuning, FeatureSwitchesAreReadWhenMade)
{
    {
        const FeaturesScope smaller(false, false);
        const InterpreterTuning t;
        EXPECT_FALSE(t.BoxSelect);
        EXPECT_FALSE(t.DoubleTapSelectsType);
        EXPECT_FALSE(t.AllKey);
        EXPECT_FALSE(t.Deck);
    }
    // The inner scope has already ended, so this one saves the values the process had before the
    // test and not the false pair.
    const FeaturesScope product(false, true);
    InterpreterTuning t = InterpreterTuning::CreateDefault();
    EXPECT_TRUE(t.BoxSelect);
    EXPECT_TRUE(t.DoubleTapSelectsType);
    EXPECT_FALSE(t.AllKey);
    EXPECT_TRUE(t.Deck);
    // Set past the scope object, whose destructor still puts back the value it saved on entry.
    InputFeatures::SetGestures(true);
    EXPECT_FALSE(t.AllKey) << "a tuning keeps the switches it was made with";
    EXPECT_TRUE(InterpreterTuning().AllKey);

    // Null is allowed here and gives the defaults.
    const InterpreterTuning none = InterpreterTuning::FromContactTuning(nullptr);
    EXPECT_EQ(InterpreterTuning::DefaultToggleHoldSeconds, none.ToggleHoldSeconds);
    EXPECT_EQ(InterpreterTuning::DefaultDragDisplacementM, none.DragDisplacementM);
    ContactTuning contact;
    contact.HoldMinS = 0.9;
    contact.DragDisplacementM = 0.012;
    const InterpreterTuning from = InterpreterTuning::FromContactTuning(&contact);
    EXPECT_EQ(0.9, from.ToggleHoldSeconds);
    EXPECT_EQ(0.012, from.DragDisplacementM);
    EXPECT_EQ(512, from.LassoMaxPoints);
}

TEST(InputTuning, SummaryLine)
{
    // The whole line is compared, so a new default, a renamed key or another number of decimals
    // fails.
    EXPECT_EQ("[Input] tuning palmDwell=0.120 curlFingers=3 curlTipH=0.050 imageR=0.016 radarPickR=0.006 "
              "radarMargin=0.004 tallest=0.060 viewKeyCooldown=0.300 viewKeyHint=1 divePress=0/0.250 "
              "boxDrag=0.008 doubleTap=0.350 allDoubleTap=0.350",
              InputTuning::Summary());
}
