#pragma once
// A fixed-capacity, vertex-coloured triangle mesh rebuilt from scratch every frame: everything
// flat or small the board draws over the relief, and the effects made of plain shapes. A frame
// is one Begin, any number of shapes, one End, which uploads the filled part of the arrays in
// one go. The batch never grows: a shape that does not fit is dropped whole and counted. The
// headless form holds only the arrays, so that shape output can be inspected without any
// engine object.

#include "Platform/Math/Bounds.h"
#include "Platform/Math/Color.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/MeshTypes.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/SceneRef.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::Platform
{
class Material;
class Mesh;
class MeshRenderer;
class SceneNode;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class OverlayBatch
{
public:
    using Vector3 = Platform::Vector3;
    using Color32 = Platform::Color32;

    // Capacities of the batches the presenter and the views own.
    static constexpr int32_t TableOverlayVertices = 32768;
    static constexpr int32_t TableOverlayIndices = 98304;
    static constexpr int32_t EffectsVertices = 14208;
    static constexpr int32_t EffectsIndices = 16384;
    static constexpr int32_t TopOverlayVertices = 16000;
    static constexpr int32_t TopOverlayIndices = 40000;
    static constexpr int32_t TableTopVertices = 8192;
    static constexpr int32_t TableTopIndices = 24576;
    // Vertex and colour uploads skip index validation, user notification and bounds
    // measurement: the bounds are fixed boxes.
    static constexpr Platform::MeshUploadFlags UploadFlags = Platform::MeshUploadFlags::SkipIndexCheck |
                                                             Platform::MeshUploadFlags::SkipUserNotify |
                                                             Platform::MeshUploadFlags::KeepBounds;

    // --- Construction and life -------------------------------------------------------------------
    // A batch with its dynamic mesh "Duskvane." + name on a node `name` under parent, drawn with
    // the shared material; the renderer starts disabled.
    OverlayBatch(const std::string& name, Platform::SceneNode* parent, Platform::Material* material,
                 int32_t maxVertices, int32_t maxIndices, Platform::Bounds bounds);
    // The headless form: the arrays only.
    OverlayBatch(int32_t maxVertices, int32_t maxIndices);
    ~OverlayBatch();
    OverlayBatch(const OverlayBatch&) = delete;
    OverlayBatch& operator=(const OverlayBatch&) = delete;

    bool Headless() const noexcept { return _mesh == nullptr; }
    // Destroys the mesh and the node.
    void Release();
    // Destroys the mesh only (the node goes with its parent).
    void ReleaseMesh();

    // --- Frame -----------------------------------------------------------------------------------
    void Begin() noexcept;
    void End();
    void SetBounds(Platform::Bounds bounds) noexcept { _bounds = bounds; }
    void ResetBounds() noexcept { _bounds = _builtBounds; }

    // --- Read-only state -------------------------------------------------------------------------
    std::span<const Vector3> Positions() const noexcept { return _positions; }
    std::span<const Color32> Colors() const noexcept { return _colors; }
    std::span<const int32_t> Indices() const noexcept { return _indices; }
    Platform::Mesh* Mesh() const noexcept { return _mesh.get(); }
    Platform::MeshRenderer* Renderer() const noexcept { return _renderer.Get(); }
    Platform::SceneNode* Node() const noexcept { return _node.Get(); }
    int32_t VertexCount() const noexcept { return _vertexCount; }
    int32_t IndexCount() const noexcept { return _indexCount; }
    int32_t Capacity() const noexcept { return static_cast<int32_t>(_positions.size()); }
    int32_t IndexCapacity() const noexcept { return static_cast<int32_t>(_indices.size()); }
    Platform::Bounds Bounds() const noexcept { return _bounds; }
    int32_t DroppedPrimitives() const noexcept { return _droppedPrimitives; }
    void SetDroppedPrimitives(int32_t count) noexcept { _droppedPrimitives = count; }

    // --- Low-level appends -----------------------------------------------------------------------
    // Whether the need fits; otherwise counts one dropped primitive. Reserves nothing.
    bool Reserve(int32_t vertices, int32_t indices) noexcept;
    void Put(int32_t index, Vector3 position, Color32 color) noexcept;
    void Tri(int32_t a, int32_t b, int32_t c) noexcept;

    // --- Primitive shapes (angles in radians from +x towards +z) ----------------------------------
    void Triangle(Vector3 a, Vector3 b, Vector3 c, Color32 color) noexcept;
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color32 color) noexcept;
    void Arc(Vector3 center, float innerRadius, float outerRadius, float startAngle, float sweep, int32_t segments,
             Color32 color) noexcept;
    void Disc(Vector3 center, float radius, int32_t segments, Color32 color) noexcept;
    // A glyph's whole triangles, scaled by size and turned by angle (u along the angle).
    void Icon(std::span<const Platform::Vector2> triangles, Vector3 center, float size, float angle,
              Color32 color) noexcept;
    void Box(Vector3 center, Vector3 halfX, Vector3 halfY, Vector3 halfZ, Color32 color) noexcept;

    // --- Composite shapes (each part reserves for itself) -------------------------------------------
    void Ring(Vector3 center, float innerRadius, float outerRadius, int32_t segments, Color32 color) noexcept;
    void DashedRing(Vector3 center, float innerRadius, float outerRadius, int32_t dashes, float duty, float phase,
                    Color32 color) noexcept;
    void Rect(float x0, float z0, float x1, float z1, float y, Color32 color) noexcept;
    // The stroke lies inside the rectangle.
    void RectOutline(float x0, float z0, float x1, float z1, float y, float width, Color32 color) noexcept;
    void CornerBrackets(float x0, float z0, float x1, float z1, float y, float width, float arm,
                        Color32 color) noexcept;
    // A flat strip at a's height with square ends.
    void Line(Vector3 a, Vector3 b, float width, Color32 color) noexcept;
    // An upright square post standing on bottom.
    void Stem(Vector3 bottom, float height, float halfWidth, Color32 color) noexcept;
    // A square-section box from a to b.
    void Beam(Vector3 a, Vector3 b, float width, Color32 color) noexcept;
    // The outline of an equilateral triangle with rounded corners, one corner towards +z.
    void RoundedTriangleStroke(Vector3 center, float inradius, float fillet, float width, Color32 color) noexcept;

private:
    std::vector<Vector3> _positions;
    std::vector<Color32> _colors;
    std::vector<int32_t> _indices;
    std::unique_ptr<Platform::Mesh> _mesh;
    Platform::SceneRef<Platform::MeshRenderer> _renderer;
    Platform::Bounds _builtBounds;
    Platform::Bounds _bounds;
    int32_t _vertexCount = 0;
    int32_t _indexCount = 0;
    Platform::SceneRef<Platform::SceneNode> _node;
    int32_t _droppedPrimitives = 0;
};

} // namespace Duskvane::Presentation
