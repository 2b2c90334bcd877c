#pragma once
// Paints a chart height field into the chart texture (8-bit RGBA, sRGB, full mip chain, clamped,
// trilinear, anisotropy 4), named "Duskvane.Chart".

#include <cstdint>
#include <memory>

namespace Duskvane::Platform
{
class Texture2D;
}

namespace Duskvane::Presentation
{

class ChartHeightField;

class ChartTextureBuilder
{
public:
    ChartTextureBuilder() = delete;

    static constexpr const char* TextureName = "Duskvane.Chart";

    // A height of 0 or less takes the map's aspect. ArgumentNullError("field"); the painter's
    // size errors pass through. Unless keepReadable the CPU copy is released after upload.
    static std::unique_ptr<Platform::Texture2D> Build(const ChartHeightField* field, int32_t width,
                                                      int32_t height, bool keepReadable);
};

} // namespace Duskvane::Presentation
