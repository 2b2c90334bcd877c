// Direct fire: the pure damage rules, target selection, simultaneous fire within a tick, the
// Bulwark's frontal armour, armed structures, and a Core kill that ends the match.

#include "Simulation/Fixtures/CombatFixtures.h"
#include "Support/PackedScenarios.h"

#include "Contracts/Enums.h"
#include "Contracts/GameCommand.h"
#include "Contracts/LogicalPoint.h"
#include "Contracts/Ruleset.h"
#include "Simulation/Battle/CombatRules.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Content/ScenarioLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane
{
namespace
{

using namespace CombatFixtures;

// =================================================================================================
// The pure rules
// =================================================================================================

TEST(CombatRulesTypeModifier, PairsUnderR2AndTheMatrixUnderV3)
{
    // Expected is a factor in permille: 1000 leaves the weapon's damage as it is, 500 halves it
    // and 0 cancels it.
    struct Case
    {
        const Ruleset* Rules;
        EntityType Attacker;
        EntityType Target;
        int32_t Expected;
    };
    // The factor multiplies the base damage, so the first row turns a Lancer's 28000 into 28000 x
    // 500 / 1000 = 14000 against a Skimmer. Pairs without a rule of their own, such as Bulwark
    // against Lancer under R2, stay at the neutral 1000.
    const Case cases[] = {
        {&Ruleset::R2, EntityType::Lancer, EntityType::Skimmer, 500},
        {&Ruleset::R2, EntityType::Skimmer, EntityType::Lancer, 1500},
        {&Ruleset::R2, EntityType::Skimmer, EntityType::Skimmer, 1000},
        {&Ruleset::R2, EntityType::Bulwark, EntityType::Lancer, 1000},
        {&Ruleset::R2, EntityType::Lancer, EntityType::Core, 1000},
        // v3-lite keeps the pairs.
        {&Ruleset::V3Lite, EntityType::Lancer, EntityType::Skimmer, 500},
        {&Ruleset::V3Lite, EntityType::Howler, EntityType::Core, 1000},
        // v3: weapon class against armour class; 0 means no harm at all.
        {&Ruleset::V3, EntityType::Skimmer, EntityType::Bulwark, 600},
        {&Ruleset::V3, EntityType::Lancer, EntityType::Bulwark, 1250},
        {&Ruleset::V3, EntityType::Lancer, EntityType::Skimmer, 500},
        {&Ruleset::V3, EntityType::Howler, EntityType::Foundry, 1500},
        {&Ruleset::V3, EntityType::Battery, EntityType::Skimmer, 1000},
        {&Ruleset::V3, EntityType::Battery, EntityType::Core, 0},
        {&Ruleset::V3, EntityType::Harpooners, EntityType::Deckhands, 300},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CombatRules::TypeModifierPermille(*c.Rules, c.Attacker, c.Target), c.Expected)
            << c.Rules->Id() << " " << ToString(c.Attacker) << " vs " << ToString(c.Target);
    }
    // The form without a rule set is checked with a pair whose factor, 500, is the same in the
    // three rule sets above.
    EXPECT_EQ(CombatRules::TypeModifierPermille(EntityType::Lancer, EntityType::Skimmer), 500);
}

TEST(CombatRulesFrontalArc, TheArcEndsWhereItsHalfAngleCosineIs707Permille)
{
    struct Case
    {
        // Facing is in thousandths of a radian, so 1571 is a quarter turn and 3142 a half turn. Dx
        // and Dz run from the unit that faces to the one that shoots, in millimetres.
        int32_t Facing;
        int64_t Dx;
        int64_t Dz;
        bool Inside;
    };
    // The edge is tight: (1000, 1000) gives 1000 / 1414.2 = 0.7071 and passes 0.707, while (1000,
    // 1010) gives 1000 / 1421.3 = 0.7036 and fails. In the far rows the square of 2000000000 is 4
    // x 10^18, which leaves a signed 64-bit value room for a further factor of only about 2, so
    // scaling such a square by permille would overflow.
    const Case cases[] = {
        {0, 1000, 0, true},
        {0, 1000, 1000, true},   // 45 degrees: cos 0.7071 just clears 0.707
        {0, 1000, 1010, false},  // a little beyond
        {0, 1000, -1000, true},  // the arc is symmetric
        {0, 0, 1000, false},     // side on
        {0, -1000, 0, false},    // behind
        {3142, -1000, 0, true},  // facing -X
        {1571, 0, 5000, true},   // facing +Z
        {1571, 0, -5000, false}, // facing +Z, shot from -Z
        {0, 0, 0, true},         // the zero vector counts as inside
        // Far apart: the 64-bit products must not overflow.
        {0, 2000000000, 0, true},
        {0, -2000000000, 1, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CombatRules::IsInFrontalArc(Ruleset::V3, c.Facing, c.Dx, c.Dz), c.Inside)
            << c.Facing << " (" << c.Dx << ", " << c.Dz << ")";
        // The form without a rule set must agree with V3 on each row, the far ones included.
        EXPECT_EQ(CombatRules::IsInFrontalArc(c.Facing, c.Dx, c.Dz), c.Inside);
    }
}

TEST(CombatRulesDamage, DirectShotsWithTypeFrontAndRanks)
{
    struct Case
    {
        // Frontal is handed in by the caller rather than worked out from positions, so these rows
        // test the arithmetic alone. Expected is in thousandths of a health point, the unit of
        // HealthMilli.
        const Ruleset* Rules;
        EntityType Attacker;
        EntityType Target;
        bool Frontal;
        VeterancyRank AttackerRank;
        VeterancyRank TargetRank;
        int32_t Expected;
    };
    using R = VeterancyRank;
    // The factors multiply. A Skimmer into a Bulwark's front under V3 gives 8000 x 600 (matrix) x
    // 600 (front) / 10^6 = 2880. The Heroic Lancer against the Elite Bulwark gives 28000 x 1250 x
    // 1000 x 1300 x 850 / 10^12 = 38675; that product reaches about 3.9 x 10^16 before the
    // division, far beyond 32 bits. Ranks count under R2 as well when they are passed in: 8000 x
    // 1500 x 1100 x 900 / 10^9 = 11880.
    const Case cases[] = {
        {&Ruleset::R2, EntityType::Skimmer, EntityType::Bulwark, false, R::None, R::None, 8000},
        {&Ruleset::R2, EntityType::Skimmer, EntityType::Bulwark, true, R::None, R::None, 4800},
        {&Ruleset::R2, EntityType::Bulwark, EntityType::Bulwark, true, R::None, R::None, 8400},
        // The Lancer pierces the front.
        {&Ruleset::R2, EntityType::Lancer, EntityType::Bulwark, true, R::None, R::None, 28000},
        // The front guards only a Bulwark.
        {&Ruleset::R2, EntityType::Skimmer, EntityType::Lancer, true, R::None, R::None, 12000},
        {&Ruleset::R2, EntityType::Lancer, EntityType::Skimmer, false, R::None, R::None, 14000},
        {&Ruleset::V3, EntityType::Skimmer, EntityType::Bulwark, true, R::None, R::None, 2880},
        {&Ruleset::V3, EntityType::Battery, EntityType::Core, false, R::None, R::None, 0},
        // Ranked: D x M x F x dealt x taken / 10^12.
        {&Ruleset::V3, EntityType::Lancer, EntityType::Bulwark, false, R::Heroic, R::Elite, 38675},
        {&Ruleset::V3, EntityType::Skimmer, EntityType::Deckhands, false, R::Elite, R::Veteran, 10800},
        {&Ruleset::R2, EntityType::Skimmer, EntityType::Lancer, false, R::Veteran, R::Veteran, 11880},
        {&Ruleset::V3, EntityType::Harpooners, EntityType::Bulwark, true, R::Heroic, R::Heroic, 28080},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(
            CombatRules::DamageMilli(*c.Rules, c.Attacker, c.Target, c.Frontal, c.AttackerRank, c.TargetRank),
            c.Expected)
            << c.Rules->Id() << " " << ToString(c.Attacker) << " vs " << ToString(c.Target);
        // Leaving the ranks out must mean the same as passing None for both, so the unranked rows
        // also go through the shorter call.
        if (c.AttackerRank == R::None && c.TargetRank == R::None)
        {
            EXPECT_EQ(CombatRules::DamageMilli(*c.Rules, c.Attacker, c.Target, c.Frontal), c.Expected);
        }
    }
    EXPECT_EQ(CombatRules::DamageMilli(EntityType::Skimmer, EntityType::Bulwark, true), 4800);
}

TEST(CombatRulesShells, SplashReachAndFlightTime)
{
    using R = VeterancyRank;
    // Splash takes its base damage as an argument and looks the factor up by weapon class instead
    // of by attacker type: 30000 x 750 / 1000 = 22500 here, and 30000 x 1500 / 1000 = 45000
    // against the Core below.
    EXPECT_EQ(CombatRules::SplashDamageMilli(Ruleset::V3, WeaponClass::Rockets, 30000, EntityType::Skimmer,
                                             R::None, R::None),
              22500);
    EXPECT_EQ(CombatRules::SplashDamageMilli(Ruleset::V3, WeaponClass::Rockets, 30000, EntityType::Core,
                                             R::None, R::None),
              45000);
    // 24862.5, truncated.
    EXPECT_EQ(CombatRules::SplashDamageMilli(Ruleset::V3, WeaponClass::Rockets, 30000, EntityType::Skimmer,
                                             R::Heroic, R::Elite),
              24862);
    // The matrix's zero holds for splash too: no base damage, however large, gets through to a
    // Core from this class.
    EXPECT_EQ(CombatRules::SplashDamageMilli(Ruleset::V3, WeaponClass::Battery, 30000, EntityType::Core,
                                             R::None, R::None),
              0);
    // No matrix: the base damage for every target.
    EXPECT_EQ(CombatRules::SplashDamageMilli(Ruleset::V3Lite, WeaponClass::Rockets, 30000, EntityType::Core,
                                             R::None, R::None),
              30000);

    const WeaponDef& howler = Ruleset::V3.Weapon(EntityType::Howler);
    // The boundary checks below are written for exactly this band. If the rule set's numbers
    // change, the test stops here instead of failing further down with misleading distances.
    ASSERT_EQ(howler.MinRangeMm, 3000);
    ASSERT_EQ(howler.RangeMm, 9000);
    // The range check takes the squared distance. Both ends of the band belong to it: 3000 and
    // 9000 mm are in, 2999 mm is out, and so is the first whole square beyond 9000 mm.
    EXPECT_FALSE(CombatRules::InIndirectRange(howler, 2999LL * 2999));
    EXPECT_TRUE(CombatRules::InIndirectRange(howler, 3000LL * 3000));
    EXPECT_TRUE(CombatRules::InIndirectRange(howler, 9000LL * 9000));
    EXPECT_FALSE(CombatRules::InIndirectRange(howler, 9000LL * 9000 + 1));

    struct Delay
    {
        int64_t DistanceMm;
        int32_t Ticks;
    };
    // The delay grows linearly from 20 ticks at the minimum range to 26 at the full range and is
    // cut down to whole ticks: 4999 mm gives 20 + 1999 x 6 / 6000 = 21, and 8999 mm still gives
    // 25. Distances outside the band are clamped to its ends, so 0 gives 20 and 50000 gives 26.
    for (const Delay d : {Delay{0, 20}, Delay{3000, 20}, Delay{4999, 21}, Delay{6000, 23}, Delay{8999, 25},
                          Delay{9000, 26}, Delay{50000, 26}})
    {
        EXPECT_EQ(CombatRules::ImpactDelayTicks(howler, d.DistanceMm), d.Ticks) << d.DistanceMm;
    }
    // A weapon without a span or without a spread flies its minimum.
    const WeaponDef noSpan(WeaponClass::Rockets, 3000, 1, 1, false, true, 3000, 100, 7, 12);
    // Here the longest flight, 5, lies below the shortest, 7. The span is a normal 6000 mm, so
    // only the handling of the spread decides the result.
    const WeaponDef noSpread(WeaponClass::Rockets, 9000, 1, 1, false, true, 3000, 100, 7, 5);
    // With a minimum range equal to the full range, 3000 mm, the interpolation would divide by
    // zero, so this case must be settled before the division.
    EXPECT_EQ(CombatRules::ImpactDelayTicks(noSpan, 9000), 7);
    EXPECT_EQ(CombatRules::ImpactDelayTicks(noSpread, 9000), 7);
}

// =================================================================================================
// A fight between two groups
// =================================================================================================

// Two player Lancers against two opponent Skimmers, 1.5 m apart in pairs: each Lancer's nearest
// enemy is the Skimmer facing it, and the other way round.
ScenarioDef TwoDuels()
{
    // Ids are given out in a fixed order that the tests here count on: the player's Core is 1, its
    // units follow, then comes the opponent's Core and then the opponent's units. With two Lancers
    // that Core is 4, which is why the Skimmers start at 5. The diagonal enemy is about 1803 mm
    // away against 1500 mm for the one opposite, so the pairs do not mix.
    ScenarioDef s = Field();
    AddUnits(s, Side::Player, EntityType::Lancer, {{30000, 20000}, {30000, 21000}});    // 2, 3
    AddUnits(s, Side::Opponent, EntityType::Skimmer, {{31500, 20000}, {31500, 21000}}); // 5, 6
    return s;
}

TEST(Fight, TwoGroupsFightToTheKillsAndDamageTheRulesGive)
{
    auto sim = Start(TwoDuels(), "r2");
    // The run goes on well past the last kill at tick 84, so the comparison of shots below also
    // proves that nobody fires afterwards.
    const std::vector<SimEvent> events = StepAndRecord(*sim, 200);

    // Lancers hit Skimmers for 28000 x 500 permille every 28 ticks; Skimmers hit Lancers for
    // 8000 x 1500 permille every 12 ticks, so the eighth Skimmer shot (tick 84) kills.
    // Lancer-only ticks (28, 56) and Skimmer-only ticks come in tick order; on shared ticks the
    // earlier entities fire first.
    std::vector<std::string> ordered;
    // The periods 28 and 12 meet only at 0 and at 84, their least common multiple, so those are
    // the two ticks on which both groups fire.
    for (int32_t t = 0; t <= 84; ++t)
    {
        const bool lancers = t % 28 == 0;
        const bool skimmers = t % 12 == 0;
        // The Lancers go first because their ids, 2 and 3, come before 5 and 6. Swapping the two
        // blocks would break the expected order on ticks 0 and 84.
        if (lancers)
        {
            ordered.push_back("ShotFired@" + std::to_string(t) + " 2>5 v=14000");
            ordered.push_back("ShotFired@" + std::to_string(t) + " 3>6 v=14000");
        }
        if (skimmers)
        {
            ordered.push_back("ShotFired@" + std::to_string(t) + " 5>2 v=12000");
            ordered.push_back("ShotFired@" + std::to_string(t) + " 6>3 v=12000");
        }
    }
    EXPECT_EQ(Briefs(Only(events, SimEventType::ShotFired)), ordered);

    // The killing shots remove only what was left; the Skimmers keep 14000.
    std::vector<std::string> tick84;
    for (const SimEvent& e : events)
    {
        if (e.Tick == 84)
        {
            tick84.push_back(Brief(e));
        }
    }
    // In these strings the first id is the entity the event is about: the shooter for a shot, the
    // victim for a hit or a loss. A shot reports its full damage, 12000, while the hit reports
    // what was really removed: 85000 less seven shots of 12000 leaves 1000. Losses are reported
    // after the last shot of the tick, so a dying unit is not taken out in the middle of the
    // firing.
    const std::vector<std::string> expected84 = {
        "ShotFired@84 2>5 v=14000",   "Damaged@84 5>2 v=14000",   "ShotFired@84 3>6 v=14000",
        "Damaged@84 6>3 v=14000",     "ShotFired@84 5>2 v=12000", "Damaged@84 2>5 v=1000",
        "ShotFired@84 6>3 v=12000",   "Damaged@84 3>6 v=1000",    "EntityDestroyed@84 2>5 v=0",
        "EntityDestroyed@84 3>6 v=0",
    };
    EXPECT_EQ(tick84, expected84);

    int64_t damageToLancers = 0;
    int64_t damageToSkimmers = 0;
    // A Damaged event carries the side of the entity that was hit, so events of the player's side
    // add up the harm done to the Lancers.
    for (const SimEvent& e : Only(events, SimEventType::Damaged))
    {
        (e.Side == Side::Player ? damageToLancers : damageToSkimmers) += e.Value;
    }
    // Only health really removed is counted: each Lancer was shot at for 8 x 12000 = 96000 but had
    // 85000 to lose.
    EXPECT_EQ(damageToLancers, 2 * 85000);
    // Each Skimmer took four shots, at ticks 0, 28, 56 and 84: 70000 - 4 x 14000 leaves the 14000
    // checked below.
    EXPECT_EQ(damageToSkimmers, 2 * 4 * 14000);
    EXPECT_EQ(Only(events, SimEventType::EntityDestroyed).size(), 2u);
    EXPECT_FALSE(Exists(*sim, 2));
    EXPECT_FALSE(Exists(*sim, 3));
    EXPECT_EQ(ViewOf(*sim, 5).HealthMilli, 14000);
    EXPECT_EQ(ViewOf(*sim, 6).HealthMilli, 14000);
    // Nothing left in reach: the survivors stop firing and forget their target.
    EXPECT_EQ(ViewOf(*sim, 5).CurrentTargetId, 0);
    // Losing its last units does not end a side's match here; both Cores still stand.
    EXPECT_EQ(sim->Phase(), MatchPhase::Running);
}

TEST(Fight, ShootersTurnToTheirTarget)
{
    ScenarioDef s = Field();
    AddUnits(s, Side::Player, EntityType::Lancer, {{30000, 20000}});    // 2
    AddUnits(s, Side::Opponent, EntityType::Skimmer, {{30000, 21500}}); // 4
    auto sim = Start(s, "r2");
    sim->Step();
    EXPECT_EQ(ViewOf(*sim, 2).FacingMilliRad, 1571); // toward +Z
    EXPECT_EQ(ViewOf(*sim, 2).CurrentTargetId, 4);
    // Facing is given as a positive angle: 4712 is three quarters of a turn in thousandths of a
    // radian, where -1571 would name the same direction.
    EXPECT_EQ(ViewOf(*sim, 4).FacingMilliRad, 4712); // toward -Z
    // The cadence: the next shots come one weapon period later.
    EXPECT_EQ(EntityOf(*sim, 2).NextAttackTick, 28);
    EXPECT_EQ(EntityOf(*sim, 4).NextAttackTick, 12);
}

TEST(Fight, MutualKillsInOneTickAreBothFiredAndBothCredited)
{
    for (const char* ruleset : {"r2", "v3"})
    {
        ScenarioDef s = Field();
        AddUnits(s, Side::Player, EntityType::Skimmer, {{30000, 20000}});   // 2
        AddUnits(s, Side::Opponent, EntityType::Skimmer, {{31500, 20000}}); // 4
        auto sim = Start(s, ruleset);
        // Health is lowered after the battle is built and before its first tick. 5000 is below the
        // weakest shot of either rule set, 8000, so a single hit kills on both sides.
        EntityOf(*sim, 2).HealthMilli = 5000;
        EntityOf(*sim, 4).HealthMilli = 5000;
        sim->Step();

        const bool v3 = std::string(ruleset) == "v3";
        // This is the first shot, between two unranked Skimmers, so only the rule set's type
        // factor separates the two values.
        const std::string shot = v3 ? "10000" : "8000";
        std::vector<std::string> expected = {"ShotFired@0 2>4 v=" + shot, "Damaged@0 4>2 v=5000"};
        if (v3)
        {
            // A Skimmer's cost in XP makes a Veteran of it.
            expected.push_back("UnitPromoted@0 2>4 v=1");
        }
        // The opponent's Skimmer is already at 0 but was collected, so it still fires (at a v3
        // Veteran now, which takes 900 permille).
        expected.push_back("ShotFired@0 4>2 v=" + std::string(v3 ? "9000" : "8000"));
        // Unit 2 also loses just the 5000 it had. Its promotion came before this shot and lowered
        // the damage from 10000 to 9000, but that is still enough to kill it.
        expected.push_back("Damaged@0 2>4 v=5000");
        if (v3)
        {
            expected.push_back("UnitPromoted@0 4>2 v=1");
        }
        // Both losses come after both exchanges, in entity order. If the dead were removed as soon
        // as they fell, unit 4 would never return fire.
        expected.push_back("EntityDestroyed@0 2>4 v=0");
        expected.push_back("EntityDestroyed@0 4>2 v=0");
        EXPECT_EQ(CombatBriefs(LastEventsOf(*sim)), expected) << ruleset;
        // Each side is credited with the cost of the Skimmer it destroyed, 40000 in thousandths.
        // Under r2 no credit is kept, so the totals stay 0.
        const int32_t credited = v3 ? 40000 : 0;
        EXPECT_EQ(sim->GetSideXpMilli(Side::Player), credited) << ruleset;
        EXPECT_EQ(sim->GetSideXpMilli(Side::Opponent), credited) << ruleset;
    }
}

// =================================================================================================
// Target selection
// =================================================================================================

TEST(Targeting, EqualDistancesGoToTheEarlierEntity)
{
    struct Case
    {
        LogicalPoint First;  // opponent unit 4
        LogicalPoint Second; // opponent unit 5
        int32_t Expected;
    };
    // In the first three rows both Bulwarks stand exactly 1000 mm from the shooter at (30000,
    // 20000), in different directions, so neither the direction nor the axis may break the tie. In
    // the last row it is 1500 mm against 1000 mm and the later id wins.
    const Case cases[] = {
        {{31000, 20000}, {29000, 20000}, 4},
        {{29000, 20000}, {31000, 20000}, 4},
        {{30000, 21000}, {31000, 20000}, 4},
        // Nearer beats earlier.
        {{31500, 20000}, {29000, 20000}, 5},
    };
    for (const Case& c : cases)
    {
        ScenarioDef s = Field();
        AddUnits(s, Side::Player, EntityType::Skimmer, {{30000, 20000}});
        AddUnits(s, Side::Opponent, EntityType::Bulwark, {c.First, c.Second});
        auto sim = Start(s, "r2");
        sim->Step();
        const std::vector<SimEvent> shots = EventsOf(*sim, SimEventType::ShotFired);
        // The first shot is read by index below, so an empty list has to stop the test here.
        ASSERT_FALSE(shots.empty());
        EXPECT_EQ(shots[0].EntityId, 2);
        EXPECT_EQ(shots[0].OtherEntityId, c.Expected) << c.First.ToString() << " " << c.Second.ToString();
    }
}

TEST(Targeting, AnOrderedTargetInReachWinsAndOneOutOfReachDoesNotStopFire)
{
    struct Case
    {
        int32_t Ordered;
        int32_t Expected;
    };
    // 4 is near, 5 in reach but further, 6 out of reach, 7 in reach behind a cliff.
    for (const Case c : {Case{5, 5}, Case{6, 4}, Case{7, 4}, Case{4, 4}})
    {
        ScenarioDef s = Field();
        Fixtures::SetTerrain(s, 32, 22, TerrainKind::Cliff);
        AddUnits(s, Side::Player, EntityType::Lancer, {{30500, 20500}}); // 2
        // From the Lancer these stand 1000, 3000, 10000 and about 4243 mm away. The last is within
        // its 4500 mm, but the diagonal line to it crosses cell [32, 22], x and z 32000..33000 and
        // 22000..23000, where the cliff is. Only the blocked line rules unit 7 out, and only
        // distance rules out unit 6.
        AddUnits(s, Side::Opponent, EntityType::Skimmer,
                 {{31500, 20500}, {33500, 20500}, {40500, 20500}, {33500, 23500}}); // 4, 5, 6, 7
        auto sim = Start(s, "r2");
        // The order is submitted before the first tick and already steers the shot fired in it.
        // When the ordered target cannot be hit, the Lancer falls back to the nearest enemy, unit
        // 4.
        ASSERT_EQ(MovementFixtures::Attack(*sim, "p-1", {2}, c.Ordered), RejectReason::None);
        sim->Step();
        const std::vector<SimEvent> shots = EventsOf(*sim, SimEventType::ShotFired);
        ASSERT_FALSE(shots.empty());
        EXPECT_EQ(shots[0].EntityId, 2);
        EXPECT_EQ(shots[0].OtherEntityId, c.Expected) << "ordered " << c.Ordered;
    }
}

TEST(Targeting, AnOrderedTargetAtExactlyTheAttackRangeIsInReach)
{
    // The Lancer reaches 4500 mm: unit 5 stands exactly that far; unit 4, when present, nearer.
    for (const bool nearer : {false, true})
    {
        ScenarioDef s = Field();
        AddUnits(s, Side::Player, EntityType::Lancer, {{30500, 20500}}); // 2
        if (nearer)
        {
            AddUnits(s, Side::Opponent, EntityType::Skimmer, {{31500, 20500}, {35000, 20500}}); // 4, 5
        }
        else
        {
            AddUnits(s, Side::Opponent, EntityType::Skimmer, {{35000, 20500}}); // 4
        }
        // The nearer Skimmer is added first and takes id 4, which moves the one at 35000 - 30500 =
        // 4500 mm on to id 5.
        const int32_t target = nearer ? 5 : 4;
        auto sim = Start(s, "r2");
        ASSERT_EQ(MovementFixtures::Attack(*sim, "p-1", {2}, target), RejectReason::None);
        const std::vector<SimEvent> shots = Only(StepAndRecord(*sim, 3), SimEventType::ShotFired);
        ASSERT_FALSE(shots.empty()) << "nearer " << nearer;
        EXPECT_EQ(shots[0].EntityId, 2);
        // With the nearer unit present this fails if the range check leaves out its end, because
        // the Lancer would then fall back to unit 4.
        EXPECT_EQ(shots[0].OtherEntityId, target) << "nearer " << nearer;
        // The attacker stops where it already reaches.
        EXPECT_EQ(ViewOf(*sim, 2).Position, (LogicalPoint{30500, 20500})) << "nearer " << nearer;
    }
}

TEST(Targeting, ACliffBlocksDirectFire)
{
    ScenarioDef s = Field();
    // The cliff fills x 30000..31000, z 20000..21000, right across the line between the two
    // Skimmers at z 20500.
    Fixtures::SetTerrain(s, 30, 20, TerrainKind::Cliff);
    AddUnits(s, Side::Player, EntityType::Skimmer, {{29500, 20500}});   // 2
    AddUnits(s, Side::Opponent, EntityType::Skimmer, {{31300, 20500}}); // 4
    auto sim = Start(s, "r2");
    const std::vector<SimEvent> events = StepAndRecord(*sim, 30);
    EXPECT_TRUE(Only(events, SimEventType::ShotFired).empty());
    // 70000 is a Skimmer's full health, so no harm came by any other way than a shot either.
    EXPECT_EQ(ViewOf(*sim, 4).HealthMilli, 70000);
}

// A structure is reached at the nearest edge of its footprint, not its centre.
TEST(Targeting, StructuresAreMeasuredToTheirFootprintEdge)
{
    // The opponent's Core covers x 57000..60000, z 37000..40000; a Lancer reaches 4500 mm.
    for (const int32_t x : {52500, 52499})
    {
        // The Lancer's z of 38500 lies within the Core's side, so the gap runs along X alone:
        // 57000 - 52500 = 4500 mm is just in reach and 57000 - 52499 = 4501 mm is not. Measured to
        // the centre at x 58500, both would be about 6000 mm and neither would fire.
        ScenarioDef s = Field();
        AddUnits(s, Side::Player, EntityType::Lancer, {{x, 38500}}); // 2; the Core is 3
        auto sim = Start(s, "r2");
        sim->Step();
        const std::vector<SimEvent> shots = EventsOf(*sim, SimEventType::ShotFired);
        if (x == 52500)
        {
            ASSERT_EQ(shots.size(), 1u);
            EXPECT_EQ(shots[0].OtherEntityId, 3);
        }
        else
        {
            EXPECT_TRUE(shots.empty()) << x;
        }
    }
}

// =================================================================================================
// The Bulwark's front
// =================================================================================================

TEST(BulwarkFront, NonPiercingShotsIntoTheFrontArcAreReduced)
{
    struct Case
    {
        // Expected is the damage of the shooter's first hit, in thousandths of a health point.
        EntityType Shooter;
        int32_t BulwarkFacing;
        int32_t Expected;
    };
    // The shooter stands at -X of the Bulwark: facing 3142 looks at it, 0 turns its back.
    const Case cases[] = {
        {EntityType::Skimmer, 3142, 4800}, {EntityType::Skimmer, 0, 8000},
        {EntityType::Skimmer, 1571, 8000}, // side on
        {EntityType::Lancer, 3142, 28000}, {EntityType::Bulwark, 3142, 8400},
    };
    for (const Case& c : cases)
    {
        ScenarioDef s = Field();
        AddUnits(s, Side::Player, c.Shooter, {{30000, 20000}});             // 2
        AddUnits(s, Side::Opponent, EntityType::Bulwark, {{31500, 20000}}); // 4
        auto sim = Start(s, "r2");
        // The facing has to be set before the tick, and it still holds when the first shot lands:
        // the shooter has the lower id and fires before the Bulwark does. Units turn towards what
        // they shoot at, so after its own shot the Bulwark would be facing the shooter in each of
        // these cases.
        EntityOf(*sim, 4).Facing = c.BulwarkFacing;
        sim->Step();
        const std::vector<SimEvent> hits = EventsOf(*sim, SimEventType::Damaged);
        ASSERT_FALSE(hits.empty());
        // The Bulwark may fire back in the same tick, so only the first hit is the one under test.
        EXPECT_EQ(hits[0].EntityId, 4);
        EXPECT_EQ(hits[0].Value, c.Expected) << ToString(c.Shooter) << " facing " << c.BulwarkFacing;
    }
}

// =================================================================================================
// Armed structures
// =================================================================================================

struct BatteryField
{
    std::unique_ptr<Simulation> Sim;
    int32_t Battery = 0;
};

// An opponent Battery at [30,20] (5 m reach) with a player Skimmer 3 m from its footprint and a
// player Foundry beside it.
BatteryField WithBattery(const char* ruleset)
{
    ScenarioDef s = Field();
    AddUnits(s, Side::Player, EntityType::Skimmer, {{27000, 20500}}); // 2
    // Structures added this way get their ids after both Cores and the units: the Battery is 4 and
    // the Foundry 5.
    AddStructure(s, Side::Opponent, EntityType::Battery, GridCell{30, 20});
    AddStructure(s, Side::Player, EntityType::Foundry, GridCell{33, 20});
    BatteryField f;
    f.Sim = Start(s, ruleset);
    f.Battery = 4; // player Core 1, Skimmer 2, opponent Core 3, then the extras
    return f;
}

TEST(ArmedStructures, ABatteryFiresOnlyWhenFinishedAndOnlyWithStructureWeapons)
{
    {
        BatteryField f = WithBattery("v3");
        ASSERT_EQ(EntityOf(*f.Sim, f.Battery).Type, EntityType::Battery);
        // The reach is not part of the freshly built battle. It is filled in during a tick, early
        // enough for the Battery to fire in that same tick, as the shot below shows.
        EXPECT_EQ(EntityOf(*f.Sim, f.Battery).RangeMm, 0);
        f.Sim->Step();
        EXPECT_EQ(EntityOf(*f.Sim, f.Battery).RangeMm, 5000);
        const std::vector<SimEvent> shots = EventsOf(*f.Sim, SimEventType::ShotFired);
        // A single shot also means that the Skimmer, 3000 mm from the Battery's edge, does not
        // reach it.
        ASSERT_EQ(shots.size(), 1u);
        // The Foundry beside it is immune to its class; the Skimmer is not.
        EXPECT_EQ(shots[0].EntityId, f.Battery);
        EXPECT_EQ(shots[0].OtherEntityId, 2);
        EXPECT_EQ(shots[0].Value, 16000);
        EXPECT_EQ(shots[0].EntityType, EntityType::Battery);
        EXPECT_EQ(shots[0].Side, Side::Opponent);
        // Fired at tick 0 with a period of 16 ticks.
        EXPECT_EQ(EntityOf(*f.Sim, f.Battery).NextAttackTick, 16);
    }
    {
        BatteryField f = WithBattery("v3");
        EntityOf(*f.Sim, f.Battery).UnderConstruction = true;
        // Twenty ticks take in both tick 0 and tick 16, so a Battery that was merely late by one
        // period would still be caught.
        const std::vector<SimEvent> events = StepAndRecord(*f.Sim, 20);
        // Only the Battery's own shots are ruled out; the test makes no claim about what the
        // others do.
        for (const SimEvent& e : Only(events, SimEventType::ShotFired))
        {
            EXPECT_NE(e.EntityId, f.Battery);
        }
        EXPECT_EQ(EntityOf(*f.Sim, f.Battery).RangeMm, 0);
    }
    {
        BatteryField f = WithBattery("v3-lite");
        const std::vector<SimEvent> events = StepAndRecord(*f.Sim, 20);
        // Under v3-lite the structure is finished and an enemy stands in reach, yet it stays
        // unarmed: its reach remains 0 and nothing is fired.
        EXPECT_TRUE(Only(events, SimEventType::ShotFired).empty());
        EXPECT_EQ(EntityOf(*f.Sim, f.Battery).RangeMm, 0);
    }
}

TEST(ArmedStructures, AnOrderedTargetTheMatrixSparesStillTakesAZeroShot)
{
    BatteryField f = WithBattery("v3");
    // Only structures are given orders by commands; the order is set by hand to reach the case.
    Entity& battery = EntityOf(*f.Sim, f.Battery);
    // Left to itself the Battery passes over the Foundry and picks the Skimmer, as the test above
    // shows. An ordered target in reach is taken without regard to its factor, and that is the
    // path these two fields open.
    battery.Order = OrderKind::Attack;
    battery.OrderTargetId = 5; // the player's Foundry
    f.Sim->Step();
    std::vector<std::string> mine;
    for (const SimEvent& e : LastEventsOf(*f.Sim))
    {
        if ((e.Type == SimEventType::ShotFired || e.Type == SimEventType::Damaged) &&
            (e.EntityId == f.Battery || e.OtherEntityId == f.Battery))
        {
            mine.push_back(Brief(e));
        }
    }
    // A shot worth 0 still reports both a shot and a hit, so readers of the events can rely on the
    // pair.
    EXPECT_EQ(mine, (std::vector<std::string>{"ShotFired@0 4>5 v=0", "Damaged@0 5>4 v=0"}));
    // The harmless shot uses up a full weapon period all the same. The reference taken before the
    // tick is read again here, which requires that the tick leaves the entity where it is stored.
    EXPECT_EQ(battery.NextAttackTick, 16);
    EXPECT_EQ(battery.CurrentTargetId, 5);
}

// =================================================================================================
// The end of the match
// =================================================================================================

TEST(CoreKill, DestroyingTheOpponentsCoreWinsTheMatch)
{
    ScenarioDef s = Field();
    // The Lancer stands 57000 - 53000 = 4000 mm from the edge of the Core's footprint, inside its
    // 4500 mm.
    AddUnits(s, Side::Player, EntityType::Lancer, {{53000, 38500}}); // 2; opponent Core 3
    auto sim = Start(s, "r2");
    // Below one Lancer shot of 28000, so the Core falls in the first tick and the hit reports
    // 20000.
    EntityOf(*sim, 3).HealthMilli = 20000;
    sim->Step();
    // The end of the match is reported last, after the Core's loss. It belongs to no entity, so
    // both its ids are 0, and its value is the result as a number.
    EXPECT_EQ(CombatBriefs(LastEventsOf(*sim)),
              (std::vector<std::string>{
                  "ShotFired@0 2>3 v=28000", "Damaged@0 3>2 v=20000", "EntityDestroyed@0 3>2 v=0",
                  "MatchEnded@0 0>0 v=" + std::to_string(static_cast<int>(MatchResult::PlayerWonCore))}));
    EXPECT_EQ(sim->Result(), MatchResult::PlayerWonCore);
    EXPECT_EQ(sim->Phase(), MatchPhase::Won);
}

// =================================================================================================
// Determinism
// =================================================================================================

// Groups that close in on each other: under v3 guards chase, shells fly and units gain ranks.
ScenarioDef MixedBattle(bool howlers)
{
    ScenarioDef s = Field();
    AddUnits(s, Side::Player, EntityType::Skimmer, {{24000, 18000}, {24000, 20000}, {24000, 22000}}); // 2-4
    AddUnits(s, Side::Player, EntityType::Lancer, {{22000, 21000}});
    AddUnits(s, Side::Opponent, EntityType::Bulwark, {{32000, 19000}, {32000, 21000}});
    AddUnits(s, Side::Opponent, EntityType::Lancer, {{34000, 20000}});
    // Howlers take part only in the v3 run; the r2 run is fought with direct fire alone.
    if (howlers)
    {
        AddUnits(s, Side::Player, EntityType::Howler, {{20000, 20000}});
        AddUnits(s, Side::Opponent, EntityType::Howler, {{38000, 20000}});
    }
    return s;
}

TEST(Determinism, TwoIdenticalRunsGiveIdenticalEventStreams)
{
    for (const char* ruleset : {"r2", "v3"})
    {
        const ScenarioDef s = MixedBattle(std::string(ruleset) == "v3");
        auto first = Start(s, ruleset);
        auto second = Start(s, ruleset);
        // Both battles must get the same command before their first tick, since the comparison
        // holds only for equal input.
        for (Simulation* sim : {first.get(), second.get()})
        {
            ASSERT_EQ(MovementFixtures::Move(*sim, "p-1", {2, 3, 4}, {30000, 20000}), RejectReason::None);
        }
        const std::vector<SimEvent> a = StepAndRecord(*first, 600);
        const std::vector<SimEvent> b = StepAndRecord(*second, 600);
        EXPECT_EQ(Briefs(a), Briefs(b)) << ruleset;
        // Two battles in which nothing happens would match as well, so the run must contain real
        // fighting and at least one loss.
        EXPECT_GT(Only(a, SimEventType::ShotFired).size(), 20u) << ruleset;
        EXPECT_FALSE(Only(a, SimEventType::EntityDestroyed).empty()) << ruleset;
        // The loop below reads both battles by the same index, so their counts have to agree
        // first.
        ASSERT_EQ(first->EntityCount(), second->EntityCount());
        for (int32_t i = 0; i < first->EntityCount(); ++i)
        {
            // The final state is compared as well, because positions and accumulated experience do
            // not show in the event texts.
            const EntityView x = first->GetEntityByIndex(i);
            const EntityView y = second->GetEntityByIndex(i);
            EXPECT_EQ(x.Id, y.Id);
            EXPECT_EQ(x.Position, y.Position);
            EXPECT_EQ(x.HealthMilli, y.HealthMilli);
            EXPECT_EQ(first->GetVeterancyXpMilli(x.Id), second->GetVeterancyXpMilli(y.Id));
        }
    }
}

// =================================================================================================
// A fight on the packed maps
// =================================================================================================

using Testing::LoadPacked;

// Id names the packed scenario and, with its dashes replaced, the test instance; Ticks is how long
// the battle runs.
struct PackedFight
{
    const char* Id;
    int32_t Ticks;
};

class PackedMapFight : public ::testing::TestWithParam<PackedFight>
{
};

// Both start armies are sent at each other; whatever happens on the way, every shot, every hit,
// every kill and every credit must follow the rules.
TEST_P(PackedMapFight, EveryShotHitKillAndCreditFollowsTheRules)
{
    ScenarioDef def = *LoadPacked(GetParam().Id);
    // The hosted opponent is switched off so that the two move commands below are the only orders
    // given. The scenario was copied above to make this change possible.
    def.OpponentAiEnabled = false;
    const auto share = std::make_shared<const ScenarioDef>(def);
    auto sim = Simulation::Create(share, def.DefaultSeed, Difficulty::Standard);
    auto twin = Simulation::Create(share, def.DefaultSeed, Difficulty::Standard);
    const Ruleset& rules = sim->Rules();

    // Views from before the first tick. They are kept because the checks need the type and side of
    // entities that may be gone from the battle by the end.
    std::map<int32_t, EntityView> start;
    std::vector<int32_t> players;
    std::vector<int32_t> opponents;
    for (int32_t i = 0; i < sim->EntityCount(); ++i)
    {
        const EntityView e = sim->GetEntityByIndex(i);
        start[e.Id] = e;
        if (e.IsUnit())
        {
            (e.Side == Side::Player ? players : opponents).push_back(e.Id);
        }
    }
    ASSERT_FALSE(players.empty());
    ASSERT_FALSE(opponents.empty());
    // Each army marches to where the other army's first unit starts, so their paths lead into each
    // other.
    const LogicalPoint playerAt = start[players[0]].Position;
    const LogicalPoint opponentAt = start[opponents[0]].Position;
    for (Simulation* battle : {sim.get(), twin.get()})
    {
        ASSERT_EQ(battle->Submit(GameCommand::Move("p-1", Issuer::Player, 0, 0, players, opponentAt)),
                  RejectReason::None);
        ASSERT_EQ(battle->Submit(GameCommand::Move("p-2", Issuer::Opponent, 0, 0, opponents, playerAt)),
                  RejectReason::None);
    }
    const std::vector<SimEvent> events = StepAndRecord(*sim, GetParam().Ticks);
    // The twin got the same seed and commands, so its stream must match before the events are used
    // as evidence below.
    EXPECT_EQ(Briefs(events), Briefs(StepAndRecord(*twin, GetParam().Ticks)));

    // A second set of books, kept from the events alone: health starts at the opening values and
    // is reduced hit by hit, then compared with the battle's own state at the end.
    std::map<int32_t, int32_t> health;
    std::map<int32_t, int32_t> lastShotTick;
    std::map<int32_t, int64_t> expectedXp;
    std::array<int64_t, 2> expectedSideXp{};
    for (const auto& [id, view] : start)
    {
        health[id] = view.HealthMilli;
    }
    int32_t kills = 0;
    // Walked by index because a shot is checked together with the event right after it.
    for (size_t i = 0; i < events.size(); ++i)
    {
        const SimEvent& e = events[i];
        if (e.Type == SimEventType::ShotFired)
        {
            // The cadence of the weapon.
            const int32_t period = rules.Weapon(e.EntityType).PeriodTicks;
            // The gap may be longer than the period, since a unit can be without a target, but
            // never shorter.
            if (lastShotTick.contains(e.EntityId))
            {
                EXPECT_GE(e.Tick - lastShotTick[e.EntityId], period) << Brief(e);
            }
            lastShotTick[e.EntityId] = e.Tick;
            // A direct shot is followed by its hit, which removes the damage or what was left.
            ASSERT_LT(i + 1, events.size());
            const SimEvent& hit = events[i + 1];
            ASSERT_EQ(hit.Type, SimEventType::Damaged) << Brief(e);
            EXPECT_EQ(hit.EntityId, e.OtherEntityId);
            EXPECT_EQ(hit.OtherEntityId, e.EntityId);
            // The hit itself is booked only in the next round of the loop, so health still holds
            // the value from before it. With 5000 left, a shot of 8000 must report a hit of 5000.
            EXPECT_EQ(hit.Value, std::min(e.Value, health[hit.EntityId])) << Brief(e);
            EXPECT_NE(e.Side, hit.Side);
            // Without ranks and without a Bulwark's front, nothing but the type factor can change
            // the damage, so the plain rule must give the exact value. Other shots are left to the
            // checks on the hit.
            if (!rules.Veterancy() && start[e.OtherEntityId].Type != EntityType::Bulwark)
            {
                EXPECT_EQ(e.Value, CombatRules::DamageMilli(rules, e.EntityType, hit.EntityType, false))
                    << Brief(e);
            }
        }
        else if (e.Type == SimEventType::Damaged)
        {
            health[e.EntityId] -= e.Value;
            EXPECT_GE(health[e.EntityId], 0);
            // Several units may shoot at the same victim in one tick. Once it is at 0, further
            // hits remove 0, and the test on the value keeps them from counting as more kills.
            if (health[e.EntityId] == 0 && e.Value > 0)
            {
                // The kill's credit goes to the shooter of the last hit and to its side.
                ++kills;
                const int32_t cost = start[e.EntityId].IsUnit()
                                         ? rules.Unit(start[e.EntityId].Type).CostMilli
                                         : rules.Structure(start[e.EntityId].Type).CostMilli;
                // Experience goes to units only, while the side's total below also grows when a
                // structure makes the kill. Each has its own switch in the rule set.
                if (rules.Veterancy() && start[e.OtherEntityId].IsUnit())
                {
                    expectedXp[e.OtherEntityId] += cost;
                }
                if (rules.CommandStars())
                {
                    expectedSideXp[Simulation::SideIndex(start[e.OtherEntityId].Side)] += cost;
                }
            }
        }
        else if (e.Type == SimEventType::EntityDestroyed)
        {
            // An entity may be reported lost only after the hits booked so far have brought it to
            // 0.
            EXPECT_EQ(health[e.EntityId], 0) << Brief(e);
        }
        else if (e.Type == SimEventType::UnitPromoted)
        {
            // The promotion follows the hit that earned it, so the kill's cost is already in
            // expectedXp here. The rank depends on the total set against the unit's own cost: a
            // Skimmer that destroys a Skimmer reaches its cost and becomes a Veteran, value 1.
            EXPECT_EQ(e.Value,
                      static_cast<int32_t>(CombatRules::RankForXp(
                          static_cast<int32_t>(expectedXp[e.EntityId]), rules.Unit(e.EntityType).CostMilli)))
                << Brief(e);
        }
    }
    // Without a kill the checks on credit and promotion would pass without having tested anything.
    EXPECT_GT(kills, 0) << "the armies never met";
    for (const auto& [id, xp] : expectedXp)
    {
        // A shooter may have died after its kills, and then the battle no longer holds its
        // experience.
        if (Exists(*sim, id))
        {
            EXPECT_EQ(sim->GetVeterancyXpMilli(id), xp) << id;
        }
    }
    // Where the rule set keeps no such credit, both expected totals are still 0, and the battle
    // must report 0 too.
    EXPECT_EQ(sim->GetSideXpMilli(Side::Player), expectedSideXp[0]);
    EXPECT_EQ(sim->GetSideXpMilli(Side::Opponent), expectedSideXp[1]);
    for (int32_t i = 0; i < sim->EntityCount(); ++i)
    {
        const EntityView e = sim->GetEntityByIndex(i);
        // The order of the conditions matters: the rank is worked out from a unit's cost, so
        // structures must be sorted out first.
        if (e.IsUnit() && rules.Veterancy() &&
            CombatRules::RankForXp(sim->GetVeterancyXpMilli(e.Id), rules.Unit(e.Type).CostMilli) ==
                VeterancyRank::Heroic)
        {
            continue; // a Heroic unit mends itself between hits
        }
        // Equality here means that no health was lost or gained without an event.
        EXPECT_EQ(e.HealthMilli, health[e.Id]) << e.Id;
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, PackedMapFight,
                         ::testing::Values(PackedFight{"last-harbor", 1500},
                                           PackedFight{"harbour-delta", 1500}),
                         [](const ::testing::TestParamInfo<PackedFight>& info)
                         {
                             // GoogleTest accepts only letters, digits and underscores in instance
                             // names, so "last-harbor" becomes "last_harbor".
                             std::string name = info.param.Id;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace Duskvane
