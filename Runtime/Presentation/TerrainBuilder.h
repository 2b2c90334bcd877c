#pragma once
// The static, vertex-coloured scenery of the chart look as one mesh: the skirt and raised frame
// around the board, the plate and crystal cluster of every Alloy deposit, the relay's base tower
// and up to four wooden docks on the shore; optionally a terrain surface over the grid corners
// and a water plane (the chart look's relief and sea take their place). Holds no state.

#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"
#include "Contracts/ScenarioDef.h"
#include "Platform/Math/Vector3.h"
#include "Presentation/SceneryData.h"

#include <cstdint>

namespace Duskvane::Presentation
{

class BoardGeometry;
class ChartGround;
class MeshBuilder;

struct TerrainBuilder
{
    using GridMeshData = SceneryData::GridMeshData;

    // Half the relay plinth's side and a deposit plate's top above its anchor, model millimetres.
    static constexpr float RelayBaseHalfMm = 6.5f;
    static constexpr float DepositPlateTopMm = 0.6f;
    static constexpr int32_t MaxDocks = 4;

    static SceneryData Scenery(const BoardGeometry& g, const ScenarioDef& scenario, bool linear,
                               bool includeTerrain, bool includeWater, const ChartGround* ground,
                               bool includeRelay, bool includeCrystals);

    // A relay away from the origin with a radius above 0.
    static bool HasRelay(const ScenarioDef& scenario) noexcept
    {
        return !(scenario.Relay == LogicalPoint()) && scenario.RelayRadiusMm > 0;
    }
    static float RelayBaseHeight(const BoardGeometry& g, const ScenarioDef& scenario,
                                 const ChartGround* ground);
    static Platform::Vector3 DepositAnchor(const BoardGeometry& g, GridCell min, const ChartGround* ground);

    // Its own 32-bit hash of a corner and a salt, to 0..1 (single precision).
    static float Hash01(int32_t x, int32_t z, int32_t salt) noexcept;

    static GridMeshData TerrainData(const BoardGeometry& g, const ScenarioDef& scenario, bool linear);
    static GridMeshData WaterData(const BoardGeometry& g, bool linear);
    static void SlabGeometry(MeshBuilder& builder, const BoardGeometry& g, bool linear, bool followTerrain);
    static void FeatureGeometry(MeshBuilder& builder, const BoardGeometry& g, const ScenarioDef& scenario,
                                bool linear, const ChartGround* ground, bool includeRelay,
                                bool includeCrystals);
    static void Docks(MeshBuilder& builder, const BoardGeometry& g, const ScenarioDef& scenario, bool linear);
    // The first of the four neighbours (z - 1, z + 1, x - 1, x + 1) inside the grid that is Water.
    static bool WaterNeighbour(const ScenarioDef& scenario, int32_t x, int32_t z, int32_t& dirX,
                               int32_t& dirZ) noexcept;
};

} // namespace Duskvane::Presentation
