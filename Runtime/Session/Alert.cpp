#include "Session/Alert.h"

#include "Contracts/Text.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace Duskvane
{

namespace
{

template <typename E, std::size_t N>
std::string NameOf(E value, const std::array<std::string_view, N>& names)
{
    const auto index = static_cast<std::size_t>(value);
    if (index < N)
    {
        return std::string(names[index]);
    }
    return IntegerText(static_cast<unsigned>(index));
}

} // namespace

std::string ToString(AlertKind value)
{
    static constexpr std::array<std::string_view, AlertKindCount> names = {
        "UnitReady",       "StructureComplete", "UnderAttack",    "BaseUnderAttack",
        "UplinkOnline",    "UplinkContested",   "UplinkProgress", "UplinkCaptured",
        "DerrickCaptured", "LowFunds",          "PowerReady",
    };
    return NameOf(value, names);
}

std::string ToString(AlertSeverity value)
{
    static constexpr std::array<std::string_view, AlertSeverityCount> names = {
        "Info",
        "Notice",
        "Warning",
        "Critical",
    };
    return NameOf(value, names);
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
