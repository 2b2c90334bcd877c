/*
 * Follows a command through a battle. Submission judges its form, its id prefix and whether the id
 * was used before, then queues it. Step takes what is due in order of tick, issuer, sequence and
 * id, checks units and targets against the live state, raises an accepted or rejected event and
 * appends a record to the log. A command can therefore be answered with None on submission and
 * still be refused when it runs. Entity ids come from the scenario, so the ids in a test hold only
 * for the map it uses.
 */
#include "Simulation/Battle/Simulation.h"

#include "Contracts/Errors.h"
#include "Contracts/GameCommand.h"
#include "Simulation/Fixtures/SimulationFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Duskvane
{
namespace
{

using Fixtures::AddUnit;
using Fixtures::Battle;
using Fixtures::Battlefield;
using Fixtures::LastEventTexts;
using Fixtures::LogTexts;
using Fixtures::StepTo;
using Fixtures::ViewOf;

using CommandPtr = std::shared_ptr<const GameCommand>;

// The battlefield with two player Skimmers (ids 2 and 3) and one opponent Skimmer (id 5).
ScenarioDef Skirmish(std::string_view ruleset = "r2")
{
    ScenarioDef s = Battlefield();
    // The rule set decides which commands are well formed, so the submission table passes r2, v3
    // or v3-lite; tests that do not depend on it take r2.
    s.RulesetId = std::string(ruleset);
    AddUnit(s, Side::Player, EntityType::Skimmer, {5500, 5500});
    AddUnit(s, Side::Player, EntityType::Skimmer, {6500, 5500});
    AddUnit(s, Side::Opponent, EntityType::Skimmer, {18500, 10500});
    return s;
}

// The defaults give a player command due on tick 0. The tick comes before issuer and sequence
// here, but after them in GameCommand::Move; tick and sequence are both int32_t, so swapping them
// compiles without complaint.
CommandPtr MoveOf(std::string id, std::vector<int32_t> units, LogicalPoint to, int32_t tick = 0,
                  Issuer issuer = Issuer::Player, int32_t sequence = 0)
{
    return GameCommand::Move(std::move(id), issuer, sequence, tick, units, to);
}

// --- Submission ----------------------------------------------------------------------------------

TEST(SimulationSubmit, AnswersFromTheCommandsFormAlone)
{
    // One row of the table. Make builds the command inside the loop, and may return null for the
    // absent case; FromAi picks the channel it is submitted through.
    struct Case
    {
        std::string Name;
        std::string_view Ruleset;
        bool FromAi;
        std::function<CommandPtr()> Make;
        RejectReason Expected;
    };
    const std::vector<int32_t> two{2, 3};
    std::vector<int32_t> tooMany;
    // Ids 1..65 are one more than a command may name, and the list of 64 below is the same without
    // the last. Most of these ids exist in no battle here, yet the 64 are accepted: submission
    // does not look entities up.
    for (int32_t id = 1; id <= 65; ++id)
    {
        tooMany.push_back(id);
    }
    const std::vector<int32_t> sixtyFour(tooMany.begin(), tooMany.begin() + 64);
    const LogicalPoint to{9000, 9000};
    const Issuer P = Issuer::Player;
    // The lambdas that capture do so by reference, so the id lists, the destination and the issuer
    // above must outlive the loop that calls Make. Many rows come in pairs that differ in one
    // detail, such as 64 against 65 units or r2 against v3, so that the detail alone explains the
    // answer.
    const std::vector<Case> cases{
        {"absent", "r2", false, [] { return CommandPtr{}; }, RejectReason::MalformedCommand},
        {"move", "r2", false, [&] { return GameCommand::Move("p-1", P, 0, 0, two, to); }, RejectReason::None},
        {"move of 64 units", "r2", false, [&] { return GameCommand::Move("p-1", P, 0, 0, sixtyFour, to); },
         RejectReason::None},
        {"move of 65 units", "r2", false, [&] { return GameCommand::Move("p-1", P, 0, 0, tooMany, to); },
         RejectReason::MalformedCommand},
        {"move of none", "r2", false, [&] { return GameCommand::Move("p-1", P, 0, 0, {}, to); },
         RejectReason::MalformedCommand},
        {"move naming id 0", "r2", false,
         [&] {
             // Id 0 spoils the whole list, even next to the valid id 2. At execution unknown ids
             // are merely skipped, but 0 does not get that far.
             return GameCommand::Move("p-1", P, 0, 0, std::vector<int32_t>{0, 2}, to);
         },
         RejectReason::MalformedCommand},
        {"test issuer", "r2", false, [&] { return GameCommand::Move("t-1", Issuer::Test, 0, 0, two, to); },
         RejectReason::None},
        {"issuer beyond Test", "r2", false,
         [&] { return GameCommand::Move("x-1", static_cast<Issuer>(3), 0, 0, two, to); },
         RejectReason::MalformedCommand},
        {"attack", "r2", false, [&] { return GameCommand::Attack("p-1", P, 0, 0, two, 5); },
         RejectReason::None},
        {"attack on id 0", "r2", false, [&] { return GameCommand::Attack("p-1", P, 0, 0, two, 0); },
         RejectReason::MalformedCommand},
        {"build in range mode", "r2", false,
         [] {
             return GameCommand::Build("p-1", Issuer::Player, 0, 0, EntityType::Foundry, {6, 6});
         },
         RejectReason::None},
        {"build naming a builder in range mode", "r2", false,
         [] {
             // The last argument names the builder. In r2 the same command passes without it and
             // fails with it.
             return GameCommand::Build("p-1", Issuer::Player, 0, 0, EntityType::Foundry, {6, 6}, 2);
         },
         RejectReason::MalformedCommand},
        {"build of a Core", "r2", false,
         [] {
             return GameCommand::Build("p-1", Issuer::Player, 0, 0, EntityType::Core, {6, 6});
         },
         RejectReason::MalformedCommand},
        {"build at a negative cell", "r2", false,
         [] {
             return GameCommand::Build("p-1", Issuer::Player, 0, 0, EntityType::Foundry, {-1, 6});
         },
         RejectReason::MalformedCommand},
        {"build without a builder in builder mode", "v3", false,
         [] {
             // Exactly the command that passes in r2; in v3 it fails because a builder has to be
             // named.
             return GameCommand::Build("p-1", Issuer::Player, 0, 0, EntityType::Foundry, {6, 6});
         },
         RejectReason::MalformedCommand},
        {"build with a builder in builder mode", "v3", false,
         [] {
             return GameCommand::Build("p-1", Issuer::Player, 0, 0, EntityType::Foundry, {6, 6}, 2);
         },
         RejectReason::None},
        {"build with a negative builder", "v3", false,
         [] {
             // A negative builder is refused too; it is not a way of leaving the choice open.
             return GameCommand::Build("p-1", Issuer::Player, 0, 0, EntityType::Foundry, {6, 6}, -2);
         },
         RejectReason::MalformedCommand},
        {"produce", "r2", false,
         [] { return GameCommand::Produce("p-1", Issuer::Player, 0, 0, 1, EntityType::Lancer); },
         RejectReason::None},
        {"produce at producer 0", "r2", false,
         [] { return GameCommand::Produce("p-1", Issuer::Player, 0, 0, 0, EntityType::Lancer); },
         RejectReason::MalformedCommand},
        {"produce a type the rule set cannot produce", "r2", false,
         [] { return GameCommand::Produce("p-1", Issuer::Player, 0, 0, 1, EntityType::Wright); },
         RejectReason::MalformedCommand},
        {"cancel production", "r2", false,
         [] { return GameCommand::CancelProduction("p-1", Issuer::Player, 0, 0, 1); }, RejectReason::None},
        {"cancel production of reservation 0", "r2", false,
         [] { return GameCommand::CancelProduction("p-1", Issuer::Player, 0, 0, 0); },
         RejectReason::MalformedCommand},
        {"cancel construction of reservation 0", "v3", false,
         [] { return GameCommand::CancelConstruction("p-1", Issuer::Player, 0, 0, 0); },
         RejectReason::MalformedCommand},
        {"repair in r2", "r2", false, [&] { return GameCommand::Repair("p-1", P, 0, 0, two, 1); },
         RejectReason::MalformedCommand},
        {"stop in r2", "r2", false, [&] { return GameCommand::Stop("p-1", P, 0, 0, two); },
         RejectReason::MalformedCommand},
        {"power in r2", "r2", false,
         [&] { return GameCommand::UsePower("p-1", P, 0, 0, PowerKind::Barrage, to); },
         RejectReason::MalformedCommand},
        {"rally in r2", "r2", false, [&] { return GameCommand::SetRally("p-1", P, 0, 0, 1, to); },
         RejectReason::MalformedCommand},
        {"repair in v3", "v3", false, [&] { return GameCommand::Repair("p-1", P, 0, 0, two, 1); },
         RejectReason::None},
        {"repair of target 0 in v3", "v3", false, [&] { return GameCommand::Repair("p-1", P, 0, 0, two, 0); },
         RejectReason::MalformedCommand},
        {"stop in v3", "v3", false, [&] { return GameCommand::Stop("p-1", P, 0, 0, two); },
         RejectReason::None},
        {"stop of none in v3", "v3", false, [&] { return GameCommand::Stop("p-1", P, 0, 0, {}); },
         RejectReason::MalformedCommand},
        {"barrage in v3", "v3", false,
         [&] { return GameCommand::UsePower("p-1", P, 0, 0, PowerKind::Barrage, to); }, RejectReason::None},
        {"field repair in v3", "v3", false,
         [&] { return GameCommand::UsePower("p-1", P, 0, 0, PowerKind::FieldRepair, to); },
         RejectReason::None},
        {"no power in v3", "v3", false,
         [&] { return GameCommand::UsePower("p-1", P, 0, 0, PowerKind::None, to); },
         RejectReason::MalformedCommand},
        {"power in v3-lite", "v3-lite", false,
         [&] { return GameCommand::UsePower("p-1", P, 0, 0, PowerKind::Barrage, to); },
         RejectReason::MalformedCommand},
        {"rally in v3", "v3", false, [&] { return GameCommand::SetRally("p-1", P, 0, 0, 1, to); },
         RejectReason::None},
        {"rally at producer 0 in v3", "v3", false,
         [&] { return GameCommand::SetRally("p-1", P, 0, 0, 0, to); }, RejectReason::MalformedCommand},
        // The reserved prefix belongs to the AI channel, and only to it.
        {"player id with the AI prefix", "r2", false,
         [&] { return GameCommand::Move("ai-1", P, 0, 0, two, to); }, RejectReason::MalformedCommand},
        {"AI id without the prefix", "r2", true,
         [&] { return GameCommand::Move("p-1", Issuer::Opponent, 0, 0, two, to); },
         RejectReason::MalformedCommand},
        {"AI id with the prefix", "r2", true,
         [&] { return GameCommand::Move("ai-1", Issuer::Opponent, 0, 0, two, to); }, RejectReason::None},
        {"AI prefix in another case", "r2", true,
         [&] { return GameCommand::Move("AI-1", Issuer::Opponent, 0, 0, two, to); },
         RejectReason::MalformedCommand},
        // Form comes before the channel's prefix.
        {"malformed AI command", "r2", true,
         [&] { return GameCommand::Move("ai-1", Issuer::Opponent, 0, 0, {}, to); },
         RejectReason::MalformedCommand},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // A fresh battle for each row: the rows reuse ids such as p-1, which would otherwise be
        // refused as duplicates, and the pending count has to start from zero.
        const auto sim = Battle(Skirmish(c.Ruleset));
        CommandPtr command = c.Make();
        const RejectReason answer = c.FromAi ? sim->SubmitFromAi(command) : sim->Submit(command);
        EXPECT_EQ(answer, c.Expected);
        // An accepted command waits in the queue and a refused one leaves no trace in it, hence 1
        // or 0.
        EXPECT_EQ(sim->PendingCommandCount(), c.Expected == RejectReason::None ? 1 : 0);
    }
}

// The comparison is by exact characters from the start of the id: the bare prefix already counts,
// while a capital letter, a leading space, a missing hyphen or no id at all does not.
TEST(SimulationSubmit, TheReservedAiPrefixIsExact)
{
    EXPECT_TRUE(Simulation::IsReservedAiCommandId("ai-"));
    EXPECT_TRUE(Simulation::IsReservedAiCommandId("ai-v3o-12"));
    EXPECT_FALSE(Simulation::IsReservedAiCommandId("ai"));
    EXPECT_FALSE(Simulation::IsReservedAiCommandId("Ai-1"));
    EXPECT_FALSE(Simulation::IsReservedAiCommandId(" ai-1"));
    EXPECT_FALSE(Simulation::IsReservedAiCommandId(std::nullopt));
}

TEST(SimulationSubmit, AnIdServesOncePerBattleQueuedOrExecuted)
{
    const auto sim = Battle(Skirmish());
    // Unit 99 does not exist, so this command is accepted now and rejected when it runs on tick 3.
    // The test needs such a command to show that a rejected one uses up its id as well.
    EXPECT_EQ(sim->Submit(MoveOf("p-1", {99}, {9000, 9000}, 3)), RejectReason::None);
    EXPECT_EQ(sim->Submit(MoveOf("p-1", {2}, {9000, 9000}, 1)), RejectReason::DuplicateCommandId);
    // The duplicate test runs after the form and channel tests.
    EXPECT_EQ(sim->Submit(MoveOf("p-1", {}, {9000, 9000}, 1)), RejectReason::MalformedCommand);
    EXPECT_EQ(sim->SubmitFromAi(MoveOf("ai-1", {5}, {9000, 9000}, 1, Issuer::Opponent)), RejectReason::None);
    EXPECT_EQ(sim->SubmitFromAi(MoveOf("ai-1", {5}, {9000, 9000}, 1, Issuer::Opponent)),
              RejectReason::DuplicateCommandId);

    StepTo(*sim, 10);
    // The log is in order of execution, not submission: ai-1 ran on tick 1 and has index 0, p-1
    // ran on tick 3 and has index 1.
    ASSERT_EQ(sim->ExecutedCommandCount(), 2);
    EXPECT_EQ(sim->PendingCommandCount(), 0);
    // Executed, even rejected, the id stays used.
    EXPECT_FALSE(sim->GetExecutedCommand(1).Accepted);
    EXPECT_EQ(sim->Submit(MoveOf("p-1", {2}, {9000, 9000}, 10)), RejectReason::DuplicateCommandId);
    EXPECT_EQ(sim->SubmitFromAi(MoveOf("ai-1", {5}, {9000, 9000}, 10, Issuer::Opponent)),
              RejectReason::DuplicateCommandId);
}

// --- Order of execution --------------------------------------------------------------------------

TEST(SimulationCommands, SameTickCommandsRunPlayerOpponentTestThenBySequenceThenById)
{
    const auto sim = Battle(Skirmish());
    const LogicalPoint to{9000, 9000};
    // Submitted out of order; unknown unit ids, so each executes and is rejected.
    ASSERT_EQ(sim->Submit(MoveOf("t-1", {99}, to, 0, Issuer::Test, 0)), RejectReason::None);
    // The tick outranks the other keys: this player command with sequence 0 still waits while
    // opponent and test commands of tick 0 run.
    ASSERT_EQ(sim->Submit(MoveOf("p-next-tick", {99}, to, 1, Issuer::Player, 0)), RejectReason::None);
    ASSERT_EQ(sim->SubmitFromAi(MoveOf("ai-2", {99}, to, 0, Issuer::Opponent, 0)), RejectReason::None);
    ASSERT_EQ(sim->Submit(MoveOf("p-9", {99}, to, 0, Issuer::Player, 4)), RejectReason::None);
    ASSERT_EQ(sim->SubmitFromAi(MoveOf("ai-1", {99}, to, 0, Issuer::Opponent, 1)), RejectReason::None);
    ASSERT_EQ(sim->Submit(MoveOf("p-10", {99}, to, 0, Issuer::Player, 4)), RejectReason::None);
    ASSERT_EQ(sim->Submit(MoveOf("p-3", {99}, to, 0, Issuer::Player, 2)), RejectReason::None);
    ASSERT_EQ(sim->Submit(MoveOf("t-0", {99}, to, 0, Issuer::Test, 7)), RejectReason::None);
    EXPECT_EQ(sim->PendingCommandCount(), 8);

    sim->Step();
    // The issuer comes first, then the sequence: ai-2 (0) runs before ai-1 (1), and t-1 (0) before
    // t-0 (7). p-9 and p-10 share sequence 4, so their ids decide, compared as text: '1' sorts
    // before '9', which puts p-10 first.
    EXPECT_EQ(LastEventTexts(*sim), (std::vector<std::string>{
                                        "CommandRejected@0 cmd=p-3 UnknownEntity",
                                        "CommandRejected@0 cmd=p-10 UnknownEntity",
                                        "CommandRejected@0 cmd=p-9 UnknownEntity",
                                        "CommandRejected@0 cmd=ai-2 UnknownEntity",
                                        "CommandRejected@0 cmd=ai-1 UnknownEntity",
                                        "CommandRejected@0 cmd=t-1 UnknownEntity",
                                        "CommandRejected@0 cmd=t-0 UnknownEntity",
                                    }));
    EXPECT_EQ(sim->PendingCommandCount(), 1);
    sim->Step();
    EXPECT_EQ(LastEventTexts(*sim),
              (std::vector<std::string>{"CommandRejected@1 cmd=p-next-tick UnknownEntity"}));
}

// The queue keeps its order whichever end a command arrives at and however much of it has been
// executed: in key order (as a record hands them over), ahead of everything waiting (the current
// tick while later ones wait), in reverse, and in between, with steps in the middle.
TEST(SimulationCommands, TheQueueRunsCommandsInKeyOrderWhateverTheOrderTheyArriveIn)
{
    const auto sim = Battle(Skirmish());
    const LogicalPoint to{9000, 9000};
    // A copy of the keys of one queued command, kept by the test so that it can predict the order
    // without asking the simulation.
    struct Waiting
    {
        int32_t Tick;
        int32_t Sequence;
        std::string Id;
    };
    std::vector<Waiting> pending;
    std::vector<std::string> expected;
    int32_t next = 0;
    // Submits to the battle and to the model together, so the two cannot drift apart. No two
    // commands of this test share both tick and sequence. A tie would be settled by id in the
    // battle but by arrival in the model, and q-10 sorts before q-9 as text.
    const auto submit = [&](int32_t tick, int32_t sequence)
    {
        const std::string id = "q-" + std::to_string(next++);
        ASSERT_EQ(sim->Submit(MoveOf(id, {99}, to, tick, Issuer::Player, sequence)), RejectReason::None);
        pending.push_back({tick, sequence, id});
    };
    // The battle's tick as a plain model: what is due runs by (tick, sequence).
    const auto step = [&]
    {
        // Read before Step, which moves the battle on to the next tick; the expected entries need
        // the tick on which the commands run.
        const int32_t t = sim->Tick();
        std::stable_sort(pending.begin(), pending.end(),
                         [](const Waiting& a, const Waiting& b)
                         { return a.Tick != b.Tick ? a.Tick < b.Tick : a.Sequence < b.Sequence; });
        // Takes everything due up to and including this tick off the front. The sort just above is
        // what allows the loop to stop at the first command that is not yet due.
        while (!pending.empty() && pending.front().Tick <= t)
        {
            expected.push_back("@" + std::to_string(t) + " " + pending.front().Id);
            pending.erase(pending.begin());
        }
        sim->Step();
        EXPECT_EQ(sim->PendingCommandCount(), static_cast<int32_t>(pending.size()));
    };

    // Every fourth command is due on tick 0 and the rest on tick 3, so the first step runs ten of
    // them and leaves the others waiting.
    for (int32_t s = 0; s < 40; ++s)
    {
        submit(s % 4 == 0 ? 0 : 3, s); // in key order within each tick
    }
    // Each of these belongs in front of the one submitted before it, the opposite of the batch
    // above.
    for (int32_t s = 100; s > 90; --s)
    {
        submit(5, s); // in reverse
    }
    step();
    // Submits between steps, when part of the queue has already been executed. Round 0, for
    // example, begins at tick 1 and adds commands for ticks 1, 3 and 40.
    for (int32_t round = 0; round < 6; ++round)
    {
        submit(sim->Tick(), 50 - round);    // ahead of everything waiting
        submit(sim->Tick() + 2, 7 * round); // among the waiting
        submit(40, round);                  // behind everything
        step();
    }
    // Steps on until the model is empty, which happens on tick 40, where the last command of each
    // round is due.
    while (!pending.empty())
    {
        step();
    }
    EXPECT_EQ(sim->ExecutedCommandCount(), next);
    // The log is written in the same form as the model's expectations, tick and id, so one
    // comparison covers both the order and the tick on which each command ran.
    std::vector<std::string> logged;
    for (int32_t i = 0; i < sim->ExecutedCommandCount(); ++i)
    {
        const ExecutedCommandRecord& record = sim->GetExecutedCommand(i);
        logged.push_back("@" + std::to_string(record.Tick) + " " + record.Command->Id());
    }
    EXPECT_EQ(logged, expected);
}

TEST(SimulationCommands, ALateCommandRunsOnTheCurrentTick)
{
    // The command asks for tick 5 when the battle is already at 9. It is neither refused nor
    // dropped, but runs in the next step.
    const auto sim = Battle(Skirmish());
    StepTo(*sim, 9);
    ASSERT_EQ(sim->Submit(MoveOf("p-1", {99}, {9000, 9000}, 5)), RejectReason::None);
    sim->Step();
    ASSERT_EQ(sim->ExecutedCommandCount(), 1);
    const ExecutedCommandRecord& record = sim->GetExecutedCommand(0);
    EXPECT_EQ(record.Tick, 9);
    // The logged command itself carries the new tick, not the 5 it was submitted with.
    EXPECT_EQ(record.Command->TargetTick(), 9);
    // The first number is the record's tick and the one after the id is the command's own target
    // tick; for a late command both show the tick on which it ran.
    EXPECT_EQ(record.ToString(), "@9 Move#p-1@9 rejected UnknownEntity");
}

TEST(SimulationCommands, TheLogKeepsEveryExecutedCommandInOrder)
{
    // Covers an accepted move, a move refused because unit 5 is the opponent's, and an AI attack
    // in which unit 5 is told to attack itself.
    const auto sim = Battle(Skirmish());
    ASSERT_EQ(sim->Submit(MoveOf("p-3", {2}, {9500, 9500}, 12)), RejectReason::None);
    ASSERT_EQ(
        sim->SubmitFromAi(GameCommand::Attack("ai-7", Issuer::Opponent, 0, 40, std::vector<int32_t>{5}, 5)),
        RejectReason::None);
    ASSERT_EQ(sim->Submit(MoveOf("p-4", {5}, {9500, 9500}, 12, Issuer::Player, 1)), RejectReason::None);
    // Stops at tick 12 before that tick has run, so the commands due on it are still waiting.
    StepTo(*sim, 12);
    EXPECT_EQ(sim->ExecutedCommandCount(), 0);

    sim->Step();
    EXPECT_EQ(LastEventTexts(*sim), (std::vector<std::string>{"CommandAccepted@12 cmd=p-3",
                                                              "CommandRejected@12 cmd=p-4 NotOwned"}));
    StepTo(*sim, 41);
    EXPECT_EQ(LogTexts(*sim), (std::vector<std::string>{
                                  "@12 Move#p-3@12 accepted",
                                  "@12 Move#p-4@12 rejected NotOwned",
                                  "@40 Attack#ai-7@40 (ai) rejected TargetInvalid",
                              }));
    const ExecutedCommandRecord& ai = sim->GetExecutedCommand(2);
    EXPECT_TRUE(ai.FromAi);
    EXPECT_FALSE(ai.Accepted);
    EXPECT_EQ(ai.Reason, RejectReason::TargetInvalid);
    EXPECT_EQ(sim->GetExecutedCommand(0).Reason, RejectReason::None);
    EXPECT_TRUE(sim->GetExecutedCommand(0).Accepted);
    // Three records give the valid indexes 0..2; both neighbours of that range must throw.
    EXPECT_THROW(sim->GetExecutedCommand(3), ArgumentOutOfRangeError);
    EXPECT_THROW(sim->GetExecutedCommand(-1), ArgumentOutOfRangeError);

    // The copy is the caller's own.
    std::vector<ExecutedCommandRecord> copy = sim->CopyExecutedCommandLog();
    copy.clear();
    EXPECT_EQ(sim->ExecutedCommandCount(), 3);
}

TEST(SimulationCommands, ARecordWithoutACommandPrintsItsTickAndOutcome)
{
    // The command's text is left empty but the spaces around it remain, hence the two spaces after
    // the tick.
    EXPECT_EQ(ExecutedCommandRecord(5, nullptr, false, false, RejectReason::MalformedCommand).ToString(),
              "@5  rejected MalformedCommand");
    EXPECT_EQ(ExecutedCommandRecord(5, nullptr, true, true, RejectReason::None).ToString(),
              "@5  (ai) accepted");
}

TEST(SimulationCommands, AnAiCommandForTheCurrentTickRunsInTheNextStep)
{
    // What an AI submits while its step runs cannot run before the next step; from outside a
    // step that is a command for the tick just stepped.
    const auto sim = Battle(Skirmish());
    // Tick 3 has just been stepped, so a command aimed at it can no longer run there. It runs on
    // tick 4, and both the record and the command show 4.
    StepTo(*sim, 4);
    ASSERT_EQ(sim->SubmitFromAi(MoveOf("ai-1", {99}, {9000, 9000}, 3, Issuer::Opponent)), RejectReason::None);
    sim->Step();
    ASSERT_EQ(sim->ExecutedCommandCount(), 1);
    EXPECT_EQ(sim->GetExecutedCommand(0).ToString(), "@4 Move#ai-1@4 (ai) rejected UnknownEntity");
}

// --- Move ----------------------------------------------------------------------------------------

// A 16 x 12 map of 1 m cells: land west of a water channel in column 8, an island east of it
// (columns 9..15, reachable by nobody), the player's Core at [1,1], the opponent's at [1,8].
ScenarioDef ChannelMap()
{
    // Ids follow the scenario: the player's Core is 1 and its Skimmers 2 and 3, the opponent's
    // Core is 4 and its Skimmer 5. The move and attack cases below name these numbers directly, so
    // a new unit on this map would change what they test.
    ScenarioDef s = Fixtures::FromPicture({
        "........~.......",
        ".P......~.......",
        "........~.......",
        "........~.......",
        "........~.......",
        "..R.....~.......",
        "........~.......",
        "........~.......",
        ".O......~.......",
        "........~.......",
        "........~.......",
        "........~.......",
    });
    // The tests on this map compare a tick's whole event list, so a battle must contain only the
    // commands they submit. SubmitFromAi still works with the AI off.
    s.OpponentAiEnabled = false;
    AddUnit(s, Side::Player, EntityType::Skimmer, {5500, 4500});    // id 2
    AddUnit(s, Side::Player, EntityType::Skimmer, {6500, 4500});    // id 3
    AddUnit(s, Side::Opponent, EntityType::Skimmer, {5500, 10500}); // id 5
    return s;
}

// A move that is well formed but refused. Expected is the reason given when the command runs, not
// the answer to its submission.
struct MoveCase
{
    std::string Name;
    std::vector<int32_t> Units;
    LogicalPoint Destination;
    RejectReason Expected;
};

// The units are checked first, then the map bounds, then whether the destination can be reached.
// The first failure is the one reported, so a command with several faults has a single defined
// reason.
TEST(SimulationMove, RefusesByTheFirstFailingCheck)
{
    // The enemy Core alone gives NotOwned, so ownership is tested before the kind of entity. In
    // {4, 1} the own Core comes first by id and gives NotAUnit. The map is 16 cells of 1000 mm
    // wide, so x = 16000 is the first coordinate outside it.
    const std::vector<MoveCase> cases{
        {"only unknown ids", {40, 41}, {3500, 6500}, RejectReason::UnknownEntity},
        {"an enemy unit", {2, 5}, {3500, 6500}, RejectReason::NotOwned},
        // Ids are walked ascending: the own Core (1) comes before the enemy unit (5).
        {"a structure before an enemy", {5, 1}, {3500, 6500}, RejectReason::NotAUnit},
        {"an enemy before a structure", {4, 1}, {3500, 6500}, RejectReason::NotAUnit},
        {"the enemy Core alone", {4}, {3500, 6500}, RejectReason::NotOwned},
        {"off the map", {2}, {16000, 6500}, RejectReason::OutOfBounds},
        {"off the map below zero", {2}, {-1, 6500}, RejectReason::OutOfBounds},
        {"bad units before a bad destination", {40}, {-1, 6500}, RejectReason::UnknownEntity},
        {"on the island", {2, 3}, {12500, 6500}, RejectReason::Unreachable},
    };
    for (const MoveCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const auto sim = Battle(ChannelMap());
        // The answer is None for each case, since form is all that submission checks. The refusal
        // appears only in the events of the step.
        ASSERT_EQ(sim->Submit(MoveOf("p-1", c.Units, c.Destination)), RejectReason::None);
        sim->Step();
        EXPECT_EQ(LastEventTexts(*sim),
                  (std::vector<std::string>{"CommandRejected@0 cmd=p-1 " + ToString(c.Expected)}));
        // A refused command changes no order.
        EXPECT_EQ(ViewOf(*sim, 2).Order, OrderKind::Idle);
        EXPECT_EQ(ViewOf(*sim, 3).Order, OrderKind::Idle);
    }
}

// The lake covers columns 4..10 and rows 4..8. From (7500, 6500) the nearest shore is 2500 mm
// away, too far to snap. The point (4400, 6600) lies 400 mm inside the west shore and is moved to
// the centre of cell [3,6], which is (3500, 6500).
TEST(SimulationMove, RefusesWaterThatCannotBeSnappedToLand)
{
    // A wide lake: its middle lies more than 2 m from any shore.
    ScenarioDef s = Fixtures::FromPicture({
        "................",
        ".P..............",
        "................",
        "................",
        "....~~~~~~~.....",
        "....~~~~~~~.....",
        "....~~~~~~~..R..",
        "....~~~~~~~.....",
        "....~~~~~~~.....",
        ".O..............",
        "................",
        "................",
    });
    AddUnit(s, Side::Player, EntityType::Skimmer, {1500, 6500}); // id 2
    const auto sim = Battle(s);
    // Both moves are submitted up front but due on different ticks, so each step below reports
    // just one of them.
    ASSERT_EQ(sim->Submit(MoveOf("p-1", {2}, {7500, 6500})), RejectReason::None);
    // Near the shore it snaps to the nearest land cell's centre instead.
    ASSERT_EQ(sim->Submit(MoveOf("p-2", {2}, {4400, 6600}, 1)), RejectReason::None);
    sim->Step();
    EXPECT_EQ(LastEventTexts(*sim), (std::vector<std::string>{"CommandRejected@0 cmd=p-1 Unreachable"}));
    sim->Step();
    EXPECT_EQ(LastEventTexts(*sim), (std::vector<std::string>{"CommandAccepted@1 cmd=p-2"}));
    const EntityView unit = ViewOf(*sim, 2);
    EXPECT_EQ(unit.Order, OrderKind::Move);
    EXPECT_EQ(unit.OrderDestination, (LogicalPoint{3500, 6500}));
}

// One usable unit is enough: unit 2 gets the order and the unknown 40 is passed over without an
// event. Unit 3 is not named and stays idle.
TEST(SimulationMove, MovesTheOwnUnitsAndSkipsUnknownIds)
{
    const auto sim = Battle(ChannelMap());
    ASSERT_EQ(sim->Submit(MoveOf("p-1", {2, 40}, {3500, 6500})), RejectReason::None);
    sim->Step();
    EXPECT_EQ(LastEventTexts(*sim), (std::vector<std::string>{"CommandAccepted@0 cmd=p-1"}));
    EXPECT_EQ(sim->GetLastTickEvent(0).Side, Side::Player);
    const EntityView unit = ViewOf(*sim, 2);
    EXPECT_EQ(unit.Order, OrderKind::Move);
    EXPECT_EQ(unit.OrderCommandId, std::optional<std::string>("p-1"));
    EXPECT_EQ(unit.OrderDestination, (LogicalPoint{3500, 6500}));
    EXPECT_EQ(ViewOf(*sim, 3).Order, OrderKind::Idle);

    // Its path is served in the next steps; the view copies what is left of it.
    sim->Step();
    std::array<LogicalPoint, 8> waypoints{};
    // The count is the number of waypoints written, so the last one written is at count - 1. It is
    // the destination only while the remaining path fits into the eight slots.
    const int32_t count = sim->GetPathWaypoints(2, waypoints);
    ASSERT_GE(count, 1);
    EXPECT_EQ(waypoints[static_cast<size_t>(count - 1)], (LogicalPoint{3500, 6500}));
    std::array<LogicalPoint, 1> one{};
    // With a shorter buffer the copy starts from the same next waypoint and stops when the buffer
    // is full, returning what it wrote.
    EXPECT_EQ(sim->GetPathWaypoints(2, one), 1);
    EXPECT_EQ(one[0], waypoints[0]);

    // The unit gets there and its order completes.
    bool completed = false;
    // The bound of 200 steps turns a unit that never arrives into a failed expectation instead of
    // an endless loop. The completion event must carry the id of the command that gave the order.
    for (int i = 0; i < 200 && !completed; ++i)
    {
        sim->Step();
        for (const SimEvent& e : Fixtures::LastEvents(*sim))
        {
            if (e.Type == SimEventType::OrderCompleted && e.EntityId == 2)
            {
                completed = true;
                EXPECT_EQ(e.CommandId, std::optional<std::string>("p-1"));
            }
        }
    }
    EXPECT_TRUE(completed);
    EXPECT_EQ(ViewOf(*sim, 2).Position, (LogicalPoint{3500, 6500}));
    EXPECT_EQ(ViewOf(*sim, 2).Order, OrderKind::Idle);
}

// Ownership is judged from the issuer's side: the opponent may order unit 5, but the player's unit
// 2 is refused as NotOwned. Sequence 1 on the second command fixes the order of the two events.
TEST(SimulationMove, AnAiMoveActsForTheOpponent)
{
    const auto sim = Battle(ChannelMap());
    ASSERT_EQ(sim->SubmitFromAi(MoveOf("ai-1", {5}, {4500, 9500}, 0, Issuer::Opponent)), RejectReason::None);
    ASSERT_EQ(sim->SubmitFromAi(MoveOf("ai-2", {2}, {4500, 9500}, 0, Issuer::Opponent, 1)),
              RejectReason::None);
    sim->Step();
    EXPECT_EQ(LastEventTexts(*sim), (std::vector<std::string>{"CommandAccepted@0 cmd=ai-1",
                                                              "CommandRejected@0 cmd=ai-2 NotOwned"}));
    EXPECT_EQ(sim->GetLastTickEvent(0).Side, Side::Opponent);
    EXPECT_EQ(ViewOf(*sim, 5).Order, OrderKind::Move);
}

// --- Attack --------------------------------------------------------------------------------------

TEST(SimulationAttack, RefusesTargetsThatAreGoneOrOwn)
{
    // Whether the target is friendly, missing or the attacker itself, the reason is the same
    // TargetInvalid, and the unit keeps its idle order.
    const std::vector<std::pair<int32_t, std::string>> cases{
        {1, "own Core"}, {3, "own unit"}, {77, "unknown"}, {2, "the attacker itself"}};
    for (const auto& [target, name] : cases)
    {
        SCOPED_TRACE(name);
        const auto sim = Battle(ChannelMap());
        ASSERT_EQ(
            sim->Submit(GameCommand::Attack("p-1", Issuer::Player, 0, 0, std::vector<int32_t>{2}, target)),
            RejectReason::None);
        sim->Step();
        EXPECT_EQ(LastEventTexts(*sim),
                  (std::vector<std::string>{"CommandRejected@0 cmd=p-1 TargetInvalid"}));
        EXPECT_EQ(ViewOf(*sim, 2).Order, OrderKind::Idle);
    }

    // The units are checked before the target.
    const auto sim = Battle(ChannelMap());
    // Both parts of this command are bad: unit 5 belongs to the opponent, and Core 1 is the
    // player's own. NotOwned shows that the units are judged first.
    ASSERT_EQ(sim->Submit(GameCommand::Attack("p-1", Issuer::Player, 0, 0, std::vector<int32_t>{5}, 1)),
              RejectReason::None);
    sim->Step();
    EXPECT_EQ(LastEventTexts(*sim), (std::vector<std::string>{"CommandRejected@0 cmd=p-1 NotOwned"}));
}

// The enemy Core is a valid target although it is a structure; being a unit is required only of
// those that receive the order. The unknown 40 is skipped, as in a move.
TEST(SimulationAttack, OrdersEveryUnitAtTheTarget)
{
    const auto sim = Battle(ChannelMap());
    ASSERT_EQ(
        sim->Submit(GameCommand::Attack("p-1", Issuer::Player, 0, 0, std::vector<int32_t>{2, 3, 40}, 4)),
        RejectReason::None);
    sim->Step();
    EXPECT_EQ(LastEventTexts(*sim), (std::vector<std::string>{"CommandAccepted@0 cmd=p-1"}));
    const EntityView core = ViewOf(*sim, 4);
    for (const int32_t id : {2, 3})
    {
        SCOPED_TRACE(id);
        const EntityView unit = ViewOf(*sim, id);
        EXPECT_EQ(unit.Order, OrderKind::Attack);
        EXPECT_EQ(unit.OrderTargetId, 4);
        EXPECT_EQ(unit.OrderCommandId, std::optional<std::string>("p-1"));
        // An attack order also carries a destination, the target's position, so the view shows
        // where the unit is heading as well as what it is after.
        EXPECT_EQ(unit.OrderDestination, core.Position);
    }
}

} // namespace
} // namespace Duskvane
