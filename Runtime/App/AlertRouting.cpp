/*
 * Sorts an alert by kind or by severity into separate choices for the radar, the sound and the
 * toast. PingFor and TryRadarKind form a chain: the first turns the kind into a ping, the second
 * turns that ping into the radar's own enum. The other decisions read the alert directly and don't
 * depend on each other. Nothing is stored between calls, so they can be made in any order.
 */
#include "App/AlertRouting.h"

#include "Audio/CueIds.h"

namespace Duskvane::App
{

std::string ToString(AlertPing value)
{
    switch (value)
    {
    case AlertPing::None:
        return "None";
    case AlertPing::Info:
        return "Info";
    case AlertPing::Attack:
        return "Attack";
    case AlertPing::Objective:
        return "Objective";
    }
    // A value outside the enum comes out as its number, so 7 gives "7".
    return std::to_string(static_cast<int>(value));
}

AlertPing AlertRouting::PingFor(const Alert& alert) noexcept
{
    if (!alert.IsValid() || !alert.HasPosition)
    {
        return AlertPing::None;
    }
    // There is no default, so a kind missing from the list falls through to None and draws no
    // ping.
    switch (alert.Kind)
    {
    case AlertKind::UnitReady:
    case AlertKind::StructureComplete:
    case AlertKind::LowFunds:
    case AlertKind::PowerReady:
        return AlertPing::Info;
    case AlertKind::UnderAttack:
    case AlertKind::BaseUnderAttack:
        return AlertPing::Attack;
    case AlertKind::UplinkOnline:
    case AlertKind::UplinkContested:
    case AlertKind::UplinkProgress:
    case AlertKind::UplinkCaptured:
    case AlertKind::DerrickCaptured:
        return AlertPing::Objective;
    }
    return AlertPing::None;
}

// kind is written only when the result is true; on false the caller's value stays as it was.
bool AlertRouting::TryRadarKind(AlertPing ping, Interaction::RadarPingKind& kind) noexcept
{
    switch (ping)
    {
    case AlertPing::Info:
        kind = Interaction::RadarPingKind::Info;
        return true;
    case AlertPing::Attack:
        kind = Interaction::RadarPingKind::Attack;
        return true;
    case AlertPing::Objective:
        kind = Interaction::RadarPingKind::Objective;
        return true;
    case AlertPing::None:
        break;
    }
    return false;
}

std::string_view AlertRouting::CueFor(const Alert& alert, Side viewer) noexcept
{
    if (!alert.IsValid())
    {
        return {};
    }
    switch (alert.Kind)
    {
    case AlertKind::UnderAttack:
    case AlertKind::BaseUnderAttack:
        return Audio::CueIds::RelayContested;
    case AlertKind::UplinkOnline:
    case AlertKind::PowerReady:
        return Audio::CueIds::UiConfirm;
    case AlertKind::UplinkProgress:
        // The other side closing in on the Uplink is worth a sound; our own progress is not.
        return alert.Side != viewer ? Audio::CueIds::RelayContested : std::string_view();
    // Silent kinds can still ping: LowFunds with a position gives an Info ping but no cue.
    default:
        return {};
    }
}

bool AlertRouting::IsWarning(const Alert& alert) noexcept
{
    return alert.Severity == AlertSeverity::Warning || alert.Severity == AlertSeverity::Critical;
}

float AlertRouting::ToastSeconds(const Alert& alert) noexcept
{
    switch (alert.Severity)
    {
    case AlertSeverity::Warning:
        return 3.0f;
    case AlertSeverity::Critical:
        return 3.5f;
    default:
        return 2.5f;
    }
}

// The order is strict: two valid alerts equal in severity and sequence outrank neither way. With
// equal severity, sequence 9 beats 4.
bool AlertRouting::Outranks(const Alert& a, const Alert& b) noexcept
{
    if (!a.IsValid())
    {
        return false;
    }
    if (!b.IsValid())
    {
        return true;
    }
    if (a.Severity != b.Severity)
    {
        return a.Severity > b.Severity;
    }
    return a.Sequence > b.Sequence;
}

} // namespace Duskvane::App
