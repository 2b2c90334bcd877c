// Feeds arbitrary bytes to the scenario reader. Bad content must come back as problems, never
// as an exception or a crash; an accepted file must be sound to the validator and carry the
// hash of exactly the bytes given.

#include "FuzzInvariant.h"
#include "Simulation/Content/JsonReader.h"
#include "Simulation/Content/ScenarioLoader.h"
#include "Simulation/Content/ScenarioValidator.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

using namespace Duskvane;
using Duskvane::Fuzz::Broken;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::span<const uint8_t> bytes(data, size);

    // The reader's verdict on the syntax alone; anything but its own refusal escapes as a crash.
    bool parsed = false;
    try
    {
        JsonReader::Parse(bytes);
        parsed = true;
    }
    catch (const JsonParseException&)
    {
    }

    const ScenarioLoadResult result = ScenarioLoader::Load(bytes);
    if (result.Success() != result.Errors().empty() || result.Success() != (result.Scenario() != nullptr))
    {
        Broken("success, errors and scenario disagree");
    }
    if (size > 0 && !parsed &&
        (result.Errors().size() != 1 || !result.Errors()[0].starts_with("invalid JSON: ")))
    {
        Broken("a syntax error must be the only problem");
    }
    // A capped list, and one more line that counts the rest (or the loader's last resort).
    if (result.Errors().size() > static_cast<std::size_t>(ScenarioLoader::MaxReportedErrors) + 2)
    {
        Broken("more problems listed than the cap");
    }
    for (const std::string& error : result.Errors())
    {
        if (error.empty())
        {
            Broken("an empty problem text");
        }
        // A failure nobody planned for, caught by the loader's last resort. A top-level key of
        // the file may spell the same words, but its report ends as an unknown key's does.
        const bool escaped = error.starts_with("unexpected ") &&
                             error.find(" while reading the scenario: ") != std::string::npos &&
                             !error.ends_with(": is not a recognised key");
        if (escaped)
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            Broken("an unexpected error while reading");
        }
    }
    if (result.Success())
    {
        const ScenarioDef& scenario = *result.Scenario();
        if (scenario.Sha256 != ScenarioLoader::ComputeSha256Hex(bytes))
        {
            Broken("hash of other bytes");
        }
        if (!ScenarioValidator::Validate(scenario).empty())
        {
            Broken("accepted a scenario the validator refuses");
        }
    }
    return 0;
}
