/*
 * Gathers the draws of a frame and hands the finished frame to the render backend. Submissions are
 * checked, turned into DrawSubmission records and added to the recording frame; EndFrame then lets
 * the registered sources add theirs, presents the result, feeds the recorders and swaps the two
 * frame buffers. All of it works on one process-wide state without locking, so calls must not
 * overlap between threads. Sources, recorders and a custom backend are held as bare pointers and
 * must stay alive while registered.
 */
#include "Platform/Render/Graphics.h"

#include "Contracts/Errors.h"
#include "Platform/Render/FrameStatRecorder.h"
#include "Platform/Render/HeadlessRenderBackend.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/ShaderGlobals.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

struct GraphicsState
{
    HeadlessRenderBackend headless;
    // Null means the headless backend above is used.
    IRenderBackend* backend = nullptr;
    ColorSpace colorSpace = ColorSpace::Linear;
    // One frame is being recorded while the other holds the last finished one; recording is the
    // index of the first.
    RenderFrame frames[2];
    int recording = 0;
    int64_t index = 0;
    std::vector<const IFrameDrawSource*> sources;
    std::vector<FrameStatRecorder*> recorders;
};

GraphicsState& State()
{
    static GraphicsState state;
    return state;
}

RenderFrame& Recording()
{
    GraphicsState& state = State();
    return state.frames[state.recording];
}

// Shared by both submit calls. It throws before anything reaches the recording frame, so a
// rejected draw leaves that frame unchanged.
DrawSubmission Prepare(const DrawSettings& params, Mesh& mesh, int32_t subMesh,
                       const Matrix4x4& objectToWorld)
{
    if (params.Material == nullptr)
    {
        throw ArgumentNullError("material");
    }
    if (subMesh < 0 || subMesh >= mesh.SubMeshCount())
    {
        throw ArgumentOutOfRangeError("subMesh", "sub-mesh index outside the mesh's sub-meshes");
    }
    DrawSubmission draw;
    draw.Mesh = &mesh;
    draw.SubMesh = subMesh;
    draw.Material = params.Material;
    draw.RenderQueue = params.Material->RenderQueue();
    draw.ObjectToWorld = objectToWorld;
    // Bounds given by the caller win over computed ones. Instanced draws pass the identity matrix,
    // so without WorldBounds they carry the mesh's own bounds, not the spread of the instances.
    draw.WorldBounds =
        params.WorldBounds ? *params.WorldBounds : TransformBounds(objectToWorld, mesh.Bounds());
    draw.Layer = params.Layer;
    draw.Camera = params.Camera;
    draw.CastShadows = params.CastShadows;
    draw.ReceiveShadows = params.ReceiveShadows;
    draw.LightProbes = params.LightProbes;
    draw.ReflectionProbes = params.ReflectionProbes;
    const SubMeshRange& descriptor = mesh.SubMesh(subMesh);
    // Three indices make a triangle, so 36 indices count as 12.
    draw.Triangles = descriptor.IndexCount / 3;
    draw.Vertices = descriptor.VertexCount;
    return draw;
}

} // namespace

std::string ToString(ColorSpace value)
{
    switch (value)
    {
    case ColorSpace::Gamma:
        return "Gamma";
    case ColorSpace::Linear:
        return "Linear";
    }
    return std::to_string(static_cast<int>(value));
}

// Returns an axis-aligned box around the transformed one. The centre moves as a point, while each
// new extent sums the old ones weighted by the absolute matrix entries, so that negative entries
// cannot shrink the box. A quarter turn about Z takes extents (1, 2, 3) to (2, 1, 3).
Bounds TransformBounds(const Matrix4x4& matrix, const Bounds& bounds) noexcept
{
    Bounds result;
    result.center = matrix.TransformPoint(bounds.center);
    const float e[3] = {bounds.extents.x, bounds.extents.y, bounds.extents.z};
    float out[3];
    for (int row = 0; row < 3; ++row)
    {
        out[row] = std::fabs(matrix.At(row, 0)) * e[0] + std::fabs(matrix.At(row, 1)) * e[1] +
                   std::fabs(matrix.At(row, 2)) * e[2];
    }
    result.extents = Vector3(out[0], out[1], out[2]);
    return result;
}

IRenderBackend& Graphics::Backend() noexcept
{
    GraphicsState& state = State();
    return state.backend != nullptr ? *state.backend : state.headless;
}

HeadlessRenderBackend& Graphics::Headless() noexcept
{
    return State().headless;
}

void Graphics::SetBackend(IRenderBackend* backend) noexcept
{
    State().backend = backend;
}

bool Graphics::SupportsTextureFormat(TextureFormat format)
{
    return Backend().SupportsTextureFormat(format);
}

ColorSpace Graphics::ActiveColorSpace() noexcept
{
    return State().colorSpace;
}

void Graphics::SetActiveColorSpace(ColorSpace space) noexcept
{
    State().colorSpace = space;
}

void Graphics::SubmitMesh(const DrawSettings& params, Mesh& mesh, int32_t subMesh,
                          const Matrix4x4& objectToWorld)
{
    DrawSubmission draw = Prepare(params, mesh, subMesh, objectToWorld);
    draw.Kind = DrawKind::Mesh;
    Recording().Add(draw, {}, params.PropertyBlock);
}

void Graphics::SubmitInstanced(const DrawSettings& params, Mesh& mesh, int32_t subMesh,
                               std::span<const Matrix4x4> instances, int32_t instanceCount,
                               int32_t startInstance)
{
    // The sign tests come first because a negative value would become huge when cast. Adding as
    // size_t avoids int32_t overflow. With 5 matrices, start 2 and count 3 fit, while count 4
    // throws.
    if (instanceCount < 0 || startInstance < 0 ||
        static_cast<std::size_t>(startInstance) + static_cast<std::size_t>(instanceCount) > instances.size())
    {
        throw ArgumentOutOfRangeError("instanceCount", "the instances lie outside the matrices given");
    }
    // Runs before the empty check, so a missing material or bad sub-mesh is reported even for zero
    // instances.
    DrawSubmission draw = Prepare(params, mesh, subMesh, Matrix4x4::Identity());
    if (instanceCount == 0)
    {
        return;
    }
    draw.Kind = DrawKind::Instanced;
    // Prepare counted a single copy; 12 triangles drawn 100 times count as 1200.
    draw.Triangles *= instanceCount;
    draw.Vertices *= instanceCount;
    Recording().Add(
        draw,
        instances.subspan(static_cast<std::size_t>(startInstance), static_cast<std::size_t>(instanceCount)),
        params.PropertyBlock);
}

const RenderFrame& Graphics::CurrentFrame() noexcept
{
    return Recording();
}

const RenderFrame& Graphics::LastFrame() noexcept
{
    GraphicsState& state = State();
    // With two buffers, 1 - recording is the other one. The returned reference names a buffer that
    // the next EndFrame clears and records into again.
    return state.frames[1 - state.recording];
}

void Graphics::EndFrame()
{
    GraphicsState& state = State();
    RenderFrame& frame = Recording();
    for (const IFrameDrawSource* source : state.sources)
    {
        // Sources must not register or unregister from inside this call, since changing the vector
        // would invalidate the loop. The same holds for the recorders below.
        source->RecordDraws(frame);
    }
    // Comes after the sources have added their draws and before Present and the statistics, so the
    // backend and the recorders see the same completed frame.
    frame.Finish();
    Backend().Present(frame);
    for (FrameStatRecorder* recorder : state.recorders)
    {
        recorder->Record(frame.Statistics());
    }
    // The presented frame becomes LastFrame, and the older buffer is cleared under the new index
    // for the next round of submissions.
    state.recording = 1 - state.recording;
    ++state.index;
    Recording().Clear(state.index);
}

int64_t Graphics::FrameIndex() noexcept
{
    return State().index;
}

void Graphics::AddDrawSource(const IFrameDrawSource* source)
{
    GraphicsState& state = State();
    // Null and repeated sources are ignored, since a source listed twice would record its draws
    // twice per frame.
    if (source != nullptr &&
        std::find(state.sources.begin(), state.sources.end(), source) == state.sources.end())
    {
        state.sources.push_back(source);
    }
}

void Graphics::RemoveDrawSource(const IFrameDrawSource* source) noexcept
{
    std::vector<const IFrameDrawSource*>& sources = State().sources;
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

void Graphics::AddRecorder(FrameStatRecorder* recorder)
{
    // Unlike draw sources, recorders are not checked for duplicates; FrameStatRecorder registers
    // once, in its constructor.
    State().recorders.push_back(recorder);
}

void Graphics::RemoveRecorder(FrameStatRecorder* recorder) noexcept
{
    std::vector<FrameStatRecorder*>& recorders = State().recorders;
    recorders.erase(std::remove(recorders.begin(), recorders.end(), recorder), recorders.end());
}

// Restores the default backend, colour space and frame numbering. Registered sources and recorders
// stay in place and go on taking part in later frames.
void Graphics::Reset()
{
    GraphicsState& state = State();
    state.headless.Reset();
    state.backend = nullptr;
    state.colorSpace = ColorSpace::Linear;
    state.index = 0;
    state.recording = 0;
    state.frames[0].Clear(0);
    // Index -1 places this buffer just before frame 0, as LastFrame returns it until the next
    // EndFrame.
    state.frames[1].Clear(-1);
    ShaderGlobals::Reset();
}

} // namespace Duskvane::Platform
