// Feeds arbitrary bytes to the battle record reader. Bad text must come back as one line
// "record line <n>: ...", never as an exception or a crash; a record it reads must write back to
// text that reads again to the same text, and its completeness must be decidable.

#include "BattleRecord.h"
#include "FuzzInvariant.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

using namespace Duskvane;
using Duskvane::Tool::BattleRecord;
using Duskvane::Fuzz::Broken;

namespace
{

std::string TextOf(const BattleRecord& record)
{
    std::ostringstream out;
    record.Write(out);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    BattleRecord record;
    std::string error;
    if (!BattleRecord::TryRead(text, record, error))
    {
        if (!error.starts_with("record line ") || error.find('\n') != std::string::npos)
        {
            Broken("a refusal is one 'record line' line");
        }
        return 0;
    }
    if (!error.empty())
    {
        Broken("an error text beside a read record");
    }
    // Whatever the reader accepts the writer writes, and that text is a fixed point.
    const std::string written = TextOf(record);
    BattleRecord again;
    if (!BattleRecord::TryRead(written, again, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        Broken("a written record does not read back");
    }
    if (TextOf(again) != written)
    {
        Broken("a record read back writes other text");
    }
    const auto missing = record.MissingDigest();
    if (missing && missing->empty())
    {
        Broken("an empty reason for an incomplete record");
    }
    return 0;
}
