#pragma once
// Reference runs for the determinism tests: a packed match map read from the checkout, played
// with its opponent AI against a short scripted player (a march on the relay, a command the
// battle rejects, an attack on the opponent's Core and, where the rules have powers, a barrage),
// with the state digest taken before the first tick and after every tick.

#include "Contracts/Enums.h"
#include "Contracts/GameCommand.h"
#include "Contracts/LogicalPoint.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"
#include "Simulation/Battle/ExecutedCommandRecord.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Content/ScenarioLoader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Fixtures
{

// The packed scenario as the orchestration loads it, optionally moved to another rule set (the
// "v3-lite" copy of a v3 map); nullptr, with a test failure, when the file cannot be read.
inline std::shared_ptr<const ScenarioDef> LoadPackedScenario(std::string_view id,
                                                             std::string_view rulesetId = {})
{
    const std::string path =
        std::string(DUSKVANE_SOURCE_DIR) + "/Resources/Scenarios/" + std::string(id) + ".json";
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        ADD_FAILURE() << "cannot open " << path;
        return nullptr;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::shared_ptr<const ScenarioDef> scenario = ScenarioLoader::LoadOrThrow(bytes);
    return rulesetId.empty() ? scenario : scenario->WithRuleset(rulesetId);
}

// The living units of a side, in list order.
inline std::vector<int32_t> UnitIdsOf(const Simulation& sim, Side side)
{
    std::vector<int32_t> ids;
    for (const std::unique_ptr<Entity>& e : sim.Entities())
    {
        if (e->IsUnit && e->Side == side && e->HealthMilli > 0)
        {
            ids.push_back(e->Id);
        }
    }
    return ids;
}

// The Core of a side, or nullptr once it has fallen.
inline const Entity* CoreOf(const Simulation& sim, Side side)
{
    for (const std::unique_ptr<Entity>& e : sim.Entities())
    {
        if (!e->IsUnit && e->Side == side && e->Type == EntityType::Core)
        {
            return e.get();
        }
    }
    return nullptr;
}

// The scripted player: submits its command of the tick, if any, for that tick. Ids run "p-1" on
// in submission order whether or not the battle takes them.
inline void SubmitScriptedPlayer(Simulation& sim)
{
    const int32_t t = sim.Tick();
    const std::vector<int32_t> units = UnitIdsOf(sim, Side::Player);
    if (t == 20 && !units.empty())
    {
        sim.Submit(GameCommand::Move("p-1", Issuer::Player, 1, t, units, sim.RelayPoint()));
    }
    else if (t == 40 && !units.empty())
    {
        // An attack on the player's own Core: rejected at execution, and logged as such.
        if (const Entity* own = CoreOf(sim, Side::Player))
        {
            sim.Submit(GameCommand::Attack("p-2", Issuer::Player, 2, t, units, own->Id));
        }
    }
    else if (t == 600 && !units.empty())
    {
        if (const Entity* core = CoreOf(sim, Side::Opponent))
        {
            sim.Submit(GameCommand::Attack("p-3", Issuer::Player, 3, t, units, core->Id));
        }
    }
    else if (t == 2450 && sim.Rules().Powers())
    {
        if (const Entity* core = CoreOf(sim, Side::Opponent))
        {
            sim.Submit(
                GameCommand::UsePower("p-4", Issuer::Player, 4, t, PowerKind::Barrage, core->Position));
        }
    }
}

// One reference run: the digest before the first tick and after each of `ticks` ticks, and the
// executed-command log at the end.
struct ReferenceRecording
{
    std::vector<uint64_t> Digests;
    std::vector<ExecutedCommandRecord> Log;
    std::unique_ptr<Simulation> Battle;
};

inline ReferenceRecording RecordReferenceRun(std::shared_ptr<const ScenarioDef> scenario, uint32_t seed,
                                             Difficulty difficulty, int32_t ticks, bool scriptedPlayer = true)
{
    ReferenceRecording run;
    run.Battle = Simulation::Create(std::move(scenario), seed, difficulty);
    run.Digests.reserve(static_cast<size_t>(ticks) + 1);
    run.Digests.push_back(run.Battle->ComputeStateHash());
    for (int32_t i = 0; i < ticks; ++i)
    {
        if (scriptedPlayer)
        {
            SubmitScriptedPlayer(*run.Battle);
        }
        run.Battle->Step();
        run.Digests.push_back(run.Battle->ComputeStateHash());
    }
    run.Log = run.Battle->CopyExecutedCommandLog();
    return run;
}

} // namespace Duskvane::Fixtures
