/*
 * Answers from the catalogue through Balance, so the snapshot stores no category.
 */
#include "Contracts/EntityView.h"

#include "Contracts/Balance.h"

namespace Duskvane
{

bool EntityView::IsUnit() const noexcept
{
    return Balance::IsUnit(Type);
}

} // namespace Duskvane
