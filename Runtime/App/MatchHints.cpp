/*
 * Leads the player through a fixed chain of hints, one at a time, by watching the simulation for
 * the step each hint asks for. Reset rewinds the chain, BeginMatch records the starting unit
 * count, and Update then returns the text to show or nothing. When a step is done, Advance moves
 * on and starts a silent gap before the next hint.
 */
#include "App/MatchHints.h"

#include "Contracts/EntityView.h"
#include "Contracts/ISimulationView.h"
#include "Contracts/ReservationView.h"

namespace Duskvane::App
{

void MatchHints::Reset() noexcept
{
    Current = Hint::Extractor;
    // Negative means no match has begun; Update stays silent until BeginMatch gets a simulation.
    _unitsAtStart = -1;
    _gapUntil = -1.0f;
    _relayShownAt = -1.0f;
}

void MatchHints::BeginMatch(const ISimulationView* sim)
{
    _unitsAtStart = sim != nullptr ? CountUnits(*sim) : -1;
}

std::optional<std::string_view> MatchHints::Update(const ISimulationView* sim, float now)
{
    if (sim == nullptr || Current >= Hint::Done || _unitsAtStart < 0)
    {
        return std::nullopt;
    }
    // A negative value means no gap is running. Gap and relay start are stored as absolute times,
    // so now must come from one clock throughout a match.
    if (_gapUntil > 0.0f)
    {
        if (now < _gapUntil)
        {
            return std::nullopt;
        }
        _gapUntil = -1.0f;
    }

    switch (Current)
    {
    case Hint::Extractor:
        if (sim->GetStructureCount(Side::Player, EntityType::Extractor) > 0)
        {
            return Advance(now);
        }
        break;
    case Hint::Foundry:
        if (sim->GetStructureCount(Side::Player, EntityType::Foundry) > 0)
        {
            return Advance(now);
        }
        // Hides the hint without advancing, so it can come back if the constructor is free again
        // and still no foundry is counted.
        if (sim->IsConstructorBusy(Side::Player))
        {
            return std::nullopt;
        }
        break;
    case Hint::Produce:
        // Either a queued production or more units than at the start completes the step; units
        // present from the beginning don't count.
        if (HasProduction(*sim) || CountUnits(*sim) > _unitsAtStart)
        {
            return Advance(now);
        }
        // Stays silent until a foundry is finished; one under construction is not enough.
        if (!HasReadyFoundry(*sim))
        {
            return std::nullopt;
        }
        break;
    case Hint::Relay:
        // The clock starts when the hint is first due to show, after the gap, so the gap uses up
        // none of its time.
        if (_relayShownAt < 0.0f)
        {
            _relayShownAt = now;
        }
        // The time limit lets the chain reach Done even if the relay is never taken.
        if (sim->RelayUncontestedTicks() > 0 || now - _relayShownAt > RelayHintSeconds)
        {
            return Advance(now);
        }
        break;
    case Hint::Done:
        return std::nullopt;
    }
    return Text(Current);
}

std::optional<std::string_view> MatchHints::Advance(float now) noexcept
{
    // Relies on the values of Hint following each other in chain order, with Done right after
    // Relay.
    Current = static_cast<Hint>(static_cast<uint8_t>(Current) + 1);
    _gapUntil = now + GapSeconds;
    return std::nullopt;
}

std::optional<std::string_view> MatchHints::Text(Hint hint) noexcept
{
    switch (hint)
    {
    case Hint::Extractor:
        return "Grow your Alloy: touch BUILD, then EXTRACTOR, then a glowing deposit near your Core, then CONFIRM.";
    case Hint::Foundry:
        return "Now BUILD a FOUNDRY on open ground near your Core - it makes your army.";
    case Hint::Produce:
        return "Touch PRODUCE and queue units. Bulwarks hold the line, Lancers break armour, Skimmers raid.";
    case Hint::Relay:
        return "Win: hold the relay at the centre for 45 s, or destroy the rival Core. GROUP draws a loop around "
               "units.";
    case Hint::Done:
        break;
    }
    return std::nullopt;
}

int32_t MatchHints::CountUnits(const ISimulationView& sim)
{
    int32_t units = 0;
    const int32_t count = sim.EntityCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const EntityView entity = sim.GetEntityByIndex(i);
        if (entity.Side == Side::Player &&
            (entity.Type == EntityType::Skimmer || entity.Type == EntityType::Bulwark ||
             entity.Type == EntityType::Lancer))
        {
            ++units;
        }
    }
    return units;
}

bool MatchHints::HasProduction(const ISimulationView& sim)
{
    const int32_t count = sim.ReservationCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const ReservationView reservation = sim.GetReservationByIndex(i);
        // Construction reservations are skipped, so placing a building doesn't pass for queuing
        // units.
        if (reservation.Side == Side::Player && !reservation.IsConstruction)
        {
            return true;
        }
    }
    return false;
}

bool MatchHints::HasReadyFoundry(const ISimulationView& sim)
{
    const int32_t count = sim.EntityCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const EntityView entity = sim.GetEntityByIndex(i);
        if (entity.Side == Side::Player && entity.Type == EntityType::Foundry && !entity.UnderConstruction)
        {
            return true;
        }
    }
    return false;
}

std::string ToString(MatchHints::Hint hint)
{
    switch (hint)
    {
    case MatchHints::Hint::Extractor:
        return "Extractor";
    case MatchHints::Hint::Foundry:
        return "Foundry";
    case MatchHints::Hint::Produce:
        return "Produce";
    case MatchHints::Hint::Relay:
        return "Relay";
    case MatchHints::Hint::Done:
        return "Done";
    }
    // Reached only by a value outside the listed hints, which then prints as its number.
    return std::to_string(static_cast<int>(hint));
}

} // namespace Duskvane::App
