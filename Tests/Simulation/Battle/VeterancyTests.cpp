// Guard, veterancy and high ground: idle units defend their spot, answer attackers, give up the
// chase on the leash and walk back; kills raise ranks and Heroic units heal; hills reach further.

#include "Simulation/Fixtures/CombatFixtures.h"

#include "Contracts/Enums.h"
#include "Contracts/LogicalPoint.h"
#include "Simulation/Battle/CombatRules.h"
#include "Simulation/Battle/Simulation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Duskvane
{
namespace
{

using namespace CombatFixtures;

// =================================================================================================
// The pure rules
// =================================================================================================

TEST(VeterancyRules, RanksStartAtOneTwoAndFourTimesTheCost)
{
    using R = VeterancyRank;
    struct Case
    {
        int32_t Xp;
        int32_t Cost;
        R Expected;
    };
    const Case cases[] = {
        {0, 40000, R::None},
        {39999, 40000, R::None},
        {40000, 40000, R::Veteran},
        {79999, 40000, R::Veteran},
        {80000, 40000, R::Elite},
        {159999, 40000, R::Elite},
        {160000, 40000, R::Heroic},
        {std::numeric_limits<int32_t>::max(), 0, R::None},
        {5, -1, R::None},
        // Four times this cost passes 32 bits: the comparison is made in 64.
        {std::numeric_limits<int32_t>::max(), 600000000, R::Elite},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CombatRules::RankForXp(c.Xp, c.Cost), c.Expected) << c.Xp << " of " << c.Cost;
    }

    struct Factors
    {
        R Rank;
        int32_t Dealt;
        int32_t Taken;
    };
    for (const Factors f :
         {Factors{R::None, 1000, 1000}, Factors{R::Veteran, 1100, 900}, Factors{R::Elite, 1200, 850},
          Factors{R::Heroic, 1300, 800}, Factors{static_cast<R>(9), 1000, 1000}})
    {
        EXPECT_EQ(CombatRules::DamageDealtPermille(f.Rank), f.Dealt);
        EXPECT_EQ(CombatRules::DamageTakenPermille(f.Rank), f.Taken);
    }
}

TEST(VeterancyRules, HeroicRepairSumsToTenPermillePerSecondWithoutDrift)
{
    // 85000 / 2000 = 42.5 per tick: the ticks alternate 42 and 43.
    EXPECT_EQ(CombatRules::HeroicRegenMilli(85000, 0), 42);
    EXPECT_EQ(CombatRules::HeroicRegenMilli(85000, 1), 43);
    for (const int32_t max : {85000, 70000, 1, 1999, 1500000})
    {
        for (const int32_t from : {0, 7, 12345})
        {
            int64_t sum = 0;
            for (int32_t t = from; t < from + 20; ++t)
            {
                sum += CombatRules::HeroicRegenMilli(max, t);
            }
            // One second of ticks gives 10 permille, give or take the carried remainder.
            const int64_t exact =
                static_cast<int64_t>(max) * (from + 20) / 2000 - static_cast<int64_t>(max) * from / 2000;
            EXPECT_EQ(sum, exact) << max << " from " << from;
        }
    }
    // Products pass 32 bits and are taken in 64.
    EXPECT_EQ(CombatRules::HeroicRegenMilli(std::numeric_limits<int32_t>::max(), 1000000),
              static_cast<int32_t>(2147483647LL * 1000001 / 2000 - 2147483647LL * 1000000 / 2000));
}

// =================================================================================================
// Ranks from kills
// =================================================================================================

TEST(Veterancy, KillsRaiseTheRankAndAHeroicUnitRepairsItself)
{
    // A player Skimmer among three nearly dead enemies, nearest first: a Howler (too close to
    // fire its shells), a Skimmer and a Lancer.
    ScenarioDef s = Field();
    AddUnits(s, Side::Player, EntityType::Skimmer, {{30000, 20000}});   // 2
    AddUnits(s, Side::Opponent, EntityType::Howler, {{31000, 20000}});  // 4, cost 90000
    AddUnits(s, Side::Opponent, EntityType::Skimmer, {{28600, 20000}}); // 5, cost 40000
    AddUnits(s, Side::Opponent, EntityType::Lancer, {{30000, 21800}});  // 6, cost 70000
    auto sim = Start(s, "v3");
    for (const int32_t id : {4, 5, 6})
    {
        EntityOf(*sim, id).HealthMilli = 1;
    }

    std::vector<SimEvent> events = StepAndRecord(*sim, 25); // ticks 0..24
    std::vector<std::string> promotions = Briefs(Only(events, SimEventType::UnitPromoted));
    // The Howler's 90000 XP skips Veteran; the Lancer's brings 200000, four times the cost.
    EXPECT_EQ(promotions, (std::vector<std::string>{"UnitPromoted@0 2>4 v=2", "UnitPromoted@24 2>6 v=3"}));
    std::vector<std::string> shots;
    for (const SimEvent& e : Only(events, SimEventType::ShotFired))
    {
        shots.push_back(Brief(e));
    }
    // An Elite deals 1200 and takes 850 permille; the doomed Skimmer still fires on tick 12.
    EXPECT_EQ(shots, (std::vector<std::string>{"ShotFired@0 2>4 v=10000", "ShotFired@0 5>2 v=8500",
                                               "ShotFired@0 6>2 v=11900", "ShotFired@12 2>5 v=12000",
                                               "ShotFired@12 5>2 v=8500", "ShotFired@24 2>6 v=12000"}));
    EXPECT_EQ(sim->GetVeterancyXpMilli(2), 200000);
    EXPECT_EQ(sim->GetVeterancyRank(2), VeterancyRank::Heroic);
    EXPECT_EQ(sim->GetSideXpMilli(Side::Player), 200000);

    // Heroic from tick 24 on: 70000 / 2000 = 35 back every tick, that one included.
    const int32_t afterFight = 70000 - 8500 - 11900 - 8500;
    EXPECT_EQ(ViewOf(*sim, 2).HealthMilli, afterFight + 35);
    StepTicks(*sim, 10);
    EXPECT_EQ(ViewOf(*sim, 2).HealthMilli, afterFight + 35 * 11);

    // Never beyond the maximum.
    EntityOf(*sim, 2).HealthMilli = 69990;
    sim->Step();
    EXPECT_EQ(ViewOf(*sim, 2).HealthMilli, 70000);
    sim->Step();
    EXPECT_EQ(ViewOf(*sim, 2).HealthMilli, 70000);

    // A unit at 0 is not healed back to life.
    EntityOf(*sim, 2).HealthMilli = 0;
    sim->Step();
    EXPECT_EQ(Briefs(EventsOf(*sim, SimEventType::EntityDestroyed)),
              (std::vector<std::string>{"EntityDestroyed@37 2>5 v=0"}));
    EXPECT_EQ(sim->GetVeterancyRank(2), VeterancyRank::None);
    EXPECT_EQ(sim->GetVeterancyXpMilli(2), 0);
}

TEST(Veterancy, StructuresGiveTheirCostAndGainNothingThemselves)
{
    {
        // A Foundry's 80000 is twice a Skimmer's cost.
        ScenarioDef s = Field();
        AddUnits(s, Side::Player, EntityType::Skimmer, {{30000, 20000}});       // 2
        AddStructure(s, Side::Opponent, EntityType::Foundry, GridCell{31, 19}); // 4
        auto sim = Start(s, "v3");
        EntityOf(*sim, 4).HealthMilli = 1;
        sim->Step();
        EXPECT_EQ(Briefs(EventsOf(*sim, SimEventType::UnitPromoted)),
                  (std::vector<std::string>{"UnitPromoted@0 2>4 v=2"}));
        EXPECT_EQ(sim->GetVeterancyXpMilli(2), 80000);
    }
    {
        // The Core costs nothing: no XP, though the match is won.
        ScenarioDef s = Field();
        AddUnits(s, Side::Player, EntityType::Skimmer, {{55500, 38500}}); // 2; opponent Core 3
        auto sim = Start(s, "v3");
        EntityOf(*sim, 3).HealthMilli = 1;
        sim->Step();
        EXPECT_TRUE(EventsOf(*sim, SimEventType::UnitPromoted).empty());
        EXPECT_EQ(sim->GetVeterancyXpMilli(2), 0);
        EXPECT_EQ(sim->Result(), MatchResult::PlayerWonCore);
    }
    {
        // A Battery's kill credits its side, never the Battery.
        ScenarioDef s = Field();
        AddUnits(s, Side::Opponent, EntityType::Skimmer, {{28000, 20500}});   // 3
        AddStructure(s, Side::Player, EntityType::Battery, GridCell{30, 20}); // 4
        auto sim = Start(s, "v3");
        EntityOf(*sim, 3).HealthMilli = 1;
        sim->Step();
        ASSERT_EQ(Briefs(EventsOf(*sim, SimEventType::EntityDestroyed)),
                  (std::vector<std::string>{"EntityDestroyed@0 3>4 v=0"}));
        EXPECT_TRUE(EventsOf(*sim, SimEventType::UnitPromoted).empty());
        EXPECT_EQ(sim->GetVeterancyXpMilli(4), 0);
        EXPECT_EQ(sim->GetVeterancyRank(4), VeterancyRank::None);
        EXPECT_EQ(sim->GetSideXpMilli(Side::Player), 40000);
    }
}

TEST(Veterancy, ViewsAnswerZeroWhereThereIsNothingToRead)
{
    ScenarioDef s = Field();
    AddUnits(s, Side::Player, EntityType::Skimmer, {{30000, 20000}});   // 2
    AddUnits(s, Side::Opponent, EntityType::Skimmer, {{31500, 20000}}); // 4
    for (const char* ruleset : {"r2", "v3"})
    {
        auto sim = Start(s, ruleset);
        EntityOf(*sim, 4).HealthMilli = 1;
        sim->Step();
        const int32_t expected = std::string(ruleset) == "v3" ? 40000 : 0;
        EXPECT_EQ(sim->GetVeterancyXpMilli(2), expected) << ruleset;
        EXPECT_EQ(sim->GetVeterancyRank(2), expected > 0 ? VeterancyRank::Veteran : VeterancyRank::None);
        // Ids of structures, of nothing, or far beyond the tables.
        for (const int32_t id : {1, 4, 0, -3, 511, 512, 100000, std::numeric_limits<int32_t>::max()})
        {
            EXPECT_EQ(sim->GetVeterancyXpMilli(id), 0) << id;
            EXPECT_EQ(sim->GetVeterancyRank(id), VeterancyRank::None) << id;
        }
    }
}

// =================================================================================================
// Guard
// =================================================================================================

TEST(Guard, GuardStatesAreOneByteWithTheirNumbersAndNames)
{
    using G = Simulation::GuardState;
    static_assert(sizeof(G) == 1);
    struct Case
    {
        G State;
        int Number;
        const char* Text;
    };
    // A value past the members reads as its number.
    const Case cases[] = {
        {G::None, 0, "None"},       {G::Engaged, 1, "Engaged"},  {G::Returning, 2, "Returning"},
        {G::Passive, 3, "Passive"}, {static_cast<G>(4), 4, "4"}, {static_cast<G>(255), 255, "255"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(static_cast<int>(c.State), c.Number);
        EXPECT_EQ(ToString(c.State), c.Text);
    }
}

// A player Skimmer and an opponent Bulwark 1.8 m away, in each other's reach.
ScenarioDef Standoff()
{
    ScenarioDef s = Field();
    AddUnits(s, Side::Player, EntityType::Skimmer, {{30000, 20000}});   // 2
    AddUnits(s, Side::Opponent, EntityType::Bulwark, {{31800, 20000}}); // 4
    return s;
}

TEST(Guard, AnIdleUnitEngagesTheNearestEnemyInReachWithoutACommand)
{
    auto sim = Start(Standoff(), "v3");
    sim->Step();
    const EntityView skimmer = ViewOf(*sim, 2);
    EXPECT_EQ(skimmer.Order, OrderKind::Attack);
    EXPECT_FALSE(skimmer.OrderCommandId.has_value());
    EXPECT_EQ(skimmer.OrderTargetId, 4);
    EXPECT_EQ(skimmer.OrderDestination, LogicalPoint(31800, 20000));
    EXPECT_EQ(EntityOf(*sim, 2).NextRetargetTick, 10);

    // Without the rule the unit stays idle and just fires.
    auto r2 = Start(Standoff(), "v3-lite");
    r2->Step();
    EXPECT_EQ(ViewOf(*r2, 2).Order, OrderKind::Idle);
    EXPECT_FALSE(EventsOf(*r2, SimEventType::ShotFired).empty());
}

TEST(Guard, AttackersAreAnsweredWithinReachPlusTheLeash)
{
    struct Case
    {
        EntityType Victim;
        EntityType Attacker;
        int32_t DistanceMm;
        bool Answered;
    };
    // A Skimmer reaches 2000 mm, so it answers up to 7000 mm; a Howler never answers from inside
    // its minimum range.
    const Case cases[] = {
        {EntityType::Skimmer, EntityType::Lancer, 4000, true},
        {EntityType::Skimmer, EntityType::Howler, 6900, true},
        {EntityType::Skimmer, EntityType::Howler, 7100, false},
        {EntityType::Howler, EntityType::Skimmer, 2000, false},
    };
    for (const Case& c : cases)
    {
        ScenarioDef s = Field();
        AddUnits(s, Side::Player, c.Victim, {{30000, 20000}});                    // 2
        AddUnits(s, Side::Opponent, c.Attacker, {{30000 + c.DistanceMm, 20000}}); // 4
        auto sim = Start(s, "v3");
        bool hit = false;
        for (int32_t t = 0; t < 40 && !hit; ++t)
        {
            sim->Step();
            for (const SimEvent& e : EventsOf(*sim, SimEventType::Damaged))
            {
                hit = hit || e.EntityId == 2;
            }
        }
        ASSERT_TRUE(hit) << ToString(c.Attacker) << " at " << c.DistanceMm;
        const EntityView victim = ViewOf(*sim, 2);
        if (c.Answered)
        {
            EXPECT_EQ(victim.Order, OrderKind::Attack) << ToString(c.Attacker) << " at " << c.DistanceMm;
            EXPECT_EQ(victim.OrderTargetId, 4);
            EXPECT_FALSE(victim.OrderCommandId.has_value());
        }
        else
        {
            EXPECT_EQ(victim.Order, OrderKind::Idle) << ToString(c.Attacker) << " at " << c.DistanceMm;
        }
    }
}

TEST(Guard, TheLeashHoldsAtFiveMetresAndAUnitBeyondWalksBackAndGuardsAgain)
{
    for (const int32_t pulled : {5000, 5001})
    {
        auto sim = Start(Standoff(), "v3");
        sim->Step(); // engaged, guarding (30000, 20000)
        ASSERT_EQ(ViewOf(*sim, 2).Order, OrderKind::Attack);
        // Held in place by hand, so the guard step sees exactly this distance.
        Entity& skimmer = EntityOf(*sim, 2);
        skimmer.SpeedMmPerTick = 0;
        skimmer.Position = LogicalPoint(30000 - pulled, 20000);
        EntityOf(*sim, 4).SpeedMmPerTick = 0;
        sim->Step();
        const EntityView view = ViewOf(*sim, 2);
        if (pulled == 5000)
        {
            EXPECT_EQ(view.Order, OrderKind::Attack);
            continue;
        }
        EXPECT_EQ(view.Order, OrderKind::Move);
        EXPECT_EQ(view.OrderDestination, LogicalPoint(30000, 20000));
        EXPECT_FALSE(view.OrderCommandId.has_value());

        // Let go: it walks home, arrives, and takes up the fight again from there.
        skimmer.SpeedMmPerTick = 120;
        const std::vector<SimEvent> events = StepUntil(
            *sim, [&] { return ViewOf(*sim, 2).Order != OrderKind::Move; }, 200);
        EXPECT_LE(ViewOf(*sim, 2).Position.DistanceSquared(LogicalPoint(30000, 20000)), 500LL * 500);
        sim->Step();
        EXPECT_EQ(ViewOf(*sim, 2).Order, OrderKind::Attack);
        EXPECT_EQ(ViewOf(*sim, 2).OrderTargetId, 4);
    }
}

TEST(Guard, WithNothingLeftAUnitGoesIdleWithin250MmOfItsPointOrWalksBack)
{
    for (const int32_t offset : {250, 251})
    {
        auto sim = Start(Standoff(), "v3");
        sim->Step(); // engaged, guarding (30000, 20000)
        Entity& skimmer = EntityOf(*sim, 2);
        skimmer.SpeedMmPerTick = 0;
        skimmer.Position = LogicalPoint(30000 + offset, 20000);
        EntityOf(*sim, 4).HealthMilli = 0; // removed at the end of the next tick
        sim->Step();
        ASSERT_FALSE(Exists(*sim, 4));
        ASSERT_EQ(ViewOf(*sim, 2).Order, OrderKind::Idle); // the target is gone
        sim->Step();
        const EntityView view = ViewOf(*sim, 2);
        if (offset == 250)
        {
            EXPECT_EQ(view.Order, OrderKind::Idle);
        }
        else
        {
            EXPECT_EQ(view.Order, OrderKind::Move);
            EXPECT_EQ(view.OrderDestination, LogicalPoint(30000, 20000));
        }
    }
}

TEST(Guard, ACommandTakesAUnitOffGuardSoTheLeashNoLongerApplies)
{
    auto sim = Start(Standoff(), "v3");
    sim->Step();
    ASSERT_EQ(ViewOf(*sim, 2).Order, OrderKind::Attack);
    ASSERT_EQ(MovementFixtures::Move(*sim, "p-1", {2}, {18500, 20500}), RejectReason::None);
    const std::vector<SimEvent> events = StepUntil(
        *sim, [&] { return ViewOf(*sim, 2).Order == OrderKind::Idle; }, 400);
    bool completed = false;
    for (const SimEvent& e : Only(events, SimEventType::OrderCompleted))
    {
        completed = completed || (e.EntityId == 2 && e.CommandId == std::optional<std::string>("p-1"));
    }
    EXPECT_TRUE(completed);
    EXPECT_LE(ViewOf(*sim, 2).Position.DistanceSquared(LogicalPoint(18500, 20500)), 1000LL * 1000);
    // It guards its new spot from now on.
    StepTicks(*sim, 5);
    EXPECT_EQ(ViewOf(*sim, 2).Order, OrderKind::Idle);
    EXPECT_LE(ViewOf(*sim, 2).Position.DistanceSquared(LogicalPoint(18500, 20500)), 1000LL * 1000);
}

// =================================================================================================
// High ground
// =================================================================================================

TEST(HighGround, DirectFireFromAHillReachesAQuarterFurtherOverLowerGround)
{
    struct Case
    {
        const char* Ruleset;
        EntityType Shooter;
        LogicalPoint Target;
        bool Fires;
    };
    // Hills cover cells x 28..33, z 18..21; the shooter stands on one at (30500, 20500).
    const Case cases[] = {
        {"v3", EntityType::Skimmer, {30500, 22900}, true},  // 2400 mm to open ground
        {"v3", EntityType::Skimmer, {30500, 23000}, true},  // exactly 2500
        {"v3", EntityType::Skimmer, {30500, 23100}, false}, // 2600
        {"v3", EntityType::Skimmer, {32900, 20500}, false}, // 2400 to another hill
        {"v3-lite", EntityType::Skimmer, {30500, 22900}, true},
        {"r2", EntityType::Skimmer, {30500, 22900}, false}, // no high ground in r2
        {"v3", EntityType::Howler, {30500, 29400}, true},   // 8900: in its own reach
        {"v3", EntityType::Howler, {30500, 29600}, false},  // 9100: shells get no bonus
    };
    for (const Case& c : cases)
    {
        ScenarioDef s = Field();
        for (int32_t z = 18; z <= 21; ++z)
        {
            for (int32_t x = 28; x <= 33; ++x)
            {
                Fixtures::SetTerrain(s, x, z, TerrainKind::Hill);
            }
        }
        AddUnits(s, Side::Player, c.Shooter, {{30500, 20500}});       // 2
        AddUnits(s, Side::Opponent, EntityType::Skimmer, {c.Target}); // 4
        auto sim = Start(s, c.Ruleset);
        sim->Step();
        bool fired = false;
        for (const SimEvent& e : EventsOf(*sim, SimEventType::ShotFired))
        {
            fired = fired || (e.EntityId == 2 && e.OtherEntityId == 4);
        }
        EXPECT_EQ(fired, c.Fires) << c.Ruleset << " " << ToString(c.Shooter) << " at " << c.Target.ToString();
        // The guard's reach is the same: under v3 it takes on exactly what it can hit.
        if (std::string(c.Ruleset) == "v3")
        {
            EXPECT_EQ(ViewOf(*sim, 2).Order, c.Fires ? OrderKind::Attack : OrderKind::Idle)
                << ToString(c.Shooter) << " at " << c.Target.ToString();
        }
    }
}

} // namespace
} // namespace Duskvane
