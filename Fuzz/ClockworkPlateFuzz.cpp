// Feeds arbitrary text to the clockwork hand plate reader. A plate file is packed content, but
// the reader takes nothing on trust: every input gives a mesh that holds what the file said, or
// one of the three refusals, never another exception or a crash.

#include "Contracts/Errors.h"
#include "FuzzInvariant.h"
#include "XR/ClockworkHandAdornment.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace Duskvane;
using Duskvane::Fuzz::Broken;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try
    {
        const auto mesh = XR::ClockworkHandAdornment::DecodeMesh(text, "ClockworkPlate.Fuzz");
        if (mesh->VertexCount() <= 0 || mesh->VertexCount() > XR::ClockworkHandAdornment::MaxPositionNumbers / 3)
        {
            Broken("vertex count outside the plate limits");
        }
        std::vector<int32_t> indices;
        mesh->GetIndices(indices, 0);
        if (indices.empty() || indices.size() % 3 != 0)
        {
            Broken("triangles not in threes");
        }
        for (int32_t index : indices)
        {
            if (index < 0 || index >= mesh->VertexCount())
            {
                Broken("an index outside the vertices");
            }
        }
    }
    catch (const InvalidOperationError& refusal)
    {
        const std::string_view reason = refusal.what();
        if (reason != XR::ClockworkHandAdornment::InvalidStreams &&
            reason != XR::ClockworkHandAdornment::NonfiniteMesh && reason != XR::ClockworkHandAdornment::InvalidIndex)
        {
            Broken("a refusal without one of the plate reasons");
        }
    }
    return 0;
}
