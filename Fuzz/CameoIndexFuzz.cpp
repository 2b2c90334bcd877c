// Feeds arbitrary text to the cameo atlas's index reader. It must never throw or crash; a
// usable index must have counted at least one entry and hold no problem text, a refused one a
// problem text, and every rectangle found must lie inside the atlas.

#include "FuzzInvariant.h"
#include "UI/CameoAtlas.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using Duskvane::Fuzz::Broken;
using Duskvane::UI::CameoAtlas;
using Duskvane::UI::CameoTeam;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first byte picks the texture size the index falls back to (0 when it has none).
    const int32_t textureSize = size > 0 ? static_cast<int32_t>(data[0] % 4) * 256 : 0;
    const auto atlas = CameoAtlas::FromJson(text, textureSize, textureSize);
    if (atlas->Problem().has_value() == (atlas->Count() > 0))
    {
        Broken("a problem with valid entries, or no problem without any");
    }
    if (atlas->Count() < 0 || atlas->Skipped() < 0)
    {
        Broken("a negative count");
    }
    for (const std::string_view id : {"skimmer", "LANCER", "core", "a"})
    {
        for (const CameoTeam team : {CameoTeam::Neutral, CameoTeam::Teal, CameoTeam::Rust, CameoTeam{7}})
        {
            Duskvane::Platform::Vector4 r;
            if (atlas->TryGetUvRect(id, team, r) && (r.x < 0.0f || r.y < 0.0f || r.z <= 0.0f || r.w <= 0.0f ||
                                                     r.x + r.z > 1.0001f || r.y + r.w > 1.0001f))
            {
                Broken("a rectangle outside the atlas");
            }
        }
    }
    return 0;
}
