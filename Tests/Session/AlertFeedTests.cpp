/*
 * Drives AlertFeed, which turns battle events into alerts for one side, with a fake battle view. A
 * test sets the view's tick, events and Alloy and calls Update, or calls Report directly, then
 * reads the raised list, the ticker, the latest alert and the jump target. Stepped has to come
 * before each Update that should do work, because the feed handles a tick once. Cooldowns,
 * milestones and sequence numbers carry over between calls, so table-driven tests build a new feed
 * for each row.
 */
#include "Session/AlertFeed.h"

#include "Contracts/Errors.h"
#include "Contracts/ISimulationView.h"
#include "Contracts/ISimulationViewV3.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Duskvane
{
namespace
{

// --- A battle view for the feed to read ------------------------------------------------------

// Holds what the feed reads: the tick, the scenario, the last tick's events and each side's
// Alloy. Everything else answers zero.
class FakeView : public virtual ISimulationView
{
public:
    // Tick() answers with the next tick to process, one past the last processed tick. After
    // Stepped(10) it reads 11 while the events belong to tick 10, and 0 means that nothing has
    // been processed yet.
    int32_t NextTick = 0;
    std::shared_ptr<const ScenarioDef> Scene;
    std::vector<SimEvent> Events;
    // Amounts are in thousandths and indexed by side. The default of 1000 Alloy lies far above the
    // low-funds line of 40, so tests about other alerts get no LowFunds mixed in.
    std::array<int32_t, 2> AlloyMilli{1000000, 1000000};

    // Moves the battle on to the given processed tick with these events.
    void Stepped(int32_t tick, std::vector<SimEvent> events = {})
    {
        NextTick = tick + 1;
        Events = std::move(events);
    }

    std::shared_ptr<const ScenarioDef> Scenario() const override { return Scene; }
    uint32_t Seed() const override { return 1; }
    Duskvane::Difficulty Difficulty() const override { return Duskvane::Difficulty::Novice; }
    int32_t Tick() const override { return NextTick; }
    MatchPhase Phase() const override { return MatchPhase::Running; }
    MatchResult Result() const override { return MatchResult::None; }
    int32_t EntityCount() const override { return 0; }
    // EntityCount is 0, so no index is valid.
    EntityView GetEntityByIndex(int32_t) const override { throw ArgumentOutOfRangeError("index"); }
    bool TryGetEntity(int32_t, EntityView& view) const override
    {
        view = EntityView{};
        return false;
    }
    int32_t GetAlloyMilli(Side side) const override { return AlloyMilli[static_cast<size_t>(side)]; }
    int32_t GetUnitSlotsUsed(Side) const override { return 0; }
    int32_t GetStructureCount(Side, EntityType) const override { return 0; }
    bool IsConstructorBusy(Side) const override { return false; }
    int32_t ReservationCount() const override { return 0; }
    ReservationView GetReservationByIndex(int32_t) const override { throw ArgumentOutOfRangeError("index"); }
    int32_t RelayUncontestedTicks() const override { return 0; }
    bool RelayContested() const override { return false; }
    AiMode OpponentMode() const override { return AiMode::Expand; }
    int32_t NavigationVersion() const override { return 0; }
    bool IsCellWalkable(GridCell) const override { return true; }
    RejectReason CheckPlacement(Side, EntityType, GridCell) const override { return RejectReason::None; }
    int32_t GetPathWaypoints(int32_t, std::span<LogicalPoint>) const override { return 0; }
    int32_t LastTickEventCount() const override { return static_cast<int32_t>(Events.size()); }
    // at() throws on an index outside the list, so a feed that read past LastTickEventCount would
    // fail its test instead of reading stray memory.
    SimEvent GetLastTickEvent(int32_t index) const override { return Events.at(static_cast<size_t>(index)); }
    uint64_t ComputeStateHash() const override { return 0; }
};

// The same view offering the larger rule sets' interface with a chosen rule set.
class FakeViewV3 : public FakeView, public virtual ISimulationViewV3
{
public:
    using FakeView::CheckPlacement;

    // Keeps the address alone, so the rule set must outlive the view. The feed's cached rule set
    // is later compared by address too.
    explicit FakeViewV3(const Ruleset& rules) : _rules(&rules) {}

    std::string RulesetId() const override { return std::string(_rules->Id()); }
    const Ruleset& Rules() const override { return *_rules; }
    int32_t MapWidthMm() const override { return 0; }
    int32_t MapDepthMm() const override { return 0; }
    BuildMode BuildModeOf(Side) const override { return BuildMode::Range; }
    bool IsBuilderBusy(int32_t) const override { return false; }
    int32_t FindIdleBuilder(Side, EntityType, LogicalPoint) const override { return 0; }
    // This overload with a builder argument would hide the three-argument one from FakeView if the
    // using-declaration above were removed.
    RejectReason CheckPlacement(Side, EntityType, GridCell, int32_t) const override
    {
        return RejectReason::None;
    }
    int32_t GetProducerQueueLength(int32_t) const override { return 0; }
    bool TryGetProducerQueueItem(int32_t, int32_t, ProductionItemView& item) const override
    {
        item = ProductionItemView{};
        return false;
    }
    bool TryGetRallyPoint(int32_t, LogicalPoint& point) const override
    {
        point = LogicalPoint{};
        return false;
    }
    int32_t FindLeastBusyProducer(Side, EntityType) const override { return 0; }
    SideCapsView GetSideCaps(Side) const override { return SideCapsView{}; }
    int32_t GetIncomeMilliPerTick(Side) const override { return 0; }

private:
    const Ruleset* _rules;
};

// With the default capture length of 900 ticks, 25 percent is 225 ticks. The default start of 0
// means the Uplink is never announced as live, which keeps that alert out of the other tests.
std::shared_ptr<const ScenarioDef> Scenario(int32_t captureTicks = 900, int32_t activeFrom = 0)
{
    auto scenario = std::make_shared<ScenarioDef>();
    scenario->RelayCaptureTicks = captureTicks;
    scenario->RelayActiveFromTicks = activeFrom;
    scenario->Relay = LogicalPoint{12000, 9000};
    return scenario;
}

// Builds an event with harmless defaults, so a test names just the fields its rule looks at. The
// tick is set apart from the view's tick and may differ from it.
SimEvent Event(SimEventType type, int32_t tick, Side side, LogicalPoint position = {}, int32_t value = 0,
               EntityType entityType = EntityType::Skimmer, RejectReason reason = RejectReason::None)
{
    SimEvent e;
    e.Type = type;
    e.Tick = tick;
    e.Side = side;
    e.Position = position;
    e.Value = value;
    e.EntityType = entityType;
    e.Reason = reason;
    return e;
}

// Returns copies, which stay usable after the next Update has emptied the feed's own list.
std::vector<Alert> Raised(const AlertFeed& feed)
{
    std::vector<Alert> alerts;
    for (int32_t i = 0; i < feed.RaisedCount(); ++i)
    {
        alerts.push_back(feed.GetRaised(i));
    }
    return alerts;
}

// Lists the ticker from oldest to newest by peeking, so nothing is removed from it.
std::vector<int32_t> TickerSequences(const AlertFeed& feed)
{
    std::vector<int32_t> sequences;
    for (int32_t i = 0; i < feed.TickerCount(); ++i)
    {
        sequences.push_back(feed.PeekTicker(i).Sequence);
    }
    return sequences;
}

// Passes when the call throws Error with the given parameter name. An exception of an unrelated
// type is not caught here and leaves it to GoogleTest to fail the test.
template <typename Error, typename Call>
void ExpectError(Call&& call, const std::string& paramName)
{
    try
    {
        call();
        ADD_FAILURE() << "expected an error on " << paramName;
    }
    catch (const Error& error)
    {
        EXPECT_EQ(error.ParamName(), paramName);
    }
}

// Lies in area (0, 0), as both coordinates are below the area size of 8000. Alerts of one kind
// reported here therefore share one cooldown.
const LogicalPoint Here{3000, 5000};

// --- Event rules ----------------------------------------------------------------------------

struct EventCase
{
    const char* Name;
    SimEvent Event;
    bool Raises;
    // Rows that raise nothing leave this field and those below at their defaults, because the test
    // returns before it reads them.
    AlertKind Kind = AlertKind::UnitReady;
    AlertSeverity Severity = AlertSeverity::Info;
    const char* Text = "";
    bool HasPosition = false;
    EntityType Type = EntityType::Skimmer;
    int32_t Value = 0;
};

// Lets GoogleTest print the row's name in a failure instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const EventCase& c)
{
    return out << c.Name;
}

using enum SimEventType;
using enum AlertKind;
using enum AlertSeverity;
constexpr Side Us = Side::Player;
constexpr Side Them = Side::Opponent;

// The side of a contested event is the side that broke the capture, not the one that lost it. A
// refusal for Alloy gives an alert with no position and the default entity type, although its
// event carries both. Damage of 0 raises nothing. For progress, 225 of 900 ticks is exactly 25
// percent and raises the first milestone, while 224 falls just short.
std::vector<EventCase> EventCases()
{
    return {
        {"our command refused for Alloy",
         Event(CommandRejected, 7, Us, Here, 0, EntityType::Bulwark, RejectReason::InsufficientAlloy), true,
         LowFunds, Notice, "Alloy running low", false, EntityType::Skimmer},
        {"our command refused otherwise",
         Event(CommandRejected, 7, Us, Here, 0, EntityType::Skimmer, RejectReason::NotOwned), false},
        {"their command refused for Alloy",
         Event(CommandRejected, 7, Them, Here, 0, EntityType::Skimmer, RejectReason::InsufficientAlloy),
         false},
        {"our structure completed", Event(StructureCompleted, 7, Us, Here, 0, EntityType::Foundry), true,
         StructureComplete, Info, "Foundry online", true, EntityType::Foundry},
        {"their structure completed", Event(StructureCompleted, 7, Them, Here, 0, EntityType::Foundry),
         false},
        {"our unit produced", Event(ProductionCompleted, 7, Us, Here, 0, EntityType::Lancer), true, UnitReady,
         Info, "Lancer rolled out", true, EntityType::Lancer},
        {"their unit produced", Event(ProductionCompleted, 7, Them, Here, 0, EntityType::Lancer), false},
        {"our Core damaged", Event(Damaged, 7, Us, Here, 5000, EntityType::Core), true, BaseUnderAttack,
         Critical, "Core taking fire", true, EntityType::Core},
        {"our Extractor damaged", Event(Damaged, 7, Us, Here, 1, EntityType::Extractor), true,
         BaseUnderAttack, Critical, "Base taking fire", true, EntityType::Extractor},
        {"our Bulwark damaged", Event(Damaged, 7, Us, Here, 2000, EntityType::Bulwark), true, UnderAttack,
         Warning, "Contact: our units are taking fire", true, EntityType::Bulwark},
        {"our unit hit for nothing", Event(Damaged, 7, Us, Here, 0, EntityType::Bulwark), false},
        {"their unit damaged", Event(Damaged, 7, Them, Here, 2000, EntityType::Bulwark), false},
        {"we broke their capture", Event(RelayContested, 7, Us, Here), true, UplinkContested, Notice,
         "Enemy Uplink capture broken", true},
        {"they broke our capture", Event(RelayContested, 7, Them, Here), true, UplinkContested, Warning,
         "Our Uplink capture was broken", true},
        {"we captured the Uplink", Event(RelayCaptured, 7, Us, Here), true, UplinkCaptured, Notice,
         "Uplink secured", true},
        {"they captured the Uplink", Event(RelayCaptured, 7, Them, Here), true, UplinkCaptured, Critical,
         "Uplink lost to the enemy", true},
        {"our capture reaches 25%", Event(RelayProgress, 7, Us, Here, 225), true, UplinkProgress, Notice,
         "Uplink 25% ours", true, EntityType::Skimmer, 25},
        {"their capture reaches 25%", Event(RelayProgress, 7, Them, Here, 225), true, UplinkProgress, Warning,
         "Enemy holds Uplink: 25%", true, EntityType::Skimmer, 25},
        {"a capture short of 25%", Event(RelayProgress, 7, Us, Here, 224), false},
        {"a shot", Event(ShotFired, 7, Us, Here, 10), false},
        {"a unit destroyed", Event(EntityDestroyed, 7, Us, Here), false},
        {"a derrick captured", Event(ObjectiveCaptured, 7, Us, Here), false},
        {"the match ended", Event(SimEventType::MatchEnded, 7, Us, Here, 1), false},
    };
}

// Adds nothing to the parameterised base; it gives the rows below a suite of their own.
class AlertFeedEventTest : public ::testing::TestWithParam<EventCase>
{
};

TEST_P(AlertFeedEventTest, RaisesTheKindOfTheEvent)
{
    const EventCase& c = GetParam();
    FakeView view;
    view.Scene = Scenario();
    AlertFeed feed(Side::Player);
    // The view is at tick 9 while the events are stamped 7, so the tick check below can tell which
    // of the two the alert took.
    view.Stepped(9, {c.Event});
    feed.Update(&view);

    // This must stop the test on a mismatch, because GetRaised(0) throws when the list is empty.
    ASSERT_EQ(feed.RaisedCount(), c.Raises ? 1 : 0);
    if (!c.Raises)
    {
        EXPECT_FALSE(feed.Latest().IsValid());
        return;
    }
    const Alert& alert = feed.GetRaised(0);
    EXPECT_EQ(alert.Sequence, 1);
    EXPECT_EQ(alert.Kind, c.Kind);
    EXPECT_EQ(alert.Severity, c.Severity);
    EXPECT_EQ(alert.Text, c.Text);
    // The alert carries the event's own tick and side.
    EXPECT_EQ(alert.Tick, 7);
    EXPECT_EQ(alert.Side, c.Event.Side);
    EXPECT_EQ(alert.HasPosition, c.HasPosition);
    // An alert without a position must hold the default point, even when its event came with a
    // real one.
    EXPECT_EQ(alert.Position, c.HasPosition ? Here : LogicalPoint{});
    EXPECT_EQ(alert.EntityType, c.Type);
    EXPECT_EQ(alert.Value, c.Value);
    EXPECT_EQ(feed.Latest(), alert);
    ASSERT_EQ(feed.TickerCount(), 1);
    EXPECT_EQ(feed.PeekTicker(0), alert);
}

// Each row becomes a separate test with a new feed, so one row's cooldown or milestone cannot
// silence another.
INSTANTIATE_TEST_SUITE_P(AlertFeed, AlertFeedEventTest, ::testing::ValuesIn(EventCases()));

TEST(AlertFeed, OursMeansTheViewersSide)
{
    FakeView view;
    view.Scene = Scenario();
    // For this viewer the first event is damage to the enemy's Core and raises nothing. The other
    // two are the viewer's own loss and the enemy's capture, which leaves two alerts.
    AlertFeed feed(Side::Opponent);
    EXPECT_EQ(feed.Viewer(), Side::Opponent);
    view.Stepped(3,
                 {Event(Damaged, 3, Us, Here, 100, EntityType::Core),
                  Event(Damaged, 3, Them, Here, 100, EntityType::Core), Event(RelayCaptured, 3, Us, Here)});
    feed.Update(&view);

    const std::vector<Alert> alerts = Raised(feed);
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].Side, Them);
    EXPECT_EQ(alerts[0].Text, "Core taking fire");
    EXPECT_EQ(alerts[1].Text, "Uplink lost to the enemy");
    EXPECT_EQ(alerts[1].Severity, Critical);
}

// --- Uplink milestones ----------------------------------------------------------------------

TEST(AlertFeed, OneProgressEventCanPassEveryMilestoneOnce)
{
    FakeView view;
    view.Scene = Scenario(900);
    AlertFeed feed(Side::Player);
    // 700 of 900 ticks is 77 percent, so a single event passes 25, 50 and 75 at once.
    view.Stepped(1, {Event(RelayProgress, 1, Them, Here, 700)});
    feed.Update(&view);

    const std::vector<Alert> alerts = Raised(feed);
    // The three alerts share a kind, a place and a tick, so progress alerts cannot be under a
    // cooldown; otherwise just the first would appear.
    ASSERT_EQ(alerts.size(), 3u);
    const std::array<const char*, 3> texts{"Enemy holds Uplink: 25%", "Enemy holds Uplink: 50%",
                                           "Enemy holds Uplink: 75%"};
    // The enemy reaching 75 percent is Critical, while its earlier milestones are Warnings.
    const std::array<AlertSeverity, 3> severities{Warning, Warning, Critical};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(alerts[i].Kind, UplinkProgress);
        EXPECT_EQ(alerts[i].Value, AlertFeed::UplinkMilestones[i]);
        EXPECT_EQ(alerts[i].Text, texts[i]);
        EXPECT_EQ(alerts[i].Severity, severities[i]);
        EXPECT_EQ(alerts[i].Sequence, static_cast<int32_t>(i) + 1);
    }

    // Further progress passes nothing; 21 ticks does not restart the capture, 20 does.
    view.Stepped(2, {Event(RelayProgress, 2, Them, Here, 880), Event(RelayProgress, 2, Them, Here, 21)});
    feed.Update(&view);
    EXPECT_EQ(feed.RaisedCount(), 0);
    // The value 20 starts a new capture and is itself too small for a milestone. 450 of 900 is 50
    // percent, so the second event passes 25 and 50 again, this time for our side.
    view.Stepped(3, {Event(RelayProgress, 3, Us, Here, 20), Event(RelayProgress, 3, Us, Here, 450)});
    feed.Update(&view);
    const std::vector<Alert> ours = Raised(feed);
    ASSERT_EQ(ours.size(), 2u);
    EXPECT_EQ(ours[0].Text, "Uplink 25% ours");
    EXPECT_EQ(ours[1].Text, "Uplink 50% ours");
    EXPECT_EQ(ours[1].Severity, Notice);

    // A broken capture starts the milestones again.
    view.Stepped(4, {Event(RelayContested, 4, Them, Here), Event(RelayProgress, 4, Them, Here, 300)});
    // Within one tick the events are handled in order: the break clears the milestones first, then
    // 300 of 900, or 33 percent, passes the first one anew.
    feed.Update(&view);
    const std::vector<Alert> again = Raised(feed);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].Kind, UplinkContested);
    EXPECT_EQ(again[1].Text, "Enemy holds Uplink: 25%");
}

TEST(AlertFeed, MilestonesNeedACaptureLengthAndWideProducts)
{
    struct Case
    {
        const char* Name;
        std::shared_ptr<const ScenarioDef> Scene;
        int32_t Value;
        int32_t Raised;
    };
    // A percentage needs a positive capture length, so a missing scenario, 0 and a negative length
    // raise nothing. The long capture stands at exactly 25 percent and passes one milestone; its
    // product is 2500000000, above the 32-bit limit of 2147483647.
    const std::array<Case, 4> cases{{
        {"no scenario", nullptr, 700, 0},
        {"capture length 0", Scenario(0), 700, 0},
        {"capture length -5", Scenario(-5), 700, 0},
        // 25000000 x 100 passes 32 bits; wrapped, it would pass nothing.
        {"long capture", Scenario(100000000), 25000000, 1},
    }};
    for (const Case& c : cases)
    {
        FakeView view;
        view.Scene = c.Scene;
        AlertFeed feed(Side::Player);
        view.Stepped(1, {Event(RelayProgress, 1, Us, Here, c.Value)});
        feed.Update(&view);
        EXPECT_EQ(feed.RaisedCount(), c.Raised) << c.Name;
    }
}

// --- Cooldowns and areas --------------------------------------------------------------------

TEST(AlertFeed, AreasRoundTowardMinusInfinity)
{
    struct Case
    {
        int32_t Value;
        int32_t Quotient;
    };
    // Plain C++ division rounds toward zero and would put both -7999 and 7999 in area 0, making
    // the area around the origin twice as wide as the others. Rounding down gives -1 for the first
    // and 0 for the second.
    const std::array<Case, 8> cases{{
        {0, 0},
        {7999, 0},
        {8000, 1},
        {-1, -1},
        {-7999, -1},
        {-8000, -1},
        {-8001, -2},
        {-16001, -3},
    }};
    for (const Case& c : cases)
    {
        EXPECT_EQ(AlertFeed::FloorDiv(c.Value, AlertFeed::AreaMm), c.Quotient) << c.Value;
    }
    // The rule holds for negative divisors as well: -3.5 goes down to -4, and 3.5 goes down to 3.
    EXPECT_EQ(AlertFeed::FloorDiv(7, -2), -4);
    EXPECT_EQ(AlertFeed::FloorDiv(-7, -2), 3);
    ExpectError<ArgumentOutOfRangeError>([] { (void)AlertFeed::FloorDiv(1, 0); }, "divisor");

    // The area key packs the X quotient into the upper 16 bits and the Z quotient into the lower
    // 16. X 8000 gives 1 in the upper half, and Z 16000 gives 2 in the lower half.
    EXPECT_EQ(AlertFeed::AreaOf({0, 0}), 0);
    EXPECT_EQ(AlertFeed::AreaOf({8000, 0}), 0x10000);
    EXPECT_EQ(AlertFeed::AreaOf({0, 16000}), 2);
    // A negative Z quotient must be cut to 16 bits, or its sign would spill into the X half. With
    // both at -1 every bit is set, which reads as -1.
    EXPECT_EQ(AlertFeed::AreaOf({0, -1}), 0xFFFF);
    EXPECT_EQ(AlertFeed::AreaOf({-1, -1}), -1);
    // X -8001 rounds down to -2, which is 0xFFFE in the upper half.
    EXPECT_EQ(AlertFeed::AreaOf({-8001, 0}), static_cast<int32_t>(0xFFFE0000u));
}

TEST(AlertFeed, SecondAlertOfAKindInAnAreaWaitsForItsCooldown)
{
    struct Case
    {
        const char* Name;
        AlertKind FirstKind;
        LogicalPoint FirstAt;
        bool FirstPositioned;
        AlertKind SecondKind;
        LogicalPoint SecondAt;
        bool SecondPositioned;
        int32_t TicksLater;
        bool SecondRaised;
    };
    // A cooldown belongs to a pair of kind and area, and it ends at exactly its length: 199 ticks
    // are too few for UnderAttack and 200 are enough. The points (100, 100) and (7900, 7900) share
    // area (0, 0), while X 7999 and X 8000 do not. Alerts without a position share one key of
    // their own whatever point is passed, and that key differs from the area holding the same
    // point.
    const std::array<Case, 14> cases{{
        {"same area 199 ticks later",
         UnderAttack,
         {100, 100},
         true,
         UnderAttack,
         {7900, 7900},
         true,
         199,
         false},
        {"same area 200 ticks later",
         UnderAttack,
         {100, 100},
         true,
         UnderAttack,
         {7900, 7900},
         true,
         200,
         true},
        {"neighbouring area at once",
         UnderAttack,
         {7999, 100},
         true,
         UnderAttack,
         {8000, 100},
         true,
         0,
         true},
        {"X -1 and X 0 are neighbours", UnderAttack, {-1, 100}, true, UnderAttack, {0, 100}, true, 0, true},
        {"X -1 and X -8000 share an area",
         UnderAttack,
         {-1, 100},
         true,
         UnderAttack,
         {-8000, 100},
         true,
         0,
         false},
        {"Z -8000 and Z -8001 are neighbours",
         UnderAttack,
         {5, -8000},
         true,
         UnderAttack,
         {5, -8001},
         true,
         0,
         true},
        {"another kind in the same area", UnderAttack, Here, true, BaseUnderAttack, Here, true, 0, true},
        {"base hits 299 ticks later", BaseUnderAttack, Here, true, BaseUnderAttack, Here, true, 299, false},
        {"base hits 300 ticks later", BaseUnderAttack, Here, true, BaseUnderAttack, Here, true, 300, true},
        {"a kind without cooldown", UplinkOnline, Here, true, UplinkOnline, Here, true, 0, true},
        {"two unplaced alerts share an area",
         PowerReady,
         Here,
         false,
         PowerReady,
         {90000, 90000},
         false,
         99,
         false},
        {"unplaced and placed differ", PowerReady, Here, false, PowerReady, Here, true, 0, true},
        {"units ready 39 ticks later", UnitReady, Here, true, UnitReady, Here, true, 39, false},
        {"structures online 20 ticks later", StructureComplete, Here, true, StructureComplete, Here, true, 20,
         true},
    }};
    for (const Case& c : cases)
    {
        AlertFeed feed(Side::Player);
        EXPECT_TRUE(feed.Report(c.FirstKind, 1000, Us, c.FirstAt, c.FirstPositioned, EntityType::Bulwark))
            << c.Name;
        EXPECT_EQ(feed.Report(c.SecondKind, 1000 + c.TicksLater, Us, c.SecondAt, c.SecondPositioned,
                              EntityType::Bulwark),
                  c.SecondRaised)
            << c.Name;
        // An alert held back by its cooldown does not reach the ticker either.
        EXPECT_EQ(feed.TickerCount(), c.SecondRaised ? 2 : 1) << c.Name;
    }
}

TEST(AlertFeed, OnlyARaisedAlertRestartsTheCooldown)
{
    AlertFeed feed(Side::Player);
    // A steady stream of hits in one area is announced once every 200 ticks.
    std::vector<int32_t> announced;
    // Hits at 50, 100 and 150 are held back and must not move the start of the cooldown, so the
    // hit at 200 is announced. If they did restart it, the stream would stay silent after tick 0.
    for (int32_t tick = 0; tick <= 450; tick += 50)
    {
        if (feed.Report(UnderAttack, tick, Us, Here, true, EntityType::Lancer))
        {
            announced.push_back(tick);
        }
    }
    EXPECT_EQ(announced, (std::vector<int32_t>{0, 200, 400}));
}

TEST(AlertFeed, RecentRingForgetsTheOldestAfterThirtyTwoPairs)
{
    AlertFeed feed(Side::Player);
    // Gives each index an area of its own along X, so each index uses one entry of the ring.
    const auto area = [](int32_t i) { return LogicalPoint{i * AlertFeed::AreaMm, 0}; };
    for (int32_t i = 0; i < AlertFeed::RecentCapacity; ++i)
    {
        ASSERT_TRUE(feed.Report(UnderAttack, 0, Us, area(i), true, EntityType::Lancer));
    }
    // A 33rd pair overwrites the first written one, whose cooldown is forgotten.
    EXPECT_TRUE(feed.Report(UnderAttack, 1, Us, area(32), true, EntityType::Lancer));
    // Just two ticks have passed since area 0 was first reported, far less than 200. It is raised
    // because its entry was overwritten, and its new entry now replaces that of area 1.
    EXPECT_TRUE(feed.Report(UnderAttack, 2, Us, area(0), true, EntityType::Lancer));
    // The entry of area 2 is still in the ring. A report that is held back writes no entry, so
    // this check does not disturb the ones after it.
    EXPECT_FALSE(feed.Report(UnderAttack, 2, Us, area(2), true, EntityType::Lancer));
    // Area 0 came back in the place of area 1, the next oldest.
    EXPECT_TRUE(feed.Report(UnderAttack, 3, Us, area(1), true, EntityType::Lancer));
    // The entry written for area 0 at tick 2 is still there, so it is cooling down again.
    EXPECT_FALSE(feed.Report(UnderAttack, 3, Us, area(0), true, EntityType::Lancer));
}

// --- Raised list, ticker and latest ---------------------------------------------------------

TEST(AlertFeed, SeventeenthAlertOfATickSkipsTheListButReachesTickerAndLatest)
{
    FakeView view;
    view.Scene = Scenario();
    AlertFeed feed(Side::Player);
    std::vector<SimEvent> hits;
    // Each hit lies in an area of its own, so no cooldown thins out the 17 alerts.
    for (int32_t i = 0; i < 17; ++i)
    {
        hits.push_back(Event(Damaged, 5, Us, {i * AlertFeed::AreaMm, 0}, 10, EntityType::Lancer));
    }
    view.Stepped(5, hits);
    feed.Update(&view);

    // The list stops at 16 entries and keeps the earliest ones. Sequence 17 is still given out and
    // becomes the latest alert.
    ASSERT_EQ(feed.RaisedCount(), AlertFeed::MaxRaisedPerUpdate);
    EXPECT_EQ(feed.GetRaised(15).Sequence, 16);
    EXPECT_EQ(feed.Latest().Sequence, 17);
    EXPECT_EQ(feed.Latest().Position, (LogicalPoint{16 * AlertFeed::AreaMm, 0}));
    // The ticker holds 8 alerts and drops the oldest to make room, so 17 alerts leave 10 to 17.
    EXPECT_EQ(TickerSequences(feed), (std::vector<int32_t>{10, 11, 12, 13, 14, 15, 16, 17}));
    // Both ends of the index range are checked: 16 and 8 are one past the last valid index of the
    // list and the ticker.
    ExpectError<ArgumentOutOfRangeError>([&] { (void)feed.GetRaised(16); }, "index");
    ExpectError<ArgumentOutOfRangeError>([&] { (void)feed.GetRaised(-1); }, "index");
    ExpectError<ArgumentOutOfRangeError>([&] { (void)feed.PeekTicker(8); }, "index");

    // The ticker drains oldest first; the next tick empties only the raised list.
    Alert alert;
    ASSERT_TRUE(feed.TryDequeueTicker(alert));
    EXPECT_EQ(alert.Sequence, 10);
    EXPECT_EQ(TickerSequences(feed), (std::vector<int32_t>{11, 12, 13, 14, 15, 16, 17}));
    view.Stepped(6);
    feed.Update(&view);
    EXPECT_EQ(feed.RaisedCount(), 0);
    // Seven are left because one was taken out above, and Update itself does not touch the ticker.
    EXPECT_EQ(feed.TickerCount(), 7);
    // A report after the update joins this tick's list.
    EXPECT_TRUE(feed.Report(PowerReady, 6, Us, {}, false, EntityType::Skimmer));
    ASSERT_EQ(feed.RaisedCount(), 1);
    EXPECT_EQ(feed.GetRaised(0).Sequence, 18);
    // The ticker had one free place, so the new alert fits without pushing out number 11.
    EXPECT_EQ(TickerSequences(feed), (std::vector<int32_t>{11, 12, 13, 14, 15, 16, 17, 18}));

    while (feed.TryDequeueTicker(alert))
    {
    }
    EXPECT_FALSE(feed.TryDequeueTicker(alert));
    // A failed dequeue overwrites its output with an empty alert, so the last one taken out does
    // not linger there.
    EXPECT_EQ(alert, Alert{});
    EXPECT_EQ(feed.TickerCount(), 0);
}

TEST(AlertFeed, JumpTargetIsTheLatestAlertWithAPosition)
{
    AlertFeed feed(Side::Player);
    Alert target;
    EXPECT_FALSE(feed.TryGetJumpTarget(target));
    EXPECT_FALSE(target.IsValid());

    ASSERT_TRUE(feed.Report(UnderAttack, 10, Us, Here, true, EntityType::Lancer));
    ASSERT_TRUE(feed.Report(LowFunds, 11, Us, {}, false, EntityType::Skimmer));
    // LowFunds is the latest alert but has no position. The jump target must therefore be kept
    // apart from Latest, or this alert would leave the player with nowhere to jump.
    EXPECT_EQ(feed.Latest().Kind, LowFunds);
    ASSERT_TRUE(feed.TryGetJumpTarget(target));
    EXPECT_EQ(target.Kind, UnderAttack);
    EXPECT_EQ(target.Position, Here);
}

TEST(AlertFeed, ResetForgetsAlertsButNotTheSequence)
{
    FakeView view;
    view.Scene = Scenario();
    AlertFeed feed(Side::Player);
    view.Stepped(4, {Event(Damaged, 4, Us, Here, 10, EntityType::Lancer)});
    feed.Update(&view);
    ASSERT_EQ(feed.RaisedCount(), 1);

    feed.Reset();
    EXPECT_EQ(feed.RaisedCount(), 0);
    EXPECT_EQ(feed.TickerCount(), 0);
    EXPECT_FALSE(feed.Latest().IsValid());
    Alert target;
    EXPECT_FALSE(feed.TryGetJumpTarget(target));
    // The cooldown is forgotten too, and the numbers go on.
    EXPECT_TRUE(feed.Report(UnderAttack, 5, Us, Here, true, EntityType::Lancer));
    // The count goes on from 1 to 2, so a number seen before the reset is not given to another
    // alert.
    EXPECT_EQ(feed.Latest().Sequence, 2);
    // The rule set found during the Update above is still cached. It is R2 because the plain
    // FakeView does not offer the V3 interface.
    EXPECT_EQ(feed.LowFundsRules(), &Ruleset::R2);
}

// --- Update ---------------------------------------------------------------------------------

TEST(AlertFeed, UpdatesOncePerTickAndStartsOverForANewBattleOrAnEarlierTick)
{
    FakeView view;
    view.Scene = Scenario();
    AlertFeed feed(Side::Player);

    // A battle that has not stepped yet holds no tick.
    feed.Update(&view);
    EXPECT_EQ(feed.RaisedCount(), 0);

    view.Stepped(10, {Event(Damaged, 10, Us, Here, 10, EntityType::Lancer)});
    feed.Update(&view);
    // The second call sees the same tick and does nothing: it neither handles the hit again nor
    // empties the list.
    feed.Update(&view);
    EXPECT_EQ(feed.RaisedCount(), 1);
    EXPECT_EQ(feed.Latest().Sequence, 1);

    // The tick went back: everything is forgotten, cooldowns included.
    view.Stepped(9, {Event(Damaged, 9, Us, Here, 10, EntityType::Lancer)});
    // The hit at tick 9 has the same kind and area as the one at tick 10, so it could not be
    // raised if the old cooldown were still held.
    feed.Update(&view);
    ASSERT_EQ(feed.RaisedCount(), 1);
    EXPECT_EQ(feed.GetRaised(0).Sequence, 2);
    // Starting over clears the ticker too, so alert 1 is gone, while the numbering continues.
    EXPECT_EQ(TickerSequences(feed), (std::vector<int32_t>{2}));

    // Another battle's view, even at a later tick, starts over as well.
    FakeView other;
    other.Scene = Scenario();
    other.Stepped(50, {Event(Damaged, 50, Us, Here, 10, EntityType::Lancer)});
    feed.Update(&other);
    // The tick moved forward by 41, which is inside the 200 tick cooldown. Raising this hit shows
    // that the change of view alone made the feed start over.
    EXPECT_EQ(TickerSequences(feed), (std::vector<int32_t>{3}));

    ExpectError<ArgumentNullError>([&] { feed.Update(nullptr); }, "sim");
}

TEST(AlertFeed, UplinkGoesLiveOnTheFirstProcessedTickAtOrAfterItsStart)
{
    struct Case
    {
        const char* Name;
        int32_t ActiveFrom;
        std::vector<int32_t> Ticks;
        std::vector<int32_t> LiveAt;
    };
    // The Uplink is announced on the tick that first reaches its start, which need not be the
    // start itself: with a start of 100 and a jump from 95 to 105 the alert comes at 105. It comes
    // once, and a start of 0 turns it off.
    const std::array<Case, 4> cases{{
        {"stepping through", 100, {98, 99, 100, 101}, {100}},
        {"a gap over the start", 100, {95, 105, 106}, {105}},
        {"from the start", 1, {0, 1, 2}, {1}},
        {"never when 0", 0, {0, 1, 2}, {}},
    }};
    for (const Case& c : cases)
    {
        FakeView view;
        view.Scene = Scenario(900, c.ActiveFrom);
        AlertFeed feed(Side::Player);
        std::vector<int32_t> liveAt;
        for (const int32_t tick : c.Ticks)
        {
            view.Stepped(tick);
            feed.Update(&view);
            for (const Alert& alert : Raised(feed))
            {
                ASSERT_EQ(alert.Kind, UplinkOnline) << c.Name;
                EXPECT_EQ(alert.Severity, Notice);
                EXPECT_EQ(alert.Text, "Uplink is live: hold the island");
                EXPECT_TRUE(alert.HasPosition);
                EXPECT_EQ(alert.Position, (LogicalPoint{12000, 9000}));
                // Going live belongs to neither side, so the alert carries the viewer's side.
                EXPECT_EQ(alert.Side, Side::Player);
                // Collects the alert's own tick, so the comparison below also proves that it was
                // not raised a second time.
                liveAt.push_back(alert.Tick);
            }
        }
        EXPECT_EQ(liveAt, c.LiveAt) << c.Name;
    }
}

// --- Low funds ------------------------------------------------------------------------------

TEST(AlertFeed, LowFundsLineIsTheCheapestFoundryUnitCachedPerRuleset)
{
    AlertFeed feed(Side::Player);
    // Nothing is cached until a threshold has been asked for.
    EXPECT_EQ(feed.LowFundsRules(), nullptr);

    FakeView r2;
    // The Skimmer, at 40 Alloy, is the cheapest unit a Foundry produces under every rule set.
    EXPECT_EQ(feed.LowFundsThreshold(&r2), 40000);
    // A view without the V3 interface is read under the R2 rules.
    EXPECT_EQ(feed.LowFundsRules(), &Ruleset::R2);

    FakeViewV3 lite(Ruleset::V3Lite);
    EXPECT_EQ(feed.LowFundsThreshold(&lite), 40000);
    // A view with other rules replaces the cached rule set. The threshold is the same under both,
    // so the pointer is what shows the change.
    EXPECT_EQ(feed.LowFundsRules(), &Ruleset::V3Lite);
    EXPECT_EQ(feed.LowFundsLineMilli(), 40000);

    ExpectError<ArgumentNullError>([&] { (void)feed.LowFundsThreshold(nullptr); }, "sim");
}

TEST(AlertFeed, LowFundsIsRaisedWhenTheAlloyCrossesTheLine)
{
    FakeView view;
    view.Scene = Scenario();
    AlertFeed feed(Side::Player);
    // Plays one tick with the given Alloy for the viewer and returns how many alerts that tick
    // raised.
    const auto step = [&](int32_t tick, int32_t alloy, std::vector<SimEvent> events = {})
    {
        view.AlloyMilli[0] = alloy;
        view.Stepped(tick, std::move(events));
        feed.Update(&view);
        return feed.RaisedCount();
    };

    // The first tick has no earlier amount to compare with and serves as the starting point for
    // the crossing.
    EXPECT_EQ(step(0, 50000), 0);
    // 39999 is one thousandth below the line of 40000.
    EXPECT_EQ(step(1, 39999), 1);
    const Alert& alert = feed.GetRaised(0);
    EXPECT_EQ(alert.Kind, LowFunds);
    EXPECT_EQ(alert.Severity, Notice);
    EXPECT_EQ(alert.Text, "Alloy running low");
    EXPECT_FALSE(alert.HasPosition);
    EXPECT_EQ(alert.Tick, 1);
    // Staying below is no new crossing; crossing again within 600 ticks is cooled down.
    EXPECT_EQ(step(2, 10000), 0);
    // Exactly 40000 is not below the line, so this ends the shortage and makes a new crossing
    // possible.
    EXPECT_EQ(step(3, 40000), 0);
    // This is a real crossing, but it comes 3 ticks after the alert at tick 1 and is held back by
    // the 600 tick cooldown.
    EXPECT_EQ(step(4, 20000), 0);
    EXPECT_EQ(step(600, 45000), 0);
    // Exactly 600 ticks after the alert at tick 1 the cooldown is over, and the fall from 45000 to
    // 30000 raises a new one.
    EXPECT_EQ(step(601, 30000), 1);
    // A refusal for lack of Alloy shares the same cooldown.
    EXPECT_EQ(step(700, 30000,
                   {Event(CommandRejected, 700, Us, Here, 0, EntityType::Skimmer,
                          RejectReason::InsufficientAlloy)}),
              0);
    // Only the viewer's Alloy counts.
    view.AlloyMilli[1] = 0;
    // The last LowFunds was at tick 601, so its cooldown ended at 1201. The silence here comes
    // from ignoring the opponent's Alloy, not from a cooldown.
    EXPECT_EQ(step(1300, 50000), 0);
    EXPECT_EQ(step(1301, 50000), 0);
}

TEST(AlertFeed, NoLowFundsOnTheFirstTickAfterAReset)
{
    FakeView view;
    view.Scene = Scenario();
    // One Alloy is far below the line, yet a crossing needs an earlier amount from above it, which
    // a feed on its first tick does not have.
    view.AlloyMilli[0] = 1000;
    AlertFeed feed(Side::Player);
    view.Stepped(0);
    feed.Update(&view);
    EXPECT_EQ(feed.RaisedCount(), 0);

    // A refusal and a crossing in the same tick raise one LowFunds between them.
    view.AlloyMilli[0] = 90000;
    view.Stepped(1);
    feed.Update(&view);
    view.AlloyMilli[0] = 100;
    view.Stepped(
        2, {Event(CommandRejected, 2, Us, Here, 0, EntityType::Skimmer, RejectReason::InsufficientAlloy)});
    feed.Update(&view);
    // Both would be LowFunds alerts without a position, so they share one cooldown key and the
    // second is held back.
    EXPECT_EQ(feed.RaisedCount(), 1);
}

// --- Reports --------------------------------------------------------------------------------

TEST(AlertFeed, ReportGivesEachKindItsTextAndSeverity)
{
    struct Case
    {
        AlertKind Kind;
        // The type is qualified because the member has the same name and hides it inside this
        // struct.
        Duskvane::Side Side;
        EntityType Type;
        AlertSeverity Severity;
        const char* Text;
    };
    // Report does not filter by side: enemy units that are ready or under fire are raised here,
    // although Update drops such events. The side picks the wording and the severity instead. For
    // our own base the entity type matters too, since the Core has its own text.
    const std::array<Case, 17> cases{{
        {UnitReady, Us, EntityType::Howler, Info, "Howler rolled out"},
        {UnitReady, Them, EntityType::Harpooners, Info, "Harpooners rolled out"},
        {StructureComplete, Us, EntityType::Battery, Info, "Battery online"},
        {UnderAttack, Us, EntityType::Lancer, Warning, "Contact: our units are taking fire"},
        {UnderAttack, Them, EntityType::Lancer, Warning, "Enemy units taking fire"},
        {BaseUnderAttack, Us, EntityType::Core, Critical, "Core taking fire"},
        {BaseUnderAttack, Us, EntityType::Foundry, Critical, "Base taking fire"},
        {BaseUnderAttack, Them, EntityType::Core, Critical, "Enemy base taking fire"},
        {UplinkOnline, Them, EntityType::Skimmer, Notice, "Uplink is live: hold the island"},
        {UplinkContested, Us, EntityType::Skimmer, Notice, "Enemy Uplink capture broken"},
        {UplinkContested, Them, EntityType::Skimmer, Warning, "Our Uplink capture was broken"},
        {UplinkCaptured, Us, EntityType::Skimmer, Notice, "Uplink secured"},
        {UplinkCaptured, Them, EntityType::Skimmer, Critical, "Uplink lost to the enemy"},
        {DerrickCaptured, Us, EntityType::Skimmer, Notice, "Derrick secured"},
        {DerrickCaptured, Them, EntityType::Skimmer, Warning, "Enemy took a Derrick"},
        {LowFunds, Us, EntityType::Skimmer, Notice, "Alloy running low"},
        {PowerReady, Us, EntityType::Skimmer, Notice, "Barrage ready"},
    }};
    for (const Case& c : cases)
    {
        // Rows repeat kinds at the same place and tick, so a shared feed would hold the later ones
        // back.
        AlertFeed feed(Side::Player);
        ASSERT_TRUE(feed.Report(c.Kind, 40, c.Side, Here, true, c.Type)) << ToString(c.Kind);
        const Alert& alert = feed.Latest();
        EXPECT_EQ(alert.Kind, c.Kind);
        EXPECT_EQ(alert.Severity, c.Severity) << ToString(c.Kind);
        EXPECT_EQ(alert.Text, c.Text);
        // Report takes no value argument, so the alert keeps 0.
        EXPECT_EQ(alert.Value, 0);
        EXPECT_EQ(alert.Tick, 40);
        EXPECT_EQ(alert.Side, c.Side);
        EXPECT_EQ(alert.EntityType, c.Type);
    }
}

TEST(AlertFeed, ReportRefusesUplinkProgressAndUnknownKinds)
{
    AlertFeed feed(Side::Player);
    // A progress alert needs a percentage for its text, and Report has no argument for one.
    EXPECT_FALSE(feed.Report(UplinkProgress, 1, Us, Here, true, EntityType::Skimmer));
    // The known kinds run from 0 to 10, so 11 is the first number outside them.
    EXPECT_FALSE(feed.Report(static_cast<AlertKind>(11), 1, Us, Here, true, EntityType::Skimmer));
    // A refused report leaves no trace in the ticker or in the latest alert.
    EXPECT_EQ(feed.TickerCount(), 0);
    EXPECT_FALSE(feed.Latest().IsValid());
}

// --- Tables and texts -----------------------------------------------------------------------

TEST(AlertFeed, CooldownsAndTypeTexts)
{
    // The entries are in the numeric order of the kinds, so reordering the enum breaks this table.
    // A 0 means that the kind has no cooldown.
    const std::array<int32_t, 11> cooldowns{40, 20, 200, 300, 0, 200, 0, 0, 100, 600, 100};
    for (int32_t kind = 0; kind < AlertFeed::KindCount; ++kind)
    {
        EXPECT_EQ(AlertFeed::CooldownTicks(static_cast<AlertKind>(kind)),
                  cooldowns[static_cast<size_t>(kind)]);
    }
    // A kind outside the table is treated as having no cooldown instead of being read past the
    // end.
    EXPECT_EQ(AlertFeed::CooldownTicks(static_cast<AlertKind>(11)), 0);

    // Both tables hold one text for each of 13 entity types, indexed by the type's number. They
    // are filled for units and structures alike, which is why Harpooners have an online text.
    ASSERT_EQ(AlertFeed::ReadyText().size(), 13u);
    ASSERT_EQ(AlertFeed::CompleteText().size(), 13u);
    EXPECT_EQ(AlertFeed::ReadyText()[0], "Skimmer rolled out");
    EXPECT_EQ(AlertFeed::CompleteText()[12], "Harpooners online");
    // A type past the end of the table gets the first entry, and an empty table gives an empty
    // text.
    EXPECT_EQ(AlertFeed::TypeText(AlertFeed::CompleteText(), static_cast<EntityType>(13)), "Skimmer online");
    EXPECT_EQ(AlertFeed::TypeText({}, EntityType::Core), "");
}

TEST(AlertFeed, AlertText)
{
    // An alert that was not raised prints as a placeholder rather than as number 0 with default
    // fields.
    EXPECT_EQ(Alert{}.ToString(), "(none)");
    Alert alert;
    alert.Sequence = 7;
    alert.Kind = UnderAttack;
    alert.Severity = Warning;
    alert.Tick = 120;
    alert.Text = "Contact: our units are taking fire";
    EXPECT_EQ(alert.ToString(), "#7 UnderAttack/Warning@120 \"Contact: our units are taking fire\"");
    // Values without a name in their enum are printed as plain numbers, so the text still shows
    // what was stored.
    alert.Kind = static_cast<AlertKind>(40);
    alert.Severity = static_cast<AlertSeverity>(9);
    EXPECT_EQ(alert.ToString(), "#7 40/9@120 \"Contact: our units are taking fire\"");
}

} // namespace
} // namespace Duskvane
