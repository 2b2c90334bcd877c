#pragma once
// The ground of the layered terrain look: a double-precision height lattice of two steps per
// cell built once from a scenario's cell kinds, with bridge decks, normals, a cliff mask, shore
// and tint fields and five splat weights per point. Immutable after construction; every query
// only reads flat arrays and interpolates.
//
// Lengths and heights are logical metres; x along the grid's width, z along its depth, y up;
// the origin is the low corner of cell (0, 0). Lattice point (i, j) lies at (i, j) x StepM;
// point arrays are row-major (i + j x LatticeX), cell arrays too (cx + cz x GridWidth).

#include "Contracts/Enums.h"
#include "Contracts/ScenarioDef.h"
#include "Presentation/Terrain/TerrainClass.h"
#include "Presentation/Terrain/TerrainFieldSettings.h"
#include "Presentation/Terrain/TerrainSplat.h"

#include <cassert>
#include <cstdint>
#include <span>
#include <vector>

namespace Duskvane::Presentation
{

class TerrainField
{
public:
    static constexpr int32_t StepsPerCell = 2;
    static constexpr int32_t LatticePasses = 2;
    static constexpr TerrainKind BridgeKind = TerrainKind::Bridge;

    // A null scenario raises ArgumentNullError("scenario"); a bad grid, cell size or terrain
    // length an ArgumentError on "scenario"; authored heights (one per cell, a non-finite entry
    // meaning the class target) of the wrong length an ArgumentError on "authoredCellHeights".
    // Null settings mean the defaults; the field keeps its own copy of the settings.
    static TerrainField Build(const ScenarioDef* scenario, const TerrainFieldSettings* settings = nullptr,
                              const std::vector<double>* authoredCellHeights = nullptr);

    TerrainField(int32_t w, int32_t d, double cellM, std::vector<TerrainClass> classes,
                 const TerrainFieldSettings& settings, const std::vector<double>* authored);

    // --- Class groups -------------------------------------------------------------------------
    static TerrainClass ClassOf(TerrainKind kind) noexcept;
    static bool IsWet(TerrainClass c) noexcept { return c == TerrainClass::Water || c == TerrainClass::Bridge; }
    static bool IsLand(TerrainClass c) noexcept
    {
        return c == TerrainClass::Shore || c == TerrainClass::Ground || c == TerrainClass::Hill;
    }
    static bool IsSoft(TerrainClass c) noexcept { return c != TerrainClass::Cliff; }
    static bool IsHardPair(TerrainClass a, TerrainClass b) noexcept
    {
        return (a == TerrainClass::Hill && IsWet(b)) || (b == TerrainClass::Hill && IsWet(a));
    }
    // s = (x - e0) / (e1 - e0); 0 when s is not above 0 (NaN too), 1 from s >= 1, else s^2 (3 - 2s).
    static double SmoothStep(double e0, double e1, double x) noexcept;
    static bool InGrid(int32_t x, int32_t z, int32_t w, int32_t d) noexcept { return x >= 0 && x < w && z >= 0 && z < d; }

    // --- Fields -------------------------------------------------------------------------------
    const TerrainFieldSettings& Settings() const noexcept { return _settings; }
    int32_t GridWidth() const noexcept { return _gridWidth; }
    int32_t GridDepth() const noexcept { return _gridDepth; }
    double CellSizeM() const noexcept { return _cellSizeM; }
    double StepM() const noexcept { return _stepM; }
    int32_t LatticeX() const noexcept { return _latticeX; }
    int32_t LatticeZ() const noexcept { return _latticeZ; }
    double WidthM() const noexcept { return _gridWidth * _cellSizeM; }
    double DepthM() const noexcept { return _gridDepth * _cellSizeM; }
    double MinHeight() const noexcept { return _minHeight; }
    double MaxHeight() const noexcept { return _maxHeight; }
    double WaterSurfaceY() const noexcept { return _settings.WaterSurfaceY; }
    double GroundY() const noexcept { return _settings.GroundY; }

    // --- Cell queries (indices in the grid; checked in debug builds) --------------------------
    TerrainClass ClassAt(int32_t cx, int32_t cz) const noexcept { return _class[Cell(cx, cz)]; }
    double CellLevel(int32_t cx, int32_t cz) const noexcept { return _cellLevel[Cell(cx, cz)]; }
    double CellDeck(int32_t cx, int32_t cz) const noexcept { return _cellDeck[Cell(cx, cz)]; }
    // floor(x / CellSizeM) clamped into the grid (NaN gives 0).
    int32_t CellX(double x) const noexcept;
    int32_t CellZ(double z) const noexcept;
    TerrainClass ClassAtPoint(double x, double z) const noexcept { return ClassAt(CellX(x), CellZ(z)); }

    // --- Lattice queries (indices in the lattice; checked in debug builds) --------------------
    double LatticeHeight(int32_t i, int32_t j) const noexcept { return _height[Point(i, j)]; }
    void LatticeNormal(int32_t i, int32_t j, float& nx, float& ny, float& nz) const noexcept;
    TerrainSplat LatticeSplat(int32_t i, int32_t j) const noexcept;
    float LatticeCliff(int32_t i, int32_t j) const noexcept { return _cliff[Point(i, j)]; }
    float LatticeTint(int32_t i, int32_t j) const noexcept { return _tint[Point(i, j)]; }
    float LatticeShore(int32_t i, int32_t j) const noexcept { return _shore[Point(i, j)]; }
    bool TryLatticeDeck(int32_t i, int32_t j, double& deckY) const noexcept;
    double LatticeSlopeDeg(int32_t i, int32_t j) const noexcept;

    // --- Point queries (clamped onto the field) -----------------------------------------------
    // The quad holding a point: its low corner's point index and the fractions inside it. A NaN
    // coordinate reads as 0.
    void Locate(double x, double z, int32_t& p, double& fu, double& fv) const noexcept;
    double HeightAt(double x, double z) const noexcept;
    // The surface the tile meshes draw: each quad split from (i, j) to (i + 1, j + 1).
    double MeshHeightAt(double x, double z) const noexcept;
    void NormalAt(double x, double z, double& nx, double& ny, double& nz) const noexcept;
    TerrainSplat KindWeights(double x, double z) const noexcept;
    bool TryDeckHeightAt(double x, double z, double& deckY) const noexcept;
    // The deck where there is one, else the drawn ground or the water surface, whichever is higher.
    double SurfaceHeightAt(double x, double z) const noexcept;

    // --- Raw arrays (for digests and mesh builders) -------------------------------------------
    std::span<const double> Heights() const noexcept { return _height; }
    std::span<const double> PointDecks() const noexcept { return _deck; }
    std::span<const float> Splats() const noexcept { return _splat; }

private:
    size_t Cell(int32_t cx, int32_t cz) const noexcept
    {
        assert(InGrid(cx, cz, _gridWidth, _gridDepth));
        return static_cast<size_t>(cx) + static_cast<size_t>(_gridWidth) * static_cast<size_t>(cz);
    }
    size_t Point(int32_t i, int32_t j) const noexcept
    {
        assert(InGrid(i, j, _latticeX, _latticeZ));
        return static_cast<size_t>(i) + static_cast<size_t>(_latticeX) * static_cast<size_t>(j);
    }

    struct Slots;
    Slots SlotsOf(int32_t i, int32_t j) const noexcept;
    void DiffuseCells();
    void ClampCells();
    void AssembleLattice(const std::vector<double>& targets);
    void SmoothLattice();
    void AddNoise();
    std::vector<double> SymmetricNoise(double wavelength, uint32_t seed, int32_t octaves) const;
    void SolveDecks();
    void AssembleDecks();
    void ComputeNormals();
    void ComputeColourFields();
    void ComputeSplats();
    void ComputeRange();

    TerrainFieldSettings _settings;
    int32_t _gridWidth;
    int32_t _gridDepth;
    double _cellSizeM;
    double _stepM;
    int32_t _latticeX;
    int32_t _latticeZ;
    double _minHeight = 0.0;
    double _maxHeight = 0.0;

    std::vector<TerrainClass> _class;
    std::vector<double> _cellLevel;
    std::vector<double> _cellDeck;

    std::vector<double> _height;
    std::vector<float> _nx, _ny, _nz;
    std::vector<float> _splat; // five per point
    std::vector<float> _cliff;
    std::vector<uint8_t> _free;
    std::vector<uint8_t> _landing;
    std::vector<float> _tint;
    std::vector<float> _shore;
    std::vector<double> _deck;
};

} // namespace Duskvane::Presentation
