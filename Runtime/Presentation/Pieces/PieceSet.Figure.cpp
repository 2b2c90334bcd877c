/*
 * Gives one unit type a rigged figure as its look for both sides and records the figure's
 * measurements. Control first passes a chain of checks: piece support, registry id, resource,
 * manifest, trial spawn and teal texture. Failing one of them returns false before looks,
 * ownedMeshes or dims are touched. After that, each side gets a token mesh, three materials, a
 * FigureLook and, where the type has one, a base mesh. The looks are handed raw mesh pointers
 * while ownedMeshes takes ownership, so that vector has to outlive them.
 */
#include "Contracts/Balance.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Resources.h"
#include "Presentation/EntityVisualPool.h"
#include "Presentation/FigureLook.h"
#include "Presentation/MeshBuilder.h"
#include "Presentation/MiniatureFactory.h"
#include "Presentation/Pieces/PieceDims.h"
#include "Presentation/Pieces/PieceSet.h"
#include "Presentation/Pieces/RiggedFigure.h"
#include "Presentation/PresentationMaterials.h"
#include "Presentation/RenderSetup.h"

#include <cmath>

namespace Duskvane::Presentation
{

namespace
{

// An empty path gives null without a load, which lets a manifest leave a map out. Colour textures
// pass linear as false; normal and mask maps hold data and pass true.
Platform::Texture2D* FigureTexture(const std::string& path, bool linear)
{
    if (path.empty())
    {
        return nullptr;
    }
    Platform::TextureImport import;
    import.Linear = linear;
    return Platform::RenderResources::LoadTexture(path, import);
}

} // namespace

bool PieceSet::TryApplyFigure(EntityType type, std::span<MiniatureLook> looks, MiniatureFactory& factory,
                              float modelScale, PresentationMaterials* materials, OwnedMeshes& ownedMeshes,
                              PieceDims& dims, Platform::SceneNode* probeParent, bool v3Look)
{
    if (materials == nullptr || !materials->SupportsPieces() || !Balance::IsUnit(type))
    {
        return false;
    }
    const std::optional<std::string_view> registry = RegistryId(type);
    if (!registry.has_value())
    {
        return false;
    }
    const std::string id(*registry);
    const std::shared_ptr<const Platform::Resources> resources = Platform::Resources::Default();
    if (resources == nullptr || !resources->Exists(std::string(RiggedFigure::Folder) + id))
    {
        return false;
    }
    const std::shared_ptr<const RiggedFigure::Manifest> manifest = RiggedFigure::LoadManifest(id);
    if (manifest == nullptr || !manifest->textures.has_value())
    {
        return false;
    }
    // The probe only proves that the model spawns.
    RiggedFigure* probe = RiggedFigure::Spawn(id, probeParent, modelScale, false);
    if (probe == nullptr)
    {
        return false;
    }
    // The trial figure is destroyed as soon as it has spawned; nothing below uses it, and leaving
    // it would keep a stray model under probeParent.
    RenderSetup::DestroySafe(&probe->Node());

    const RiggedFigure::Textures& textures = *manifest->textures;
    Platform::Texture2D* teal = FigureTexture(textures.teal, false);
    // Teal is the one required texture, because it is also the fallback albedo. Rust, normal and
    // mask may be null from here on.
    if (teal == nullptr)
    {
        return false;
    }
    Platform::Texture2D* rust = FigureTexture(textures.rust, false);
    Platform::Texture2D* normalMap = FigureTexture(textures.normal, true);
    Platform::Texture2D* mask = FigureTexture(textures.mask, true);
    const bool hasBase = factory.HasBase(type);
    const float liftMm = MiniatureFactory::UnitLiftMm(type, factory.VehicleBases());
    const float liftMeters = liftMm * 0.001f * modelScale;
    // A manifest without a positive height counts as 30 mm, so the band and the measurements below
    // never come out of a zero height.
    const float height = manifest->heightMm > 0.0f ? manifest->heightMm : 30.0f;

    for (int32_t side = 0; side < 2; ++side)
    {
        const Side sideValue = side == 0 ? Side::Player : Side::Opponent;
        const std::string key = "rigged." + id + (side == 0 ? ".player" : ".opponent");
        // The opponent wears rust when it loaded; otherwise both sides share teal.
        Platform::Texture2D* albedo = side == 1 && rust != nullptr ? rust : teal;

        std::unique_ptr<Platform::Mesh> tokenMesh = factory.Build(type, sideValue);
        RenderSetup::MarkGenerated(tokenMesh.get());
        MiniatureLook token(tokenMesh.get(), {materials->Miniature()}, {materials->MiniatureFlash()},
                            {materials->MiniatureBurnt()}, nullptr, nullptr, false, nullptr);
        // Moving the unique_ptr leaves the mesh where it is, so the raw pointer already given to
        // token stays valid.
        ownedMeshes.push_back(std::move(tokenMesh));

        Platform::Material* normal = materials->Piece(key, albedo, normalMap, mask, false, false);
        Platform::Material* flash = materials->Piece(key + ".flash", albedo, normalMap, mask, true, false);
        Platform::Material* burnt = materials->PieceBurnt(key, albedo, normalMap, mask, false);
        auto figure = std::make_shared<FigureLook>(id, side == 1, normal, flash, burnt, liftMeters, modelScale,
                                                   std::move(token));

        // The interior band of a box as tall as the figure on its base and 0.66 as wide.
        const float H = (liftMm + height) * 0.001f * modelScale;
        // With no lift, a 30 mm height and a model scale of 1, H is 0.03 and the band is (0.0252 +
        // 0.0280) * 1.25, about 0.0665.
        const float band = (InteriorLean * (H > 0.0f ? H : 0.0f) + std::sqrt(2.0f) * 0.66f * H) * InteriorBandMargin;
        for (Platform::Material* material : {normal, flash, burnt})
        {
            // SetInterior writes the cull mode only when switched on, so the other case has to set
            // back-face culling itself.
            if (!v3Look)
            {
                material->SetFloat(CullId, PresentationMaterials::CullBack);
            }
            SetInterior(material, v3Look, band);
        }

        Platform::Mesh* baseMesh = nullptr;
        std::vector<Platform::Material*> normalSet;
        std::vector<Platform::Material*> flashSet;
        std::vector<Platform::Material*> burntSet;
        // Without a base the mesh stays null and the three sets stay empty; the look then carries
        // just the figure.
        if (hasBase)
        {
            std::unique_ptr<Platform::Mesh> base = factory.BuildUnitBase(sideValue).ToMesh("Duskvane.FigureBase." + key);
            RenderSetup::MarkGenerated(base.get());
            baseMesh = base.get();
            ownedMeshes.push_back(std::move(base));
            normalSet = {materials->Miniature()};
            flashSet = {materials->MiniatureFlash()};
            burntSet = {materials->MiniatureBurnt()};
        }
        const int32_t index = EntityVisualPool::MeshIndex(type, sideValue);
        // An index outside the span is skipped, though the meshes built for that side stay in
        // ownedMeshes.
        if (index >= 0 && static_cast<std::size_t>(index) < looks.size())
        {
            looks[static_cast<std::size_t>(index)] = MiniatureLook(baseMesh, std::move(normalSet), std::move(flashSet),
                                                                   std::move(burntSet), nullptr, figure, false, nullptr);
        }
    }

    // RegistryId has already turned away type values of 13 and above, so no second upper check is
    // made here.
    const auto i = static_cast<std::size_t>(type);
    // These are millimetres without the model scale. Only the heights include the lift: with a
    // lift of 3 and a height of 30, the top is 33, the centre 16.5 and the muzzle 18, while the
    // half length is 6, the half width 5.1 and the reach 9.
    dims.TopMm[i] = liftMm + height;
    dims.CenterMm[i] = liftMm + 0.45f * height;
    dims.MuzzleMm[i] = liftMm + 0.5f * height;
    dims.HalfLengthMm[i] = 0.2f * height;
    dims.HalfWidthMm[i] = 0.17f * height;
    dims.ReachMm[i] = 0.3f * height;
    return true;
}

} // namespace Duskvane::Presentation
