#pragma once
// What the desktop game's tests read back: a frame's draw submissions as text (as both backends
// must record them) and a PNG screenshot's pixels.

#include "../../Platform/Desktop/DesktopTestSupport.h"

#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderFrame.h"

#include <png.h>

#include <array>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace Duskvane::Tests
{

// What a draw submission is, as both backends must see it.
inline std::string Describe(const Platform::RenderFrame& frame)
{
    std::ostringstream out;
    for (const Platform::DrawSubmission& draw : frame.Submissions())
    {
        out << Platform::ToString(draw.Kind) << ' ' << (draw.Mesh ? draw.Mesh->Name() : "-") << '/' << draw.SubMesh
            << ' ' << (draw.Material ? draw.Material->Name() : "-") << " q" << draw.RenderQueue << " x"
            << draw.InstanceCount << " t" << draw.Triangles;
        for (const float v : draw.ObjectToWorld.m)
        {
            out << ' ' << v;
        }
        out << '\n';
    }
    const auto& s = frame.Statistics();
    out << "stats " << s.DrawCalls << ' ' << s.Triangles << ' ' << s.Vertices << ' ' << s.SetPassCalls << ' '
        << s.Batches << '\n';
    return out.str();
}

struct Picture
{
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Rgba;

    std::array<int, 3> At(int32_t x, int32_t y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 4;
        return {Rgba[i], Rgba[i + 1], Rgba[i + 2]};
    }
};

inline bool ReadPng(const std::string& path, Picture& out)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
    {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    out.Width = static_cast<int32_t>(image.width);
    out.Height = static_cast<int32_t>(image.height);
    out.Rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.Rgba.data(), 0, nullptr) != 0;
}

} // namespace Duskvane::Tests
