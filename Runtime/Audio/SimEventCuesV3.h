#pragma once
// What the battle of the larger rule set sounds like: its own cues (builders, producers,
// artillery, powers, objectives, promotions, stars), falling back to the smaller rule set's
// table for everything else, and the warning whistle of shells in flight. Stateless and
// engine-free; an empty id means silence.

#include "Contracts/Enums.h"
#include "Contracts/ImpactView.h"
#include "Contracts/SimEvent.h"

#include <cstdint>
#include <string_view>

namespace Duskvane
{
class ISimulationView;
class Ruleset;
} // namespace Duskvane

namespace Duskvane::Audio
{

struct SimEventCuesV3
{
    // Ticks before a landing at which the whistle starts.
    static constexpr int32_t WhistleLeadTicks = 12;
    // The flight of the barrage's shells, whose rain is heard WhistleLeadTicks before landing.
    static constexpr int32_t BarrageFlightTicks = 40;

    // This table's cue, else the smaller rule set's.
    static std::string_view Voice(const SimEvent& event, const ISimulationView* view);
    static bool IsSpatial(SimEventType type) noexcept;
    static std::string_view ForEvent(const SimEvent& event, const ISimulationView* view);
    static std::string_view ForMatchResult(MatchResult result) noexcept;
    // The cue of a shell in flight on the step `stepJustRun` (the battle's tick - 1 after a step):
    // at most one step of its flight has one.
    static std::string_view ForIncomingShell(const ImpactView& shell, int32_t stepJustRun) noexcept;

    // The view's rule set when it offers the larger rule set's view, else null.
    static const Ruleset* RulesOf(const ISimulationView* view);
    static bool TryResolveEntity(const ISimulationView* view, int32_t id, EntityType& type, Side& side);
};

} // namespace Duskvane::Audio
