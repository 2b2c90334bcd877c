/*
 * Fills three constant rule tables at compile time and answers the checked lookups on them. The
 * constructor first writes neutral defaults, then one build routine sets the scalars, switches and
 * per-type tables, and a last pass derives from the finished producer table which types make units
 * and which raise structures. That order matters: the variant built with lighter mechanics first
 * defines everything and then withdraws producers, and the derived flags must see the result. At
 * run time the lookups only read; they throw for a type the rule set does not define or for an
 * unknown id, while the Try forms report failure by returning false.
 */
#include "Contracts/Ruleset.h"

#include "Contracts/Balance.h"
#include "Contracts/Errors.h"

#include <string>

namespace Duskvane
{

namespace
{
// Producers by type value, as the per-type producer table holds them.
constexpr int32_t ByCore = static_cast<int32_t>(EntityType::Core);
constexpr int32_t ByFoundry = static_cast<int32_t>(EntityType::Foundry);
constexpr int32_t ByWright = static_cast<int32_t>(EntityType::Wright);
constexpr int32_t ByMuster = static_cast<int32_t>(EntityType::Muster);
} // namespace

// --- Building --------------------------------------------------------------------------------

constexpr Ruleset::Ruleset(Variant variant) noexcept
{
    // Zero-filled entries would name the entity type with value 0, Skimmer, as everyone's
    // producer, so "none" has to be written before any type is defined.
    _producer.fill(NoProducer);
    // 1000 permille leaves damage unchanged. The r2 set writes no rows, so its whole matrix stays
    // neutral, as does the row of any weapon class that gets no row of its own.
    _damageMatrix.fill(1000);
    switch (variant)
    {
    case Variant::R2:
        BuildR2();
        break;
    case Variant::V3:
        BuildV3(false);
        break;
    case Variant::V3Lite:
        BuildV3(true);
        break;
    }
    // Must come after the build routine: the flags are derived once, so a producer set or
    // withdrawn later would not reach ProducesUnits or IsBuilder.
    Seal();
}

// Fields not assigned here keep their header defaults, which is how every mechanics switch stays
// off and the path budget, derrick income and high-ground bonus stay 0.
constexpr void Ruleset::BuildR2() noexcept
{
    _id = R2Id;
    _displayName = "R2";

    // The first rule set runs on the base balance throughout.
    _startAlloyMilli = Balance::StartAlloyMilli;
    _matchTimeoutTicks = Balance::MatchTimeoutTicks;
    _unitCapPerSide = Balance::UnitCapPerSide;
    _structureCapPerSide = Balance::BuildingCapPerSide;
    _productionQueueMax = Balance::ProductionQueueMax;
    _buildRangeMm = Balance::BuildRangeMm;
    _refundBeforeStartPermille = Balance::RefundBeforeStartPermille;
    _refundAfterStartPermille = Balance::RefundAfterStartPermille;
    _constructionCancelRefundPermille = Balance::ConstructionCancelRefundPermille;
    _aiDecisionPeriodTicks = Balance::AiDecisionPeriodTicks;
    // The namespace qualifier is needed because the member function DamageModel hides the enum's
    // name inside the class.
    _damageModel = Duskvane::DamageModel::R2Pairwise;
    _lancerVsSkimmerPermille = Balance::LancerVsSkimmerPermille;
    _skimmerVsLancerPermille = Balance::SkimmerVsLancerPermille;
    _bulwarkFrontalNonPiercingPermille = Balance::BulwarkFrontalNonPiercingPermille;
    _bulwarkFrontalHalfArcCosPermille = Balance::BulwarkFrontalHalfArcCosPermille;
    _playerBuildMode = BuildMode::Range;
    _opponentBuildMode = BuildMode::Range;

    DefineUnit(EntityType::Skimmer, Balance::Skimmer, WeaponClass::Autocannon, ByFoundry);
    DefineUnit(EntityType::Bulwark, Balance::Bulwark, WeaponClass::Cannon, ByFoundry);
    DefineUnit(EntityType::Lancer, Balance::Lancer, WeaponClass::Rail, ByFoundry);

    // The Core gets no producer here or in v3, so it is defined but IsBuildable answers false for
    // it.
    DefineStructure(EntityType::Core, Balance::Core, Balance::CoreIncomeMilliPerTick, Unarmed);
    DefineStructure(EntityType::Foundry, Balance::Foundry, 0, Unarmed);
    DefineStructure(EntityType::Extractor, Balance::Extractor, Balance::ExtractorIncomeMilliPerTick, Unarmed);

    // The Core raises the other two structures within its build range.
    SetProducer(EntityType::Foundry, ByCore);
    SetProducer(EntityType::Extractor, ByCore);
}

// Builds both v3 and v3-lite, with `lite` choosing where they differ. A value changed without a
// `lite` test changes both rule sets.
constexpr void Ruleset::BuildV3(bool lite) noexcept
{
    _id = lite ? V3LiteId : V3Id;
    _displayName = lite ? V3LiteId : V3Id;

    _startAlloyMilli = 300000;
    _matchTimeoutTicks = 24000;
    _unitCapPerSide = 30;
    _structureCapPerSide = 16;
    _productionQueueMax = 5;
    _buildRangeMm = 6000;
    // Permille shares: 1000 is the full amount and 500 is half.
    _refundBeforeStartPermille = 1000;
    _refundAfterStartPermille = 500;
    _constructionCancelRefundPermille = 500;
    _derrickIncomeMilliPerTick = lite ? 0 : 75;
    _aiDecisionPeriodTicks = 10;
    _damageModel = lite ? Duskvane::DamageModel::R2Pairwise : Duskvane::DamageModel::Matrix;
    _lancerVsSkimmerPermille = 500;
    _skimmerVsLancerPermille = 1500;
    _bulwarkFrontalNonPiercingPermille = 600;
    // 707 permille is the cosine of about 45 degrees, so the frontal arc spans roughly 90 degrees
    // in all.
    _bulwarkFrontalHalfArcCosPermille = 707;
    _highGroundRangeBonusPermille = 250;
    _playerBuildMode = BuildMode::Builder;
    // In v3-lite only the player's side works through builders. HasBuilders is still true there,
    // because one side is enough.
    _opponentBuildMode = lite ? BuildMode::Range : BuildMode::Builder;

    // v3-lite keeps v3's roster and movement but not the heavier mechanics.
    _highGround = true;
    _producers = true;
    _rally = true;
    _structureWeapons = !lite;
    _artillery = !lite;
    _guard = !lite;
    _veterancy = !lite;
    _objectives = !lite;
    _derricks = !lite;
    _finiteFields = !lite;
    _timeoutIsDraw = !lite;
    _commandStars = !lite;
    _powers = !lite;
    _infantryAndPower = false;
    _pathNodeBudgetPerTick = 2500;
    _sharedGroupPaths = true;
    _groupJoinNodeCap = 200;
    _cachedRouteBaseline = true;
    _repairAndStop = true;
    _repairPermilleMaxHpPerSecond = 20;

    // The leading arguments follow the order used in DefineUnit: class, range, damage, attack
    // period, piercing. The Howler needs its own WeaponDef because the overload that takes a class
    // passes false and zeros for the remaining arguments.
    const WeaponDef howlerRockets(WeaponClass::Rockets, 9000, 30000, 70, false, true, 3000, 1250, 20, 26);
    DefineUnit(EntityType::Wright, Balance::Wright, WeaponClass::None, ByCore);
    DefineUnit(EntityType::Skimmer, Balance::Skimmer, WeaponClass::Autocannon, ByFoundry);
    DefineUnit(EntityType::Bulwark, Balance::Bulwark, WeaponClass::Cannon, ByFoundry);
    DefineUnit(EntityType::Lancer, Balance::Lancer, WeaponClass::Rail, ByFoundry);
    DefineUnit(EntityType::Howler, Balance::Howler, howlerRockets, ByFoundry);
    DefineUnit(EntityType::Deckhands, Balance::Deckhands, WeaponClass::Rifles, ByMuster);
    DefineUnit(EntityType::Harpooners, Balance::Harpooners, WeaponClass::Harpoons, ByMuster);

    // Foundry and Extractor carry their own numbers here, not the base balance.
    const WeaponDef battery(WeaponClass::Battery, 5000, 16000, 16, false, false, 0, 0, 0, 0);
    DefineStructure(EntityType::Core, StructureStats(1500000, 3, 0, 0, 1), 50, Unarmed);
    DefineStructure(EntityType::Foundry, StructureStats(400000, 3, 80000, 240, 2), 0, Unarmed);
    DefineStructure(EntityType::Extractor, StructureStats(220000, 2, 60000, 160, 8), 100, Unarmed);
    DefineStructure(EntityType::Battery, StructureStats(450000, 2, 70000, 200, 6), 0, battery);
    DefineStructure(EntityType::Dynamo, StructureStats(250000, 2, 50000, 160, 4), 0, Unarmed);
    DefineStructure(EntityType::Muster, StructureStats(350000, 3, 60000, 200, 1), 0, Unarmed);

    // DefineStructure leaves the producer alone, so each buildable structure needs its own call
    // here; without one it stays defined but cannot be built.
    SetProducer(EntityType::Foundry, ByWright);
    SetProducer(EntityType::Extractor, ByWright);
    SetProducer(EntityType::Battery, ByWright);
    SetProducer(EntityType::Dynamo, ByWright);
    SetProducer(EntityType::Muster, ByWright);

    // Types whose mechanics are off stay defined (stats, weapons, health) but cannot be made.
    if (!_infantryAndPower)
    {
        // This undoes assignments made above, so it has to follow them. With both infantry types
        // withdrawn, no unit names Muster as its producer and ProducesUnits(Muster) ends up false.
        SetProducer(EntityType::Dynamo, NoProducer);
        SetProducer(EntityType::Muster, NoProducer);
        SetProducer(EntityType::Deckhands, NoProducer);
        SetProducer(EntityType::Harpooners, NoProducer);
    }
    if (!_artillery)
    {
        // Applies to v3-lite: Unit and Weapon still answer for the Howler there, but IsProducible
        // is false.
        SetProducer(EntityType::Howler, NoProducer);
    }
    if (!_structureWeapons)
    {
        SetProducer(EntityType::Battery, NoProducer);
    }

    //                                Light  Heavy  Infantry  Structure
    SetMatrixRow(WeaponClass::Autocannon, 1250, 600, 1250, 400);
    // For example, a Cannon shot of 20000 milli damage keeps 20000 against Heavy at 1000 permille
    // and comes to 10000 against Infantry at 500.
    SetMatrixRow(WeaponClass::Cannon, 1000, 1000, 500, 1000);
    SetMatrixRow(WeaponClass::Rail, 500, 1250, 250, 1250);
    SetMatrixRow(WeaponClass::Rockets, 750, 500, 1500, 1500);
    // The 0 means a Battery does no damage to structures under the matrix.
    SetMatrixRow(WeaponClass::Battery, 1000, 1000, 1000, 0);
    SetMatrixRow(WeaponClass::Rifles, 750, 250, 1250, 250);
    SetMatrixRow(WeaponClass::Harpoons, 750, 1500, 300, 750);
}

// Copying range, damage, period and piercing from the stats keeps a unit and its weapon in
// agreement. WeaponClass::None, used for the Wright, gives the default unarmed value instead.
constexpr void Ruleset::DefineUnit(EntityType type, const UnitStats& stats, WeaponClass weaponClass,
                                   int32_t producer) noexcept
{
    // A direct weapon is formed from the unit's own stats.
    const WeaponDef weapon = weaponClass == WeaponClass::None
                                 ? WeaponDef()
                                 : WeaponDef(weaponClass, stats.RangeMm, stats.DamageMilli,
                                             stats.AttackPeriodTicks, stats.Piercing, false, 0, 0, 0, 0);
    DefineUnit(type, stats, weapon, producer);
}

// Sets all of a unit's table entries together except income, which stays 0. A second call for the
// same type replaces the first.
constexpr void Ruleset::DefineUnit(EntityType type, const UnitStats& stats, const WeaponDef& weapon,
                                   int32_t producer) noexcept
{
    const int32_t i = Index(type);
    _units[i] = stats;
    _weapons[i] = weapon;
    _producer[i] = producer;
    _defined[i] = true;
}

constexpr void Ruleset::DefineStructure(EntityType type, const StructureStats& stats,
                                        int32_t incomeMilliPerTick, const WeaponDef& weapon) noexcept
{
    const int32_t i = Index(type);
    _structures[i] = stats;
    _incomeMilliPerTick[i] = incomeMilliPerTick;
    _weapons[i] = weapon;
    _defined[i] = true;
}

constexpr void Ruleset::SetProducer(EntityType type, int32_t producer) noexcept
{
    _producer[Index(type)] = producer;
}

constexpr void Ruleset::SetMatrixRow(WeaponClass weapon, int32_t light, int32_t heavy, int32_t infantry,
                                     int32_t structure) noexcept
{
    // Each weapon class owns four neighbouring cells, so weapon value 2 starts at 2 * 4 = 8 and
    // covers cells 8 to 11. DamageMatrixPermille computes the same index, so the two must change
    // together.
    const auto row = static_cast<size_t>(static_cast<int32_t>(weapon) * ArmourClassCount);
    _damageMatrix[row + static_cast<size_t>(ArmourClass::Light)] = light;
    _damageMatrix[row + static_cast<size_t>(ArmourClass::Heavy)] = heavy;
    _damageMatrix[row + static_cast<size_t>(ArmourClass::Infantry)] = infantry;
    _damageMatrix[row + static_cast<size_t>(ArmourClass::Structure)] = structure;
}

constexpr void Ruleset::Seal() noexcept
{
    // `t` is the item being made and `producer` the type that makes it; the flags are set on the
    // producer. Catalog::Rows must therefore be ordered by EntityType value, like the tables here.
    for (int32_t t = 0; t < Catalog::TypeCount; ++t)
    {
        const int32_t producer = _producer[t];
        // NoProducer is -1 and would index outside the arrays below.
        if (producer < 0)
        {
            continue;
        }
        // A structure makes its producer a builder only when that producer is a unit: the r2
        // Core raises structures within its range without being one.
        if (Catalog::Rows[t].IsUnit())
        {
            // In v3 the Wright's entry marks the Core as producing units; in r2 no unit names the
            // Core, so it stays unmarked.
            _producesUnits[producer] = true;
        }
        else if (Catalog::Rows[producer].IsUnit())
        {
            _buildsStructures[producer] = true;
        }
    }
}

// These definitions must stay below the constexpr bodies above, which have to be defined before
// they can run at compile time. constinit turns any step that cannot be evaluated then into a
// compile error instead of a start-up initialiser.
constinit const Ruleset Ruleset::R2{Ruleset::Variant::R2};
constinit const Ruleset Ruleset::V3{Ruleset::Variant::V3};
constinit const Ruleset Ruleset::V3Lite{Ruleset::Variant::V3Lite};

// --- Lookups that can fail -------------------------------------------------------------------

const UnitStats& Ruleset::Unit(EntityType type) const
{
    // The test covers range, definition and kind before the table is indexed. Having no producer
    // does not matter: v3-lite still answers for a Howler, while r2, which never defines it,
    // throws.
    if (!DefinesUnit(type))
    {
        throw ArgumentOutOfRangeError("type", "not a unit type of ruleset " + std::string(_id));
    }
    return _units[Index(type)];
}

const StructureStats& Ruleset::Structure(EntityType type) const
{
    if (!DefinesStructure(type))
    {
        throw ArgumentOutOfRangeError("type", "not a structure type of ruleset " + std::string(_id));
    }
    return _structures[Index(type)];
}

int32_t Ruleset::MaxHealthMilli(EntityType type) const
{
    // Anything that is not a defined unit falls through to Structure, so an undefined unit type,
    // such as Wright in r2, is reported as "not a structure type".
    return DefinesUnit(type) ? _units[Index(type)].MaxHealthMilli : Structure(type).MaxHealthMilli;
}

bool Ruleset::TryParseBuildMode(std::string_view text, BuildMode& mode) noexcept
{
    if (text == BuildModeBuilderKey)
    {
        mode = BuildMode::Builder;
        return true;
    }
    // Range is written before the comparison, so the output is set even on failure: "Builder" with
    // a capital gives Range and false.
    mode = BuildMode::Range;
    return text == BuildModeRangeKey;
}

bool Ruleset::TryGet(std::string_view id, const Ruleset*& ruleset) noexcept
{
    if (id == R2Id)
    {
        // The pointer refers to a static object, so callers may keep it and compare it by address,
        // and must not delete it.
        ruleset = &R2;
    }
    else if (id == V3Id)
    {
        ruleset = &V3;
    }
    else if (id == V3LiteId)
    {
        ruleset = &V3Lite;
    }
    else
    {
        ruleset = nullptr;
    }
    return ruleset != nullptr;
}

const Ruleset& Ruleset::ForId(std::string_view id)
{
    const Ruleset* ruleset = nullptr;
    if (TryGet(id, ruleset))
    {
        return *ruleset;
    }
    // The text is assembled with append because std::string's + does not accept a string_view in
    // the standards before C++26. The expected ids come from KnownIds, so a new rule set has to be
    // added there as well as in TryGet.
    std::string message = "unknown ruleset \"";
    message.append(id);
    message += "\" (expected ";
    for (size_t i = 0; i < KnownIds.size(); ++i)
    {
        if (i > 0)
        {
            message += ", ";
        }
        message.append(KnownIds[i]);
    }
    message += ")";
    throw ArgumentError(message, "id");
}

} // namespace Duskvane
