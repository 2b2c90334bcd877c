/*
 * Writes a grid cell as text, column before row.
 */
#include "Contracts/GridCell.h"

#include "Contracts/Text.h"

namespace Duskvane
{

std::string GridCell::ToString() const
{
    return "[" + IntegerText(X) + "," + IntegerText(Z) + "]";
}

} // namespace Duskvane
