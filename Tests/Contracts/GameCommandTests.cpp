/*
 * Pins how commands are made, checked, read and copied. A GameCommand is built by a factory for
 * its action or by a constructor for powers, is shared as a pointer to const, and doesn't change
 * afterwards; a new target tick gives a new command. The checks run in a fixed order, id,
 * sequence, then tick, and a table of all the ways to build one runs the same cases through each.
 * Unit ids are sorted and freed of duplicates on the way in, and commands derived from one another
 * share that array.
 */
#include "Contracts/Errors.h"
#include "Contracts/GameCommand.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

using namespace Duskvane;

namespace
{

using Factory = std::function<std::shared_ptr<const GameCommand>(std::optional<std::string> id,
                                                                 int32_t sequence, int32_t tick)>;

// Out of order on purpose. It has static storage, so the lambdas below can use it without
// capturing it.
const std::vector<int32_t> SomeUnits = {4, 2};

// Every way a command can be made, so each check is proven for all of them.
const std::vector<std::pair<const char*, Factory>>& AllFactories()
{
    // Built once, on the first call, and returned by reference afterwards. A new factory or
    // overload should get an entry here, or the shared checks won't cover it.
    static const std::vector<std::pair<const char*, Factory>> factories = {
        {"Move",
         [](std::optional<std::string> id, int32_t s, int32_t t) {
             return GameCommand::Move(std::move(id), Issuer::Player, s, t, SomeUnits, {1, 2});
         }},
        {"Attack", [](std::optional<std::string> id, int32_t s, int32_t t)
         { return GameCommand::Attack(std::move(id), Issuer::Player, s, t, SomeUnits, 9); }},
        {"Build",
         [](std::optional<std::string> id, int32_t s, int32_t t) {
             return GameCommand::Build(std::move(id), Issuer::Player, s, t, EntityType::Foundry, {3, 4});
         }},
        {"BuildWithBuilder",
         [](std::optional<std::string> id, int32_t s, int32_t t) {
             // The overload with a trailing builder id is listed on its own, because it could skip
             // a check that the shorter one makes.
             return GameCommand::Build(std::move(id), Issuer::Player, s, t, EntityType::Foundry, {3, 4}, 6);
         }},
        {"Repair", [](std::optional<std::string> id, int32_t s, int32_t t)
         { return GameCommand::Repair(std::move(id), Issuer::Player, s, t, SomeUnits, 9); }},
        {"Stop", [](std::optional<std::string> id, int32_t s, int32_t t)
         { return GameCommand::Stop(std::move(id), Issuer::Player, s, t, SomeUnits); }},
        {"Produce", [](std::optional<std::string> id, int32_t s, int32_t t)
         { return GameCommand::Produce(std::move(id), Issuer::Player, s, t, 5, EntityType::Lancer); }},
        {"SetRally",
         [](std::optional<std::string> id, int32_t s, int32_t t) {
             return GameCommand::SetRally(std::move(id), Issuer::Player, s, t, 5, {7, 8});
         }},
        {"CancelProduction", [](std::optional<std::string> id, int32_t s, int32_t t)
         { return GameCommand::CancelProduction(std::move(id), Issuer::Player, s, t, 11); }},
        {"CancelConstruction", [](std::optional<std::string> id, int32_t s, int32_t t)
         { return GameCommand::CancelConstruction(std::move(id), Issuer::Player, s, t, 11); }},
        {"UsePower",
         [](std::optional<std::string> id, int32_t s, int32_t t) {
             return GameCommand::UsePower(std::move(id), Issuer::Player, s, t, PowerKind::Barrage, {7, 8});
         }},
        {"Constructor",
         [](std::optional<std::string> id, int32_t s, int32_t t)
         {
             // Goes round the factories to the public constructor. LogicalPoint is spelled out
             // because make_shared can't deduce a type from a braced list.
             return std::make_shared<const GameCommand>(std::move(id), Issuer::Player, s, t,
                                                        PowerKind::Barrage, LogicalPoint(7, 8));
         }},
    };
    return factories;
}

// Repeats a whole string, since the std::string fill constructor takes a single char and the units
// here are up to four bytes long.
std::string Repeat(const std::string& unit, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
    {
        text += unit;
    }
    return text;
}

// Which error, on which parameter; an empty message means any message.
struct ExpectedError
{
    // A pointer because std::type_info can't be copied; the objects that typeid refers to live as
    // long as the program.
    const std::type_info* Type = nullptr;
    std::string Param;
    std::string Message;
};

// Catches by the base class but compares the exact type, so a plain ArgumentError doesn't pass
// where ArgumentOutOfRangeError is expected, nor the other way round.
void ExpectRaises(const std::function<void()>& action, const ExpectedError& expected,
                  const std::string& context)
{
    try
    {
        action();
        ADD_FAILURE() << context << ": nothing was raised";
    }
    catch (const ArgumentError& e)
    {
        // typeid on a reference to a polymorphic object gives the type that was actually thrown,
        // not ArgumentError.
        EXPECT_EQ(*expected.Type, typeid(e)) << context << ": raised " << typeid(e).name();
        EXPECT_EQ(expected.Param, e.ParamName()) << context;
        if (!expected.Message.empty())
        {
            EXPECT_EQ(expected.Message, e.what()) << context;
        }
    }
}

} // namespace

// Runs 15 cases through 12 ways of making a command. Rows with several bad values prove the order:
// an empty id with sequence -1 and tick -1 must report the id, and a good id with both numbers
// negative must report the sequence.
TEST(GameCommand, EveryFactoryChecksIdThenSequenceThenTargetTick)
{
    const ExpectedError idError{&typeid(ArgumentError), "id", "command id must be 1..128 chars"};
    const ExpectedError sequenceError{&typeid(ArgumentOutOfRangeError), "sequence", ""};
    const ExpectedError tickError{&typeid(ArgumentOutOfRangeError), "targetTick", ""};
    struct Case
    {
        const char* Name;
        std::optional<std::string> Id; // absent: no id at all
        int32_t Sequence;
        int32_t Tick;
        // Points to one of the three expectations above, which outlive the table.
        const ExpectedError* Error; // null: accepted
    };
    // The length limit counts UTF-16 units, not bytes or characters. 128 two-byte characters take
    // 256 bytes yet pass as 128 units; 64 supplementary characters count two each and also make
    // 128; 127 letters and one such character make 129 and are refused. The lowest tick is written
    // as a subtraction because 2147483648 doesn't fit an int before the minus sign is applied.
    const Case cases[] = {
        {"128 ASCII characters", Repeat("a", 128), 0, 0, nullptr},
        {"128 two-byte characters", Repeat("\xC3\xA9", 128), 0, 0, nullptr},
        {"64 supplementary characters", Repeat("\xF0\x9F\x98\x80", 64), 0, 0, nullptr},
        {"one character", "p", 2147483647, 2147483647, nullptr},
        {"empty id", "", 0, 0, &idError},
        {"absent id", std::nullopt, 0, 0, &idError},
        {"absent id before a negative sequence", std::nullopt, -1, -1, &idError},
        {"129 ASCII characters", Repeat("a", 129), 0, 0, &idError},
        {"129 two-byte characters", Repeat("\xC3\xA9", 129), 0, 0, &idError},
        {"127 characters and a surrogate pair", Repeat("a", 127) + "\xF0\x9F\x98\x80", 0, 0, &idError},
        {"empty id before a negative sequence", "", -1, -1, &idError},
        {"negative sequence", "p-1", -1, 0, &sequenceError},
        {"negative sequence before negative tick", "p-1", -1, -1, &sequenceError},
        {"negative target tick", "p-1", 0, -1, &tickError},
        {"lowest target tick", "p-1", 0, -2147483647 - 1, &tickError},
    };
    for (const auto& entry : AllFactories())
    {
        const char* factoryName = entry.first;
        const Factory& factory = entry.second;
        for (const Case& c : cases)
        {
            const std::string context = std::string(factoryName) + ", " + c.Name;
            if (c.Error == nullptr)
            {
                std::shared_ptr<const GameCommand> command;
                // Stops the test on an exception, since command would still be null and the lines
                // below read through it.
                ASSERT_NO_THROW(command = factory(c.Id, c.Sequence, c.Tick)) << context;
                EXPECT_EQ(c.Id, command->Id()) << context;
                EXPECT_EQ(c.Sequence, command->Sequence()) << context;
                EXPECT_EQ(c.Tick, command->TargetTick()) << context;
            }
            else
            {
                ExpectRaises([&] { factory(c.Id, c.Sequence, c.Tick); }, *c.Error, context);
            }
        }
    }
}

TEST(GameCommand, IdThatIsNotUtf8IsRefused)
{
    const ExpectedError idError{&typeid(ArgumentError), "id", ""};
    // Three kinds of bad UTF-8: a byte that never occurs in it, a lead byte without its
    // continuation, and an encoded surrogate half. The id is short enough each time, so only the
    // encoding can be the cause.
    for (const std::string& id : {std::string("p-\xFF"), std::string("\xC3"), std::string("\xED\xA0\x80")})
    {
        ExpectRaises([&] { GameCommand::Stop(id, Issuer::Player, 0, 0, SomeUnits); }, idError, "bad UTF-8");
    }
}

// Each command is read out in full, so a factory that also filled an operand belonging to another
// action would fail.
TEST(GameCommand, FactoriesSetTheirActionAndOnlyTheirOperands)
{
    // A snapshot of the action and every operand getter. The defaulted comparison covers all the
    // fields, so one added here is compared without further work.
    struct Fields
    {
        CommandAction Action;
        std::vector<int32_t> Units;
        LogicalPoint Destination;
        int32_t TargetId;
        EntityType Structure;
        GridCell Cell;
        int32_t FoundryId;
        EntityType UnitType;
        int32_t ReservationId;
        int32_t BuilderId;
        PowerKind Power;
        bool operator==(const Fields&) const = default;
    };
    const auto read = [](const GameCommand& c)
    {
        return Fields{c.Action(),        c.CopyUnitIds(), c.Destination(), c.TargetId(),
                      c.Structure(),     c.Cell(),        c.FoundryId(),   c.UnitType(),
                      c.ReservationId(), c.BuilderId(),   c.Power()};
    };
    using CA = CommandAction;
    using ET = EntityType;
    // Unsorted and with 4 twice, so every command that takes units must show the sorted, distinct
    // {2, 4}.
    const std::vector<int32_t> units = {4, 2, 4};
    const std::vector<int32_t> sorted = {2, 4};
    // Operands an action doesn't use stay at 0, empty, Skimmer or None, so a Skimmer in Structure
    // or UnitType may simply mean not set and has to be read together with the action. Some fields
    // are shared: SetRally and UsePower keep their point in Destination, both cancels use
    // ReservationId and leave TargetId at 0, and Attack and Repair both use TargetId.
    const std::pair<std::shared_ptr<const GameCommand>, Fields> cases[] = {
        {GameCommand::Move("m", Issuer::Player, 1, 2, units, {-5, 6}),
         {CA::Move, sorted, {-5, 6}, 0, ET::Skimmer, {}, 0, ET::Skimmer, 0, 0, PowerKind::None}},
        {GameCommand::Attack("a", Issuer::Player, 1, 2, units, 9),
         {CA::Attack, sorted, {}, 9, ET::Skimmer, {}, 0, ET::Skimmer, 0, 0, PowerKind::None}},
        {GameCommand::Build("b", Issuer::Player, 1, 2, ET::Extractor, {3, 4}),
         {CA::Build, {}, {}, 0, ET::Extractor, {3, 4}, 0, ET::Skimmer, 0, 0, PowerKind::None}},
        {GameCommand::Build("b", Issuer::Player, 1, 2, ET::Battery, {3, 4}, 6),
         {CA::Build, {}, {}, 0, ET::Battery, {3, 4}, 0, ET::Skimmer, 0, 6, PowerKind::None}},
        {GameCommand::Repair("r", Issuer::Player, 1, 2, units, 9),
         {CA::Repair, sorted, {}, 9, ET::Skimmer, {}, 0, ET::Skimmer, 0, 0, PowerKind::None}},
        {GameCommand::Stop("s", Issuer::Player, 1, 2, units),
         {CA::Stop, sorted, {}, 0, ET::Skimmer, {}, 0, ET::Skimmer, 0, 0, PowerKind::None}},
        {GameCommand::Produce("p", Issuer::Player, 1, 2, 5, ET::Lancer),
         {CA::Produce, {}, {}, 0, ET::Skimmer, {}, 5, ET::Lancer, 0, 0, PowerKind::None}},
        {GameCommand::SetRally("y", Issuer::Player, 1, 2, 5, {7, 8}),
         {CA::SetRally, {}, {7, 8}, 0, ET::Skimmer, {}, 5, ET::Skimmer, 0, 0, PowerKind::None}},
        {GameCommand::CancelProduction("cp", Issuer::Player, 1, 2, 11),
         {CA::CancelProduction, {}, {}, 0, ET::Skimmer, {}, 0, ET::Skimmer, 11, 0, PowerKind::None}},
        {GameCommand::CancelConstruction("cc", Issuer::Player, 1, 2, 12),
         {CA::CancelConstruction, {}, {}, 0, ET::Skimmer, {}, 0, ET::Skimmer, 12, 0, PowerKind::None}},
        {GameCommand::UsePower("u", Issuer::Player, 1, 2, PowerKind::FieldRepair, {7, 8}),
         {CA::UsePower, {}, {7, 8}, 0, ET::Skimmer, {}, 0, ET::Skimmer, 0, 0, PowerKind::FieldRepair}},
    };
    for (const auto& [command, expected] : cases)
    {
        EXPECT_TRUE(expected == read(*command)) << command->ToString();
        EXPECT_EQ(Issuer::Player, command->Issuer());
        EXPECT_EQ(1, command->Sequence());
        EXPECT_EQ(2, command->TargetTick());
        // Two names for one value, which must agree even for actions that set neither.
        EXPECT_EQ(command->FoundryId(), command->ProducerId());
    }
    // The second constructor builds what the UsePower factory builds.
    const GameCommand direct("u", Issuer::Player, 1, 2, PowerKind::FieldRepair, LogicalPoint(7, 8));
    // Compares the operands and the action only; read doesn't include id, issuer, sequence or
    // tick.
    EXPECT_TRUE(read(direct) ==
                read(*GameCommand::UsePower("u", Issuer::Player, 1, 2, PowerKind::FieldRepair, {7, 8})));
}

TEST(GameCommand, UnitIdsAreASortedDistinctCopy)
{
    // Seven ids with 7 and 3 repeated leave five. Zero and negative ids are kept, as the command
    // only sorts and removes duplicates and doesn't judge them.
    std::vector<int32_t> ids = {7, 3, 7, 5, 0, -4, 3};
    const auto command = GameCommand::Move("p-1", Issuer::Player, 1, 0, ids, {});
    EXPECT_EQ((std::vector<int32_t>{-4, 0, 3, 5, 7}), command->CopyUnitIds());
    EXPECT_EQ(5, command->UnitCount());
    EXPECT_EQ(-4, command->GetUnitId(0));
    EXPECT_EQ(7, command->GetUnitId(4));

    // Neither the caller's array nor a copy handed out reaches back into the command.
    ids[0] = 100;
    auto copy = command->CopyUnitIds();
    copy[0] = 200;
    EXPECT_EQ(-4, command->GetUnitId(0));
    // The caller's vector shows only the change made here and keeps its order and duplicates, so
    // the sorting was done on a copy.
    EXPECT_EQ((std::vector<int32_t>{100, 3, 7, 5, 0, -4, 3}), ids);

    // With five ids the valid indices are 0 to 4; 5 is the first one past the end.
    for (const int32_t index : {-1, 5, 2147483647})
    {
        ExpectRaises([&] { command->GetUnitId(index); }, {&typeid(ArgumentOutOfRangeError), "index", ""},
                     "GetUnitId " + std::to_string(index));
    }
}

TEST(GameCommand, NoUnitIdsShareTheOneEmptyArray)
{
    // An empty input gives a pointer to an empty array, never null, so readers need no null check.
    const auto empty = GameCommand::CopyDistinct({});
    ASSERT_NE(nullptr, empty);
    EXPECT_TRUE(empty->empty());
    // Same address both times: empty inputs share one array instead of allocating a new one for
    // each command.
    EXPECT_EQ(empty.get(), GameCommand::CopyDistinct(std::vector<int32_t>{}).get());

    const auto move = GameCommand::Move("p-1", Issuer::Player, 1, 0, {}, {10, 10});
    EXPECT_EQ(0, move->UnitCount());
    EXPECT_TRUE(move->CopyUnitIds().empty());
    const auto one = GameCommand::CopyDistinct(std::vector<int32_t>{9, 9, 9});
    EXPECT_EQ((std::vector<int32_t>{9}), *one);
}

// An issuer has three values but a side only two, so commands from Test act for the player.
TEST(GameCommand, ActingSideIsOpponentOnlyForTheOpponent)
{
    EXPECT_EQ(Side::Player, GameCommand::Stop("p-1", Issuer::Player, 0, 0, SomeUnits)->ActingSide());
    EXPECT_EQ(Side::Opponent, GameCommand::Stop("ai-1", Issuer::Opponent, 0, 0, SomeUnits)->ActingSide());
    EXPECT_EQ(Side::Player, GameCommand::Stop("t-1", Issuer::Test, 0, 0, SomeUnits)->ActingSide());
}

TEST(GameCommand, WithTargetTickMakesANewCommandSharingTheUnitIds)
{
    const auto move = GameCommand::Move("p-3", Issuer::Test, 4, 10, std::vector<int32_t>{8, 1}, {100, 200});
    const auto later = move->WithTargetTick(120);
    ASSERT_NE(move.get(), later.get());
    EXPECT_EQ(10, move->TargetTick());
    EXPECT_EQ(120, later->TargetTick());
    EXPECT_EQ("p-3", later->Id());
    EXPECT_EQ(Issuer::Test, later->Issuer());
    EXPECT_EQ(4, later->Sequence());
    EXPECT_EQ(CommandAction::Move, later->Action());
    EXPECT_EQ(LogicalPoint(100, 200), later->Destination());
    // Equal data pointers prove that the array is shared and not copied; that works because
    // neither command can change it.
    EXPECT_EQ(move->UnitIds().data(), later->UnitIds().data());
    EXPECT_EQ(2, later->UnitCount());

    // Build and UsePower are repeated here because their operands, such as the builder id and the
    // power, are ones that a Move leaves at the defaults and so couldn't show as lost.
    const auto build = GameCommand::Build("p-4", Issuer::Player, 5, 10, EntityType::Battery, {6, 7}, 33);
    const auto builtLater = build->WithTargetTick(11);
    EXPECT_EQ(EntityType::Battery, builtLater->Structure());
    EXPECT_EQ(GridCell(6, 7), builtLater->Cell());
    EXPECT_EQ(33, builtLater->BuilderId());

    const auto power = GameCommand::UsePower("ai-9", Issuer::Opponent, 2, 10, PowerKind::Barrage, {5, 6});
    const auto powerLater = power->WithTargetTick(30);
    EXPECT_EQ(CommandAction::UsePower, powerLater->Action());
    EXPECT_EQ(PowerKind::Barrage, powerLater->Power());
    EXPECT_EQ(LogicalPoint(5, 6), powerLater->Destination());
    EXPECT_EQ(Issuer::Opponent, powerLater->Issuer());
    EXPECT_EQ(2, powerLater->Sequence());
    EXPECT_EQ(30, powerLater->TargetTick());

    // The new tick goes through the same range check as at creation, so a negative one can't get
    // in by this way.
    ExpectRaises([&] { move->WithTargetTick(-1); }, {&typeid(ArgumentOutOfRangeError), "targetTick", ""},
                 "Move to tick -1");
    ExpectRaises([&] { power->WithTargetTick(-1); }, {&typeid(ArgumentOutOfRangeError), "targetTick", ""},
                 "UsePower to tick -1");
}

// The format is action, '#', id, '@', target tick; sequence and issuer are left out.
TEST(GameCommand, ToStringIsActionIdAndTick)
{
    EXPECT_EQ("Move#p-3@120", GameCommand::Move("p-3", Issuer::Player, 3, 120, SomeUnits, {})->ToString());
    EXPECT_EQ("CancelConstruction#ai-7@0",
              GameCommand::CancelConstruction("ai-7", Issuer::Opponent, 7, 0, 2)->ToString());
    // The id's UTF-8 bytes appear unchanged. PowerKind::None is accepted when the command is made.
    EXPECT_EQ("UsePower#\xC3\xA9@5",
              GameCommand::UsePower("\xC3\xA9", Issuer::Test, 0, 5, PowerKind::None, {})->ToString());
}
