/*
 * Pins the catalogue of entity types and the balance figures to literal values, so that a change
 * of either has to be repeated here on purpose. The catalogue is a table indexed by the entity
 * type's number, and the tests check that its lookups agree with each other and with Balance.
 * Values outside the table get neutral answers from the yes/no and name queries, but raise
 * ArgumentOutOfRangeError where a record is asked for. ExpectOutOfRange serves both halves by
 * checking the message and the parameter name together.
 */
#include "Contracts/Balance.h"
#include "Contracts/Catalog.h"
#include "Contracts/Errors.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

using namespace Duskvane;

namespace
{

// Runs the call and checks that it raises ArgumentOutOfRangeError with this message and parameter.
void ExpectOutOfRange(const std::function<void()>& call, const std::string& message, const std::string& param)
{
    try
    {
        call();
        // Reached only if the call returned normally. An exception of an unrelated type is not
        // caught here and is left to the test framework to report.
        ADD_FAILURE() << "expected ArgumentOutOfRangeError \"" << message << "\"";
    }
    catch (const ArgumentOutOfRangeError& e)
    {
        EXPECT_EQ(message, e.what());
        EXPECT_EQ(param, e.ParamName());
    }
}

// The table ends at 12, so 13 is the first value without a row; 255 is the largest a one-byte
// enumeration can hold.
constexpr EntityType Uncatalogued = static_cast<EntityType>(13);
constexpr EntityType LastByte = static_cast<EntityType>(255);

} // namespace

// Each row is reached by type, by index and directly in the array, and the shortcut queries must
// then repeat what the row says.
TEST(Catalog, EveryRowMatchesTheTable)
{
    struct Expected
    {
        EntityType Type;
        EntityCategory Category;
        ArmourClass Armour;
        const char* Name;
        bool InR2;
    };
    using C = EntityCategory;
    using A = ArmourClass;
    // The order matters: position i is compared with Rows[i], so a new type has to be inserted at
    // the place of its number.
    const Expected table[] = {
        {EntityType::Skimmer, C::Unit, A::Light, "Skimmer", true},
        {EntityType::Bulwark, C::Unit, A::Heavy, "Bulwark", true},
        {EntityType::Lancer, C::Unit, A::Light, "Lancer", true},
        {EntityType::Core, C::Structure, A::Structure, "Core", true},
        {EntityType::Foundry, C::Structure, A::Structure, "Foundry", true},
        {EntityType::Extractor, C::Structure, A::Structure, "Extractor", true},
        {EntityType::Wright, C::Unit, A::Heavy, "Wright", false},
        {EntityType::Howler, C::Unit, A::Light, "Howler", false},
        {EntityType::Battery, C::Structure, A::Structure, "Battery", false},
        {EntityType::Dynamo, C::Structure, A::Structure, "Dynamo", false},
        {EntityType::Muster, C::Structure, A::Structure, "Muster", false},
        {EntityType::Deckhands, C::Unit, A::Infantry, "Deckhands", false},
        {EntityType::Harpooners, C::Unit, A::Infantry, "Harpooners", false},
    };
    // These are assertions that stop the test, since the loop indexes both arrays up to TypeCount
    // and would run past the end of a shorter one.
    ASSERT_EQ(Catalog::TypeCount, static_cast<int32_t>(std::size(table)));
    ASSERT_EQ(Catalog::TypeCount, static_cast<int32_t>(Catalog::Rows.size()));

    int32_t inR2 = 0;
    for (int32_t i = 0; i < Catalog::TypeCount; ++i)
    {
        const Expected& want = table[i];
        SCOPED_TRACE(want.Name);
        const CatalogRow& row = Catalog::Row(want.Type);
        // Compares addresses, not contents: both lookups must return a reference into Rows and not
        // to a copy.
        EXPECT_EQ(&row, &Catalog::Rows[i]);
        EXPECT_EQ(&row, &Catalog::RowAt(i));
        EXPECT_EQ(want.Type, row.Type);
        EXPECT_EQ(want.Category, row.Category);
        EXPECT_EQ(want.Armour, row.Armour);
        EXPECT_EQ(want.Name, row.DisplayName);
        EXPECT_EQ(want.InR2, row.InR2);

        // There are just two categories in the table, so each structure check is the plain
        // negation of the unit check.
        const bool unit = want.Category == C::Unit;
        EXPECT_EQ(unit, row.IsUnit());
        EXPECT_EQ(!unit, row.IsStructure());
        EXPECT_TRUE(Catalog::IsValid(want.Type));
        EXPECT_EQ(unit, Catalog::IsUnit(want.Type));
        EXPECT_EQ(!unit, Catalog::IsStructure(want.Type));
        EXPECT_EQ(want.InR2, Catalog::IsR2(want.Type));
        EXPECT_EQ(want.Name, Catalog::DisplayName(want.Type));
        EXPECT_EQ(want.Armour, Catalog::Armour(want.Type));
        EXPECT_EQ(unit, Balance::IsUnit(want.Type));
        EXPECT_EQ(!unit, Balance::IsStructure(want.Type));
        inR2 += want.InR2 ? 1 : 0;
    }
    // Six rows are marked as R2, and the separate constant must follow whenever a mark changes.
    EXPECT_EQ(Catalog::R2TypeCount, inR2);
}

TEST(Catalog, ValuesBeyondTheTableAreAnsweredNotTrusted)
{
    // The first value past the table and the last possible one, so both ends of the invalid range
    // are covered.
    for (const EntityType type : {Uncatalogued, LastByte})
    {
        SCOPED_TRACE(static_cast<int>(type));
        EXPECT_FALSE(Catalog::IsValid(type));
        EXPECT_FALSE(Catalog::IsUnit(type));
        EXPECT_FALSE(Catalog::IsStructure(type));
        EXPECT_FALSE(Catalog::IsR2(type));
        EXPECT_EQ("?", Catalog::DisplayName(type));
        // Structure is the answer for an unknown type, so a caller can't tell it from a real
        // structure's armour without asking IsValid.
        EXPECT_EQ(ArmourClass::Structure, Catalog::Armour(type));
        ExpectOutOfRange([type] { Catalog::Row(type); }, "not a catalogued entity type", "type");

        // The balance counts anything that is not a unit as a structure.
        EXPECT_FALSE(Balance::IsUnit(type));
        EXPECT_TRUE(Balance::IsStructure(type));
    }
}

TEST(Catalog, RowAtRefusesEveryIndexOutsideTheTable)
{
    // 256 and 269 would land on Skimmer and on 13 if the index were cut down to a byte.
    for (const int32_t index : {-1, 13, 256, 269, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE(index);
        // The error names "type" as its parameter although an index was passed, the same as the
        // error from Row.
        ExpectOutOfRange([index] { Catalog::RowAt(index); }, "not a catalogued entity type", "type");
    }
    // The first and last valid indices, next to the refused -1 and 13.
    EXPECT_EQ(EntityType::Skimmer, Catalog::RowAt(0).Type);
    EXPECT_EQ(EntityType::Harpooners, Catalog::RowAt(12).Type);
}

// The quantities are integers in small units: thousandths of alloy, millimetres, ticks and
// permille. At 20 ticks per second, the Core's 50 per tick comes to 1000 thousandths, or 1 alloy
// per second; 900 capture ticks are 45 seconds and the 9600-tick timeout is 8 minutes.
TEST(Balance, BaseConstants)
{
    // These two must change together: 20 ticks of 50 ms make one second.
    EXPECT_EQ(20, Balance::TicksPerSecond);
    EXPECT_EQ(50, Balance::MillisecondsPerTick);
    // The map has to be a whole number of cells each way, or the grid and the millimetre
    // coordinates would disagree at the edges.
    EXPECT_EQ(Balance::MapWidthMm, Balance::GridWidth * Balance::CellMm);
    EXPECT_EQ(Balance::MapDepthMm, Balance::GridDepth * Balance::CellMm);
    EXPECT_EQ(24000, Balance::MapWidthMm);
    EXPECT_EQ(16000, Balance::MapDepthMm);
    EXPECT_EQ(160000, Balance::StartAlloyMilli);
    EXPECT_EQ(50, Balance::CoreIncomeMilliPerTick);
    EXPECT_EQ(100, Balance::ExtractorIncomeMilliPerTick);
    EXPECT_EQ(12, Balance::UnitCapPerSide);
    EXPECT_EQ(4, Balance::BuildingCapPerSide);
    EXPECT_EQ(3, Balance::ProductionQueueMax);
    EXPECT_EQ(6000, Balance::BuildRangeMm);
    // Permille: 1000 refunds the full cost, 500 half of it.
    EXPECT_EQ(1000, Balance::RefundBeforeStartPermille);
    EXPECT_EQ(500, Balance::RefundAfterStartPermille);
    EXPECT_EQ(500, Balance::ConstructionCancelRefundPermille);
    EXPECT_EQ(1500, Balance::RelayRadiusMm);
    EXPECT_EQ(900, Balance::RelayCaptureTicks);
    EXPECT_EQ(9600, Balance::MatchTimeoutTicks);
    EXPECT_EQ(10, Balance::AiDecisionPeriodTicks);
    EXPECT_EQ(500, Balance::LancerVsSkimmerPermille);
    EXPECT_EQ(1500, Balance::SkimmerVsLancerPermille);
    EXPECT_EQ(600, Balance::BulwarkFrontalNonPiercingPermille);
    // The cosine of 45 degrees times 1000, rounded, so directions can be compared in integers.
    EXPECT_EQ(707, Balance::BulwarkFrontalHalfArcCosPermille);
}

TEST(Balance, UnitAndStructureStatsByType)
{
    struct UnitRow
    {
        EntityType Type;
        UnitStats Stats;
    };
    // The values are positional, so a reordering of the fields of UnitStats would shift them
    // without a type error between the integers.
    const UnitRow units[] = {
        {EntityType::Skimmer, {70000, 120, 2000, 8000, 12, 40000, 160, 400, false}},
        {EntityType::Bulwark, {170000, 60, 2500, 14000, 16, 60000, 240, 550, false}},
        {EntityType::Lancer, {85000, 45, 4500, 28000, 28, 70000, 280, 450, true}},
        {EntityType::Wright, {120000, 70, 0, 0, 20, 50000, 200, 500, false}},
        {EntityType::Howler, {90000, 50, 9000, 30000, 70, 90000, 360, 500, false}},
        {EntityType::Deckhands, {60000, 50, 2500, 6000, 12, 25000, 120, 450, false}},
        {EntityType::Harpooners, {50000, 45, 3500, 18000, 30, 40000, 160, 450, true}},
    };
    for (const UnitRow& row : units)
    {
        SCOPED_TRACE(ToString(row.Type));
        const UnitStats& stats = Balance::Unit(row.Type);
        // Fields are compared one by one, so a failure names the figure that differs.
        EXPECT_EQ(row.Stats.MaxHealthMilli, stats.MaxHealthMilli);
        EXPECT_EQ(row.Stats.SpeedMmPerTick, stats.SpeedMmPerTick);
        EXPECT_EQ(row.Stats.RangeMm, stats.RangeMm);
        EXPECT_EQ(row.Stats.DamageMilli, stats.DamageMilli);
        EXPECT_EQ(row.Stats.AttackPeriodTicks, stats.AttackPeriodTicks);
        EXPECT_EQ(row.Stats.CostMilli, stats.CostMilli);
        EXPECT_EQ(row.Stats.ProductionTicks, stats.ProductionTicks);
        EXPECT_EQ(row.Stats.RadiusMm, stats.RadiusMm);
        EXPECT_EQ(row.Stats.Piercing, stats.Piercing);
        EXPECT_EQ(row.Stats.MaxHealthMilli, Balance::MaxHealthMilli(row.Type));
        // Asking for the wrong kind of record raises an error even for a catalogued type; the
        // structure loop below checks the opposite direction.
        ExpectOutOfRange([&row] { Balance::Structure(row.Type); }, "not a structure type", "type");
    }

    struct StructureRow
    {
        EntityType Type;
        StructureStats Stats;
    };
    const StructureRow structures[] = {
        {EntityType::Core, {1500000, 3, 0, 0, 1}},
        {EntityType::Foundry, {350000, 3, 80000, 160, 1}},
        {EntityType::Extractor, {220000, 2, 60000, 120, 2}},
        {EntityType::Battery, {450000, 2, 70000, 200, 6}},
        {EntityType::Dynamo, {250000, 2, 50000, 160, 4}},
        {EntityType::Muster, {350000, 3, 60000, 200, 1}},
    };
    for (const StructureRow& row : structures)
    {
        SCOPED_TRACE(ToString(row.Type));
        const StructureStats& stats = Balance::Structure(row.Type);
        EXPECT_EQ(row.Stats.MaxHealthMilli, stats.MaxHealthMilli);
        EXPECT_EQ(row.Stats.FootprintCells, stats.FootprintCells);
        EXPECT_EQ(row.Stats.CostMilli, stats.CostMilli);
        EXPECT_EQ(row.Stats.BuildTicks, stats.BuildTicks);
        EXPECT_EQ(row.Stats.MaxPerSide, stats.MaxPerSide);
        EXPECT_EQ(row.Stats.MaxHealthMilli, Balance::MaxHealthMilli(row.Type));
        ExpectOutOfRange([&row] { Balance::Unit(row.Type); }, "not a unit type", "type");
    }

    // The named records are the ones the lookups hand out.
    EXPECT_EQ(&Balance::Extractor, &Balance::Structure(EntityType::Extractor));
    EXPECT_EQ(&Balance::Howler, &Balance::Unit(EntityType::Howler));
}

// Unknown types have no record of either kind, so each lookup raises its own message.
TEST(Balance, UncataloguedValuesFallToTheStructureError)
{
    ExpectOutOfRange([] { Balance::Unit(Uncatalogued); }, "not a unit type", "type");
    ExpectOutOfRange([] { Balance::Structure(Uncatalogued); }, "not a structure type", "type");
    // Not a unit, so MaxHealthMilli asks for structure stats and raises their error.
    ExpectOutOfRange([] { Balance::MaxHealthMilli(LastByte); }, "not a structure type", "type");
}
