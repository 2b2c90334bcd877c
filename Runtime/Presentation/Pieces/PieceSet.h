#pragma once
// Loaded pieces on the board: the piece ids of the entity types and the older measurement
// manifest "Pieces/pieces"; the composition of a piece (authored Dvms body, albedo and optional
// opponent albedo, normal and mask maps under "Pieces/") and the procedural base or plinth it
// stands on into each side's look, with its materials, turret part and far mesh; the
// measurements it gives the per-type table; the scenery props and objective pieces made from
// loaded pieces; and the board looks of rigged figures. A missing piece is never an error: the
// type keeps its procedural miniature, and only unreadable or inconsistent assets are logged
// ("[Duskvane.Pieces] ", "[Duskvane.Rigged] "). Everything built is owned by the caller.

#include "Contracts/Enums.h"
#include "Platform/Math/Bounds.h"
#include "Platform/Render/ShaderProperty.h"
#include "Presentation/MiniatureLook.h"
#include "Presentation/Pieces/ObjectivePiece.h"
#include "Presentation/Pieces/PieceParts.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{
class Material;
class Mesh;
class SceneNode;
class Texture2D;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class MeshBuilder;
class MiniatureFactory;
class PieceDims;
class PresentationMaterials;

class PieceSet
{
public:
    using OwnedMeshes = std::vector<std::unique_ptr<Platform::Mesh>>;

    static constexpr std::string_view Folder = "Pieces/";
    static constexpr std::string_view ManifestPath = "Pieces/pieces";
    static constexpr float InteriorLean = 0.84f;
    static constexpr float InteriorBandMargin = 1.25f;
    static constexpr int32_t TypeCount = 13;

    // --- Shader properties (resolved once) ----------------------------------------------------
    static inline const int32_t HoverId = Platform::ShaderProperty::ToId("_Hover");
    static inline const int32_t HoverFloorId = Platform::ShaderProperty::ToId("_HoverFloor");
    static inline const int32_t CullId = Platform::ShaderProperty::ToId("_Cull");
    static inline const int32_t AoOnId = Platform::ShaderProperty::ToId("_AoOn");
    static inline const int32_t TreadStripeId = Platform::ShaderProperty::ToId("_TreadStripe");
    static inline const int32_t TreadScaleId = Platform::ShaderProperty::ToId("_TreadScale");

    // --- Piece ids -----------------------------------------------------------------------------
    // The six types of the smaller rule set have fixed ids; the other seven have none.
    static constexpr std::array<std::string_view, TypeCount> Ids{"skimmer", "bulwark", "lancer", "core", "foundry",
                                                                "extractor", "", "", "", "", "", "", ""};
    // The lower-cased display name of the type; absent for a type value above 12.
    static std::optional<std::string_view> RegistryId(EntityType type);

    // --- The older measurement manifest "Pieces/pieces" ----------------------------------------
    // The same box as the catalogue's.
    using Box = PieceParts::Box;

    struct Entry : PieceParts::Measures
    {
        std::string id;
    };

    struct PieceCatalog
    {
        std::optional<std::vector<std::optional<Entry>>> pieces;
    };

    // The first entry with that id, or null. The manifest is read once per resource root and
    // kept (its text released); a missing or unreadable manifest gives null.
    static const Entry* FindEntry(std::string_view id);
    // Forgets the kept manifest (tests that swap resource roots in place).
    static void ForgetManifest();

    // --- Measurements (into the per-type table) -------------------------------------------------
    static void ApplyDims(const Entry* entry, EntityType type, float liftMm, const Platform::Mesh& body,
                          PieceDims& dims);
    static void ApplyDims(std::string_view id, EntityType type, float liftMm, const Platform::Mesh& body,
                          PieceDims& dims);
    static void ApplyDims(const PieceParts::Entry* row, EntityType type, float liftMm, const Platform::Mesh& body,
                          PieceDims& dims);
    // The relay dish at 0.8 of the manifest's relay top, when it has one.
    static void ApplyRelayDims(PieceDims& dims);
    // The row's anchors, in piece millimetres from the ground; those of movingPart move with the
    // turret.
    static void AddAnchors(const PieceParts::Entry* row, EntityType type, float liftMm,
                           std::optional<std::string_view> movingPart, PieceDims& dims);

    // --- Composition ---------------------------------------------------------------------------
    // Tries every type with a fixed id; answers how many composed (0 without piece support).
    static int32_t ApplyTo(std::span<MiniatureLook> looks, MiniatureFactory& factory, float modelScale,
                           PresentationMaterials* materials, OwnedMeshes& ownedMeshes, PieceDims& dims,
                           bool v3Look = false, const PieceParts::Catalogue* catalogue = nullptr);
    // Composes the piece of one type for both sides; false leaves the type's looks and
    // measurements as they were.
    static bool TryApplyType(EntityType type, std::span<MiniatureLook> looks, MiniatureFactory& factory,
                             float modelScale, PresentationMaterials* materials, OwnedMeshes& ownedMeshes,
                             PieceDims& dims, bool v3Look, const PieceParts::Catalogue* catalogue);
    // The body "Pieces/" + id, or null (missing: silently; unreadable: a warning).
    static std::unique_ptr<Platform::Mesh> LoadBody(std::string_view id);
    // A split part, or null (an unreadable one is logged and the piece is drawn whole).
    static std::unique_ptr<Platform::Mesh> LoadPart(std::string_view id, std::string_view part);
    static bool TryPartAnchor(const PieceParts::Entry* row, std::string_view name, std::string_view part,
                              Platform::Vector3& position) noexcept;
    // Body scaled and lifted, then the support's vertices: one sub-mesh each.
    static std::unique_ptr<Platform::Mesh> Compose(const Platform::Mesh& body, const MeshBuilder* support, float scale,
                                                   float lift, std::string name);
    static void SetMaskFeatures(Platform::Material* material, const PieceParts::Entry* row, float modelScale);
    static float InteriorBand(const Platform::Bounds& bounds) noexcept;
    static void SetInterior(Platform::Material* material, bool on, float band);

    // --- Props and objective pieces -------------------------------------------------------------
    static bool HasProp(std::string_view id);
    static Platform::SceneNode* CreateProp(std::string_view id, Platform::SceneNode* parent, float modelScale,
                                           PresentationMaterials* materials, OwnedMeshes& ownedMeshes);
    static void SetPropMaskFeatures(Platform::SceneNode* prop, std::string_view id, bool v3Look,
                                    const PieceParts::Catalogue* catalogue, float modelScale);
    static std::unique_ptr<ObjectivePiece> CreateObjectivePiece(std::string_view id, float modelScale,
                                                                PresentationMaterials* materials,
                                                                OwnedMeshes& ownedMeshes,
                                                                const PieceParts::Catalogue* catalogue, bool v3Look);
    static void SetObjectiveLook(ObjectivePiece* piece, bool v3Look);

    // --- Rigged figures ------------------------------------------------------------------------
    // A unit type shown as a rigged figure: a trial spawn under probeParent, then per side the
    // token, materials, base and figure look; and the figure's measurements.
    static bool TryApplyFigure(EntityType type, std::span<MiniatureLook> looks, MiniatureFactory& factory,
                               float modelScale, PresentationMaterials* materials, OwnedMeshes& ownedMeshes,
                               PieceDims& dims, Platform::SceneNode* probeParent, bool v3Look = false);

    // --- Textures of a piece -------------------------------------------------------------------
    // "Pieces/" + name, or null; colour textures decode as sRGB, data textures as linear.
    static Platform::Texture2D* LoadColorTexture(std::string_view name);
    static Platform::Texture2D* LoadDataTexture(std::string_view name);
};

} // namespace Duskvane::Presentation
