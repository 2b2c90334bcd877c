// The state digest: which state it folds under each encoding (a table of single-field changes,
// reached through StateHashTestAccess), the whole stream folded again by hand field by field and
// compared on every tick of whole matches, the experience and guard state of units whose ids lie
// past the first size of the per-id tables, the rule that queued commands do not count until
// they execute, determinism over whole matches on the packed maps, and the pinned digests of the
// reference runs.
//
// The pinned table changes whenever a mechanic or an AI changes what a battle does. To re-pin
// it, run
//     DUSKVANE_PRINT_DIGESTS=1 build/<dir>/Tests/SimulationTests --gtest_filter='StateHashReferenceRuns.*'
// and paste the printed rows over ReferenceRuns below (the test is skipped while printing).

#include "Contracts/Catalog.h"
#include "Contracts/Enums.h"
#include "Contracts/ExtraEntityDef.h"
#include "Contracts/GameCommand.h"
#include "Contracts/LogicalPoint.h"
#include "Contracts/ObjectiveDef.h"
#include "Contracts/ObjectiveView.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"
#include "Simulation/Ai/OpponentAi.h"
#include "Simulation/Ai/OpponentAiV3.h"
#include "Simulation/Battle/Entity.h"
#include "Simulation/Battle/ExecutedCommandRecord.h"
#include "Simulation/Battle/Reservation.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Determinism/StateHasher.h"
#include "Simulation/Fixtures/ReferenceRunFixtures.h"
#include "Simulation/Fixtures/SimulationFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane
{

// Reaches the battle state the digest folds, one field at a time.
struct StateHashTestAccess
{
    using GuardState = Simulation::GuardState;

    // The lookup result is dereferenced unchecked, so the id must belong to an entity the battle
    // holds. The reference is mutable, and writing through it changes the state directly, without
    // running any rule.
    static Entity& Record(Simulation& sim, int32_t id) { return *sim.EntityById(id); }
    // A unit spawned with the given id (ids are never reused, so it must lie past every id so far).
    static Entity& SpawnUnitWithId(Simulation& sim, int32_t id, Side side, EntityType type, LogicalPoint at)
    {
        // Spawning takes its id from this counter, so the counter must be moved first. Setting it
        // back to an id already in use would give two entities the same id and mix up their
        // entries in the per-id tables.
        sim._nextEntityId = id;
        return sim.SpawnUnit(side, type, at);
    }
    // This is the number of slots, not the number of veterans. Id n has a slot only when the
    // length is greater than n, so id 700 needs at least 701.
    static size_t XpTableLength(const Simulation& sim) { return sim._veterancyXpMilli.size(); }
    static size_t GuardTableLength(const Simulation& sim) { return sim._guardState.size(); }
    static void SetXp(Simulation& sim, int32_t id, int32_t xp) { sim.SetXp(id, xp); }
    static void SetGuard(Simulation& sim, int32_t id, GuardState state, LogicalPoint point)
    {
        // The table must grow before the two writes below, because operator[] does no bounds check
        // and id 700 lies past the first size of 512.
        sim.EnsureGuardCapacity(id);
        sim._guardState[static_cast<size_t>(id)] = state;
        sim._guardPoint[static_cast<size_t>(id)] = point;
    }
    static int32_t& Alloy(Simulation& sim, Side side) { return sim._alloy[Simulation::SideIndex(side)]; }
    // The ledger is 64 bits wide. The refund case adds 1LL << 40, whose low 32 bits are zero, so a
    // fold that cut the ledger down to an int would see no change and fail that case.
    static int64_t& Refunded(Simulation& sim, Side side)
    {
        return sim._refundedMilli[Simulation::SideIndex(side)];
    }
    static Reservation& NewReservation(Simulation& sim)
    {
        // The reservation is made by the battle's own function rather than by placing a record by
        // hand, because the hand fold looks reservations up as ids 1 to the total count and
        // dereferences each one.
        return sim.NewReservation(Side::Player, 1, EntityType::Skimmer, 40000, 1, false);
    }
    // The number drawn is thrown away. The draw still moves the generator on, and both words of
    // its state are folded, so one draw is enough to change the digest.
    static void DrawRandom(Simulation& sim) { sim._rng.NextULong(); }
    static int32_t& RelayTicks(Simulation& sim) { return sim._relayTicks; }
    static int32_t& NextEntityId(Simulation& sim) { return sim._nextEntityId; }
    static void DestroyCoreFlag(Simulation& sim, Side side)
    {
        sim._coreDestroyed[Simulation::SideIndex(side)] = true;
    }
    static void RequestPath(Simulation& sim, int32_t id) { sim.RequestPath(*sim.EntityById(id)); }
    static void SetRally(Simulation& sim, int32_t producerId, LogicalPoint point)
    {
        sim.SetRallyEntry(producerId, point);
    }
    static void SetSideXp(Simulation& sim, Side side, int32_t xp)
    {
        sim._sideXpMilli[Simulation::SideIndex(side)] = xp;
    }
    // The slot is a raw index into one table shared by both sides, not a side and a power. The
    // hand fold reads four entries, two powers for each of two sides, so slots 0 to 3 are the ones
    // that matter here.
    static void SetPowerReadyTick(Simulation& sim, int32_t slot, int32_t tick)
    {
        sim._powerReadyTick[static_cast<size_t>(slot)] = tick;
    }
    static void QueueShell(Simulation& sim)
    {
        // The shell's values are fixed because callers need only that one is in flight. It goes in
        // through the battle's own queueing function, so the slot and the impact count stay in
        // step.
        sim.QueuePowerShell(Side::Player, PowerKind::Barrage, LogicalPoint{9000, 9000}, 0, 40,
                            WeaponClass::Battery, 50000, 1500);
    }
    static void SetUplinkSide(Simulation& sim, Side side) { sim._uplinkSide = side; }
    // at(0) throws when the battle has no objective, so call this only on a battle whose scenario
    // has one, such as the small battle under "v3".
    static void SetObjectiveOwner(Simulation& sim, int8_t owner) { sim._objectiveOwner.at(0) = owner; }
    // The table is optional and is dereferenced without a check, so the battle must have been made
    // with finite deposit amounts. Under other rule sets HasFieldTable tells whether it exists.
    static void SetFieldRemaining(Simulation& sim, int32_t milli) { sim._fieldRemainingMilli->at(0) = milli; }
    static void SetBuildMode(Simulation& sim, Side side, BuildMode mode)
    {
        sim._buildMode[Simulation::SideIndex(side)] = mode;
    }
    static void SetDiagnostics(Simulation& sim)
    {
        // These add rather than assign, so both counters are sure to differ from their earlier
        // values whatever the battle has already counted. An unchanged digest then really shows
        // that they are not folded.
        sim._pathNodesTotal += 99;
        sim._diagRouteFloods += 7;
    }

    // Read access for folding the stream by hand.
    static int32_t NextReservationId(const Simulation& sim) { return sim._nextReservationId; }
    static bool CoreDestroyed(const Simulation& sim, Side side)
    {
        return sim._coreDestroyed[Simulation::SideIndex(side)];
    }
    // This is the whole storage of the ring, including slots that hold no pending request. Only
    // the PathCount entries starting at PathHead, taken modulo the size, are in the queue.
    static const std::vector<int32_t>& PathRing(const Simulation& sim) { return sim._pathQueue; }
    static int32_t PathHead(const Simulation& sim) { return sim._pathQueueHead; }
    static int32_t PathCount(const Simulation& sim) { return sim._pathQueueCount; }
    // Moves the head of an empty ring, so that the next requests wrap round its end.
    static void MoveEmptyPathHead(Simulation& sim, int32_t head)
    {
        // With requests pending, moving the head would change which slots count as queued. A
        // failed ASSERT returns from this helper only, so the test that called it carries on with
        // the head unmoved and the failure recorded.
        ASSERT_EQ(sim._pathQueueCount, 0);
        sim._pathQueueHead = head;
    }
    static std::vector<Simulation::RallyEntry> Rallies(const Simulation& sim)
    {
        // Only the first _rallyCount entries are live; the storage may be longer. Copying just
        // that prefix lets callers use size() as the number of rallies.
        return {sim._rallies.begin(), sim._rallies.begin() + sim._rallyCount};
    }
    static GuardState GuardOf(const Simulation& sim, int32_t id) { return sim.GuardStateOf(id); }
    static LogicalPoint GuardPoint(const Simulation& sim, int32_t id) { return sim.GuardPointOf(id); }
    static bool BonusPaid(const Simulation& sim, Side side)
    {
        return sim._derrickBonusPaid[Simulation::SideIndex(side)];
    }
    static bool HasFieldTable(const Simulation& sim) { return sim._fieldRemainingMilli.has_value(); }
    static int32_t FieldTableLength(const Simulation& sim)
    {
        // Check HasFieldTable first: dereferencing an empty optional here is undefined behaviour.
        return static_cast<int32_t>(sim._fieldRemainingMilli->size());
    }
    static std::vector<Simulation::ImpactSlot> ShellsInFlight(const Simulation& sim)
    {
        // As with the rallies, only the first _impactCount slots are shells in flight, and they
        // are copied in slot order, which is the order the hand fold follows.
        return {sim._impacts.begin(), sim._impacts.begin() + sim._impactCount};
    }
};

namespace
{

using Access = StateHashTestAccess;
using GuardState = Simulation::GuardState;

// --- Small battles ----------------------------------------------------------------------------

// Ids: player Core 1, player Lancers 2 and 3, opponent Core 4, opponent Lancer 5, and under the
// later rule sets a player Foundry 6; a derrick and a finite deposit where the rules have them.
ScenarioDef SmallBattle(std::string_view rulesetId)
{
    // Many cases name entities by number, so the ids listed above are part of this function's
    // contract. They run through the player's entities before the opponent's: adding one more
    // player unit here would push the opponent Core from 4 to 5 and its Lancer from 5 to 6.
    ScenarioDef s = Fixtures::Battlefield();
    s.RulesetId = std::string(rulesetId);
    Fixtures::AddUnit(s, Side::Player, EntityType::Lancer, LogicalPoint{6500, 6500});
    Fixtures::AddUnit(s, Side::Player, EntityType::Lancer, LogicalPoint{7500, 6500});
    Fixtures::AddUnit(s, Side::Opponent, EntityType::Lancer, LogicalPoint{18500, 10500});
    if (rulesetId != Ruleset::R2Id)
    {
        // The Foundry comes after both sides' entities, so it takes id 6 and leaves 1 to 5 the
        // same under every rule set. The rally cases use it as their producer, and the experience
        // case uses it as a structure.
        s.ExtraEntities->push_back(ExtraEntityDef{Side::Player, EntityType::Foundry, GridCell{5, 1}});
    }
    if (rulesetId == Ruleset::V3Id)
    {
        // The deposit and its amount go into two separate lists, so they have to be added
        // together. Later cases write 499000 as the remaining amount, which must differ from the
        // 500000 given here to count as a change.
        s.Deposits->push_back(GridCell{2, 10});
        s.DepositAmountsMilli->push_back(500000);
        s.Objectives->push_back(ObjectiveDef{ObjectiveKind::Derrick, LogicalPoint{16500, 4500}, 1500, 300});
    }
    return s;
}

// The default seed is fixed, so two calls with the same rule set give battles that start with
// equal digests. The queued command test relies on this to compare a commanded battle with a quiet
// twin.
std::unique_ptr<Simulation> SmallBattleSim(std::string_view rulesetId, uint32_t seed = 1)
{
    return Fixtures::Battle(SmallBattle(rulesetId), seed);
}

// The id given to the unit spawned past the first size (512) of the per-id tables.
constexpr int32_t FarId = 700;

// --- Which state is folded, encoding by encoding ------------------------------------------------

struct FoldCase
{
    std::string_view Name;
    std::string_view RulesetId;
    // Runs once on a fresh battle of RulesetId, between two digests and with no tick stepped, so
    // nothing but this change can account for a difference.
    std::function<void(Simulation&)> Change;
    // True when the change must alter the digest, false when it must leave it exactly as it was.
    // Both are checked, so folding too much fails just as folding too little does.
    bool Folded;
};

std::vector<FoldCase> FoldCases()
{
    // Turns an id and a change to one Entity into a change to a whole battle, the form the table
    // needs. Both are captured by value because the returned function is stored and called after
    // this lambda has returned; a reference capture would dangle.
    const auto entity = [](int32_t id, std::function<void(Entity&)> change)
    { return [id, change](Simulation& sim) { change(Access::Record(sim, id)); }; };
    // Where a field is folded under some rule sets only, the same change appears once with true
    // and once with false, which pins the rule as well as the field. Fields that are never folded
    // are tried under "v3", whose stream has the most optional parts. A newly folded field needs a
    // row here and a line in FoldedByHand.
    std::vector<FoldCase> cases = {
        // Every encoding: the entity record.
        {"position", "r2", entity(2, [](Entity& e) { e.Position.X += 1; }), true},
        {"facing", "r2", entity(2, [](Entity& e) { e.Facing += 1; }), true},
        {"health", "r2", entity(5, [](Entity& e) { e.HealthMilli -= 1; }), true},
        {"last attacker", "r2", entity(5, [](Entity& e) { e.LastAttackerId = 2; }), true},
        {"order command digest", "r2", entity(2, [](Entity& e) { e.OrderCommandHash ^= 1; }), true},
        {"next attack tick", "r2", entity(2, [](Entity& e) { e.NextAttackTick += 1; }), true},
        {"waypoint ahead", "r2",
         entity(2,
                [](Entity& e)
                {
                    // The count has to rise along with the entry. Only waypoints from PathIndex up
                    // to PathCount are folded, so writing Path[0] alone would leave it outside the
                    // stream.
                    e.Path[0] = LogicalPoint{9000, 9000};
                    e.PathCount = 1;
                }),
         true},
        {"leg travelled", "r2", entity(2, [](Entity& e) { e.LegTravelledMm += 1; }), true},
        {"repath count", "r2", entity(2, [](Entity& e) { e.RepathCount += 1; }), true},
        {"footprint cell", "r2", entity(1, [](Entity& e) { e.FootprintCell.X += 1; }), true},
        {"site reservation", "r2", entity(1, [](Entity& e) { e.ReservationId = 3; }), true},
        // Presentation, stats copied from the rules, and diagnostics are never folded.
        {"previous position", "v3", entity(2, [](Entity& e) { e.PreviousPosition.X += 1; }), false},
        {"previous facing", "v3", entity(2, [](Entity& e) { e.PreviousFacing += 1; }), false},
        {"maximum health", "v3", entity(2, [](Entity& e) { e.MaxHealthMilli += 1; }), false},
        {"path diagnostics", "v3", [](Simulation& sim) { Access::SetDiagnostics(sim); }, false},
        // The worker of a site only in encoding 5.
        {"worker in r2", "r2", entity(1, [](Entity& e) { e.WorkerId = 2; }), false},
        {"worker in v3-lite", "v3-lite", entity(1, [](Entity& e) { e.WorkerId = 2; }), true},
        {"worker of a unit", "v3", entity(2, [](Entity& e) { e.WorkerId = 2; }), false},
        // Sides, ledgers, reservations, commands, randomness.
        {"opponent alloy", "r2", [](Simulation& sim) { Access::Alloy(sim, Side::Opponent) += 1; }, true},
        {"refund ledger", "r2", [](Simulation& sim) { Access::Refunded(sim, Side::Opponent) += 1LL << 40; },
         true},
        {"a reservation", "r2", [](Simulation& sim) { Access::NewReservation(sim); }, true},
        {"random generator", "r2", [](Simulation& sim) { Access::DrawRandom(sim); }, true},
        {"relay progress", "r2", [](Simulation& sim) { Access::RelayTicks(sim) += 1; }, true},
        {"next entity id", "r2", [](Simulation& sim) { Access::NextEntityId(sim) += 1; }, true},
        {"opponent Core destroyed", "r2",
         [](Simulation& sim) { Access::DestroyCoreFlag(sim, Side::Opponent); }, true},
        {"a path request", "r2", [](Simulation& sim) { Access::RequestPath(sim, 3); }, true},
        // The tail of encoding 5, rule by rule.
        {"build mode in r2", "r2",
         [](Simulation& sim) { Access::SetBuildMode(sim, Side::Opponent, BuildMode::Builder); }, false},
        {"build mode in v3-lite", "v3-lite",
         [](Simulation& sim) { Access::SetBuildMode(sim, Side::Opponent, BuildMode::Builder); }, true},
        {"rally in v3-lite", "v3-lite",
         [](Simulation& sim) {
             // Producer 6 is the Foundry, which the small battle has only under the later rule
             // sets.
             Access::SetRally(sim, 6, LogicalPoint{9000, 4000});
         },
         true},
        {"experience in r2", "r2", [](Simulation& sim) { Access::SetXp(sim, 2, 5000); }, false},
        {"experience in v3-lite", "v3-lite", [](Simulation& sim) { Access::SetXp(sim, 2, 5000); }, false},
        {"experience in v3", "v3", [](Simulation& sim) { Access::SetXp(sim, 2, 5000); }, true},
        {"experience of a structure", "v3", [](Simulation& sim) { Access::SetXp(sim, 6, 5000); }, false},
        {"guard in v3-lite", "v3-lite",
         [](Simulation& sim) {
             // The state is written into the table even though this rule set has no guarding. The
             // digest must stay the same, which shows that the rule decides what is folded, not
             // the contents of the table.
             Access::SetGuard(sim, 2, GuardState::Engaged, LogicalPoint{1, 1});
         },
         false},
        {"guard in v3", "v3",
         [](Simulation& sim) {
             Access::SetGuard(sim, 2, GuardState::Engaged, LogicalPoint{1, 1});
         },
         true},
        {"guard point while not guarding", "v3",
         [](Simulation& sim) {
             // With the state None the hand fold writes one state byte and no point, so a leftover
             // point must not count. Unit 2 is not guarding at the start either, so the state byte
             // does not change.
             Access::SetGuard(sim, 2, GuardState::None, LogicalPoint{1, 1});
         },
         false},
        {"uplink side", "v3", [](Simulation& sim) { Access::SetUplinkSide(sim, Side::Opponent); }, true},
        {"derrick owner", "v3", [](Simulation& sim) { Access::SetObjectiveOwner(sim, 1); }, true},
        {"finite field", "v3", [](Simulation& sim) { Access::SetFieldRemaining(sim, 499000); }, true},
        {"shell in v3-lite", "v3-lite", [](Simulation& sim) { Access::QueueShell(sim); }, false},
        {"shell in v3", "v3", [](Simulation& sim) { Access::QueueShell(sim); }, true},
        {"side experience in v3-lite", "v3-lite",
         [](Simulation& sim) { Access::SetSideXp(sim, Side::Player, 1); }, false},
        {"side experience in v3", "v3", [](Simulation& sim) { Access::SetSideXp(sim, Side::Opponent, 1); },
         true},
        {"power ready tick in v3", "v3", [](Simulation& sim) { Access::SetPowerReadyTick(sim, 3, 7); }, true},
    };
    return cases;
}

TEST(StateHash, FoldsExactlyTheBattleStateOfItsEncoding)
{
    for (const FoldCase& c : FoldCases())
    {
        SCOPED_TRACE(std::string(c.Name));
        // Each case gets its own battle, so the change made by one row cannot hide or cause a
        // difference in the next.
        std::unique_ptr<Simulation> sim = SmallBattleSim(c.RulesetId);
        const uint64_t before = sim->ComputeStateHash();
        c.Change(*sim);
        // One comparison checks both directions. For "worker in r2" the digests are equal, so
        // false is compared with false and passes; for "worker in v3-lite" they differ, and true
        // meets true.
        EXPECT_EQ(sim->ComputeStateHash() != before, c.Folded);
    }
}

TEST(StateHash, AWaypointAlreadyPassedIsNotFolded)
{
    std::unique_ptr<Simulation> sim = SmallBattleSim("r2");
    Entity& e = Access::Record(*sim, 2);
    e.Path[0] = LogicalPoint{9000, 9000};
    e.Path[1] = LogicalPoint{9500, 9000};
    e.PathCount = 2;
    // Two waypoints with the index at 1 leave 2 - 1 = 1 ahead: entry 0 is behind the unit and
    // entry 1 is still to come. The digest is taken after this setup, so only the two edits below
    // are measured.
    e.PathIndex = 1;
    const uint64_t before = sim->ComputeStateHash();
    e.Path[0].X += 5; // behind the unit
    EXPECT_EQ(sim->ComputeStateHash(), before);
    e.Path[1].X += 5; // ahead of it
    // The comparison can still use the first digest, because the edit to the passed waypoint has
    // just been shown to leave it unchanged.
    EXPECT_NE(sim->ComputeStateHash(), before);
}

TEST(StateHash, TheEncodingFollowsTheRuleSet)
{
    const std::unique_ptr<Simulation> r2 = SmallBattleSim("r2");
    EXPECT_EQ(r2->HashEncodingVersion(), Simulation::StateHashEncodingVersion);
    for (const std::string_view later : {Ruleset::V3Id, Ruleset::V3LiteId})
    {
        EXPECT_EQ(SmallBattleSim(later)->HashEncodingVersion(), Simulation::StateHashEncodingVersionV3)
            << later;
    }

    // The same map under "r2" and "v3-lite" never shares a digest: the version, the worker and
    // the tail (rule set id, build modes, rallies) differ.
    ScenarioDef plain = Fixtures::Battlefield();
    // Both scenarios come from the same fixture and differ only in the rule set id, so a
    // difference cannot come from the map or the units.
    ScenarioDef lite = Fixtures::Battlefield();
    lite.RulesetId = "v3-lite";
    EXPECT_NE(Fixtures::Battle(plain)->ComputeStateHash(), Fixtures::Battle(lite)->ComputeStateHash());
}

// --- The stream, folded by hand ------------------------------------------------------------------

template <typename Enum>
uint8_t Byte(Enum value)
{
    // The cast keeps only the low eight bits, so the enums passed in must have values from 0 to
    // 255. Two enumerators 256 apart would fold as the same byte.
    return static_cast<uint8_t>(value);
}

// The digest folded field by field in the fixed order of the stream, read through the battle's
// views where it has them and written apart from the battle's own fold, so a field moved,
// dropped or folded under the wrong rule shows as a different digest.
uint64_t FoldedByHand(Simulation& sim)
{
    // The order of the calls below is the format itself: swapping two lines gives another digest
    // even when every value is the same. A change to the battle's own fold has to be repeated here
    // at the same place in the stream.
    const Ruleset& rules = sim.Rules();
    // Any rule set other than "r2" takes encoding 5, so a new one gets the worker field and the
    // tail without an edit here.
    const bool v5 = rules.Id() != Ruleset::R2Id;
    StateHasher h = StateHasher::Create();
    // The version comes first, so the two encodings part at the very first value. The numbers are
    // written out instead of taken from the Simulation constants, so changing a constant shows up
    // as a mismatch.
    h.AddInt(v5 ? 5 : 4);

    h.AddInt(sim.Tick());
    h.AddByte(Byte(sim.Phase()));
    h.AddByte(Byte(sim.Result()));
    // A list of variable length is preceded by its count unless the length already follows from
    // earlier values. Without the count, the end of one list and the start of the next could trade
    // values and still give the same stream.
    h.AddInt(sim.EntityCount());
    for (const std::unique_ptr<Entity>& entity : sim.Entities())
    {
        const Entity& e = *entity;
        h.AddInt(e.Id);
        h.AddByte(Byte(e.Side));
        h.AddByte(Byte(e.Type));
        h.AddInt(e.Position.X);
        h.AddInt(e.Position.Z);
        h.AddInt(e.Facing);
        h.AddInt(e.HealthMilli);
        h.AddBool(e.UnderConstruction);
        h.AddInt(e.BuildProgressPermille);
        h.AddInt(e.LastAttackerId);

        h.AddByte(Byte(e.Order));
        h.AddInt(e.OrderDestination.X);
        h.AddInt(e.OrderDestination.Z);
        h.AddInt(e.OrderTargetId);
        h.AddULong(e.OrderCommandHash);
        h.AddInt(e.CurrentTargetId);
        h.AddInt(e.NextAttackTick);
        h.AddInt(e.NextRetargetTick);

        // The number of waypoints still ahead is folded, not the two indices. With PathCount 5 and
        // PathIndex 3 the stream gets 2, followed by entries 3 and 4; the three already passed
        // leave no trace here.
        h.AddInt(e.PathCount - e.PathIndex);
        for (int32_t i = e.PathIndex; i < e.PathCount; ++i)
        {
            h.AddInt(e.Path.at(static_cast<size_t>(i)).X);
            h.AddInt(e.Path.at(static_cast<size_t>(i)).Z);
        }

        h.AddBool(e.PathPending);
        h.AddInt(e.PathNavVersion);
        h.AddInt(e.StuckTicks);
        h.AddInt(e.ProgressWaypoint);
        h.AddInt(e.BestWaypointDistance);
        h.AddInt(e.RepathCount);
        h.AddInt(e.LegPathIndex);
        h.AddInt(e.LegAnchor.X);
        h.AddInt(e.LegAnchor.Z);
        h.AddInt(e.LegTravelledMm);
        h.AddInt(e.LegPosition.X);
        h.AddInt(e.LegPosition.Z);

        // Units skip this block entirely, so setting one of these fields on a unit does not change
        // the digest. The type folded earlier in the record tells whether the block follows.
        if (Catalog::IsStructure(e.Type))
        {
            h.AddInt(e.FootprintCell.X);
            h.AddInt(e.FootprintCell.Z);
            h.AddInt(e.FootprintCells);
            h.AddInt(e.ReservationId);
            // The worker belongs to the entity record and not to the tail, so in encoding 5 each
            // structure is one int longer than in encoding 4.
            if (v5)
            {
                h.AddInt(e.WorkerId);
            }
        }
    }

    // Both balances come before either side's totals, so the alloy values are not grouped with the
    // ledgers of their side. The balances are folded as ints and the running totals as longs.
    h.AddInt(sim.GetAlloyMilli(Side::Player));
    h.AddInt(sim.GetAlloyMilli(Side::Opponent));
    for (const Side side : {Side::Player, Side::Opponent})
    {
        h.AddLong(sim.GetTotalIncomeMilli(side));
        h.AddLong(sim.GetTotalSpentMilli(side));
        h.AddLong(sim.GetTotalRefundedMilli(side));
    }

    h.AddInt(sim.TotalReservationCount());
    // Reservation ids start at 1 and must have no gaps up to the total count, since each lookup is
    // dereferenced at once. Whatever state a reservation is in, its record stays in the stream.
    for (int32_t id = 1; id <= sim.TotalReservationCount(); ++id)
    {
        const Reservation& r = *sim.FindReservation(id);
        h.AddInt(r.Id);
        h.AddByte(Byte(r.Side));
        h.AddInt(r.ProducerId);
        h.AddByte(Byte(r.ItemType));
        h.AddInt(r.AlloyMilli);
        h.AddInt(r.ReservedUnitSlots);
        h.AddInt(r.StartTick);
        h.AddInt(r.FinishTick);
        h.AddByte(Byte(r.State));
        h.AddInt(r.QueueIndex);
        h.AddBool(r.IsConstruction);
        h.AddBool(r.SpawnBlockedReported);
        h.AddInt(r.RefundedMilli);
        h.AddInt(r.SpawnedEntityId);
        h.AddInt(r.EndTick);
    }

    // This is a separate count from TotalReservationCount above, and both are folded. Replacing
    // one with the other would change the stream wherever they differ.
    h.AddInt(sim.ReservationCount());
    h.AddInt(sim.ExecutedCommandCount());
    // The executed-ids digest, worked out again from the log.
    StateHasher ids = StateHasher::Create();
    // The ids go through a second hasher of their own, in log order, and only its final value
    // enters the main stream. Rejected commands are in the log too, so they count here although
    // they carried out no order.
    for (const ExecutedCommandRecord& record : sim.CopyExecutedCommandLog())
    {
        ids.AddString(record.Command->Id());
    }
    h.AddULong(ids.Value);
    h.AddULong(sim.Rng().State0());
    h.AddULong(sim.Rng().State1());

    const OpponentAi* ai = sim.HostedOpponentAi();
    const OpponentAiV3* aiV3 = sim.HostedOpponentAiV3();
    // One flag covers both kinds of AI, and at most one block of AI state follows it. Under "r2"
    // an OpponentAiV3 would set the flag but add no block.
    h.AddBool(ai != nullptr || aiV3 != nullptr);
    if (ai != nullptr)
    {
        h.AddByte(Byte(ai->Mode()));
        h.AddInt(ai->NextDecisionTick());
        h.AddInt(ai->TargetId());
        h.AddInt(ai->CommandCounter());
        h.AddInt(ai->DecisionCount());
        h.AddInt(ai->DefenderId());
        h.AddInt(ai->RaidTargetId());
        h.AddInt(ai->NextRaidTick());
        h.AddInt(ai->ContestUntilTick());
        h.AddBool(ai->Assaulting());
    }
    else if (v5 && aiV3 != nullptr)
    {
        // The v3 AI's own fold; its field order is that AI's to keep.
        aiV3->HashInto(h);
    }

    h.AddInt(sim.RelayUncontestedTicks());
    h.AddBool(sim.RelayContested());
    h.AddBool(sim.RelayCaptured());
    h.AddInt(sim.NavigationVersion());
    h.AddInt(Access::NextEntityId(sim));
    h.AddInt(Access::NextReservationId(sim));
    h.AddBool(Access::CoreDestroyed(sim, Side::Player));
    h.AddBool(Access::CoreDestroyed(sim, Side::Opponent));

    const std::vector<int32_t>& ring = Access::PathRing(sim);
    h.AddInt(Access::PathCount(sim));
    for (int32_t i = 0; i < Access::PathCount(sim); ++i)
    {
        // Requests are folded in queue order, wrapping past the end of the ring. With 8 slots, the
        // head at 7 and 3 requests, this reads slots 7, 0 and 1. The head itself is not folded, so
        // the same queue gives the same values wherever it sits in the ring.
        h.AddInt(ring.at(static_cast<size_t>(Access::PathHead(sim) + i) % ring.size()));
    }

    // Encoding 4 ends here. Values added below this point leave the "r2" digests alone, while
    // anything added above it changes them too.
    if (!v5)
    {
        return h.Value;
    }

    // The id opens the tail and keeps rule sets that share encoding 5 apart, even when two battles
    // agree in every other value.
    h.AddString(rules.Id());
    h.AddByte(Byte(sim.BuildModeOf(Side::Player)));
    h.AddByte(Byte(sim.BuildModeOf(Side::Opponent)));

    // When a rule is off its block is missing altogether, without even a zero count. The rule set
    // id folded just above settles which blocks follow.
    if (rules.Rally())
    {
        const std::vector<Simulation::RallyEntry> rallies = Access::Rallies(sim);
        h.AddInt(static_cast<int32_t>(rallies.size()));
        for (const Simulation::RallyEntry& rally : rallies)
        {
            h.AddInt(rally.ProducerId);
            h.AddInt(rally.Point.X);
            h.AddInt(rally.Point.Z);
        }
    }

    if (rules.Veterancy())
    {
        for (const std::unique_ptr<Entity>& e : sim.Entities())
        {
            // No count is needed, because the entity list earlier in the stream already fixes how
            // many units there are and in what order. Each unit adds one int even if it has earned
            // nothing; structures add none.
            if (Catalog::IsUnit(e->Type))
            {
                h.AddInt(sim.GetVeterancyXpMilli(e->Id));
            }
        }
    }

    if (rules.Objectives())
    {
        h.AddByte(Byte(sim.UplinkSide()));
    }
    if (rules.Derricks())
    {
        h.AddInt(sim.ObjectiveCount());
        for (int32_t i = 0; i < sim.ObjectiveCount(); ++i)
        {
            const ObjectiveView objective = sim.GetObjective(i);
            // An objective without an owner gets 0xFF, a byte no side uses, so it cannot be
            // mistaken for one held by the side whose value is 0.
            h.AddByte(objective.HasOwner ? Byte(objective.Owner) : uint8_t{0xFF});
            h.AddByte(Byte(objective.CapturingSide));
            h.AddInt(objective.ProgressTicks);
        }
        h.AddBool(Access::BonusPaid(sim, Side::Player));
        h.AddBool(Access::BonusPaid(sim, Side::Opponent));
    }
    // This block depends on whether the battle has the table, not on a flag of the rule set, so
    // two battles under the same rules may differ in having it.
    if (Access::HasFieldTable(sim))
    {
        h.AddInt(Access::FieldTableLength(sim));
        for (int32_t i = 0; i < Access::FieldTableLength(sim); ++i)
        {
            h.AddInt(sim.GetDepositRemainingMilli(i));
        }
    }

    if (rules.Artillery())
    {
        const std::vector<Simulation::ImpactSlot> shells = Access::ShellsInFlight(sim);
        // The count is read from the battle's public view while the shells come from the copied
        // prefix, so the two must agree for the stream to be well formed.
        h.AddInt(sim.ImpactCount());
        for (const Simulation::ImpactSlot& shell : shells)
        {
            h.AddInt(shell.LaunchTick);
            h.AddInt(shell.LandTick);
            h.AddInt(shell.Point.X);
            h.AddInt(shell.Point.Z);
            h.AddByte(Byte(shell.Side));
            h.AddInt(shell.SourceId);
            h.AddByte(Byte(shell.SourceType));
            h.AddInt(shell.TargetId);
            h.AddByte(Byte(shell.Power));
            h.AddByte(Byte(shell.Class));
            h.AddInt(shell.DamageMilli);
            h.AddInt(shell.SplashRadiusMm);
            h.AddByte(Byte(shell.SourceRank));
            h.AddBool(shell.FriendlyFire);
        }
    }

    if (rules.CommandStars())
    {
        h.AddInt(sim.GetSideXpMilli(Side::Player));
        h.AddInt(sim.GetSideXpMilli(Side::Opponent));
    }
    if (rules.Powers())
    {
        // The order is by side and then by power: both of the player's ticks, then both of the
        // opponent's.
        h.AddInt(sim.GetPowerReadyTick(Side::Player, PowerKind::Barrage));
        h.AddInt(sim.GetPowerReadyTick(Side::Player, PowerKind::FieldRepair));
        h.AddInt(sim.GetPowerReadyTick(Side::Opponent, PowerKind::Barrage));
        h.AddInt(sim.GetPowerReadyTick(Side::Opponent, PowerKind::FieldRepair));
    }

    if (rules.Guard())
    {
        // The guard state takes a second walk over the entities at the very end of the stream,
        // apart from the experience walk, because other rules' blocks lie between them.
        for (const std::unique_ptr<Entity>& e : sim.Entities())
        {
            if (!Catalog::IsUnit(e->Type))
            {
                continue;
            }
            const GuardState state = Access::GuardOf(sim, e->Id);
            h.AddByte(Byte(state));
            // The length depends on the state: a unit that is not guarding adds one byte, and one
            // in any other state adds that byte and two ints. The point left in the table of a
            // unit that has stopped guarding is therefore ignored.
            if (state != GuardState::None)
            {
                h.AddInt(Access::GuardPoint(sim, e->Id).X);
                h.AddInt(Access::GuardPoint(sim, e->Id).Z);
            }
        }
    }
    return h.Value;
}

TEST(StateHash, IsTheFixedStreamOverWholeMatches)
{
    // Each rule set with its opponent AI against the scripted player (a march, a rejected
    // command, an attack and, where the rules have powers, a barrage whose shells are in flight
    // for some ticks), compared on every tick.
    struct Case
    {
        std::string_view Map;
        std::string_view RulesetId; // empty: the file's own
    };
    constexpr Case cases[] = {{"last-harbor", ""}, {"harbour-delta", ""}, {"harbour-delta", "v3-lite"}};
    constexpr int32_t ticks = 2600;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.Map) + " " + std::string(c.RulesetId));
        const auto scenario = Fixtures::LoadPackedScenario(c.Map, c.RulesetId);
        ASSERT_NE(scenario, nullptr);
        std::unique_ptr<Simulation> sim = Simulation::Create(scenario, 3, Difficulty::Standard);
        // Without a hosted AI the two folds could agree while the AI's part of the stream was
        // never compared.
        ASSERT_TRUE(sim->HasOpponentAi());
        bool sawShells = false;
        bool sawPathRequests = false;
        // The bound is inclusive, so 2601 states are compared: the one before the first step and
        // the one after each of the first 2600. The step made in the last round is not compared.
        for (int32_t t = 0; t <= ticks; ++t)
        {
            // The comparison comes before this round's commands are submitted. ASSERT stops at the
            // first tick that differs, which is the one nearest to the cause.
            ASSERT_EQ(sim->ComputeStateHash(), FoldedByHand(*sim)) << "at tick " << sim->Tick();
            sawShells = sawShells || sim->ImpactCount() > 0;
            sawPathRequests = sawPathRequests || Access::PathCount(*sim) > 0;
            Fixtures::SubmitScriptedPlayer(*sim);
            sim->Step();
        }
        // This guards the coverage of the test. If the rules have artillery but no shell was ever
        // in flight, the shell block would have been compared only while empty; without artillery
        // no shell may appear at all.
        EXPECT_EQ(sawShells, sim->Rules().Artillery());
        EXPECT_TRUE(sawPathRequests);
    }
}

TEST(StateHash, IsTheFixedStreamOverEveryFoldOfTheTail)
{
    // The small battles with every optional part of the stream filled in: a rally, a veteran and
    // guarding unit past the first table size, a shell, an owned derrick, a spent field, side
    // experience and power cooldowns, and path requests wrapping round the end of their ring.
    for (const std::string_view rulesetId : {Ruleset::R2Id, Ruleset::V3Id, Ruleset::V3LiteId})
    {
        SCOPED_TRACE(std::string(rulesetId));
        std::unique_ptr<Simulation> sim = SmallBattleSim(rulesetId);
        // The untouched battle must agree first, so that a mismatch at the end can be put down to
        // the parts filled in below.
        ASSERT_EQ(sim->ComputeStateHash(), FoldedByHand(*sim));

        const int32_t ringEnd = static_cast<int32_t>(Access::PathRing(*sim).size()) - 1;
        // The head goes to the last slot while the ring is still empty. The first request then
        // lands in that slot and the second wraps to slot 0, which the two assertions on back()
        // and front() confirm.
        Access::MoveEmptyPathHead(*sim, ringEnd);
        Access::RequestPath(*sim, 3);
        Access::RequestPath(*sim, 2);
        // The order 3, 2, 5 is not the order of the ids, so a fold that followed ids or ring slots
        // instead of the queue would give another digest.
        Access::RequestPath(*sim, 5);
        ASSERT_EQ(Access::PathRing(*sim).back(), 3);
        ASSERT_EQ(Access::PathRing(*sim).front(), 2);
        Access::Refunded(*sim, Side::Player) += 1;
        Access::NewReservation(*sim);
        // Under "r2" there is no Foundry to rally from, and encoding 4 folds none of these values.
        if (rulesetId != Ruleset::R2Id)
        {
            Access::SetRally(*sim, 6, LogicalPoint{9000, 4000});
            // The unit has to exist before its experience and guard state matter, because both are
            // folded by walking the entities and not the tables.
            Access::SpawnUnitWithId(*sim, FarId, Side::Opponent, EntityType::Lancer,
                                    LogicalPoint{20500, 8500});
            Access::SetXp(*sim, FarId, 12000);
            Access::SetXp(*sim, 2, 3000);
            Access::SetGuard(*sim, FarId, GuardState::Returning, LogicalPoint{20000, 8500});
            Access::SetGuard(*sim, 3, GuardState::Passive, LogicalPoint{7000, 6000});
            Access::SetBuildMode(*sim, Side::Opponent, BuildMode::Builder);
            Access::SetSideXp(*sim, Side::Player, 41000);
            Access::SetSideXp(*sim, Side::Opponent, 7000);
            // The two slots get different ticks, 77 and 99, so reading them in the wrong order
            // changes the digest. Equal values would hide a swap.
            Access::SetPowerReadyTick(*sim, 1, 77);
            Access::SetPowerReadyTick(*sim, 2, 99);
        }
        // Only the "v3" small battle adds an objective and a finite deposit, and the accessors for
        // them write element 0 without checking that it is there.
        if (rulesetId == Ruleset::V3Id)
        {
            Access::QueueShell(*sim);
            Access::SetUplinkSide(*sim, Side::Opponent);
            Access::SetObjectiveOwner(*sim, 1);
            Access::SetFieldRemaining(*sim, 499000);
        }
        EXPECT_EQ(sim->ComputeStateHash(), FoldedByHand(*sim));
    }

    // Without an opponent AI the hosted flag is false and no AI block follows.
    ScenarioDef unhosted = SmallBattle(Ruleset::V3Id);
    // Only this flag differs from the hosted "v3" battle, which leaves the false flag followed
    // directly by the relay values as the new thing to compare.
    unhosted.OpponentAiEnabled = false;
    std::unique_ptr<Simulation> quiet = Fixtures::Battle(unhosted);
    ASSERT_FALSE(quiet->HasOpponentAi());
    EXPECT_EQ(quiet->ComputeStateHash(), FoldedByHand(*quiet));
}

// --- Units past the first size of the per-id tables ----------------------------------------------

TEST(StateHash, FoldsExperienceAndGuardOfUnitsWithIdsPastTheFirstTableSize)
{
    std::unique_ptr<Simulation> sim = SmallBattleSim("v3");
    // These two assertions protect the point of the test. If the tables ever started out longer
    // than 700, nothing would have to grow, and the test would pass without trying it.
    ASSERT_LT(Access::XpTableLength(*sim), static_cast<size_t>(FarId));
    ASSERT_LT(Access::GuardTableLength(*sim), static_cast<size_t>(FarId));
    Access::SpawnUnitWithId(*sim, FarId, Side::Opponent, EntityType::Lancer, LogicalPoint{20500, 8500});
    // The baseline is taken after the spawn, because a new unit changes the digest by itself.
    const uint64_t fresh = sim->ComputeStateHash();

    // Earned experience grows the table and enters the digest.
    Access::SetXp(*sim, FarId, 12000);
    // Greater than, not equal: index 700 exists only once the length is at least 701.
    ASSERT_GT(Access::XpTableLength(*sim), static_cast<size_t>(FarId));
    const uint64_t veteran = sim->ComputeStateHash();
    EXPECT_NE(veteran, fresh);
    Access::SetXp(*sim, FarId, 13000);
    // Going from 12000 to 13000 shows that the amount is folded, not just the fact that the unit
    // has some experience.
    EXPECT_NE(sim->ComputeStateHash(), veteran);

    // So do its guard state and, while it guards, its guard point.
    Access::SetXp(*sim, FarId, 12000);
    // The experience is back at 12000 here, the value behind the veteran digest, so the guard
    // state and its point are all that differ from it.
    Access::SetGuard(*sim, FarId, GuardState::Engaged, LogicalPoint{20500, 8500});
    const uint64_t engaged = sim->ComputeStateHash();
    EXPECT_NE(engaged, veteran);
    // The state stays Engaged and only the point moves, by 500 in X, so this isolates the guard
    // point.
    Access::SetGuard(*sim, FarId, GuardState::Engaged, LogicalPoint{20000, 8500});
    EXPECT_NE(sim->ComputeStateHash(), engaged);
    Access::SetGuard(*sim, FarId, GuardState::Returning, LogicalPoint{20000, 8500});
    EXPECT_NE(sim->ComputeStateHash(), engaged);

    // Back to no guard and no experience: the fresh unit's digest again.
    Access::SetGuard(*sim, FarId, GuardState::None, LogicalPoint{20000, 8500});
    Access::SetXp(*sim, FarId, 0);
    // Both tables are still longer than at the start and the guard point is still written. Equal
    // digests show that neither the table length nor a leftover point is folded, and that zero
    // experience counts the same as none ever set.
    EXPECT_EQ(sim->ComputeStateHash(), fresh);
}

// --- Commands --------------------------------------------------------------------------------

TEST(StateHash, AQueuedCommandCountsOnlyOnceItExecutesEvenWhenRejected)
{
    std::unique_ptr<Simulation> quiet = SmallBattleSim("r2");
    std::unique_ptr<Simulation> commanded = SmallBattleSim("r2");
    const std::vector<int32_t> units{2, 3};

    // Queued for tick 3, an attack on the player's own Core (rejected when it executes).
    ASSERT_EQ(commanded->Submit(GameCommand::Attack("p-1", Issuer::Player, 1, 3, units, 1)),
              RejectReason::None);
    // Submit has taken the command, since the order is judged only when it executes. Until then
    // the digest does not show that anything is waiting.
    EXPECT_EQ(commanded->ComputeStateHash(), quiet->ComputeStateHash());
    // These three steps run ticks 0, 1 and 2, so the command for tick 3 is still queued after each
    // of them.
    for (int32_t t = 0; t < 3; ++t)
    {
        quiet->Step();
        commanded->Step();
        EXPECT_EQ(commanded->ComputeStateHash(), quiet->ComputeStateHash()) << "tick " << t;
    }
    // The fourth step runs tick 3, the one the command was queued for.
    quiet->Step();
    commanded->Step();
    ASSERT_EQ(commanded->ExecutedCommandCount(), 1);
    ASSERT_FALSE(commanded->GetExecutedCommand(0).Accepted);
    // The attack was refused, yet the digests part: the number of executed commands and the digest
    // of their ids are both folded, and both include rejected ones.
    EXPECT_NE(commanded->ComputeStateHash(), quiet->ComputeStateHash());
}

// --- Determinism over whole matches ------------------------------------------------------------

struct MatchCase
{
    std::string_view Map;
    std::string_view RulesetId; // empty: the file's own
};
constexpr MatchCase Matches[] = {{"last-harbor", ""}, {"harbour-delta", ""}, {"harbour-delta", "v3-lite"}};
constexpr int32_t MatchTicks = 1200;

TEST(StateHashDeterminism, TwoRunsOfTheSameInputsAgreeOnEveryTick)
{
    for (const MatchCase& m : Matches)
    {
        SCOPED_TRACE(std::string(m.Map) + " " + std::string(m.RulesetId));
        const auto scenario = Fixtures::LoadPackedScenario(m.Map, m.RulesetId);
        ASSERT_NE(scenario, nullptr);
        const Fixtures::ReferenceRecording a =
            Fixtures::RecordReferenceRun(scenario, 3, Difficulty::Standard, MatchTicks);
        const Fixtures::ReferenceRecording b =
            Fixtures::RecordReferenceRun(scenario, 3, Difficulty::Standard, MatchTicks);
        // The lengths must match before the loop below indexes both lists by the same i.
        ASSERT_EQ(a.Digests.size(), b.Digests.size());
        for (size_t i = 0; i < a.Digests.size(); ++i)
        {
            // ASSERT stops at the first index that differs, so the message names the tick where
            // the two runs part instead of a long list of later ones.
            ASSERT_EQ(a.Digests[i], b.Digests[i]) << "after tick " << i;
        }
        // The AI played: its commands are in the log.
        EXPECT_GT(a.Battle->OpponentDecisionCount(), 0);
    }
}

TEST(StateHashDeterminism, AnotherSeedOrOneMoreCommandChangesTheDigest)
{
    for (const MatchCase& m : Matches)
    {
        SCOPED_TRACE(std::string(m.Map) + " " + std::string(m.RulesetId));
        const auto scenario = Fixtures::LoadPackedScenario(m.Map, m.RulesetId);
        ASSERT_NE(scenario, nullptr);

        // Another seed: different from the start, through the generator's state.
        EXPECT_NE(Simulation::Create(scenario, 3, Difficulty::Standard)->ComputeStateHash(),
                  Simulation::Create(scenario, 4, Difficulty::Standard)->ComputeStateHash());

        // One more command: equal up to its tick, different from then on.
        constexpr int32_t extraTick = 300;
        // Both battles are created from the same scenario and seed and stepped in lockstep, which
        // leaves the extra command as their only difference.
        std::unique_ptr<Simulation> plain = Simulation::Create(scenario, 3, Difficulty::Standard);
        std::unique_ptr<Simulation> extra = Simulation::Create(scenario, 3, Difficulty::Standard);
        // This makes 350 steps in all: 300 that must agree, then 50 that must all differ.
        for (int32_t t = 0; t < extraTick + 50; ++t)
        {
            // The command is submitted for tick t just before the step that runs tick t, so it
            // executes in that very step and the comparison below already sees it.
            if (t == extraTick)
            {
                // The ids are looked up at this tick and not at the start, because units may have
                // been lost or built by then. An empty list would make the command meaningless,
                // hence the assertion.
                const std::vector<int32_t> units = Fixtures::UnitIdsOf(*extra, Side::Player);
                ASSERT_FALSE(units.empty());
                ASSERT_EQ(extra->Submit(GameCommand::Move(
                              "p-extra", Issuer::Player, 1, t, units,
                              LogicalPoint{extra->MapWidthMm() / 2, extra->MapDepthMm() / 2})),
                          RejectReason::None);
            }
            plain->Step();
            extra->Step();
            if (t < extraTick)
            {
                ASSERT_EQ(extra->ComputeStateHash(), plain->ComputeStateHash()) << "tick " << t;
            }
            else
            {
                // The difference has to last, not just appear once. Even if the units ended up in
                // the same places, the extra command stays in the executed count and in the digest
                // of ids.
                ASSERT_NE(extra->ComputeStateHash(), plain->ComputeStateHash()) << "tick " << t;
            }
        }
    }
}

// --- The pinned reference runs -----------------------------------------------------------------

// Each packed match map with its opponent AI and the scripted player, two seeds, both
// difficulties: the digest at the start and after ReferenceTicks ticks.
struct ReferenceRun
{
    std::string_view Map;
    std::string_view RulesetId; // empty: the file's own
    uint32_t Seed;
    Difficulty Level;
    // The two difficulties may share this value: on last-harbor with seed 1 both rows have
    // 0xFC3737BF60917B7D. The level is not folded as a value of its own, so at the start it shows
    // only if it has already shaped some folded state.
    uint64_t DigestAtStart;
    uint64_t DigestAtEnd;
};

// Changing this number makes every DigestAtEnd below out of date, while the start digests stay
// valid.
constexpr int32_t ReferenceTicks = 3000;

// Pasted from the output of DUSKVANE_PRINT_DIGESTS=1 (see the top of this file).
constexpr ReferenceRun ReferenceRuns[] = {
    // Running, 10 entities, 26 commands
    {"last-harbor", "", 1, Difficulty::Novice, 0xFC3737BF60917B7Dull, 0xEE9E3C4C106A7DFBull},
    // Running, 12 entities, 31 commands
    {"last-harbor", "", 1, Difficulty::Standard, 0xFC3737BF60917B7Dull, 0x39F7B7BBF99E50F2ull},
    // Running, 10 entities, 28 commands
    {"last-harbor", "", 20240611, Difficulty::Novice, 0xBE0C0F172C65A426ull, 0xD44D0BDE7F00B201ull},
    // Running, 12 entities, 31 commands
    {"last-harbor", "", 20240611, Difficulty::Standard, 0xBE0C0F172C65A426ull, 0x8E5A752A4D8026E0ull},
    // Running, 19 entities, 27 commands
    {"harbour-delta", "", 1, Difficulty::Novice, 0xC775505169EE1801ull, 0x6DD4C9759092D6C5ull},
    // Running, 22 entities, 40 commands
    {"harbour-delta", "", 1, Difficulty::Standard, 0x5FCB2716BF638228ull, 0x66DA71B33172A989ull},
    // Running, 19 entities, 27 commands
    {"harbour-delta", "", 20240611, Difficulty::Novice, 0x1E454CB786694598ull, 0xC298E8FB867231EDull},
    // Running, 21 entities, 38 commands
    {"harbour-delta", "", 20240611, Difficulty::Standard, 0x1E1C4A1381D975D1ull, 0x725556EF2F0AEA4Aull},
    // Running, 12 entities, 37 commands
    {"harbour-delta", "v3-lite", 1, Difficulty::Novice, 0x30F68460BA757506ull, 0xA3CF159BC6EBC7E2ull},
    // Running, 15 entities, 46 commands
    {"harbour-delta", "v3-lite", 1, Difficulty::Standard, 0x30F68460BA757506ull, 0x9B79FD69CCF73498ull},
    // Running, 12 entities, 35 commands
    {"harbour-delta", "v3-lite", 20240611, Difficulty::Novice, 0x03BED70C42C55035ull, 0xEFE8DCCD7D5C16CEull},
    // Running, 16 entities, 44 commands
    {"harbour-delta", "v3-lite", 20240611, Difficulty::Standard, 0x03BED70C42C55035ull,
     0x8CA3BB4AC06EE711ull},
};

bool PrintDigestsRequested()
{
    const char* value = std::getenv("DUSKVANE_PRINT_DIGESTS");
    // Only the exact value "1" asks for printing; an unset variable, an empty one or "yes" leaves
    // the check on. The null test must come first, because building a string_view from a null
    // pointer is undefined.
    return value != nullptr && std::string_view(value) == "1";
}

const char* DifficultyName(Difficulty d)
{
    // The result is pasted back as source, so it is the qualified enumerator and not a display
    // name. Any level other than Novice comes out as Standard, so a third level needs its own
    // branch here.
    return d == Difficulty::Novice ? "Difficulty::Novice" : "Difficulty::Standard";
}

TEST(StateHashReferenceRuns, DigestsMatchThePinnedTable)
{
    struct Input
    {
        std::string_view Map;
        std::string_view RulesetId;
    };
    constexpr Input inputs[] = {{"last-harbor", ""}, {"harbour-delta", ""}, {"harbour-delta", "v3-lite"}};
    constexpr uint32_t seeds[] = {1, 20240611};
    constexpr Difficulty levels[] = {Difficulty::Novice, Difficulty::Standard};

    // Printing comes before the size check further down, so a table with missing rows can still be
    // printed afresh.
    if (PrintDigestsRequested())
    {
        // The opening and closing lines of the array are printed as well, so the output can
        // replace the whole definition.
        std::printf("constexpr ReferenceRun ReferenceRuns[] = {\n");
        for (const Input& in : inputs)
        {
            const auto scenario = Fixtures::LoadPackedScenario(in.Map, in.RulesetId);
            ASSERT_NE(scenario, nullptr);
            for (const uint32_t seed : seeds)
            {
                for (const Difficulty level : levels)
                {
                    const Fixtures::ReferenceRecording run =
                        Fixtures::RecordReferenceRun(scenario, seed, level, ReferenceTicks);
                    // Each row follows a line on what the run came to, to judge a re-pinned table by.
                    std::printf("    // %s, %d entities, %d commands\n",
                                ToString(run.Battle->Phase()).c_str(), run.Battle->EntityCount(),
                                run.Battle->ExecutedCommandCount());
                    // %016llX pads with zeros to 16 digits, so the columns line up. The casts are
                    // needed because uint64_t is not unsigned long long on every platform, and the
                    // std::string copies because a string_view need not end in a null character.
                    // The copies live until the call has finished.
                    std::printf("    {\"%s\", \"%s\", %u, %s, 0x%016llXull, 0x%016llXull},\n",
                                std::string(in.Map).c_str(), std::string(in.RulesetId).c_str(), seed,
                                DifficultyName(level), static_cast<unsigned long long>(run.Digests.front()),
                                static_cast<unsigned long long>(run.Digests.back()));
                }
            }
        }
        std::printf("};\n");
        // The skip also returns from the test, so the old table is not compared, and the run is
        // reported as skipped rather than passed.
        GTEST_SKIP() << "printed the reference digests instead of checking them";
    }

    // Three inputs, two seeds and two levels make 12 rows. Only the number is checked here: a
    // repeated row in place of a missing one would still pass, and the order of the rows does not
    // matter.
    ASSERT_EQ(std::size(ReferenceRuns), std::size(inputs) * std::size(seeds) * std::size(levels))
        << "the pinned table is incomplete: re-pin it (see the top of this file)";
    for (const ReferenceRun& r : ReferenceRuns)
    {
        SCOPED_TRACE(std::string(r.Map) + " " + std::string(r.RulesetId) + " seed " + std::to_string(r.Seed) +
                     " " + DifficultyName(r.Level));
        const auto scenario = Fixtures::LoadPackedScenario(r.Map, r.RulesetId);
        ASSERT_NE(scenario, nullptr);
        const Fixtures::ReferenceRecording run =
            Fixtures::RecordReferenceRun(scenario, r.Seed, r.Level, ReferenceTicks);
        // Both checks are EXPECT, so one failing row reports both ends and the remaining rows
        // still run. If the start digest differs, the setup or the encoding has changed; if only
        // the end differs, the battles start alike and part while running.
        EXPECT_EQ(run.Digests.front(), r.DigestAtStart);
        EXPECT_EQ(run.Digests.back(), r.DigestAtEnd);
    }
}

} // namespace
} // namespace Duskvane
