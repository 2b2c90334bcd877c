#pragma once
// A radial fill: a ring or disc that grows clockwise (seen from above) from twelve o'clock,
// the +z direction away from the player, as a value runs from 0 to 1. It is a small dynamic
// mesh of concentric rows swept over the covered angle; only its positions are rewritten when
// the shown value changes visibly, and it hides itself at or below 0.0005. The cooldowns of
// deck keys, the badges of cameo keys, the HUD's relay fill and the fills of rail keys are
// rings. The owner destroys it when its view is torn down.

#include "Platform/Math/Vector3.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Scene/SceneRef.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::Platform
{
class Material;
class MeshRenderer;
class SceneNode;
} // namespace Duskvane::Platform

namespace Duskvane::UI
{

class ProgressRing
{
public:
    static constexpr int32_t MinSegments = 8;
    // Changes smaller than this are not drawn, and a value at or below it hides the ring.
    static constexpr float Threshold = 0.0005f;

    // --- Construction (the ring starts hidden) ------------------------------------------------
    // Two rows; an inner radius of 0 makes a disc.
    ProgressRing(std::string name, Platform::SceneNode* parent, float innerRadius, float outerRadius,
                 int32_t segments, Platform::Material* material);
    // Any number of rows, innermost first, with us[j] the texture u of row j (glow rings fade
    // across their width). An empty radii list is an ArgumentError "radii".
    ProgressRing(std::string name, Platform::SceneNode* parent, std::span<const float> radii,
                 std::span<const float> us, int32_t segments, Platform::Material* material);
    ProgressRing(const ProgressRing&) = delete;
    ProgressRing& operator=(const ProgressRing&) = delete;

    // --- Scene ----------------------------------------------------------------------------------
    // The ring's own child object, for placing it; null once destroyed.
    Platform::SceneNode* Transform() const noexcept { return _transform.Get(); }
    // Disabled while the ring is hidden, and for good without a material.
    Platform::MeshRenderer* Renderer() const noexcept { return _renderer.Get(); }

    // --- Progress ---------------------------------------------------------------------------------
    // Clamped to 0..1, NaN as 0.
    void SetProgress(float progress01);
    // The value shown, 0 before the first SetProgress.
    float Progress() const noexcept { return _shown < 0.0f ? 0.0f : _shown; }

    // Destroys the mesh and, with includeObject, the ring's object when it still exists.
    void Destroy(bool includeObject);

    // --- Geometry ---------------------------------------------------------------------------------
    // Positions of stations 0..segments over the angle covered by progress, vertex (i, j) of row j
    // at index i x rows + j; nothing when segments < 0 or the array is too small.
    static void Fill(std::span<Platform::Vector3> vertices, int32_t segments, std::span<const float> radii,
                     float progress) noexcept;
    static void Fill(std::span<Platform::Vector3> vertices, int32_t segments, float inner, float outer,
                     float progress) noexcept;
    // segments x (rows - 1) x 6 indices joining the rows; nothing when the array is too small.
    static void WriteTriangles(std::span<int32_t> triangles, int32_t segments, int32_t rows) noexcept;
    static void WriteTriangles(std::span<int32_t> triangles, int32_t segments) noexcept
    {
        WriteTriangles(triangles, segments, 2);
    }

private:
    Platform::SceneRef<Platform::SceneNode> _transform;
    Platform::SceneRef<Platform::MeshRenderer> _renderer;
    std::unique_ptr<Platform::Mesh> _mesh;
    std::vector<Platform::Vector3> _vertices;
    int32_t _segments = MinSegments;
    std::vector<float> _radii;
    float _shown = -1.0f;
};

} // namespace Duskvane::UI
