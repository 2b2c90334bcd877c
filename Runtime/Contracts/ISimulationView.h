#pragma once
// Read access to a running battle: its identity, entities, economy, navigation and the events of
// the last tick. Every other subsystem holds the battle through this interface or the ones that
// extend it; what it hands out are snapshot copies.

#include "Contracts/EntityView.h"
#include "Contracts/Enums.h"
#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"
#include "Contracts/ReservationView.h"
#include "Contracts/SimEvent.h"

#include <cstdint>
#include <memory>
#include <span>

namespace Duskvane
{

struct ScenarioDef;

class ISimulationView
{
public:
    virtual ~ISimulationView() = default;

    // The scenario the battle was created from: the same object for the life of the view; may
    // be absent.
    virtual std::shared_ptr<const ScenarioDef> Scenario() const = 0;
    virtual uint32_t Seed() const = 0;
    virtual Duskvane::Difficulty Difficulty() const = 0;
    // The next tick to be stepped.
    virtual int32_t Tick() const = 0;
    virtual MatchPhase Phase() const = 0;
    virtual MatchResult Result() const = 0;

    // The live entities in creation order (sorted by id); an index outside 0 .. count - 1 raises.
    virtual int32_t EntityCount() const = 0;
    virtual EntityView GetEntityByIndex(int32_t index) const = 0;
    // The entity with that id and true; a zeroed view and false when there is none.
    virtual bool TryGetEntity(int32_t id, EntityView& view) const = 0;

    virtual int32_t GetAlloyMilli(Side side) const = 0;
    virtual int32_t GetUnitSlotsUsed(Side side) const = 0;
    virtual int32_t GetStructureCount(Side side, EntityType type) const = 0;
    virtual bool IsConstructorBusy(Side side) const = 0;
    virtual int32_t ReservationCount() const = 0;
    virtual ReservationView GetReservationByIndex(int32_t index) const = 0;

    virtual int32_t RelayUncontestedTicks() const = 0;
    virtual bool RelayContested() const = 0;
    virtual AiMode OpponentMode() const = 0;

    virtual int32_t NavigationVersion() const = 0;
    virtual bool IsCellWalkable(GridCell cell) const = 0;
    // None when the structure may be placed with its lowest cell at `cell`.
    virtual RejectReason CheckPlacement(Side side, EntityType structure, GridCell cell) const = 0;
    // Copies a unit's remaining waypoints into the start of the buffer (at most its length) and
    // answers how many; 0 for an empty buffer, an unknown id or a structure.
    virtual int32_t GetPathWaypoints(int32_t entityId, std::span<LogicalPoint> buffer) const = 0;

    // The events of the most recent step only, in emission order; an index outside
    // 0 .. count - 1 raises.
    virtual int32_t LastTickEventCount() const = 0;
    virtual SimEvent GetLastTickEvent(int32_t index) const = 0;

    virtual uint64_t ComputeStateHash() const = 0;

protected:
    ISimulationView() = default;
    ISimulationView(const ISimulationView&) = delete;
    ISimulationView& operator=(const ISimulationView&) = delete;
};

} // namespace Duskvane
