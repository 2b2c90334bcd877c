// The opponents' build steps (one per build mode) and the v3 opponent's difficulty profiles.

#include "Contracts/Enums.h"
#include "Contracts/GameCommand.h"
#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"
#include "Simulation/Ai/AiBuildSteps.h"
#include "Simulation/Ai/OpponentAiV3Profile.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Fixtures/SimulationFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Duskvane
{
namespace
{

using Fixtures::AddUnit;
using Fixtures::Battle;
using Fixtures::Battlefield;

// =================================================================================================
// Difficulty profiles
// =================================================================================================

TEST(OpponentAiV3Profile, HoldsTheSettingsOfEachDifficulty)
{
    // One expected line of the table below. Numbers is compared position by position, so a new or
    // moved setting needs the same change in the lambda and in both rows.
    struct Row
    {
        // A reference is enough because Novice() and Standard() hand out shared instances, which
        // outlive the table.
        const OpponentAiV3Profile& Profile;
        std::vector<int32_t> Numbers; // every setting in declaration order, flags as 0 or 1
    };
    // Flattens a profile into one vector so that a single EXPECT_EQ covers all its settings. The
    // flags become 0 or 1 to fit beside the integers.
    const auto numbers = [](const OpponentAiV3Profile& p)
    {
        return std::vector<int32_t>{p.WrightsKept(),
                                    p.FirstWaveTick(),
                                    p.WaveMinUnits(),
                                    p.WaveCapUnits(),
                                    p.WaveTimerTicks(),
                                    p.EscalateOnePerWave() ? 1 : 0,
                                    p.Raids() ? 1 : 0,
                                    p.RaidsFromTick(),
                                    p.BarrageFromTick(),
                                    p.UplinkAttemptArmyPermille(),
                                    p.DecisionPeriodMultiplier(),
                                    p.ArmyCap(),
                                    p.QueueTarget(),
                                    p.Foundries(),
                                    p.HomeGuard(),
                                    p.ExpandMinArmy()};
    };
    // Read each row against the lambda's order. For Novice the sixth to ninth numbers are 1, 0,
    // -1, 9600: escalation on, raids off with -1 as their start tick, barrage from tick 9600.
    // Standard has 0, 1, 4800, -1 there, so raids start at tick 4800 and the barrage tick is -1.
    const Row rows[] = {
        {OpponentAiV3Profile::Novice(), {1, 6000, 4, 6, 2400, 1, 0, -1, 9600, 0, 6, 20, 1, 1, 1, 4}},
        {OpponentAiV3Profile::Standard(), {2, 3600, 6, 12, 1800, 0, 1, 4800, -1, 1200, 1, 30, 2, 2, 2, 2}},
    };
    for (const Row& row : rows)
    {
        // Names the profile in a failure message, since both rows share the same assertions.
        SCOPED_TRACE(row.Profile.Name());
        EXPECT_EQ(numbers(row.Profile), row.Numbers);
        EXPECT_EQ(row.Profile.ToString(), row.Profile.Name());
    }
    EXPECT_EQ(OpponentAiV3Profile::Novice().Name(), "Novice");
    EXPECT_EQ(OpponentAiV3Profile::Standard().Name(), "Standard");
    EXPECT_EQ(OpponentAiV3Profile::Tps, 20);
}

TEST(OpponentAiV3Profile, ForGivesTheSharedInstanceAndNoviceForAnyOtherValue)
{
    // Addresses are compared, not settings, so a For() that returned an equal copy would fail
    // here.
    EXPECT_EQ(&OpponentAiV3Profile::For(Difficulty::Novice), &OpponentAiV3Profile::Novice());
    EXPECT_EQ(&OpponentAiV3Profile::For(Difficulty::Novice), &OpponentAiV3Profile::For(Difficulty::Novice));
    EXPECT_EQ(&OpponentAiV3Profile::For(Difficulty::Standard), &OpponentAiV3Profile::Standard());
    // An unknown difficulty falls back to Novice without an error, unlike an unknown build mode,
    // which makes AiBuildSteps::For throw.
    EXPECT_EQ(&OpponentAiV3Profile::For(static_cast<Difficulty>(7)), &OpponentAiV3Profile::Novice());
    EXPECT_EQ(OpponentAiV3Profile::For(Difficulty::Novice).ToString(), "Novice");
}

TEST(OpponentAiV3Profile, ACustomProfileKeepsItsSettings)
{
    // The arguments after the name follow the same order as the table above, so 300 is the fifth
    // setting (WaveTimerTicks) and 900 the tenth (UplinkAttemptArmyPermille). Neighbouring
    // integers can be swapped without a compiler error, which the getters below would reveal for
    // the settings they read.
    const OpponentAiV3Profile p("Trial", 3, 100, 2, 5, 300, true, true, 50, 60, 900, 4, 10, 3, 2, 0, 1);
    EXPECT_EQ(p.ToString(), "Trial");
    EXPECT_EQ(p.WrightsKept(), 3);
    EXPECT_EQ(p.WaveTimerTicks(), 300);
    EXPECT_EQ(p.UplinkAttemptArmyPermille(), 900);
    // Zero is a setting in its own right and must come back as 0, not be replaced by a default.
    EXPECT_EQ(p.HomeGuard(), 0);
    EXPECT_EQ(p.ExpandMinArmy(), 1);
}

// =================================================================================================
// Choosing a build step
// =================================================================================================

TEST(AiBuildSteps, ForGivesTheSharedStepOfEachMode)
{
    const IAiBuildStep& range = AiBuildSteps::For(BuildMode::Range);
    const IAiBuildStep& builder = AiBuildSteps::For(BuildMode::Builder);
    EXPECT_EQ(&range, &RangeBuildStep::Instance());
    EXPECT_EQ(&builder, &BuilderBuildStep::Instance());
    // A second lookup must return the same object as the first, so callers may keep the reference.
    EXPECT_EQ(&AiBuildSteps::For(BuildMode::Range), &range);
    EXPECT_EQ(range.Mode(), BuildMode::Range);
    EXPECT_FALSE(range.UsesBuilders());
    EXPECT_EQ(builder.Mode(), BuildMode::Builder);
    EXPECT_TRUE(builder.UsesBuilders());
}

TEST(AiBuildSteps, AModeWithoutAStepRaisesWithTheModeAndItsValue)
{
    // Caught by hand because EXPECT_THROW checks only the type, while the message, parameter name
    // and offending value matter here too.
    try
    {
        AiBuildSteps::For(static_cast<BuildMode>(2));
        FAIL() << "no error raised";
    }
    catch (const AiBuildSteps::ModeOutOfRangeError& e)
    {
        EXPECT_STREQ(e.what(), "no AI build step for this build mode");
        EXPECT_EQ(e.ParamName(), "mode");
        EXPECT_EQ(static_cast<int>(e.ActualValue()), 2);
    }
    // EXPECT_THROW also accepts derived types, so this checks that a caller catching the general
    // argument error sees the failure.
    EXPECT_THROW(AiBuildSteps::For(static_cast<BuildMode>(255)), ArgumentOutOfRangeError);
}

// =================================================================================================
// Range mode
// =================================================================================================

TEST(RangeBuildStep, ChecksSitesWithThePlacementCheckOfTheSide)
{
    // r2: the Core at [1,1] gives a 6 m build range; the relay disc sits at (12500, 8500).
    const auto sim = Battle(Battlefield());
    const RangeBuildStep& step = RangeBuildStep::Instance();
    struct Case
    {
        EntityType Structure;
        GridCell Cell;
    };
    const Case cases[] = {
        {EntityType::Foundry, {5, 1}},   // placeable
        {EntityType::Foundry, {1, 1}},   // on the Core
        {EntityType::Foundry, {15, 10}}, // out of build range
        {EntityType::Foundry, {23, 3}},  // off the grid
        {EntityType::Extractor, {5, 1}}, // not on a deposit
        {EntityType::Core, {8, 8}},      // not buildable
    };
    // The expected value comes from the simulation itself, so the step has to pass on the same
    // reject reason, not merely agree on yes or no.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Cell.ToString());
        EXPECT_EQ(step.CheckSite(*sim, Side::Player, c.Structure, c.Cell),
                  sim->CheckPlacement(Side::Player, c.Structure, c.Cell));
    }
    // Fixes one absolute result, because the loop would also pass if both sides were wrong in the
    // same way.
    EXPECT_EQ(step.CheckSite(*sim, Side::Player, EntityType::Foundry, {5, 1}), RejectReason::None);
}

TEST(RangeBuildStep, MayStartOnlyWithoutAConstructionInProgress)
{
    const auto sim = Battle(Battlefield());
    const RangeBuildStep& step = RangeBuildStep::Instance();
    EXPECT_TRUE(step.CanStart(*sim, Side::Player));
    ASSERT_EQ(sim->Submit(
                  step.Command(*sim, Side::Player, "p-1", Issuer::Player, 1, 0, EntityType::Foundry, {5, 1})),
              RejectReason::None);
    // Submit only takes the command in; the construction that makes the side busy is looked for
    // after a step.
    sim->Step();
    EXPECT_FALSE(step.CanStart(*sim, Side::Player));
    // Being busy is tracked per side: the player's construction does not hold up the opponent.
    EXPECT_TRUE(step.CanStart(*sim, Side::Opponent));
    EXPECT_EQ(step.CheckSite(*sim, Side::Player, EntityType::Extractor, {5, 6}),
              RejectReason::ConstructorBusy);
}

TEST(RangeBuildStep, CommandsABuildWithoutABuilder)
{
    const auto sim = Battle(Battlefield());
    const std::shared_ptr<const GameCommand> c = RangeBuildStep::Instance().Command(
        *sim, Side::Opponent, "ai-4", Issuer::Opponent, 4, 11, EntityType::Extractor, {7, 3});
    EXPECT_EQ(c->Action(), CommandAction::Build);
    // The text joins the action, the command id and the tick: 11 is the argument after the
    // sequence number 4.
    EXPECT_EQ(c->ToString(), "Build#ai-4@11");
    EXPECT_EQ(c->Issuer(), Issuer::Opponent);
    EXPECT_EQ(c->Sequence(), 4);
    EXPECT_EQ(c->Structure(), EntityType::Extractor);
    EXPECT_EQ(c->Cell(), (GridCell{7, 3}));
    // 0 stands for no builder; range mode leaves it so.
    EXPECT_EQ(c->BuilderId(), 0);
}

// =================================================================================================
// Builder mode
// =================================================================================================

// v3 rules: the player builds with Wrights. Ids: Core 1, then the Wrights in the order given.
ScenarioDef WrightField(std::initializer_list<LogicalPoint> wrights)
{
    ScenarioDef s = Battlefield();
    s.RulesetId = "v3";
    for (const LogicalPoint p : wrights)
    {
        // The order of these calls fixes the ids the tests rely on: the first Wright is 2, the
        // second 3. An empty list leaves the side without a builder.
        AddUnit(s, Side::Player, EntityType::Wright, p);
    }
    return s;
}

TEST(BuilderBuildStep, PicksTheIdleWrightNearestTheFootprintCentreAfresh)
{
    // A Foundry at [6,5] has its centre at (7500, 6500).
    const auto sim = Battle(WrightField({{3000, 8000}, {10000, 10000}}));
    const BuilderBuildStep& step = BuilderBuildStep::Instance();
    // Distance is measured in a straight line to the footprint centre. Wright 2 is (4500, 1500)
    // away, 22.5 million squared; Wright 3 is (2500, 3500) away, 18.5 million, so 3 wins. Adding
    // the two offsets would give 6000 for both.
    EXPECT_EQ(BuilderBuildStep::PickBuilder(*sim, Side::Player, EntityType::Foundry, {6, 5}), 3);
    // The centre moves to (3500, 7500), only (500, 500) from Wright 2, so the choice depends on
    // the site and not on the id order.
    EXPECT_EQ(BuilderBuildStep::PickBuilder(*sim, Side::Player, EntityType::Foundry, {2, 6}), 2);
    // The opponent has no Wright in this scenario, and the result is 0 rather than a Wright of the
    // player.
    EXPECT_EQ(BuilderBuildStep::PickBuilder(*sim, Side::Opponent, EntityType::Foundry, {6, 5}), 0);
    EXPECT_EQ(step.CheckSite(*sim, Side::Player, EntityType::Foundry, {6, 5}), RejectReason::None);
    // The centre is (10500, 10500), so Wright 3 is nearest and its id is what the placement check
    // must receive.
    EXPECT_EQ(step.CheckSite(*sim, Side::Player, EntityType::Foundry, {9, 9}),
              sim->CheckPlacement(Side::Player, EntityType::Foundry, {9, 9}, 3));

    const std::shared_ptr<const GameCommand> c =
        step.Command(*sim, Side::Player, "p-1", Issuer::Player, 1, 0, EntityType::Foundry, {6, 5});
    EXPECT_EQ(c->BuilderId(), 3);
    EXPECT_EQ(c->Cell(), (GridCell{6, 5}));
    ASSERT_EQ(sim->Submit(c), RejectReason::None);
    sim->Step();
    // Submit returning None is not the final verdict; the executed record tells whether the
    // command was accepted when it ran.
    ASSERT_TRUE(sim->GetExecutedCommand(0).Accepted) << sim->GetExecutedCommand(0).ToString();

    // Wright 3 now has its Build order: the other one is picked for the same site.
    EXPECT_EQ(BuilderBuildStep::PickBuilder(*sim, Side::Player, EntityType::Foundry, {8, 12}), 2);
    EXPECT_EQ(step.Command(*sim, Side::Player, "p-2", Issuer::Player, 2, 5, EntityType::Foundry, {8, 12})
                  ->BuilderId(),
              2);
}

TEST(BuilderBuildStep, RefusesUnbuildableTypesAndSitesWithoutAnIdleBuilder)
{
    const BuilderBuildStep& step = BuilderBuildStep::Instance();
    const auto withWright = Battle(WrightField({{3000, 8000}}));
    // An idle Wright is present, so the refusal comes from the type alone.
    EXPECT_EQ(step.CheckSite(*withWright, Side::Player, EntityType::Core, {8, 6}),
              RejectReason::MalformedCommand);
    EXPECT_EQ(step.CheckSite(*withWright, Side::Player, EntityType::Wright, {8, 6}),
              RejectReason::MalformedCommand);

    // No builder at all: every site is busy, however good.
    const auto without = Battle(WrightField({}));
    EXPECT_EQ(step.CheckSite(*without, Side::Player, EntityType::Foundry, {8, 6}),
              RejectReason::ConstructorBusy);
    // The cell is off the grid, yet the answer is still ConstructorBusy: a missing builder is
    // reported ahead of a bad site.
    EXPECT_EQ(step.CheckSite(*without, Side::Player, EntityType::Foundry, {-4, 6}),
              RejectReason::ConstructorBusy);
    // Command does not refuse when nobody is idle; it still builds a command, with builder id 0.
    // CheckSite is what tells a caller that the site cannot be used.
    EXPECT_EQ(step.Command(*without, Side::Player, "p-1", Issuer::Player, 1, 0, EntityType::Foundry, {8, 6})
                  ->BuilderId(),
              0);
    // CanStart mirrors the simulation's own busy flag, with or without a Wright on the field;
    // finding an idle builder is left to CheckSite.
    EXPECT_EQ(step.CanStart(*without, Side::Player), !without->IsConstructorBusy(Side::Player));
    EXPECT_EQ(step.CanStart(*withWright, Side::Player), !withWright->IsConstructorBusy(Side::Player));
}

} // namespace
} // namespace Duskvane
