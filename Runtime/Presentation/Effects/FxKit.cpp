// The effect kit's engine work: loading the packed assets under "Fx/", baking the meshes' zones,
// the unit quad, the effect materials and disposal.

#include "Presentation/Effects/FxKit.h"

#include "Platform/Math/Bounds.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Presentation/Palette.h"
#include "Presentation/Pieces/PieceMeshLoader.h"
#include "Presentation/RenderSetup.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Duskvane::Presentation
{

namespace
{

constexpr int32_t ManifestBit = 0;
constexpr int32_t AtlasBit = 1;
// Each mesh has its own warning bit from here on, so the 15 meshes take bits 2 to 16 of the 32-bit
// mask.
constexpr int32_t FirstMeshBit = 2;

// The warnings given in this run; kept across kits so that a reload repeats none of them.
uint32_t s_warned = 0;

std::string Path(std::string_view file)
{
    return std::string(FxKit::Folder) + std::string(file);
}

} // namespace

FxKit::~FxKit()
{
    // Runs the same teardown as an explicit call, so an owner may simply let go of the kit.
    Dispose();
}

// --- Loading -------------------------------------------------------------------------------------

std::unique_ptr<FxKit> FxKit::Load()
{
    // Missing or unreadable resources do not stop the load: each step warns and leaves its part
    // empty, and the kit is returned with what could be read. Callers find out through IsComplete
    // or a null from MeshOf.
    std::unique_ptr<FxKit> kit(new FxKit());
    kit->LoadCatalog();
    kit->LoadAtlas();
    for (int32_t m = 0; m < FxMeshes::Count; ++m)
        kit->LoadMesh(static_cast<FxMesh>(m));
    // Built in code, so it needs no resource and IsComplete does not ask for it.
    kit->_quad = BuildQuad();
    RenderSetup::MarkGenerated(kit->_quad.get());
    return kit;
}

void FxKit::LoadCatalog()
{
    std::shared_ptr<const Platform::TextResource> text =
        Platform::Resources::Default()->LoadText(Path(CatalogName));
    if (text == nullptr)
    {
        WarnOnce(ManifestBit, "Resources/Fx/fx.json is missing; effects that need the atlas stay off");
        return;
    }
    std::optional<std::string> error;
    // Warns only when no sequence could be loaded. If some entries were dropped, the rest are
    // used, and IsComplete reports false because the sequence count falls short.
    if (!ParseCatalog(text->Text(), &_catalog, error))
        WarnOnce(ManifestBit, "Resources/Fx/fx.json is unreadable (" + error.value_or(std::string()) +
                                  "); effects that need the atlas stay off");
    // Released only after parsing, which reads the resource's text; the catalogue holds its own
    // copies of the rectangles.
    Platform::Resources::Release(text);
}

void FxKit::LoadAtlas()
{
    _atlas = Platform::RenderResources::LoadTexture(Path(AtlasName));
    if (_atlas == nullptr)
        WarnOnce(AtlasBit, "Resources/Fx/fx_atlas.png is missing; textured effects stay off");
}

void FxKit::LoadMesh(FxMesh mesh)
{
    const std::string file(FxMeshes::FileName(mesh).value_or(std::string_view()));
    // Missile is mesh 10 and so uses bit 12.
    const int32_t bit = FirstMeshBit + static_cast<int32_t>(mesh);
    std::shared_ptr<const Platform::TextResource> bytes =
        Platform::Resources::Default()->LoadText(Path(file));
    if (bytes == nullptr)
    {
        WarnOnce(bit, "Resources/Fx/" + file + ".bytes is missing; that effect mesh stays off");
        return;
    }
    // The slot in _meshes is filled by the last statement of the block. A failure at any step
    // before it leaves the slot null, and the half-prepared mesh is freed with its local owner.
    try
    {
        const std::string name =
            "Duskvane.Fx." + std::string(FxMeshes::Id(mesh).value_or(std::string_view()));
        std::unique_ptr<Platform::Mesh> loaded = PieceMeshLoader::Load(bytes->Bytes(), name);
        RenderSetup::MarkGenerated(loaded.get());
        // The fireball's shader reads its own texture coordinates; only the solid meshes carry
        // zones.
        if (mesh != FxMesh::FireballIco)
            BakeZones(loaded.get(), Platform::Graphics::ActiveColorSpace() == Platform::ColorSpace::Linear);
        _meshes[static_cast<size_t>(mesh)] = std::move(loaded);
    }
    catch (const std::exception& failure)
    {
        WarnOnce(bit, "Resources/Fx/" + file + ".bytes is unreadable (" + failure.what() +
                          "); that effect mesh stays off");
    }
    // Reached after success and after a caught failure alike, so the bytes are released on both
    // paths.
    Platform::Resources::Release(bytes);
}

// --- What was loaded -----------------------------------------------------------------------------

Platform::Mesh* FxKit::MeshOf(FxMesh mesh) const noexcept
{
    const auto m = static_cast<int32_t>(mesh);
    // Null stands both for a value outside the set and for a mesh that did not load.
    return m >= 0 && m < FxMeshes::Count ? _meshes[static_cast<size_t>(m)].get() : nullptr;
}

int32_t FxKit::LoadedMeshCount() const noexcept
{
    return static_cast<int32_t>(
        std::count_if(_meshes.begin(), _meshes.end(), [](const auto& mesh) { return mesh != nullptr; }));
}

bool FxKit::IsComplete() const noexcept
{
    // All three parts are needed: the atlas texture, all 14 sequences and all 15 meshes.
    return _atlas != nullptr && _catalog.SequenceCount() == FxSequences::Count &&
           LoadedMeshCount() == FxMeshes::Count;
}

Platform::Vector4 FxKit::RectVector(FxSequence sequence, int32_t frame) const noexcept
{
    const FxRect r = _catalog.Rect(sequence, frame);
    // The component order is the one FxBatch expects for its rect argument; a sequence that is not
    // loaded gives four zeros.
    return {r.U0, r.V0, r.U1, r.V1};
}

// --- Materials -----------------------------------------------------------------------------------

std::unique_ptr<Platform::Material> FxKit::CreateMaterial(std::string_view shaderName) const
{
    // Callers must expect null here, for a shader that cannot be used.
    if (!Platform::ShaderLibrary::IsUsable(shaderName))
        return nullptr;
    std::shared_ptr<const Platform::Shader> shader = Platform::ShaderLibrary::Find(shaderName);
    const size_t slash = shaderName.find('/');
    // Cuts at the first slash only: "A/B" gives "B", "A/B/C" gives "B/C", and a name without a
    // slash is kept whole.
    const std::string_view tail = slash == std::string_view::npos ? shaderName : shaderName.substr(slash + 1);
    auto material =
        std::make_unique<Platform::Material>(std::move(shader), "Duskvane.Fx." + std::string(tail));
    RenderSetup::MarkGenerated(material.get());
    material->SetInstancingEnabled(true);
    // Without an atlas, or for a shader without that property, the material is still returned,
    // just with no texture set here.
    if (_atlas != nullptr && material->HasProperty(BaseMapId))
        material->SetTexture(BaseMapId, _atlas);
    return material;
}

void FxKit::Dispose()
{
    // Covers the meshes the kit owns. Materials from CreateMaterial belong to their callers and
    // are not destroyed here.
    for (std::unique_ptr<Platform::Mesh>& mesh : _meshes)
        RenderSetup::DestroySafe(mesh);
    RenderSetup::DestroySafe(_quad);
    // A loaded resource: the resource cache keeps it.
    _atlas = nullptr;
    // Lookups on a disposed kit then answer as for an empty one: no frames and zero rectangles.
    _catalog.Clear();
}

// --- Steps ---------------------------------------------------------------------------------------

void FxKit::BakeZones(Platform::Mesh* mesh, bool linear)
{
    if (mesh == nullptr)
        return;
    // On input, channel 0 holds a zone code in x (1 dark, 2 hot, 3 cloth, anything else skin) and
    // a shade in y. The result is one colour and one four-part coordinate per vertex.
    std::vector<Platform::Vector2> zones;
    mesh->GetUVs(0, zones);
    const auto count = static_cast<size_t>(mesh->VertexCount());
    std::vector<Platform::Color32> colors(count);
    std::vector<Platform::Vector4> coords(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Past the end of a short channel a vertex is open skin.
        float code = 0.0f;
        float shade = 1.0f;
        if (i < zones.size())
        {
            // nearbyint rounds halves to even in the default rounding mode; the code stays a
            // float so that no value of u can overflow a conversion.
            code = std::nearbyint(zones[i].x);
            shade = std::clamp(zones[i].y, 0.0f, 1.0f);
        }
        Platform::Color colour;
        if (code == 2.0f)
        {
            // Hot parts glow: no occlusion on the colour, the shade and a hot flag for the shader.
            colour = ZoneHot;
            // The 0.5 is code 2 on the same quarter scale as the other branch; the third component
            // is the hot flag, 0 for all other zones.
            coords[i] = {0.5f, shade, 1.0f, 1.0f};
        }
        else
        {
            const Platform::Color base = code == 1.0f ? ZoneDark : code == 3.0f ? ZoneCloth : ZoneSkin;
            // For input (1.2, 0.5) the code is 1, so the dark colour is halved and the coordinate
            // becomes (0.25, 0.5, 0, 1).
            colour = Platform::Color(base.r * shade, base.g * shade, base.b * shade, 1.0f);
            coords[i] = {code * 0.25f, shade, 0.0f, 1.0f};
        }
        colors[i] = Palette::Vertex(colour, linear, 1.0f);
    }
    mesh->SetColors(colors);
    // Overwrites the channel the codes were read from, so a mesh must be baked only once after
    // loading.
    mesh->SetUVs(0, std::span<const Platform::Vector4>(coords));
}

std::unique_ptr<Platform::Mesh> FxKit::BuildQuad()
{
    // Corners run in the order of FxBatch::Quad, and the triangles below use the same winding,
    // with normals along negative z.
    static constexpr std::array<Platform::Vector3, 4> Positions{
        {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}};
    static constexpr std::array<Platform::Vector4, 4> Coords{
        {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}};
    static constexpr std::array<int32_t, 6> Triangles{0, 2, 1, 0, 3, 2};
    const std::array<Platform::Vector3, 4> normals{{{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}}};
    const std::array<Platform::Color32, 4> colors{
        {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}}};
    auto quad = std::make_unique<Platform::Mesh>("Duskvane.Fx.Quad");
    quad->SetVertices(Positions);
    quad->SetUVs(0, std::span<const Platform::Vector4>(Coords));
    quad->SetNormals(normals);
    quad->SetColors(colors);
    quad->SetTriangles(Triangles, 0, false);
    // Set by hand to match the corners, which span 2 units in x and y and none in z.
    quad->SetBounds(Platform::Bounds({0, 0, 0}, {2, 2, 0}));
    return quad;
}

void FxKit::WarnOnce(int32_t bit, std::string_view message)
{
    // The & 31 keeps the shift within the width of the mask, so any bit value is defined, but bit
    // 32 would share its flag with bit 0. Bit 12 gives the mask 4096.
    const uint32_t mask = 1u << (static_cast<uint32_t>(bit) & 31u);
    if ((s_warned & mask) != 0)
        return;
    s_warned |= mask;
    Platform::Log::Warning("[Duskvane.Fx] " + std::string(message));
}

uint32_t FxKit::WarnedMask() noexcept
{
    return s_warned;
}

void FxKit::ResetWarnings() noexcept
{
    // Every warning can be given once more after this.
    s_warned = 0;
}

} // namespace Duskvane::Presentation
