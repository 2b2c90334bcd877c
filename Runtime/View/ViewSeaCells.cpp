/*
 * Clips each triangle afresh against the rectangle of each cell in its bounding range and gathers
 * the pieces cell by cell. Split drives the work: FirstCell and LastCell give the range, ClipTo
 * trims a polygon by one line at a time, DropRepeats tidies it, and Emit fans it into triangles
 * through VertexOf. A polygon vertex carries a Key, by which VertexOf welds, and a Carrier, from
 * which Cross computes a cut out of source data instead of already clipped points. These steps
 * rely on the checks of lines and indices that Split makes first.
 */
#include "View/ViewSeaCells.h"

#include "Contracts/Errors.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Duskvane::View
{
namespace
{

// A triangle clipped by four lines has at most seven vertices.
constexpr size_t PolygonCapacity = 16;

double Coordinate(const ViewSeaCells::Source& source, int vertex, int axis) noexcept
{
    return axis == 0 ? (*source.X)[static_cast<size_t>(vertex)] : (*source.Z)[static_cast<size_t>(vertex)];
}

// Attributes are interleaved by vertex: with a stride of 4, slot 1 of vertex 2 is element 9.
// Widened to double so that interpolation rounds to float only once, on storing.
double Attribute(const ViewSeaCells::Source& source, int vertex, int slot) noexcept
{
    return static_cast<double>(
        (*source.Attributes)[static_cast<size_t>(vertex) * static_cast<size_t>(source.Stride) + static_cast<size_t>(slot)]);
}

// The negated comparison refuses equal neighbours and NaN as well as falling ones. Equal lines
// would make a cell of no width, and the cell searches need the order.
void RequireIncreasing(const std::vector<double>& lines, const char* message, const char* param)
{
    for (size_t i = 0; i + 1 < lines.size(); ++i)
    {
        if (!(lines[i] < lines[i + 1]))
        {
            throw ArgumentError(message, param);
        }
    }
}

} // namespace

// Unsigned arithmetic makes the overflow wrap, where signed overflow would be undefined.
// Original(5) runs 0, 5, 1985, 788045 and ends at 312853865.
int32_t ViewSeaCells::Key::GetHashCode() const noexcept
{
    uint32_t hash = static_cast<uint32_t>(Kind);
    hash = (hash * 397u) ^ static_cast<uint32_t>(A);
    hash = (hash * 397u) ^ static_cast<uint32_t>(B);
    hash = (hash * 397u) ^ static_cast<uint32_t>(C);
    hash = (hash * 397u) ^ static_cast<uint32_t>(D);
    return static_cast<int32_t>(hash);
}

std::vector<ViewSeaCells::Cell> ViewSeaCells::Split(const std::vector<double>* x, const std::vector<double>* z,
                                                    const std::vector<float>* attributes, int stride,
                                                    const std::vector<int>* triangles,
                                                    const std::vector<double>* xLines,
                                                    const std::vector<double>* zLines)
{
    if (x == nullptr)
    {
        throw ArgumentNullError("x");
    }
    if (z == nullptr)
    {
        throw ArgumentNullError("z");
    }
    if (attributes == nullptr)
    {
        throw ArgumentNullError("attributes");
    }
    if (triangles == nullptr)
    {
        throw ArgumentNullError("triangles");
    }
    if (xLines == nullptr || xLines->size() < 2)
    {
        throw ArgumentError("at least two x lines", "xLines");
    }
    if (zLines == nullptr || zLines->size() < 2)
    {
        throw ArgumentError("at least two z lines", "zLines");
    }
    // The sign test must come first, since a negative stride would turn into a huge size_t in the
    // product. A stride of 0 accepts an empty attribute array and yields vertices with positions
    // only.
    if (stride < 0 || attributes->size() < static_cast<size_t>(stride) * x->size())
    {
        throw ArgumentError("attributes too short", "attributes");
    }
    RequireIncreasing(*xLines, "x lines must increase", "xLines");
    RequireIncreasing(*zLines, "z lines must increase", "zLines");
    // An index past the vertex arrays would read outside them.
    const size_t wholeIndices = triangles->size() - triangles->size() % 3;
    // x and z may differ in length; only vertices present in both can be used. One or two indices
    // left over after the last whole triangle are neither checked nor drawn.
    const size_t vertexCount = std::min(x->size(), z->size());
    for (size_t i = 0; i < wholeIndices; ++i)
    {
        const int index = (*triangles)[i];
        if (index < 0 || static_cast<size_t>(index) >= vertexCount)
        {
            throw ArgumentOutOfRangeError("triangles", "triangle index outside the vertex arrays");
        }
    }

    const Source source{x, z, attributes, stride};
    const int cellsX = static_cast<int>(xLines->size()) - 1;
    const int cellsZ = static_cast<int>(zLines->size()) - 1;
    // One slot per grid cell, row by row in z: with three cells in x, cell (2, 1) is slot 5. A
    // slot stays null until a polygon reaches it, so untouched cells cost one pointer, and walking
    // the slots at the end gives the output order.
    std::vector<std::unique_ptr<Cell>> slots(static_cast<size_t>(cellsX) * static_cast<size_t>(cellsZ));
    std::vector<PV> polygon;
    std::vector<PV> scratch;
    polygon.reserve(PolygonCapacity);
    scratch.reserve(PolygonCapacity);

    for (size_t t = 0; t < wholeIndices; t += 3)
    {
        const int a = (*triangles)[t];
        const int b = (*triangles)[t + 1];
        const int c = (*triangles)[t + 2];
        const double xa = (*x)[static_cast<size_t>(a)];
        const double xb = (*x)[static_cast<size_t>(b)];
        const double xc = (*x)[static_cast<size_t>(c)];
        const double za = (*z)[static_cast<size_t>(a)];
        const double zb = (*z)[static_cast<size_t>(b)];
        const double zc = (*z)[static_cast<size_t>(c)];
        const double minX = std::min({xa, xb, xc});
        const double maxX = std::max({xa, xb, xc});
        const double minZ = std::min({za, zb, zc});
        const double maxZ = std::max({za, zb, zc});
        // A range may come out empty, with last below first, and then the loops do nothing: this
        // happens for a triangle wholly below the first line. One wholly above the last line still
        // visits the last cell, where the clip by its upper line leaves nothing to draw.
        const int firstX = FirstCell(*xLines, minX);
        const int lastX = LastCell(*xLines, maxX);
        const int firstZ = FirstCell(*zLines, minZ);
        const int lastZ = LastCell(*zLines, maxZ);

        for (int iz = firstZ; iz <= lastZ; ++iz)
        {
            for (int ix = firstX; ix <= lastX; ++ix)
            {
                // Clipping consumed the polygon of the previous cell, so each cell starts again
                // from the whole triangle. Every carrier must name the edge to the next vertex
                // pushed, the last one leading back to a.
                polygon.clear();
                polygon.push_back({xa, za, Key::Original(a), Carrier::Edge(a, b)});
                polygon.push_back({xb, zb, Key::Original(b), Carrier::Edge(b, c)});
                polygon.push_back({xc, zc, Key::Original(c), Carrier::Edge(c, a)});

                // ClipTo cannot work in place, so it writes to scratch and the swap makes that the
                // current polygon. Both buffers keep their storage from cell to cell. Once two or
                // fewer vertices remain, further clips are skipped.
                const auto clip = [&](int axis, int line, double value, bool lower) {
                    if (polygon.size() <= 2)
                    {
                        return;
                    }
                    ClipTo(polygon, scratch, axis, line, value, lower, source, *xLines, *zLines);
                    polygon.swap(scratch);
                };
                const double lowX = (*xLines)[static_cast<size_t>(ix)];
                const double highX = (*xLines)[static_cast<size_t>(ix) + 1];
                const double lowZ = (*zLines)[static_cast<size_t>(iz)];
                const double highZ = (*zLines)[static_cast<size_t>(iz) + 1];
                // A line is applied only if the triangle reaches past it, so a triangle inside one
                // cell keeps its three original vertices. The x clips come before the z clips; an
                // edge already lying on an x line can therefore meet a z line, which Cross turns
                // into a grid corner.
                if (lowX > minX)
                {
                    clip(0, ix, lowX, true);
                }
                if (highX < maxX)
                {
                    clip(0, ix + 1, highX, false);
                }
                if (lowZ > minZ)
                {
                    clip(1, iz, lowZ, true);
                }
                if (highZ < maxZ)
                {
                    clip(1, iz + 1, highZ, false);
                }
                // A vertex exactly on a clip line counts as inside, and its edge to an outside
                // neighbour then adds a crossing at the same spot. Such doubles go before the size
                // test and the fan.
                DropRepeats(polygon);
                if (polygon.size() <= 2)
                {
                    continue;
                }
                std::unique_ptr<Cell>& slot = slots[static_cast<size_t>(iz) * static_cast<size_t>(cellsX) +
                                                    static_cast<size_t>(ix)];
                // Made only now, when a polygon has survived, and shared by later triangles that
                // reach the same cell.
                if (!slot)
                {
                    slot = std::make_unique<Cell>();
                    slot->Ix = ix;
                    slot->Iz = iz;
                    slot->Stride = stride;
                }
                Emit(polygon, *slot, source, a, b, c);
            }
        }
    }

    std::vector<Cell> cells;
    for (std::unique_ptr<Cell>& slot : slots)
    {
        // A cell can hold vertices yet no triangles when every piece that reached it had zero
        // area; such cells are left out.
        if (slot && !slot->Triangles.empty())
        {
            cells.push_back(std::move(*slot));
        }
    }
    return cells;
}

int ViewSeaCells::FirstCell(const std::vector<double>& lines, double value) noexcept
{
    const int cells = static_cast<int>(lines.size()) - 1;
    for (int i = 0; i < cells; ++i)
    {
        if (value < lines[static_cast<size_t>(i) + 1])
        {
            return i;
        }
    }
    return cells - 1;
}

int ViewSeaCells::LastCell(const std::vector<double>& lines, double value) noexcept
{
    const int cells = static_cast<int>(lines.size()) - 1;
    for (int i = cells - 1; i >= 0; --i)
    {
        if (value > lines[static_cast<size_t>(i)])
        {
            return i;
        }
    }
    return -1;
}

// Both comparisons include the line itself, so the cells on either side of a line each keep a
// vertex lying on it.
bool ViewSeaCells::Inside(const PV& p, int axis, double value, bool lower) noexcept
{
    const double coordinate = axis == 0 ? p.X : p.Z;
    return lower ? coordinate >= value : coordinate <= value;
}

// Walks the edges in order, keeping inside vertices and adding a crossing where an edge changes
// sides, so the winding is preserved. The in and out vectors must be different objects, because
// out is emptied first. The value must be the coordinate of the given line on that axis, since
// keys record the index and positions the value.
void ViewSeaCells::ClipTo(const std::vector<PV>& in, std::vector<PV>& out, int axis, int line, double value,
                          bool lower, const Source& source, const std::vector<double>& xLines,
                          const std::vector<double>& zLines)
{
    out.clear();
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i)
    {
        const PV& cur = in[i];
        const PV& nxt = in[(i + 1) % n];
        const bool curIn = Inside(cur, axis, value, lower);
        const bool nxtIn = Inside(nxt, axis, value, lower);
        if (curIn)
        {
            out.push_back(cur);
        }
        if (curIn != nxtIn)
        {
            PV crossing = Cross(cur.Out, axis, line, value, source, xLines, zLines);
            // Leaving, the boundary runs on along the clip line; entering, along cur's edge.
            crossing.Out = curIn ? Carrier::OnLine(axis, line) : cur.Out;
            out.push_back(crossing);
        }
    }
}

// Source edges are cut from their original end points, smaller index first, not from the clipped
// polygon. Both triangles of a shared edge thus do the same arithmetic and get identical doubles,
// whichever way they run along it.
ViewSeaCells::PV ViewSeaCells::Cross(const Carrier& carrier, int axis, int line, double value, const Source& source,
                                     const std::vector<double>& xLines, const std::vector<double>& zLines) noexcept
{
    PV p;
    if (carrier.IsLine)
    {
        // The edge runs along a line of the other axis: the crossing is a grid corner.
        const int xIndex = axis == 1 ? carrier.A : line;
        const int zIndex = axis == 1 ? line : carrier.A;
        p.X = xLines[static_cast<size_t>(xIndex)];
        p.Z = zLines[static_cast<size_t>(zIndex)];
        p.Key = Key::Corner(xIndex, zIndex);
        return p;
    }
    const int other = 1 - axis;
    const double uA = Coordinate(source, carrier.A, axis);
    const double uB = Coordinate(source, carrier.B, axis);
    // The ends differ on this axis, because only an edge with one end on each side of the line
    // gets here. An edge from 2 to 10 cut at 4 gives t = 0.25; if the other coordinate runs from 0
    // to 8, the cut lies at 2.
    const double t = (value - uA) / (uB - uA);
    const double oA = Coordinate(source, carrier.A, other);
    const double oB = Coordinate(source, carrier.B, other);
    const double o = oA + (oB - oA) * t;
    // The clipped coordinate is set to the line's value itself, not interpolated, so later Inside
    // tests and neighbouring cells see it exactly on the line.
    p.X = axis == 0 ? value : o;
    p.Z = axis == 0 ? o : value;
    p.Key = Key::Cut(carrier.A, carrier.B, axis, line);
    return p;
}

// The first vertex is compared with the last, so a repeat across the seam goes too: Q, R, Q
// becomes R, Q. If all points coincide, nothing is left.
void ViewSeaCells::DropRepeats(std::vector<PV>& polygon)
{
    const size_t n = polygon.size();
    if (n == 0)
    {
        return;
    }
    // Every vertex is judged against its predecessor in the polygon as it came in.
    const PV last = polygon[n - 1];
    size_t kept = 0;
    PV previous = last;
    for (size_t i = 0; i < n; ++i)
    {
        const PV current = polygon[i];
        if (!(current.X == previous.X && current.Z == previous.Z))
        {
            // Compacts in place; kept never passes i, so no unread vertex is overwritten.
            polygon[kept++] = current;
        }
        previous = current;
    }
    polygon.resize(kept);
}

// Needs at least three vertices, which Split ensures. The fan from vertex 0 suits the convex
// pieces that clipping a triangle yields: five vertices give up to three triangles, all in the
// polygon's winding.
void ViewSeaCells::Emit(const std::vector<PV>& polygon, Cell& cell, const Source& source, int a, int b, int c)
{
    const int v0 = VertexOf(polygon[0], cell, source, a, b, c);
    int previous = VertexOf(polygon[1], cell, source, a, b, c);
    const double x0 = polygon[0].X;
    const double z0 = polygon[0].Z;
    for (size_t i = 2; i < polygon.size(); ++i)
    {
        const int current = VertexOf(polygon[i], cell, source, a, b, c);
        // Twice the signed area. Only an exact zero is skipped, so thin slivers stay, and previous
        // still advances past a skipped triangle to keep the fan joined.
        const double area = (polygon[i - 1].X - x0) * (polygon[i].Z - z0) - (polygon[i - 1].Z - z0) * (polygon[i].X - x0);
        if (area != 0.0)
        {
            cell.Triangles.push_back(v0);
            cell.Triangles.push_back(previous);
            cell.Triangles.push_back(current);
        }
        previous = current;
    }
}

// Welding goes by key, not by position, and within one cell; neighbouring cells hold their own
// copies of the vertices on their common line. The corners a, b, c matter only for a grid corner,
// whose attributes come from the first triangle to reach it in this cell.
int ViewSeaCells::VertexOf(const PV& p, Cell& cell, const Source& source, int a, int b, int c)
{
    const auto found = cell.Index.find(p.Key);
    if (found != cell.Index.end())
    {
        return found->second;
    }
    // Taken before the pushes, while the count still equals the index of the new vertex.
    const int index = cell.VertexCount();
    cell.Index.emplace(p.Key, index);
    cell.X.push_back(p.X);
    cell.Z.push_back(p.Z);
    const int stride = source.Stride;
    switch (p.Key.Kind)
    {
    case Key::KindOriginal:
        for (int s = 0; s < stride; ++s)
        {
            cell.Attributes.push_back(static_cast<float>(Attribute(source, p.Key.A, s)));
        }
        cell.Source.push_back(p.Key.A);
        break;
    case Key::KindCut:
    {
        // Recovers t from the coordinate on the cutting axis, which holds the line's exact value.
        // With t = 0.25, attributes 100 and 200 give 125.
        const double u = p.Key.C == 0 ? p.X : p.Z;
        const double uA = Coordinate(source, p.Key.A, p.Key.C);
        const double uB = Coordinate(source, p.Key.B, p.Key.C);
        const double t = (u - uA) / (uB - uA);
        for (int s = 0; s < stride; ++s)
        {
            const double attrA = Attribute(source, p.Key.A, s);
            const double attrB = Attribute(source, p.Key.B, s);
            cell.Attributes.push_back(static_cast<float>(attrA + t * (attrB - attrA)));
        }
        cell.Source.push_back(-1);
        break;
    }
    default:
    {
        // A grid corner inside the source triangle: barycentric weights in the x-z plane.
        const double xa = Coordinate(source, a, 0);
        const double za = Coordinate(source, a, 1);
        const double xb = Coordinate(source, b, 0);
        const double zb = Coordinate(source, b, 1);
        const double xc = Coordinate(source, c, 0);
        const double zc = Coordinate(source, c, 1);
        // d is twice the signed area, so the weights hold for either winding. For (0, 0), (10, 0),
        // (0, 10) and the corner (2, 3), d is 100 and the weights are 0.5, 0.2 and 0.3.
        const double d = (xa - xc) * (zb - zc) + (xc - xb) * (za - zc);
        const double wa = ((zb - zc) * (p.X - xc) + (xc - xb) * (p.Z - zc)) / d;
        const double wb = ((zc - za) * (p.X - xc) + (xa - xc) * (p.Z - zc)) / d;
        const double wc = 1.0 - wa - wb;
        for (int s = 0; s < stride; ++s)
        {
            cell.Attributes.push_back(static_cast<float>(wa * Attribute(source, a, s) + wb * Attribute(source, b, s) +
                                                         wc * Attribute(source, c, s)));
        }
        cell.Source.push_back(-1);
        break;
    }
    }
    return index;
}

} // namespace Duskvane::View
