/*
 * Stateless rules for the builder figure: the caller passes in the current state and gets the next
 * one, which ClipName turns into a clip. The work flag is an input, so the order and distance
 * tests have to be combined by the caller.
 */
#include "Presentation/Pieces/WrightActivity.h"

#include "Contracts/Catalog.h"
#include "Contracts/ISimulationView.h"

#include <cmath>

namespace Duskvane::Presentation
{

std::string_view WrightActivity::ClipName(FigureState state) noexcept
{
    switch (state)
    {
    case FigureState::Walk: return "walk";
    case FigureState::Work: return "work";
    case FigureState::Fall: return "fall";
    case FigureState::Idle:
    default: return "idle";
    }
}

FigureState WrightActivity::Next(FigureState current, float speedMmPerSecond, bool working, bool dead) noexcept
{
    if (current == FigureState::Fall || dead)
    {
        return FigureState::Fall;
    }
    // A speed of 2 mm/s keeps a walking figure walking but does not start a standing one, which
    // stops flicker near one threshold.
    const float threshold = current == FigureState::Walk ? WalkStopMmPerSecond : WalkStartMmPerSecond;
    if (speedMmPerSecond > threshold)
    {
        return FigureState::Walk;
    }
    // Reached only below the walking threshold, so movement wins over work.
    return working ? FigureState::Work : FigureState::Idle;
}

bool WrightActivity::OrderReadsAsWork(const EntityView& builder, const ISimulationView* sim)
{
    // Relies on the numeric order of OrderKind: values after Attack count as work without looking
    // at a target.
    if (builder.Order > OrderKind::Attack)
    {
        return true;
    }
    if (sim == nullptr || builder.OrderTargetId == 0)
    {
        return false;
    }
    EntityView target;
    if (!sim->TryGetEntity(builder.OrderTargetId, target) || target.Side != builder.Side || Catalog::IsUnit(target.Type))
    {
        return false;
    }
    // Only an unfinished or damaged non-unit of the builder's own side gets this far.
    return target.UnderConstruction || target.HealthMilli < target.MaxHealthMilli;
}

float WrightActivity::DistanceToFootprint(float x, float z, float x0, float z0, float size) noexcept
{
    // The gap is 0 between the edges. For a footprint at (0, 0) of size 10, the point (13, 14) has
    // gaps 3 and 4, so the distance is 5.
    const float dx = x < x0 ? x0 - x : (x > x0 + size ? x - (x0 + size) : 0.0f);
    const float dz = z < z0 ? z0 - z : (z > z0 + size ? z - (z0 + size) : 0.0f);
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace Duskvane::Presentation
