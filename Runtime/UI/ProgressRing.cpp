/*
 * Builds a flat ring mesh once and afterwards moves only its vertices to show a value. The
 * constructor fixes normals, texture coordinates and triangles and creates the scene object that
 * carries the mesh. SetProgress then spreads the same stations over the covered angle through Fill
 * and uploads the new positions. Fill and WriteTriangles must agree on one numbering, station
 * times rows plus row, or the triangles join the wrong points.
 */
#include "UI/ProgressRing.h"

#include "Contracts/Errors.h"
#include "Platform/Math/Bounds.h"
#include "Platform/Math/MathFunctions.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/SceneNode.h"
#include "UI/UiObjects.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Duskvane::UI
{
namespace
{

// An arc of n segments has n + 1 stations: the last is stored apart from the first because the two
// coincide only on a full ring. A negative count must be ruled out before the call, since the cast
// would turn it into a huge size.
constexpr std::size_t VertexCount(int32_t segments, std::size_t rows) noexcept
{
    return static_cast<std::size_t>(segments + 1) * rows;
}

} // namespace

ProgressRing::ProgressRing(std::string name, Platform::SceneNode* parent, float innerRadius,
                           float outerRadius, int32_t segments, Platform::Material* material)
    : ProgressRing(std::move(name), parent, std::array{innerRadius, outerRadius}, std::array{0.0f, 0.0f},
                   segments, material)
{
}

ProgressRing::ProgressRing(std::string name, Platform::SceneNode* parent, std::span<const float> radii,
                           std::span<const float> us, int32_t segments, Platform::Material* material)
    : _segments(std::max(segments, MinSegments)), _radii(radii.begin(), radii.end())
{
    if (_radii.empty())
    {
        throw ArgumentError("A ring needs at least one radius.", "radii");
    }
    const std::size_t rows = _radii.size();
    const std::size_t count = VertexCount(_segments, rows);
    _vertices.resize(count);
    const std::vector<Platform::Vector3> normals(count, Platform::Vector3::Up());
    std::vector<Platform::Vector2> uvs(count);
    // The remainder gives the row, as vertices are stored station by station. A row without an
    // entry in us takes 0.
    for (std::size_t k = 0; k < count; ++k)
    {
        const std::size_t row = k % rows;
        uvs[k] = {row < us.size() ? us[row] : 0.0f, 0.5f};
    }
    Fill(_vertices, _segments, _radii, 1.0f);
    std::vector<int32_t> triangles(static_cast<std::size_t>(_segments) * (rows - 1) * 6);
    WriteTriangles(triangles, _segments, static_cast<int32_t>(rows));

    _mesh = std::make_unique<Platform::Mesh>(name);
    _mesh->MarkDynamic();
    _mesh->SetVertices(_vertices);
    _mesh->SetNormals(normals);
    _mesh->SetUVs(0, std::span<const Platform::Vector2>(uvs));
    _mesh->SetTriangles(triangles, 0, false);
    // The box is sized for the full ring and never recomputed, so later uploads can keep it. It
    // takes the last radius as the greatest, hence the innermost-first order.
    const float reach = 2.0f * _radii.back();
    _mesh->SetBounds(Platform::Bounds(Platform::Vector3::Zero(), {reach, 0.001f, reach}));

    Platform::MeshFilter* filter = nullptr;
    Platform::MeshRenderer* renderer =
        UiObjects::CreateMeshObject(std::move(name), parent, _mesh.get(), material, filter);
    _renderer = renderer;
    _transform = &renderer->Node();
    // _shown is still -1 here, so this call gets past the threshold test and switches the renderer
    // off.
    SetProgress(0.0f);
}

void ProgressRing::SetProgress(float progress01)
{
    const float p = std::isnan(progress01) ? 0.0f : Platform::Clamp01(progress01);
    // The comparison is with the last value accepted, not the last one passed in, so slow changes
    // add up: from 0.5, a step to 0.5003 is dropped but 0.5006 is drawn.
    if (_shown >= 0.0f && std::fabs(p - _shown) < Threshold)
    {
        return;
    }
    _shown = p;
    Platform::MeshRenderer* renderer = _renderer.Get();
    const bool visible = p > Threshold && renderer != nullptr && renderer->SharedMaterial() != nullptr;
    if (renderer != nullptr && renderer->Enabled() != visible)
    {
        renderer->SetEnabled(visible);
    }
    if (!visible || !_mesh)
    {
        return;
    }
    Fill(_vertices, _segments, _radii, p);
    _mesh->SetVertices(_vertices, 0, static_cast<int32_t>(_vertices.size()),
                       Platform::MeshUploadFlags::SkipIndexCheck | Platform::MeshUploadFlags::KeepBounds);
}

void ProgressRing::Destroy(bool includeObject)
{
    UiObjects::DestroySafe(_mesh);
    if (includeObject)
    {
        UiObjects::DestroySafe(_transform.Get());
    }
}

void ProgressRing::Fill(std::span<Platform::Vector3> vertices, int32_t segments, std::span<const float> radii,
                        float progress) noexcept
{
    // The sign is tested first because VertexCount cannot take a negative count.
    if (segments < 0 || vertices.size() < VertexCount(segments, radii.size()))
    {
        return;
    }
    const std::size_t rows = radii.size();
    for (int32_t i = 0; i <= segments; ++i)
    {
        const float along = segments > 0 ? static_cast<float>(i) / static_cast<float>(segments) : 0.0f;
        // Angles fall from 90 degrees (+z), which makes the sweep clockwise. With progress 0.5 and
        // 8 segments, station 4 lies at 90 - 90 = 0 degrees (+x) and station 8 at -90 (-z).
        const float angle = (90.0f - 360.0f * progress * along) * Platform::DegToRad;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        for (std::size_t j = 0; j < rows; ++j)
        {
            vertices[static_cast<std::size_t>(i) * rows + j] = {c * radii[j], 0.0f, s * radii[j]};
        }
    }
}

void ProgressRing::Fill(std::span<Platform::Vector3> vertices, int32_t segments, float inner, float outer,
                        float progress) noexcept
{
    const std::array radii{inner, outer};
    Fill(vertices, segments, radii, progress);
}

void ProgressRing::WriteTriangles(std::span<int32_t> triangles, int32_t segments, int32_t rows) noexcept
{
    // A single row has no band to fill. Testing the counts first also keeps rows - 1 from going
    // negative before it is cast to an unsigned size.
    if (segments <= 0 || rows < 2 ||
        triangles.size() < static_cast<std::size_t>(segments) * static_cast<std::size_t>(rows - 1) * 6)
    {
        return;
    }
    std::size_t t = 0;
    for (int32_t s = 0; s < segments; ++s)
    {
        for (int32_t j = 0; j < rows - 1; ++j)
        {
            // Vertex a and a + 1 are neighbours on one station, and adding rows moves to the next
            // station. With two rows the first cell gives 0, 1, 2 and 2, 1, 3.
            const int32_t a = s * rows + j;
            triangles[t++] = a;
            triangles[t++] = a + 1;
            triangles[t++] = a + rows;
            triangles[t++] = a + rows;
            triangles[t++] = a + 1;
            triangles[t++] = a + rows + 1;
        }
    }
}

} // namespace Duskvane::UI
