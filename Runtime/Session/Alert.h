#pragma once
// One battle alert for the viewing side: what happened, how urgent it is, when and where, and
// the short text the ticker shows; with the enumerations of its kind and severity.

#include "Contracts/Enums.h"
#include "Contracts/LogicalPoint.h"

#include <cstdint>
#include <string>

namespace Duskvane
{

// What an alert announces; each kind has its own cooldown per map area.
enum class AlertKind : uint8_t
{
    UnitReady = 0,
    StructureComplete = 1,
    UnderAttack = 2,
    BaseUnderAttack = 3,
    UplinkOnline = 4,
    UplinkContested = 5,
    UplinkProgress = 6,
    UplinkCaptured = 7,
    DerrickCaptured = 8,
    LowFunds = 9,
    PowerReady = 10,
};
constexpr int AlertKindCount = 11;
constexpr bool IsDefined(AlertKind value) noexcept
{
    return static_cast<int>(value) < AlertKindCount;
}
std::string ToString(AlertKind value);

// How urgent an alert is, from least to most.
enum class AlertSeverity : uint8_t
{
    Info = 0,
    Notice = 1,
    Warning = 2,
    Critical = 3,
};
constexpr int AlertSeverityCount = 4;
constexpr bool IsDefined(AlertSeverity value) noexcept
{
    return static_cast<int>(value) < AlertSeverityCount;
}
std::string ToString(AlertSeverity value);

struct Alert
{
    // 1 and up for a raised alert; 0 in an empty record.
    int32_t Sequence = 0;
    AlertKind Kind = AlertKind::UnitReady;
    AlertSeverity Severity = AlertSeverity::Info;
    int32_t Tick = 0;
    Duskvane::Side Side = Duskvane::Side::Player;
    Duskvane::EntityType EntityType = Duskvane::EntityType::Skimmer;
    // The Uplink milestone percent for UplinkProgress, else 0.
    int32_t Value = 0;
    LogicalPoint Position;
    bool HasPosition = false;
    std::string Text;

    bool IsValid() const noexcept { return Sequence > 0; }

    // "(none)" for an empty record, else "#7 UnderAttack/Warning@120 \"Contact: ...\"".
    std::string ToString() const;

    friend bool operator==(const Alert&, const Alert&) = default;
};

} // namespace Duskvane
