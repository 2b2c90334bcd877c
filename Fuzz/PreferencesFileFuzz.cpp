// Feeds arbitrary text to the preferences file reader. It must never throw or crash, must leave
// the values untouched when it refuses, and what it accepts must survive the way the file is
// saved: written back as the save writes them and read again, the values are the same.

#include "FuzzInvariant.h"
#include "Platform/Services/Preferences.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using Duskvane::Fuzz::Broken;
using Duskvane::Platform::Preferences;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Preferences::Values values{{"sentinel", Preferences::Value(7)}};
    std::string reason;
    if (!Preferences::TryParse(text, values, reason))
    {
        if (reason.empty() || values.size() != 1 || values.count("sentinel") != 1)
        {
            Broken("a refusal without a reason or with changed values");
        }
        return 0;
    }
    Preferences::Values again;
    std::string againReason;
    if (!Preferences::TryParse(Preferences::ToText(values), again, againReason) || again != values)
    {
        Broken("the values do not survive a save");
    }
    return 0;
}
