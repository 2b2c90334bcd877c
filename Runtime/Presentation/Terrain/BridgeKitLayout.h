#pragma once
// Where the authored bridge pieces go on the layered terrain: runs of bridge cells, the pieces
// laid along each, the frames between kit, run and field, deck queries along a run, and the
// conforming of a piece's mesh to the solved deck (slicing at lattice lines, refining deck-level
// edges, placing vertices). Double precision; deterministic.

#include "Presentation/Terrain/BridgeKitSpec.h"
#include "Presentation/Terrain/BridgePiece.h"
#include "Presentation/Terrain/BridgeRun.h"
#include "Presentation/Terrain/BridgeVertex.h"
#include "Presentation/Terrain/TerrainField.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace Duskvane::Presentation
{

class BridgeKitLayout
{
public:
    BridgeKitLayout() = delete;

    static constexpr double LandingInsetM = 1e-6;
    static constexpr double SlopeStepM = 0.02;
    static constexpr double DatumY = 0.0;
    static constexpr double KnotBendM = 1e-9;
    static constexpr double OnPlaneM = 1e-6;
    static constexpr double DeckLevelKy = -1e-6;
    static constexpr double DeckToleranceM = 0.001;

    // Asked before an edge (lo, hi) is cut at a plane; false leaves it whole.
    using EdgeFilter = std::function<bool(int32_t lo, int32_t hi, double plane)>;
    // Edge key (smaller index high, larger low) to the vertex made on it, -1 for not split.
    using EdgeCache = std::unordered_map<int64_t, int32_t>;

    // --- Layout (a null spec raises ArgumentNullError("spec") where it is required) ----------
    static int32_t SpanCount(double runM, const BridgeKitSpec* spec);
    static double SpanScale(double runM, int32_t spans, const BridgeKitSpec* spec);
    static bool StretchFits(double runM, const BridgeKitSpec* spec);
    // A null field raises ArgumentNullError("field"); a null spec means the defaults.
    static std::vector<BridgeRun> FindRuns(const TerrainField* field, const BridgeKitSpec* spec);
    static void Visit(const TerrainField& field, std::vector<uint8_t>& seen, std::vector<int32_t>& stack, int32_t x,
                      int32_t z);
    static BridgeRun Describe(int32_t x0, int32_t x1, int32_t z0, int32_t z1, int32_t cellCount, double cellSizeM,
                              const BridgeKitSpec* spec);
    static std::vector<BridgePiece> Pieces(double runM, int32_t spans, double spanScale, const BridgeKitSpec* spec);
    static void RunCoordinates(const BridgeRun& run, const BridgePiece& piece, double kx, double kz, double& along,
                               double& across) noexcept;

    // --- Deck queries -------------------------------------------------------------------------
    static bool TryDeckY(const TerrainField& field, const BridgeRun& run, double along, double& deckY) noexcept;
    static bool TryDeckY(const TerrainField& field, const BridgeRun& run, double along, double across,
                         double& deckY) noexcept;
    static bool TryDeckGradient(const TerrainField& field, const BridgeRun& run, double along, double across,
                                double& da, double& dc) noexcept;
    static bool TryDeckSlope(const TerrainField& field, const BridgeRun& run, double along, double& slope) noexcept;
    // Null arguments raise ArgumentNullError("field") / ("run").
    static std::vector<double> DeckKnots(const TerrainField* field, const BridgeRun* run);
    // A null list raises ArgumentNullError("knots").
    static std::vector<double> PiecePlanes(const BridgePiece& piece, const std::vector<double>* knots, double minKx,
                                           double maxKx);

    // --- Conforming a piece -------------------------------------------------------------------
    // Piece buffers: positions and normals three per vertex (kit metres), uvs two per vertex,
    // indices three per triangle; vertices are only appended, windings kept.
    static bool TryFollowDeck(const TerrainField* field, const BridgeRun* run, const BridgePiece& piece,
                              std::vector<double>* positions, std::vector<double>& normals, std::vector<double>& uvs,
                              std::vector<int32_t>& indices, double deckToleranceM, double wallToleranceM,
                              int32_t& added);
    static int32_t SliceAtX(std::vector<double>* positions, std::vector<double>* normals, std::vector<double>* uvs,
                            std::vector<int32_t>* indices, const std::vector<double>* planesX, const EdgeFilter& cutEdge);
    static int32_t Side(const std::vector<double>& positions, int32_t v, double plane) noexcept;
    static int32_t Cut(std::vector<double>& positions, std::vector<double>& normals, std::vector<double>& uvs,
                       EdgeCache& cuts, int32_t i, int32_t j, double plane, const EdgeFilter& cutEdge);
    static void Emit(std::vector<int32_t>& list, int32_t a, int32_t b, int32_t c);
    static void SwapXZ(std::vector<double>& values) noexcept;
    static bool RefineDeckEdges(const TerrainField& field, const BridgeRun& run, const BridgePiece& piece,
                                std::vector<double>& pos, std::vector<double>& nrm, std::vector<double>& uv,
                                std::vector<int32_t>& idx, double tolerance);
    // Null arguments raise ArgumentNullError("field") / ("run").
    static bool TryPlace(const TerrainField* field, const BridgeRun* run, const BridgePiece& piece, double kx, double ky,
                         double kz, double nx, double ny, double nz, BridgeVertex& v);
};

} // namespace Duskvane::Presentation
