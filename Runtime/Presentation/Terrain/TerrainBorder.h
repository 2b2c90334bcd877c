#pragma once
// The scenery beyond the map edge in the scene: one sea object and up to four land chunks, each
// with two prebuilt levels of detail, under one root "TerrainBorder" beneath the terrain view.
// Built hidden; the terrain view shows it in the dive view, switches the chunks' levels and
// culls them by distance, and swaps in clip-window copies of its materials early in a dive.
// Main thread only.

#include "Platform/Math/Bounds.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Scene/SceneRef.h"
#include "Presentation/Terrain/TerrainBorderPlan.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Duskvane::Platform
{
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
class SceneNode;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class TerrainBorderMesh;
class TerrainField;

class TerrainBorder
{
public:
    static constexpr int32_t ChunkCount = 4;
    static constexpr int32_t LodCount = 2;
    static constexpr std::string_view ClipKeyword = "DV_CLIP_WINDOW";

    // Null field or parent raise ArgumentError("field") / ("parent"); the plan's own errors
    // pass through. The field must outlive the border.
    static std::unique_ptr<TerrainBorder> Build(const TerrainField* field, Platform::SceneNode* parent,
                                                float metersPerLogicalMeter,
                                                Platform::Material* terrainMaterial,
                                                Platform::Material* waterMaterial, bool linear,
                                                double extentM, double maxVantageDistanceM);
    ~TerrainBorder();
    TerrainBorder(const TerrainBorder&) = delete;
    TerrainBorder& operator=(const TerrainBorder&) = delete;

    // --- Queries ---------------------------------------------------------------------------------
    const TerrainBorderPlan& Plan() const noexcept { return _plan; }
    float MetersPerLogicalMeter() const noexcept { return _metersPerLogicalMeter; }
    Platform::MeshRenderer* WaterRenderer() const noexcept { return _waterRenderer.Get(); }
    Platform::Mesh* WaterMesh() const noexcept { return _waterMesh.get(); }
    Platform::Material* TerrainClipMaterial() const noexcept { return _terrainClip.get(); }
    Platform::Material* WaterClipMaterial() const noexcept;
    bool Visible() const noexcept { return _visible; }
    bool ClipVariant() const noexcept { return _clipVariant; }
    Platform::MeshRenderer* ChunkRenderer(int32_t chunk) const noexcept;
    Platform::Mesh* ChunkMesh(int32_t chunk, int32_t lod) const noexcept;
    int32_t ChunkLod(int32_t chunk) const noexcept { return _lods[static_cast<size_t>(chunk)]; }
    bool ChunkCulled(int32_t chunk) const noexcept { return _culled[static_cast<size_t>(chunk)]; }
    const Platform::Bounds& ChunkBounds(int32_t chunk) const noexcept
    {
        return _bounds[static_cast<size_t>(chunk)];
    }

    // --- Per frame ---------------------------------------------------------------------------------
    void SetVisible(bool visible);
    void ApplyEnabled(int32_t chunk);
    // eyeModel in the terrain view's local frame (board metres); allocates nothing.
    void UpdateLods(Platform::Vector3 eyeModel, float worldPerModel, float cullDistanceWorld,
                    double lod1DistanceM);
    void SetAllLods(int32_t lod);
    void SetClipVariant(bool on);
    static void SyncClip(Platform::Material* clip, const Platform::Material* interior);
    static std::unique_ptr<Platform::Material> ClipClone(const Platform::Material* interior);
    void SetClipVector(int32_t id, Platform::Vector4 value);
    void SetWaterClipFloat(int32_t id, float value);

    // --- Statistics ---------------------------------------------------------------------------------
    int32_t DrawCount() const noexcept;
    int32_t VisibleTriangles() const noexcept;

    void Clear();

    // A null mesh raises ArgumentError("data").
    static std::unique_ptr<Platform::Mesh> ToMesh(const TerrainBorderMesh* data, std::string name,
                                                  float metersPerLogicalMeter, bool linear);

private:
    TerrainBorder(TerrainBorderPlan plan, float metersPerLogicalMeter);
    void SwitchMaterials(bool clip);

    TerrainBorderPlan _plan;
    float _metersPerLogicalMeter;
    std::array<std::unique_ptr<Platform::Mesh>, 2 * ChunkCount> _chunkMeshes;
    std::array<Platform::SceneRef<Platform::MeshFilter>, ChunkCount> _filters;
    std::array<Platform::SceneRef<Platform::MeshRenderer>, ChunkCount> _renderers;
    std::array<Platform::Bounds, ChunkCount> _bounds{};
    std::array<int32_t, ChunkCount> _lods{};
    std::array<bool, ChunkCount> _culled{};
    std::unique_ptr<Platform::Mesh> _waterMesh;
    Platform::SceneRef<Platform::SceneNode> _root;
    Platform::Material* _terrainMaterial = nullptr;
    Platform::Material* _waterMaterial = nullptr;
    std::unique_ptr<Platform::Material> _terrainClip;
    // Null when the water shares the terrain material (the terrain clone serves both).
    std::unique_ptr<Platform::Material> _waterClip;
    bool _sharedClip = false;
    Platform::SceneRef<Platform::MeshRenderer> _waterRenderer;
    bool _visible = false;
    bool _clipVariant = false;
};

} // namespace Duskvane::Presentation
