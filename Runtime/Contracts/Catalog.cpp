/*
 * Bounds-checks before indexing the static table and throws the same message from both lookups.
 */
#include "Contracts/Catalog.h"

#include "Contracts/Errors.h"

namespace Duskvane
{

namespace
{
constexpr const char* NotCatalogued = "not a catalogued entity type";
}

const CatalogRow& Catalog::Row(EntityType type)
{
    if (!IsValid(type))
    {
        throw ArgumentOutOfRangeError("type", NotCatalogued);
    }
    return Rows[Index(type)];
}

const CatalogRow& Catalog::RowAt(int32_t index)
{
    // The signed index needs both checks: -1 and 13 are refused, 12 is the last row.
    if (index < 0 || index >= TypeCount)
    {
        throw ArgumentOutOfRangeError("type", NotCatalogued);
    }
    return Rows[index];
}

} // namespace Duskvane
