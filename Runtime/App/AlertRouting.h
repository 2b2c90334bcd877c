#pragma once
// How a battle alert reaches the player: which radar ping it draws, which cue it sounds, whether
// its toast is a warning, how long the toast stays, and which of several alerts is the one worth
// a toast. Stateless and engine-free.

#include "Contracts/Enums.h"
#include "Interaction/Deck/RadarPing.h"
#include "Session/Alert.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Duskvane::App
{

// How an alert is pinged on the radar; None is not pinged.
enum class AlertPing : uint8_t
{
    None = 0,
    Info = 1,
    Attack = 2,
    Objective = 3,
};
std::string ToString(AlertPing value);

class AlertRouting
{
public:
    // The ping of a valid alert with a position; None for any other.
    static AlertPing PingFor(const Alert& alert) noexcept;
    // The radar's ping kind of a ping; false for None and for a value outside the list.
    static bool TryRadarKind(AlertPing ping, Interaction::RadarPingKind& kind) noexcept;
    // The cue of a valid alert heard by the viewer's side; empty for none.
    static std::string_view CueFor(const Alert& alert, Side viewer) noexcept;
    // Warning and Critical alerts are toasted as warnings.
    static bool IsWarning(const Alert& alert) noexcept;
    // Seconds an alert's toast stays, by severity.
    static float ToastSeconds(const Alert& alert) noexcept;
    // Whether a should be toasted instead of b: an invalid a never is, an invalid b always loses;
    // else the higher severity wins, and of two alike the newer one (greater sequence).
    static bool Outranks(const Alert& a, const Alert& b) noexcept;
};

} // namespace Duskvane::App
