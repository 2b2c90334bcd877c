/*
 * Maps a simulation event to the id of the cue that voices it, in two stages. The overload taking
 * a view first fills in what the event lacks, such as the shooter's type, and silences relay cues
 * that a bigger event of the same tick replaces. It then hands the completed fields to the plain
 * overload, which is a pure table. Without a view, production and shot events are silent, because
 * their entities cannot be resolved, and relay cues are never muted.
 */
#include "Audio/SimEventCues.h"

#include "Audio/CueIds.h"
#include "Contracts/Balance.h"
#include "Contracts/ISimulationView.h"

namespace Duskvane::Audio
{

std::string_view SimEventCues::ForEvent(const SimEvent& event, const ISimulationView* view)
{
    // Local copies, because resolving an entity overwrites both type and side.
    Side side = event.Side;
    EntityType entityType = event.EntityType;
    switch (event.Type)
    {
    case SimEventType::ProductionCompleted:
        // The produced entity's side, not the producer's, decides whether it is ours.
        if (!TryResolveEntity(view, event.OtherEntityId, entityType, side))
        {
            return {};
        }
        break;
    case SimEventType::ShotFired:
    {
        // Only receives the lookup's output; shots are voiced whichever side fired them.
        Side shooterSide = side;
        return TryResolveEntity(view, event.EntityId, entityType, shooterSide) ? ForShot(entityType)
                                                                               : std::string_view();
    }
    case SimEventType::RelayProgress:
        // Progress has two possible silencers: a capture is tested here, then the fall through
        // tests for the match's end as well.
        if (TickHas(view, event.Tick, SimEventType::RelayCaptured))
        {
            return {};
        }
        [[fallthrough]];
    case SimEventType::RelayContested:
    case SimEventType::RelayCaptured:
        if (TickHas(view, event.Tick, SimEventType::MatchEnded))
        {
            return {};
        }
        break;
    default:
        break;
    }
    return ForEvent(event.Type, entityType, event.Value, side, event.Reason);
}

std::string_view SimEventCues::ForEvent(SimEventType type, EntityType entityType, int32_t value, Side side,
                                        RejectReason reason) noexcept
{
    const bool ours = side == ListenerSide;
    switch (type)
    {
    case SimEventType::CommandRejected:
        if (!ours)
        {
            return {};
        }
        return reason == RejectReason::InsufficientAlloy ? CueIds::AlloyLow : CueIds::UiDeny;
    case SimEventType::EntityDestroyed:
        return Balance::IsUnit(entityType) ? CueIds::DestroyUnit : CueIds::DestroyStructure;
    case SimEventType::StructurePlaced:
        return ours ? CueIds::BuildPlace : std::string_view();
    case SimEventType::StructureCompleted:
        return ours ? CueIds::BuildComplete : std::string_view();
    case SimEventType::ProductionCompleted:
        return ours ? CueIds::ProductionReady : std::string_view();
    case SimEventType::ShotFired:
        return ForShot(entityType);
    case SimEventType::RelayProgress:
        // Values of 20 and 40 tick; 0 and 45 stay silent. The test for a positive value is needed
        // because 0 % 20 is also 0.
        return value > 0 && value % 20 == 0 ? CueIds::RelayTick : std::string_view();
    case SimEventType::RelayContested:
        return CueIds::RelayContested;
    case SimEventType::RelayCaptured:
        return CueIds::RelayCaptured;
    case SimEventType::MatchEnded:
        return ForMatchResult(static_cast<MatchResult>(value));
    default:
        return {};
    }
}

std::string_view SimEventCues::ForShot(EntityType shooter) noexcept
{
    switch (shooter)
    {
    case EntityType::Skimmer:
        return CueIds::ShotSkimmer;
    case EntityType::Bulwark:
        return CueIds::ShotBulwark;
    case EntityType::Lancer:
        return CueIds::ShotLancer;
    default:
        return {};
    }
}

// PlayerLostRelay and Draw get no cue here; SimEventCuesV3 supplies theirs.
std::string_view SimEventCues::ForMatchResult(MatchResult result) noexcept
{
    switch (result)
    {
    case MatchResult::PlayerWonRelay:
    case MatchResult::PlayerWonCore:
        return CueIds::Victory;
    case MatchResult::PlayerLostCore:
    case MatchResult::PlayerLostTimeout:
        return CueIds::Defeat;
    default:
        return {};
    }
}

bool SimEventCues::IsSpatial(SimEventType type) noexcept
{
    return type == SimEventType::EntityDestroyed || type == SimEventType::StructurePlaced ||
           type == SimEventType::StructureCompleted || type == SimEventType::ShotFired;
}

bool SimEventCues::TryResolveEntity(const ISimulationView* view, int32_t id, EntityType& type, Side& side)
{
    // Both outputs are set before any early return, so they overwrite the caller's values even
    // when the lookup fails.
    type = EntityType::Skimmer;
    side = Side::Player;
    if (view == nullptr || id == 0)
    {
        return false;
    }
    EntityView entity;
    // The live entity is asked first; the event scan below serves ids the view no longer finds,
    // such as a shooter destroyed in the tick in which it fired.
    if (view->TryGetEntity(id, entity))
    {
        type = entity.Type;
        side = entity.Side;
        return true;
    }
    // Killed in the same tick: its destruction still names what it was.
    const int32_t count = view->LastTickEventCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const SimEvent event = view->GetLastTickEvent(i);
        if (event.Type == SimEventType::EntityDestroyed && event.EntityId == id)
        {
            type = event.EntityType;
            side = event.Side;
            return true;
        }
    }
    return false;
}

// Compares the tick as well as the type, so an event from another tick is not muted by what the
// view's last tick happens to hold.
bool SimEventCues::TickHas(const ISimulationView* view, int32_t tick, SimEventType type)
{
    if (view == nullptr)
    {
        return false;
    }
    const int32_t count = view->LastTickEventCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const SimEvent event = view->GetLastTickEvent(i);
        if (event.Type == type && event.Tick == tick)
        {
            return true;
        }
    }
    return false;
}

} // namespace Duskvane::Audio
