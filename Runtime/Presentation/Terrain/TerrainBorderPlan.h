#pragma once
// The plan of the scenery beyond the map edge: up to one headland per side continuing the map's
// coast, one ridge behind the far edge and a handful of islands, all seeded from the terrain so
// the same field always gives the same features in the same order. Immutable once built.
//
// Sides: 0 the edge z = 0 (near), 1 z = DepthM (far), 2 x = 0, 3 x = WidthM; the same numbers
// name the four border chunks.

#include "Presentation/Terrain/TerrainBorderFeature.h"
#include "Presentation/Terrain/TerrainBorderMesh.h"
#include "Presentation/Terrain/TerrainClass.h"
#include "Presentation/Terrain/TerrainField.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Duskvane::Presentation
{

class TerrainBorderPlan
{
public:
    static constexpr double DefaultExtentM = 256.0;
    static constexpr int32_t LodCount = 2;
    static constexpr int32_t ChunkCount = 4;
    static constexpr double WobbleAmplitude = 0.18;
    static constexpr double ShoreLipM = 0.03;
    static constexpr double FootM = 0.5;
    static constexpr double UnderwaterDepthM = 0.4;
    static constexpr double MinChannelM = 3.0;
    static constexpr double NearSideExtraM = 6.0;
    static constexpr double IslandClearanceM = 24.0;
    static constexpr int32_t CoastProbeCells = 6;
    static constexpr int32_t MinCoastRunCells = 6;
    static constexpr double MidLoopM = 2.0;
    static constexpr double MidSpacingM = 8.0;
    static constexpr double OuterSpacingM = 32.0;
    static constexpr double OpenSeaDepthM = 0.5;
    static constexpr double FoamRingDepthM = 0.12;
    static constexpr double VantageBehindM = 6.0;
    static constexpr double DefaultMaxVantageDistanceM = 230.0;
    static constexpr int32_t BoundDirections = 256;
    static constexpr std::array<int32_t, 2> AnglesPerLod{32, 16};

    // The xorshift32 generator of the placement; every draw is part of the contract.
    class Rng
    {
    public:
        explicit Rng(uint32_t seed) noexcept : _s(seed != 0 ? seed : 0x9E3779B9u) {}
        uint32_t Next() noexcept;
        double Unit() noexcept;
        double Angle() noexcept;

    private:
        uint32_t _s;
    };

    // What every placement test needs: the field, the extent and the vantage limit.
    struct Placement
    {
        const TerrainField* F;
        double ExtentM;
        double MaxVantageM;
        Placement(const TerrainField* f, double extentM, double maxVantageM) noexcept
            : F(f), ExtentM(extentM), MaxVantageM(maxVantageM)
        {
        }
    };

    TerrainBorderPlan(const TerrainField* f, double extentM, double maxVantageM, uint32_t seed,
                      std::vector<TerrainBorderFeature> features);

    // A null field raises ArgumentNullError("f"); an extent or vantage distance that is not a
    // finite value of at least 64 raises ArgumentOutOfRangeError with "at least 64 logical m".
    static TerrainBorderPlan Build(const TerrainField* f, double extentM = DefaultExtentM,
                                   double maxVantageDistanceM = DefaultMaxVantageDistanceM);

    // FNV-1a over the grid, cell size, every cell's class and the noise seed; never 0.
    static uint32_t ScenarioSeed(const TerrainField* f);
    static uint32_t Fnv(uint32_t h, uint32_t v) noexcept;

    // --- Placement steps and tests ------------------------------------------------------------
    static void AddHeadlands(const Placement& at, int32_t side, Rng& rng, std::vector<TerrainBorderFeature>& into);
    static void AddHeadland(const Placement& at, int32_t side, double mid, double runM, double level, Rng& rng,
                            std::vector<TerrainBorderFeature>& into);
    static void AddRidge(const Placement& at, Rng& rng, std::vector<TerrainBorderFeature>& into);
    static void AddIslands(const Placement& at, Rng& rng, std::vector<TerrainBorderFeature>& into);
    static bool Fits(const Placement& at, const TerrainBorderFeature& b) noexcept;
    static bool Clear(std::span<const TerrainBorderFeature> placed, const TerrainBorderFeature& b) noexcept;
    static double MapGap(const TerrainField& f, const TerrainBorderFeature& b) noexcept;
    // A null field raises ArgumentNullError("f").
    static double FarthestFromVantage(const TerrainField* f, const TerrainBorderFeature& b);
    static double MapDistance(const TerrainField& f, double x, double z) noexcept;
    static TerrainBorderFeature Moved(const Placement& at, const TerrainBorderFeature& s, double dx, double dz,
                                      double t) noexcept;
    // The farthest distance along the ray from the map centre at which the feature still fits;
    // NaN when it does not fit at tFrom.
    static double OutermostFit(const Placement& at, const TerrainBorderFeature& s, double dx, double dz,
                               double tFrom) noexcept;
    static int32_t ChunkOf(const TerrainField& f, double extentM, double x, double z) noexcept;
    static void SideCell(const TerrainField& f, int32_t side, int32_t along, int32_t depth, int32_t& cx,
                         int32_t& cz) noexcept;
    static bool IsCoastLand(TerrainClass c) noexcept
    {
        return c == TerrainClass::Shore || c == TerrainClass::Ground || c == TerrainClass::Hill ||
               c == TerrainClass::Cliff;
    }

    // --- Queries ------------------------------------------------------------------------------
    // The height of feature i (an index into Features, checked in debug builds) at (t, theta).
    double FeatureHeight(int32_t feature, double t, double theta) const noexcept;
    int32_t FeatureCount(int32_t chunk) const noexcept;
    static int32_t Clamp(int32_t lod) noexcept { return lod > 0 ? 1 : 0; }
    static int32_t Angles(int32_t lod) noexcept { return AnglesPerLod[static_cast<size_t>(Clamp(lod))]; }
    static std::vector<double> LandRings(int32_t lod);

    // --- Meshes -------------------------------------------------------------------------------
    // The land of one border chunk at one level of detail (any lod above 0 is level 1), or
    // nothing when no feature belongs to the chunk. A chunk outside 0..3 raises
    // ArgumentOutOfRangeError("chunk").
    std::optional<TerrainBorderMesh> BuildChunk(int32_t chunk, int32_t lod) const;
    // The border sea from the map edge out to the extent, with a foam ring around every feature
    // that stands free in the open sea, or a plain band when the sea cannot be triangulated.
    TerrainBorderMesh BuildWater() const;
    // Whether feature i (checked in debug builds) stands free enough for a foam ring.
    bool HasFoamRing(int32_t feature) const noexcept;
    bool FootRingClear(std::span<const double> fx, std::span<const double> fz) const noexcept;
    static bool SegmentClearOfBox(double ax, double az, double bx, double bz, double x0, double z0, double x1,
                                  double z1) noexcept;
    static void FootRing(const TerrainBorderFeature& feature, std::vector<double>& x, std::vector<double>& z);

    const TerrainField& Field() const noexcept { return *_field; }
    double ExtentM() const noexcept { return _extentM; }
    double MaxVantageDistanceM() const noexcept { return _maxVantageDistanceM; }
    double MinX() const noexcept { return -_extentM; }
    double MinZ() const noexcept { return -_extentM; }
    double MaxX() const noexcept { return _field->WidthM() + _extentM; }
    double MaxZ() const noexcept { return _field->DepthM() + _extentM; }
    uint32_t Seed() const noexcept { return _seed; }
    std::span<const TerrainBorderFeature> Features() const noexcept { return _features; }

private:
    // One loop of sea vertices, counter-clockwise from above: ids, parameter along the side, side.
    struct SeaLoop
    {
        std::vector<int32_t> Ids;
        std::vector<double> T;
        std::vector<int32_t> Side;
    };
    void LandAttributes(TerrainBorderMesh& m, int32_t v) const;
    SeaLoop InnerLoop(TerrainBorderMesh& m) const;
    SeaLoop Loop(TerrainBorderMesh& m, double offset, double spacing) const;
    int32_t AddSea(TerrainBorderMesh& m, double x, double z, double depth) const;
    static void Zip(TerrainBorderMesh& m, const SeaLoop& a, const SeaLoop& b);
    bool SeaWithFoamRings(TerrainBorderMesh& m, const SeaLoop& mid, const SeaLoop& outer) const;

    const TerrainField* _field;
    double _extentM;
    double _maxVantageDistanceM;
    uint32_t _seed;
    std::vector<TerrainBorderFeature> _features;
};

} // namespace Duskvane::Presentation
