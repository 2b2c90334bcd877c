/*
 * Turns the bezel arrays into one engine mesh and uploads again only what a new size or glow front
 * alters. Creation loads the shared pieces, lays them out, applies the glow and hands the finished
 * geometry to the constructor, which uploads all of it. Later changes go to the geometry first,
 * and its return value decides what is sent to the mesh. The vertex count is fixed at
 * construction, so a rewrite covers the same range; once the mesh is destroyed, changes are
 * ignored.
 */
#include "UI/BezelMesh.h"

#include "Contracts/Text.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Services/Log.h"
#include "UI/UiObjects.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace Duskvane::UI
{

namespace
{

constexpr std::string_view NoBezel = "no bezel";
// Above this many vertices the mesh takes 32-bit indices.
constexpr int32_t Max16BitVertices = 65000;
// Positions are rewritten over the same topology, and the layout brings its own bounds.
constexpr Platform::MeshUploadFlags Rewrite =
    Platform::MeshUploadFlags::SkipIndexCheck | Platform::MeshUploadFlags::KeepBounds;

} // namespace

std::unique_ptr<BezelMesh> BezelMesh::Create(float imageWidth, bool nearTrim)
{
    const float width = ClampWidth(imageWidth);
    return Create(width, width * HeightPerWidth, nearTrim);
}

std::unique_ptr<BezelMesh> BezelMesh::Create(float imageWidth, float imageHeight, bool nearTrim)
{
    if (!LoadPieces())
    {
        return nullptr;
    }
    BezelGeometry geometry(s_corner, s_edge, nearTrim);
    if (!geometry.Layout(imageWidth, imageHeight))
    {
        Platform::Log::Warning("[Duskvane.UI] Bad bezel image size " + General(imageWidth) + " x " +
                               General(imageHeight) + "; no bezel.");
        return nullptr;
    }
    geometry.ApplyGlow();
    return std::unique_ptr<BezelMesh>(new BezelMesh(std::move(geometry)));
}

float BezelMesh::ClampWidth(float width) noexcept
{
    // std::clamp expects no NaN, so it is sorted out first; infinities do clamp to the limits.
    if (std::isnan(width))
    {
        return MinImageWidth;
    }
    return std::clamp(width, MinImageWidth, MaxImageWidth);
}

BezelMesh::BezelMesh(BezelGeometry geometry) : _geometry(std::move(geometry))
{
    _mesh = std::make_unique<Platform::Mesh>("ScreenBezel");
    // Set before the triangles go in, since 16-bit indices can address at most 65536 vertices.
    if (VertexCount() > Max16BitVertices)
    {
        _mesh->SetIndexFormat(Platform::IndexFormat::Bits32);
    }
    _mesh->MarkDynamic();
    _mesh->SetVertices(_geometry.Positions());
    _mesh->SetNormals(_geometry.Normals());
    _mesh->SetColors(_geometry.Colors());
    _mesh->SetTriangles(_geometry.Indices(), 0, false);
    _mesh->SetBounds(_geometry.Bounds());
}

BezelMesh::~BezelMesh()
{
    Destroy();
}

void BezelMesh::SetImageWidth(float width)
{
    const float clamped = ClampWidth(width);
    SetImageSize(clamped, clamped * HeightPerWidth);
}

void BezelMesh::SetImageSize(float width, float height)
{
    // The mesh is tested first, so a destroyed bezel keeps its geometry's old size as well.
    if (_mesh == nullptr || !_geometry.Layout(width, height))
    {
        return;
    }
    _mesh->SetVertices(_geometry.Positions(), 0, VertexCount(), Rewrite);
    _mesh->SetBounds(_geometry.Bounds());
    // The glow depths follow the picture's depth.
    if (_geometry.ApplyGlow())
    {
        UploadColors();
    }
}

void BezelMesh::SetGlowFront(float front01)
{
    if (_mesh != nullptr && _geometry.SetGlowFront(front01))
    {
        UploadColors();
    }
}

void BezelMesh::Destroy()
{
    // The destructor calls this too, so it may run with the pointer already null.
    UiObjects::DestroySafe(_mesh);
}

void BezelMesh::UploadColors()
{
    _mesh->SetColors(_geometry.Colors(), 0, VertexCount(), Rewrite);
}

bool BezelMesh::LoadPieces()
{
    if (!s_tried)
    {
        // Set before loading, so a failed attempt is remembered and not repeated on every Create.
        s_tried = true;
        std::shared_ptr<const DvmsMesh> corner = DvmsMesh::LoadPiece(CornerResource, NoBezel);
        std::shared_ptr<const DvmsMesh> edge = DvmsMesh::LoadPiece(EdgeResource, NoBezel);
        std::string error;
        if (corner != nullptr && edge != nullptr)
        {
            if (BezelGeometry::Validate(corner.get(), edge.get(), error))
            {
                // The cache takes only a pair that passed the check, so both pointers are set or
                // neither is.
                s_corner = std::move(corner);
                s_edge = std::move(edge);
            }
            else
            {
                Platform::Log::Warning("[Duskvane.UI] The bezel pieces do not fit together (" + error +
                                       "); no bezel.");
            }
        }
    }
    return s_corner != nullptr && s_edge != nullptr;
}

void BezelMesh::ForgetPieces() noexcept
{
    // Bezels already built hold their own references to the pieces, so they can still be resized.
    s_corner.reset();
    s_edge.reset();
    s_tried = false;
}

} // namespace Duskvane::UI
