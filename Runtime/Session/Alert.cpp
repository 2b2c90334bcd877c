/*
 * Builds the printable forms of an alert's kind and severity and, from those two, the one-line
 * summary of a whole alert.
 */
#include "Session/Alert.h"

#include "Contracts/EnumNames.h"
#include "Contracts/Text.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace Duskvane
{

std::string ToString(AlertKind value)
{
    // Each name sits at its enumerator's number, so order matters. A surplus name fails to
    // compile, but a missing last one leaves an empty name unnoticed.
    static constexpr std::array<std::string_view, AlertKindCount> names = {
        "UnitReady",       "StructureComplete", "UnderAttack",    "BaseUnderAttack",
        "UplinkOnline",    "UplinkContested",   "UplinkProgress", "UplinkCaptured",
        "DerrickCaptured", "LowFunds",          "PowerReady",
    };
    return EnumName(value, names);
}

std::string ToString(AlertSeverity value)
{
    static constexpr std::array<std::string_view, AlertSeverityCount> names = {
        "Info",
        "Notice",
        "Warning",
        "Critical",
    };
    return EnumName(value, names);
}

std::string Alert::ToString() const
{
    if (!IsValid())
    {
        return "(none)";
    }
    std::string text = "#";
    text += IntegerText(Sequence);
    text += ' ';
    // Qualified because the member ToString hides the free overloads inside this method.
    text += Duskvane::ToString(Kind);
    text += '/';
    text += Duskvane::ToString(Severity);
    text += '@';
    text += IntegerText(Tick);
    text += " \"";
    text += Text;
    text += '"';
    return text;
}

} // namespace Duskvane
