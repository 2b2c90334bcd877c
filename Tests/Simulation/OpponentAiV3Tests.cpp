/*
 * Plays the harbour-delta scenario once for each of two difficulties, with an OpponentAiV3 driven
 * by hand beside the simulation, and prints what it did. It holds no expectations, so it fails
 * only if something throws or crashes; the output is meant to be read. Progress is printed during
 * the match, then the executed command log and the remaining entities are summed up.
 */
#include "Contracts/Ruleset.h"
#include "Simulation/OpponentAiV3.h"
#include "Simulation/ScenarioLoader.h"
#include "Simulation/Simulation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>

using namespace Duskvane;

namespace
{
std::shared_ptr<const ScenarioDef> HarbourDelta()
{
    std::ifstream in(std::string(DUSKVANE_SOURCE_DIR) + "/Resources/Scenarios/harbour-delta.json", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ScenarioLoader::LoadOrThrow(bytes);
}
} // namespace

TEST(OpponentAiV3Scratch, Smoke)
{
    for (Difficulty d : {Difficulty::Novice, Difficulty::Standard})
    {
        auto scenario = HarbourDelta();
        auto sim = Simulation::Create(scenario, 1, d);
        // The AI is given raw pointers to the scenario and to the simulation's rules, so both are
        // declared before it and outlive it.
        OpponentAiV3 ai(scenario.get(), &sim->Rules(), Side::Opponent, &OpponentAiV3Profile::For(d));
        std::cout << "staging " << ai.StagingPoint().X << "," << ai.StagingPoint().Z << " hold " << ai.UplinkHoldPoint().X
                  << "," << ai.UplinkHoldPoint().Z << " goals " << ai.GoalCount() << " sites " << ai.FallbackSiteCells().size()
                  << " kind " << int(sim->OpponentAiKind()) << "\n";
        AiMode last = AiMode::Expand;
        // No wave total equals -1, so the first tick always prints a line.
        int lastWaves = -1;
        for (int t = 0; t < 12000 && sim->Phase() == MatchPhase::Running; ++t)
        {
            // The AI acts on the state before the step.
            ai.Update(*sim, sim->Tick());
            sim->Step();
            if (ai.Mode() != last || ai.WavesLaunched() + ai.ContestWaves() != lastWaves)
            {
                last = ai.Mode();
                lastWaves = ai.WavesLaunched() + ai.ContestWaves();
                std::cout << "t" << t << " mode " << int(last) << " target " << ai.TargetId() << " waves " << ai.WavesLaunched() << "/" << ai.ContestWaves() << " active " << ai.ActiveWaveCount() << "\n";
            }
        }
        int accepted = 0, rejected = 0;
        std::map<std::string, int> reasons;
        for (const auto& r : sim->CopyExecutedCommandLog())
        {
            if (!r.FromAi) continue;
            // Rejections are grouped under keys of the form action:reason.
            if (r.Accepted) ++accepted; else { ++rejected; reasons[ToString(r.Command->Action()) + ":" + ToString(r.Reason)]++; }
            if (r.Command->Action() == CommandAction::Build || r.Command->Action() == CommandAction::Repair) std::cout << "  t" << r.Tick << " " << ToString(r.Command->Action()) << " " << ToString(r.Command->Structure()) << " " << r.Accepted << " " << ToString(r.Reason) << "\n";
        }
        std::cout << "accepted " << accepted << " rejected " << rejected << " immediate " << ai.RejectedSubmissions() << " phase " << int(sim->Phase()) << " result " << ToString(sim->Result()) << " tick " << sim->Tick() << "\n";
        for (auto& [k, v] : reasons) std::cout << "   " << k << " " << v << "\n";
        // Indexed by the numeric value of EntityType, so the size, repeated in the print loop,
        // must exceed the largest value.
        std::array<int, 13> own{};
        for (int i = 0; i < sim->EntityCount(); ++i) { auto v = sim->GetEntityByIndex(i); if (v.Side == Side::Opponent) own[int(v.Type)]++; }
        for (int i = 0; i < 13; ++i) if (own[i]) std::cout << "   own " << ToString(EntityType(i)) << " " << own[i] << "\n";
    }
}
