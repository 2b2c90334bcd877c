// Feeds arbitrary text to the bridge kit's manifest reader. It must never raise: bad text is no
// manifest. An accepted manifest has exactly the kit's format and a pieces list, and the kit
// measures made from it keep every length and scale positive and finite with a stretch range that
// opens upward, so the layout never divides by zero or lays pieces of no length.

#include "FuzzInvariant.h"
#include "Presentation/Terrain/TerrainBridgeKit.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace Duskvane;
using Presentation::TerrainBridgeKit;
using Duskvane::Fuzz::Broken;

namespace
{

bool Positive(double v)
{
    return std::isfinite(v) && v > 0.0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<TerrainBridgeKit::Manifest> manifest;
    try
    {
        manifest = TerrainBridgeKit::ParseManifest(text);
    }
    catch (...)
    {
        Broken("the manifest reader raised");
    }
    if (!manifest.has_value())
    {
        return 0;
    }
    if (manifest->format != TerrainBridgeKit::ManifestFormat || !manifest->pieces.has_value())
    {
        Broken("a manifest of another format or without pieces was accepted");
    }
    const Presentation::BridgeKitSpec kit = TerrainBridgeKit::SpecOf(*manifest);
    if (!Positive(kit.KitMetresPerLogicalMetre) || !Positive(kit.EndLengthM) ||
        !Positive(kit.SpanLengthM) || !Positive(kit.WalkableHalfWidthM) || !Positive(kit.MaxStretch) ||
        !std::isfinite(kit.MinStretch) || !(kit.MaxStretch > kit.MinStretch))
    {
        Broken("the kit measures hold a length or stretch the layout cannot use");
    }
    const TerrainBridgeKit::PieceRow* end = TerrainBridgeKit::Row(*manifest, "end");
    if (end != nullptr && end->name != "end")
    {
        Broken("the end row is another row");
    }
    return 0;
}
