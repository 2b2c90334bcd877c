#pragma once
// The base numbers of the game: tick rate and default map, the first rule set's economy and
// relay defaults, and one stats record per entity type. The rule sets copy or override them;
// the presentation, the deck and the rail read them for sizes, costs and labels.

#include "Contracts/Catalog.h"
#include "Contracts/Enums.h"
#include "Contracts/StructureStats.h"
#include "Contracts/UnitStats.h"

#include <cstdint>

namespace Duskvane
{

class Balance
{
public:
    // --- Time and map -------------------------------------------------------------------------
    static constexpr int32_t TicksPerSecond = 20;
    static constexpr int32_t MillisecondsPerTick = 50;
    static constexpr int32_t MapWidthMm = 24000;
    static constexpr int32_t MapDepthMm = 16000;
    static constexpr int32_t GridWidth = 48;
    static constexpr int32_t GridDepth = 32;
    static constexpr int32_t CellMm = 500;

    // --- Economy, caps and refunds ------------------------------------------------------------
    static constexpr int32_t StartAlloyMilli = 160000;
    static constexpr int32_t CoreIncomeMilliPerTick = 50;
    static constexpr int32_t ExtractorIncomeMilliPerTick = 100;
    static constexpr int32_t UnitCapPerSide = 12;
    static constexpr int32_t BuildingCapPerSide = 4;
    static constexpr int32_t ProductionQueueMax = 3;
    static constexpr int32_t BuildRangeMm = 6000;
    static constexpr int32_t RefundBeforeStartPermille = 1000;
    static constexpr int32_t RefundAfterStartPermille = 500;
    static constexpr int32_t ConstructionCancelRefundPermille = 500;

    // --- Relay, match and opponent ------------------------------------------------------------
    static constexpr int32_t RelayRadiusMm = 1500;
    static constexpr int32_t RelayCaptureTicks = 900;
    static constexpr int32_t MatchTimeoutTicks = 9600;
    static constexpr int32_t AiDecisionPeriodTicks = 10;

    // --- Pairwise damage modifiers of the first rule set --------------------------------------
    static constexpr int32_t LancerVsSkimmerPermille = 500;
    static constexpr int32_t SkimmerVsLancerPermille = 1500;
    static constexpr int32_t BulwarkFrontalNonPiercingPermille = 600;
    static constexpr int32_t BulwarkFrontalHalfArcCosPermille = 707;

    // --- Unit stats, one record per unit type -------------------------------------------------
    // (MaxHealthMilli, SpeedMmPerTick, RangeMm, DamageMilli, AttackPeriodTicks, CostMilli,
    //  ProductionTicks, RadiusMm, Piercing)
    static constexpr UnitStats Skimmer{70000, 120, 2000, 8000, 12, 40000, 160, 400, false};
    static constexpr UnitStats Bulwark{170000, 60, 2500, 14000, 16, 60000, 240, 550, false};
    static constexpr UnitStats Lancer{85000, 45, 4500, 28000, 28, 70000, 280, 450, true};
    static constexpr UnitStats Wright{120000, 70, 0, 0, 20, 50000, 200, 500, false};
    static constexpr UnitStats Howler{90000, 50, 9000, 30000, 70, 90000, 360, 500, false};
    static constexpr UnitStats Deckhands{60000, 50, 2500, 6000, 12, 25000, 120, 450, false};
    static constexpr UnitStats Harpooners{50000, 45, 3500, 18000, 30, 40000, 160, 450, true};

    // --- Structure stats, one record per structure type ---------------------------------------
    // (MaxHealthMilli, FootprintCells, CostMilli, BuildTicks, MaxPerSide)
    static constexpr StructureStats Core{1500000, 3, 0, 0, 1};
    static constexpr StructureStats Foundry{350000, 3, 80000, 160, 1};
    static constexpr StructureStats Extractor{220000, 2, 60000, 120, 2};
    static constexpr StructureStats Battery{450000, 2, 70000, 200, 6};
    static constexpr StructureStats Dynamo{250000, 2, 50000, 160, 4};
    static constexpr StructureStats Muster{350000, 3, 60000, 200, 1};

    // --- Lookups by type ----------------------------------------------------------------------
    static constexpr bool IsUnit(EntityType type) noexcept { return Catalog::IsUnit(type); }
    // Deliberately the negation of IsUnit: a value that is not catalogued counts as a
    // structure here, unlike Catalog::IsStructure.
    static constexpr bool IsStructure(EntityType type) noexcept { return !IsUnit(type); }

    // The stats of a unit type; ArgumentOutOfRangeError "not a unit type" on "type" otherwise.
    static const UnitStats& Unit(EntityType type);
    // The stats of a structure type; ArgumentOutOfRangeError "not a structure type" on "type"
    // otherwise.
    static const StructureStats& Structure(EntityType type);
    // Unit(type).MaxHealthMilli for a unit, else Structure(type).MaxHealthMilli (and its error).
    static int32_t MaxHealthMilli(EntityType type);

private:
    // The stats record of a type, or nullptr when the type is not of that category.
    static constexpr const UnitStats* FindUnit(EntityType type) noexcept;
    static constexpr const StructureStats* FindStructure(EntityType type) noexcept;
};

constexpr const UnitStats* Balance::FindUnit(EntityType type) noexcept
{
    switch (type)
    {
    case EntityType::Skimmer:
        return &Skimmer;
    case EntityType::Bulwark:
        return &Bulwark;
    case EntityType::Lancer:
        return &Lancer;
    case EntityType::Wright:
        return &Wright;
    case EntityType::Howler:
        return &Howler;
    case EntityType::Deckhands:
        return &Deckhands;
    case EntityType::Harpooners:
        return &Harpooners;
    default:
        return nullptr;
    }
}

constexpr const StructureStats* Balance::FindStructure(EntityType type) noexcept
{
    switch (type)
    {
    case EntityType::Core:
        return &Core;
    case EntityType::Foundry:
        return &Foundry;
    case EntityType::Extractor:
        return &Extractor;
    case EntityType::Battery:
        return &Battery;
    case EntityType::Dynamo:
        return &Dynamo;
    case EntityType::Muster:
        return &Muster;
    default:
        return nullptr;
    }
}

} // namespace Duskvane
