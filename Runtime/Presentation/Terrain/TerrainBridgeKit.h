#pragma once
// The bridges of the layered terrain drawn from authored pieces: a JSON manifest and four piece
// meshes (an end and a span piece, each at two levels of detail) from the packed resources,
// laid on every run of bridge cells, conformed to the solved deck and combined into one mesh
// per level of detail with one material. All or nothing: one run the kit cannot fit, one
// missing resource or one run without a deck refuses the whole kit with a one-line reason, and
// the terrain view draws the procedural deck instead. Main thread, once per terrain build.

#include "Platform/Math/Bounds.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"
#include "Presentation/Terrain/BridgeKitSpec.h"
#include "Presentation/Terrain/BridgeRun.h"
#include "Presentation/Terrain/BridgeVertex.h"

#include <array>
#include <cstdint>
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
class Shader;
class Texture2D;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class TerrainField;

class TerrainBridgeKit
{
public:
    static constexpr std::string_view Folder = "Bridge/";
    static constexpr std::string_view ManifestName = "Bridge/bridge";
    static constexpr std::string_view ManifestFormat = "duskvane-bridge/1";
    static constexpr int32_t MaxConformedTriangles = 20000;
    static constexpr float AoOn = 1.0f;
    static constexpr double InteriorShade = 0.45;
    static constexpr double FoldedAreaL2 = 1e-10;

    // One piece mesh in kit coordinates.
    struct KitPiece
    {
        std::vector<Platform::Vector3> Positions;
        std::vector<Platform::Vector3> Normals;
        std::vector<Platform::Vector2> Uvs;
        std::vector<int32_t> Indices;
        Platform::Bounds Bounds;
        int32_t Triangles() const noexcept { return static_cast<int32_t>(Indices.size() / 3); }
    };

    // --- The manifest's records (a missing key leaves zero, empty text or absent) -------------
    struct DeckRow
    {
        float walkableHalfWidthM = 0.0f;
    };
    struct PieceRow
    {
        std::string name;
        float lengthM = 0.0f;
        std::string mesh;
        int32_t tris = 0;
        int32_t budget = 0;
        std::string lod1Mesh;
        int32_t lod1Tris = 0;
        int32_t lod1Budget = 0;
    };
    struct AssemblyRow
    {
        std::vector<float> stretch;
    };
    struct BudgetRow
    {
        int32_t run4mTris = 0;
        int32_t run6mTris = 0;
        int32_t run6mLod1Tris = 0;
        int32_t harbourDeltaTris = 0;
    };
    struct TextureRow
    {
        std::string albedo;
        std::string normal;
        std::string mask;
    };
    struct Manifest
    {
        std::string format;
        float metresPerLogicalMetre = 0.0f;
        std::optional<DeckRow> deck;
        std::optional<std::vector<PieceRow>> pieces;
        std::optional<AssemblyRow> assembly;
        std::optional<BudgetRow> budget;
        std::optional<TextureRow> textures;
    };

    ~TerrainBridgeKit();
    TerrainBridgeKit(const TerrainBridgeKit&) = delete;
    TerrainBridgeKit& operator=(const TerrainBridgeKit&) = delete;

    // The kit, or null with the reason (empty on success). A null field raises
    // ArgumentNullError("field"). terrainMaterial may be null.
    static std::unique_ptr<TerrainBridgeKit> TryBuild(const TerrainField* field, float metersPerLogicalMeter,
                                                      const Platform::Material* terrainMaterial,
                                                      std::string& reason);

    // --- Queries ---------------------------------------------------------------------------------
    Platform::Mesh* Mesh(int32_t lod) const noexcept { return _meshes[lod > 0 ? 1 : 0].get(); }
    Platform::Material* Material() const noexcept { return _material.get(); }
    int32_t RunCount() const noexcept { return static_cast<int32_t>(_runs.size()); }
    const BridgeRun& Run(int32_t run) const { return _runs.at(static_cast<size_t>(run)); }
    const Platform::Bounds& RunBounds(int32_t run) const { return _runBounds.at(static_cast<size_t>(run)); }
    int32_t RunTriangles(int32_t lod, int32_t run) const
    {
        return _stats[L(lod)].Triangles.at(static_cast<size_t>(run));
    }
    int32_t RunFoldedTriangles(int32_t lod, int32_t run) const
    {
        return _stats[L(lod)].Folded.at(static_cast<size_t>(run));
    }
    int32_t RunAddedTriangles(int32_t lod, int32_t run) const
    {
        return _stats[L(lod)].Added.at(static_cast<size_t>(run));
    }
    int32_t FoldedTriangles(int32_t lod) const noexcept { return _stats[L(lod)].FoldedTotal; }
    int32_t AddedTriangles(int32_t lod) const noexcept;
    int32_t PieceVertexStart(int32_t lod, int32_t run, int32_t piece) const;
    int32_t PiecesBudget(int32_t lod) const noexcept { return _piecesBudget[L(lod)]; }
    const BridgeKitSpec& Spec() const noexcept { return _spec; }
    int32_t BudgetHarbourDelta = 0;
    int32_t BudgetRun4m = 0;
    int32_t BudgetRun6m = 0;
    int32_t BudgetRun6mLod1 = 0;

    // Releases both meshes and the material.
    void Destroy();

    // --- Steps -----------------------------------------------------------------------------------
    // The packed manifest, or nothing when it is missing, unreadable, of another format or
    // without pieces.
    static std::optional<Manifest> LoadManifest();
    // The same test on manifest text; never raises.
    static std::optional<Manifest> ParseManifest(std::string_view text);
    static BridgeKitSpec SpecOf(const Manifest& manifest);
    // The first row of that name, or null.
    static const PieceRow* Row(const Manifest& manifest, std::string_view name);
    // The piece at a resource path, or nothing with the reason.
    static std::optional<KitPiece> LoadPiece(std::string_view path, std::string& reason);
    // A piece from Dvms bytes (the reader's errors pass through).
    static KitPiece ReadPiece(std::span<const uint8_t> bytes, const std::string& meshName);
    static bool Folded(const BridgeVertex& a, const BridgeVertex& b, const BridgeVertex& c) noexcept;
    float InteriorBand(const KitPiece& end, const KitPiece& span, float k) const noexcept;
    static std::unique_ptr<Platform::Material> CreateMaterial(std::shared_ptr<const Platform::Shader> shader,
                                                              Platform::Texture2D* albedo,
                                                              Platform::Texture2D* normal,
                                                              Platform::Texture2D* mask,
                                                              const Platform::Material* terrain, float band);

private:
    struct LodStats
    {
        std::vector<int32_t> PieceStart;
        std::vector<int32_t> Triangles;
        std::vector<int32_t> Folded;
        std::vector<int32_t> Added;
        int32_t FoldedTotal = 0;
    };

    explicit TerrainBridgeKit(std::vector<BridgeRun> runs);
    static size_t L(int32_t lod) noexcept { return lod > 0 ? 1 : 0; }
    std::unique_ptr<Platform::Mesh> Combine(const TerrainField& field, const BridgeKitSpec& spec,
                                            const KitPiece& end, const KitPiece& span, int32_t lod, float k,
                                            std::string& reason);

    std::array<std::unique_ptr<Platform::Mesh>, 2> _meshes;
    std::vector<BridgeRun> _runs;
    std::vector<Platform::Bounds> _runBounds;
    std::array<LodStats, 2> _stats;
    std::array<int32_t, 2> _piecesBudget{};
    BridgeKitSpec _spec;
    std::unique_ptr<Platform::Material> _material;
};

} // namespace Duskvane::Presentation
