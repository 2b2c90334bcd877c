#pragma once
// The desktop render backend: draws each presented frame with OpenGL 3.3 core in the window's
// context. Meshes and textures are uploaded when their change counter moves (a mesh only the
// channels and ranges its change record names, into buffers kept from frame to frame and grown
// when they no longer fit; a texture the device cannot hold is replaced by its slot's default,
// said once in the log); every submission is drawn with its material's blend, depth test and
// write, culling and keywords, instanced draws in one call, line strips as lines, in the frame's
// order except that a run of opaque depth-writing draws of one queue and sorting order is
// grouped by shader and material (blended draws keep their order); the global values and
// keywords and each draw's property block reach the shaders as uniforms, and only what changed
// since the previous draw is sent to the driver (see GlPrograms). In the linear colour space the shaders work
// in linear light (colours authored in sRGB, sRGB textures decoded) and the framebuffer encodes to sRGB; in
// the gamma space values are stored as written. Shaders are our GLSL sources found by shader name under
// "Shaders/GLSL/<name>.glsl" of the resources; a shader answers supported only once its program
// compiled and linked, and a failure is logged once with the shader's name and the driver's
// message. The frame statistics are counted from the frame as the headless backend counts them.
// The scene's text labels are drawn over the submissions with distance-field glyphs
// (GlTextRenderer). Needs a current GL context for its whole life.

#include "Platform/Desktop/GlFrameCounters.h"
#include "Platform/Render/IRenderBackend.h"
#include "Platform/Render/MeshTypes.h"
#include "Platform/Render/RenderFrame.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Duskvane::Platform
{

class Resources;

// Mesh data sent to the GPU while drawing one frame: bytes per vertex channel (by VertexChannel),
// index bytes, and the vertex and index buffers laid out anew (created or grown).
struct GlMeshUploads
{
    std::array<int64_t, MeshChanges::ChannelCount> ChannelBytes{};
    int64_t IndexBytes = 0;
    int32_t BufferAllocations = 0;

    int64_t VertexBytes() const noexcept
    {
        int64_t total = 0;
        for (const int64_t bytes : ChannelBytes)
        {
            total += bytes;
        }
        return total;
    }
    int64_t Of(VertexChannel channel) const noexcept
    {
        return ChannelBytes[static_cast<std::size_t>(channel)];
    }
};

class GlRenderBackend final : public IRenderBackend
{
public:
    // Where the GLSL sources are read from; null means Resources::Default().
    explicit GlRenderBackend(std::shared_ptr<const Resources> resources = nullptr);
    ~GlRenderBackend() override;
    GlRenderBackend(const GlRenderBackend&) = delete;
    GlRenderBackend& operator=(const GlRenderBackend&) = delete;

    // --- Output --------------------------------------------------------------------------------
    // The drawable size frames are drawn at (the window's, after a resize).
    void SetViewport(int32_t width, int32_t height) noexcept;
    int64_t PresentedFrames() const noexcept;
    // The statistics of the last presented frame, as counted by the frame.
    const FrameStatistics& LastStatistics() const noexcept;
    // Where frames of the linear colour space are encoded to sRGB: the window's framebuffer when
    // it can (found when the backend is made), else an off-screen sRGB target copied to the
    // window at the frame's end. Frames of the gamma space are stored as the shaders write them.
    enum class SrgbTarget : uint8_t
    {
        Window,
        OffScreen,
    };
    SrgbTarget LinearTarget() const noexcept;
    // Draws linear frames through the off-screen target even where the window could encode them.
    void UseOffScreenTarget(bool force) noexcept;

    // The mesh data the last frame sent.
    const GlMeshUploads& LastMeshUploads() const noexcept;
    // Submissions of the last frame that were drawn (draws whose shader failed are skipped);
    // repeats of one piece drawn as one instanced call count each (LastCounters has the calls).
    int64_t IssuedDrawCalls() const noexcept;
    // The GL calls and bytes the last frame cost the driver (its text labels' included).
    const GlFrameCounters& LastCounters() const noexcept;
    // Text labels whose glyphs were drawn in the last frame (after its submissions, one draw
    // per font, not counted above).
    int32_t DrawnTextLabels() const noexcept;

    // --- Shaders -------------------------------------------------------------------------------
    // Compiles and links the shader's program without keywords now (once; later calls answer the
    // kept result). False with the driver's message, or the reason the source is missing.
    bool CompileShader(std::string_view shaderName, std::string& error);

    // --- IRenderBackend ------------------------------------------------------------------------
    std::string_view Name() const noexcept override { return "Desktop"; }
    bool SupportsShader(const Shader& shader) const override;
    bool SupportsTextureFormat(TextureFormat format) const override;
    void Present(const RenderFrame& frame) override;

private:
    struct State;
    std::unique_ptr<State> _state;
};

} // namespace Duskvane::Platform
