// The screen border of the flattened view: the border sea cut into cells, each its own mesh and
// renderer, and full-detail copies of the border chunks, all registered with the view culling so
// that pieces inside the window draw plainly, pieces on its edge clipped and pieces outside not at
// all.

#include "Presentation/BoardPresenter.h"

#include "Platform/Math/Color.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Shader.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/Terrain/TerrainBorder.h"
#include "Presentation/Terrain/TerrainField.h"
#include "Presentation/Terrain/TerrainView.h"
#include "View/ViewSeaCells.h"

#include <cmath>
#include <string>

namespace Duskvane::Presentation
{

namespace
{

// One cell of the cut sea as a mesh: position, normal (made vertices renormalised), colour bytes
// and the three texture channels of the attribute layout.
std::unique_ptr<Platform::Mesh> SeaCellMesh(const View::ViewSeaCells::Cell& cell, std::string name)
{
    const int n = cell.VertexCount();
    std::vector<Platform::Vector3> positions(static_cast<size_t>(n));
    std::vector<Platform::Vector3> normals(static_cast<size_t>(n));
    std::vector<Platform::Color32> colours(static_cast<size_t>(n));
    std::vector<Platform::Vector4> uv0(static_cast<size_t>(n));
    std::vector<Platform::Vector4> uv1(static_cast<size_t>(n));
    std::vector<Platform::Vector2> uv2(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        // Each vertex owns one row of Stride floats, in the order BuildScreenSea writes them:
        // height, normal, colour, then the texture channels. The two functions must change
        // together.
        const float* a = cell.Attributes.data() + static_cast<size_t>(i) * static_cast<size_t>(cell.Stride);
        const auto at = static_cast<size_t>(i);
        positions[at] = {static_cast<float>(cell.X[at]), a[0], static_cast<float>(cell.Z[at])};
        Platform::Vector3 normal{a[1], a[2], a[3]};
        // A negative source marks a vertex made by the cut, whose normal may no longer have unit
        // length. Vertices taken over from the source mesh keep theirs untouched.
        if (cell.Source[at] < 0)
        {
            const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
            // Dividing by a zero length would give NaN, so an empty normal points up; a tiny one
            // becomes zero instead of being blown up from rounding noise.
            if (length == 0.0f)
            {
                normal = Platform::Vector3::Up();
            }
            else if (length <= 1e-5f)
            {
                normal = Platform::Vector3::Zero();
            }
            else
            {
                normal = {normal.x / length, normal.y / length, normal.z / length};
            }
        }
        normals[at] = normal;
        colours[at] = {BoardPresenter::ColourByte(a[4]), BoardPresenter::ColourByte(a[5]),
                       BoardPresenter::ColourByte(a[6]), BoardPresenter::ColourByte(a[7])};
        uv0[at] = {a[8], a[9], a[10], a[11]};
        uv1[at] = {a[12], a[13], a[14], a[15]};
        uv2[at] = {a[16], a[17]};
    }
    auto mesh = std::make_unique<Platform::Mesh>(std::move(name));
    RenderSetup::MarkGenerated(mesh.get());
    // 16-bit indices cannot address larger meshes. The format is set before the triangles are
    // handed over, so they are stored at the right width.
    if (n > 65535)
    {
        mesh->SetIndexFormat(Platform::IndexFormat::Bits32);
    }
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetColors(colours);
    mesh->SetUVs(0, std::span<const Platform::Vector4>(uv0));
    mesh->SetUVs(1, std::span<const Platform::Vector4>(uv1));
    mesh->SetUVs(2, std::span<const Platform::Vector2>(uv2));
    mesh->SetTriangles(cell.Triangles, 0, true);
    return mesh;
}

} // namespace

int32_t BoardPresenter::FirstScreenBorderLine() noexcept
{
    // The grid starts outside the board, so the index is negative: a reach of 12 m with 4 m cells
    // gives -3. Rounding, not truncating, keeps a quotient such as 2.9999 from losing a line.
    return -static_cast<int32_t>(std::nearbyint(ScreenBorderReachM / ScreenBorderCellM));
}

std::vector<double> BoardPresenter::ScreenBorderLines(double sizeL, double k)
{
    const int32_t first = FirstScreenBorderLine();
    // Counts the lines from the first one to at least the far side plus the reach. With size 10,
    // reach 8 and cell 4, first is -2 and the count 5 + 1 + 2 = 8, so the lines run from -8 to 20
    // before scaling by k.
    const auto count = static_cast<int32_t>(std::ceil((sizeL + ScreenBorderReachM) / ScreenBorderCellM)) + 1 - first;
    std::vector<double> lines;
    lines.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
    {
        // Rounded to float although stored as double, which gives the lines the same precision as
        // the mesh positions they cut.
        lines.push_back(static_cast<float>(static_cast<double>(first + i) * ScreenBorderCellM * k));
    }
    return lines;
}

uint8_t BoardPresenter::ColourByte(float value) noexcept
{
    // The negated test sends NaN to 0 along with negative values; casting either to a byte would
    // be undefined or wrong.
    if (!(value > 0.0f))
    {
        return 0;
    }
    if (value >= 255.0f)
    {
        return 255;
    }
    // In the default rounding mode halves go to the even neighbour, so 2.5 becomes 2 and 3.5
    // becomes 4.
    return static_cast<uint8_t>(std::nearbyint(value));
}

void BoardPresenter::RegisterCullTarget(Platform::MeshRenderer* renderer, bool clippable, bool moving,
                                        bool screenBorder)
{
    if (renderer == nullptr)
    {
        return;
    }
    CullTarget target;
    target.Renderer = renderer;
    target.Filter = renderer->Node().GetComponent<Platform::MeshFilter>();
    // The material is read once, at registration, and kept as the one for plain drawing, so the
    // renderer must already have it when it is registered.
    target.Interior = renderer->SharedMaterial();
    target.Clippable = clippable;
    target.Moving = moving;
    target.ScreenBorder = screenBorder;
    _cullTargets.push_back(target);
}

void BoardPresenter::AddScreenBorder(Platform::MeshRenderer* renderer)
{
    if (renderer == nullptr)
    {
        return;
    }
    // Pieces start hidden and wait for SyncScreenBorder to show them. The list holds plain
    // pointers and does not own the renderers.
    renderer->SetEnabled(false);
    _screenBorder.push_back(renderer);
    RegisterCullTarget(renderer, true, false, true);
}

void BoardPresenter::SyncScreenBorder(bool show)
{
    // Acts on changes alone, so repeated calls with the same value leave the renderers' enabled
    // state as it is.
    if (show == _screenBorderShown)
    {
        return;
    }
    _screenBorderShown = show;
    for (Platform::MeshRenderer* r : _screenBorder)
    {
        r->SetEnabled(show);
    }
    // NaN compares unequal to every number, itself included, so no reach can match the stored one.
    if (show)
    {
        // Their bounds are widened again on the next pass.
        _boundsReach = std::numeric_limits<double>::quiet_NaN();
    }
}

// Decides by shader name, so a renamed or new shader that can clip has to be listed here before
// its pieces are built. A missing material or shader counts as unable.
bool BoardPresenter::ClipCapable(const Platform::Material* material) noexcept
{
    const Platform::Shader* shader = material != nullptr ? material->Shader() : nullptr;
    if (shader == nullptr)
    {
        return false;
    }
    const std::string& name = shader->Name();
    return name == TerrainView::TerrainShaderName || name == TerrainView::WaterShaderName ||
           name == RenderSetup::ReliefShaderName;
}

void BoardPresenter::BuildScreenBorder()
{
    // The border is made from the terrain view's own meshes and field, so that view must have
    // built them first; otherwise nothing is created.
    TerrainBorder* border = _terrainView != nullptr ? _terrainView->Border() : nullptr;
    const TerrainField* field = _terrainView != nullptr ? _terrainView->Field().get() : nullptr;
    if (border == nullptr || field == nullptr)
    {
        return;
    }
    Platform::Material* land = _terrainView->TerrainMaterial();
    Platform::Material* sea = _terrainView->WaterMaterial();
    // Sea and land are judged separately: if one material cannot clip, the other part is still
    // built.
    const bool buildSea = border->WaterMesh() != nullptr && ClipCapable(sea);
    const bool buildChunks = ClipCapable(land);
    if (!buildSea && !buildChunks)
    {
        return;
    }
    // Hangs under the terrain view's node, so the pieces share its local space and their vertices
    // need no conversion.
    Platform::SceneNode* root =
        RenderSetup::MarkGenerated(GetScene().CreateNode(std::string(ScreenBorderName), &_terrainView->Node()));
    if (buildSea)
    {
        BuildScreenSea(*border->WaterMesh(), field->WidthM(), field->DepthM(), _terrainView->MetersPerLogicalMeter(),
                       sea, root);
    }
    if (!buildChunks)
    {
        return;
    }
    // Full-detail copies of the border chunks: the terrain view's own chunks switch detail and
    // show only in the dive.
    for (int32_t chunk = 0; chunk < TerrainBorder::ChunkCount; ++chunk)
    {
        // Detail level 0 of a mesh the border keeps: several renderers may share it, and unlike
        // the sea cells it is not added to _screenBorderMeshes.
        Platform::Mesh* mesh = border->ChunkMesh(chunk, 0);
        // A chunk without a renderer or mesh in the terrain view gets no copy here, and the rest
        // still go ahead.
        if (border->ChunkRenderer(chunk) == nullptr || mesh == nullptr)
        {
            continue;
        }
        Platform::MeshRenderer* renderer = nullptr;
        RenderSetup::CreateMeshObject("ScreenBorderChunk_" + std::to_string(chunk), root, mesh, land, renderer);
        AddScreenBorder(renderer);
    }
}

void BoardPresenter::BuildScreenSea(const Platform::Mesh& water, double widthL, double depthL, double k,
                                    Platform::Material* material, Platform::SceneNode* root)
{
    const int n = water.VertexCount();
    const std::span<const Platform::Vector3> positions = water.Vertices();
    // A channel the mesh lacks becomes an empty span, and the size checks in the loop then supply
    // a default for each vertex.
    const std::span<const Platform::Vector3> normals = water.HasNormals() ? water.Normals() : std::span<const Platform::Vector3>();
    const std::span<const Platform::Color32> colours = water.HasColors() ? water.Colors() : std::span<const Platform::Color32>();
    std::vector<Platform::Vector4> uv0;
    std::vector<Platform::Vector4> uv1;
    std::vector<Platform::Vector4> uv2;
    water.GetUVs(0, uv0);
    water.GetUVs(1, uv1);
    water.GetUVs(2, uv2);
    std::vector<double> x(static_cast<size_t>(n));
    std::vector<double> z(static_cast<size_t>(n));
    // One flat row per vertex, because the splitter takes a single attribute array. Slots: 0
    // height, 1 to 3 normal, 4 to 7 colour, 8 to 11 and 12 to 15 the first two texture channels,
    // 16 and 17 the third.
    std::vector<float> attributes(static_cast<size_t>(n) * SeaStride);
    for (int i = 0; i < n; ++i)
    {
        const auto at = static_cast<size_t>(i);
        // Position across the plane is kept apart from the attributes, in double, as that is what
        // the grid lines cut; height travels as an attribute.
        x[at] = positions[at].x;
        z[at] = positions[at].z;
        float* a = attributes.data() + at * SeaStride;
        a[0] = positions[at].y;
        // Without normals the sea faces up, without colours it is white, and missing texture
        // channels are zero.
        const Platform::Vector3 normal = at < normals.size() ? normals[at] : Platform::Vector3::Up();
        a[1] = normal.x;
        a[2] = normal.y;
        a[3] = normal.z;
        const Platform::Color32 c = at < colours.size() ? colours[at] : Platform::Color32{255, 255, 255, 255};
        // Colours stay on the 0 to 255 scale as floats; SeaCellMesh turns them back into bytes
        // through ColourByte.
        a[4] = c.r;
        a[5] = c.g;
        a[6] = c.b;
        a[7] = c.a;
        const Platform::Vector4 t0 = at < uv0.size() ? uv0[at] : Platform::Vector4{};
        const Platform::Vector4 t1 = at < uv1.size() ? uv1[at] : Platform::Vector4{};
        const Platform::Vector4 t2 = at < uv2.size() ? uv2[at] : Platform::Vector4{};
        a[8] = t0.x;
        a[9] = t0.y;
        a[10] = t0.z;
        a[11] = t0.w;
        a[12] = t1.x;
        a[13] = t1.y;
        a[14] = t1.z;
        a[15] = t1.w;
        // Two components of the third channel are kept, matching the Vector2 channel SeaCellMesh
        // writes.
        a[16] = t2.x;
        a[17] = t2.y;
    }
    std::vector<int32_t> triangles;
    // The submeshes are joined into one triangle list, since all the cells are drawn with the same
    // material.
    for (int32_t sub = 0; sub < water.SubMeshCount(); ++sub)
    {
        std::vector<int32_t> part;
        water.GetIndices(part, sub);
        triangles.insert(triangles.end(), part.begin(), part.end());
    }
    const std::vector<int> tris(triangles.begin(), triangles.end());
    // The sizes are logical metres and k brings the lines to the scale of the vertices; leaving it
    // out would put the cuts in the wrong places.
    const std::vector<double> xLines = ScreenBorderLines(widthL, k);
    const std::vector<double> zLines = ScreenBorderLines(depthL, k);
    const std::vector<View::ViewSeaCells::Cell> cells =
        View::ViewSeaCells::Split(&x, &z, &attributes, SeaStride, &tris, &xLines, &zLines);
    const int32_t first = FirstScreenBorderLine();
    for (const View::ViewSeaCells::Cell& cell : cells)
    {
        // Cell indices count from the first line, so adding it names cells by grid position: with
        // a first line of -3, cell 0 is named -3.
        const std::string name =
            "ScreenSea_" + std::to_string(first + cell.Ix) + "_" + std::to_string(first + cell.Iz);
        std::unique_ptr<Platform::Mesh> mesh = SeaCellMesh(cell, name);
        Platform::MeshRenderer* renderer = nullptr;
        RenderSetup::CreateMeshObject(name, root, mesh.get(), material, renderer);
        // The scene object holds a plain pointer to the mesh, so ownership must go to the
        // presenter. Moving the unique_ptr leaves the mesh at the same address, and the pointer
        // stays valid.
        _screenBorderMeshes.push_back(std::move(mesh));
        AddScreenBorder(renderer);
        ++_screenSeaCells;
    }
}

} // namespace Duskvane::Presentation
