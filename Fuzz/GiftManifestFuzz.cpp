// Feeds arbitrary text to the gift manifest check and to the display folding. A manifest is
// never trusted: every input gives a result, never an exception or a crash.

#include "Contracts/Text.h"
#include "FuzzInvariant.h"
#include "Session/GiftManifest.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace Duskvane;
using Duskvane::Fuzz::Broken;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const GiftManifest::PackedScenarioMap packed{
        {"last-harbor", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"},
        {"tutorial-capture", "1111111111111111111111111111111111111111111111111111111111111111"},
    };
    const GiftManifest::Result result = GiftManifest::Load(text, &packed);
    if (result.Ok() != result.Errors.empty() || result.Data.has_value() != result.Errors.empty())
    {
        Broken("data handed out beside problems");
    }

    const std::string shown = GiftManifest::Display(text);
    if (IsValidUtf8(text) && !IsValidUtf8(shown))
    {
        Broken("folding broke a character");
    }
    if (shown.size() > text.size())
    {
        Broken("folding made the text longer");
    }
    return 0;
}
