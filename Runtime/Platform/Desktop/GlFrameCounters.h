#pragma once
// What one desktop frame asked of the GL driver, counted as the calls are made: the draw calls,
// the program switches, the texture binds, the fixed-function and vertex-array state calls
// (blend, depth, culling, bound vertex array, attribute switches and constant attributes), the
// uniform calls, and the bytes sent to buffers (mesh data, instance matrices, line and glyph
// vertices, the frame's uniform block) and as uniform values. Reset at each frame's start.

#include <cstdint>

namespace Duskvane::Platform
{

struct GlFrameCounters
{
    int64_t DrawCalls = 0;
    int64_t ProgramChanges = 0;
    int64_t TextureBinds = 0;
    int64_t StateChanges = 0;
    int64_t UniformCalls = 0;
    int64_t BufferBytes = 0;
    int64_t UniformBytes = 0;

    int64_t UploadedBytes() const noexcept { return BufferBytes + UniformBytes; }
};

} // namespace Duskvane::Platform
