#pragma once
// The value records the deck model hands out each frame, and their enumerations.

#include "Contracts/Enums.h"
#include "Contracts/LogicalPoint.h"
#include "Interaction/Deck/DeckKey.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace Duskvane
{
class ISimulationView;
class Ruleset;
} // namespace Duskvane

namespace Duskvane::Interaction
{

enum class DeckTab : uint8_t
{
    Base = 0, // structures
    Army = 1, // units
};

// Why a cameo cannot be used.
enum class DeckBlock : uint8_t
{
    None = 0,
    Prerequisite = 1,
    ProducerNotReady = 2,
    NoBuilder = 3,
    BuildersBusy = 4,
    ConstructorBusy = 5,
    TypeLimit = 6,
    StructureCap = 7,
    UnitCap = 8,
    QueueFull = 9,
    Alloy = 10,
};

// What the selection is doing.
enum class DeckJob : uint8_t
{
    None = 0,
    Idle = 1,
    Moving = 2,
    Attacking = 3,
    Building = 4,
    Repairing = 5,
    UnderConstruction = 6,
    Producing = 7,
    Mixed = 8,
};

// What the deck is shown this frame: the battle (may be absent), the selected ids, the centre
// of the viewed map area, the player's side and the rules (absent: the battle's own).
struct DeckInput
{
    const ISimulationView* Sim = nullptr;
    std::span<const int32_t> Selection;
    bool HasViewCentre = false;
    LogicalPoint ViewCentre;
    Duskvane::Side Side = Duskvane::Side::Player;
    const Ruleset* Rules = nullptr;

    DeckInput() = default;
    DeckInput(const ISimulationView* sim, std::span<const int32_t> selection, bool hasViewCentre,
              LogicalPoint viewCentre, Duskvane::Side side, const Ruleset* rules) noexcept
        : Sim(sim), Selection(selection), HasViewCentre(hasViewCentre), ViewCentre(viewCentre), Side(side),
          Rules(rules)
    {
    }
};

// One cameo key. The texts point into the model's static tables.
struct DeckCameo
{
    DeckKey Key = DeckKey::None;
    bool Shown = false;
    EntityType Type{};
    bool IsStructure = false;
    bool Enabled = false;
    DeckBlock Block = DeckBlock::None;
    EntityType Requires{}; // the builder or producer type the reason names
    std::optional<std::string_view> Reason; // absent when enabled
    int32_t CostMilli = 0;
    int32_t QueueCount = 0;
    bool InProgress = false;
    double Progress01 = 0.0;
    std::string_view CameoId;
    int32_t ActorId = 0; // the builder or producer that would act

    int32_t Cost() const noexcept { return CostMilli / 1000; }
};

// One row of the selected producer's queue; ReservationId 0 marks an empty row.
struct DeckQueueEntry
{
    int32_t ReservationId = 0;
    EntityType Type{};
    ReservationState State = ReservationState::Queued;
    double Progress01 = 0.0;
    std::string_view CameoId;
};

struct DeckSelectionInfo
{
    int32_t Count = 0;
    bool HasPortrait = false;
    EntityType PortraitType{};
    std::string_view PortraitCameoId;
    int32_t PortraitCount = 0;
    bool Mixed = false;
    int32_t HealthPermille = 0;
    VeterancyRank Veterancy = VeterancyRank::None;
    bool ShowVeterancy = false;
    DeckJob Job = DeckJob::None;
    int32_t ProducerId = 0;
    int32_t QueueCount = 0;
    int32_t QueueMax = 0;
};

struct DeckEconomy
{
    int32_t AlloyMilli = 0;
    int32_t IncomeMilliPerTick = 0;
    int32_t UnitsUsed = 0;
    int32_t UnitCap = 0;
    int32_t StructuresUsed = 0;
    int32_t StructureCap = 0;

    int32_t Alloy() const noexcept { return AlloyMilli / 1000; }
    // Tenths of Alloy per second at 20 ticks per second.
    int32_t IncomeTenthsPerSecond() const noexcept { return IncomeMilliPerTick / 5; }
};

} // namespace Duskvane::Interaction
