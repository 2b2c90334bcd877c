#pragma once
// The complete, immutable rule table of one kind of battle: economy and caps, which mechanics
// are on, which entity types exist with their stats and weapons, who produces or builds each
// type, and the weapon-against-armour damage matrix. Exactly three exist, "r2", "v3" and
// "v3-lite"; they are constant-initialised and shared by every battle and the validator, and
// a battle tells them apart by identity (the address of the shared rule set).

#include "Contracts/Catalog.h"
#include "Contracts/Enums.h"
#include "Contracts/StructureStats.h"
#include "Contracts/UnitStats.h"
#include "Contracts/WeaponDef.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace Duskvane
{

class Ruleset
{
public:
    // --- Ids and keys -------------------------------------------------------------------------
    static constexpr std::string_view R2Id = "r2";
    static constexpr std::string_view V3Id = "v3";
    static constexpr std::string_view V3LiteId = "v3-lite";
    static constexpr std::string_view BuildModeBuilderKey = "builder";
    static constexpr std::string_view BuildModeRangeKey = "range";
    static constexpr int32_t ArmourClassCount = 4;
    static constexpr std::array<std::string_view, 3> KnownIds{R2Id, V3Id, V3LiteId};

    // --- The shared rule sets -----------------------------------------------------------------
    // Constant-initialised, so they are ready before any other static initialiser runs.
    static const Ruleset R2;
    static const Ruleset V3;
    static const Ruleset V3Lite;

    // Rule sets are shared, never copied: identity says which one a battle runs.
    Ruleset(const Ruleset&) = delete;
    Ruleset& operator=(const Ruleset&) = delete;

    // --- Lookup by id and key -----------------------------------------------------------------
    // "r2", "v3" or "v3-lite" (exact) give the shared rule set and true; anything else gives
    // nullptr and false.
    static bool TryGet(std::string_view id, const Ruleset*& ruleset) noexcept;
    // The rule set of the id; ArgumentError on "id" reading
    // unknown ruleset "x" (expected r2, v3, v3-lite) for an unknown one.
    static const Ruleset& ForId(std::string_view id);
    // "builder" gives Builder, "range" gives Range (exact, case-sensitive); anything else gives
    // Range and false.
    static bool TryParseBuildMode(std::string_view text, BuildMode& mode) noexcept;

    // --- Identity -----------------------------------------------------------------------------
    constexpr std::string_view Id() const noexcept { return _id; }
    constexpr std::string_view DisplayName() const noexcept { return _displayName; }

    // --- Economy and caps ---------------------------------------------------------------------
    constexpr int32_t StartAlloyMilli() const noexcept { return _startAlloyMilli; }
    constexpr int32_t MatchTimeoutTicks() const noexcept { return _matchTimeoutTicks; }
    constexpr int32_t UnitCapPerSide() const noexcept { return _unitCapPerSide; }
    constexpr int32_t StructureCapPerSide() const noexcept { return _structureCapPerSide; }
    constexpr int32_t ProductionQueueMax() const noexcept { return _productionQueueMax; }
    constexpr int32_t BuildRangeMm() const noexcept { return _buildRangeMm; }
    constexpr int32_t RefundBeforeStartPermille() const noexcept { return _refundBeforeStartPermille; }
    constexpr int32_t RefundAfterStartPermille() const noexcept { return _refundAfterStartPermille; }
    constexpr int32_t ConstructionCancelRefundPermille() const noexcept
    {
        return _constructionCancelRefundPermille;
    }
    constexpr int32_t DerrickIncomeMilliPerTick() const noexcept { return _derrickIncomeMilliPerTick; }
    constexpr int32_t AiDecisionPeriodTicks() const noexcept { return _aiDecisionPeriodTicks; }

    // --- Combat -------------------------------------------------------------------------------
    constexpr Duskvane::DamageModel DamageModel() const noexcept { return _damageModel; }
    constexpr int32_t LancerVsSkimmerPermille() const noexcept { return _lancerVsSkimmerPermille; }
    constexpr int32_t SkimmerVsLancerPermille() const noexcept { return _skimmerVsLancerPermille; }
    constexpr int32_t BulwarkFrontalNonPiercingPermille() const noexcept
    {
        return _bulwarkFrontalNonPiercingPermille;
    }
    constexpr int32_t BulwarkFrontalHalfArcCosPermille() const noexcept
    {
        return _bulwarkFrontalHalfArcCosPermille;
    }
    constexpr int32_t HighGroundRangeBonusPermille() const noexcept { return _highGroundRangeBonusPermille; }

    // --- Build modes --------------------------------------------------------------------------
    constexpr BuildMode PlayerBuildMode() const noexcept { return _playerBuildMode; }
    constexpr BuildMode OpponentBuildMode() const noexcept { return _opponentBuildMode; }
    // PlayerBuildMode or OpponentBuildMode is Builder.
    constexpr bool HasBuilders() const noexcept
    {
        return _playerBuildMode == BuildMode::Builder || _opponentBuildMode == BuildMode::Builder;
    }

    // --- Mechanics switches -------------------------------------------------------------------
    constexpr bool HighGround() const noexcept { return _highGround; }
    constexpr bool Producers() const noexcept { return _producers; }
    constexpr bool Rally() const noexcept { return _rally; }
    constexpr bool StructureWeapons() const noexcept { return _structureWeapons; }
    constexpr bool Artillery() const noexcept { return _artillery; }
    constexpr bool Guard() const noexcept { return _guard; }
    constexpr bool Veterancy() const noexcept { return _veterancy; }
    constexpr bool Objectives() const noexcept { return _objectives; }
    constexpr bool Derricks() const noexcept { return _derricks; }
    constexpr bool FiniteFields() const noexcept { return _finiteFields; }
    constexpr bool TimeoutIsDraw() const noexcept { return _timeoutIsDraw; }
    constexpr bool CommandStars() const noexcept { return _commandStars; }
    constexpr bool Powers() const noexcept { return _powers; }
    constexpr bool InfantryAndPower() const noexcept { return _infantryAndPower; }

    // --- Movement, paths and repair -----------------------------------------------------------
    constexpr int32_t PathNodeBudgetPerTick() const noexcept { return _pathNodeBudgetPerTick; }
    constexpr bool SharedGroupPaths() const noexcept { return _sharedGroupPaths; }
    constexpr int32_t GroupJoinNodeCap() const noexcept { return _groupJoinNodeCap; }
    constexpr bool CachedRouteBaseline() const noexcept { return _cachedRouteBaseline; }
    constexpr bool RepairAndStop() const noexcept { return _repairAndStop; }
    constexpr int32_t RepairPermilleMaxHpPerSecond() const noexcept { return _repairPermilleMaxHpPerSecond; }

    // --- Entity types (any value above 12 counts as not defined) ------------------------------
    constexpr bool Defines(EntityType type) const noexcept
    {
        return Catalog::IsValid(type) && _defined[Index(type)];
    }
    constexpr bool DefinesUnit(EntityType type) const noexcept
    {
        return Defines(type) && Catalog::IsUnit(type);
    }
    constexpr bool DefinesStructure(EntityType type) const noexcept
    {
        return Defines(type) && Catalog::IsStructure(type);
    }
    constexpr bool AllowsStartUnit(EntityType type) const noexcept { return DefinesUnit(type); }

    // The stats of a defined unit; ArgumentOutOfRangeError on "type" reading
    // "not a unit type of ruleset " and the id otherwise.
    const UnitStats& Unit(EntityType type) const;
    // The stats of a defined structure; ArgumentOutOfRangeError on "type" reading
    // "not a structure type of ruleset " and the id otherwise.
    const StructureStats& Structure(EntityType type) const;
    // The unit's health for a defined unit, else Structure(type).MaxHealthMilli (and its error).
    int32_t MaxHealthMilli(EntityType type) const;
    // The weapon of a defined type; the unarmed value for any other.
    constexpr const WeaponDef& Weapon(EntityType type) const noexcept
    {
        return Defines(type) ? _weapons[Index(type)] : Unarmed;
    }
    // The income of a defined type, else 0.
    constexpr int32_t IncomeMilliPerTick(EntityType type) const noexcept
    {
        return Defines(type) ? _incomeMilliPerTick[Index(type)] : 0;
    }

    // --- Who produces and builds what ---------------------------------------------------------
    // True with the producer when one is set; false with Skimmer (value 0) otherwise.
    constexpr bool TryGetProducer(EntityType type, EntityType& producer) const noexcept
    {
        const int32_t value = ProducerOf(type);
        producer = value >= 0 ? static_cast<EntityType>(value) : EntityType::Skimmer;
        return value >= 0;
    }
    // A catalogued unit that has a producer.
    constexpr bool IsProducible(EntityType type) const noexcept
    {
        return Catalog::IsUnit(type) && ProducerOf(type) >= 0;
    }
    // A catalogued structure that has a producer.
    constexpr bool IsBuildable(EntityType type) const noexcept
    {
        return Catalog::IsStructure(type) && ProducerOf(type) >= 0;
    }
    // The item has a producer and it is `producer`.
    constexpr bool Produces(EntityType producer, EntityType item) const noexcept
    {
        const int32_t value = ProducerOf(item);
        return value >= 0 && value == Index(producer);
    }
    // Some unit type names this structure as its producer.
    constexpr bool ProducesUnits(EntityType structure) const noexcept
    {
        return Catalog::IsValid(structure) && _producesUnits[Index(structure)];
    }
    // Some structure type names this unit as its producer.
    constexpr bool IsBuilder(EntityType unit) const noexcept
    {
        return Catalog::IsValid(unit) && _buildsStructures[Index(unit)];
    }

    // --- Damage matrix ------------------------------------------------------------------------
    // Permille of a shot's damage by weapon class and target armour; 1000 when the weapon value
    // is above 7 or the armour value above 3.
    constexpr int32_t DamageMatrixPermille(WeaponClass weapon, ArmourClass armour) const noexcept
    {
        const int32_t w = static_cast<int32_t>(weapon);
        const int32_t a = static_cast<int32_t>(armour);
        if (w >= WeaponDef::ClassCount || a >= ArmourClassCount)
        {
            return 1000;
        }
        return _damageMatrix[static_cast<size_t>(w * ArmourClassCount + a)];
    }

private:
    enum class Variant : uint8_t
    {
        R2,
        V3,
        V3Lite,
    };

    static constexpr int32_t NoProducer = -1;
    static constexpr WeaponDef Unarmed{};

    // Building happens once per rule set, at compile time, in Ruleset.cpp.
    constexpr explicit Ruleset(Variant variant) noexcept;
    constexpr void BuildR2() noexcept;
    constexpr void BuildV3(bool lite) noexcept;
    constexpr void DefineUnit(EntityType type, const UnitStats& stats, WeaponClass weaponClass,
                              int32_t producer) noexcept;
    constexpr void DefineUnit(EntityType type, const UnitStats& stats, const WeaponDef& weapon,
                              int32_t producer) noexcept;
    constexpr void DefineStructure(EntityType type, const StructureStats& stats, int32_t incomeMilliPerTick,
                                   const WeaponDef& weapon) noexcept;
    constexpr void SetProducer(EntityType type, int32_t producer) noexcept;
    constexpr void SetMatrixRow(WeaponClass weapon, int32_t light, int32_t heavy, int32_t infantry,
                                int32_t structure) noexcept;
    constexpr void Seal() noexcept;

    static constexpr int32_t Index(EntityType type) noexcept { return static_cast<int32_t>(type); }
    constexpr int32_t ProducerOf(EntityType type) const noexcept
    {
        return Catalog::IsValid(type) ? _producer[Index(type)] : NoProducer;
    }

    // --- Identity and scalars -----------------------------------------------------------------
    std::string_view _id;
    std::string_view _displayName;
    int32_t _startAlloyMilli = 0;
    int32_t _matchTimeoutTicks = 0;
    int32_t _unitCapPerSide = 0;
    int32_t _structureCapPerSide = 0;
    int32_t _productionQueueMax = 0;
    int32_t _buildRangeMm = 0;
    int32_t _refundBeforeStartPermille = 0;
    int32_t _refundAfterStartPermille = 0;
    int32_t _constructionCancelRefundPermille = 0;
    int32_t _derrickIncomeMilliPerTick = 0;
    int32_t _aiDecisionPeriodTicks = 0;
    Duskvane::DamageModel _damageModel = Duskvane::DamageModel::R2Pairwise;
    int32_t _lancerVsSkimmerPermille = 0;
    int32_t _skimmerVsLancerPermille = 0;
    int32_t _bulwarkFrontalNonPiercingPermille = 0;
    int32_t _bulwarkFrontalHalfArcCosPermille = 0;
    int32_t _highGroundRangeBonusPermille = 0;
    BuildMode _playerBuildMode = BuildMode::Range;
    BuildMode _opponentBuildMode = BuildMode::Range;
    bool _highGround = false;
    bool _producers = false;
    bool _rally = false;
    bool _structureWeapons = false;
    bool _artillery = false;
    bool _guard = false;
    bool _veterancy = false;
    bool _objectives = false;
    bool _derricks = false;
    bool _finiteFields = false;
    bool _timeoutIsDraw = false;
    bool _commandStars = false;
    bool _powers = false;
    bool _infantryAndPower = false;
    int32_t _pathNodeBudgetPerTick = 0;
    bool _sharedGroupPaths = false;
    int32_t _groupJoinNodeCap = 0;
    bool _cachedRouteBaseline = false;
    bool _repairAndStop = false;
    int32_t _repairPermilleMaxHpPerSecond = 0;

    // --- Per-type tables, indexed by EntityType value -----------------------------------------
    std::array<UnitStats, Catalog::TypeCount> _units{};
    std::array<StructureStats, Catalog::TypeCount> _structures{};
    std::array<WeaponDef, Catalog::TypeCount> _weapons{};
    std::array<bool, Catalog::TypeCount> _defined{};
    std::array<int32_t, Catalog::TypeCount> _incomeMilliPerTick{};
    std::array<int32_t, Catalog::TypeCount> _producer{}; // EntityType value, NoProducer = none
    std::array<bool, Catalog::TypeCount> _producesUnits{};
    std::array<bool, Catalog::TypeCount> _buildsStructures{};

    // Permille by weapon class value * ArmourClassCount + armour class value.
    std::array<int32_t, WeaponDef::ClassCount * ArmourClassCount> _damageMatrix{};
};

} // namespace Duskvane
