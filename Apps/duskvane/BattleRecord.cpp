#include "BattleRecord.h"

#include "CommandLine.h"
#include "Contracts/Errors.h"
#include "Contracts/Text.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Battle/SimulationReplay.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

// Recording a run and replaying a record; the text is in BattleRecord.Text.cpp.

namespace Duskvane::Tool
{

namespace
{

constexpr std::array<char, 16> UpperHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                        '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};

// Text for one line of output: control bytes, which a command id may hold and which would break
// the line or drive a terminal, show as %XX.
std::string OneLine(std::string_view text)
{
    std::string line;
    line.reserve(text.size());
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F)
        {
            line += c;
            continue;
        }
        line += '%';
        line += UpperHex[byte >> 4];
        line += UpperHex[byte & 0xF];
    }
    return line;
}

// The first item (blank-separated) of two command lines that differs, as "'<replayed item>'
// where the record holds '<recorded item>'"; nothing when the lines are the same.
std::optional<std::string> FirstDifference(std::string_view recorded, std::string_view replayed)
{
    while (!recorded.empty() || !replayed.empty())
    {
        const std::size_t a = std::min(recorded.find(' '), recorded.size());
        const std::size_t b = std::min(replayed.find(' '), replayed.size());
        const std::string_view x = recorded.substr(0, a);
        const std::string_view y = replayed.substr(0, b);
        if (x != y)
        {
            return "'" + std::string(y) + "' where the record holds '" + std::string(x) + "'";
        }
        recorded.remove_prefix(std::min(a + 1, recorded.size()));
        replayed.remove_prefix(std::min(b + 1, replayed.size()));
    }
    return std::nullopt;
}

} // namespace

// --- Recording a run ----------------------------------------------------------------------------

BattleRecord BattleRecord::Begin(const Simulation& battle)
{
    if (battle.Tick() != 0 || battle.ExecutedCommandCount() != 0)
    {
        throw ArgumentError("a record begins before the battle's first tick", "battle");
    }
    BattleRecord record;
    record.ScenarioId = battle.Scenario()->Id;
    record.RulesetId = battle.Scenario()->RulesetId;
    record.Seed = battle.Seed();
    record.Difficulty = battle.Difficulty();
    record.Digests.push_back(BattleRecordDigest{0, battle.ComputeStateHash()});
    return record;
}

void BattleRecord::NoteStep(const Simulation& battle)
{
    ++Ticks;
    if (Ticks % DigestPeriodTicks == 0)
    {
        Digests.push_back(BattleRecordDigest{Ticks, battle.ComputeStateHash()});
    }
}

void BattleRecord::Finish(const Simulation& battle)
{
    if (Digests.empty() || Digests.back().Tick != Ticks)
    {
        Digests.push_back(BattleRecordDigest{Ticks, battle.ComputeStateHash()});
    }
    Commands.clear();
    for (int32_t i = 0; i < battle.ExecutedCommandCount(); ++i)
    {
        const ExecutedCommandRecord& r = battle.GetExecutedCommand(i);
        if (!r.FromAi)
        {
            Commands.push_back(r);
        }
    }
}

// --- Replay -------------------------------------------------------------------------------------

BattleRecordCheck BattleRecord::Verify() const
{
    BattleRecordCheck check;
    if (Ticks < 0 || Ticks > MaxTicks)
    {
        check.Message =
            "a record runs from 0 to " + IntegerText(MaxTicks) + " ticks, not " + IntegerText(Ticks);
        return check;
    }
    for (const BattleRecordDigest& d : Digests)
    {
        if (d.Tick < 0 || d.Tick > Ticks)
        {
            check.Message = "the record's digest of tick " + IntegerText(d.Tick) + " lies outside its " +
                            IntegerText(Ticks) + " ticks";
            return check;
        }
    }

    if (const std::optional<std::string> missing = MissingDigest())
    {
        check.Message = "record is incomplete: " + *missing;
        return check;
    }

    std::string error;
    const std::shared_ptr<const ScenarioDef> scenario = LoadPackedScenario(ScenarioId, RulesetId, error);
    if (scenario == nullptr)
    {
        check.Message = error;
        return check;
    }

    // The battle ends by its timeout at the latest; a record that runs on past that is judged
    // after the last tick the battle can have, not stepped through.
    const int32_t replayTicks = std::min<int32_t>(Ticks, std::max<int32_t>(scenario->TimeoutTicks, 0) + 1);
    std::vector<uint64_t> replayed(static_cast<std::size_t>(replayTicks) + 1, 0);
    std::unique_ptr<Simulation> battle;
    try
    {
        battle =
            SimulationReplay::Run(scenario, Seed, Difficulty,
                                  std::span<const ExecutedCommandRecord>(Commands), replayTicks, replayed);
    }
    catch (const std::exception& e)
    {
        // The replay's own refusals ("Replay could not resubmit ...") and those of the battle's
        // creation read as they are.
        check.Message = OneLine(e.what());
        return check;
    }
    check.FinalDigest = battle->ComputeStateHash();

    const auto mismatch = [&check](int32_t tick, const std::string& recorded, const std::string& got)
    {
        check.Mismatched = true;
        check.MismatchTick = tick;
        check.Message = OneLine("replay mismatch at tick " + IntegerText(tick) + ": recorded " + recorded +
                                ", replayed " + got);
        return check;
    };
    // Steps after the end change nothing, so the battle's tick is the one it ended at.
    const int32_t ran = std::min(battle->Tick(), replayTicks);
    for (const BattleRecordDigest& d : Digests)
    {
        if (d.Tick > ran)
        {
            break;
        }
        const uint64_t got = replayed[static_cast<std::size_t>(d.Tick)];
        if (got != d.Digest)
        {
            return mismatch(d.Tick, DigestText(d.Digest), DigestText(got));
        }
        ++check.DigestsMatched;
    }

    if (ran < Ticks)
    {
        return mismatch(ran, IntegerText(Ticks) + " ticks",
                        "a battle that ended at tick " + IntegerText(ran));
    }

    // Equal digests say the state came out the same; an outcome that differs still shows a
    // battle that judged a command otherwise.
    std::vector<const ExecutedCommandRecord*> again;
    for (int32_t i = 0; i < battle->ExecutedCommandCount(); ++i)
    {
        const ExecutedCommandRecord& r = battle->GetExecutedCommand(i);
        if (!r.FromAi)
        {
            again.push_back(&r);
        }
    }
    std::size_t next = 0;
    std::vector<std::pair<std::size_t, const ExecutedCommandRecord*>> pairs;
    for (std::size_t i = 0; i < Commands.size(); ++i)
    {
        const ExecutedCommandRecord& recorded = Commands[i];
        if (recorded.FromAi)
        {
            continue;
        }
        if (next >= again.size())
        {
            return mismatch(recorded.Tick, recorded.ToString(), "nothing");
        }
        const ExecutedCommandRecord& got = *again[next++];
        const bool same = got.Tick == recorded.Tick && got.Accepted == recorded.Accepted &&
                          got.Reason == recorded.Reason && got.Command && recorded.Command &&
                          got.Command->Id() == recorded.Command->Id();
        if (!same)
        {
            return mismatch(recorded.Tick, recorded.ToString(), got.ToString());
        }
        pairs.emplace_back(i, &got);
    }

    // The same battle with the same outcomes can still come from a command the record holds
    // otherwise than it ran (a sequence number, a target tick, an issuer or an operand the
    // battle happened not to feel): every field of its line is held against the executed one.
    for (const auto& [index, got] : pairs)
    {
        if (const std::optional<std::string> difference =
                FirstDifference(CommandText(Commands[index]), CommandText(*got)))
        {
            const std::string where = index < CommandLines.size()
                                          ? "record line " + IntegerText(CommandLines[index])
                                          : "record command " + IntegerText(index + 1);
            check.Damaged = true;
            check.MismatchTick = Commands[index].Tick;
            check.Message = OneLine(where + ": the replay executed this command with " + *difference);
            return check;
        }
    }
    if (CommandsDigest && *CommandsDigest != ComputeCommandsDigest())
    {
        check.Damaged = true;
        check.Message = "record line " + IntegerText(CommandsDigestLine) +
                        ": the command lines above do not match the digest written with them (the record was "
                        "changed after it was written)";
        return check;
    }

    check.Matched = true;
    check.Message = "replay ok: " + IntegerText(Ticks) + " ticks, " + IntegerText(check.DigestsMatched) +
                    " digests match, final digest " + DigestText(check.FinalDigest);
    return check;
}

std::optional<std::string> BattleRecord::MissingDigest() const
{
    std::size_t next = 0;
    const auto holds = [this, &next](int32_t tick)
    {
        while (next < Digests.size() && Digests[next].Tick < tick)
        {
            ++next;
        }
        return next < Digests.size() && Digests[next].Tick == tick;
    };
    for (int64_t tick = 0; tick < Ticks; tick += DigestPeriodTicks)
    {
        if (!holds(static_cast<int32_t>(tick)))
        {
            return "no digest of tick " + IntegerText(tick) + " (one is written every " +
                   IntegerText(DigestPeriodTicks) + " ticks from tick 0)";
        }
    }
    if (!holds(Ticks))
    {
        return "no digest of its last tick " + IntegerText(Ticks);
    }
    return std::nullopt;
}

std::string BattleRecord::DigestText(uint64_t digest)
{
    static constexpr std::array<char, 16> Hex{'0', '1', '2', '3', '4', '5', '6', '7',
                                              '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i)
    {
        text[static_cast<std::size_t>(i)] = Hex[digest & 0xF];
        digest >>= 4;
    }
    return text;
}

} // namespace Duskvane::Tool
