#pragma once
// The engine-wide rendering state and the frame it records: the active backend (headless by
// default), the colour space, one-frame mesh and instanced draws, the drawing components that
// add their draws when a frame ends, and the frames themselves. A frame is recorded until
// EndFrame(), which adds every drawing component's draws, orders them, counts the statistics,
// hands the frame to the backend, feeds the statistics recorders and starts an empty frame; the
// finished frame stays readable as LastFrame() until the next EndFrame(). Main thread only.

#include "Platform/Math/Matrix4x4.h"
#include "Platform/Render/RenderFrame.h"
#include "Platform/Render/Texture2D.h"

#include <cstdint>
#include <span>
#include <string>

namespace Duskvane::Platform
{

class FrameStatRecorder;
class HeadlessRenderBackend;
class IRenderBackend;
class Mesh;

enum class ColorSpace : uint8_t
{
    Gamma = 0,
    Linear = 1,
};

std::string ToString(ColorSpace value);

// A component that draws every frame (mesh renderers, line strips): asked for its draws when
// the frame ends, in the order the sources were added.
class IFrameDrawSource
{
public:
    virtual void RecordDraws(RenderFrame& frame) const = 0;

protected:
    ~IFrameDrawSource() = default;
};

class Graphics
{
public:
    // --- Backend and device --------------------------------------------------------------------
    static IRenderBackend& Backend() noexcept;
    // The built-in headless backend (the active one unless SetBackend chose another).
    static HeadlessRenderBackend& Headless() noexcept;
    // A backend owned by the caller, which must outlive its use; null goes back to headless.
    static void SetBackend(IRenderBackend* backend) noexcept;
    static bool SupportsTextureFormat(TextureFormat format);
    // Linear unless set otherwise.
    static ColorSpace ActiveColorSpace() noexcept;
    static void SetActiveColorSpace(ColorSpace space) noexcept;

    // --- One-frame draws (into the frame being recorded) ----------------------------------------
    // Draws one sub-mesh for this frame. A null material is an ArgumentNullError "material", a
    // sub-mesh outside the mesh an ArgumentOutOfRangeError "subMesh".
    static void SubmitMesh(const DrawSettings& params, Mesh& mesh, int32_t subMesh,
                           const Matrix4x4& objectToWorld);
    // Draws instanceCount instances of one sub-mesh, with the matrices from startInstance on.
    // A count of 0 draws nothing; a range outside the matrices is an ArgumentOutOfRangeError
    // "instanceCount".
    static void SubmitInstanced(const DrawSettings& params, Mesh& mesh, int32_t subMesh,
                                std::span<const Matrix4x4> instances, int32_t instanceCount,
                                int32_t startInstance = 0);

    // --- Frames ----------------------------------------------------------------------------------
    static const RenderFrame& CurrentFrame() noexcept;
    // The last finished frame (empty before the first EndFrame()).
    static const RenderFrame& LastFrame() noexcept;
    static void EndFrame();
    // The index of the frame being recorded.
    static int64_t FrameIndex() noexcept;

    // --- Drawing components ----------------------------------------------------------------------
    static void AddDrawSource(const IFrameDrawSource* source);
    static void RemoveDrawSource(const IFrameDrawSource* source) noexcept;

    // --- Tests -------------------------------------------------------------------------------------
    // Empty frames from index 0, the headless backend reset and active, linear colour space, the
    // shader globals cleared. Drawing components and recorders stay registered.
    static void Reset();

private:
    friend class FrameStatRecorder;
    static void AddRecorder(FrameStatRecorder* recorder);
    static void RemoveRecorder(FrameStatRecorder* recorder) noexcept;
};

// The world-space box of a local box moved by an affine matrix: the centre as a point, the
// extents through the absolute values of the 3 x 3 part.
Bounds TransformBounds(const Matrix4x4& matrix, const Bounds& bounds) noexcept;

} // namespace Duskvane::Platform
