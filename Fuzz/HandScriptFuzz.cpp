// Feeds arbitrary text to the hand-script reader of `duskvane play --hands`. A script is never
// trusted: every input gives a script or a list of problems, never an exception or a crash, and
// whatever is read samples to finite joints in time.

#include "App/HandScript.h"
#include "FuzzInvariant.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace Duskvane::App;
using Duskvane::Fuzz::Broken;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const HandScript script = HandScript::Parse(text);
    if (!script.Ok())
    {
        if (!script.Keys(ScriptHand::Left).empty() || !script.Keys(ScriptHand::Right).empty() ||
            !script.Events().empty())
        {
            Broken("keys kept beside problems");
        }
        return 0;
    }
    const double end = script.Duration();
    if (!std::isfinite(end) || end < 0.0)
    {
        Broken("duration out of range");
    }
    for (const ScriptHand hand : {ScriptHand::Left, ScriptHand::Right})
    {
        for (int step = 0; step <= 16; ++step)
        {
            const HandKey key = script.Sample(hand, end * step / 16.0);
            for (const ScriptVector& joint : key.Joints)
            {
                if (!std::isfinite(joint.X) || !std::isfinite(joint.Y) || !std::isfinite(joint.Z))
                {
                    Broken("a sampled joint is not finite");
                }
            }
            if (key.Radius && !(*key.Radius > 0.0))
            {
                Broken("a sampled radius is not positive");
            }
        }
    }
    return 0;
}
