/*
 * Tallies one match from its events and turns the tally into the text of the results card. Consume
 * adds to the public counters and takes the end tick from MatchEnded; Summary later reads them and
 * asks Reason for the sentence that explains the result. Reset has to run between matches, because
 * Consume adds to whatever the counters already hold.
 */
#include "App/MatchStats.h"

#include "Contracts/Balance.h"
#include "Contracts/SimEvent.h"

namespace Duskvane::App
{

void MatchStats::Reset() noexcept
{
    UnitsBuilt = 0;
    UnitsLost = 0;
    EnemiesDestroyed = 0;
    StructuresBuilt = 0;
    EndTick = -1;
}

void MatchStats::Consume(const SimEvent& event) noexcept
{
    const bool player = event.Side == Side::Player;
    switch (event.Type)
    {
    case SimEventType::EntityDestroyed:
        // A lost player structure is not counted anywhere.
        if (!player)
        {
            ++EnemiesDestroyed;
        }
        else if (Balance::IsUnit(event.EntityType))
        {
            ++UnitsLost;
        }
        break;
    case SimEventType::StructureCompleted:
        if (player)
        {
            ++StructuresBuilt;
        }
        break;
    case SimEventType::ProductionCompleted:
        if (player)
        {
            ++UnitsBuilt;
        }
        break;
    case SimEventType::MatchEnded:
        EndTick = event.Tick;
        break;
    default:
        break;
    }
}

std::optional<std::string_view> MatchStats::Reason(MatchResult result) noexcept
{
    switch (result)
    {
    case MatchResult::PlayerWonRelay:
        return "Relay held.";
    case MatchResult::PlayerWonCore:
        return "Rival Core destroyed.";
    case MatchResult::PlayerLostCore:
        return "Your Core fell.";
    case MatchResult::PlayerLostTimeout:
        return "Time ran out.";
    case MatchResult::PlayerLostRelay:
        return "The enemy held the Uplink.";
    case MatchResult::Draw:
        return "Time ran out with no winner.";
    // None leaves the switch, as does a value outside the list, and both end in an empty optional,
    // which Summary turns into no text.
    case MatchResult::None:
        break;
    }
    return std::nullopt;
}

std::string MatchStats::Summary(bool won, MatchResult result) const
{
    // An EndTick of 2500 gives 2500 / 20 = 125 seconds, shown as 2:05; part seconds are dropped.
    // While EndTick is still -1 the time reads 0:00.
    const int32_t seconds = EndTick > 0 ? EndTick / TicksPerSecond : 0;
    const int32_t minutes = seconds / 60;
    const int32_t rest = seconds % 60;

    // Draw is tested first, so won has no influence on a drawn match.
    std::string text = result == MatchResult::Draw ? "DRAW. " : won ? "VICTORY. " : "DEFEAT. ";
    text += Reason(result).value_or(std::string_view{});
    text += '\n';
    text += std::to_string(minutes);
    text += rest < 10 ? ":0" : ":";
    text += std::to_string(rest);
    text += " | built " + std::to_string(UnitsBuilt) + " units, " + std::to_string(StructuresBuilt) +
            " structures | lost " + std::to_string(UnitsLost) + " | destroyed " + std::to_string(EnemiesDestroyed);
    text += "\nTouch AGAIN for another battle.";
    return text;
}

} // namespace Duskvane::App
