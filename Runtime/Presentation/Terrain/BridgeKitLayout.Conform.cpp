// Conforming a bridge piece to its run's deck: slicing at lattice lines, refining deck-level
// edges until the deck's bend between their ends is within tolerance, and placing vertices.

#include "BridgeKitLayout.h"

#include "Contracts/Errors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

// Counts indices, three to a triangle, so refinement gives up above 40000 triangles. It is tested
// between passes, so one pass may overshoot it.
constexpr size_t RefineIndexLimit = 120000;
constexpr int32_t RefinePasses = 24;

size_t U(int32_t v) noexcept { return static_cast<size_t>(v); }

// The same key for both directions of an edge: (7, 3) and (3, 7) both give 3 in the high half and
// 7 in the low. Two triangles that share an edge walk it in opposite directions and must find the
// same new vertex, or the surface would crack.
int64_t EdgeKey(int32_t a, int32_t b) noexcept
{
    const auto lo = static_cast<uint32_t>(std::min(a, b));
    const auto hi = static_cast<uint32_t>(std::max(a, b));
    return static_cast<int64_t>((static_cast<uint64_t>(lo) << 32) | hi);
}

// The negated test also turns NaN into 0 steps, and the cap keeps a huge or infinite ratio within
// the range of the cast.
int32_t RoundedSteps(double ratio) noexcept
{
    const double r = std::nearbyint(ratio);
    if (!(r > 0.0))
        return 0;
    return static_cast<int32_t>(std::min(r, 1.0e6));
}

// Exchanges x and z of positions and normals for the across slicing, and always exchanges them
// back, also when the slicing raises.
class SwappedXZ
{
public:
    SwappedXZ(std::vector<double>& positions, std::vector<double>& normals) : _positions(positions), _normals(normals)
    {
        BridgeKitLayout::SwapXZ(_positions);
        BridgeKitLayout::SwapXZ(_normals);
    }
    ~SwappedXZ()
    {
        BridgeKitLayout::SwapXZ(_positions);
        BridgeKitLayout::SwapXZ(_normals);
    }
    // A copy would swap the same vectors once more when destroyed and leave x and z exchanged.
    SwappedXZ(const SwappedXZ&) = delete;
    SwappedXZ& operator=(const SwappedXZ&) = delete;

private:
    std::vector<double>& _positions;
    std::vector<double>& _normals;
};

} // namespace

// Gives 1 above the plane, -1 below it and 0 within OnPlaneM of it. The band keeps vertices that
// nearly touch a plane from producing sliver triangles.
int32_t BridgeKitLayout::Side(const std::vector<double>& positions, int32_t v, double plane) noexcept
{
    const double d = positions[3 * U(v)] - plane;
    if (d > OnPlaneM)
        return 1;
    if (d < -OnPlaneM)
        return -1;
    return 0;
}

void BridgeKitLayout::Emit(std::vector<int32_t>& list, int32_t a, int32_t b, int32_t c)
{
    list.push_back(a);
    list.push_back(b);
    list.push_back(c);
}

// Its own inverse, so calling it twice restores the values. An incomplete triple at the end is
// left alone.
void BridgeKitLayout::SwapXZ(std::vector<double>& values) noexcept
{
    for (size_t k = 0; k + 2 < values.size(); k += 3)
        std::swap(values[k], values[k + 2]);
}

// Returns the vertex where edge i-j meets the plane, adding it on first request, or -1 if the
// filter refuses the edge. Refusals are cached too, so both triangles on an edge get the same
// answer. The key does not hold the plane, so the cache serves one plane at a time. The ends must
// lie on opposite sides, which keeps the division below away from zero.
int32_t BridgeKitLayout::Cut(std::vector<double>& positions, std::vector<double>& normals, std::vector<double>& uvs,
                             EdgeCache& cuts, int32_t i, int32_t j, double plane, const EdgeFilter& cutEdge)
{
    const int64_t key = EdgeKey(i, j);
    if (const auto found = cuts.find(key); found != cuts.end())
        return found->second;
    // Ordering the ends by x makes the filter and the interpolation independent of the direction
    // in which the triangle walks the edge.
    const int32_t lo = positions[3 * U(i)] <= positions[3 * U(j)] ? i : j;
    const int32_t hi = lo == i ? j : i;
    if (cutEdge && !cutEdge(lo, hi, plane))
    {
        cuts.emplace(key, -1);
        return -1;
    }
    const size_t l = U(lo), h = U(hi);
    // For ends at x 1 and 3 and a plane at 1.5, t is 0.25, a quarter of the way from the lower
    // end.
    const double t = (plane - positions[3 * l]) / (positions[3 * h] - positions[3 * l]);
    const auto lerp = [t](double a, double b) { return a + t * (b - a); };
    const auto index = static_cast<int32_t>(positions.size() / 3);
    const double y = lerp(positions[3 * l + 1], positions[3 * h + 1]);
    const double z = lerp(positions[3 * l + 2], positions[3 * h + 2]);
    // The plane value itself is stored, not an interpolated x, so that Side finds this vertex on
    // the plane in later rounds.
    positions.push_back(plane);
    positions.push_back(y);
    positions.push_back(z);
    double n[3] = {lerp(normals[3 * l], normals[3 * h]), lerp(normals[3 * l + 1], normals[3 * h + 1]),
                   lerp(normals[3 * l + 2], normals[3 * h + 2])};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Opposed normals can cancel to almost nothing; such a sum is stored as it is, because
    // dividing by its length would blow up rounding noise.
    for (double c : n)
        normals.push_back(len > 1e-12 ? c / len : c);
    const double u = lerp(uvs[2 * l], uvs[2 * h]);
    const double v = lerp(uvs[2 * l + 1], uvs[2 * h + 1]);
    uvs.push_back(u);
    uvs.push_back(v);
    cuts.emplace(key, index);
    return index;
}

// Splits triangles at each plane of constant x and returns how many triangles were added. The
// vertex arrays only grow, so existing indices stay valid, while the index list is rebuilt for
// each plane. An empty cutEdge allows all cuts.
int32_t BridgeKitLayout::SliceAtX(std::vector<double>* positions, std::vector<double>* normals, std::vector<double>* uvs,
                                  std::vector<int32_t>* indices, const std::vector<double>* planesX,
                                  const EdgeFilter& cutEdge)
{
    if (positions == nullptr)
        throw ArgumentNullError("positions");
    if (normals == nullptr)
        throw ArgumentNullError("normals");
    if (uvs == nullptr)
        throw ArgumentNullError("uvs");
    if (indices == nullptr)
        throw ArgumentNullError("indices");
    if (planesX == nullptr)
        throw ArgumentNullError("planesX");
    const auto before = static_cast<int32_t>(indices->size() / 3);
    if (planesX->empty())
        return 0;
    EdgeCache cuts;
    std::vector<int32_t> next;
    bool changed = true;
    // A split at one plane can create a diagonal across a plane handled earlier, where the filter
    // had refused the older edges. The planes are therefore repeated until a whole round changes
    // nothing.
    while (changed)
    {
        changed = false;
        for (double plane : *planesX)
        {
            cuts.clear();
            next.clear();
            next.reserve(indices->size());
            const std::vector<int32_t>& idx = *indices;
            for (size_t t = 0; t + 2 < idx.size(); t += 3)
            {
                int32_t tri[3] = {idx[t], idx[t + 1], idx[t + 2]};
                int32_t side[3];
                for (int k = 0; k < 3; ++k)
                    side[k] = Side(*positions, tri[k], plane);
                const bool below = side[0] < 0 || side[1] < 0 || side[2] < 0;
                const bool above = side[0] > 0 || side[1] > 0 || side[2] > 0;
                if (!(below && above))
                {
                    Emit(next, tri[0], tri[1], tri[2]);
                    continue;
                }
                // Turn cyclically (winding kept) until the on-plane vertex, or else the vertex
                // alone on its side, comes first.
                int32_t first = 0;
                // Sides (1, 0, -1) give onPlane 1, so a is the second vertex, and b and c lie on
                // opposite sides. Sides (1, -1, 1) have no vertex on the plane and put the lone
                // second vertex first.
                const int32_t onPlane = side[0] == 0 ? 0 : side[1] == 0 ? 1 : side[2] == 0 ? 2 : -1;
                if (onPlane >= 0)
                    first = onPlane;
                else
                    first = side[0] == side[1] ? 2 : side[0] == side[2] ? 1 : 0;
                const int32_t a = tri[first], b = tri[(first + 1) % 3], c = tri[(first + 2) % 3];
                if (onPlane >= 0)
                {
                    // With a on the plane only the opposite edge crosses it, so one new vertex
                    // makes two triangles.
                    const int32_t m = Cut(*positions, *normals, *uvs, cuts, b, c, plane, cutEdge);
                    if (m >= 0)
                    {
                        Emit(next, a, b, m);
                        Emit(next, a, m, c);
                    }
                    else
                        Emit(next, a, b, c);
                    continue;
                }
                // With a alone on its side both of its edges cross the plane. Two cuts leave a tip
                // and a four-sided rest, which is divided along m-c.
                const int32_t m = Cut(*positions, *normals, *uvs, cuts, a, b, plane, cutEdge);
                const int32_t n = Cut(*positions, *normals, *uvs, cuts, a, c, plane, cutEdge);
                if (m >= 0 && n >= 0)
                {
                    Emit(next, a, m, n);
                    Emit(next, m, b, c);
                    Emit(next, m, c, n);
                }
                else if (m >= 0)
                {
                    Emit(next, a, m, c);
                    Emit(next, m, b, c);
                }
                else if (n >= 0)
                {
                    Emit(next, a, b, n);
                    Emit(next, n, b, c);
                }
                else
                    Emit(next, a, b, c);
            }
            // A split only ever adds triangles, so an equal size means that this plane changed
            // nothing.
            if (next.size() != indices->size())
                changed = true;
            indices->swap(next);
        }
    }
    return static_cast<int32_t>(indices->size() / 3) - before;
}

// Halves deck-level edges, pass by pass, until a pass finds none to split. False means that a
// starting vertex has no deck height, or that the index or pass limit was reached; after a limit
// the vectors keep the refinement made so far.
bool BridgeKitLayout::RefineDeckEdges(const TerrainField& field, const BridgeRun& run, const BridgePiece& piece,
                                      std::vector<double>& pos, std::vector<double>& nrm, std::vector<double>& uv,
                                      std::vector<int32_t>& idx, double tolerance)
{
    const size_t count = pos.size() / 3;
    // Runs parallel to the vertices: midpoint appends a height here for each vertex it adds, so
    // that later passes can look up both ends.
    std::vector<double> deck(count);
    for (size_t v = 0; v < count; ++v)
    {
        double along, across;
        RunCoordinates(run, piece, pos[3 * v], pos[3 * v + 2], along, across);
        if (!TryDeckY(field, run, along, across, deck[v]))
            return false;
    }
    EdgeCache cache;
    const auto midpoint = [&](int32_t a, int32_t b) -> int32_t {
        const size_t ia = U(a), ib = U(b);
        // Both ends must be at deck level; an edge that reaches lower is left whole however much
        // the deck bends.
        if (std::min(pos[3 * ia + 1], pos[3 * ib + 1]) < DeckLevelKy)
            return -1;
        const int64_t key = EdgeKey(a, b);
        if (const auto found = cache.find(key); found != cache.end())
            return found->second;
        const double mx = (pos[3 * ia] + pos[3 * ib]) / 2.0, mz = (pos[3 * ia + 2] + pos[3 * ib + 2]) / 2.0;
        double along, across, d;
        RunCoordinates(run, piece, mx, mz, along, across);
        if (!TryDeckY(field, run, along, across, d))
            return -1;
        // Compares the real deck height at the middle with the straight line between the ends. For
        // ends at 2.0 and 3.0 and a middle of 2.6 the bend is 0.1, which splits at tolerance 0.05
        // but not at 0.2.
        if (std::fabs(d - (deck[ia] + deck[ib]) / 2.0) <= tolerance)
        {
            cache.emplace(key, -1);
            return -1;
        }
        const auto index = static_cast<int32_t>(pos.size() / 3);
        pos.push_back(mx);
        pos.push_back((pos[3 * ia + 1] + pos[3 * ib + 1]) / 2.0);
        pos.push_back(mz);
        double n[3] = {nrm[3 * ia] + nrm[3 * ib], nrm[3 * ia + 1] + nrm[3 * ib + 1], nrm[3 * ia + 2] + nrm[3 * ib + 2]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double c : n)
            nrm.push_back(len < 1e-12 ? c : c / len);
        const double u = (uv[2 * ia] + uv[2 * ib]) / 2.0, w = (uv[2 * ia + 1] + uv[2 * ib + 1]) / 2.0;
        uv.push_back(u);
        uv.push_back(w);
        deck.push_back(d);
        cache.emplace(key, index);
        return index;
    };
    std::vector<int32_t> next;
    for (int32_t pass = 0; pass < RefinePasses; ++pass)
    {
        cache.clear();
        next.clear();
        bool split = false;
        for (size_t t = 0; t + 2 < idx.size(); t += 3)
        {
            int32_t v[3] = {idx[t], idx[t + 1], idx[t + 2]};
            int32_t m[3] = {midpoint(v[0], v[1]), midpoint(v[1], v[2]), midpoint(v[2], v[0])};
            const int32_t splits = (m[0] >= 0) + (m[1] >= 0) + (m[2] >= 0);
            if (splits == 0)
            {
                Emit(next, v[0], v[1], v[2]);
                continue;
            }
            split = true;
            if (splits == 3)
            {
                Emit(next, v[0], m[0], m[2]);
                Emit(next, m[0], v[1], m[1]);
                Emit(next, m[2], m[1], v[2]);
                Emit(next, m[0], m[1], m[2]);
                continue;
            }
            // Turn the triangle and its midpoints together: edge k runs from v[k] to v[k + 1].
            int32_t r = 0;
            // With midpoints (5, 6, -1) the third edge is unsplit, so r is 1: a is v[1], mab is 6
            // and mca is 5, leaving b-c as the whole edge. Turning cyclically keeps the winding.
            if (splits == 1)
                r = m[0] >= 0 ? 0 : m[1] >= 0 ? 1 : 2; // the split edge becomes (a, b)
            else
                r = m[1] < 0 ? 0 : m[2] < 0 ? 1 : 2;   // the unsplit edge becomes (b, c)
            const int32_t a = v[r], b = v[(r + 1) % 3], c = v[(r + 2) % 3];
            const int32_t mab = m[r], mca = m[(r + 2) % 3];
            if (splits == 1)
            {
                Emit(next, a, mab, c);
                Emit(next, mab, b, c);
            }
            else
            {
                Emit(next, a, mab, mca);
                Emit(next, mab, b, c);
                Emit(next, mab, c, mca);
            }
        }
        idx.swap(next);
        if (!split)
            return true;
        if (idx.size() > RefineIndexLimit)
            return false;
    }
    // Only a pass without splits proves that the edges conform, so running out of passes counts as
    // failure.
    return false;
}

// Slices along the run, then across it, then refines what still bends too much. The arrays are
// changed in place and added counts the triangles of all three steps, also when the result is
// false.
bool BridgeKitLayout::TryFollowDeck(const TerrainField* field, const BridgeRun* run, const BridgePiece& piece,
                                    std::vector<double>* positions, std::vector<double>& normals,
                                    std::vector<double>& uvs, std::vector<int32_t>& indices, double deckToleranceM,
                                    double wallToleranceM, int32_t& added)
{
    if (field == nullptr)
        throw ArgumentNullError("field");
    if (run == nullptr)
        throw ArgumentNullError("run");
    if (positions == nullptr)
        throw ArgumentNullError("positions");
    added = 0;
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Two infinite tolerances ask for no conforming, so the piece stays as it is and no deck
    // height is looked up.
    if (positions->size() < 3 || (deckToleranceM == inf && wallToleranceM == inf))
        return true;

    const double step = field->StepM();
    std::vector<double> knots;
    // A run of 12 with a step of 0.5 gives 24 steps and 25 knots, both ends included.
    const int32_t n = RoundedSteps(run->RunM / step);
    for (int32_t i = 0; i <= n; ++i)
        knots.push_back(i * step);
    double minX = inf, maxX = -inf, minZ = inf, maxZ = -inf;
    for (size_t v = 0; v + 2 < positions->size(); v += 3)
    {
        minX = std::min(minX, (*positions)[v]);
        maxX = std::max(maxX, (*positions)[v]);
        minZ = std::min(minZ, (*positions)[v + 2]);
        maxZ = std::max(maxZ, (*positions)[v + 2]);
    }
    const std::vector<double> along = PiecePlanes(piece, &knots, minX, maxX);
    std::vector<double>& pos = *positions;
    // For slicing only finiteness matters: a finite tolerance cuts the edge at each plane, an
    // infinite one keeps it whole. The positions are captured by reference so that vertices added
    // during slicing are seen. Only y is read, so the filter also works while x and z are
    // exchanged.
    const EdgeFilter filter = [&pos, deckToleranceM, wallToleranceM](int32_t lo, int32_t hi, double) {
        const bool deckLevel = pos[3 * U(lo) + 1] >= DeckLevelKy && pos[3 * U(hi) + 1] >= DeckLevelKy;
        return std::isfinite(deckLevel ? deckToleranceM : wallToleranceM);
    };
    added = SliceAtX(positions, &normals, &uvs, &indices, &along, filter);

    std::vector<double> across;
    const int32_t m = RoundedSteps(run->WidthM / step);
    for (int32_t i = 0; i <= m; ++i)
    {
        double kz = (i * step - run->WidthM / 2.0) / run->WidthScale;
        if (piece.Turned())
            kz = -kz;
        if (minZ + OnPlaneM < kz && kz < maxZ - OnPlaneM)
            across.push_back(kz);
    }
    {
        // SliceAtX cuts only along x, so z takes its place within this block. The block must end
        // before refinement, which reads the real x and z.
        const SwappedXZ swapped(pos, normals);
        added += SliceAtX(positions, &normals, &uvs, &indices, &across, filter);
    }
    const auto trianglesBefore = static_cast<int32_t>(indices.size() / 3);
    // The floor keeps a zero or negative tolerance from splitting edges over mere rounding. An
    // infinite one splits nothing, yet each vertex must still have a deck height for success.
    const bool refined =
        RefineDeckEdges(*field, *run, piece, pos, normals, uvs, indices, std::max(1e-6, deckToleranceM));
    added += static_cast<int32_t>(indices.size() / 3) - trianglesBefore;
    return refined;
}

// Maps one vertex and normal of the piece onto the deck. v is reset first, so where the deck
// height or slope is unavailable the caller gets false and a default vertex.
bool BridgeKitLayout::TryPlace(const TerrainField* field, const BridgeRun* run, const BridgePiece& piece, double kx,
                               double ky, double kz, double nx, double ny, double nz, BridgeVertex& v)
{
    if (field == nullptr)
        throw ArgumentNullError("field");
    if (run == nullptr)
        throw ArgumentNullError("run");
    v = BridgeVertex{};
    double along, across, deckY, da, dc;
    RunCoordinates(*run, piece, kx, kz, along, across);
    if (!TryDeckY(*field, *run, along, across, deckY) || !TryDeckGradient(*field, *run, along, across, da, dc))
        return false;
    run->ToLogical(along, across, v.X, v.Z);
    // The piece's height is added to the deck and held at DatumY or above; DeckY keeps the deck
    // height without that limit.
    v.Y = std::max(deckY + ky, DatumY);
    v.Along = along;
    v.DeckY = deckY;
    const double sx = piece.ScaleX > 0.0 ? piece.ScaleX : 1.0;
    const double sw = run->WidthScale > 0.0 ? run->WidthScale : 1.0;
    const double s = piece.Turned() ? -1.0 : 1.0;
    // Normals divide by the scale where positions multiply, and lean against the slope. An upright
    // normal on a deck rising 0.5 per unit along gets nAlong -0.5, about (-0.447, 0.894) once
    // normalised. A turned piece reverses both horizontal parts.
    const double nAlong = s * nx / sx - da * ny;
    const double nAcross = s * nz / sw - dc * ny;
    const double fx = nAlong * run->AxisX + nAcross * run->AcrossX;
    const double fz = nAlong * run->AxisZ + nAcross * run->AcrossZ;
    const double len = std::sqrt(fx * fx + ny * ny + fz * fz);
    if (len > 1e-12)
    {
        v.NX = fx / len;
        v.NY = ny / len;
        v.NZ = fz / len;
    }
    else
    {
        // A vanishing normal has no direction to scale, so straight up stands in for it.
        v.NX = 0.0;
        v.NY = 1.0;
        v.NZ = 0.0;
    }
    return true;
}

} // namespace Duskvane::Presentation
