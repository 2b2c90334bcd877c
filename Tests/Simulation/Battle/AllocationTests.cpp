// The battle's tick allocates nothing in the steady state (counted with the test programs'
// counting allocator).

#include "Simulation/Battle/Simulation.h"

#include "Contracts/GameCommand.h"
#include "Simulation/Ai/OpponentAi.h"
#include "Simulation/Ai/OpponentAiV3.h"
#include "Simulation/Fixtures/ReferenceRunFixtures.h"
#include "Simulation/Fixtures/SimulationFixtures.h"
#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace Duskvane
{
namespace
{

using Testing::AllocationScope;

void* volatile g_sink = nullptr;

using Fixtures::AddUnit;
using Fixtures::Battle;
using Fixtures::Battlefield;

TEST(SimulationAllocation, TheCounterSeesOnlyItsOwnScope)
{
    AllocationScope scope;
    // Kept observable, so that no allocation can be optimised away.
    g_sink = ::operator new(8);
    ::operator delete(g_sink);
    std::string grown(100, 'x');
    g_sink = grown.data();
    EXPECT_EQ(scope.Close(), 2);
    std::string outside(100, 'x'); // not counted once closed
    g_sink = outside.data();
    EXPECT_EQ(Testing::CountedAllocations(), 2);
}

// Steps a battle for `ticks` ticks and answers how many allocations they made.
int64_t AllocationsOver(Simulation& sim, int32_t ticks)
{
    AllocationScope scope;
    for (int32_t i = 0; i < ticks; ++i)
    {
        sim.Step();
    }
    return scope.Close();
}

TEST(SimulationAllocation, AnIdleBattleHoldingTheRelayAllocatesNothing)
{
    ScenarioDef s = Battlefield();
    AddUnit(s, Side::Player, EntityType::Skimmer, {12500, 8500});
    AddUnit(s, Side::Opponent, EntityType::Lancer, {18500, 12500});
    const auto sim = Battle(s);
    sim->Step();
    EXPECT_EQ(AllocationsOver(*sim, 300), 0);
    EXPECT_EQ(sim->RelayUncontestedTicks(), 301);
}

TEST(SimulationAllocation, MarchingGroupsAllocateNothingOncePlanned)
{
    for (const std::string_view ruleset : {"r2", "v3"})
    {
        SCOPED_TRACE(std::string(ruleset));
        ScenarioDef s = Battlefield();
        s.RulesetId = std::string(ruleset);
        std::vector<int32_t> player;
        for (int32_t i = 0; i < 6; ++i)
        {
            AddUnit(s, Side::Player, EntityType::Skimmer, {5500 + 1000 * (i % 3), 5500 + 1000 * (i / 3)});
            player.push_back(2 + i);
        }
        std::vector<int32_t> opponent;
        for (int32_t i = 0; i < 4; ++i)
        {
            AddUnit(s, Side::Opponent, EntityType::Bulwark, {17500 + 1000 * (i % 2), 9500 + 1000 * (i / 2)});
            opponent.push_back(9 + i);
        }
        const auto sim = Battle(s);
        ASSERT_EQ(sim->Submit(GameCommand::Move("p-1", Issuer::Player, 0, 0, player, {15500, 4500})),
                  RejectReason::None);
        ASSERT_EQ(
            sim->SubmitFromAi(GameCommand::Move("ai-1", Issuer::Opponent, 0, 0, opponent, {8500, 12500})),
            RejectReason::None);
        // The command's tick and the path requests it raises are the warm-up.
        for (int i = 0; i < 3; ++i)
        {
            sim->Step();
        }
        ASSERT_EQ(sim->ExecutedCommandCount(), 2);
        EXPECT_EQ(AllocationsOver(*sim, 300), 0);
        // They arrived on the way.
        for (int32_t i = 0; i < sim->EntityCount(); ++i)
        {
            EXPECT_EQ(sim->GetEntityByIndex(i).Order, OrderKind::Idle) << sim->GetEntityByIndex(i).Id;
        }
    }
}

// The replay digests after every tick, so the digest must cost no allocation: checked mid-match under
// both encodings, with the AIs, reservations, shells and the rule set's id all folded.
TEST(SimulationAllocation, TheStateDigestAllocatesNothing)
{
    for (const std::string_view scenario : {"last-harbor", "harbour-delta"})
    {
        SCOPED_TRACE(std::string(scenario));
        const auto sim = Simulation::Create(Fixtures::LoadPackedScenario(scenario), 1, Difficulty::Standard);
        for (int32_t i = 0; i < 2000 && sim->Phase() == MatchPhase::Running; ++i)
        {
            sim->Step();
        }
        ASSERT_GT(sim->TotalReservationCount(), 0);
        AllocationScope scope;
        const uint64_t digest = sim->ComputeStateHash();
        EXPECT_EQ(scope.Close(), 0);
        EXPECT_EQ(digest, sim->ComputeStateHash());
    }
}

// Commands the hosted opponent has made so far.
int32_t OpponentCommands(const Simulation& sim)
{
    if (const OpponentAi* ai = sim.HostedOpponentAi())
    {
        return ai->CommandCounter();
    }
    return sim.HostedOpponentAiV3()->CommandCounter();
}

// A whole match against an idle player, the opponent hosted: the only ticks that allocate are those
// in which a command is made or executed (its record joins the log) or an entity is created.
TEST(SimulationAllocation, AHostedOpponentAllocatesOnlyForItsCommandsAndNewEntities)
{
    struct Case
    {
        std::string_view Scenario;
        std::string_view Ruleset;
    };
    for (const Case& c :
         {Case{"last-harbor", ""}, Case{"harbour-delta", ""}, Case{"harbour-delta", "v3-lite"}})
    {
        SCOPED_TRACE(std::string(c.Scenario) + " " + std::string(c.Ruleset));
        const auto scenario = Fixtures::LoadPackedScenario(c.Scenario, c.Ruleset);
        ASSERT_NE(scenario, nullptr);
        const auto sim = Simulation::Create(scenario, 1, Difficulty::Standard);
        int32_t allocatingTicks = 0;
        while (sim->Phase() == MatchPhase::Running)
        {
            const int32_t commands = OpponentCommands(*sim);
            const int32_t executed = sim->ExecutedCommandCount();
            const int32_t entities = sim->EntityCount();
            const int32_t tick = sim->Tick();
            const int64_t allocations = AllocationsOver(*sim, 1);
            if (allocations == 0)
            {
                continue;
            }
            ++allocatingTicks;
            EXPECT_TRUE(OpponentCommands(*sim) != commands || sim->ExecutedCommandCount() != executed ||
                        sim->EntityCount() > entities)
                << "tick " << tick << " made " << allocations << " allocations";
        }
        EXPECT_GT(allocatingTicks, 0);
    }
}

} // namespace
} // namespace Duskvane
