#pragma once
// What one frame drew: every draw submission in drawing order (renderers, one-frame mesh draws,
// instanced draws, line strips), the instance matrices and property-block copies they carry,
// and the frame statistics counted from them. The headless backend keeps the frame as it is for
// tests to inspect; a drawing backend walks it. The storage is reused from frame to frame, so a
// steady frame allocates nothing.

#include "Platform/Math/Bounds.h"
#include "Platform/Math/Matrix4x4.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Render/RenderObject.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::Platform
{

class Camera;
class Material;
class Mesh;

enum class DrawKind : uint8_t
{
    Renderer = 0,  // a mesh renderer on an active node
    Mesh = 1,      // a one-frame mesh draw
    Instanced = 2, // a one-frame instanced draw
    Line = 3,      // a line strip
};

std::string ToString(DrawKind value);

// How a one-frame draw is drawn: the material, the layer, the one camera it is for (null: all),
// the shadow and probe switches, the world bounds it is culled by (absent: the mesh's bounds
// moved by the object matrix) and an optional property block, copied at the draw.
struct DrawSettings
{
    Platform::Material* Material = nullptr;
    int32_t Layer = 0;
    const Platform::Camera* Camera = nullptr;
    bool CastShadows = true;
    bool ReceiveShadows = true;
    bool LightProbes = true;
    bool ReflectionProbes = true;
    std::optional<Platform::Bounds> WorldBounds;
    const Platform::PropertyBlock* PropertyBlock = nullptr;
};

// One draw of one sub-mesh. Mesh and Material turn null if the object is destroyed later;
// Source is the drawing component (a mesh renderer or line strip), kept for identity only.
struct DrawSubmission
{
    DrawKind Kind = DrawKind::Mesh;
    RenderRef<Platform::Mesh> Mesh;
    int32_t SubMesh = 0;
    RenderRef<Platform::Material> Material;
    int32_t RenderQueue = 0;
    int32_t SortingOrder = 0;
    Matrix4x4 ObjectToWorld = Matrix4x4::Identity();
    Platform::Bounds WorldBounds;
    int32_t Layer = 0;
    const Platform::Camera* Camera = nullptr;
    bool CastShadows = true;
    bool ReceiveShadows = true;
    bool LightProbes = true;
    bool ReflectionProbes = true;
    bool MotionVectors = true;
    const void* Source = nullptr;
    // Instances of an instanced draw (1 otherwise), and where their matrices sit in the frame.
    int32_t InstanceCount = 1;
    int32_t FirstInstanceMatrix = 0;
    // Index of the copied property block in the frame, -1 for none.
    int32_t PropertyBlockIndex = -1;
    // Counted when the draw was recorded (per instance times the instances).
    int64_t Triangles = 0;
    int64_t Vertices = 0;
    // Position in the recording order (set by the frame).
    int32_t Sequence = 0;
};

// The renderer's frame counters.
struct FrameStatistics
{
    int64_t DrawCalls = 0;
    int64_t Triangles = 0;
    int64_t Vertices = 0;
    // Changes of material between consecutive draws (the first draw counts one).
    int64_t SetPassCalls = 0;
    // Draws handed to the backend as one batch each (an instanced draw is one batch).
    int64_t Batches = 0;

    friend constexpr bool operator==(const FrameStatistics&, const FrameStatistics&) noexcept = default;
};

class RenderFrame
{
public:
    // Room for a busy frame from the start, so that the first frame showing a new kind of draw
    // does not have to grow the recording.
    static constexpr std::size_t ReservedDraws = 1024;
    static constexpr std::size_t ReservedInstanceMatrices = 4096;
    RenderFrame();

    // --- Reading ---------------------------------------------------------------------------
    // The frame's number (Graphics counts frames from 0).
    int64_t Index() const noexcept { return _index; }
    std::span<const DrawSubmission> Submissions() const noexcept { return _submissions; }
    int32_t Count() const noexcept { return static_cast<int32_t>(_submissions.size()); }
    std::span<const Matrix4x4> InstanceMatrices(const DrawSubmission& draw) const noexcept;
    // The block copied at the draw, or null.
    const PropertyBlock* PropertiesOf(const DrawSubmission& draw) const noexcept;
    const FrameStatistics& Statistics() const noexcept { return _statistics; }
    // Number of draws of the mesh (any kind), for tests.
    int32_t CountDrawsOf(const Platform::Mesh* mesh) const noexcept;

    // --- Recording (Graphics and the drawing components) -----------------------------------
    // Appends a draw; the matrices and block, when given, are copied into the frame.
    DrawSubmission& Add(const DrawSubmission& draw, std::span<const Matrix4x4> instanceMatrices = {},
                        const PropertyBlock* block = nullptr);
    // Orders the draws by render queue, then sorting order, keeping the recording order
    // otherwise, and counts the statistics.
    void Finish();
    void Clear(int64_t nextIndex) noexcept;

private:
    int64_t _index = 0;
    std::vector<DrawSubmission> _submissions;
    std::vector<Matrix4x4> _instanceMatrices;
    std::vector<PropertyBlock> _blocks; // the first _blockCount are in use
    std::size_t _blockCount = 0;
    FrameStatistics _statistics;
};

} // namespace Duskvane::Platform
