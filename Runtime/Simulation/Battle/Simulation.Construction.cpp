// Builders, construction sites and repair: in Range mode a placed site grows over its build time;
// in Builder mode a builder must stand within reach for every tick of work and the site's
// schedule slips while nobody works on it. Builders also mend finished structures of their side,
// and walk to a free cell next to the structure they work on.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/Ruleset.h"

#include <algorithm>
#include <cstddef>

namespace Duskvane
{

namespace
{

// The 64-bit parameter widens a millimetre length before the multiplication, so 50000 squared
// gives 2500000000 instead of overflowing 32 bits.
constexpr int64_t Squared(int64_t v) noexcept
{
    return v * v;
}

// Per tick at 20 ticks per second, with the rate in permille of the maximum per second.
constexpr int64_t RepairDivisor = 20000;

} // namespace

// =================================================================================================
// Builder queries
// =================================================================================================

bool Simulation::HashesV3State() const noexcept
{
    // A newly added ruleset id answers true without any change here, because "r2" is the sole
    // exception.
    return _rules->Id() != "r2";
}

// An id that matches no entity also answers false, so "not busy" does not prove that the builder
// exists.
bool Simulation::IsBuilderBusy(int32_t builderId) const
{
    const Entity* e = FindEntity(builderId);
    return e != nullptr && IsBusyBuilder(*e);
}

// Picks the nearest living, idle unit of the side that can raise this structure, by squared
// distance. The comparison is strict, so of two equally near builders the one earlier in the
// entity list wins, which keeps the choice repeatable. Returns 0 when nobody qualifies.
int32_t Simulation::FindIdleBuilder(Side side, EntityType structure, LogicalPoint nearPoint) const
{
    const Entity* best = nullptr;
    int64_t bestDistance = 0;
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        const Entity& e = *entity;
        if (!e.IsUnit || e.Side != side || e.HealthMilli <= 0 || IsBusyBuilder(e) ||
            !_rules->Produces(e.Type, structure))
        {
            continue;
        }
        const int64_t d = e.Position.DistanceSquared(nearPoint);
        if (best == nullptr || d < bestDistance)
        {
            best = &e;
            bestDistance = d;
        }
    }
    return best != nullptr ? best->Id : 0;
}

// Stops at the first match. With forStructure false the structure argument is ignored and a
// builder of any kind counts.
bool Simulation::HasIdleBuilder(Side side, EntityType structure, bool forStructure) const noexcept
{
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        const Entity& e = *entity;
        if (!e.IsUnit || e.Side != side || e.HealthMilli <= 0 || IsBusyBuilder(e))
        {
            continue;
        }
        if (forStructure ? _rules->Produces(e.Type, structure) : _rules->IsBuilder(e.Type))
        {
            return true;
        }
    }
    return false;
}

// The order of the checks decides which reason is reported when several apply: an enemy structure
// named as builder gives NotOwned, not NotAUnit. Id 0 names no builder, so one idle builder
// anywhere on the side is enough, and ConstructorBusy then also covers a side that has no suitable
// builder at all.
RejectReason Simulation::CheckBuilder(Side side, EntityType structure, int32_t builderId) const noexcept
{
    if (builderId == 0)
    {
        return HasIdleBuilder(side, structure, true) ? RejectReason::None : RejectReason::ConstructorBusy;
    }
    const Entity* builder = FindEntity(builderId);
    if (builder == nullptr)
    {
        return RejectReason::UnknownEntity;
    }
    if (builder->Side != side)
    {
        return RejectReason::NotOwned;
    }
    if (!builder->IsUnit)
    {
        return RejectReason::NotAUnit;
    }
    if (!_rules->Produces(builder->Type, structure))
    {
        return RejectReason::NotABuilder;
    }
    if (IsBusyBuilder(*builder))
    {
        return RejectReason::ConstructorBusy;
    }
    return RejectReason::None;
}

// Ties the builder named by the command to its new site through a Build order on the site's id,
// which is what FindWorker later matches. Without a builder to look up, the site stays without an
// order.
void Simulation::AssignBuilder(const GameCommand& command, const Entity& site, int32_t t)
{
    Entity* builder = EntityById(command.BuilderId());
    if (builder == nullptr)
    {
        return;
    }
    SetOrder(*builder, command.Id(), OrderKind::Build, site.Position, site.Id);
    // UpdateBuilderOrder requests no further path before this tick, which spaces out the
    // re-planning.
    builder->NextRetargetTick = t + RetargetPeriodTicks;
}

// =================================================================================================
// Commands
// =================================================================================================

RejectReason Simulation::ExecuteRepair(const GameCommand& command, int32_t t)
{
    // Every check runs before Accept, so a refused command leaves all orders as they were. The
    // units are collected into the shared _commandUnits buffer, where the first count entries are
    // valid.
    int32_t count = 0;
    const RejectReason collected = CollectCommandUnits(command, count);
    if (collected != RejectReason::None)
    {
        return collected;
    }
    // A single unit that is not a builder refuses the whole command; the others are not sent on
    // their own.
    for (int32_t i = 0; i < count; ++i)
    {
        if (!_rules->IsBuilder(_commandUnits[static_cast<size_t>(i)]->Type))
        {
            return RejectReason::NotABuilder;
        }
    }
    const Entity* target = EntityById(command.TargetId());
    if (target == nullptr || target->Side != command.ActingSide() || target->IsUnit)
    {
        return RejectReason::TargetInvalid;
    }
    if (target->UnderConstruction)
    {
        // Only a Builder-mode site with its construction reservation takes builders.
        const Reservation* site = FindReservation(target->ReservationId);
        // A reservation of another kind or a Range-mode site is refused, since a timed site grows
        // without workers.
        if (site == nullptr || !site->IsConstruction ||
            BuildModeOf(command.ActingSide()) != BuildMode::Builder)
        {
            return RejectReason::TargetInvalid;
        }
        // Being a builder is not enough for an unfinished site: each unit must be able to raise
        // this very structure type, because its order will be to build rather than to mend.
        for (int32_t i = 0; i < count; ++i)
        {
            if (!_rules->Produces(_commandUnits[static_cast<size_t>(i)]->Type, target->Type))
            {
                return RejectReason::NotABuilder;
            }
        }
    }
    else if (target->HealthMilli >= target->MaxHealthMilli)
    {
        // A finished structure at full health offers no work, so the command is refused instead of
        // giving orders that would complete at once.
        return RejectReason::TargetInvalid;
    }

    Accept(command, t);
    // Repair on an unfinished site becomes a Build order. UpdateBuilderSite looks for workers with
    // that kind, so this is how a paused site gets a new builder.
    const OrderKind kind = target->UnderConstruction ? OrderKind::Build : OrderKind::Repair;
    for (int32_t i = 0; i < count; ++i)
    {
        Entity& unit = *_commandUnits[static_cast<size_t>(i)];
        SetOrder(unit, command.Id(), kind, target->Position, target->Id);
        unit.NextRetargetTick = t + RetargetPeriodTicks;
    }
    return RejectReason::None;
}

// Dead or unknown ids are skipped while one foreign unit or structure refuses the whole command,
// as CollectCommandUnits decides. Accept comes first so that the acceptance event precedes
// whatever going idle brings about.
RejectReason Simulation::ExecuteStop(const GameCommand& command, int32_t t)
{
    int32_t count = 0;
    const RejectReason collected = CollectCommandUnits(command, count);
    if (collected != RejectReason::None)
    {
        return collected;
    }
    Accept(command, t);
    for (int32_t i = 0; i < count; ++i)
    {
        SetIdle(*_commandUnits[static_cast<size_t>(i)]);
    }
    return RejectReason::None;
}

RejectReason Simulation::ExecuteCancelConstruction(const GameCommand& command, int32_t t)
{
    // Reservations for construction and for production share one lookup, so the kind is checked
    // too; a production reservation is reported as not found.
    Reservation* r = FindReservation(command.ReservationId());
    if (r == nullptr || !r->IsConstruction)
    {
        return RejectReason::ReservationNotFound;
    }
    if (r->Side != command.ActingSide())
    {
        return RejectReason::NotOwned;
    }
    // A site that has completed or was already cancelled is no longer in the Building state, which
    // keeps the refund from being paid twice.
    if (r->State != ReservationState::Building)
    {
        return RejectReason::ReservationNotCancellable;
    }

    Accept(command, t);
    // The record is still read below for the refund and the event, so EndReservation must leave it
    // alive even though it closes it.
    EndReservation(*r, ReservationState::Cancelled, t);
    PayRefund(*r, Share(r->AlloyMilli, _rules->ConstructionCancelRefundPermille()), t);

    // For a construction reservation the producer id is the id of the site itself. That is why the
    // event carries it both as entity and as other entity.
    Entity* site = EntityById(r->ProducerId);
    SimEvent& event = Emit(SimEventType::ConstructionCancelled, t);
    event.CommandId = command.Id();
    event.EntityId = r->ProducerId;
    event.OtherEntityId = r->ProducerId;
    event.ReservationId = r->Id;
    event.EntityType = r->ItemType;
    event.Side = r->Side;
    event.Position = site != nullptr ? site->Position : LogicalPoint{};
    // Removal comes last because the event above takes its position from the site.
    if (site != nullptr)
    {
        RemoveStructureNow(*site, t);
    }
    return RejectReason::None;
}

// =================================================================================================
// The construction phase
// =================================================================================================

void Simulation::UpdateConstruction(int32_t t)
{
    // A site that completes leaves the active list; the walk then stays on the same place.
    size_t i = 0;
    while (i < _activeReservations.size())
    {
        Reservation* r = _activeReservations[i];
        if (r->IsConstruction)
        {
            // A reservation whose site is no longer living is passed over here, neither advanced
            // nor ended.
            Entity* site = LivingById(r->ProducerId);
            if (site != nullptr)
            {
                if (BuildModeOf(site->Side) == BuildMode::Builder)
                {
                    UpdateBuilderSite(*r, *site, t);
                }
                else
                {
                    UpdateTimedSite(*r, *site, t);
                }
            }
        }
        // Advance when the same reservation still holds this place. If B completes in A, B, C and
        // C moves down to index 1, the index stays at 1 so that C gets its turn this tick. The
        // bound check covers the completion of the last entry.
        if (i < _activeReservations.size() && _activeReservations[i] == r)
        {
            ++i;
        }
    }
}

// Returns the total health gained after the elapsed ticks, not the gain of one tick. The full
// growth is the maximum less its integer quarter, so a site that began with that quarter ends
// exactly at the maximum, whatever the rounding.
int32_t Simulation::ConstructionGain(int32_t maxHealthMilli, int32_t elapsed, int32_t total) noexcept
{
    const int64_t growth = static_cast<int64_t>(maxHealthMilli) - maxHealthMilli / 4;
    if (total <= 0)
    {
        // A build time of zero yields the whole growth at once and avoids a division by zero.
        return static_cast<int32_t>(growth);
    }
    // Widened: the growth times the ticks passes 32 bits.
    return static_cast<int32_t>(growth * elapsed / total);
}

// Adds the difference between two running totals, so rounding never accumulates. With a maximum of
// 1000 and 4 ticks the totals are 187, 375, 562 and 750, giving gains of 187, 188, 187 and 188.
// The gain goes on top of the current health, so damage taken while building is not made good.
void Simulation::AddConstructionGain(Entity& site, int32_t elapsed, int32_t total) noexcept
{
    int64_t gain = ConstructionGain(site.MaxHealthMilli, elapsed, total);
    // At zero elapsed ticks there is no earlier total to subtract. This lets a build of zero
    // length receive its whole growth; for a longer build the gain is simply 0.
    if (elapsed != 0)
    {
        gain -= ConstructionGain(site.MaxHealthMilli, elapsed - 1, total);
    }
    if (gain <= 0)
    {
        return;
    }
    site.HealthMilli = static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(site.HealthMilli) + gain, site.MaxHealthMilli));
}

// Returns true on the tick the site completes. UpdateConstruction ignores the result and notices
// completion by the change in the active list.
bool Simulation::UpdateTimedSite(Reservation& r, Entity& site, int32_t t)
{
    const int32_t total = r.FinishTick - r.StartTick;
    // Capped at the total, so a tick past the finish cannot grow the site beyond its share.
    const int32_t elapsed = std::min(t - r.StartTick, total);
    AddConstructionGain(site, elapsed, total);
    if (t < r.FinishTick)
    {
        // Widened before the multiplication and rounded down: 1 of 3 ticks shows 333. The value
        // 1000 is set on completion below.
        site.BuildProgressPermille =
            total == 0 ? 0 : static_cast<int32_t>(static_cast<int64_t>(elapsed) * 1000 / total);
        return false;
    }

    site.UnderConstruction = false;
    site.BuildProgressPermille = 1000;
    // The site lets go of its reservation here, so the event below has to take the id from the
    // reservation itself.
    site.ReservationId = 0;
    EndReservation(r, ReservationState::Complete, t);
    SimEvent& completed = Emit(SimEventType::StructureCompleted, t);
    completed.EntityId = site.Id;
    completed.ReservationId = r.Id;
    completed.EntityType = site.Type;
    completed.Side = site.Side;
    completed.Position = site.Position;
    return true;
}

bool Simulation::UpdateBuilderSite(Reservation& r, Entity& site, int32_t t)
{
    // 1. Work starts the tick after placement.
    if (r.StartTick >= t)
    {
        return false;
    }

    // 2-3. Without a worker the schedule slips a tick; health and progress stay.
    const Entity* worker = FindWorker(site, OrderKind::Build);
    if (worker == nullptr)
    {
        // The pause is announced once, on the first tick without a worker. Clearing WorkerId keeps
        // later idle ticks quiet, and it must follow the event, which names the builder who left.
        if (site.WorkerId != 0)
        {
            EmitSiteEvent(SimEventType::BuildPaused, site, site.WorkerId, t);
            site.WorkerId = 0;
        }
        // Both ends move together, so the total stays the same. With start 100 and finish 140,
        // tick 109 has 9 elapsed; an idle tick 110 shifts the span to 101 and 141, and work at
        // tick 111 counts as 10.
        ++r.StartTick;
        ++r.FinishTick;
        return false;
    }

    // 4. Elapsed counts the worked ticks, since every idle one moved the start.
    const int32_t total = r.FinishTick - r.StartTick;
    const int32_t elapsed = std::min(t - r.StartTick, total);
    // A direct handover between two builders emits a pause for the old one and a resume for the
    // new one in the same tick.
    if (worker->Id != site.WorkerId)
    {
        const bool hadWorker = site.WorkerId != 0;
        if (hadWorker)
        {
            EmitSiteEvent(SimEventType::BuildPaused, site, site.WorkerId, t);
        }
        // Idle ticks before the first work also moved the start, so the first worked tick has
        // elapsed 1 however late the builder arrives. Any later return finds a higher count and is
        // a resume.
        EmitSiteEvent(!hadWorker && elapsed == 1 ? SimEventType::BuildStarted : SimEventType::BuildResumed,
                      site, worker->Id, t);
        // Recording the worker also grants it the wider reach in InBuilderReach from the next tick
        // on.
        site.WorkerId = worker->Id;
    }

    // 5-6.
    AddConstructionGain(site, elapsed, total);
    if (t < r.FinishTick)
    {
        site.BuildProgressPermille =
            total == 0 ? 0 : static_cast<int32_t>(static_cast<int64_t>(elapsed) * 1000 / total);
        return false;
    }

    // 7.
    const int32_t workerId = worker->Id;
    site.UnderConstruction = false;
    site.BuildProgressPermille = 1000;
    site.ReservationId = 0;
    site.WorkerId = 0;
    EndReservation(r, ReservationState::Complete, t);
    SimEvent& completed = Emit(SimEventType::StructureCompleted, t);
    completed.EntityId = site.Id;
    completed.OtherEntityId = workerId;
    completed.ReservationId = r.Id;
    completed.EntityType = site.Type;
    completed.Side = site.Side;
    completed.Position = site.Position;
    // Ends the Build order of everyone assigned to this site, including builders still walking to
    // it. It runs after the completion event, so the order events follow the structure's own.
    ReleaseWorkers(site, OrderKind::Build, t);
    return true;
}

// Takes the reservation id from the site, so it must be called before completion clears that
// field.
void Simulation::EmitSiteEvent(SimEventType type, const Entity& site, int32_t builderId, int32_t t)
{
    SimEvent& event = Emit(type, t);
    event.EntityId = site.Id;
    event.OtherEntityId = builderId;
    event.ReservationId = site.ReservationId;
    event.EntityType = site.Type;
    event.Side = site.Side;
    event.Position = site.Position;
}

// =================================================================================================
// The repair step
// =================================================================================================

void Simulation::UpdateRepairs(int32_t t)
{
    // A ruleset without a repair rate skips the whole step, including the negation of WorkerId.
    const int32_t rate = _rules->RepairPermilleMaxHpPerSecond();
    if (rate <= 0)
    {
        return;
    }

    // 1. The last tick's repairer is kept negated, so "repaired this tick" is a positive id.
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        Entity& e = *entity;
        if (!e.IsUnit && !e.UnderConstruction)
        {
            // Sites under construction are left out because there WorkerId belongs to
            // UpdateBuilderSite. If builder 7 mended a structure last tick it now holds -7: the
            // structure is free to claim, yet 7 is still recognised by InRepairReach.
            e.WorkerId = -e.WorkerId;
        }
    }

    // 2. At most one repairer per structure and tick: the first in list order within reach.
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        Entity& unit = *entity;
        if (!unit.IsUnit || unit.Order != OrderKind::Repair || unit.HealthMilli <= 0)
        {
            continue;
        }
        Entity* target = EntityById(unit.OrderTargetId);
        // A positive WorkerId means another builder has already mended this structure in this
        // step. The health test also guarantees that the missing amount below is at least 1.
        if (target == nullptr || target->IsUnit || target->UnderConstruction || target->HealthMilli <= 0 ||
            target->HealthMilli >= target->MaxHealthMilli || target->WorkerId > 0 ||
            !InRepairReach(unit, *target))
        {
            continue;
        }
        // Widened: the rate times a structure's health passes 32 bits.
        const int64_t missing = static_cast<int64_t>(target->MaxHealthMilli) - target->HealthMilli;
        // At a rate of 10 permille and a maximum of 1000000 this gives 500 per tick, or 10000 over
        // 20 ticks, which is one percent per second.
        const int64_t perTick = static_cast<int64_t>(rate) * target->MaxHealthMilli / RepairDivisor;
        // At least 1, so that rounding down cannot stall the repair of a weak structure, and at
        // most what is missing, so health never passes the maximum.
        const int32_t amount = static_cast<int32_t>(std::min(std::max<int64_t>(perTick, 1), missing));
        target->HealthMilli += amount;
        target->WorkerId = unit.Id;

        SimEvent& repaired = Emit(SimEventType::Repaired, t);
        repaired.EntityId = target->Id;
        repaired.OtherEntityId = unit.Id;
        repaired.EntityType = target->Type;
        repaired.Side = target->Side;
        repaired.Position = target->Position;
        // The amount after capping, so the event states exactly the health that was added.
        repaired.Value = amount;
        if (target->HealthMilli >= target->MaxHealthMilli)
        {
            SimEvent& completed = Emit(SimEventType::RepairCompleted, t);
            completed.EntityId = target->Id;
            completed.OtherEntityId = unit.Id;
            completed.EntityType = target->Type;
            completed.Side = target->Side;
            completed.Position = target->Position;
            // Builders later in the list lose their Repair order here as well, including those
            // still on their way.
            ReleaseWorkers(*target, OrderKind::Repair, t);
        }
    }

    // 3.
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        // Still negative means that nobody mended the structure this tick. Resetting it restores
        // the rule that WorkerId is 0 or a real id outside this step.
        if (entity->WorkerId < 0)
        {
            entity->WorkerId = 0;
        }
    }
}

// =================================================================================================
// Builders' walk
// =================================================================================================

bool Simulation::InBuilderReach(const Entity& builder, const Entity& structure) const noexcept
{
    // The builder already at work may drift a little farther before it counts as gone. Without
    // this slack, one standing on the edge could flip between pause and resume from tick to tick.
    const int64_t limit = structure.WorkerId == builder.Id ? Squared(BuilderReachMm + BuilderLeaveSlackMm)
                                                           : Squared(BuilderReachMm);
    return DistanceSquaredToEntity(builder.Position, structure) <= limit;
}

// Valid only between the negation and the final reset in UpdateRepairs. InBuilderReach would
// compare against the positive id there and deny last tick's repairer its slack.
bool Simulation::InRepairReach(const Entity& builder, const Entity& structure) const noexcept
{
    // During the repair step the last tick's repairer is held negated.
    const int64_t limit = structure.WorkerId == -builder.Id ? Squared(BuilderReachMm + BuilderLeaveSlackMm)
                                                            : Squared(BuilderReachMm);
    return DistanceSquaredToEntity(builder.Position, structure) <= limit;
}

// The first match in list order wins, not the current worker. A builder earlier in the list that
// arrives later therefore takes over the site.
Entity* Simulation::FindWorker(const Entity& structure, OrderKind kind) noexcept
{
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        Entity& e = *entity;
        if (e.IsUnit && e.Order == kind && e.OrderTargetId == structure.Id && e.Side == structure.Side &&
            e.HealthMilli > 0 && InBuilderReach(e, structure))
        {
            return &e;
        }
    }
    return nullptr;
}

// The limit is a squared distance and is inclusive. Units of both sides count, while the asking
// unit is left out so that it does not crowd itself.
bool Simulation::OtherUnitWithin(const Entity& self, LogicalPoint p, int64_t distanceSquared) const noexcept
{
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        const Entity& e = *entity;
        if (e.IsUnit && &e != &self && e.Position.DistanceSquared(p) <= distanceSquared)
        {
            return true;
        }
    }
    return false;
}

// Matches by order kind and target id without looking at distance, and emits the order events in
// entity list order.
void Simulation::ReleaseWorkers(const Entity& structure, OrderKind kind, int32_t t)
{
    const int32_t structureId = structure.Id;
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        Entity& e = *entity;
        if (e.IsUnit && e.Order == kind && e.OrderTargetId == structureId)
        {
            CompleteTargetedOrder(e, t);
        }
    }
}

// The event is filled before SetIdle because it reads the command id and the target from the order
// that is about to end.
void Simulation::CompleteTargetedOrder(Entity& e, int32_t t)
{
    SimEvent& completed = Emit(SimEventType::OrderCompleted, t);
    completed.CommandId = e.OrderCommandId;
    completed.EntityId = e.Id;
    completed.OtherEntityId = e.OrderTargetId;
    completed.EntityType = e.Type;
    completed.Side = e.Side;
    completed.Position = e.Position;
    SetIdle(e);
}

// Returns true while the builder still has to travel, and false once it stands at work or its
// order has ended.
bool Simulation::UpdateBuilderOrder(Entity& e, int32_t t)
{
    // 1.
    const Entity* target = EntityById(e.OrderTargetId);
    if (target == nullptr || target->IsUnit)
    {
        // A vanished target ends the order without an OrderCompleted event, unlike finished work
        // below.
        SetIdle(e);
        return false;
    }
    // 2. The work is done or no longer wanted.
    const bool done = e.Order == OrderKind::Build
                          ? !target->UnderConstruction
                          : target->UnderConstruction || target->HealthMilli >= target->MaxHealthMilli;
    if (done)
    {
        // This also catches a builder whose work was finished by others or by other means before
        // it got there.
        CompleteTargetedOrder(e, t);
        return false;
    }
    // 3. Still on the way: re-plan every retarget period once the path has run out.
    if (!InBuilderReach(e, *target))
    {
        // Nothing is requested while waypoints remain or a path is pending. The tick limit keeps a
        // builder whose path ended short from asking again every tick.
        if (e.RemainingWaypoints() > 0 || e.PathPending || t < e.NextRetargetTick)
        {
            return true;
        }
        e.NextRetargetTick = t + RetargetPeriodTicks;
        RequestPath(e);
        return true;
    }
    // 4. At work: stand and face the structure.
    e.PathCount = 0;
    e.PathIndex = 0;
    // Whatever is left of the path is dropped, so the builder does not walk on past its working
    // place.
    e.ResetPathTracking();
    e.Facing = FacingToward(e.Position, target->Position);
    return false;
}

// Returns true when a path to OrderDestination is to be planned. False means that none is needed,
// either because the builder is already within reach or because it has given up and gone idle.
bool Simulation::PrepareBuilderPath(Entity& e)
{
    const Entity* target = EntityById(e.OrderTargetId);
    if (target != nullptr && !target->IsUnit)
    {
        if (InBuilderReach(e, *target))
        {
            e.PathCount = 0;
            e.PathIndex = 0;
            e.ResetPathTracking();
            return false;
        }
        LogicalPoint approach;
        if (TryApproachCell(e, *target, approach))
        {
            // The order was given with the structure's own position as destination; it is replaced
            // by a free cell beside the footprint, where a builder can stand.
            e.OrderDestination = approach;
            return true;
        }
    }
    // Gone, a unit, or no way to reach it: the builder gives up silently.
    SetIdle(e);
    return false;
}

bool Simulation::TryApproachCell(const Entity& e, const Entity& structure, LogicalPoint& approach) const
{
    // BuildRing leaves the surrounding cells in the shared _ringScratch buffer and returns how
    // many there are, so nothing in the loop below may build another ring.
    const int32_t ringCells = BuildRing(structure.FootprintCell, structure.FootprintCells);
    // Negative when the builder stands where no region is, such as inside a footprint. The region
    // test is then dropped and any walkable ring cell will do.
    const int32_t ownRegion = _grid.ComponentOf(_grid.CellIndexOf(e.Position));
    const int64_t clearanceSq = Squared(SpawnClearanceMm);

    int32_t best = -1;
    bool bestCrowded = false;
    int64_t bestDistance = 0;
    for (int32_t k = 0; k < ringCells; ++k)
    {
        const int32_t cell = _ringScratch[static_cast<size_t>(k)];
        if (!_grid.IsWalkable(cell) || (ownRegion >= 0 && _grid.ComponentOf(cell) != ownRegion))
        {
            continue;
        }
        const LogicalPoint centre = _grid.CellCenter(cell);
        // Crowding lowers a cell's rank but does not rule it out: a free cell farther away beats a
        // crowded near one, and a crowded cell is still taken when no free one exists.
        const bool crowded = OtherUnitWithin(e, centre, clearanceSq);
        const int64_t distance = centre.DistanceSquared(e.Position);
        // Uncrowded first, then nearest the builder, then the lower cell index.
        const bool better = best < 0 || (crowded != bestCrowded     ? !crowded
                                         : distance != bestDistance ? distance < bestDistance
                                                                    : cell < best);
        if (better)
        {
            best = cell;
            bestCrowded = crowded;
            bestDistance = distance;
        }
    }
    // No ring cell is both walkable and in the builder's region, for instance when the structure
    // is walled in. PrepareBuilderPath then sets the builder idle.
    if (best < 0)
    {
        return false;
    }
    approach = _grid.CellCenter(best);
    return true;
}

} // namespace Duskvane
