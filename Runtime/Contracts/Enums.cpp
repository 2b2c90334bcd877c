/*
 * Turns each shared enumeration into text by handing EnumName a table of names that it indexes
 * with the member's numeric value. The tables are static and constant, and the result is an owned
 * string, so callers share no state and need no order of calls. Position is the only link between
 * a name and its member: a new member needs its name at the same place and a larger array size,
 * and swapping two names mislabels both without a compile error.
 */
#include "Contracts/Enums.h"

#include "Contracts/EnumNames.h"
#include "Contracts/Text.h"

#include <array>

namespace Duskvane
{

// Side::Opponent has value 1 and reads "Opponent"; a cast value of 2 is past the table and reads
// "2".
std::string ToString(Side value)
{
    static constexpr std::array<std::string_view, 2> names = {
        "Player",
        "Opponent",
    };
    return EnumName(value, names);
}

std::string ToString(EntityType value)
{
    // The size is written out, not deduced: a name too many fails to compile, but a name too few
    // leaves an empty last entry, which would be returned as empty text instead of the number.
    static constexpr std::array<std::string_view, 13> names = {
        "Skimmer", "Bulwark", "Lancer", "Core",   "Foundry",   "Extractor",  "Wright",
        "Howler",  "Battery", "Dynamo", "Muster", "Deckhands", "Harpooners",
    };
    // Unlike Catalog::DisplayName, which answers "?" for a value that is not catalogued, this
    // keeps the number, so 13 reads "13".
    return EnumName(value, names);
}

std::string ToString(EntityCategory value)
{
    static constexpr std::array<std::string_view, 2> names = {
        "Unit",
        "Structure",
    };
    return EnumName(value, names);
}

// "Structure" is also the text of EntityCategory::Structure, though the values differ (3 here, 1
// there), so the text alone does not tell which enumeration it came from.
std::string ToString(ArmourClass value)
{
    static constexpr std::array<std::string_view, 4> names = {
        "Light",
        "Heavy",
        "Infantry",
        "Structure",
    };
    return EnumName(value, names);
}

// Names the issuer, not the side it acts for: Issuer::Test reads "Test" although it acts for side
// Player.
std::string ToString(Issuer value)
{
    static constexpr std::array<std::string_view, 3> names = {
        "Player",
        "Opponent",
        "Test",
    };
    return EnumName(value, names);
}

std::string ToString(CommandAction value)
{
    // Laid out several to a row, so count along the rows: "Repair" opens the second one and is
    // value 6.
    static constexpr std::array<std::string_view, 10> names = {
        "Move",   "Attack", "Build",    "Produce",  "CancelProduction", "CancelConstruction",
        "Repair", "Stop",   "UsePower", "SetRally",
    };
    return EnumName(value, names);
}

std::string ToString(MatchPhase value)
{
    static constexpr std::array<std::string_view, 4> names = {
        "Running",
        "Won",
        "Lost",
        "Drawn",
    };
    return EnumName(value, names);
}

// A draw reads "Draw" here but "Drawn" as a MatchPhase, so the two texts cannot be compared with
// each other.
std::string ToString(MatchResult value)
{
    static constexpr std::array<std::string_view, 7> names = {
        "None", "PlayerWonRelay", "PlayerWonCore", "PlayerLostCore", "PlayerLostTimeout", "PlayerLostRelay",
        "Draw",
    };
    return EnumName(value, names);
}

std::string ToString(Difficulty value)
{
    // Only names the value and refuses nothing: a difficulty of 2 still yields "2".
    static constexpr std::array<std::string_view, 2> names = {
        "Novice",
        "Standard",
    };
    return EnumName(value, names);
}

std::string ToString(ReservationState value)
{
    static constexpr std::array<std::string_view, 5> names = {
        "Queued", "Building", "WaitingForSpawn", "Complete", "Cancelled",
    };
    return EnumName(value, names);
}

std::string ToString(OrderKind value)
{
    // Shares words with CommandAction at other positions: Move is 1 here and 0 there, Repair 4
    // here and 6 there, so the tables cannot be merged.
    static constexpr std::array<std::string_view, 5> names = {
        "Idle", "Move", "Attack", "Build", "Repair",
    };
    return EnumName(value, names);
}

std::string ToString(AiMode value)
{
    static constexpr std::array<std::string_view, 4> names = {
        "Expand",
        "Defend",
        "Raid",
        "Contest",
    };
    return EnumName(value, names);
}

std::string ToString(TerrainKind value)
{
    static constexpr std::array<std::string_view, 6> names = {
        "Ground", "Water", "Cliff", "Hill", "Shore", "Bridge",
    };
    return EnumName(value, names);
}

std::string ToString(BuildMode value)
{
    static constexpr std::array<std::string_view, 2> names = {
        "Range",
        "Builder",
    };
    return EnumName(value, names);
}

std::string ToString(DamageModel value)
{
    static constexpr std::array<std::string_view, 2> names = {
        "R2Pairwise",
        "Matrix",
    };
    return EnumName(value, names);
}

std::string ToString(WeaponClass value)
{
    // "Battery" at index 5 is the weapon; EntityType has the same word at index 8 for the
    // structure.
    static constexpr std::array<std::string_view, 8> names = {
        "None", "Autocannon", "Cannon", "Rail", "Rockets", "Battery", "Rifles", "Harpoons",
    };
    return EnumName(value, names);
}

std::string ToString(ScenarioRole value)
{
    static constexpr std::array<std::string_view, 2> names = {
        "Match",
        "Tutorial",
    };
    return EnumName(value, names);
}

std::string ToString(ObjectiveKind value)
{
    // With a single entry, only value 0 has a name, and 1 already reads "1".
    static constexpr std::array<std::string_view, 1> names = {
        "Derrick",
    };
    return EnumName(value, names);
}

std::string ToString(VeterancyRank value)
{
    static constexpr std::array<std::string_view, 4> names = {
        "None",
        "Veteran",
        "Elite",
        "Heroic",
    };
    return EnumName(value, names);
}

std::string ToString(PowerKind value)
{
    // None has a name like any other member, so getting a name back does not mean the value is a
    // power; CommandPowers::IsPower decides that.
    static constexpr std::array<std::string_view, 3> names = {
        "None",
        "Barrage",
        "FieldRepair",
    };
    return EnumName(value, names);
}

std::string ToString(RejectReason value)
{
    // The last name, "NotABuilder", sits at index 25, matching its member's value; a reason
    // inserted midway would shift every name after it, so enum and table have to change together.
    static constexpr std::array<std::string_view, 26> names = {
        "None",
        "DuplicateCommandId",
        "MalformedCommand",
        "MatchOver",
        "UnknownEntity",
        "NotOwned",
        "NotAUnit",
        "TargetInvalid",
        "OutOfBounds",
        "Unreachable",
        "InsufficientAlloy",
        "UnitCapReached",
        "BuildingCapReached",
        "QueueFull",
        "InvalidPlacement",
        "PlacementOverlaps",
        "PlacementNotOnDeposit",
        "PlacementOutOfBuildRange",
        "PlacementBlocksRoute",
        "ConstructorBusy",
        "FoundryNotReady",
        "ReservationNotFound",
        "ReservationNotCancellable",
        "PowerNotReady",
        "NotEnoughStars",
        "NotABuilder",
    };
    return EnumName(value, names);
}

std::string ToString(SimEventType value)
{
    // The longest table, one name per line to follow the enum line by line: "ShotFired" is entry
    // 13, "Impact" 23 and "RallySet" 32, so the first value without a name is 33.
    static constexpr std::array<std::string_view, 33> names = {
        "CommandAccepted",
        "CommandRejected",
        "OrderCompleted",
        "UnitSpawned",
        "EntityDestroyed",
        "StructurePlaced",
        "StructureCompleted",
        "ConstructionCancelled",
        "ProductionQueued",
        "ProductionStarted",
        "ProductionCompleted",
        "ProductionCancelled",
        "SpawnBlocked",
        "ShotFired",
        "Damaged",
        "RelayProgress",
        "RelayContested",
        "RelayCaptured",
        "MatchEnded",
        "AlloyRefunded",
        "UnitPromoted",
        "ObjectiveCaptured",
        "DepositDepleted",
        "Impact",
        "PowerActivated",
        "Healed",
        "CommandStarsChanged",
        "BuildStarted",
        "BuildPaused",
        "BuildResumed",
        "Repaired",
        "RepairCompleted",
        "RallySet",
    };
    return EnumName(value, names);
}

} // namespace Duskvane
