#pragma once
// The fixed-capacity geometry buffer that the radar and the desk map redraw their marks, view
// rectangle and pings into every frame: flat coloured polygons, rectangles, rectangle outlines
// and rings in one horizontal plane, written as 24-byte vertices and 16-bit indices straight
// into a dynamic mesh. A shape that does not fit is dropped whole and counted, never
// half-written; an optional clip rectangle cuts polygons and rings at the window's edge.
// Drawing reuses the same arrays and mesh every frame and allocates nothing.

#include "Platform/Math/Bounds.h"
#include "Platform/Math/Color.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Render/MeshTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::Platform
{
class Mesh;
}

namespace Duskvane::UI
{

// One overlay vertex, laid out as the mesh's single vertex stream.
struct RadarVertex
{
    Platform::Vector3 Position;
    Platform::Color32 Color;
    // Always (0, 0) in the overlay.
    Platform::Vector2 Uv;
};

static_assert(sizeof(RadarVertex) == 24 && offsetof(RadarVertex, Color) == 12 && offsetof(RadarVertex, Uv) == 16,
              "the overlay mesh's vertex stream is 24 bytes: position, colour, uv");

class RadarOverlay
{
public:
    enum class ClipState : uint8_t
    {
        Inside = 0,
        Partial = 1,
        Outside = 2,
    };

    static constexpr int32_t DefaultMaxVertices = 12000;
    static constexpr int32_t DefaultMaxIndices = 36000;
    // Polygons with more sides are never clipped; the scratch polygons hold this many plus the
    // four corners the window's sides can add.
    static constexpr int32_t MaxClippedSides = 32;
    static constexpr int32_t ScratchPoints = MaxClippedSides + 4;
    // Uploads skip index validation, bone-bounds reset, user notification and bounds
    // recalculation: the buffer only ever stores indices of its own vertices.
    static constexpr Platform::MeshUploadFlags UploadFlags =
        Platform::MeshUploadFlags::SkipIndexCheck | Platform::MeshUploadFlags::SkipBoneBounds |
        Platform::MeshUploadFlags::SkipUserNotify | Platform::MeshUploadFlags::KeepBounds;
    static constexpr std::array<Platform::VertexAttributeLayout, 3> s_layout = {{
        {Platform::VertexChannel::Position, Platform::VertexComponentFormat::Float32, 3, 0},
        {Platform::VertexChannel::Color, Platform::VertexComponentFormat::UNorm8, 4, 0},
        {Platform::VertexChannel::TexCoord0, Platform::VertexComponentFormat::Float32, 2, 0},
    }};

    // Vertex capacity clamped to 64..65535 (16-bit indices), index capacity at least 192.
    explicit RadarOverlay(int32_t maxVertices = DefaultMaxVertices, int32_t maxIndices = DefaultMaxIndices);

    // --- Frame ---------------------------------------------------------------------------------
    // Clip off, counts and Skipped back to 0.
    void Clear() noexcept;
    // True when that many more vertices and indices fit; otherwise Skipped + 1 and false.
    bool Reserve(int64_t vertices, int64_t indices) noexcept;
    // Appends (x, Y, z) and answers its index; -1, writing nothing, when the vertices are full.
    int32_t Vertex(float x, float z, Platform::Color32 colour) noexcept;
    // Appends a triangle; nothing when the indices are full or a corner names no stored vertex.
    void Tri(int32_t a, int32_t b, int32_t c) noexcept;

    // --- Clip rectangle ------------------------------------------------------------------------
    // Any NaN coordinate turns the clip off; otherwise the corners are ordered per axis.
    void SetClip(float x0, float z0, float x1, float z1) noexcept;
    void ClearClip() noexcept { _clip = false; }
    bool HasClip() const noexcept { return _clip; }

    // --- Shapes (angles in radians, from +x towards +z) -------------------------------------
    void Polygon(float cx, float cz, float radius, int32_t sides, float startAngle, Platform::Color32 colour) noexcept;
    void Rect(float cx, float cz, float width, float depth, Platform::Color32 colour) noexcept;
    void RectMinMax(float x0, float z0, float x1, float z1, Platform::Color32 colour) noexcept;
    // A band of the given width centred on the rectangle's edge.
    void RectOutline(float x0, float z0, float x1, float z1, float width, Platform::Color32 colour) noexcept;
    void Ring(float cx, float cz, float innerRadius, float outerRadius, int32_t segments,
              Platform::Color32 colour) noexcept;

    // --- Clipping --------------------------------------------------------------------------------
    // Where the square cx +- r, cz +- r lies against the clip rectangle.
    ClipState Classify(float cx, float cz, float radius) const noexcept;
    // Clips the first n points of a polygon against one edge (0: x >= value, 1: x <= value,
    // 2: z >= value, 3: z <= value) into the output, as far as it has room; answers the
    // number of points written.
    static int32_t ClipEdge(std::span<const float> inX, std::span<const float> inZ, int32_t n, std::span<float> outX,
                            std::span<float> outZ, int32_t edge, float value) noexcept;
    // A NaN coordinate is outside every edge.
    static bool InsideEdge(float x, float z, int32_t edge, float value) noexcept;

    // --- Mesh ------------------------------------------------------------------------------------
    // A dynamic mesh with room for the whole buffer in s_layout and 16-bit indices, one empty
    // triangle sub-mesh and the given bounds.
    std::unique_ptr<Platform::Mesh> CreateMesh(std::string name, const Platform::Bounds& bounds) const;
    // Copies the used vertices and indices into the mesh and points its sub-mesh at them;
    // nothing for a missing mesh.
    void Upload(Platform::Mesh* mesh, const Platform::Bounds& bounds) const;

    // --- Storage and counts ------------------------------------------------------------------
    // Their lengths are the capacities.
    std::vector<RadarVertex> Vertices;
    std::vector<uint16_t> Indices;
    int32_t VertexCount = 0;
    int32_t IndexCount = 0;
    // Shapes dropped for lack of room since the last Clear.
    int32_t Skipped = 0;
    // Height given to every vertex.
    float Y = 0.0f;

private:
    // Clips scratch polygon A (n points) by the window and fans what is left into the buffer.
    void EmitClipped(int32_t n, Platform::Color32 colour) noexcept;
    // Puts a point of the circle around (cx, cz) into scratch polygon A.
    void ScratchPoint(int32_t i, float cx, float cz, float radius, float angle) noexcept;

    bool _clip = false;
    float _clipX0 = 0.0f;
    float _clipZ0 = 0.0f;
    float _clipX1 = 0.0f;
    float _clipZ1 = 0.0f;
    // Two scratch polygons for clipping, used in turn.
    std::array<float, ScratchPoints> _ax{};
    std::array<float, ScratchPoints> _az{};
    std::array<float, ScratchPoints> _bx{};
    std::array<float, ScratchPoints> _bz{};
};

} // namespace Duskvane::UI
