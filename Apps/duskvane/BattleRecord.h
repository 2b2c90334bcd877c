#pragma once
// A small text record of one headless battle run, written after the run and replayed later to
// show that the same inputs still give the same battle: the scenario, seed and difficulty, the
// ticks stepped, every command the player's side had executed, and state digests along the way.
//
// The text is UTF-8 (in fact printable ASCII: command ids are escaped), one item per line, each
// line ended by LF:
//
//     duskvane-record 1
//     scenario last-harbor
//     ruleset r2
//     seed 7
//     difficulty Standard
//     ticks 300
//     command 20 Move id=p-1 issuer=Player seq=1 due=20 units=2,3 to=9500,6500 accepted
//     commands 1 5a0c7e6b2f9d4e81
//     digest 0 3f6c0e4a91d2b7c5
//     digest 20 ...
//
// The five header lines come right after the first line, each once, in any order. A command line
// holds the tick it executed at, the action, then every field of the command in a fixed order
// (id, issuer, sequence, target tick, the action's operands) and the outcome, "accepted" or
// "rejected=<reason>". The action's operands are:
//
//     Move       units=<ids> to=<x>,<z>          Attack              units=<ids> target=<id>
//     Build      structure=<type> cell=<x>,<z> builder=<id>
//     Repair     units=<ids> target=<id>         Stop                units=<ids>
//     Produce    producer=<id> unit=<type>       SetRally            producer=<id> to=<x>,<z>
//     UsePower   power=<kind> to=<x>,<z>         CancelProduction, CancelConstruction  reservation=<id>
//
// with <ids> a comma-separated list (possibly empty). In a command id every byte outside
// printable ASCII, the blank and '%' are written %XX (two upper-case hexadecimal digits).
// Digest lines hold the tick (0: before the first tick) and 16 lower-case hexadecimal digits. The
// "commands" line, written right after the command lines when there are any, holds their count
// and the 64-bit FNV-1a digest of their text (each line with its line feed), in the same form.

#include "Contracts/Enums.h"
#include "Simulation/Battle/ExecutedCommandRecord.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane
{
class Simulation;
}

namespace Duskvane::Tool
{

// The state digest of a battle after a number of ticks stepped.
struct BattleRecordDigest
{
    int32_t Tick = 0;
    uint64_t Digest = 0;

    friend bool operator==(const BattleRecordDigest&, const BattleRecordDigest&) = default;
};

// What replaying a record showed: every digest and command outcome as recorded, the first
// difference, or an error that stopped the replay. `Message` is one line for the user.
struct BattleRecordCheck
{
    // Every recorded digest and outcome was met again.
    bool Matched = false;
    // The replay ran but differed; MismatchTick tells where first.
    bool Mismatched = false;
    std::optional<int32_t> MismatchTick;
    // A command's fields differ from those of the command the replay executed: the record was
    // changed after it was written.
    bool Damaged = false;
    int32_t DigestsMatched = 0;
    // The digest after the last tick of the replay (when it ran).
    uint64_t FinalDigest = 0;
    std::string Message;
};

struct BattleRecord
{
    // --- Format -----------------------------------------------------------------------------
    static constexpr std::string_view FirstLine = "duskvane-record 1";
    // One digest per battle second besides those of the first and the last tick.
    static constexpr int32_t DigestPeriodTicks = 20;
    // Longer lines are refused before they are looked at.
    static constexpr std::size_t MaxLineBytes = 4096;
    // The replay keeps one digest per tick; this bounds what a record can make it hold.
    static constexpr int32_t MaxTicks = 10000000;

    // --- Contents ---------------------------------------------------------------------------
    std::string ScenarioId;
    // The rule set the battle ran under: the scenario's own, or the one it was moved to (the
    // "v3-lite" copy of a v3 map).
    std::string RulesetId;
    uint32_t Seed = 0;
    Duskvane::Difficulty Difficulty = Duskvane::Difficulty::Standard;
    // Ticks stepped.
    int32_t Ticks = 0;
    // The executed records of every command not issued by the opponent AI, in log order.
    std::vector<ExecutedCommandRecord> Commands;
    // Ascending by tick.
    std::vector<BattleRecordDigest> Digests;
    // The digest of the command lines, as the line "commands <count> <digest>" after the last of
    // them holds it: written with every record that holds commands and checked by the replay,
    // so that a field the battle happens not to feel cannot be changed unseen. Absent in a
    // record written without it; CommandsDigestLine is the line it was read from.
    std::optional<uint64_t> CommandsDigest;
    int64_t CommandsDigestLine = 0;
    // The line of the text each of Commands was read from (empty for a record not read), so that
    // the replay can say where a command it executed otherwise stands.
    std::vector<int64_t> CommandLines;

    // --- Recording a run ------------------------------------------------------------------------
    // A record of a battle not yet stepped, with its digest of tick 0. A battle already stepped
    // raises ArgumentError on "battle".
    static BattleRecord Begin(const Simulation& battle);
    // One more tick stepped: counts it and keeps the digest of every DigestPeriodTicks-th tick.
    void NoteStep(const Simulation& battle);
    // The end of the run: the digest of the last tick and the player's executed records.
    void Finish(const Simulation& battle);

    // --- Text -----------------------------------------------------------------------------------
    // Writes the record. A scenario id that is not one, or a command record without its
    // command, raises ArgumentError on "record" before anything is written.
    void Write(std::ostream& out) const;
    // Reads a record; false with one line "record line <n>: <problem>" on the first problem.
    // Never raises for bad text.
    static bool TryRead(std::string_view text, BattleRecord& record, std::string& error);

    // --- Replay ---------------------------------------------------------------------------------
    // Rebuilds the packed scenario as the battle command loads it, replays the commands for
    // Ticks ticks and compares every recorded digest, then every command outcome, then every
    // field the record holds for a command against the command the replay executed (a
    // difference there is "record line <n>: ..." with Damaged set). A record
    // without every digest its writer writes is "record is incomplete: ..." and is not replayed;
    // one that runs on after the battle ended is a mismatch at the tick it ended.
    BattleRecordCheck Verify() const;
    // The first digest the writer would have written that the record lacks (tick 0, every
    // DigestPeriodTicks-th tick, the last tick), as "no digest of tick ..."; nothing when none is
    // missing.
    std::optional<std::string> MissingDigest() const;

    // A command's line as the record holds it: "command <tick> <action> ..." with every field.
    static std::string CommandText(const ExecutedCommandRecord& record);
    // The digest of the command lines of Commands as Write writes them (each with its line feed).
    uint64_t ComputeCommandsDigest() const;

    // 16 lower-case hexadecimal digits.
    static std::string DigestText(uint64_t digest);
};

} // namespace Duskvane::Tool
