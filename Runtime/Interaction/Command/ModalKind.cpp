/*
 * Turns a modal kind into text through a table indexed by its numeric value.
 */
#include "Interaction/Command/ModalKind.h"

#include <array>

namespace Duskvane::Interaction
{

std::string ToString(ModalKind value)
{
    // The order must match the enumerator values, since the value is the index.
    static constexpr std::array<const char*, ModalKindCount> Names{
        "None", "Candidates", "GroupLasso", "BuildPlacement", "ConfirmCancelProduction", "ConfirmRestart",
        "PowerTargeting", "ConfirmQuit"};
    if (!IsDefined(value))
    {
        return std::to_string(static_cast<int>(value));
    }
    return Names[static_cast<std::size_t>(value)];
}

} // namespace Duskvane::Interaction
