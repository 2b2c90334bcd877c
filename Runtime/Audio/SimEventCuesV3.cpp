/*
 * Adds the cues of the larger rule set on top of SimEventCues. Voice asks this table first and
 * uses the base table when the answer is empty, so the cases here list only what differs or is
 * new. Rules are found by casting the view, and a view of another kind simply leaves the
 * rule-dependent cues to the base table. Shells in flight are handled apart from events, by
 * ForIncomingShell, which is meant to be asked step by step.
 */
#include "Audio/SimEventCuesV3.h"

#include "Audio/CueIds.h"
#include "Audio/SimEventCues.h"
#include "Contracts/ISimulationViewV3.h"
#include "Contracts/Ruleset.h"

namespace Duskvane::Audio
{

// An empty id from ForEvent means no override, not silence, so returning one there cannot mute a
// base cue. A Skimmer's shot, for instance, is empty here and gets ShotSkimmer from the base
// table.
std::string_view SimEventCuesV3::Voice(const SimEvent& event, const ISimulationView* view)
{
    const std::string_view cue = ForEvent(event, view);
    return cue.empty() ? SimEventCues::ForEvent(event, view) : cue;
}

bool SimEventCuesV3::IsSpatial(SimEventType type) noexcept
{
    return SimEventCues::IsSpatial(type) || type == SimEventType::UnitPromoted ||
           type == SimEventType::ObjectiveCaptured || type == SimEventType::DepositDepleted ||
           type == SimEventType::Impact || type == SimEventType::PowerActivated;
}

std::string_view SimEventCuesV3::ForEvent(const SimEvent& event, const ISimulationView* view)
{
    const bool ours = event.Side == SimEventCues::ListenerSide;
    switch (event.Type)
    {
    case SimEventType::StructurePlaced:
    {
        const Ruleset* rules = RulesOf(view);
        return ours && rules != nullptr && rules->PlayerBuildMode() == BuildMode::Builder
                   ? CueIds::WrightBuild
                   : std::string_view();
    }
    case SimEventType::ProductionCompleted:
    {
        const Ruleset* rules = RulesOf(view);
        EntityType type = EntityType::Skimmer;
        Side side = Side::Player;
        // Without producers in the rules this stays empty, and the listener's finished production
        // falls back to ProductionReady.
        if (rules == nullptr || !rules->Producers() ||
            !TryResolveEntity(view, event.OtherEntityId, type, side))
        {
            return {};
        }
        return side == SimEventCues::ListenerSide ? CueIds::UnitReady : std::string_view();
    }
    case SimEventType::ShotFired:
    {
        EntityType type = EntityType::Skimmer;
        Side side = Side::Player;
        if (!TryResolveEntity(view, event.EntityId, type, side))
        {
            return {};
        }
        if (type == EntityType::Howler)
        {
            return CueIds::HowlerLaunch;
        }
        return type == EntityType::Battery ? CueIds::ShotBulwark : std::string_view();
    }
    case SimEventType::MatchEnded:
        return ForMatchResult(static_cast<MatchResult>(event.Value));
    case SimEventType::UnitPromoted:
        return ours ? CueIds::UnitPromoted : std::string_view();
    case SimEventType::ObjectiveCaptured:
        return CueIds::ObjectiveCaptured;
    case SimEventType::DepositDepleted:
        return ours ? CueIds::DepositDepleted : std::string_view();
    case SimEventType::Impact:
        return CueIds::ShellImpact;
    case SimEventType::PowerActivated:
        if (event.Power == PowerKind::Barrage)
        {
            return CueIds::BarrageFlare;
        }
        return event.Power == PowerKind::FieldRepair ? CueIds::FieldRepair : std::string_view();
    case SimEventType::CommandStarsChanged:
        return ours ? CueIds::CommandStar : std::string_view();
    default:
        return {};
    }
}

std::string_view SimEventCuesV3::ForMatchResult(MatchResult result) noexcept
{
    switch (result)
    {
    case MatchResult::PlayerLostRelay:
        return CueIds::Defeat;
    case MatchResult::Draw:
        return CueIds::MatchDraw;
    default:
        return {};
    }
}

std::string_view SimEventCuesV3::ForIncomingShell(const ImpactView& shell, int32_t stepJustRun) noexcept
{
    // Widened to 64 bits so the subtraction cannot overflow. A shell landing at tick 100 has a
    // lead of 10 after step 90; from step 100 on it is silent.
    const int64_t lead = static_cast<int64_t>(shell.LandTick) - stepJustRun;
    if (lead <= 0)
    {
        return {};
    }
    if (shell.Power != PowerKind::None)
    {
        // Both flight and lead must match exactly, so a Barrage shell with any other flight time
        // makes no sound here.
        const int64_t flight = static_cast<int64_t>(shell.LandTick) - shell.LaunchTick;
        return shell.Power == PowerKind::Barrage && flight == BarrageFlightTicks && lead == WhistleLeadTicks
                   ? CueIds::BarrageRain
                   : std::string_view();
    }
    // A flight shorter than the lead whistles at once, at its launch.
    if (lead == WhistleLeadTicks || (stepJustRun == shell.LaunchTick && lead < WhistleLeadTicks))
    {
        return CueIds::ShellWhistle;
    }
    return {};
}

// The cast yields null for a null view or one without these rules, so callers must test the
// result. The pointer refers to the view's own rules and is not the caller's to delete.
const Ruleset* SimEventCuesV3::RulesOf(const ISimulationView* view)
{
    const auto* v3 = dynamic_cast<const ISimulationViewV3*>(view);
    return v3 != nullptr ? &v3->Rules() : nullptr;
}

bool SimEventCuesV3::TryResolveEntity(const ISimulationView* view, int32_t id, EntityType& type, Side& side)
{
    return SimEventCues::TryResolveEntity(view, id, type, side);
}

} // namespace Duskvane::Audio
