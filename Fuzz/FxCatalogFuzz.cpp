// Feeds arbitrary text to the effect atlas manifest reader. It must never throw or crash, must
// answer every input the same way twice, must report every refusal with a text, and whatever it
// loads must keep the catalogue's own rules: sequences inside the rect pool, each frame a rect
// with area inside 0..1, rates and durations numbers at or above 0, the solid patch set only by a
// loaded solid sequence. A second read into the same catalogue finds only duplicates.

#include "FuzzInvariant.h"
#include "Presentation/Effects/FxCatalog.h"
#include "Presentation/Effects/FxKit.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using Duskvane::Fuzz::Broken;
using Duskvane::Presentation::FxCatalog;
using Duskvane::Presentation::FxKit;
using Duskvane::Presentation::FxRect;
using Duskvane::Presentation::FxSequence;
using Duskvane::Presentation::FxSequences;

namespace
{

bool Inside(const FxRect& r)
{
    return r.IsValid() && r.U0 >= 0.0f && r.V0 >= 0.0f && r.U1 <= 1.0f && r.V1 <= 1.0f;
}

void CheckCatalogue(const FxCatalog& c)
{
    int32_t frames = 0;
    for (int32_t i = 0; i < FxSequences::Count; ++i)
    {
        const auto s = static_cast<FxSequence>(i);
        const int32_t n = c.FrameCount(s);
        if (n < 0 || n > FxCatalog::MaxRects)
            Broken("a frame count outside the pool");
        frames += n;
        if (!(c.Fps(s) >= 0.0f) || !std::isfinite(c.Fps(s)) || !(c.Duration(s) >= 0.0f) ||
            !std::isfinite(c.Duration(s)))
            Broken("a rate or duration below 0 or not a number");
        for (int32_t f = -1; f <= n; ++f)
        {
            FxRect r;
            const bool found = c.TryGetRect(s, f, r);
            if (found != (n > 0))
                Broken("a lookup that disagrees with the frame count");
            if (found ? !Inside(r) : !(r == FxRect{}))
                Broken("a stored rect without area or outside 0..1, or a missing one not zero");
        }
    }
    if (frames != c.Used() || c.Used() > FxCatalog::MaxRects)
        Broken("rects used that the sequences do not account for");
    if (!(c.SolidUv == FxRect{}) && (!Inside(c.SolidUv) || !c.Has(FxSequence::Solid)))
        Broken("a solid patch that is malformed or set without a solid sequence");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FxCatalog catalog;
    std::optional<std::string> error;
    bool ok = false;
    try
    {
        ok = FxKit::ParseCatalog(text, &catalog, error);
    }
    catch (...)
    {
        Broken("the reader raised for content");
    }
    if (!ok && (!error.has_value() || error->empty()))
        Broken("a refusal without a text");
    if (error.has_value() && error->empty())
        Broken("an empty message");
    if (ok != (catalog.SequenceCount() > 0))
        Broken("success that does not match what was loaded");
    CheckCatalogue(catalog);

    FxCatalog again;
    std::optional<std::string> againError;
    if (FxKit::ParseCatalog(text, &again, againError) != ok || againError != error ||
        again.Used() != catalog.Used() || !(again.SolidUv == catalog.SolidUv))
        Broken("the same text read differently twice");

    if (ok)
    {
        std::optional<std::string> secondError;
        const int32_t used = catalog.Used();
        if (FxKit::ParseCatalog(text, &catalog, secondError) || catalog.Used() != used)
            Broken("a second read into the same catalogue loaded something");
        CheckCatalogue(catalog);
    }
    return 0;
}
