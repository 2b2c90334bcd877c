/*
 * Turns a point in map millimetres into grid cells for placing structures. A free point is centred
 * and clamped to the grid, while a deposit search measures the distance to each deposit's centre
 * and asks the occupancy scan whether a structure already stands there. Nothing is kept between
 * calls.
 */
#include "Interaction/Command/BuildSnap.h"

#include "Contracts/Balance.h"
#include "Contracts/Errors.h"
#include "Contracts/ISimulationView.h"
#include "Contracts/ScenarioDef.h"

#include <cmath>
#include <limits>

namespace Duskvane::Interaction
{

namespace
{

// floor(value) as a cell index between lo and hi; lo for a value that is not a number.
int32_t FloorClamped(double value, int32_t lo, int32_t hi)
{
    // The negated comparison also catches NaN, and hi < lo occurs when the footprint is larger
    // than the grid.
    if (hi < lo || !(value >= static_cast<double>(lo)))
    {
        return lo;
    }
    const double f = std::floor(value);
    // Compares before casting, so a huge or infinite value gives hi and is never cast to an
    // integer out of range.
    return f >= static_cast<double>(hi) ? hi : static_cast<int32_t>(f);
}

} // namespace

GridCell BuildSnap::FootprintAt(const ScenarioDef* scenario, double xMm, double zMm, int32_t size)
{
    if (scenario == nullptr)
    {
        throw ArgumentNullError("scenario");
    }
    if (size <= 0)
    {
        throw ArgumentOutOfRangeError("size");
    }
    const double c = static_cast<double>(scenario->CellMm);
    // Half the footprint in real numbers: an odd footprint centres on the point's cell, an even
    // one on the nearest grid line.
    const double half = static_cast<double>(size) / 2.0;
    const int32_t x = FloorClamped(xMm / c - half + 0.5, 0, scenario->GridWidth - size);
    const int32_t z = FloorClamped(zMm / c - half + 0.5, 0, scenario->GridDepth - size);
    return GridCell(Clamp(x, 0, scenario->GridWidth - size), Clamp(z, 0, scenario->GridDepth - size));
}

bool BuildSnap::TryNearestFreeDeposit(const ScenarioDef* scenario, const ISimulationView* sim, double xMm,
                                      double zMm, GridCell& cell, bool& free)
{
    if (scenario == nullptr)
    {
        throw ArgumentNullError("scenario");
    }
    cell = GridCell(0, 0);
    free = false;
    if (!scenario->Deposits.has_value() || scenario->Deposits->empty())
    {
        return false;
    }
    const int32_t n = Balance::Extractor.FootprintCells;
    double nearest = std::numeric_limits<double>::infinity();
    double nearestFree = std::numeric_limits<double>::infinity();
    bool haveNearest = false;
    GridCell nearestCell;
    GridCell freeCell;
    for (const GridCell& deposit : *scenario->Deposits)
    {
        const LogicalPoint centre = scenario->FootprintCenter(deposit, n);
        const double dx = static_cast<double>(centre.X) - xMm;
        const double dz = static_cast<double>(centre.Z) - zMm;
        // Squared distance is enough, since it is only compared with other squared distances.
        const double d = dx * dx + dz * dz;
        // The strict comparison keeps the earlier deposit on a tie, and the flag lets the first
        // one in whatever its distance.
        if (!haveNearest || d < nearest)
        {
            haveNearest = true;
            nearest = d;
            nearestCell = deposit;
        }
        // The distance test comes first, so the scan over all entities runs only for a deposit
        // that would become the best free one.
        if ((!free || d < nearestFree) && !IsOccupied(sim, deposit, n))
        {
            free = true;
            nearestFree = d;
            freeCell = deposit;
        }
    }
    cell = free ? freeCell : nearestCell;
    return true;
}

// Without a simulation nothing counts as occupied.
bool BuildSnap::IsOccupied(const ISimulationView* sim, GridCell min, int32_t size)
{
    if (sim == nullptr)
    {
        return false;
    }
    const int32_t count = sim->EntityCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const EntityView e = sim->GetEntityByIndex(i);
        // Squares that merely touch do not overlap: size 3 at cell 4 covers 4 to 6, so a neighbour
        // starting at 7 is clear.
        if (!e.IsUnit() && e.FootprintCells > 0 && Overlaps(min, size, e.FootprintCell, e.FootprintCells))
        {
            return true;
        }
    }
    return false;
}

} // namespace Duskvane::Interaction
