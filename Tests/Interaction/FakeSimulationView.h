/*
 * Hands back through ISimulationView whatever a test wrote into the public fields, with no
 * simulation running behind it. Add and AddStructure fill the entity list, which is then read by
 * index or searched by id. Nothing links the fields to one another: advancing the tick neither
 * clears the events nor moves an entity, so a test sets up each state itself.
 */
#pragma once
// A battle view over plain lists, for the touch targets, the radar, the deck and the battle's cues:
// entities and reservations in list order, a scenario, the two sides' Alloy and unit slots, the
// constructor-busy flags and the last tick's events. Everything else answers with nothing.

#include "Contracts/ISimulationView.h"
#include "Contracts/ScenarioDef.h"

#include <array>
#include <memory>
#include <vector>

namespace Duskvane::Interaction::Testing
{

// Virtual inheritance lets a class that joins this fake with another virtual heir of
// ISimulationView share one base.
class FakeSimulationView : public virtual ISimulationView
{
public:
    // Null until a test sets it, and Scenario() then returns null.
    std::shared_ptr<const ScenarioDef> ScenarioValue;
    int32_t TickValue = 0;
    std::vector<EntityView> Entities;
    std::vector<ReservationView> Reservations;
    // The per-side arrays start at zero and are indexed by the numeric value of Side without a
    // bounds check, so that value must be 0 or 1.
    std::array<int32_t, 2> Alloy{};
    std::array<int32_t, 2> UnitSlots{};
    std::array<bool, 2> ConstructorBusy{};
    std::vector<SimEvent> Events;

    // Returns the stored element, so later edits reach the list, but the next Add may move the
    // vector's storage and leave the reference dangling. Ids are not checked for duplicates.
    EntityView& Add(int32_t id, Side side, EntityType type, LogicalPoint position)
    {
        EntityView e;
        e.Id = id;
        e.Side = side;
        e.Type = type;
        e.Position = position;
        // Equal positions mean the entity is at rest until a test changes one of them.
        e.PreviousPosition = position;
        e.HealthMilli = 100000;
        e.MaxHealthMilli = 100000;
        Entities.push_back(e);
        return Entities.back();
    }
    EntityView& AddStructure(int32_t id, Side side, EntityType type, GridCell cell, int32_t cells,
                             int32_t cellMm = 500)
    {
        // The position is the footprint's centre: cell 10 with 3 cells of 500 mm gives 5000 + 750
        // = 5750 mm. With 0 cells it is the cell's corner.
        EntityView& e =
            Add(id, side, type,
                LogicalPoint(cell.X * cellMm + cells * cellMm / 2, cell.Z * cellMm + cells * cellMm / 2));
        e.FootprintCell = cell;
        e.FootprintCells = cells;
        return e;
    }

    std::shared_ptr<const ScenarioDef> Scenario() const override { return ScenarioValue; }
    uint32_t Seed() const override { return 1; }
    Duskvane::Difficulty Difficulty() const override { return Duskvane::Difficulty::Standard; }
    int32_t Tick() const override { return TickValue; }
    MatchPhase Phase() const override { return MatchPhase{}; }
    MatchResult Result() const override { return MatchResult{}; }
    int32_t EntityCount() const override { return static_cast<int32_t>(Entities.size()); }
    EntityView GetEntityByIndex(int32_t index) const override
    {
        // A negative index becomes a huge unsigned one, so at() throws for it as for one past the
        // end.
        return Entities.at(static_cast<size_t>(index));
    }
    bool TryGetEntity(int32_t id, EntityView& view) const override
    {
        // The first entity with the id wins; when none matches, the caller's view is left as it
        // was.
        for (const EntityView& e : Entities)
        {
            if (e.Id == id)
            {
                view = e;
                return true;
            }
        }
        return false;
    }
    int32_t GetAlloyMilli(Side side) const override { return Alloy[static_cast<size_t>(side)]; }
    int32_t GetUnitSlotsUsed(Side side) const override { return UnitSlots[static_cast<size_t>(side)]; }
    // Stays 0 even after AddStructure; structures show up only as entities.
    int32_t GetStructureCount(Side, EntityType) const override { return 0; }
    bool IsConstructorBusy(Side side) const override { return ConstructorBusy[static_cast<size_t>(side)]; }
    int32_t ReservationCount() const override { return static_cast<int32_t>(Reservations.size()); }
    ReservationView GetReservationByIndex(int32_t index) const override
    {
        return Reservations.at(static_cast<size_t>(index));
    }
    int32_t RelayUncontestedTicks() const override { return 0; }
    bool RelayContested() const override { return false; }
    AiMode OpponentMode() const override { return AiMode{}; }
    int32_t NavigationVersion() const override { return 0; }
    bool IsCellWalkable(GridCell) const override { return true; }
    RejectReason CheckPlacement(Side, EntityType, GridCell) const override { return RejectReason::None; }
    int32_t GetPathWaypoints(int32_t, std::span<LogicalPoint>) const override { return 0; }
    int32_t LastTickEventCount() const override { return static_cast<int32_t>(Events.size()); }
    SimEvent GetLastTickEvent(int32_t index) const override { return Events.at(static_cast<size_t>(index)); }
    uint64_t ComputeStateHash() const override { return 0; }
};

} // namespace Duskvane::Interaction::Testing
