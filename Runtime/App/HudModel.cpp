/*
 * Condenses the battle's state into plain numbers for display. From counts the player's entities
 * in one pass, then combines the result with the scenario's limits and the simulation's counters.
 * Objective picks its line from the flags stored there.
 */
#include "App/HudModel.h"

#include "Contracts/EntityView.h"
#include "Contracts/ISimulationView.h"
#include "Contracts/ScenarioDef.h"

#include <algorithm>

namespace Duskvane::App
{

HudModel HudModel::From(const ISimulationView* sim)
{
    HudModel model;
    if (sim == nullptr)
    {
        return model;
    }

    bool hasCore = false;
    int32_t extractors = 0;
    const int32_t count = sim->EntityCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const EntityView entity = sim->GetEntityByIndex(i);
        if (entity.Side != Side::Player)
        {
            continue;
        }
        if (entity.Type == EntityType::Core)
        {
            hasCore = true;
        }
        else if (entity.Type == EntityType::Extractor && !entity.UnderConstruction)
        {
            ++extractors;
        }
    }

    const auto scenario = sim->Scenario();
    int32_t captureTicks = DefaultCaptureTicks;
    int64_t ticksLeft = 0;
    if (scenario != nullptr)
    {
        // A zero or negative capture time keeps the default, so the progress division below never
        // divides by zero.
        if (scenario->RelayCaptureTicks > 0)
        {
            captureTicks = scenario->RelayCaptureTicks;
        }
        // In 64 bits: a timeout near the top of the range must not wrap into the past.
        ticksLeft = static_cast<int64_t>(scenario->TimeoutTicks) - sim->Tick();
        model.HasOpponent = scenario->Opponent.has_value();
    }

    model.Alloy = sim->GetAlloyMilli(Side::Player) / 1000;
    // A Core and two finished extractors give 120 * 2 + 60 = 300 a minute.
    model.AlloyPerMinute = AlloyPerExtractorPerMinute * extractors + (hasCore ? AlloyFromCorePerMinute : 0);
    model.UnitsUsed = sim->GetUnitSlotsUsed(Side::Player);
    model.UnitCap = UnitCapValue;
    // Rounds up, so 0 appears only when no ticks are left: 21 ticks give (21 + 19) / 20 = 2
    // seconds.
    model.SecondsLeft =
        ticksLeft > 0 ? static_cast<int32_t>((ticksLeft + TicksPerSecond - 1) / TicksPerSecond) : 0;
    model.RelayProgress01 = std::min(
        static_cast<float>(sim->RelayUncontestedTicks()) / static_cast<float>(captureTicks), 1.0f);
    model.RelayContested = sim->RelayContested();
    return model;
}

std::string_view HudModel::Objective(bool tutorial) const noexcept
{
    if (tutorial)
    {
        return CaptureObjective;
    }
    // Checked before the opponent, so a contested relay replaces the rival line too.
    if (RelayContested)
    {
        return ContestedObjective;
    }
    return HasOpponent ? RivalObjective : CaptureObjective;
}

} // namespace Duskvane::App
