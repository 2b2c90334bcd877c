#pragma once
// The one-byte enumerations every subsystem shares with the battle. Members take the values
// 0, 1, 2, ... in the order listed; a member's name is its text wherever an enumeration is
// turned into text. Values outside the member list can occur (from files or casts): ToString
// gives their decimal number and IsDefined tells them apart.

#include <cstdint>
#include <string>
#include <string_view>

namespace Duskvane
{

// The two sides of a battle; side-indexed arrays use 0 for Player, 1 for Opponent.
enum class Side : uint8_t
{
    Player = 0,
    Opponent = 1,
};
constexpr int SideCount = 2;
constexpr bool IsDefined(Side value) noexcept
{
    return static_cast<int>(value) < SideCount;
}
std::string ToString(Side value);

// The thirteen entity types.
enum class EntityType : uint8_t
{
    Skimmer = 0,
    Bulwark = 1,
    Lancer = 2,
    Core = 3,
    Foundry = 4,
    Extractor = 5,
    Wright = 6,
    Howler = 7,
    Battery = 8,
    Dynamo = 9,
    Muster = 10,
    Deckhands = 11,
    Harpooners = 12,
};
constexpr int EntityTypeCount = 13;
constexpr bool IsDefined(EntityType value) noexcept
{
    return static_cast<int>(value) < EntityTypeCount;
}
std::string ToString(EntityType value);

// Category column of the entity catalogue.
enum class EntityCategory : uint8_t
{
    Unit = 0,
    Structure = 1,
};
constexpr int EntityCategoryCount = 2;
constexpr bool IsDefined(EntityCategory value) noexcept
{
    return static_cast<int>(value) < EntityCategoryCount;
}
std::string ToString(EntityCategory value);

// Armour column of the catalogue; second index of the damage matrix.
enum class ArmourClass : uint8_t
{
    Light = 0,
    Heavy = 1,
    Infantry = 2,
    Structure = 3,
};
constexpr int ArmourClassCount = 4;
constexpr bool IsDefined(ArmourClass value) noexcept
{
    return static_cast<int>(value) < ArmourClassCount;
}
std::string ToString(ArmourClass value);

// Who issued a command; Opponent acts for side Opponent, the other two for side Player.
enum class Issuer : uint8_t
{
    Player = 0,
    Opponent = 1,
    Test = 2,
};
constexpr int IssuerCount = 3;
constexpr bool IsDefined(Issuer value) noexcept
{
    return static_cast<int>(value) < IssuerCount;
}
std::string ToString(Issuer value);

// The action of a GameCommand.
enum class CommandAction : uint8_t
{
    Move = 0,
    Attack = 1,
    Build = 2,
    Produce = 3,
    CancelProduction = 4,
    CancelConstruction = 5,
    Repair = 6,
    Stop = 7,
    UsePower = 8,
    SetRally = 9,
};
constexpr int CommandActionCount = 10;
constexpr bool IsDefined(CommandAction value) noexcept
{
    return static_cast<int>(value) < CommandActionCount;
}
std::string ToString(CommandAction value);

// Phase of the match, seen from the player.
enum class MatchPhase : uint8_t
{
    Running = 0,
    Won = 1,
    Lost = 2,
    Drawn = 3,
};
constexpr int MatchPhaseCount = 4;
constexpr bool IsDefined(MatchPhase value) noexcept
{
    return static_cast<int>(value) < MatchPhaseCount;
}
std::string ToString(MatchPhase value);

// How the match ended.
enum class MatchResult : uint8_t
{
    None = 0,
    PlayerWonRelay = 1,
    PlayerWonCore = 2,
    PlayerLostCore = 3,
    PlayerLostTimeout = 4,
    PlayerLostRelay = 5,
    Draw = 6,
};
constexpr int MatchResultCount = 7;
constexpr bool IsDefined(MatchResult value) noexcept
{
    return static_cast<int>(value) < MatchResultCount;
}
std::string ToString(MatchResult value);

// Opponent difficulty; any larger value is refused at battle creation.
enum class Difficulty : uint8_t
{
    Novice = 0,
    Standard = 1,
};
constexpr int DifficultyCount = 2;
constexpr bool IsDefined(Difficulty value) noexcept
{
    return static_cast<int>(value) < DifficultyCount;
}
std::string ToString(Difficulty value);

// State of a production or construction reservation.
enum class ReservationState : uint8_t
{
    Queued = 0,
    Building = 1,
    WaitingForSpawn = 2,
    Complete = 3,
    Cancelled = 4,
};
constexpr int ReservationStateCount = 5;
constexpr bool IsDefined(ReservationState value) noexcept
{
    return static_cast<int>(value) < ReservationStateCount;
}
std::string ToString(ReservationState value);

// Standing order of a unit.
enum class OrderKind : uint8_t
{
    Idle = 0,
    Move = 1,
    Attack = 2,
    Build = 3,
    Repair = 4,
};
constexpr int OrderKindCount = 5;
constexpr bool IsDefined(OrderKind value) noexcept
{
    return static_cast<int>(value) < OrderKindCount;
}
std::string ToString(OrderKind value);

// Current mode of the opponent AI.
enum class AiMode : uint8_t
{
    Expand = 0,
    Defend = 1,
    Raid = 2,
    Contest = 3,
};
constexpr int AiModeCount = 4;
constexpr bool IsDefined(AiMode value) noexcept
{
    return static_cast<int>(value) < AiModeCount;
}
std::string ToString(AiMode value);

// Terrain of one cell; Water and Cliff cannot be walked, Cliff alone stops shots.
enum class TerrainKind : uint8_t
{
    Ground = 0,
    Water = 1,
    Cliff = 2,
    Hill = 3,
    Shore = 4,
    Bridge = 5,
};
constexpr int TerrainKindCount = 6;
constexpr bool IsDefined(TerrainKind value) noexcept
{
    return static_cast<int>(value) < TerrainKindCount;
}
std::string ToString(TerrainKind value);

// How a side raises structures: within build range of its Core, or by builder units.
enum class BuildMode : uint8_t
{
    Range = 0,
    Builder = 1,
};
constexpr int BuildModeCount = 2;
constexpr bool IsDefined(BuildMode value) noexcept
{
    return static_cast<int>(value) < BuildModeCount;
}
std::string ToString(BuildMode value);

// Which damage rule a rule set uses.
enum class DamageModel : uint8_t
{
    R2Pairwise = 0,
    Matrix = 1,
};
constexpr int DamageModelCount = 2;
constexpr bool IsDefined(DamageModel value) noexcept
{
    return static_cast<int>(value) < DamageModelCount;
}
std::string ToString(DamageModel value);

// Weapon of an entity type; first index of the damage matrix; None = unarmed.
enum class WeaponClass : uint8_t
{
    None = 0,
    Autocannon = 1,
    Cannon = 2,
    Rail = 3,
    Rockets = 4,
    Battery = 5,
    Rifles = 6,
    Harpoons = 7,
};
constexpr int WeaponClassCount = 8;
constexpr bool IsDefined(WeaponClass value) noexcept
{
    return static_cast<int>(value) < WeaponClassCount;
}
std::string ToString(WeaponClass value);

// Role of a packed scenario.
enum class ScenarioRole : uint8_t
{
    Match = 0,
    Tutorial = 1,
};
constexpr int ScenarioRoleCount = 2;
constexpr bool IsDefined(ScenarioRole value) noexcept
{
    return static_cast<int>(value) < ScenarioRoleCount;
}
std::string ToString(ScenarioRole value);

// Kind of a map objective.
enum class ObjectiveKind : uint8_t
{
    Derrick = 0,
};
constexpr int ObjectiveKindCount = 1;
constexpr bool IsDefined(ObjectiveKind value) noexcept
{
    return static_cast<int>(value) < ObjectiveKindCount;
}
std::string ToString(ObjectiveKind value);

// Experience rank of a unit.
enum class VeterancyRank : uint8_t
{
    None = 0,
    Veteran = 1,
    Elite = 2,
    Heroic = 3,
};
constexpr int VeterancyRankCount = 4;
constexpr bool IsDefined(VeterancyRank value) noexcept
{
    return static_cast<int>(value) < VeterancyRankCount;
}
std::string ToString(VeterancyRank value);

// Command power.
enum class PowerKind : uint8_t
{
    None = 0,
    Barrage = 1,
    FieldRepair = 2,
};
constexpr int PowerKindCount = 3;
constexpr bool IsDefined(PowerKind value) noexcept
{
    return static_cast<int>(value) < PowerKindCount;
}
std::string ToString(PowerKind value);

// The reason a command is refused, at submission or when it executes.
enum class RejectReason : uint8_t
{
    None = 0,
    DuplicateCommandId = 1,
    MalformedCommand = 2,
    MatchOver = 3,
    UnknownEntity = 4,
    NotOwned = 5,
    NotAUnit = 6,
    TargetInvalid = 7,
    OutOfBounds = 8,
    Unreachable = 9,
    InsufficientAlloy = 10,
    UnitCapReached = 11,
    BuildingCapReached = 12,
    QueueFull = 13,
    InvalidPlacement = 14,
    PlacementOverlaps = 15,
    PlacementNotOnDeposit = 16,
    PlacementOutOfBuildRange = 17,
    PlacementBlocksRoute = 18,
    ConstructorBusy = 19,
    FoundryNotReady = 20,
    ReservationNotFound = 21,
    ReservationNotCancellable = 22,
    PowerNotReady = 23,
    NotEnoughStars = 24,
    NotABuilder = 25,
};
constexpr int RejectReasonCount = 26;
constexpr bool IsDefined(RejectReason value) noexcept
{
    return static_cast<int>(value) < RejectReasonCount;
}
std::string ToString(RejectReason value);

// The kind of one battle event.
enum class SimEventType : uint8_t
{
    CommandAccepted = 0,
    CommandRejected = 1,
    OrderCompleted = 2,
    UnitSpawned = 3,
    EntityDestroyed = 4,
    StructurePlaced = 5,
    StructureCompleted = 6,
    ConstructionCancelled = 7,
    ProductionQueued = 8,
    ProductionStarted = 9,
    ProductionCompleted = 10,
    ProductionCancelled = 11,
    SpawnBlocked = 12,
    ShotFired = 13,
    Damaged = 14,
    RelayProgress = 15,
    RelayContested = 16,
    RelayCaptured = 17,
    MatchEnded = 18,
    AlloyRefunded = 19,
    UnitPromoted = 20,
    ObjectiveCaptured = 21,
    DepositDepleted = 22,
    Impact = 23,
    PowerActivated = 24,
    Healed = 25,
    CommandStarsChanged = 26,
    BuildStarted = 27,
    BuildPaused = 28,
    BuildResumed = 29,
    Repaired = 30,
    RepairCompleted = 31,
    RallySet = 32,
};
constexpr int SimEventTypeCount = 33;
constexpr bool IsDefined(SimEventType value) noexcept
{
    return static_cast<int>(value) < SimEventTypeCount;
}
std::string ToString(SimEventType value);

} // namespace Duskvane
