/*
 * Keeps an entity's path storage and its leg and progress markers consistent. The vector's length
 * is only capacity, so growing it leaves PathCount and PathIndex for the caller to set.
 */
#include "Simulation/Battle/Entity.h"

#include "Contracts/Text.h"

#include <algorithm>

namespace Duskvane
{

std::string ToString(OpponentAiKind value)
{
    switch (value)
    {
    case OpponentAiKind::None:
        return "None";
    case OpponentAiKind::R2:
        return "R2";
    case OpponentAiKind::V3:
        return "V3";
    }
    return IntegerText(static_cast<int>(value));
}

Entity::Entity() : Path(static_cast<size_t>(InitialPathCapacity))
{
}

void Entity::ResetPathTracking() noexcept
{
    StuckTicks = 0;
    ProgressWaypoint = -1;
    BestWaypointDistance = 0;
    LegPathIndex = -1;
}

void Entity::BeginLeg(LogicalPoint at) noexcept
{
    LegAnchor = at;
    LegPosition = at;
    LegTravelledMm = 0;
    LegPathIndex = PathIndex;
}

void Entity::EnsurePathCapacity(int32_t count)
{
    if (count <= static_cast<int32_t>(Path.size()))
    {
        return;
    }
    // Doubled in 64 bits so a count near the 32-bit limit cannot wrap the length.
    int64_t length = std::max<int64_t>(static_cast<int64_t>(Path.size()), 1);
    // Starting from at least 1 lets the doubling end even for an empty vector; 32 entries asked
    // for 100 become 128.
    while (length < count)
    {
        length *= 2;
    }
    Path.assign(static_cast<size_t>(length), LogicalPoint{});
}

} // namespace Duskvane
