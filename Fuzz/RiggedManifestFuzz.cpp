// Feeds arbitrary text to the rigged-figure manifest reader. A manifest is never trusted: every
// input gives a manifest or a reason, never an exception or a crash.

#include "FuzzInvariant.h"
#include "Presentation/Pieces/RiggedFigure.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace Duskvane::Presentation;
using Duskvane::Fuzz::Broken;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    bool wrongFormat = false;
    const auto manifest = RiggedFigure::ParseManifest(text, error, wrongFormat);
    if (manifest == nullptr)
    {
        if (error.empty())
        {
            Broken("a refused manifest says why");
        }
        return 0;
    }
    if (manifest->format != RiggedFigure::ManifestFormat || manifest->model.empty() || manifest->clips.empty())
    {
        Broken("an accepted manifest has the tag, a model and a clip");
    }
    return 0;
}
