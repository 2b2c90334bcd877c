#pragma once
// What the desktop game's tests read back: a frame's draw submissions as text (as both backends
// must record them) and a PNG screenshot's pixels.

#include "../../Platform/Desktop/DesktopTestSupport.h"

#include "App/GameBootstrap.h"
#include "Contracts/EntityView.h"
#include "Platform/Math/Matrix4x4.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderFrame.h"
#include "Platform/Render/ShaderGlobals.h"
#include "Presentation/View/ViewUniforms.h"
#include "View/MapViewport.h"
#include "View/ViewportOpening.h"

#include <png.h>

#include <algorithm>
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

// Where the surface shaders draw a world point: folded into the flat picture by the view's
// globals and raised with the rise, as the vertex stage does it.
inline Platform::Vector3 ViewedWorldPoint(Platform::Vector3 world)
{
    using Presentation::ViewUniforms;
    const Platform::Vector4 p(world.x, world.y, world.z, 1.0f);
    const Platform::Vector4 board = Platform::ShaderGlobals::GetMatrix(ViewUniforms::WorldToBoardId) * p;
    const Platform::Vector4 flat = Platform::ShaderGlobals::GetMatrix(ViewUniforms::FlattenId) * board;
    const float rise = std::clamp(Platform::ShaderGlobals::GetVector(ViewUniforms::ViewId).x, 0.0f, 1.0f);
    const Platform::Vector4 mixed(flat.x + (board.x - flat.x) * rise, flat.y + (board.y - flat.y) * rise,
                                  flat.z + (board.z - flat.z) * rise, flat.w + (board.w - flat.w) * rise);
    const Platform::Vector4 out = Platform::ShaderGlobals::GetMatrix(ViewUniforms::BoardToWorldId) * mixed;
    return {out.x, out.y, out.z};
}

// Moves the view at once over the first Core of a side, as a palm pan there would.
inline bool JumpViewToCore(App::GameBootstrap& host, Side side)
{
    View::MapViewport* viewport = host.Viewport();
    for (int32_t i = 0; viewport != nullptr && host.Sim() != nullptr && i < host.Sim()->EntityCount(); ++i)
    {
        const EntityView e = host.Sim()->GetEntityByIndex(i);
        if (e.Side == side && e.Type == EntityType::Core)
        {
            double x = 0.0;
            double z = 0.0;
            View::ViewportOpening::Centre(e.Position.X / 1000.0, e.Position.Z / 1000.0, viewport->MapWidthM(),
                                          viewport->MapDepthM(), viewport->VisibleWidth(), viewport->VisibleDepth(), x,
                                          z);
            viewport->JumpTo(x, z, 0.0);
            return true;
        }
    }
    return false;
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
