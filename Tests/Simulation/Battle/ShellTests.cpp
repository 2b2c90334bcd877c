// Artillery shells: launching into the 64-slot queue, flight time, landing on the aimed point
// with splash, friendly fire without credit, and the impact views.

#include "Simulation/Fixtures/CombatFixtures.h"

#include "Contracts/Enums.h"
#include "Contracts/Errors.h"
#include "Contracts/GameCommand.h"
#include "Contracts/ImpactView.h"
#include "Contracts/LogicalPoint.h"
#include "Simulation/Battle/Simulation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Duskvane
{
namespace
{

using namespace CombatFixtures;

// The combat events of one tick of a recorded run.
std::vector<std::string> CombatBriefsAt(const std::vector<SimEvent>& events, int32_t tick)
{
    // Copies the events stamped with this tick, in the order they were recorded, so a test can
    // compare one tick of a long run as a list of strings. A tick without combat events gives an
    // empty list, which the flight-time check below relies on.
    std::vector<SimEvent> at;
    for (const SimEvent& e : events)
    {
        if (e.Tick == tick)
        {
            at.push_back(e);
        }
    }
    return CombatBriefs(at);
}

// =================================================================================================
// Launch and landing
// =================================================================================================

TEST(Shells, AShotQueuesAShellThatLandsOnTheAimedPointWithItsSplash)
{
    // The ids in the trailing comments depend on how many units the player has: with one Howler
    // the Skimmer is 4, with two, as in a later test, it is 5. Adding a player unit shifts the
    // opponent ids and every expectation that names them.
    ScenarioDef s = Field();
    AddUnits(s, Side::Player, EntityType::Howler, {{20000, 20000}});    // 2
    AddUnits(s, Side::Opponent, EntityType::Skimmer, {{26000, 20000}}); // 4
    auto sim = Start(s, "v3");
    sim->Step();

    const std::vector<SimEvent> shots = EventsOf(*sim, SimEventType::ShotFired);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].EntityId, 2);
    EXPECT_EQ(shots[0].OtherEntityId, 4);
    EXPECT_EQ(shots[0].EntityType, EntityType::Howler);
    EXPECT_EQ(shots[0].Side, Side::Player);
    EXPECT_EQ(shots[0].Position, LogicalPoint(20000, 20000));
    // The splash the target would take: 30000 x 750 permille for light armour.
    EXPECT_EQ(shots[0].Value, 22500);
    // Firing alone costs the target nothing. The 22500 leaves its 70000 only on landing, which
    // gives the 47500 checked at the end.
    EXPECT_EQ(ViewOf(*sim, 4).HealthMilli, 70000);

    // 6 m of a 3..9 m span: 20 + 6 x 3000 / 6000 ticks of flight.
    ASSERT_EQ(sim->ImpactCount(), 1);
    // In order: launch tick, landing tick, aimed point, splash radius in mm, firing side, source
    // id and type, target id, power.
    EXPECT_EQ(sim->GetImpact(0), ImpactView(0, 23, LogicalPoint(26000, 20000), 1250, Side::Player, 2,
                                            EntityType::Howler, 4, PowerKind::None));
    // Fired on tick 0 with a cadence of 70 ticks, so no second shot falls inside the 23 ticks
    // recorded below.
    EXPECT_EQ(EntityOf(*sim, 2).NextAttackTick, 70);
    EXPECT_EQ(EntityOf(*sim, 2).CurrentTargetId, 4);

    const std::vector<SimEvent> events = StepAndRecord(*sim, 23); // ticks 1..23
    // Together with the events on 23, a silent tick 22 pins the landing to exactly one tick.
    EXPECT_TRUE(CombatBriefsAt(events, 22).empty());
    // Keeps only the impact and the damage, so other events raised on tick 23 cannot shift the
    // indexes below. The impact has to come before the damage it causes.
    const std::vector<SimEvent> at23 = [&]
    {
        std::vector<SimEvent> out;
        for (const SimEvent& e : events)
        {
            if (e.Tick == 23 && (e.Type == SimEventType::Impact || e.Type == SimEventType::Damaged))
            {
                out.push_back(e);
            }
        }
        return out;
    }();
    ASSERT_EQ(at23.size(), 2u);
    EXPECT_EQ(at23[0].Type, SimEventType::Impact);
    EXPECT_EQ(at23[0].EntityId, 2);
    EXPECT_EQ(at23[0].OtherEntityId, 4);
    EXPECT_EQ(at23[0].EntityType, EntityType::Howler);
    EXPECT_EQ(at23[0].Side, Side::Player);
    EXPECT_EQ(at23[0].Position, LogicalPoint(26000, 20000));
    EXPECT_EQ(at23[0].Value, 1250);
    EXPECT_EQ(at23[0].Power, PowerKind::None);
    EXPECT_EQ(at23[1].Type, SimEventType::Damaged);
    // The roles are swapped compared with the impact: here EntityId is the victim and
    // OtherEntityId the shooter.
    EXPECT_EQ(at23[1].EntityId, 4);
    EXPECT_EQ(at23[1].OtherEntityId, 2);
    EXPECT_EQ(at23[1].EntityType, EntityType::Skimmer);
    EXPECT_EQ(at23[1].Side, Side::Opponent);
    EXPECT_EQ(at23[1].Value, 22500);
    EXPECT_EQ(ViewOf(*sim, 4).HealthMilli, 47500);
    EXPECT_EQ(EntityOf(*sim, 4).LastAttackerId, 2);
    // A landed shell leaves the queue, so index 0 is out of range again.
    EXPECT_EQ(sim->ImpactCount(), 0);
    EXPECT_THROW(sim->GetImpact(0), ArgumentOutOfRangeError);
}

// A shell keeps the point it was aimed at and does not follow its target. The Bulwark stands 800
// mm from that point, inside the 1250 mm splash, and takes 30000 x 500 / 1000 = 15000. The impact
// still names 4, the target at launch, although 5 is the one hit.
TEST(Shells, ATargetThatMovesAwayEscapesAndWhoeverStandsThereIsHit)
{
    ScenarioDef s = Field();
    AddUnits(s, Side::Player, EntityType::Howler, {{20000, 20000}});    // 2
    AddUnits(s, Side::Opponent, EntityType::Skimmer, {{26000, 20000}}); // 4
    AddUnits(s, Side::Opponent, EntityType::Bulwark, {{26000, 20800}}); // 5
    auto sim = Start(s, "v3");
    sim->Step();
    ASSERT_EQ(EventsOf(*sim, SimEventType::ShotFired).at(0).OtherEntityId, 4);
    // Tick 0 has already run and launched the shell, so the move takes effect from tick 1, with
    // the shell in the air.
    ASSERT_EQ(MovementFixtures::Move(*sim, "p-run", {4}, {26000, 14000}, Issuer::Opponent),
              RejectReason::None);
    const std::vector<SimEvent> events = StepAndRecord(*sim, 23);
    // Rockets against heavy armour: 500 permille.
    EXPECT_EQ(CombatBriefsAt(events, 23),
              (std::vector<std::string>{"Impact@23 2>4 v=1250", "Damaged@23 5>2 v=15000"}));
    EXPECT_EQ(ViewOf(*sim, 4).HealthMilli, 70000);
    // Shows that distance is what saved the Skimmer: it is outside the splash circle. Both sides
    // are squared, so no root is needed.
    EXPECT_GT(ViewOf(*sim, 4).Position.DistanceSquared(LogicalPoint(26000, 20000)), 1250LL * 1250);
}

// Splash ignores sides, credit does not: the player's own Wright is damaged and destroyed just
// like the enemy one, but its loss earns nothing for the Howler, its side or the opponent.
TEST(Shells, FriendlySplashHurtsButCreditsNothing)
{
    ScenarioDef s = Field();
    AddUnits(s, Side::Player, EntityType::Howler, {{20000, 20000}});   // 2
    AddUnits(s, Side::Player, EntityType::Wright, {{26000, 21100}});   // 3, 1100 mm from the point
    AddUnits(s, Side::Opponent, EntityType::Wright, {{26000, 20000}}); // 5
    auto sim = Start(s, "v3");
    // With 1000 left, one hit kills either Wright, and the damage events report 1000, the health
    // really lost, not the full strength of the hit.
    EntityOf(*sim, 3).HealthMilli = 1000;
    EntityOf(*sim, 5).HealthMilli = 1000;
    // No step has run yet, so 24 steps cover ticks 0..23. Tests that step once beforehand need
    // only 23.
    const std::vector<SimEvent> events = StepAndRecord(*sim, 24);
    // Within the tick the damage comes first, in ascending id, and the destructions follow, again
    // in ascending id.
    EXPECT_EQ(
        CombatBriefsAt(events, 23),
        (std::vector<std::string>{"Impact@23 2>5 v=1250", "Damaged@23 3>2 v=1000", "Damaged@23 5>2 v=1000",
                                  "EntityDestroyed@23 3>2 v=0", "EntityDestroyed@23 5>2 v=0"}));
    // Only the enemy Wright's cost is credited, to the Howler and to its side.
    EXPECT_EQ(sim->GetVeterancyXpMilli(2), 50000);
    EXPECT_EQ(sim->GetSideXpMilli(Side::Player), 50000);
    EXPECT_EQ(sim->GetSideXpMilli(Side::Opponent), 0);
}

// Both Howlers stand 1000 mm off the target's row, so their distances (about 6083 mm) and flight
// times (23 ticks) are equal. Only the launch order can then decide which shell lands first.
TEST(Shells, ShellsDueTogetherLandInLaunchOrderAndTheLaterSkipsTheFallen)
{
    ScenarioDef s = Field();
    AddUnits(s, Side::Player, EntityType::Howler, {{20000, 19000}, {20000, 21000}}); // 2, 3
    AddUnits(s, Side::Opponent, EntityType::Skimmer, {{26000, 20000}});              // 5
    auto sim = Start(s, "v3");
    // Less than the 22500 of one hit, so the first shell takes all of it and leaves nothing for
    // the second.
    EntityOf(*sim, 5).HealthMilli = 20000;
    sim->Step();
    ASSERT_EQ(sim->ImpactCount(), 2);
    EXPECT_EQ(sim->GetImpact(0).SourceId, 2);
    EXPECT_EQ(sim->GetImpact(1).SourceId, 3);
    EXPECT_EQ(sim->GetImpact(0).LandTick, sim->GetImpact(1).LandTick);
    // With two shells queued, these are the nearest indexes on either side of the valid 0..1.
    for (const int32_t index : {-1, 2})
    {
        try
        {
            sim->GetImpact(index);
            ADD_FAILURE() << "no error for index " << index;
        }
        catch (const ArgumentOutOfRangeError& error)
        {
            EXPECT_EQ(error.ParamName(), "index");
        }
    }

    const int32_t land = sim->GetImpact(0).LandTick;
    const std::vector<SimEvent> events = StepAndRecord(*sim, land);
    // The second shell still reports its impact but damages nobody. The target is removed only
    // after both shells have landed, so its destruction closes the list.
    EXPECT_EQ(CombatBriefsAt(events, land),
              (std::vector<std::string>{"Impact@23 2>5 v=1250", "Damaged@23 5>2 v=20000",
                                        "Impact@23 3>5 v=1250", "EntityDestroyed@23 5>2 v=0"}));
    // The whole 40000 goes to the shooter whose shell emptied the target; the other gets no share.
    EXPECT_EQ(sim->GetVeterancyXpMilli(2), 40000);
    EXPECT_EQ(sim->GetVeterancyXpMilli(3), 0);
}

// A queued shell carries its own source id and side, so it needs no living firer: the damage still
// names 2, and the kill is credited to the player's side.
TEST(Shells, AShellWhoseFirerIsGoneStillLandsAndCreditsOnlyTheSide)
{
    ScenarioDef s = Field();
    AddUnits(s, Side::Player, EntityType::Howler, {{20000, 20000}});    // 2
    AddUnits(s, Side::Opponent, EntityType::Skimmer, {{26000, 20000}}); // 4
    auto sim = Start(s, "v3");
    EntityOf(*sim, 4).HealthMilli = 1000;
    sim->Step();
    ASSERT_EQ(sim->ImpactCount(), 1);
    // Health is written directly, without an attacker, which is why the destruction reads 2>0.
    EntityOf(*sim, 2).HealthMilli = 0; // gone in the removal of tick 1
    const std::vector<SimEvent> events = StepAndRecord(*sim, 23);
    EXPECT_EQ(CombatBriefsAt(events, 1), (std::vector<std::string>{"EntityDestroyed@1 2>0 v=0"}));
    EXPECT_EQ(CombatBriefsAt(events, 23),
              (std::vector<std::string>{"Impact@23 2>4 v=1250", "Damaged@23 4>2 v=1000",
                                        "EntityDestroyed@23 4>2 v=0"}));
    EXPECT_EQ(sim->GetSideXpMilli(Side::Player), 40000);
}

// =================================================================================================
// Reach
// =================================================================================================

TEST(Shells, ArtilleryKeepsToItsMinimumRangeAndFiresOverCliffs)
{
    // The near enemy, 2500 mm away and so under the 3000 mm minimum, is there in both runs; only
    // the one at 5000 mm comes and goes. The shot at 5 shows that the nearer enemy is passed over,
    // and the silence without 5 shows that it is not taken as a fallback either.
    for (const bool farTarget : {true, false})
    {
        ScenarioDef s = Field();
        // The wall stands in column 23, rows 15 to 25, across the line between the Howler and the
        // far enemy.
        for (int32_t z = 15; z < 26; ++z)
        {
            Fixtures::SetTerrain(s, 23, z, TerrainKind::Cliff);
        }
        AddUnits(s, Side::Player, EntityType::Howler, {{20000, 20000}});   // 2
        AddUnits(s, Side::Opponent, EntityType::Wright, {{22500, 20000}}); // 4, inside the minimum
        if (farTarget)
        {
            AddUnits(s, Side::Opponent, EntityType::Wright, {{25000, 20000}}); // 5, over the cliff
        }
        auto sim = Start(s, "v3");
        const std::vector<SimEvent> events = StepAndRecord(*sim, 5);
        const std::vector<SimEvent> shots = Only(events, SimEventType::ShotFired);
        if (farTarget)
        {
            ASSERT_EQ(shots.size(), 1u);
            EXPECT_EQ(shots[0].OtherEntityId, 5);
        }
        else
        {
            EXPECT_TRUE(shots.empty());
            // Nor does it go after the enemy inside its minimum range on its own.
            EXPECT_EQ(ViewOf(*sim, 2).Order, OrderKind::Idle);
        }
    }
}

// Pins the bound as inclusive: at x = 23000 the distance is exactly 3000 mm and the shot comes at
// once, while at 22999 it is 2999 mm and five ticks pass without one.
TEST(Shells, ArtilleryChoosesATargetAtExactlyItsMinimumRange)
{
    // The Howler keeps 3000 mm away from what it shells.
    for (const int32_t x : {23000, 22999})
    {
        ScenarioDef s = Field();
        AddUnits(s, Side::Player, EntityType::Howler, {{20000, 20000}}); // 2
        AddUnits(s, Side::Opponent, EntityType::Wright, {{x, 20000}});   // 4
        auto sim = Start(s, "v3");
        const std::vector<SimEvent> shots = Only(StepAndRecord(*sim, 5), SimEventType::ShotFired);
        if (x == 23000)
        {
            // On the first tick, before any guard order names the target.
            ASSERT_EQ(shots.size(), 1u);
            EXPECT_EQ(shots[0].Tick, 0);
            EXPECT_EQ(shots[0].OtherEntityId, 4);
        }
        else
        {
            EXPECT_TRUE(shots.empty()) << x;
        }
    }
}

// =================================================================================================
// Power shells
// =================================================================================================

TEST(Shells, PowerShellsSpareTheCallersSideAndAreNeverAnswered)
{
    // Wrights (unarmed) of both sides around the aim point, and an opponent Skimmer out of every
    // player unit's reach.
    ScenarioDef s = Field();
    AddUnits(s, Side::Player, EntityType::Wright, {{30000, 20000}}); // 2
    AddUnits(s, Side::Opponent, EntityType::Wright,
             {{29000, 20000}, {31000, 20000}, {30000, 19000}, {30000, 21000}}); // 4..7
    AddUnits(s, Side::Opponent, EntityType::Skimmer, {{32500, 20000}});         // 8
    auto sim = Start(s, "v3");
    StepTicks(*sim, 2400);
    ASSERT_EQ(sim->Submit(GameCommand::UsePower("p-1", Issuer::Player, 0, 2400, PowerKind::Barrage,
                                                LogicalPoint(30000, 20000))),
              RejectReason::None);
    sim->Step();
    ASSERT_EQ(sim->ImpactCount(), 6);
    // All six shells share a launch tick but land 8 ticks apart, from 2440 for k = 0 to 2480 for k
    // = 5. Source and target are 0 because no entity fired them and none was aimed at.
    for (int32_t k = 0; k < 6; ++k)
    {
        const ImpactView shell = sim->GetImpact(k);
        EXPECT_EQ(shell.LaunchTick, 2400);
        EXPECT_EQ(shell.LandTick, 2440 + 8 * k);
        EXPECT_EQ(shell.SourceId, 0);
        EXPECT_EQ(shell.TargetId, 0);
        EXPECT_EQ(shell.Power, PowerKind::Barrage);
    }

    // Runs one tick past the last landing on 2480, so the queue has to be empty at the end.
    const std::vector<SimEvent> events = StepAndRecord(*sim, 81); // ticks 2401..2481
    const std::vector<SimEvent> impacts = Only(events, SimEventType::Impact);
    ASSERT_EQ(impacts.size(), 6u);
    for (const SimEvent& e : impacts)
    {
        EXPECT_EQ(e.EntityId, 0);
        EXPECT_EQ(e.OtherEntityId, 0);
        // The type field is filled although no entity fired; Power is what tells such an impact
        // from a unit's shell.
        EXPECT_EQ(e.EntityType, EntityType::Skimmer);
        EXPECT_EQ(e.Side, Side::Player);
        EXPECT_EQ(e.Value, 1500);
        EXPECT_EQ(e.Power, PowerKind::Barrage);
    }
    const std::vector<SimEvent> hits = Only(events, SimEventType::Damaged);
    // Without at least one hit the loop below would pass while checking nothing.
    ASSERT_FALSE(hits.empty());
    // Both damage limits in the loop come from a strength of 35000: x 500 / 1000 = 17500 and x 750
    // / 1000 = 26250.
    for (const SimEvent& e : hits)
    {
        EXPECT_EQ(e.Side, Side::Opponent) << Brief(e);
        EXPECT_EQ(e.OtherEntityId, 0);
        EXPECT_EQ(e.Power, PowerKind::Barrage);
        // Rockets against heavy armour (Wright) or light (Skimmer), at most what was left.
        EXPECT_LE(e.Value, e.EntityType == EntityType::Wright ? 17500 : 26250);
    }
    EXPECT_EQ(ViewOf(*sim, 2).HealthMilli, 120000);
    EXPECT_EQ(ViewOf(*sim, 8).Order, OrderKind::Idle);
    EXPECT_EQ(sim->ImpactCount(), 0);
}

// =================================================================================================
// The full queue
// =================================================================================================

TEST(Shells, AFullQueueFiresNothingAndTheShooterTriesAgainOnceThereIsRoom)
{
    // 30 Howlers in a 5 x 6 block, all 4..8.4 m from one opponent Bulwark.
    ScenarioDef s = Field();
    // Ids follow the order of adding, so the first row holds 2..6. That order matters below, where
    // the last free slots go to the lowest ids.
    for (int32_t row = 0; row < 6; ++row)
    {
        for (int32_t col = 0; col < 5; ++col)
        {
            AddUnits(s, Side::Player, EntityType::Howler, {{13000 + 1000 * col, 17000 + 1000 * row}});
        }
    }
    AddUnits(s, Side::Opponent, EntityType::Bulwark, {{21000, 19500}});
    auto sim = Start(s, "v3");
    // These ids rest on the block above: 30 Howlers from 2 to 31. The type assertion catches a
    // shift before the health is written to the wrong entity.
    constexpr int32_t firstHowler = 2;
    constexpr int32_t lastHowler = 31;
    constexpr int32_t bulwark = 33;
    ASSERT_EQ(EntityOf(*sim, bulwark).Type, EntityType::Bulwark);
    EntityOf(*sim, bulwark).HealthMilli = 2000000000; // outlives every shell

    // The weapon fires every 70 ticks; the cadence is reset by hand to fill the queue in three.
    auto rearm = [&]
    {
        for (int32_t id = firstHowler; id <= lastHowler; ++id)
        {
            EntityOf(*sim, id).NextAttackTick = 0;
        }
    };
    // Three volleys run into the limit of 64: 30 shells on tick 0, 60 after tick 1, and room for
    // only 4 on tick 2. Nothing lands meanwhile, as the shortest flight takes 21 ticks.
    sim->Step();
    EXPECT_EQ(EventsOf(*sim, SimEventType::ShotFired).size(), 30u);
    rearm();
    sim->Step();
    EXPECT_EQ(sim->ImpactCount(), 60);
    rearm();
    sim->Step(); // tick 2: room for four
    std::vector<int32_t> fired;
    for (const SimEvent& e : EventsOf(*sim, SimEventType::ShotFired))
    {
        fired.push_back(e.EntityId);
    }
    EXPECT_EQ(fired, (std::vector<int32_t>{2, 3, 4, 5}));
    EXPECT_EQ(sim->ImpactCount(), Simulation::ImpactQueueCapacity);
    // Howler 5 took the last slot, so its cadence restarts: 2 + 70 = 72.
    EXPECT_EQ(EntityOf(*sim, 5).NextAttackTick, 72);
    // The refused keep their cadence: no slot, no event, no change.
    EXPECT_EQ(EntityOf(*sim, 6).NextAttackTick, 0);
    EXPECT_EQ(sim->GetImpact(63).SourceId, 5);
    EXPECT_EQ(sim->GetImpact(63).LaunchTick, 2);

    // The nearest shells (4 m, 21 ticks) land first; fire comes before landing in a tick, so the
    // refused fire again one tick after room is made.
    int32_t firstLanding = -1;
    int32_t firstRefire = -1;
    // Nothing is rearmed by hand from here on. The 26 refused Howlers are still ready and try on
    // each tick. On tick 21 they meet 64 queued shells, and only then do the nearest ones land; on
    // tick 22 they find the room. The bound of 30 ends the loop if no shot comes.
    for (int32_t t = 3; t < 30 && firstRefire < 0; ++t)
    {
        sim->Step();
        const bool landed = !EventsOf(*sim, SimEventType::Impact).empty();
        const bool shot = !EventsOf(*sim, SimEventType::ShotFired).empty();
        if (shot)
        {
            firstRefire = t;
        }
        if (landed && firstLanding < 0)
        {
            firstLanding = t;
            EXPECT_FALSE(shot) << "fired into a full queue at tick " << t;
        }
        // Checked on the refire tick too, when more Howlers are ready than slots are free.
        EXPECT_LE(sim->ImpactCount(), Simulation::ImpactQueueCapacity);
    }
    EXPECT_EQ(firstLanding, 21);
    EXPECT_EQ(firstRefire, 22);
}

} // namespace
} // namespace Duskvane
