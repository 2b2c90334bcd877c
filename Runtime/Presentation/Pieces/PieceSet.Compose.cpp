/*
 * Dresses the game's entity types, props and objective pieces with loaded meshes, textures and
 * materials. For an entity type, TryApplyType picks the piece and its catalogue row, loads hull
 * and turret or the whole body, joins the body with its base or plinth through Compose, and writes
 * one look per side. Finished meshes pass to the caller's owned list, while looks, rigs and pieces
 * keep bare pointers, so that list must outlive them. Millimetres, model metres and scaled scene
 * units all occur here: 0.001 leads from the first to the second, modelScale from the second to
 * the third.
 */
#include "Contracts/Balance.h"
#include "Contracts/Errors.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Presentation/EntityVisualPool.h"
#include "Presentation/MeshBuilder.h"
#include "Presentation/MiniatureFactory.h"
#include "Presentation/Pieces/PieceDims.h"
#include "Presentation/Pieces/PieceMeshLoader.h"
#include "Presentation/Pieces/PieceSet.h"
#include "Presentation/PresentationMaterials.h"
#include "Presentation/PresentationTuning.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/Pieces/WeaponTable.h"

#include <cmath>

namespace Duskvane::Presentation
{

namespace
{

std::string PiecePath(std::string_view name)
{
    std::string path(PieceSet::Folder);
    path += name;
    return path;
}

bool Supports(PresentationMaterials* materials)
{
    return materials != nullptr && materials->SupportsPieces();
}

// Moves the mesh into the list, which leaves the caller's unique_ptr empty. Callers therefore take
// the raw pointer beforehand and go on with that.
void Own(PieceSet::OwnedMeshes& owned, std::unique_ptr<Platform::Mesh> mesh)
{
    RenderSetup::MarkGenerated(mesh.get());
    owned.push_back(std::move(mesh));
}

} // namespace

Platform::Texture2D* PieceSet::LoadColorTexture(std::string_view name)
{
    return Platform::RenderResources::LoadTexture(PiecePath(name));
}

Platform::Texture2D* PieceSet::LoadDataTexture(std::string_view name)
{
    // Normals and masks hold numbers, not colours, so they are imported as linear; an sRGB decode
    // would bend their values.
    Platform::TextureImport import;
    import.Linear = true;
    return Platform::RenderResources::LoadTexture(PiecePath(name), import);
}

std::unique_ptr<Platform::Mesh> PieceSet::LoadBody(std::string_view id)
{
    const std::shared_ptr<const Platform::Resources> resources = Platform::Resources::Default();
    std::shared_ptr<const Platform::TextResource> data = resources != nullptr ? resources->LoadText(PiecePath(id)) : nullptr;
    if (data == nullptr)
    {
        return nullptr;
    }
    try
    {
        return PieceMeshLoader::Load(data->Bytes(), "Duskvane.PieceBody." + std::string(id));
    }
    catch (const InvalidDataError& error)
    {
        Platform::Log::Warning("[Duskvane.Pieces] " + std::string(id) + ": unreadable mesh (" + error.what() +
                               "); keeping the procedural miniature");
        return nullptr;
    }
}

// A missing part gives null silently, an unreadable one gives null with a warning. TryApplyType
// treats both alike and falls back to the whole body.
std::unique_ptr<Platform::Mesh> PieceSet::LoadPart(std::string_view id, std::string_view part)
{
    try
    {
        return PieceParts::LoadPartMesh(id, part);
    }
    catch (const std::exception& error)
    {
        Platform::Log::Warning("[Duskvane.Pieces] " + std::string(id) + "." + std::string(part) + ": unreadable part (" +
                               error.what() + "); drawing the piece whole");
        return nullptr;
    }
}

// Unlike PieceParts::TryGetAnchor it must match the part as well as the name, so equal names on
// hull and turret stay apart. The output is the zero vector on failure, but also, with true
// returned, for an anchor of fewer than three values.
bool PieceSet::TryPartAnchor(const PieceParts::Entry* row, std::string_view name, std::string_view part,
                             Platform::Vector3& position) noexcept
{
    position = Platform::Vector3::Zero();
    if (row == nullptr)
    {
        return false;
    }
    for (const auto& anchor : row->anchors)
    {
        if (anchor.has_value() && anchor->name == name && anchor->part == part)
        {
            position = PieceParts::ToVector(anchor->position);
            return true;
        }
    }
    return false;
}

// Joins a body and an optional support into one new mesh: the body's triangles form submesh 0, the
// support's submesh 1, and material lists must follow that order. Only the body is scaled and
// lifted; support vertices are copied as they are, so they must already be at final size.
std::unique_ptr<Platform::Mesh> PieceSet::Compose(const Platform::Mesh& body, const MeshBuilder* support, float scale,
                                                  float lift, std::string name)
{
    const std::span<const Platform::Vector3> positions = body.Vertices();
    const std::span<const Platform::Vector3> bodyNormals = body.Normals();
    std::vector<Platform::Vector2> bodyUvs;
    body.GetUVs(0, bodyUvs);
    std::vector<int32_t> bodyIndices;
    body.GetIndices(bodyIndices, 0);

    const std::size_t bodyCount = positions.size();
    const std::size_t supportCount = support != nullptr ? static_cast<std::size_t>(support->VertexCount()) : 0;
    const std::size_t total = bodyCount + supportCount;
    std::vector<Platform::Vector3> vertices;
    std::vector<Platform::Vector3> normals;
    std::vector<Platform::Vector2> uvs;
    std::vector<Platform::Color32> colors;
    vertices.reserve(total);
    normals.reserve(total);
    uvs.reserve(total);
    colors.reserve(total);
    for (std::size_t k = 0; k < bodyCount; ++k)
    {
        const Platform::Vector3 p = positions[k];
        // The lift is added after scaling and so must be in scaled units: y 0.5 at scale 2 with
        // lift 0.01 ends at 1.01.
        vertices.push_back({p.x * scale, p.y * scale + lift, p.z * scale});
        // Missing normals and uvs are filled in so that every vertex array ends up the same
        // length.
        normals.push_back(k < bodyNormals.size() ? bodyNormals[k] : Platform::Vector3::Up());
        uvs.push_back(k < bodyUvs.size() ? bodyUvs[k] : Platform::Vector2{});
        colors.push_back({255, 255, 255, 255});
    }
    std::vector<int32_t> supportIndices;
    if (support != nullptr)
    {
        const auto supportPositions = support->Positions();
        const auto supportNormals = support->Normals();
        const auto supportColors = support->Colors();
        for (std::size_t k = 0; k < supportCount; ++k)
        {
            vertices.push_back(supportPositions[k]);
            normals.push_back(k < supportNormals.size() ? supportNormals[k] : Platform::Vector3::Up());
            uvs.push_back({});
            colors.push_back(k < supportColors.size() ? supportColors[k] : Platform::Color32{255, 255, 255, 255});
        }
        // Support vertices follow the body's, so their indices move up by the body count: after
        // 100 body vertices, support index 0 becomes 100.
        const auto offset = static_cast<int32_t>(bodyCount);
        for (const int32_t index : support->Indices())
        {
            supportIndices.push_back(index + offset);
        }
    }
    auto mesh = std::make_unique<Platform::Mesh>(std::move(name));
    // Counts body and support together, as both share one vertex buffer. The limit lies a little
    // under the 65536 vertices that 16-bit indices can reach.
    if (total > 65000)
    {
        mesh->SetIndexFormat(Platform::IndexFormat::Bits32);
    }
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    mesh->SetUVs(0, std::span<const Platform::Vector2>(uvs));
    mesh->SetColors(colors);
    // The second submesh has to exist before triangles are assigned to it.
    mesh->SetSubMeshCount(support != nullptr ? 2 : 1);
    mesh->SetTriangles(bodyIndices, 0, false);
    if (support != nullptr)
    {
        mesh->SetTriangles(supportIndices, 1, false);
    }
    mesh->RecalculateBounds();
    mesh->RecalculateTangents();
    return mesh;
}

// Writes each feature explicitly, so a null row switches ambient occlusion and tread off instead
// of leaving earlier values in the material. A scale that is zero, negative or NaN becomes 1.
void PieceSet::SetMaskFeatures(Platform::Material* material, const PieceParts::Entry* row, float modelScale)
{
    if (material == nullptr)
    {
        return;
    }
    material->SetFloat(AoOnId, row != nullptr && PieceParts::HasAo(row) ? 1.0f : 0.0f);
    material->SetFloat(TreadStripeId, row != nullptr && row->tread ? 1.0f : 0.0f);
    material->SetFloat(TreadScaleId, modelScale > 0.0f ? modelScale : 1.0f);
}

// Adds the length of the box's ground diagonal to its top height times a lean factor, then widens
// the sum by a margin. Extents of 3 and 4 in x and z give sides of 6 and 8 and a diagonal of 10. A
// box whose top lies below zero counts as having no height.
float PieceSet::InteriorBand(const Platform::Bounds& bounds) noexcept
{
    const Platform::Vector3 c = bounds.center;
    const Platform::Vector3 e = bounds.extents;
    const float diagonal = std::sqrt((2.0f * e.x) * (2.0f * e.x) + (2.0f * e.z) * (2.0f * e.z));
    const float top = c.y + e.y > 0.0f ? c.y + e.y : 0.0f;
    return (diagonal + top * InteriorLean) * InteriorBandMargin;
}

// Switching on also turns face culling off. Switching off does not restore it, so callers set the
// cull mode they want before this call, not after it.
void PieceSet::SetInterior(Platform::Material* material, bool on, float band)
{
    if (material == nullptr)
    {
        return;
    }
    material->SetFloat(PresentationMaterials::InteriorCutId, on ? 1.0f : 0.0f);
    material->SetFloat(PresentationMaterials::InteriorBandId, band);
    if (on)
    {
        material->SetFloat(CullId, PresentationMaterials::CullOff);
    }
}

// Visits only types with a fixed id; one with an empty id needs a direct call to TryApplyType,
// which then asks the registry. The result counts the types that were applied.
int32_t PieceSet::ApplyTo(std::span<MiniatureLook> looks, MiniatureFactory& factory, float modelScale,
                          PresentationMaterials* materials, OwnedMeshes& ownedMeshes, PieceDims& dims, bool v3Look,
                          const PieceParts::Catalogue* catalogue)
{
    if (!Supports(materials))
    {
        return 0;
    }
    int32_t applied = 0;
    for (int32_t t = 0; t < TypeCount; ++t)
    {
        if (!Ids[static_cast<std::size_t>(t)].empty() &&
            TryApplyType(static_cast<EntityType>(t), looks, factory, modelScale, materials, ownedMeshes, dims, v3Look,
                         catalogue))
        {
            ++applied;
        }
    }
    return applied;
}

// Every false return comes before the first change to looks, dims or the owned meshes, so a type
// that fails keeps whatever look it had.
bool PieceSet::TryApplyType(EntityType type, std::span<MiniatureLook> looks, MiniatureFactory& factory, float modelScale,
                            PresentationMaterials* materials, OwnedMeshes& ownedMeshes, PieceDims& dims, bool v3Look,
                            const PieceParts::Catalogue* catalogue)
{
    const auto typeIndex = static_cast<int32_t>(type);
    if (!Supports(materials) || typeIndex >= TypeCount)
    {
        return false;
    }

    // Which piece, and where its measurements come from.
    std::string id(Ids[static_cast<std::size_t>(typeIndex)]);
    const PieceParts::Entry* row = nullptr;
    // A type without a fixed id depends on the catalogue: it needs a row of kind "unit" or
    // "structure". With a fixed id the row may be null, and the piece is then applied without
    // parts, far mesh or row features.
    const bool fromRegistry = id.empty();
    if (!fromRegistry)
    {
        row = PieceParts::Find(catalogue, id);
    }
    else
    {
        const std::optional<std::string_view> registry = RegistryId(type);
        row = registry.has_value() ? PieceParts::Find(catalogue, *registry) : nullptr;
        if (row == nullptr || (row->kind != "unit" && row->kind != "structure"))
        {
            return false;
        }
        id = std::string(*registry);
    }
    const bool isUnit = Balance::IsUnit(type);
    const bool wrecks = PresentationTuning::WrecksFor(type, v3Look);
    const bool partsAllowed = PresentationTuning::PartsFor(type, v3Look);

    // Turret split: the root part is the hull, its first child the turret.
    const PieceParts::Part* rootPart = nullptr;
    const PieceParts::Part* childPart = nullptr;
    std::unique_ptr<Platform::Mesh> hull;
    std::unique_ptr<Platform::Mesh> turret;
    if (partsAllowed && row != nullptr && row->parts.size() > 1)
    {
        rootPart = PieceParts::RootPart(*row);
        childPart = rootPart != nullptr ? PieceParts::FirstChild(*row, rootPart->name) : nullptr;
        if (rootPart != nullptr && childPart != nullptr)
        {
            hull = LoadPart(id, rootPart->name);
            if (hull != nullptr)
            {
                turret = LoadPart(id, childPart->name);
            }
            // A split needs both meshes. If either is missing, the hull is dropped too and the
            // whole body is loaded below; from here on a non-null turret means the piece is split.
            if (turret == nullptr)
            {
                hull.reset();
                childPart = nullptr;
            }
        }
    }
    // For a split piece the body is the hull alone, and the turret reaches the look through the
    // rig.
    std::unique_ptr<Platform::Mesh> body = hull != nullptr ? std::move(hull) : LoadBody(id);
    if (body == nullptr)
    {
        return false;
    }

    Platform::Texture2D* albedo = LoadColorTexture(id + "_albedo");
    // The albedo is the one texture a piece cannot do without. The three loaded after it go on
    // unchecked, and without a rust variant the opponent shares the player's albedo.
    if (albedo == nullptr)
    {
        Platform::Log::Warning("[Duskvane.Pieces] " + id + ": albedo missing; keeping the procedural miniature");
        return false;
    }
    Platform::Texture2D* albedoRust = LoadColorTexture(id + "_albedo_rust");
    Platform::Texture2D* normalMap = LoadDataTexture(id + "_normal");
    Platform::Texture2D* mask = LoadDataTexture(id + "_mask");

    // Only units can go without a support; other types get a plinth in every case.
    const bool noBase = isUnit ? !factory.HasBase(type) : false;
    const float liftMm = isUnit ? MiniatureFactory::UnitLiftMm(type, factory.VehicleBases()) : MiniatureFactory::PlinthTopMm(type);
    // From millimetres to scaled units: 3 mm at a modelScale of 2 gives 0.006.
    const float lift = liftMm * 0.001f * modelScale;

    std::unique_ptr<Platform::Mesh> farBody;
    std::unique_ptr<Platform::Mesh> farTurret;
    if (v3Look && PieceParts::HasLod1(row))
    {
        // The far body must match the near one: the far hull when the turret is drawn separately,
        // otherwise the far mesh of the whole piece. Either far mesh may be null, which leaves the
        // near one in use.
        farBody = turret != nullptr ? PieceParts::LoadPartLod1(row, rootPart) : PieceParts::LoadLod1(row);
        if (turret != nullptr)
        {
            farTurret = PieceParts::LoadPartLod1(row, childPart);
        }
    }

    // The turret rig, shared by both sides.
    std::shared_ptr<const PieceRig> rig;
    bool hasTurretBox = false;
    Platform::Bounds turretBox;
    if (turret != nullptr)
    {
        turret->SetName("Duskvane.PiecePart." + id + "." + childPart->name);
        // The raw pointer is taken before Own empties turret. After that, rig and hasTurretBox
        // tell whether the piece is split.
        Platform::Mesh* part = turret.get();
        Own(ownedMeshes, std::move(turret));
        Platform::Mesh* partLod1 = nullptr;
        if (farTurret != nullptr)
        {
            farTurret->SetName(part->Name() + ".LOD1");
            partLod1 = farTurret.get();
            Own(ownedMeshes, std::move(farTurret));
        }
        Platform::Vector3 pivot = PieceParts::ToVector(childPart->pivot);
        // The pivot is still in unscaled metres, so the lift is added without modelScale, which
        // the rig receives as a separate argument.
        pivot.y += liftMm * 0.001f;
        Platform::Vector3 muzzle;
        const bool hasMuzzle = TryPartAnchor(row, WeaponTable::MuzzleAnchorName, childPart->name, muzzle);
        rig = std::make_shared<const PieceRig>(part, pivot, muzzle, hasMuzzle, !isUnit, modelScale,
                                               PieceRig::RestYawOf(childPart->faces), partLod1);
        // Dimensions are passed on in millimetres, unscaled, with the lift already in the pivot:
        // 0.05 m becomes 50.
        dims.SetTurret(type, pivot * 1000.0f, muzzle * 1000.0f);
        const Platform::Bounds partBounds = part->Bounds();
        // The part's box is relative to the pivot, so it is moved there and then scaled to match
        // the composed body: pivot height 0.1 and box centre 0.05 at scale 2 give 0.3.
        turretBox.center = (pivot + partBounds.center) * modelScale;
        turretBox.extents = partBounds.extents * modelScale;
        hasTurretBox = true;
    }

    // Each side gets meshes of its own because the support is built per side. The loaded body, the
    // far body and the rig are shared.
    for (int32_t side = 0; side < 2; ++side)
    {
        const Side sideValue = side == 0 ? Side::Player : Side::Opponent;
        const std::string key = id + (side == 0 ? ".player" : ".opponent");
        Platform::Texture2D* sideAlbedo = side == 1 && albedoRust != nullptr ? albedoRust : albedo;
        Platform::Material* normal = materials->Piece(key, sideAlbedo, normalMap, mask, false, false);
        Platform::Material* flash = materials->Piece(key + ".flash", sideAlbedo, normalMap, mask, true, false);
        // Without the v3 look a null row goes to SetMaskFeatures, which switches the row's
        // features off.
        const PieceParts::Entry* featureRow = v3Look ? row : nullptr;
        SetMaskFeatures(normal, featureRow, modelScale);
        SetMaskFeatures(flash, featureRow, modelScale);
        // Units hide their back faces, other types show both sides. SetInterior below may still
        // turn culling off, so this has to be set first.
        const float cull = isUnit ? PresentationMaterials::CullBack : PresentationMaterials::CullOff;
        normal->SetFloat(CullId, cull);
        flash->SetFloat(CullId, cull);
        if (type == EntityType::Skimmer)
        {
            for (Platform::Material* m : {normal, flash})
            {
                m->SetFloat(HoverId, modelScale * 0.0006f);
                // The floor lies 0.2 mm above the lift height: a lift of 3 mm at scale 2 gives 3.2
                // * 0.001 * 2 = 0.0064.
                m->SetFloat(HoverFloorId, (liftMm + 0.2f) * 0.001f * modelScale);
            }
        }
        std::vector<Platform::Material*> burnt;
        Platform::Material* burntMaterial = nullptr;
        if (wrecks)
        {
            burntMaterial = materials->PieceBurnt(key, sideAlbedo, normalMap, mask, !isUnit);
            SetMaskFeatures(burntMaterial, featureRow, modelScale);
            burnt.push_back(burntMaterial);
            // The second burnt material belongs to the support's submesh and is left out when
            // there is no support. Without wrecks the list stays empty.
            if (!noBase)
            {
                burnt.push_back(materials->MiniatureBurnt());
            }
        }
        // Called anew for each Compose, so the pointer to the factory's builder is used at once
        // and not kept across builds.
        const auto support = [&]() -> const MeshBuilder* {
            if (noBase)
            {
                return nullptr;
            }
            return isUnit ? &factory.BuildUnitBase(sideValue) : &factory.BuildPlinth(type, sideValue);
        };
        std::unique_ptr<Platform::Mesh> composed = Compose(*body, support(), modelScale, lift, "Duskvane.Piece." + key);
        Platform::Mesh* mesh = composed.get();
        Own(ownedMeshes, std::move(composed));
        Platform::Mesh* far = nullptr;
        if (farBody != nullptr)
        {
            // The far mesh gets the same support, scale and lift as the near one, so its submeshes
            // fit the same material lists.
            std::unique_ptr<Platform::Mesh> composedFar =
                Compose(*farBody, support(), modelScale, lift, "Duskvane.Piece." + key + ".LOD1");
            far = composedFar.get();
            Own(ownedMeshes, std::move(composedFar));
        }
        Platform::Bounds bandBox = mesh->Bounds();
        // The turret is not part of the composed mesh, so its box is added here; otherwise the
        // band would be measured on hull and support alone.
        if (hasTurretBox)
        {
            bandBox.Encapsulate(turretBox);
        }
        const float band = InteriorBand(bandBox);
        SetInterior(normal, v3Look, band);
        SetInterior(flash, v3Look, band);
        if (burntMaterial != nullptr)
        {
            // Set before SetInterior, which may switch culling off; in the other order this line
            // would undo that.
            if (isUnit)
            {
                burntMaterial->SetFloat(CullId, PresentationMaterials::CullBack);
            }
            SetInterior(burntMaterial, v3Look, band);
        }
        // The order follows the submeshes made by Compose: the piece's own material first, then
        // the one for the support.
        std::vector<Platform::Material*> normalSet{normal};
        std::vector<Platform::Material*> flashSet{flash};
        if (!noBase)
        {
            normalSet.push_back(materials->Miniature());
            flashSet.push_back(materials->MiniatureFlash());
        }
        const bool tread = v3Look && row != nullptr && row->tread;
        const int32_t index = EntityVisualPool::MeshIndex(type, sideValue);
        // An index outside the looks is skipped without an error; the meshes made for it stay in
        // the owned list.
        if (index >= 0 && static_cast<std::size_t>(index) < looks.size())
        {
            looks[static_cast<std::size_t>(index)] =
                MiniatureLook(mesh, std::move(normalSet), std::move(flashSet), std::move(burnt), rig, nullptr, tread, far);
        }
    }

    // Both calls pass the body as loaded, neither scaled nor lifted, together with the lift in
    // millimetres. For a split piece that body is the hull.
    if (fromRegistry)
    {
        ApplyDims(row, type, liftMm, *body, dims);
    }
    else
    {
        ApplyDims(std::string_view(id), type, liftMm, *body, dims);
    }
    // The child part's name is passed only when a rig exists; without one childPart may be null.
    AddAnchors(row, type, liftMm,
               rig != nullptr ? std::optional<std::string_view>(childPart->name) : std::nullopt, dims);
    return true;
}

// Tests that the mesh resource exists without reading it, so CreateProp can still return null for
// a prop reported here, if its mesh turns out to be unreadable.
bool PieceSet::HasProp(std::string_view id)
{
    const std::shared_ptr<const Platform::Resources> resources = Platform::Resources::Default();
    return resources != nullptr && resources->Exists(PiecePath(id)) &&
           LoadColorTexture(std::string(id) + "_albedo") != nullptr;
}

Platform::SceneNode* PieceSet::CreateProp(std::string_view id, Platform::SceneNode* parent, float modelScale,
                                          PresentationMaterials* materials, OwnedMeshes& ownedMeshes)
{
    if (!Supports(materials))
    {
        return nullptr;
    }
    std::unique_ptr<Platform::Mesh> body = LoadBody(id);
    if (body == nullptr)
    {
        return nullptr;
    }
    const std::string name(id);
    Platform::Texture2D* albedo = LoadColorTexture(name + "_albedo");
    if (albedo == nullptr)
    {
        return nullptr;
    }
    // Works on a copy, as the mesh exposes its vertices only as a constant view. Normals can stay,
    // since a uniform positive scale does not change their direction.
    std::vector<Platform::Vector3> scaled(body->Vertices().begin(), body->Vertices().end());
    for (Platform::Vector3& p : scaled)
    {
        p = p * modelScale;
    }
    body->SetVertices(scaled);
    // The loaded box still describes the unscaled positions.
    body->RecalculateBounds();
    body->SetName("Duskvane.Prop." + name);
    Platform::Mesh* mesh = body.get();
    Own(ownedMeshes, std::move(body));
    Platform::Material* material = materials->Piece("prop." + name, albedo, LoadDataTexture(name + "_normal"),
                                                    LoadDataTexture(name + "_mask"), false, true);
    Platform::MeshRenderer* renderer = nullptr;
    return RenderSetup::CreateMeshObject("Prop." + name, parent, mesh, material, renderer);
}

// Acts on the renderer's shared material, so everything drawn with that material changes along
// with this prop.
void PieceSet::SetPropMaskFeatures(Platform::SceneNode* prop, std::string_view id, bool v3Look,
                                   const PieceParts::Catalogue* catalogue, float modelScale)
{
    if (prop == nullptr)
    {
        return;
    }
    auto* renderer = prop->GetComponent<Platform::MeshRenderer>();
    if (renderer == nullptr)
    {
        return;
    }
    SetMaskFeatures(renderer->SharedMaterial(), v3Look ? PieceParts::Find(catalogue, id) : nullptr, modelScale);
}

std::unique_ptr<ObjectivePiece> PieceSet::CreateObjectivePiece(std::string_view id, float modelScale,
                                                               PresentationMaterials* materials,
                                                               OwnedMeshes& ownedMeshes,
                                                               const PieceParts::Catalogue* catalogue, bool v3Look)
{
    if (!Supports(materials) || id.empty())
    {
        return nullptr;
    }
    const std::string name(id);
    Platform::Texture2D* albedo = LoadColorTexture(name + "_albedo");
    if (albedo == nullptr)
    {
        return nullptr;
    }
    std::unique_ptr<Platform::Mesh> body = LoadBody(id);
    if (body == nullptr)
    {
        return nullptr;
    }
    const PieceParts::Entry* row = PieceParts::Find(catalogue, id);
    // Loaded whatever v3Look says, unlike in TryApplyType, so the far mesh is there if the look is
    // switched on later.
    std::unique_ptr<Platform::Mesh> farBody = PieceParts::LoadLod1(row);

    auto piece = std::make_unique<ObjectivePiece>();
    // Points into the catalogue, which therefore has to outlive the piece; SetObjectiveLook reads
    // the row again on later calls.
    piece->Row = row;
    piece->ModelScale = modelScale;
    std::unique_ptr<Platform::Mesh> mesh = Compose(*body, nullptr, modelScale, 0.0f, "Duskvane.Piece." + name);
    piece->Mesh = mesh.get();
    Own(ownedMeshes, std::move(mesh));
    if (farBody != nullptr)
    {
        std::unique_ptr<Platform::Mesh> far = Compose(*farBody, nullptr, modelScale, 0.0f, "Duskvane.Piece." + name + ".LOD1");
        piece->Lod1 = far.get();
        Own(ownedMeshes, std::move(far));
    }
    // Taken from the loaded body, so these measures start out in unscaled metres.
    const Platform::Bounds bounds = body->Bounds();
    float fx = bounds.extents.x;
    float fz = bounds.extents.z;
    // The footprint's two values are x and z. Its upper corner is used as the half size, which
    // fits a box centred on the origin; without one the mesh extents serve.
    if (row != nullptr && row->footprint.has_value() && row->footprint->max.size() >= 2)
    {
        fx = row->footprint->max[0];
        fz = row->footprint->max[1];
    }
    // The larger half side is kept, in scaled units, whereas TopMm stays in unscaled millimetres.
    // A corner of 0.03 by 0.02 at scale 2 gives 0.06.
    piece->FootprintHalf = (fx > fz ? fx : fz) * modelScale;
    piece->TopMm = (bounds.center.y + bounds.extents.y) * 1000.0f;
    body.reset();
    farBody.reset();

    Platform::Texture2D* normalMap = LoadDataTexture(name + "_normal");
    Platform::Texture2D* mask = LoadDataTexture(name + "_mask");
    // One material per holder, each under its own key and differing in tint; mesh and textures are
    // shared by all of them.
    for (int32_t h = 0; h < ObjectivePiece::HolderCount; ++h)
    {
        const auto slot = static_cast<std::size_t>(h);
        Platform::Material* material = materials->Piece(
            "prop." + name + "." + std::string(ObjectivePiece::HolderNames[slot]), albedo, normalMap, mask, false, true);
        material->SetColor(RenderSetup::BaseColorId, ObjectivePiece::Tints[slot]);
        piece->Materials[slot] = material;
    }
    SetObjectiveLook(piece.get(), v3Look);
    return piece;
}

// Can be called again to switch a finished piece between looks, because each call rewrites every
// value that depends on the look.
void PieceSet::SetObjectiveLook(ObjectivePiece* piece, bool v3Look)
{
    if (piece == nullptr || piece->Mesh == nullptr)
    {
        return;
    }
    // The composed mesh is already scaled, so the band needs no further factor.
    const float band = InteriorBand(piece->Mesh->Bounds());
    for (Platform::Material* material : piece->Materials)
    {
        if (material == nullptr)
        {
            continue;
        }
        // SetInterior leaves culling alone when switched off, so back-face culling is restored
        // here after an earlier v3 look.
        if (!v3Look)
        {
            material->SetFloat(CullId, PresentationMaterials::CullBack);
        }
        SetInterior(material, v3Look, band);
        SetMaskFeatures(material, v3Look ? piece->Row : nullptr, piece->ModelScale);
    }
}

} // namespace Duskvane::Presentation
