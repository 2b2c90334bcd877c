/*
 * Checks the three shared rule sets, r2, v3 and v3-lite, and the command power tables against
 * literal expected values. Most tests walk the rule sets or a table of rows, and trace the current
 * id or type so that a failure names its case. Queries fall into two groups: lookups that answer
 * false, zero or an unarmed weapon for a type the rule set lacks, and accessors that throw an
 * error with a fixed message and parameter name. Several expectations are derived from one table,
 * so that related queries must agree with each other.
 */
#include "Contracts/Balance.h"
#include "Contracts/CommandPowers.h"
#include "Contracts/Errors.h"
#include "Contracts/Ruleset.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <type_traits>

using namespace Duskvane;

namespace
{

// Runs the call and compares both the message and the parameter name of the error it throws.
// Returning normally counts as a failure. An exception that is not an Error passes through this
// catch and fails the test in the framework instead, so the template argument is part of the
// check.
template <typename Error>
void ExpectError(const std::function<void()>& call, const std::string& message, const std::string& param)
{
    try
    {
        call();
        ADD_FAILURE() << "expected an error \"" << message << "\"";
    }
    catch (const Error& e)
    {
        EXPECT_EQ(message, e.what());
        EXPECT_EQ(param, e.ParamName());
    }
}

// The catalogue holds thirteen types, 0 to 12, so 13 is the first value past its end and catches a
// bound that is off by one, while 255 is the largest value a byte can hold.
constexpr EntityType Uncatalogued = static_cast<EntityType>(13);
constexpr EntityType LastByte = static_cast<EntityType>(255);
// Lies below every type value, so comparing it with a producer index from 0 to 12 never matches.
constexpr int NoProducer = -1;

// Holds addresses because a Ruleset cannot be copied and the tests compare identity. Taking an
// address reads nothing from the object, so the array does not depend on which static is
// initialised first.
const Ruleset* const AllRulesets[] = {&Ruleset::R2, &Ruleset::V3, &Ruleset::V3Lite};

} // namespace

// --- Lookup by id ----------------------------------------------------------------------------

TEST(Ruleset, LookupByIdGivesTheSharedRuleSets)
{
    // ASSERT rather than EXPECT: the lines below index the list, and a shorter one would be read
    // past its end if the test went on.
    ASSERT_EQ(3u, Ruleset::KnownIds.size());
    EXPECT_EQ("r2", Ruleset::KnownIds[0]);
    EXPECT_EQ("v3", Ruleset::KnownIds[1]);
    EXPECT_EQ("v3-lite", Ruleset::KnownIds[2]);

    for (const Ruleset* rules : AllRulesets)
    {
        SCOPED_TRACE(std::string(rules->Id()));
        // Compares addresses, so a lookup that returned an equal but separate object would fail.
        EXPECT_EQ(rules, &Ruleset::ForId(rules->Id()));
        const Ruleset* found = nullptr;
        EXPECT_TRUE(Ruleset::TryGet(std::string(rules->Id()), found));
        EXPECT_EQ(rules, found);
    }
    // Shared, never copied: identity is how a battle knows it runs the shared r2 rules.
    EXPECT_FALSE(std::is_copy_constructible_v<Ruleset>);
    EXPECT_FALSE(std::is_copy_assignable_v<Ruleset>);
}

TEST(Ruleset, UnknownIdsAreRefused)
{
    // Ids match exactly: a change of case, a trailing space or an underscore in place of the
    // hyphen is enough to miss.
    for (const char* id : {"V3", "", "r2 ", "v3_lite", "R2"})
    {
        SCOPED_TRACE(id);
        // Points at a real rule set beforehand, so the null check proves that a failed lookup
        // clears the pointer instead of leaving the old one usable.
        const Ruleset* found = &Ruleset::R2;
        EXPECT_FALSE(Ruleset::TryGet(id, found));
        EXPECT_EQ(nullptr, found);
        // The message quotes the id unchanged, so the trailing space of "r2 " stays visible
        // between the quotes, and it lists the known ids in the order of KnownIds.
        ExpectError<ArgumentError>([id] { Ruleset::ForId(id); },
                                   std::string("unknown ruleset \"") + id + "\" (expected r2, v3, v3-lite)",
                                   "id");
    }
}

TEST(Ruleset, TryParseBuildModeIsExact)
{
    // Begins with the opposite mode, so each of the two successful parses has to change the
    // variable to pass.
    BuildMode mode = BuildMode::Range;
    EXPECT_TRUE(Ruleset::TryParseBuildMode("builder", mode));
    EXPECT_EQ(BuildMode::Builder, mode);
    EXPECT_TRUE(Ruleset::TryParseBuildMode("range", mode));
    EXPECT_EQ(BuildMode::Range, mode);
    for (const char* text : {"Builder", "RANGE", "", " builder", "range\n"})
    {
        SCOPED_TRACE(text);
        // Reset in every round because a refusal writes Range; without this, the Range left by one
        // text would hide a later call that wrote nothing.
        mode = BuildMode::Builder;
        EXPECT_FALSE(Ruleset::TryParseBuildMode(text, mode));
        EXPECT_EQ(BuildMode::Range, mode);
    }
}

// --- Scalar properties -----------------------------------------------------------------------

TEST(Ruleset, ScalarPropertiesOfEachRuleSet)
{
    // One row per rule set. The feature switches move in two groups, so two flags stand for
    // sixteen queries: r2 has neither group, v3 has both and v3-lite has Movement alone. A switch
    // that breaks away from its group needs a column of its own.
    struct Expected
    {
        const Ruleset* Rules;
        const char* Id;
        const char* DisplayName;
        int32_t StartAlloy, Timeout, UnitCap, StructureCap, Queue, DerrickIncome, HighGroundBonus, PathBudget,
            GroupJoinCap, RepairPermille;
        DamageModel Damage;
        BuildMode Player, Opponent;
        // HighGround, Producers, Rally, SharedGroupPaths, CachedRouteBaseline, RepairAndStop
        bool Movement;
        // StructureWeapons, Artillery, Guard, Veterancy, Objectives, Derricks, FiniteFields,
        // TimeoutIsDraw, CommandStars, Powers
        bool Full;
    };
    // v3-lite repeats the v3 numbers apart from a derrick income of 0, and also differs in using
    // pairwise damage and a Range opponent.
    const Expected table[] = {
        {&Ruleset::R2, "r2", "R2", 160000, 9600, 12, 4, 3, 0, 0, 0, 0, 0, DamageModel::R2Pairwise,
         BuildMode::Range, BuildMode::Range, false, false},
        {&Ruleset::V3, "v3", "v3", 300000, 24000, 30, 16, 5, 75, 250, 2500, 200, 20, DamageModel::Matrix,
         BuildMode::Builder, BuildMode::Builder, true, true},
        {&Ruleset::V3Lite, "v3-lite", "v3-lite", 300000, 24000, 30, 16, 5, 0, 250, 2500, 200, 20,
         DamageModel::R2Pairwise, BuildMode::Builder, BuildMode::Range, true, false},
    };
    for (const Expected& want : table)
    {
        const Ruleset& r = *want.Rules;
        SCOPED_TRACE(want.Id);
        EXPECT_EQ(want.Id, r.Id());
        EXPECT_EQ(want.DisplayName, r.DisplayName());
        EXPECT_EQ(want.StartAlloy, r.StartAlloyMilli());
        EXPECT_EQ(want.Timeout, r.MatchTimeoutTicks());
        EXPECT_EQ(want.UnitCap, r.UnitCapPerSide());
        EXPECT_EQ(want.StructureCap, r.StructureCapPerSide());
        EXPECT_EQ(want.Queue, r.ProductionQueueMax());
        EXPECT_EQ(want.DerrickIncome, r.DerrickIncomeMilliPerTick());
        EXPECT_EQ(want.HighGroundBonus, r.HighGroundRangeBonusPermille());
        EXPECT_EQ(want.PathBudget, r.PathNodeBudgetPerTick());
        EXPECT_EQ(want.GroupJoinCap, r.GroupJoinNodeCap());
        EXPECT_EQ(want.RepairPermille, r.RepairPermilleMaxHpPerSecond());
        EXPECT_EQ(want.Damage, r.DamageModel());
        EXPECT_EQ(want.Player, r.PlayerBuildMode());
        EXPECT_EQ(want.Opponent, r.OpponentBuildMode());
        // One side in Builder mode is enough: v3-lite pairs a Builder player with a Range opponent
        // and still has builders, while r2 has Range on both sides and has none.
        EXPECT_EQ(want.Player == BuildMode::Builder || want.Opponent == BuildMode::Builder, r.HasBuilders());

        EXPECT_EQ(want.Movement, r.HighGround());
        EXPECT_EQ(want.Movement, r.Producers());
        EXPECT_EQ(want.Movement, r.Rally());
        EXPECT_EQ(want.Movement, r.SharedGroupPaths());
        EXPECT_EQ(want.Movement, r.CachedRouteBaseline());
        EXPECT_EQ(want.Movement, r.RepairAndStop());

        EXPECT_EQ(want.Full, r.StructureWeapons());
        EXPECT_EQ(want.Full, r.Artillery());
        EXPECT_EQ(want.Full, r.Guard());
        EXPECT_EQ(want.Full, r.Veterancy());
        EXPECT_EQ(want.Full, r.Objectives());
        EXPECT_EQ(want.Full, r.Derricks());
        EXPECT_EQ(want.Full, r.FiniteFields());
        EXPECT_EQ(want.Full, r.TimeoutIsDraw());
        EXPECT_EQ(want.Full, r.CommandStars());
        EXPECT_EQ(want.Full, r.Powers());
        EXPECT_FALSE(r.InfantryAndPower());

        // The same in every rule set.
        EXPECT_EQ(6000, r.BuildRangeMm());
        // Permille values: 1000 returns the whole cost before the start and 500 returns half of it
        // afterwards.
        EXPECT_EQ(1000, r.RefundBeforeStartPermille());
        EXPECT_EQ(500, r.RefundAfterStartPermille());
        EXPECT_EQ(500, r.ConstructionCancelRefundPermille());
        EXPECT_EQ(10, r.AiDecisionPeriodTicks());
        EXPECT_EQ(500, r.LancerVsSkimmerPermille());
        EXPECT_EQ(1500, r.SkimmerVsLancerPermille());
        EXPECT_EQ(600, r.BulwarkFrontalNonPiercingPermille());
        EXPECT_EQ(707, r.BulwarkFrontalHalfArcCosPermille());
    }
}

// --- Entity types ----------------------------------------------------------------------------

TEST(Ruleset, R2DefinesOnlyTheFirstSixTypes)
{
    const Ruleset& r2 = Ruleset::R2;
    // Relies on the order of the enumeration: values 0 to 5 are Skimmer, Bulwark, Lancer, Core,
    // Foundry and Extractor. Inserting a type among them would shift what r2 is expected to
    // define.
    for (int32_t t = 0; t < Catalog::TypeCount; ++t)
    {
        const auto type = static_cast<EntityType>(t);
        SCOPED_TRACE(ToString(type));
        EXPECT_EQ(t < 6, r2.Defines(type));
        EXPECT_EQ(t < 6 && Catalog::IsUnit(type), r2.DefinesUnit(type));
        EXPECT_EQ(t < 6 && Catalog::IsStructure(type), r2.DefinesStructure(type));
        EXPECT_EQ(r2.DefinesUnit(type), r2.AllowsStartUnit(type));
    }

    // The first rule set runs on the base balance.
    for (const EntityType unit : {EntityType::Skimmer, EntityType::Bulwark, EntityType::Lancer})
    {
        EXPECT_EQ(Balance::Unit(unit), r2.Unit(unit));
    }
    for (const EntityType structure : {EntityType::Core, EntityType::Foundry, EntityType::Extractor})
    {
        EXPECT_EQ(Balance::Structure(structure), r2.Structure(structure));
    }
    EXPECT_EQ(50, r2.IncomeMilliPerTick(EntityType::Core));
    EXPECT_EQ(0, r2.IncomeMilliPerTick(EntityType::Foundry));
    EXPECT_EQ(100, r2.IncomeMilliPerTick(EntityType::Extractor));

    // A type the rule set leaves out: catalogued, yet absent here.
    EXPECT_FALSE(r2.Weapon(EntityType::Wright).IsArmed());
    // An absent type gets the default, unarmed weapon and no error, so weapon and income can be
    // asked for without checking Defines first. Unit, Structure and MaxHealthMilli throw instead.
    EXPECT_EQ(WeaponDef(), r2.Weapon(EntityType::Wright));
    EXPECT_EQ(0, r2.IncomeMilliPerTick(EntityType::Wright));
    ExpectError<ArgumentOutOfRangeError>([] { Ruleset::R2.Unit(EntityType::Wright); },
                                         "not a unit type of ruleset r2", "type");
    ExpectError<ArgumentOutOfRangeError>([] { Ruleset::R2.Structure(EntityType::Battery); },
                                         "not a structure type of ruleset r2", "type");
    // Howler is a unit, yet the message speaks of a structure type: once r2 does not define it as
    // a unit, the health lookup ends in the structure error.
    ExpectError<ArgumentOutOfRangeError>([] { Ruleset::R2.MaxHealthMilli(EntityType::Howler); },
                                         "not a structure type of ruleset r2", "type");
}

TEST(Ruleset, V3AndV3LiteDefineAllThirteenTypes)
{
    struct StructureRow
    {
        EntityType Type;
        StructureStats Stats;
        int32_t Income;
    };
    // Foundry and Extractor differ from the base balance here.
    const StructureRow structures[] = {
        {EntityType::Core, {1500000, 3, 0, 0, 1}, 50},
        {EntityType::Foundry, {400000, 3, 80000, 240, 2}, 0},
        {EntityType::Extractor, {220000, 2, 60000, 160, 8}, 100},
        {EntityType::Battery, {450000, 2, 70000, 200, 6}, 0},
        {EntityType::Dynamo, {250000, 2, 50000, 160, 4}, 0},
        {EntityType::Muster, {350000, 3, 60000, 200, 1}, 0},
    };
    for (const Ruleset* rules : {&Ruleset::V3, &Ruleset::V3Lite})
    {
        const Ruleset& r = *rules;
        SCOPED_TRACE(std::string(r.Id()));
        for (int32_t t = 0; t < Catalog::TypeCount; ++t)
        {
            const auto type = static_cast<EntityType>(t);
            EXPECT_TRUE(r.Defines(type)) << ToString(type);
            if (Catalog::IsUnit(type))
            {
                // Units keep the base balance in both rule sets, so they are compared with Balance
                // directly; structures need the literal rows above.
                EXPECT_EQ(Balance::Unit(type), r.Unit(type)) << ToString(type);
                EXPECT_EQ(Balance::Unit(type).MaxHealthMilli, r.MaxHealthMilli(type));
                EXPECT_EQ(0, r.IncomeMilliPerTick(type));
            }
        }
        for (const StructureRow& row : structures)
        {
            SCOPED_TRACE(ToString(row.Type));
            EXPECT_EQ(row.Stats, r.Structure(row.Type));
            // MaxHealthMilli serves both families, and must give the same health as the full stats
            // of a unit or of a structure.
            EXPECT_EQ(row.Stats.MaxHealthMilli, r.MaxHealthMilli(row.Type));
            EXPECT_EQ(row.Income, r.IncomeMilliPerTick(row.Type));
        }
        // Both types used here are defined in these rule sets, so the errors come from asking the
        // accessor of the wrong family, not from a missing type.
        ExpectError<ArgumentOutOfRangeError>([&r] { r.Structure(EntityType::Skimmer); },
                                             "not a structure type of ruleset " + std::string(r.Id()),
                                             "type");
        ExpectError<ArgumentOutOfRangeError>([&r] { r.Unit(EntityType::Core); },
                                             "not a unit type of ruleset " + std::string(r.Id()), "type");
    }
}

TEST(Ruleset, ValuesBeyondTheCatalogueAreNotDefined)
{
    for (const Ruleset* rules : AllRulesets)
    {
        const Ruleset& r = *rules;
        SCOPED_TRACE(std::string(r.Id()));
        for (const EntityType type : {Uncatalogued, LastByte})
        {
            EXPECT_FALSE(r.Defines(type));
            EXPECT_FALSE(r.DefinesUnit(type));
            EXPECT_FALSE(r.DefinesStructure(type));
            EXPECT_FALSE(r.AllowsStartUnit(type));
            EXPECT_FALSE(r.Weapon(type).IsArmed());
            EXPECT_EQ(0, r.IncomeMilliPerTick(type));
            EXPECT_FALSE(r.IsProducible(type));
            EXPECT_FALSE(r.IsBuildable(type));
            EXPECT_FALSE(r.ProducesUnits(type));
            EXPECT_FALSE(r.IsBuilder(type));
            // The unknown value is tried on each side of the relation, since either argument could
            // be used as an index.
            EXPECT_FALSE(r.Produces(type, EntityType::Skimmer));
            EXPECT_FALSE(r.Produces(EntityType::Skimmer, type));
            // Seeded with Muster so that the reset shows. A failed lookup writes Skimmer, which is
            // itself a real type, so a caller has to test the returned bool and not the output.
            EntityType producer = EntityType::Muster;
            EXPECT_FALSE(r.TryGetProducer(type, producer));
            EXPECT_EQ(EntityType::Skimmer, producer);
            ExpectError<ArgumentOutOfRangeError>([&r, type] { r.Unit(type); },
                                                 "not a unit type of ruleset " + std::string(r.Id()), "type");
            ExpectError<ArgumentOutOfRangeError>([&r, type] { r.MaxHealthMilli(type); },
                                                 "not a structure type of ruleset " + std::string(r.Id()),
                                                 "type");
        }
    }
}

TEST(Ruleset, WeaponsOfEachType)
{
    using W = WeaponClass;
    struct Row
    {
        EntityType Type;
        WeaponDef Weapon;
    };
    // Empty braces give the default WeaponDef, whose class is None. One table serves the three
    // rule sets because types that r2 lacks are swapped for that default below.
    const Row v3[] = {
        {EntityType::Skimmer, {W::Autocannon, 2000, 8000, 12, false, false, 0, 0, 0, 0}},
        {EntityType::Bulwark, {W::Cannon, 2500, 14000, 16, false, false, 0, 0, 0, 0}},
        {EntityType::Lancer, {W::Rail, 4500, 28000, 28, true, false, 0, 0, 0, 0}},
        {EntityType::Core, {}},
        {EntityType::Foundry, {}},
        {EntityType::Extractor, {}},
        {EntityType::Wright, {}},
        {EntityType::Howler, {W::Rockets, 9000, 30000, 70, false, true, 3000, 1250, 20, 26}},
        {EntityType::Battery, {W::Battery, 5000, 16000, 16, false, false, 0, 0, 0, 0}},
        {EntityType::Dynamo, {}},
        {EntityType::Muster, {}},
        {EntityType::Deckhands, {W::Rifles, 2500, 6000, 12, false, false, 0, 0, 0, 0}},
        {EntityType::Harpooners, {W::Harpoons, 3500, 18000, 30, true, false, 0, 0, 0, 0}},
    };
    for (const Ruleset* rules : AllRulesets)
    {
        const Ruleset& r = *rules;
        SCOPED_TRACE(std::string(r.Id()));
        for (const Row& row : v3)
        {
            SCOPED_TRACE(ToString(row.Type));
            // r2 knows only the first six types; the weapons it has are the same.
            const WeaponDef want = r.Defines(row.Type) ? row.Weapon : WeaponDef();
            const WeaponDef& got = r.Weapon(row.Type);
            EXPECT_EQ(want, got);
            // Being armed follows from the class alone: a weapon of class None is unarmed, and a
            // weapon of another class is armed.
            EXPECT_EQ(want.Class != W::None, got.IsArmed());
        }
    }
    // Eight classes counting None, the same number as the rows of the damage matrix tested further
    // down; a new class needs a row there too.
    EXPECT_EQ(8, WeaponDef::ClassCount);
}

// One producer per type is the whole input. The forward lookup, the pairwise relation and the
// roles of producer and builder are all worked out from that table, so they cannot drift apart
// unnoticed.
TEST(Ruleset, WhoProducesAndBuildsWhat)
{
    using E = EntityType;
    // Producer of each type by value, -1 for none.
    struct Expected
    {
        const Ruleset* Rules;
        int Producer[13];
    };
    const int core = static_cast<int>(E::Core);
    const int foundry = static_cast<int>(E::Foundry);
    const int wright = static_cast<int>(E::Wright);
    const int n = NoProducer;
    // Columns follow the type values. In r2 the Core raises Foundry and Extractor, while in v3 the
    // Wright does so and itself comes from the Core. v3-lite differs from v3 only in leaving
    // Howler and Battery without a producer.
    const Expected table[] = {
        //                Skimmer  Bulwark  Lancer   Core Foundry Extractor Wright Howler   Battery Dynamo
        //                Muster Deck Harp
        {&Ruleset::R2, {foundry, foundry, foundry, n, core, core, n, n, n, n, n, n, n}},
        {&Ruleset::V3, {foundry, foundry, foundry, n, wright, wright, core, foundry, wright, n, n, n, n}},
        {&Ruleset::V3Lite, {foundry, foundry, foundry, n, wright, wright, core, n, n, n, n, n, n}},
    };
    for (const Expected& want : table)
    {
        const Ruleset& r = *want.Rules;
        SCOPED_TRACE(std::string(r.Id()));
        // Filled during the first pass and checked in a second one, because a producer can come
        // before its product: in v3 the Core has value 3, but it is known to produce units only
        // once the Wright, value 6, has been read.
        bool producesUnits[13] = {};
        bool buildsStructures[13] = {};
        for (int t = 0; t < Catalog::TypeCount; ++t)
        {
            const auto type = static_cast<E>(t);
            SCOPED_TRACE(ToString(type));
            const int p = want.Producer[t];
            E producer = E::Muster;
            EXPECT_EQ(p >= 0, r.TryGetProducer(type, producer));
            // With p at -1 the lookup must fail and replace Muster by Skimmer; with a producer it
            // must write that type.
            EXPECT_EQ(p >= 0 ? static_cast<E>(p) : E::Skimmer, producer);
            EXPECT_EQ(p >= 0 && Catalog::IsUnit(type), r.IsProducible(type));
            EXPECT_EQ(p >= 0 && Catalog::IsStructure(type), r.IsBuildable(type));
            // Tries the thirteen possible producers, so a second producer for the same type fails
            // as well as a missing one. Where p is -1, each answer must be false.
            for (int q = 0; q < Catalog::TypeCount; ++q)
            {
                EXPECT_EQ(q == p, r.Produces(static_cast<E>(q), type)) << "producer " << q;
            }
            if (p >= 0 && Catalog::IsUnit(type))
            {
                producesUnits[p] = true;
            }
            // A builder must itself be a unit. The v3 Wright raising a Foundry counts, but the r2
            // Core raising the same Foundry does not, since the Core is a structure.
            if (p >= 0 && Catalog::IsStructure(type) && Catalog::IsUnit(static_cast<E>(p)))
            {
                buildsStructures[p] = true;
            }
        }
        for (int t = 0; t < Catalog::TypeCount; ++t)
        {
            const auto type = static_cast<E>(t);
            EXPECT_EQ(producesUnits[t], r.ProducesUnits(type)) << ToString(type);
            EXPECT_EQ(buildsStructures[t], r.IsBuilder(type)) << ToString(type);
        }
    }

    // The relations spelled out: the r2 Core raises structures yet is no builder; the four
    // types of the switched-off mechanics are defined but can be neither produced nor built.
    EXPECT_TRUE(Ruleset::R2.Produces(E::Core, E::Foundry));
    EXPECT_FALSE(Ruleset::R2.IsBuilder(E::Core));
    EXPECT_FALSE(Ruleset::R2.ProducesUnits(E::Core));
    EXPECT_TRUE(Ruleset::V3.ProducesUnits(E::Core));
    EXPECT_TRUE(Ruleset::V3.IsBuilder(E::Wright));
    EXPECT_FALSE(Ruleset::V3.ProducesUnits(E::Muster));
    EXPECT_FALSE(Ruleset::V3.IsProducible(E::Deckhands));
    EXPECT_FALSE(Ruleset::V3.IsBuildable(E::Dynamo));
    EXPECT_TRUE(Ruleset::V3.Defines(E::Deckhands));
    // v3-lite defines Howler and Battery with stats and weapons, but nothing there makes them, so
    // Defines alone does not tell whether a type can be obtained.
    EXPECT_FALSE(Ruleset::V3Lite.IsProducible(E::Howler));
    EXPECT_FALSE(Ruleset::V3Lite.IsBuildable(E::Battery));
    EXPECT_TRUE(Ruleset::V3Lite.IsBuilder(E::Wright));
}

// --- Damage matrix ---------------------------------------------------------------------------

TEST(Ruleset, DamageMatrixAndItsEdges)
{
    //                       Light  Heavy  Infantry  Structure
    const int32_t v3[8][4] = {{1000, 1000, 1000, 1000}, // None
                              {1250, 600, 1250, 400},   // Autocannon
                              {1000, 1000, 500, 1000},  // Cannon
                              {500, 1250, 250, 1250},   // Rail
                              {750, 500, 1500, 1500},   // Rockets
                              {1000, 1000, 1000, 0},    // Battery
                              {750, 250, 1250, 250},    // Rifles
                              {750, 1500, 300, 750}};   // Harpoons
    for (const Ruleset* rules : AllRulesets)
    {
        const Ruleset& r = *rules;
        SCOPED_TRACE(std::string(r.Id()));
        // Only r2 is flat at 1000. v3-lite carries the full v3 matrix even though its DamageModel
        // is R2Pairwise, so the matrix values do not reveal which model is in use.
        const bool r2 = rules == &Ruleset::R2;
        for (int w = 0; w < 8; ++w)
        {
            for (int a = 0; a < 4; ++a)
            {
                EXPECT_EQ(r2 ? 1000 : v3[w][a],
                          r.DamageMatrixPermille(static_cast<WeaponClass>(w), static_cast<ArmourClass>(a)))
                    << "weapon " << w << " armour " << a;
            }
        }
        // Values beyond either enumeration take the neutral 1000, never a neighbouring entry.
        for (const int w : {8, 255})
        {
            EXPECT_EQ(1000, r.DamageMatrixPermille(static_cast<WeaponClass>(w), ArmourClass::Light));
        }
        // Both ends of the table matter. In a flat array four wide, Battery (5) with armour 4
        // would land on 5 * 4 + 4 = 24, the Rifles entry of 750 against Light, and Harpoons (7) on
        // index 32, one past the last entry.
        for (const int a : {4, 255})
        {
            EXPECT_EQ(1000, r.DamageMatrixPermille(WeaponClass::Battery, static_cast<ArmourClass>(a)));
            EXPECT_EQ(1000, r.DamageMatrixPermille(WeaponClass::Harpoons, static_cast<ArmourClass>(a)));
        }
    }
    // Zero is a real entry, distinct from the neutral 1000, so a lookup must not treat it as a
    // missing value.
    EXPECT_EQ(0, Ruleset::V3.DamageMatrixPermille(WeaponClass::Battery, ArmourClass::Structure));
}

// --- Command powers --------------------------------------------------------------------------

TEST(CommandPowers, ByPower)
{
    struct Row
    {
        PowerKind Power;
        bool IsPower;
        int32_t Stars, Cooldown, FirstReady;
    };
    // Values that name no power behave like None. Their star requirement is 0, which a check on
    // stars alone would let through, so IsPower has to be asked first. FieldRepair is ready from
    // tick 0 but needs two stars; Barrage needs one star but waits until tick 2400.
    const Row table[] = {
        {PowerKind::None, false, 0, 0, 0},
        {PowerKind::Barrage, true, 1, 3000, 2400},
        {PowerKind::FieldRepair, true, 2, 2400, 0},
        {static_cast<PowerKind>(3), false, 0, 0, 0},
        {static_cast<PowerKind>(255), false, 0, 0, 0},
    };
    for (const Row& row : table)
    {
        SCOPED_TRACE(static_cast<int>(row.Power));
        EXPECT_EQ(row.IsPower, CommandPowers::IsPower(row.Power));
        EXPECT_EQ(row.Stars, CommandPowers::StarsRequired(row.Power));
        EXPECT_EQ(row.Cooldown, CommandPowers::CooldownTicks(row.Power));
        EXPECT_EQ(row.FirstReady, CommandPowers::FirstReadyTick(row.Power));
    }
    // Ties the named constants to the lookup, so that changing one without the other fails.
    EXPECT_EQ(CommandPowers::BarrageStars, CommandPowers::StarsRequired(PowerKind::Barrage));
    EXPECT_EQ(CommandPowers::FieldRepairStars, CommandPowers::StarsRequired(PowerKind::FieldRepair));
    EXPECT_EQ(WeaponClass::Rockets, CommandPowers::BarrageWeaponClass);
}

// The second star comes at exactly 600000: 599999 still gives 1. Negative input stays at the
// starting star and INT_MAX gives no more than 2, so the result keeps between 1 and 2 at both
// extremes.
TEST(CommandPowers, StarsForXpSwitchesAtTheSecondStar)
{
    EXPECT_EQ(1, CommandPowers::StarsForXp(INT_MIN));
    EXPECT_EQ(1, CommandPowers::StarsForXp(0));
    EXPECT_EQ(1, CommandPowers::StarsForXp(599999));
    EXPECT_EQ(2, CommandPowers::StarsForXp(600000));
    EXPECT_EQ(2, CommandPowers::StarsForXp(INT_MAX));
    EXPECT_EQ(1, CommandPowers::StartStars);
}
