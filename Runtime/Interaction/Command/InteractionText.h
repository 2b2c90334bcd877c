/*
 * Gathers the player's sentences as compile-time constants beside two lookups that choose one from
 * a reason or a unit type. Nothing here holds state, so any caller may use it at any time.
 */
#pragma once
// Every sentence the interpreter shows the player, and the sentence for each reason the
// battle's rules give for refusing an order.

#include "Contracts/Enums.h"

#include <string>
#include <string_view>

namespace Duskvane::Interaction
{

// The constants are views of string literals, which live as long as the program, so a caller may
// keep one without copying it.
class InteractionText
{
public:
    InteractionText() = delete;

    static constexpr std::string_view Wait = "Wait - the board is moving";
    static constexpr std::string_view Paused = "Paused - tap Resume to continue";
    static constexpr std::string_view SelectUnitsFirst = "Select your units first";
    // Worded like an entry in the refusal table, as are TargetGone, NoReadyFoundry,
    // ReservationGone and MatchOver. The copies are separate, so a change of wording has to be
    // made in both places.
    static constexpr std::string_view OutsideBoard = "Outside the board";
    static constexpr std::string_view NoOrderForStructure = "No order for this structure";
    static constexpr std::string_view TargetGone = "That target is gone";
    static constexpr std::string_view CandidatesGone = "Those targets are gone";
    static constexpr std::string_view NoReadyFoundry = "No ready Foundry";
    static constexpr std::string_view EmptyQueueSlot = "Nothing queued there";
    static constexpr std::string_view ReservationGone = "Already finished";
    static constexpr std::string_view DrawLassoFirst = "Drag around your units first";
    static constexpr std::string_view LassoTooSmall = "Drag a larger loop around your units";
    static constexpr std::string_view LassoEmpty = "No units of yours inside the loop";
    static constexpr std::string_view PlaceFirst = "Touch the board to place it";
    static constexpr std::string_view NoDeposits = "No deposits on this map";
    static constexpr std::string_view ModalOpen = "Confirm or cancel first";
    static constexpr std::string_view ChooseCandidate = "Choose one of the highlighted targets";
    static constexpr std::string_view MatchOver = "The match is over";
    static constexpr std::string_view ToggleTooSoon = "Switching too fast";
    // View names are written out in this sentence and the next two, so renaming a view for the
    // player means editing each of them.
    static constexpr std::string_view DiveUseDeck = "In DIVE, order on the desk map";
    static constexpr std::string_view NotInDive = "Return to SCREEN or HOLO for that";
    static constexpr std::string_view NoDiveView = "DIVE is not available yet";
    static constexpr std::string_view RailChanged = "The rail changed - tap again";
    // NoUnitsToRecall picks among this and the next two. Another recallable type needs both a
    // sentence here and a case there, or it is reported as Lancers.
    static constexpr std::string_view NoSkimmers = "No Skimmers to recall";
    static constexpr std::string_view NoBulwarks = "No Bulwarks to recall";
    static constexpr std::string_view NoLancers = "No Lancers to recall";
    static constexpr std::string_view BoxEmpty = "No units of yours inside the box";
    // Names the ALL key and its double press, so it has to change with them. The tuning's default
    // for that key follows the Gestures switch alone, not Deck.
    static constexpr std::string_view NoCombatUnitsInView =
        "No combat units in view - press ALL twice for the whole map";
    static constexpr std::string_view NoCombatUnits = "No combat units";
    static constexpr std::string_view NoArmy = "No army units";
    static constexpr std::string_view AimPower = "Tap the map to aim the power";
    static constexpr std::string_view RallyHint = "Hold on the map to set the rally point";
    static constexpr std::string_view ZoomedIn = "Zoomed in fully";
    static constexpr std::string_view ZoomedOut = "Zoomed out fully";

    // One sentence per reason; a value past the table reads as its decimal number.
    static std::string Describe(RejectReason reason);
    // Skimmer and Bulwark have their own sentence; every other type reads as Lancers.
    static std::string_view NoUnitsToRecall(EntityType type) noexcept;
};

} // namespace Duskvane::Interaction
