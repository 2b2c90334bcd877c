/*
 * Checks how the simulation interfaces fit together, using two small doubles in place of a real
 * battle. Both take their read-only answers from a shared template; one adds the V3 views, the
 * other only submitting and stepping. The tests then cast between interfaces, look up optional
 * views at run time, call overloaded placement checks and drive a battle from Submit through Step
 * to the reported events. The doubles return mostly fixed answers, so these tests speak for the
 * shape of the interfaces and not for game rules.
 */
#include "Contracts/Errors.h"
#include "Contracts/ISimulation.h"
#include "Contracts/ISimulationCombatViewV3.h"
#include "Contracts/ISimulationObjectivesViewV3.h"
#include "Contracts/ISimulationPowersViewV3.h"
#include "Contracts/ISimulationView.h"
#include "Contracts/ISimulationViewV3.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <vector>

using namespace Duskvane;

namespace
{

// These conditions are checked by the compiler, so breaking one stops the build before any test
// runs.
static_assert(std::is_abstract_v<ISimulationView> && std::is_abstract_v<ISimulation> &&
              std::is_abstract_v<ISimulationViewV3> && std::is_abstract_v<ISimulationCombatViewV3> &&
              std::is_abstract_v<ISimulationObjectivesViewV3> && std::is_abstract_v<ISimulationPowersViewV3>);
// Deleting a derived object through a base pointer is undefined without a virtual destructor.
// Interfaces derived from this one inherit the virtual destructor, which the
// unique_ptr<ISimulation> in the last test depends on.
static_assert(std::has_virtual_destructor_v<ISimulationView>);
static_assert(std::is_base_of_v<ISimulationView, ISimulation> &&
              std::is_base_of_v<ISimulationViewV3, ISimulationPowersViewV3>);
// A copy made through the base would carry only the base part of a battle, so views are passed by
// reference or pointer.
static_assert(!std::is_copy_constructible_v<ISimulationView> && !std::is_copy_assignable_v<ISimulationView>);

// The read-only part every double shares: a fixed scenario, a few entities and the last events.
template <typename Base>
class ViewDouble : public Base
{
public:
    // Each call hands out shared ownership of the same definition, so the pointers from two calls
    // compare equal.
    std::shared_ptr<const ScenarioDef> Scenario() const override { return _scenario; }
    uint32_t Seed() const override { return 7; }
    // The return type is qualified because the method has the same name as the enumeration and
    // hides it inside the class. Before a double colon, name lookup ignores functions, so the body
    // can use the short form.
    Duskvane::Difficulty Difficulty() const override { return Difficulty::Standard; }
    int32_t Tick() const override { return _tick; }
    MatchPhase Phase() const override { return MatchPhase::Running; }
    MatchResult Result() const override { return MatchResult::None; }
    int32_t EntityCount() const override { return static_cast<int32_t>(_entities.size()); }
    EntityView GetEntityByIndex(int32_t index) const override
    {
        // A negative index becomes a huge value in the cast, so at() throws for it just as it does
        // for an index past the end.
        return _entities.at(static_cast<size_t>(index));
    }
    bool TryGetEntity(int32_t id, EntityView& view) const override
    {
        for (const EntityView& entity : _entities)
        {
            if (entity.Id == id)
            {
                view = entity;
                return true;
            }
        }
        // On a miss the output is reset as well, so a caller that reuses one variable does not
        // keep the previous entity's data.
        view = EntityView();
        return false;
    }
    int32_t GetAlloyMilli(Side side) const override { return side == Side::Player ? 160000 : 150000; }
    int32_t GetUnitSlotsUsed(Side) const override { return 1; }
    int32_t GetStructureCount(Side, EntityType) const override { return 1; }
    bool IsConstructorBusy(Side) const override { return false; }
    int32_t ReservationCount() const override { return 0; }
    // The count is always 0, so there is no index this could accept.
    ReservationView GetReservationByIndex(int32_t) const override { throw ArgumentOutOfRangeError("index"); }
    int32_t RelayUncontestedTicks() const override { return 0; }
    bool RelayContested() const override { return false; }
    AiMode OpponentMode() const override { return AiMode::Expand; }
    int32_t NavigationVersion() const override { return 0; }
    // Only the grid bounds matter here. The default definition has an empty terrain list, so there
    // is no terrain to consult.
    bool IsCellWalkable(GridCell cell) const override { return _scenario->InGrid(cell); }
    RejectReason CheckPlacement(Side, EntityType, GridCell cell) const override
    {
        return _scenario->InGrid(cell) ? RejectReason::None : RejectReason::InvalidPlacement;
    }
    int32_t GetPathWaypoints(int32_t, std::span<LogicalPoint> buffer) const override
    {
        // The buffer belongs to the caller and may be empty; writing to its first element would
        // then be out of bounds. The return value is the number of points written.
        if (buffer.empty())
        {
            return 0;
        }
        buffer[0] = LogicalPoint(500, 500);
        return 1;
    }
    int32_t LastTickEventCount() const override { return static_cast<int32_t>(_events.size()); }
    SimEvent GetLastTickEvent(int32_t index) const override { return _events.at(static_cast<size_t>(index)); }
    // The value follows the tick alone: 0x1234 at tick 0 and 0x1235 at tick 1. Other changes to
    // the double leave it the same.
    uint64_t ComputeStateHash() const override { return 0x1234u + static_cast<uint64_t>(_tick); }

protected:
    std::shared_ptr<const ScenarioDef> _scenario = std::make_shared<const ScenarioDef>();
    std::vector<EntityView> _entities{EntityView(1, Side::Player, EntityType::Core, {750, 750}, {750, 750}, 0,
                                                 0, 1500000, 1500000, false, 1000, OrderKind::Idle,
                                                 std::nullopt, {}, 0, 0, {0, 0}, 3, 0)};
    std::vector<SimEvent> _events;
    int32_t _tick = 0;
};

// A battle offering all six interfaces at once, as the battle itself does.
class FullSimulationDouble final : public ViewDouble<ISimulation>,
                                   public ISimulationCombatViewV3,
                                   public ISimulationObjectivesViewV3,
                                   public ISimulationPowersViewV3
{
public:
    // ISimulation
    RejectReason Submit(std::shared_ptr<const GameCommand> command) override
    {
        // Null is refused here because Step dereferences each queued command without checking it
        // again.
        if (command == nullptr)
        {
            return RejectReason::MalformedCommand;
        }
        _pending.push_back(std::move(command));
        return RejectReason::None;
    }
    void Step() override
    {
        // Events describe one step only, so the previous step's are dropped first. The queue is
        // emptied after the loop, otherwise the next step would report the same commands again.
        _events.clear();
        for (const auto& command : _pending)
        {
            // The event is stamped before the tick advances. A command submitted at tick 0 is
            // reported as accepted at 0, although Tick() already returns 1 when the caller can
            // read it.
            _events.emplace_back(SimEventType::CommandAccepted, _tick, command->Id(), 0, 0, 0,
                                 EntityType::Skimmer, command->ActingSide(), LogicalPoint(), 0,
                                 RejectReason::None, PowerKind::None);
        }
        _pending.clear();
        ++_tick;
    }

    // ISimulationViewV3; both placement checks stay callable on the battle itself.
    using ViewDouble<ISimulation>::CheckPlacement;
    std::string RulesetId() const override { return std::string(Ruleset::V3.Id()); }
    // A reference to the shared rule set object is returned, not a copy, and a test below compares
    // its address.
    const Ruleset& Rules() const override { return Ruleset::V3; }
    int32_t MapWidthMm() const override { return _scenario->WidthMm(); }
    int32_t MapDepthMm() const override { return _scenario->DepthMm(); }
    BuildMode BuildModeOf(Side) const override { return BuildMode::Builder; }
    bool IsBuilderBusy(int32_t) const override { return false; }
    int32_t FindIdleBuilder(Side, EntityType, LogicalPoint) const override { return 0; }
    // This overload looks at nothing but the builder id: 0 gives NotABuilder and any other value
    // passes. It is deliberately unlike the three-argument check, so a test can tell from the
    // answer which one ran.
    RejectReason CheckPlacement(Side, EntityType, GridCell, int32_t builderId) const override
    {
        return builderId == 0 ? RejectReason::NotABuilder : RejectReason::None;
    }
    int32_t GetProducerQueueLength(int32_t) const override { return 0; }
    bool TryGetProducerQueueItem(int32_t, int32_t, ProductionItemView& item) const override
    {
        // The output is reset before returning false, the same convention as in TryGetEntity.
        item = ProductionItemView();
        return false;
    }
    bool TryGetRallyPoint(int32_t, LogicalPoint& point) const override
    {
        point = LogicalPoint::Zero;
        return false;
    }
    int32_t FindLeastBusyProducer(Side, EntityType) const override { return 0; }
    SideCapsView GetSideCaps(Side) const override { return SideCapsView(1, 2, 30, 1, 16); }
    int32_t GetIncomeMilliPerTick(Side) const override { return 50; }

    // ISimulationCombatViewV3
    VeterancyRank GetVeterancyRank(int32_t) const override { return VeterancyRank::Elite; }
    int32_t GetVeterancyXpMilli(int32_t) const override { return 0; }
    int32_t ImpactCount() const override { return 0; }
    ImpactView GetImpact(int32_t) const override { throw ArgumentOutOfRangeError("index"); }

    // ISimulationObjectivesViewV3
    Side UplinkSide() const override { return Side::Opponent; }
    int32_t ObjectiveCount() const override { return 0; }
    ObjectiveView GetObjective(int32_t index) const override
    {
        return ObjectiveView(index, ObjectiveKind::Derrick, {}, 0, 0, false, Side::Player, 0, Side::Player);
    }
    int32_t GetObjectiveIncomeMilliPerTick(Side) const override { return 75; }
    int32_t GetDepositRemainingMilli(int32_t) const override { return -1; }

    // ISimulationPowersViewV3
    int32_t GetSideXpMilli(Side) const override { return 0; }
    int32_t GetCommandStars(Side) const override { return 1; }
    int32_t GetPowerReadyTick(Side, PowerKind power) const override
    {
        // The distinct number for Barrage lets a test recognise that the call reached this method
        // with its argument intact.
        return power == PowerKind::Barrage ? 2400 : 0;
    }
    RejectReason CheckPower(Side, PowerKind, LogicalPoint) const override
    {
        return RejectReason::PowerNotReady;
    }

private:
    // Accepted commands wait here in the order of submission until the next Step. Shared ownership
    // keeps them alive after the caller lets go of its pointer.
    std::vector<std::shared_ptr<const GameCommand>> _pending;
};

// A battle of the smaller rule set: the plain view and driving, nothing of the V3 views.
class PlainSimulationDouble final : public ViewDouble<ISimulation>
{
public:
    // Every command is refused and none is stored, so stepping this double advances the tick and
    // produces no events.
    RejectReason Submit(std::shared_ptr<const GameCommand>) override { return RejectReason::MatchOver; }
    void Step() override { ++_tick; }
};

} // namespace

TEST(SimulationInterfaces, OneClassImplementsAllSixWithASingleViewBase)
{
    // The double can be created only because the view base is shared. The overrides in ViewDouble
    // also fill the pure methods that the V3 views inherit from ISimulationView; with separate
    // bases those would stay abstract.
    FullSimulationDouble battle;
    // This conversion compiles only while the base is unique; with several copies of it the
    // compiler would reject the line as ambiguous.
    ISimulationView* view = &battle;
    // Every path up the diamond reaches the same view: the base is virtual.
    EXPECT_EQ(view, static_cast<ISimulationView*>(static_cast<ISimulation*>(&battle)));
    EXPECT_EQ(view, static_cast<ISimulationView*>(static_cast<ISimulationViewV3*>(&battle)));
    EXPECT_EQ(view, static_cast<ISimulationView*>(static_cast<ISimulationCombatViewV3*>(&battle)));
    EXPECT_EQ(view, static_cast<ISimulationView*>(static_cast<ISimulationObjectivesViewV3*>(&battle)));
    EXPECT_EQ(view, static_cast<ISimulationView*>(static_cast<ISimulationPowersViewV3*>(&battle)));
    // The V3 view is itself shared in the same way, so the combat and powers views lead to one
    // ISimulationViewV3.
    EXPECT_EQ(static_cast<ISimulationViewV3*>(static_cast<ISimulationCombatViewV3*>(&battle)),
              static_cast<ISimulationViewV3*>(static_cast<ISimulationPowersViewV3*>(&battle)));
}

TEST(SimulationInterfaces, CallersDiscoverTheV3ViewsFromThePlainView)
{
    FullSimulationDouble full;
    PlainSimulationDouble plain;
    const ISimulationView& fullView = full;
    const ISimulationView& plainView = plain;

    // The language forbids a static_cast down from a virtual base, so dynamic_cast is the way from
    // the plain view to a richer one. A null result means that the battle does not offer that
    // view.
    const auto* v3 = dynamic_cast<const ISimulationViewV3*>(&fullView);
    ASSERT_NE(nullptr, v3);
    EXPECT_EQ("v3", v3->RulesetId());
    EXPECT_EQ(&Ruleset::V3, &v3->Rules());
    ASSERT_NE(nullptr, dynamic_cast<const ISimulationCombatViewV3*>(&fullView));
    EXPECT_EQ(VeterancyRank::Elite,
              dynamic_cast<const ISimulationCombatViewV3&>(fullView).GetVeterancyRank(3));
    // This is a sideways cast: it starts from the V3 view and reaches an interface derived from it
    // through the complete object behind the pointer.
    ASSERT_NE(nullptr, dynamic_cast<const ISimulationObjectivesViewV3*>(v3));
    EXPECT_EQ(Side::Opponent, dynamic_cast<const ISimulationObjectivesViewV3*>(v3)->UplinkSide());
    ASSERT_NE(nullptr, dynamic_cast<const ISimulationPowersViewV3*>(v3));
    EXPECT_EQ(2400, dynamic_cast<const ISimulationPowersViewV3*>(v3)->GetPowerReadyTick(Side::Player,
                                                                                        PowerKind::Barrage));

    // The pointer form gives null for a missing view, whereas the reference form used above would
    // throw std::bad_cast.
    EXPECT_EQ(nullptr, dynamic_cast<const ISimulationViewV3*>(&plainView));
    EXPECT_EQ(nullptr, dynamic_cast<const ISimulationCombatViewV3*>(&plainView));
    EXPECT_NE(nullptr, dynamic_cast<const ISimulation*>(&plainView));
}

TEST(SimulationInterfaces, BothPlacementChecksStayVisibleOnTheV3Views)
{
    FullSimulationDouble battle;
    const ISimulationViewV3& v3 = battle;
    const ISimulationCombatViewV3& combat = battle;
    const ISimulationPowersViewV3& powers = battle;
    // Calls go through interface references, so overload lookup starts in the interface and not in
    // the double. An interface that declared only the four-argument form would hide the inherited
    // one, and this line would not compile.
    EXPECT_EQ(RejectReason::None, v3.CheckPlacement(Side::Player, EntityType::Foundry, GridCell(4, 4)));
    EXPECT_EQ(RejectReason::InvalidPlacement,
              v3.CheckPlacement(Side::Player, EntityType::Foundry, GridCell(-1, 4)));
    EXPECT_EQ(RejectReason::NotABuilder,
              v3.CheckPlacement(Side::Player, EntityType::Foundry, GridCell(4, 4), 0));
    EXPECT_EQ(RejectReason::None, combat.CheckPlacement(Side::Player, EntityType::Foundry, GridCell(4, 4)));
    // Builder 9 passes since only 0 is refused, which shows that the four-argument form is also
    // reachable from a derived V3 view.
    EXPECT_EQ(RejectReason::None,
              powers.CheckPlacement(Side::Player, EntityType::Foundry, GridCell(4, 4), 9));
}

TEST(SimulationInterfaces, DrivenThroughISimulationAndReadThroughTheView)
{
    std::unique_ptr<ISimulation> battle = std::make_unique<FullSimulationDouble>();
    const ISimulationView& view = *battle;
    // The refused null must leave no trace: after the step below exactly one event is expected,
    // from the valid command.
    EXPECT_EQ(RejectReason::MalformedCommand, battle->Submit(nullptr));
    EXPECT_EQ(RejectReason::None, battle->Submit(GameCommand::Move("p-1", Issuer::Player, 1, 0,
                                                                   std::vector<int32_t>{1}, {10, 10})));
    battle->Step();
    EXPECT_EQ(1, view.Tick());
    ASSERT_EQ(1, view.LastTickEventCount());
    EXPECT_EQ("CommandAccepted@0 cmd=p-1", view.GetLastTickEvent(0).ToString());

    // The entity is filled with non-default values first, so the comparison after the failed
    // lookup proves that it was really overwritten.
    EntityView entity(9, Side::Opponent, EntityType::Lancer, {}, {}, 0, 0, 0, 0, false, 0, OrderKind::Move,
                      std::string("x"), {}, 0, 0, {}, 0, 0);
    EXPECT_FALSE(view.TryGetEntity(42, entity));
    EXPECT_EQ(EntityView(), entity);
    ASSERT_TRUE(view.TryGetEntity(1, entity));
    EXPECT_EQ(EntityType::Core, entity.Type);

    std::vector<LogicalPoint> buffer(4);
    // The braces make an empty span, which yields 0 points. The vector of four then converts to a
    // span, and the result 1 shows that the count is of points written, not of room available.
    EXPECT_EQ(0, view.GetPathWaypoints(1, {}));
    EXPECT_EQ(1, view.GetPathWaypoints(1, buffer));
    ASSERT_NE(nullptr, view.Scenario());
    EXPECT_EQ(view.Scenario().get(), view.Scenario().get());

    // Nothing was submitted since the last step, so the count falls from 1 to 0, which shows that
    // old events do not carry over.
    battle->Step();
    EXPECT_EQ(0, view.LastTickEventCount());
    // Destroyed through the interface: the destructor is virtual.
    battle.reset();
}
