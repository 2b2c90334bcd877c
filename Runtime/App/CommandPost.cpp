/*
 * Builds the platform, railing and pier as box meshes, paints their textures from seeded noise and
 * places the result in the scene. Create makes an inactive node and runs Build once, which makes
 * the meshes, textures and materials and attaches the renderers. Afterwards Place sets position
 * and scale and passes the footing to SetFooting, which rewrites only the pier's vertices, and
 * SetVisible switches the node. The component owns the meshes, materials and textures, while the
 * renderers get raw pointers to them. Without a usable shader only the platform mesh exists, and
 * the footing calls do nothing.
 */
#include "App/CommandPost.h"

#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Presentation/Terrain/Srgb.h"
#include "Presentation/Terrain/TerrainPalette.h"
#include "Simulation/Determinism/DeterministicRng.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Duskvane::App
{

namespace
{

using Platform::Vector3;

const int32_t BaseColorId = Platform::ShaderProperty::ToId("_BaseColor");
const int32_t BaseMapId = Platform::ShaderProperty::ToId("_BaseMap");
const int32_t MaskMapId = Platform::ShaderProperty::ToId("_MaskMap");
const int32_t SpecularId = Platform::ShaderProperty::ToId("_Specular");
const int32_t ReflectionId = Platform::ShaderProperty::ToId("_Reflection");
const int32_t MetallicId = Platform::ShaderProperty::ToId("_Metallic");
const int32_t SmoothnessId = Platform::ShaderProperty::ToId("_Smoothness");

// The pier's footprint and its top under the slab.
constexpr float PierHalfX = 1.48f;
// The footprint is 0.02 inside the slab on every side, which runs from -1.5 to 0.5 in z.
constexpr float PierZMin = -1.48f;
constexpr float PierZMax = 0.48f;
// This is the slab's underside. The plinth reaches from -0.07 to -0.028 around it, so the joint
// between slab and pier is covered.
constexpr float PierTop = -0.04f;
// Never shallower than just under the slab, so the sides keep a height.
constexpr float PierShallowest = -0.041f;

// Brass posts and rails.
constexpr float PostHalf = 0.01f;
// Posts stand on the top of the copings at 0.043 and end where the rail begins at 0.075; changing
// the coping height means changing this too.
constexpr float PostBottom = 0.043f;
constexpr float PostTop = 0.075f;
constexpr float RailTop = 0.085f;
// Slightly more than PostHalf, so the rail overhangs the posts by 0.002 on each side.
constexpr float RailHalfThickness = 0.012f;

// A seeded stream of values in [0, 1).
class Grain
{
public:
    explicit Grain(uint32_t seed) noexcept : _rng(seed) {}
    // Dividing by 2 to the 32nd keeps the result below 1: the largest draw gives 4294967295 /
    // 4294967296, which a double holds exactly.
    double Next() noexcept { return static_cast<double>(_rng.NextUInt()) / 4294967296.0; }

private:
    DeterministicRng _rng;
};

// round(value) ties to even, clamped to a byte.
uint8_t ToByte(double value) noexcept
{
    // Rounding comes before the clamp: 216.75 becomes 217, and 12.5 becomes 12 in the default
    // rounding mode.
    const double rounded = std::nearbyint(value);
    return static_cast<uint8_t>(std::clamp(rounded, 0.0, 255.0));
}

std::unique_ptr<Platform::Texture2D> MakeTexture(const char* name)
{
    auto texture = std::make_unique<Platform::Texture2D>(CommandPost::TextureSize, CommandPost::TextureSize,
                                                         Platform::TextureFormat::RGBA32, true, false, name);
    // Texture coordinates come straight from positions and run below 0 and above 1, so the texture
    // has to repeat.
    texture->SetWrap(Platform::TextureWrap::Repeat);
    texture->SetFilter(Platform::TextureFilter::Trilinear);
    texture->SetAnisotropy(4);
    return texture;
}

void Finish(Platform::Texture2D& texture, const std::vector<Platform::Color32>& texels, bool keepReadable)
{
    texture.SetPixelData(texels);
    texture.Apply(true, !keepReadable);
}

// A seeded texture: first N brightnesses in [low, 1), then every texel in pixel order, row by row.
template <std::size_t N, typename Texel>
std::unique_ptr<Platform::Texture2D> Paint(const char* name, uint32_t seed, double low, bool keepReadable,
                                           Texel texel)
{
    // One stream feeds first the brightnesses and then the texels, so N, the loop order and the
    // number of draws per texel all shape the picture. Changing one of them changes the texture
    // even with the same seed.
    Grain grain(seed);
    std::array<double, N> brightness{};
    for (double& b : brightness)
    {
        // With low 0.9 a draw of 0.5 gives 0.95.
        b = low + (1.0 - low) * grain.Next();
    }
    std::vector<Platform::Color32> texels(
        static_cast<std::size_t>(CommandPost::TextureSize * CommandPost::TextureSize));
    for (int32_t y = 0; y < CommandPost::TextureSize; ++y)
    {
        for (int32_t x = 0; x < CommandPost::TextureSize; ++x)
        {
            texels[static_cast<std::size_t>(y * CommandPost::TextureSize + x)] =
                texel(x, y, brightness, grain);
        }
    }
    auto texture = MakeTexture(name);
    Finish(*texture, texels, keepReadable);
    return texture;
}

// The corners of a box face about centre c with half sizes e, outward normal n and up u, and
// its right direction n x u.
std::array<Vector3, 4> FaceCorners(Vector3 c, Vector3 e, Vector3 n, Vector3 u, Vector3& r) noexcept
{
    // The corners come out lower left, upper left, upper right, lower right as seen from outside.
    // For the slab's top, with c (0, -0.02, -0.5), e (1.5, 0.02, 1), n up and u forward, r is +x,
    // w is 1.5 and h is 1, so the first corner is (-1.5, 0, -1.5). The absolute values are needed
    // because r and u may point along negative axes; n and u must be perpendicular unit axes.
    r = Vector3::Cross(n, u);
    const Vector3 f = c + Vector3::Scale(e, n);
    const float w = std::fabs(Vector3::Dot(e, r));
    const float h = std::fabs(Vector3::Dot(e, u));
    return {f - r * w - u * h, f - r * w + u * h, f + r * w + u * h, f + r * w - u * h};
}

// Platform and pier both go through here, so the two renderers keep the same lighting settings.
void QuietRenderer(Platform::MeshRenderer& renderer)
{
    renderer.SetCastShadows(false);
    renderer.SetReceiveShadows(false);
    renderer.SetLightProbes(false);
    renderer.SetReflectionProbes(false);
    renderer.SetDynamicOcclusion(false);
}

} // namespace

CommandPost::CommandPost() = default;
CommandPost::~CommandPost() = default;

Platform::Color CommandPost::StoneColor() noexcept
{
    constexpr auto stone = Presentation::TerrainPalette::DeckTop;
    return ToColor(stone.R, stone.G, stone.B);
}

Platform::Color CommandPost::ToColor(uint8_t r, uint8_t g, uint8_t b) noexcept
{
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

float CommandPost::PierBottomL(float footingDepthL) noexcept
{
    // A footing of 1 gives -1.1; zero and negative footings both give -0.1.
    return -(std::max(footingDepthL, 0.0f) + HeightL);
}

Platform::Rect CommandPost::PierRect() noexcept
{
    return Platform::Rect::FromMinMax(-PierHalfX, PierZMin, PierHalfX, PierZMax);
}

float CommandPost::PierDepthL() const noexcept
{
    // Measured from the walking surface, not from the pier's top, so it is the positive form of
    // PierBottomL for the stored footing. Before Build the stored -1 yields 0.1.
    return std::max(_footingDepthL, 0.0f) + HeightL;
}

// --- The box builder ----------------------------------------------------------------------------------

CommandPost::BoxMesh::BoxMesh()
{
    // Enough for the platform without regrowth: its 27 boxes need 648 vertices, and the largest
    // sub-mesh, brass with 19 boxes, needs 684 indices.
    _v.reserve(1024);
    _n.reserve(1024);
    _t.reserve(1024);
    _uv.reserve(1024);
    for (auto& tris : _tris)
    {
        tris.reserve(1024);
    }
}

Platform::Vector2 CommandPost::BoxMesh::Uv(Vector3 point, Vector3 right, Vector3 up, float tile) noexcept
{
    // The position itself is projected on the face's axes, so faces in one plane share a
    // continuous pattern whatever box they belong to. With tile 0.72, a point 1.44 along right has
    // u 2, two full repeats from the origin.
    return {Vector3::Dot(point, right) / tile, Vector3::Dot(point, up) / tile};
}

void CommandPost::BoxMesh::AddFace(int32_t subMesh, Vector3 c, Vector3 e, Vector3 n, Vector3 u, float tile)
{
    Vector3 r;
    const std::array<Vector3, 4> corners = FaceCorners(c, e, n, u, r);
    // Taken before the corners are added, so it is the index of this face's first vertex. Each
    // face has its own four vertices, since neighbouring faces of a box need different normals and
    // texture coordinates at a shared corner.
    const auto b = static_cast<int32_t>(_v.size());
    for (const Vector3& p : corners)
    {
        _v.push_back(p);
        _n.push_back(n);
        // The tangent follows r because the u coordinate grows along r.
        _t.emplace_back(r.x, r.y, r.z, -1.0f);
        _uv.push_back(Uv(p, r, u, tile));
    }
    auto& tris = _tris[static_cast<std::size_t>(subMesh)];
    // Both triangles run in the corner order of FaceCorners, clockwise from outside; reordering
    // the corners there would turn faces around.
    tris.insert(tris.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

void CommandPost::BoxMesh::AddBox(int32_t subMesh, Vector3 minimum, Vector3 maximum, float tile)
{
    // The minimum must not exceed the maximum on any axis: a negative half size would put a face
    // on the opposite side with its normal pointing inward.
    const Vector3 c = (minimum + maximum) * 0.5f;
    const Vector3 e = (maximum - minimum) * 0.5f;
    // The top and bottom take forward as their up direction, because world up is parallel to their
    // normals and the cross product would be zero.
    AddFace(subMesh, c, e, Vector3::Up(), Vector3::Forward(), tile);
    AddFace(subMesh, c, e, Vector3::Down(), Vector3::Forward(), tile);
    AddFace(subMesh, c, e, Vector3::Right(), Vector3::Up(), tile);
    AddFace(subMesh, c, e, Vector3::Left(), Vector3::Up(), tile);
    AddFace(subMesh, c, e, Vector3::Forward(), Vector3::Up(), tile);
    AddFace(subMesh, c, e, Vector3::Back(), Vector3::Up(), tile);
}

void CommandPost::BoxMesh::Fill(Platform::Mesh& mesh) const
{
    mesh.SetVertices(_v);
    mesh.SetNormals(_n);
    mesh.SetTangents(_t);
    mesh.SetUVs(0, _uv);
    // The vertices and the sub-mesh count are set before the triangles, which refer to both by
    // index. The bounds are worked out once, after the last sub-mesh.
    mesh.SetSubMeshCount(static_cast<int32_t>(_tris.size()));
    for (std::size_t i = 0; i < _tris.size(); ++i)
    {
        mesh.SetTriangles(_tris[i], static_cast<int32_t>(i), false);
    }
    mesh.RecalculateBounds();
}

// --- The procedural pieces ------------------------------------------------------------------------------

std::unique_ptr<Platform::Mesh> CommandPost::BuildPlatformMesh(bool keepReadable)
{
    BoxMesh box;
    // The floor slab, its plinth, and the parapets with their copings on three sides; the back
    // edge stays open for the view down to the pier.
    box.AddBox(SubmeshFlags, {-1.5f, -0.04f, -1.5f}, {1.5f, 0.0f, 0.5f}, FlagTileL);
    // The plinth stands out 0.03 beyond the slab and overlaps its lower edge by 0.012, leaving no
    // gap between the two.
    box.AddBox(SubmeshAshlar, {-1.53f, -0.07f, -1.53f}, {1.53f, -0.028f, 0.53f}, AshlarTileL);
    box.AddBox(SubmeshAshlar, {-1.5f, 0.0f, 0.44f}, {1.5f, 0.035f, 0.5f}, AshlarTileL);
    // The side walls stop at z 0.44, where the front wall begins, so the boxes meet without
    // overlapping. The copings do the same at 0.432, being 0.008 wider on each side.
    box.AddBox(SubmeshAshlar, {-1.5f, 0.0f, -1.5f}, {-1.44f, 0.035f, 0.44f}, AshlarTileL);
    box.AddBox(SubmeshAshlar, {1.44f, 0.0f, -1.5f}, {1.5f, 0.035f, 0.44f}, AshlarTileL);
    box.AddBox(SubmeshAshlar, {-1.508f, 0.035f, 0.432f}, {1.508f, 0.043f, 0.508f}, AshlarTileL);
    box.AddBox(SubmeshAshlar, {-1.508f, 0.035f, -1.508f}, {-1.432f, 0.043f, 0.432f}, AshlarTileL);
    box.AddBox(SubmeshAshlar, {1.432f, 0.035f, -1.508f}, {1.508f, 0.043f, 0.432f}, AshlarTileL);
    // A brass strip along the open back edge, fitted between the side walls and rising 0.006 above
    // the floor.
    box.AddBox(SubmeshBrass, {-1.44f, -0.012f, -1.508f}, {1.44f, 0.006f, -1.46f}, 1.0f);

    const auto post = [&box](float x, float z)
    {
        box.AddBox(SubmeshBrass, {x - PostHalf, PostBottom, z - PostHalf},
                   {x + PostHalf, PostTop, z + PostHalf}, 1.0f);
    };
    // Seven posts, 0.49 apart, from x -1.47 to 1.47, both front corners included.
    for (int i = 0; i <= 6; ++i)
    {
        post(-1.47f + 2.94f * static_cast<float>(i) / 6.0f, 0.47f);
    }
    // Starts at 1 because the front row already holds the corner posts. The spacing is 0.485,
    // which puts the last pair at z -1.47.
    for (int i = 1; i <= 4; ++i)
    {
        const float z = 0.47f - 1.94f * static_cast<float>(i) / 4.0f;
        post(-1.47f, z);
        post(1.47f, z);
    }
    // The points a and b are the ends of the rail's centre line, at its lower and upper height;
    // growing x and z by 0.012 gives the line its thickness and carries it past the end posts.
    const auto rail = [&box](Vector3 a, Vector3 b)
    {
        const Vector3 grow{RailHalfThickness, 0.0f, RailHalfThickness};
        box.AddBox(SubmeshBrass, Vector3::Min(a, b) - grow, Vector3::Max(a, b) + grow, 1.0f);
    };
    rail({-1.47f, PostTop, 0.47f}, {1.47f, RailTop, 0.47f});
    rail({-1.47f, PostTop, -1.47f}, {-1.47f, RailTop, 0.47f});
    rail({1.47f, PostTop, -1.47f}, {1.47f, RailTop, 0.47f});

    auto mesh = std::make_unique<Platform::Mesh>("CommandPost");
    box.Fill(*mesh);
    if (!keepReadable)
    {
        mesh->ReleaseCpuCopy();
    }
    return mesh;
}

std::unique_ptr<Platform::Texture2D> CommandPost::BuildFlagstoneTexture(bool keepReadable)
{
    // Sixteen 32-pixel stones between two-pixel mortar joints.
    return Paint<16>("CommandPostFlagstones", FlagstoneSeed, 0.9, keepReadable,
                     [](int32_t x, int32_t y, const auto& stones, Grain& grain) -> Platform::Color32
                     {
                         // The mortar value; it stays for texels in the first two columns or rows
                         // of a stone cell. The joint at the far edge of the tile is thus supplied
                         // by the next repeat.
                         double value = 0.62;
                         if (y % 32 >= 2 && x % 32 >= 2)
                         {
                             // Texel (70, 40) is in column 2 of row 1 and takes stone 6. Grain is
                             // drawn only on stone, so a wider joint would also shift the noise of
                             // all later texels.
                             value = stones[static_cast<std::size_t>((y / 32) * 4 + x / 32)] *
                                     (0.95 + 0.05 * grain.Next());
                         }
                         const uint8_t grey = ToByte(value * 255.0);
                         return {grey, grey, grey, 255};
                     });
}

std::unique_ptr<Platform::Texture2D> CommandPost::BuildAshlarTexture(bool keepReadable)
{
    // Courses 16 pixels high of 32-pixel blocks, in alternating rock colours.
    return Paint<32>("CommandPostAshlar", AshlarSeed, 0.93, keepReadable,
                     [](int32_t x, int32_t y, const auto& blocks, Grain& grain) -> Platform::Color32
                     {
                         // Eight courses of four blocks use the 32 brightnesses. Over a tile of
                         // 0.72 a block is 0.18 long and 0.09 high.
                         const bool odd = (y / 16) % 2 == 1;
                         const Presentation::Srgb base = odd ? Presentation::TerrainPalette::RockDark
                                                             : Presentation::TerrainPalette::RockLight;
                         // Odd courses are laid half a block along, wrapping so the tile has no seam.
                         const int32_t g = odd ? x + 16 : x;
                         double value = 0.72;
                         if (y % 16 >= 2 && g % 32 >= 2)
                         {
                             // The last modulo joins the block cut by the tile's edge: at y 20, x
                             // 120 gives g 136 and column 0, the same block 4 as x 5 with g 21.
                             value = blocks[static_cast<std::size_t>((y / 16) * 4 + (g / 32) % 4)] *
                                     (0.96 + 0.04 * grain.Next());
                         }
                         return {ToByte(base.R * value), ToByte(base.G * value), ToByte(base.B * value), 255};
                     });
}

std::unique_ptr<Platform::Texture2D> CommandPost::BuildBrassMask(bool keepReadable)
{
    // Metallic in red, smoothness in alpha.
    auto texture = std::make_unique<Platform::Texture2D>(1, 1, Platform::TextureFormat::RGBA32, false, true,
                                                         "CommandPostBrassMask");
    // The bytes are 217 and 153, the same 0.85 and 0.6 that Build sets as plain numbers on the
    // fallback shader.
    const std::array<Platform::Color32, 1> texel{
        Platform::Color32{ToByte(0.85 * 255.0), 0, 0, ToByte(0.6 * 255.0)}};
    texture->SetPixelData(std::span<const Platform::Color32>(texel));
    texture->Apply(false, !keepReadable);
    return texture;
}

// --- Making and placing ---------------------------------------------------------------------------------

CommandPost* CommandPost::Create(Platform::SceneNode* worldRoot)
{
    if (worldRoot == nullptr)
    {
        return nullptr;
    }
    Platform::SceneNode* node = worldRoot->GetScene().CreateNode("CommandPost", worldRoot);
    // Switched off before the component is added, so a half-built post does not show, and the node
    // agrees with the initial _visible of false.
    node->SetActive(false);
    auto* post = node->AddComponent<CommandPost>();
    post->Build();
    return post;
}

void CommandPost::Build()
{
    // Built ahead of the shader search, so Mesh() has a result even when no shader is found.
    _mesh = BuildPlatformMesh();

    std::shared_ptr<const Platform::Shader> shader = Platform::ShaderLibrary::Find(PieceShaderName);
    // Remembered because the two shaders are given different properties further down.
    const bool ours = shader != nullptr && shader->IsSupported();
    if (!ours)
    {
        Platform::Log::Warning("[DiveRig] shader 'Duskvane/PieceLit' missing: the command post uses " +
                               std::string(FallbackShaderName));
        shader = Platform::ShaderLibrary::Find(FallbackShaderName);
        if (shader == nullptr || !shader->IsSupported())
        {
            Platform::Log::Warning("[DiveRig] no shader for the command post: it stays hidden");
            // Leaves _pier null, which SetFooting checks, so Place can still be called on the
            // empty post.
            return;
        }
    }

    _stoneTex = BuildFlagstoneTexture();
    _ashlarTex = BuildAshlarTexture();
    _brassMask = BuildBrassMask();
    _stone = std::make_unique<Platform::Material>(shader, "Duskvane.CommandPostStone");
    _ashlar = std::make_unique<Platform::Material>(shader, "Duskvane.CommandPostAshlar");
    _brass = std::make_unique<Platform::Material>(shader, "Duskvane.CommandPostBrass");
    // The flagstone texture is grey, so the stone's hue comes from this colour. The ashlar texture
    // already carries the rock colours and keeps a white base.
    _stone->SetColor(BaseColorId, StoneColor());
    _ashlar->SetColor(BaseColorId, {1.0f, 1.0f, 1.0f, 1.0f});
    _brass->SetColor(BaseColorId, BrassColor());
    _stone->SetTexture(BaseMapId, _stoneTex.get());
    _ashlar->SetTexture(BaseMapId, _ashlarTex.get());
    if (ours)
    {
        _brass->SetTexture(MaskMapId, _brassMask.get());
        _stone->SetFloat(SpecularId, 0.2f);
        _stone->SetFloat(ReflectionId, 0.1f);
        _ashlar->SetFloat(SpecularId, 0.15f);
        _ashlar->SetFloat(ReflectionId, 0.05f);
        _brass->SetFloat(SpecularId, 1.1f);
        _brass->SetFloat(ReflectionId, 0.7f);
    }
    else
    {
        _brass->SetFloat(MetallicId, 0.85f);
        _brass->SetFloat(SmoothnessId, 0.6f);
        _stone->SetFloat(SmoothnessId, 0.15f);
        _ashlar->SetFloat(SmoothnessId, 0.1f);
    }

    Node().AddComponent<Platform::MeshFilter>(_mesh.get());
    auto* renderer = Node().AddComponent<Platform::MeshRenderer>();
    // The order must match SubmeshFlags, SubmeshBrass and SubmeshAshlar, 0, 1 and 2, since each
    // material is assigned to the sub-mesh at its index.
    const std::array<Platform::Material*, 3> materials{_stone.get(), _brass.get(), _ashlar.get()};
    renderer->SetSharedMaterials(materials);
    QuietRenderer(*renderer);

    _pier = std::make_unique<Platform::Mesh>("CommandPostPier");
    _pier->MarkDynamic();
    const float bottom = std::min(PierBottomL(FootingL), PierShallowest);
    // The vertices must be there before the triangles below refer to them. The triangles are set
    // only here, as a new footing moves vertices but keeps their number and order.
    FillPier(bottom);
    std::array<int32_t, 24> tris{};
    for (int32_t k = 0; k < 4; ++k)
    {
        // Face 1 uses vertices 4 to 7 and writes 4, 5, 6, 4, 6, 7 to entries 6 to 11.
        const int32_t b = 4 * k;
        const std::array<int32_t, 6> face{b, b + 1, b + 2, b, b + 2, b + 3};
        std::copy(face.begin(), face.end(), tris.begin() + 6 * k);
    }
    _pier->SetTriangles(tris, 0);
    // Recorded so that a later SetFooting with the same depth skips the rebuild.
    _footingDepthL = FootingL;

    // As a child of the post, the pier follows its position, scale and visibility without further
    // calls.
    _pierTransform = GetScene().CreateNode("Pier", &Node());
    _pierTransform->AddComponent<Platform::MeshFilter>(_pier.get());
    auto* pierRenderer = _pierTransform->AddComponent<Platform::MeshRenderer>();
    pierRenderer->SetSharedMaterial(_ashlar.get());
    QuietRenderer(*pierRenderer);
}

void CommandPost::FillPier(float bottom)
{
    // For a bottom of -1.1 the centre height is -0.57 and the half height 0.53. Only the four
    // sides are made; the top lies against the slab.
    const Vector3 c{0.0f, (bottom + PierTop) * 0.5f, (PierZMin + PierZMax) * 0.5f};
    const Vector3 e{PierHalfX, (PierTop - bottom) * 0.5f, (PierZMax - PierZMin) * 0.5f};
    const std::array<Vector3, 4> normals{Vector3::Forward(), Vector3::Back(), Vector3::Right(),
                                         Vector3::Left()};
    std::array<Vector3, PierVertexCount> faceNormals{};
    std::array<Platform::Vector4, PierVertexCount> tangents{};
    for (std::size_t k = 0; k < normals.size(); ++k)
    {
        const Vector3 n = normals[k];
        const Vector3 u = Vector3::Up();
        Vector3 r;
        const std::array<Vector3, 4> corners = FaceCorners(c, e, n, u, r);
        for (std::size_t i = 0; i < 4; ++i)
        {
            const std::size_t at = 4 * k + i;
            _pierVerts[at] = corners[i];
            // Because the coordinate comes from the height itself, a deeper pier shows more
            // courses instead of stretching them, and those at the top stay in place.
            _pierUvs[at] = BoxMesh::Uv(corners[i], r, u, AshlarTileL);
            faceNormals[at] = n;
            tangents[at] = {r.x, r.y, r.z, -1.0f};
        }
    }
    _pier->SetVertices(_pierVerts);
    _pier->SetUVs(0, std::span<const Platform::Vector2>(_pierUvs));
    // Set on the first fill only: the footing moves the lower corners straight up or down, which
    // leaves normals and tangents unchanged.
    if (!_pier->HasNormals())
    {
        _pier->SetNormals(faceNormals);
        _pier->SetTangents(tangents);
    }
    // Needed after each fill, or the bounds would still describe the previous depth.
    _pier->RecalculateBounds();
}

void CommandPost::SetFooting(float footingDepthL)
{
    // NaN has its own test because it compares unequal to everything, itself included, and would
    // pass the equality check.
    if (_pier == nullptr || std::isnan(footingDepthL) || footingDepthL == _footingDepthL)
    {
        return;
    }
    _footingDepthL = footingDepthL;
    FillPier(std::min(PierBottomL(footingDepthL), PierShallowest));
}

void CommandPost::Place(Vector3 vantageLocal, float modelPerLogical, float footingDepthL)
{
    Node().SetLocalPosition(vantageLocal);
    Node().SetLocalRotation(Platform::Quaternion::Identity());
    // The comparison is false for NaN as well, so that too selects the default.
    const float s = modelPerLogical > 0.0f ? modelPerLogical : DefaultModelPerLogical;
    Node().SetLocalScale({s, s, s});
    // The footing stays in logical metres, as the node's scale applies to the pier: at 0.025 a
    // footing of 1 ends 0.0275 below the vantage in the parent's units.
    SetFooting(footingDepthL > 0.0f ? footingDepthL : FootingL);
}

void CommandPost::SetVisible(bool visible)
{
    if (visible == _visible && visible == Node().ActiveSelf())
    {
        return;
    }
    _visible = visible;
    Node().SetActive(visible);
}

void CommandPost::OnDestroy()
{
    // Materials are released before the textures they refer to. With the pointers reset, the
    // accessors return null and SetFooting does nothing.
    _mesh.reset();
    _pier.reset();
    _stone.reset();
    _brass.reset();
    _ashlar.reset();
    _stoneTex.reset();
    _ashlarTex.reset();
    _brassMask.reset();
}

} // namespace Duskvane::App
