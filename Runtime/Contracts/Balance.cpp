/*
 * Turns the null that the constexpr finders give for a type of the wrong category into an
 * exception, so callers get a reference to a static record and need no null check.
 */
#include "Contracts/Balance.h"

#include "Contracts/Errors.h"

namespace Duskvane
{

const UnitStats& Balance::Unit(EntityType type)
{
    const UnitStats* stats = FindUnit(type);
    if (stats == nullptr)
    {
        throw ArgumentOutOfRangeError("type", "not a unit type");
    }
    return *stats;
}

const StructureStats& Balance::Structure(EntityType type)
{
    const StructureStats* stats = FindStructure(type);
    if (stats == nullptr)
    {
        throw ArgumentOutOfRangeError("type", "not a structure type");
    }
    return *stats;
}

int32_t Balance::MaxHealthMilli(EntityType type)
{
    // A value that is not catalogued counts as no unit, so its error comes from Structure.
    return IsUnit(type) ? Unit(type).MaxHealthMilli : Structure(type).MaxHealthMilli;
}

} // namespace Duskvane
