#pragma once
// Cuts a triangle mesh lying in the x-z plane, with per-vertex attributes, along a grid of x
// lines and z lines into one welded triangle list per grid cell, so that each cell can be drawn
// and culled on its own. New vertices on the lines interpolate the attributes exactly; a vertex
// is shared by every triangle of its cell, and both triangles of a shared edge cut it at the
// same point.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Duskvane::View
{

class ViewSeaCells
{
public:
    ViewSeaCells() = delete;

    // What a cell vertex is: a source vertex, the cut of a source edge by a grid line, or a
    // grid corner.
    struct Key
    {
        static constexpr int KindOriginal = 0; // A = source vertex
        static constexpr int KindCut = 1;      // source edge A-B (A < B) cut by line D of axis C
        static constexpr int KindCorner = 2;   // x line A crossing z line B

        int Kind = KindOriginal;
        int A = 0;
        int B = 0;
        int C = 0;
        int D = 0;

        static constexpr Key Original(int a) noexcept { return {KindOriginal, a, 0, 0, 0}; }
        static constexpr Key Cut(int a, int b, int axis, int line) noexcept { return {KindCut, a, b, axis, line}; }
        static constexpr Key Corner(int xLine, int zLine) noexcept { return {KindCorner, xLine, zLine, 0, 0}; }

        friend constexpr bool operator==(const Key&, const Key&) noexcept = default;
        // ((((Kind x 397) ^ A) x 397 ^ B) x 397 ^ C) x 397 ^ D, wrapping.
        int32_t GetHashCode() const noexcept;
    };

    struct KeyHash
    {
        std::size_t operator()(const Key& key) const noexcept { return static_cast<uint32_t>(key.GetHashCode()); }
    };

    // What the polygon edge leaving a vertex lies on: a source edge or a grid line.
    struct Carrier
    {
        bool IsLine = false;
        int A = 0; // the smaller vertex of the edge, or the line index
        int B = 0; // the larger vertex of the edge, or the line's axis (0 x, 1 z)

        static constexpr Carrier Edge(int u, int w) noexcept { return {false, u < w ? u : w, u < w ? w : u}; }
        static constexpr Carrier OnLine(int axis, int line) noexcept { return {true, line, axis}; }
    };

    // One vertex of a polygon being clipped.
    struct PV
    {
        double X = 0.0;
        double Z = 0.0;
        ViewSeaCells::Key Key;
        Carrier Out; // the edge from this vertex to the next
    };

    // The input arrays.
    struct Source
    {
        const std::vector<double>* X = nullptr;
        const std::vector<double>* Z = nullptr;
        const std::vector<float>* Attributes = nullptr;
        int Stride = 0;
    };

    // One output cell, between x lines Ix and Ix + 1 and z lines Iz and Iz + 1.
    struct Cell
    {
        int Ix = 0;
        int Iz = 0;
        int Stride = 0;
        std::vector<double> X;
        std::vector<double> Z;
        std::vector<float> Attributes;   // Stride per vertex
        std::vector<int> Source;         // source vertex index, or -1 for a made vertex
        std::vector<int> Triangles;      // three per triangle
        std::unordered_map<ViewSeaCells::Key, int, KeyHash> Index;

        int VertexCount() const noexcept { return static_cast<int>(X.size()); }
        int TriangleCount() const noexcept { return static_cast<int>(Triangles.size() / 3); }
    };

    // The cells that received at least one triangle, z row by z row, x increasing within a row.
    // Raises ArgumentNullError for an absent x, z, attributes or triangles; ArgumentError with
    // "at least two x lines" / "at least two z lines" (xLines / zLines), "attributes too short"
    // (attributes), "x lines must increase" / "z lines must increase"; and
    // ArgumentOutOfRangeError naming "triangles" for an index outside the vertex arrays.
    static std::vector<Cell> Split(const std::vector<double>* x, const std::vector<double>* z,
                                   const std::vector<float>* attributes, int stride, const std::vector<int>* triangles,
                                   const std::vector<double>* xLines, const std::vector<double>* zLines);

    // --- Steps of the cut -------------------------------------------------------------------
    // The first cell whose upper line exceeds the value, else the last cell.
    static int FirstCell(const std::vector<double>& lines, double value) noexcept;
    // The last cell whose lower line lies below the value, else -1.
    static int LastCell(const std::vector<double>& lines, double value) noexcept;
    // One axis-aligned half plane (Sutherland-Hodgman, keeping what each edge lies on).
    static void ClipTo(const std::vector<PV>& in, std::vector<PV>& out, int axis, int line, double value, bool lower,
                       const Source& source, const std::vector<double>& xLines, const std::vector<double>& zLines);
    // Where the edge a carrier names meets a clip line.
    static PV Cross(const Carrier& carrier, int axis, int line, double value, const Source& source,
                    const std::vector<double>& xLines, const std::vector<double>& zLines) noexcept;
    static bool Inside(const PV& p, int axis, double value, bool lower) noexcept;
    // Removes every vertex equal in X and Z to its cyclic predecessor.
    static void DropRepeats(std::vector<PV>& polygon);
    // Fan-triangulates the polygon into the cell, skipping zero-area triangles.
    static void Emit(const std::vector<PV>& polygon, Cell& cell, const Source& source, int a, int b, int c);
    // The cell vertex of a polygon vertex, made and interpolated on first use.
    static int VertexOf(const PV& p, Cell& cell, const Source& source, int a, int b, int c);
};

} // namespace Duskvane::View
