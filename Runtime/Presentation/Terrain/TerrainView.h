#pragma once
// The component that draws the layered terrain of a board: from a terrain field it builds the
// terrain and water materials, every tile at three levels of detail with its water sheet, the
// bridges (the authored kit, else the procedural deck slab) and the scenery beyond the map
// edge; afterwards it switches tile levels by distance in the dive view, shows the dive-only
// scenery, pushes the key light and the water's dive layer into the materials, and pins tiles
// to full detail where the terrain curtain cuts the terrain. Lengths in the view's local space
// are board metres; distances handed to the level policy are logical metres. Main thread only.

#include "Platform/Math/Bounds.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/Component.h"
#include "Platform/Scene/SceneRef.h"
#include "Presentation/Terrain/LinearRgb.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane
{
struct ScenarioDef;
}

namespace Duskvane::Platform
{
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
class SceneNode;
class Shader;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class TerrainBorder;
class TerrainBridgeKit;
class TerrainField;
class TerrainFieldSettings;

class TerrainView : public Platform::Component
{
public:
    using FieldPtr = std::shared_ptr<const TerrainField>;

    // --- Class-wide names and values -------------------------------------------------------------
    static constexpr std::string_view TerrainShaderName = "Duskvane/TerrainLit";
    static constexpr std::string_view WaterShaderName = "Duskvane/Water";
    static constexpr std::array<std::string_view, 4> LayerTextureNames{"terrain_grass", "terrain_sand",
                                                                       "terrain_rock", "terrain_road"};
    static constexpr std::string_view WaterNormalTextureName = "terrain_water_normal";
    static constexpr std::string_view FoamTextureName = "terrain_foam";
    static const std::array<int32_t, 4>& LayerMapIds();
    static const std::array<int32_t, 4>& LayerRefIds();
    static inline const int32_t StrataLightId = Platform::ShaderProperty::ToId("_StrataLight");
    static inline const int32_t StrataDarkId = Platform::ShaderProperty::ToId("_StrataDark");
    static inline const int32_t StrataPeriodId = Platform::ShaderProperty::ToId("_StrataPeriod");
    static inline const int32_t WaterShallowId = Platform::ShaderProperty::ToId("_WaterShallow");
    static inline const int32_t WaterDeepId = Platform::ShaderProperty::ToId("_WaterDeep");
    static inline const int32_t DeepWaterId = Platform::ShaderProperty::ToId("_DeepWater");
    static inline const int32_t MetersPerLogicalId = Platform::ShaderProperty::ToId("_MetersPerLogical");
    static inline const int32_t WaterNormalId = Platform::ShaderProperty::ToId("_WaterNormal");
    static inline const int32_t NormalStrengthId = Platform::ShaderProperty::ToId("_NormalStrength");
    static inline const int32_t FoamMapId = Platform::ShaderProperty::ToId("_FoamMap");
    static inline const int32_t DiveLayerId = Platform::ShaderProperty::ToId("_DvDiveLayer");
    static constexpr Platform::Vector3 KeyLightBoard{-0.34197238f, 0.83050436f, -0.43967876f};
    static constexpr float WaterLayerQuanta = 2.0f;
    static constexpr float WaterDiveLayerQuanta = 0.0f;
    static constexpr float MaxWaterDiveLayerQuanta = 2.0f;
    static constexpr double BorderExtentM = 256.0;
    static constexpr int32_t LevelCount = 3;

    TerrainView();
    ~TerrainView() override;

    // --- Settings (kept by Clear) -------------------------------------------------------------
    // Unset: follow the v3 look.
    std::optional<bool> BridgeKitOverride;
    double Lod1DistanceM = 24.0;
    double Lod2DistanceM = 48.0;
    double BorderLod1DistanceM = 64.0;
    double BorderMaxVantageDistanceM = 230.0;
    float BorderCullDistanceWorldM = std::numeric_limits<float>::infinity();

    // --- Building ----------------------------------------------------------------------------
    // A null scenario raises ArgumentNullError("scenario").
    void Build(const ScenarioDef* scenario, float metersPerLogicalMeter, Platform::Material* terrainMaterial,
               Platform::Material* waterMaterial, const TerrainFieldSettings* settings);
    // A null field raises ArgumentNullError("field"), a scale that is not positive and finite
    // ArgumentOutOfRangeError("metersPerLogicalMeter"), both before anything is cleared. Null
    // materials are replaced by the view's own.
    void Build(FieldPtr field, float metersPerLogicalMeter, Platform::Material* terrainMaterial,
               Platform::Material* waterMaterial);
    void Clear();

    // --- State ------------------------------------------------------------------------------
    const FieldPtr& Field() const noexcept { return _field; }
    float MetersPerLogicalMeter() const noexcept { return _metersPerLogicalMeter; }
    int32_t TileCountX() const noexcept { return _tileCountX; }
    int32_t TileCountZ() const noexcept { return _tileCountZ; }
    int32_t TileCount() const noexcept { return _tileCountX * _tileCountZ; }
    Platform::Material* TerrainMaterial() const noexcept { return _terrainMaterial; }
    Platform::Material* WaterMaterial() const noexcept { return _waterMaterial; }
    bool UsesLayeredShader() const noexcept { return _usesLayeredShader; }
    Platform::MeshRenderer* BridgeRenderer() const noexcept { return _bridgeRenderer.Get(); }
    Platform::Material* BridgeMaterial() const noexcept { return _bridgeMaterial; }
    TerrainBridgeKit* BridgeKit() const noexcept { return _bridgeKit.get(); }
    bool UsesBridgeKit() const noexcept { return _bridgeKit != nullptr; }
    const std::optional<std::string>& BridgeKitSkipReason() const noexcept { return _bridgeKitSkipReason; }
    bool BridgeLod1() const noexcept { return _bridgeLod1; }
    float WaterDiveBias() const noexcept { return _waterDiveBias; }
    TerrainBorder* Border() const noexcept { return _border.get(); }
    bool DiveVisible() const noexcept { return _diveVisible; }

    // --- Queries (tile indices in range) --------------------------------------------------------
    int32_t TileIndex(int32_t tx, int32_t tz) const noexcept { return tx + tz * _tileCountX; }
    Platform::MeshRenderer* TileRenderer(int32_t tile) const noexcept;
    Platform::MeshRenderer* WaterRenderer(int32_t tile) const noexcept;
    Platform::Mesh* TileMesh(int32_t tile, int32_t lod) const noexcept;
    Platform::Mesh* WaterMesh(int32_t tile) const noexcept;
    Platform::Mesh* BridgeMesh() const noexcept;
    const Platform::Bounds& TileBounds(int32_t tile) const noexcept
    {
        return _bounds[static_cast<size_t>(tile)];
    }
    int32_t Lod(int32_t tile) const noexcept { return _lods[static_cast<size_t>(tile)]; }
    bool IsLod0Pinned(int32_t tile) const noexcept { return _pins[static_cast<size_t>(tile)]; }
    int32_t VisibleTileTriangles() const noexcept;

    // --- Per frame (allocate nothing) -----------------------------------------------------------
    void SetKeyLight(Platform::Vector3 direction);
    void SetKeyLightFromBoard(const Platform::SceneNode* board);
    void SetDive(float dive);
    void UpdateLods(Platform::Vector3 eyeWorld);

    // --- Levels of detail ---------------------------------------------------------------------
    void SetLod(int32_t tile, int32_t lod);
    void SetAllLods(int32_t lod);
    void ForceLod(int32_t tile, int32_t lod);
    // Window in the field's logical metres; the flags say which sides are shown.
    void SetLod0Window(double minX, double minZ, double maxX, double maxZ, bool south, bool north, bool west,
                       bool east);
    void ClearLod0Pins();
    void SetBridgeZoom(double zeta);
    void SetBridgeLod1(bool lod1);
    void SetDiveVisible(bool visible);

    // --- Materials ------------------------------------------------------------------------------
    // Null raises ArgumentNullError("m"); true when all four layer textures were found.
    static bool ConfigureTerrainMaterial(Platform::Material* m, float metersPerLogicalMeter);
    // Null raises ArgumentNullError("m"); true when the normal and foam maps were found.
    static bool ConfigureWaterMaterial(Platform::Material* m);
    // InvalidOperationError "[Duskvane.Terrain] no usable terrain shader" when neither the
    // relief shader nor the pipeline's simple lit shader can be had.
    static std::unique_ptr<Platform::Material> InterimMaterial(std::string name);
    static bool Usable(const std::shared_ptr<const Platform::Shader>& shader);
    static Platform::Vector4 Linear(const LinearRgb& c) noexcept;
    Platform::Material* DefaultTerrainMaterial(float metersPerLogicalMeter);
    Platform::Material* DefaultWaterMaterial(Platform::Material* terrain);
    void SetWaterDiveBias(float quanta);
    static void SetWaterFloat(Platform::Material* material, int32_t property, float value);
    static void SetKey(Platform::Material* material, Platform::Vector4 value);
    void BuildBridges(const TerrainField& field, float metersPerLogicalMeter,
                      Platform::Material* terrainMaterial, bool linear);

protected:
    void OnDestroy() override;

private:
    FieldPtr _field;
    float _metersPerLogicalMeter = 0.0f;
    int32_t _tileCountX = 0;
    int32_t _tileCountZ = 0;
    Platform::Material* _terrainMaterial = nullptr;
    Platform::Material* _waterMaterial = nullptr;
    std::unique_ptr<Platform::Material> _ownedTerrain;
    std::unique_ptr<Platform::Material> _ownedWater;
    bool _usesLayeredShader = false;

    std::vector<std::unique_ptr<Platform::Mesh>> _tileMeshes; // tile x 3 + level
    std::vector<Platform::SceneRef<Platform::MeshFilter>> _filters;
    std::vector<Platform::SceneRef<Platform::MeshRenderer>> _renderers;
    std::vector<Platform::SceneRef<Platform::MeshRenderer>> _waterRenderers;
    std::vector<std::unique_ptr<Platform::Mesh>> _waterMeshes;
    std::vector<Platform::Bounds> _bounds;
    std::vector<int32_t> _lods;
    std::unique_ptr<bool[]> _pins;
    size_t _pinCount = 0;

    std::unique_ptr<Platform::Mesh> _bridgeMesh;
    Platform::SceneRef<Platform::MeshFilter> _bridgeFilter;
    Platform::SceneRef<Platform::MeshRenderer> _bridgeRenderer;
    Platform::Material* _bridgeMaterial = nullptr;
    std::unique_ptr<TerrainBridgeKit> _bridgeKit;
    std::optional<std::string> _bridgeKitSkipReason;
    bool _bridgeLod1 = false;

    float _waterDiveBias = 0.0f;
    std::unique_ptr<TerrainBorder> _border;
    bool _diveVisible = false;
    Platform::SceneRef<Platform::SceneNode> _root;
};

} // namespace Duskvane::Presentation
