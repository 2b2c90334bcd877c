// `replay`: a battle record read back, replayed and its digests compared.

#include "CommandLine.h"
#include "BattleRecord.h"
#include "CommandLineShared.h"

#include <ostream>

namespace Duskvane::Tool
{

namespace
{

// Records are small; anything much larger is not one and is not read into memory.
constexpr std::size_t MaxRecordFileBytes = 64u * 1024u * 1024u;

} // namespace

int ReplayRecord(const std::string& file, std::ostream& out, std::ostream& err)
{
    std::string bytes;
    std::string reason;
    if (!TryReadBoundedFile(file, MaxRecordFileBytes, "", bytes, reason))
    {
        err << "duskvane replay: " << Shown(file) << ": " << reason << "\n";
        return ExitProblems;
    }
    BattleRecord record;
    if (!BattleRecord::TryRead(bytes, record, reason))
    {
        err << "duskvane replay: " << Shown(file) << ": " << reason << "\n";
        return ExitProblems;
    }
    const BattleRecordCheck check = record.Verify();
    if (check.Matched)
    {
        out << check.Message << "\n";
        return ExitOk;
    }
    // A mismatch is the replay's finding; a damaged record is a fault of the file; anything else
    // stopped the replay.
    if (check.Damaged)
    {
        err << "duskvane replay: " << Shown(file) << ": " << Printable(check.Message) << "\n";
    }
    else if (check.Mismatched)
    {
        out << Printable(check.Message) << "\n";
    }
    else
    {
        err << "duskvane replay: " << Printable(check.Message) << "\n";
    }
    return ExitProblems;
}

} // namespace Duskvane::Tool
