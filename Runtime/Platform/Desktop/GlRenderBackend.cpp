#include "Platform/Desktop/GlRenderBackend.h"

#include "Platform/Desktop/GlPrograms.h"
#include "Platform/Desktop/GlTextRenderer.h"
#include "Platform/Math/MathFunctions.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/LineStrip.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/Shader.h"
#include "Platform/Render/ShaderGlobals.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace Duskvane::Platform
{

namespace
{

// Fixed attribute slots every GLSL source declares: a mesh channel's slot is its VertexChannel
// number (positions 0, normals 1, tangents 2, colours 3, texture channels 4..7).
constexpr GLuint PositionSlot = 0;
constexpr GLuint NormalSlot = 1;
constexpr GLuint ColorSlot = 3;
constexpr GLuint InstanceSlot = 8; // 8..11, the object-to-world matrix by columns
static_assert(static_cast<GLuint>(VertexChannel::Normal) == NormalSlot &&
              static_cast<GLuint>(VertexChannel::Tangent) == 2 &&
              static_cast<GLuint>(VertexChannel::Color) == ColorSlot &&
              static_cast<GLuint>(VertexChannel::TexCoord0) == 4 &&
              static_cast<GLuint>(VertexChannel::TexCoord3) == 7);

struct GpuMesh
{
    RenderRef<Mesh> Source;
    uint64_t Version = 0;
    GLuint Vao = 0;
    GLuint Vertices = 0;
    GLuint Indices = 0;
    // The declared channels the vertex buffer is laid out for (bits by VertexChannel), the
    // vertices each channel's region holds and where each region starts.
    uint32_t Channels = 0;
    int32_t VertexCapacity = 0;
    std::array<GLsizeiptr, MeshChanges::ChannelCount> Offsets{};
    // Indices the index buffer holds, in IndexSize bytes each (0: not laid out yet).
    int32_t IndexCapacity = 0;
    int32_t IndexSize = 0;
    GLenum IndexType = GL_UNSIGNED_SHORT;
    bool Drawable = false;
};

// A buffer refilled each frame, written at a growing offset so that no draw of the frame that
// still reads an earlier part makes the driver wait: the first write of a frame gives it new
// storage, and a write that does not fit grows it (new storage again).
struct StreamBuffer
{
    GLuint Id = 0;
    GLsizeiptr Capacity = 0;
    GLsizeiptr Used = 0;
    bool Fresh = false;

    void BeginFrame() noexcept
    {
        Used = 0;
        Fresh = false;
    }
    // Binds the buffer to the array target and writes the bytes at a multiple of align;
    // answers where they start.
    GLintptr Write(const void* data, GLsizeiptr bytes, GLsizeiptr align)
    {
        Used = (Used + align - 1) / align * align;
        glBindBuffer(GL_ARRAY_BUFFER, Id);
        if (Used + bytes > Capacity)
        {
            Capacity = std::max(Capacity * 2, Used + bytes);
            Fresh = false;
        }
        if (!Fresh)
        {
            glBufferData(GL_ARRAY_BUFFER, Capacity, nullptr, GL_STREAM_DRAW);
            Used = 0;
            Fresh = true;
        }
        const GLintptr at = Used;
        glBufferSubData(GL_ARRAY_BUFFER, at, bytes, data);
        Used += bytes;
        return at;
    }
};

// How a material draws: culling (0 none, 1 front faces, 2 back faces), the depth comparison
// (0: no depth test), depth writes and the blend factors (none when blending is off).
struct DrawState
{
    int Cull = 2;
    GLenum DepthFunc = GL_LEQUAL;
    bool DepthWrite = true;
    bool Blend = false;
    GLenum Src = GL_ONE;
    GLenum Dst = GL_ZERO;

    friend bool operator==(const DrawState&, const DrawState&) noexcept = default;
};

struct GpuTexture
{
    RenderRef<Texture2D> Source;
    uint64_t Version = 0;
    int32_t ApplyCount = -1;
    GLuint Id = 0;
    // Uploaded as sRGB texels decoded when sampled (the linear output's way).
    bool Decoded = false;
    // The device could not hold it: its slots read their default texture.
    bool Failed = false;
    bool Logged = false;
};

GLenum CompareOf(float value) noexcept
{
    switch (static_cast<int>(value))
    {
    case 1:
        return GL_NEVER;
    case 2:
        return GL_LESS;
    case 3:
        return GL_EQUAL;
    case 4:
        return GL_LEQUAL;
    case 5:
        return GL_GREATER;
    case 6:
        return GL_NOTEQUAL;
    case 7:
        return GL_GEQUAL;
    case 8:
        return GL_ALWAYS;
    default:
        return GL_LEQUAL;
    }
}

GLenum BlendOf(float value) noexcept
{
    switch (static_cast<int>(value))
    {
    case 0:
        return GL_ZERO;
    case 1:
        return GL_ONE;
    case 2:
        return GL_DST_COLOR;
    case 3:
        return GL_SRC_COLOR;
    case 4:
        return GL_ONE_MINUS_DST_COLOR;
    case 5:
        return GL_SRC_ALPHA;
    case 6:
        return GL_ONE_MINUS_SRC_COLOR;
    case 7:
        return GL_DST_ALPHA;
    case 8:
        return GL_ONE_MINUS_DST_ALPHA;
    case 9:
        return GL_SRC_ALPHA_SATURATE;
    case 10:
        return GL_ONE_MINUS_SRC_ALPHA;
    default:
        return GL_ONE;
    }
}

// Property values read with the material's value, else the shader's default.
float MaterialFloat(const Material& material, int32_t id, float fallback) noexcept
{
    if (!material.HasProperty(id) && !material.Values().Has(id))
    {
        return fallback;
    }
    return material.GetFloat(id);
}

// The perspective projection of the camera into GL clip space: view space is left-handed
// (+z ahead), as GL's normalised device space is, so no axis flips.
Matrix4x4 Projection(const Camera& camera, float aspect) noexcept
{
    const float f = 1.0f / std::tan(0.5f * camera.VerticalFov() * DegToRad);
    const float n = camera.NearPlane();
    const float r = camera.FarPlane();
    Matrix4x4 p = Matrix4x4::Zero();
    p.At(0, 0) = f / aspect;
    p.At(1, 1) = f;
    p.At(2, 2) = (r + n) / (r - n);
    p.At(2, 3) = -2.0f * r * n / (r - n);
    p.At(3, 2) = 1.0f;
    return p;
}

} // namespace

struct GlRenderBackend::State
{
    explicit State(std::shared_ptr<const Resources> resources) : Programs(std::move(resources)) {}

    GlPrograms Programs;
    std::unique_ptr<GlTextRenderer> Text;
    int32_t Width = 1;
    int32_t Height = 1;
    int64_t Presented = 0;
    int64_t Issued = 0;
    FrameStatistics Statistics;
    bool WarnedNoCamera = false;

    std::unordered_map<const Mesh*, GpuMesh> Meshes;
    std::unordered_map<const Texture2D*, GpuTexture> Textures;
    std::array<GLuint, 4> DefaultTextures{}; // white, black, gray, bump
    GLint MaxTextureSize = 0;
    // The frame is drawn for the linear colour space: an sRGB-encoding framebuffer.
    bool LinearOutput = false;
    // The window's framebuffer encodes sRGB itself; else (or when told) linear frames are drawn
    // into an off-screen sRGB target that is copied to the window at the frame's end.
    bool WindowSrgb = false;
    bool ForceOffScreen = false;
    bool UsingTarget = false;
    GLuint Target = 0;
    GLuint TargetColor = 0;
    GLuint TargetDepth = 0;
    int32_t TargetWidth = 0;
    int32_t TargetHeight = 0;
    StreamBuffer Instances;
    GLuint LineVao = 0;
    StreamBuffer Lines;
    // What the driver holds (valid only when Known; forgotten at each frame's start, since the
    // text labels and uploads change it behind the draws).
    bool StateKnown = false;
    DrawState Held;
    GLuint BoundVao = ~0u;
    bool MatrixKnown = false;
    Matrix4x4 HeldMatrix;
    // The constant colour (white) and normal (up) of meshes that have none are in place: after
    // a draw that read the channel from an array the constant is undefined.
    bool WhiteKnown = false;
    bool UpKnown = false;
    // The frame's drawing order (indices of its submissions) and the sort keys of one run.
    std::vector<int32_t> Order;
    std::vector<uint64_t> Keys;
    std::vector<const void*> Seen;
    std::vector<Matrix4x4> StagingMatrices;
    std::vector<uint16_t> Staging16;
    std::vector<Vector4> StagingUv;
    std::vector<float> LineVertices;

    void CreateDefaults();
    void Release() noexcept;
    void BeginOutput();
    void EndOutput();
    void ReleaseTarget() noexcept;
    GlMeshUploads Uploads;

    GpuMesh* Upload(const DrawSubmission& draw);
    void UploadVertices(GpuMesh& gpu, const Mesh& mesh, const MeshChanges* record);
    void UploadIndices(GpuMesh& gpu, const Mesh& mesh, const MeshChanges* record);
    GLuint DefaultTexture(std::string_view name) const noexcept;
    GLuint TextureFor(Texture2D* texture, std::string_view defaultName);
    void ApplyState(const DrawState& state);
    void BindVao(GLuint vao) noexcept;
    void BindMatrix(const Matrix4x4& m) noexcept;
    void BindInstances(std::span<const Matrix4x4> matrices);
    void EndInstances() noexcept;
    int32_t RepeatsAfter(const RenderFrame& frame, std::size_t at, const Camera* camera) const;
    void DrawLine(const DrawSubmission& draw);
    void Purge();
    void SortOpaqueRuns(const RenderFrame& frame);
};

void GlRenderBackend::State::CreateDefaults()
{
    const std::array<std::array<uint8_t, 4>, 4> texels{
        {{255, 255, 255, 255}, {0, 0, 0, 255}, {128, 128, 128, 255}, {128, 128, 255, 255}}};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &MaxTextureSize);
    GLint encoding = GL_LINEAR;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                          GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
    WindowSrgb = glGetError() == GL_NO_ERROR && encoding == GL_SRGB;
    glGenTextures(4, DefaultTextures.data());
    for (std::size_t i = 0; i < 4; ++i)
    {
        glBindTexture(GL_TEXTURE_2D, DefaultTextures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels[i].data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glGenBuffers(1, &Instances.Id);
    glGenVertexArrays(1, &LineVao);
    glGenBuffers(1, &Lines.Id);
    glBindVertexArray(LineVao);
    glBindBuffer(GL_ARRAY_BUFFER, Lines.Id);
    glEnableVertexAttribArray(PositionSlot);
    glVertexAttribPointer(PositionSlot, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(ColorSlot);
    glVertexAttribPointer(ColorSlot, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
}

// Chooses where the frame is drawn. In the linear colour space the shaders write linear light
// and the framebuffer encodes it to sRGB as it stores (and blends in linear light); in the
// gamma space values are stored as written.
void GlRenderBackend::State::BeginOutput()
{
    LinearOutput = Graphics::ActiveColorSpace() == ColorSpace::Linear;
    UsingTarget = LinearOutput && (!WindowSrgb || ForceOffScreen);
    if (UsingTarget && (Target == 0 || TargetWidth != Width || TargetHeight != Height))
    {
        ReleaseTarget();
        glGenFramebuffers(1, &Target);
        glGenRenderbuffers(1, &TargetColor);
        glGenRenderbuffers(1, &TargetDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, TargetColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_SRGB8_ALPHA8, Width, Height);
        glBindRenderbuffer(GL_RENDERBUFFER, TargetDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, Width, Height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, Target);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, TargetColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, TargetDepth);
        TargetWidth = Width;
        TargetHeight = Height;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            Log::Warning("[Render] no sRGB target can be made: linear colours are drawn unencoded (darker)");
            ReleaseTarget();
            WindowSrgb = true; // not asked again: the window's framebuffer is used as it is
            ForceOffScreen = false;
            UsingTarget = false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, UsingTarget ? Target : 0);
    if (LinearOutput)
    {
        glEnable(GL_FRAMEBUFFER_SRGB);
    }
    else
    {
        glDisable(GL_FRAMEBUFFER_SRGB);
    }
}

// Ends the frame's drawing: encoding off (reading the picture back gives the stored bytes), and
// the off-screen target's bytes copied to the window unchanged.
void GlRenderBackend::State::EndOutput()
{
    glDisable(GL_FRAMEBUFFER_SRGB);
    if (!UsingTarget)
    {
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Target);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, Width, Height, 0, 0, Width, Height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderBackend::State::ReleaseTarget() noexcept
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &Target);
    glDeleteRenderbuffers(1, &TargetColor);
    glDeleteRenderbuffers(1, &TargetDepth);
    Target = TargetColor = TargetDepth = 0;
    TargetWidth = TargetHeight = 0;
}

void GlRenderBackend::State::Release() noexcept
{
    ReleaseTarget();
    for (auto& [key, mesh] : Meshes)
    {
        glDeleteVertexArrays(1, &mesh.Vao);
        glDeleteBuffers(1, &mesh.Vertices);
        glDeleteBuffers(1, &mesh.Indices);
    }
    Meshes.clear();
    for (auto& [key, texture] : Textures)
    {
        glDeleteTextures(1, &texture.Id);
    }
    Textures.clear();
    glDeleteTextures(4, DefaultTextures.data());
    glDeleteBuffers(1, &Instances.Id);
    glDeleteBuffers(1, &Lines.Id);
    glDeleteVertexArrays(1, &LineVao);
}

namespace
{

// The bytes one vertex takes in a channel's region of the vertex buffer; texture coordinates
// always take four floats (missing components read 0 in the shaders).
constexpr std::array<GLsizeiptr, MeshChanges::ChannelCount> ChannelBytes{12, 12, 16, 4, 16, 16, 16, 16};

// The channels a mesh declares, one bit per VertexChannel (positions always).
uint32_t DeclaredChannels(const Mesh& mesh)
{
    uint32_t bits = 1u;
    bits |= mesh.HasNormals() ? 1u << static_cast<int>(VertexChannel::Normal) : 0u;
    bits |= mesh.HasTangents() ? 1u << static_cast<int>(VertexChannel::Tangent) : 0u;
    bits |= mesh.HasColors() ? 1u << static_cast<int>(VertexChannel::Color) : 0u;
    for (int32_t c = 0; c < Mesh::UvChannelCount; ++c)
    {
        if (mesh.UvDimension(c) > 0)
        {
            bits |= 1u << (static_cast<int>(VertexChannel::TexCoord0) + c);
        }
    }
    return bits;
}

// Room for a buffer that must hold count elements: a dynamic mesh's buffers grow with room to
// spare, so that a mesh refilled a little larger each frame is not reallocated each frame.
int32_t CapacityFor(int32_t count, bool dynamic) noexcept
{
    const int32_t wanted = std::max(count, 1);
    return dynamic ? wanted + wanted / 2 : wanted;
}

ChangedRange Clipped(ChangedRange range, int32_t count) noexcept
{
    range.From = std::max(range.From, 0);
    range.To = std::min(range.To, count);
    return range;
}

} // namespace

// Uploads the mesh when it is new or changed since. Each declared channel has its own region of
// one vertex buffer, sized for the buffer's vertex capacity, so a channel can be rewritten alone;
// the index buffer holds the mesh's index width. Buffers are kept from frame to frame: a mesh
// whose channels and sizes still fit sends only what its change record names, otherwise its
// buffers are laid out again (grown) and everything is sent.
GpuMesh* GlRenderBackend::State::Upload(const DrawSubmission& draw)
{
    Mesh* mesh = draw.Mesh.Get();
    if (mesh == nullptr)
    {
        return nullptr;
    }
    GpuMesh& gpu = Meshes[mesh];
    if (gpu.Vao == 0)
    {
        glGenVertexArrays(1, &gpu.Vao);
        glGenBuffers(1, &gpu.Vertices);
        glGenBuffers(1, &gpu.Indices);
    }
    if (gpu.Source.Get() == mesh && gpu.Version == mesh->Version())
    {
        return &gpu;
    }
    if (gpu.Source.Get() != mesh)
    {
        // New here, or a new mesh where a destroyed one lived: laid out from scratch.
        GpuMesh fresh;
        fresh.Vao = gpu.Vao;
        fresh.Vertices = gpu.Vertices;
        fresh.Indices = gpu.Indices;
        gpu = fresh;
    }
    // The same mesh as last time, and the record describes the change from the kept copy.
    const bool known = gpu.Drawable;
    const uint64_t kept = gpu.Version;
    gpu.Source = draw.Mesh;
    gpu.Version = mesh->Version();
    const MeshChanges changes = mesh->TakeChanges();
    const MeshChanges* record = known && changes.Since == kept ? &changes : nullptr;
    // Left bound: the draw that asked for the upload uses it next.
    BindVao(gpu.Vao);
    UploadVertices(gpu, *mesh, record);
    UploadIndices(gpu, *mesh, record);
    gpu.Drawable = true;
    return &gpu;
}

void GlRenderBackend::State::UploadVertices(GpuMesh& gpu, const Mesh& mesh, const MeshChanges* record)
{
    const int32_t n = mesh.VertexCount();
    const uint32_t channels = DeclaredChannels(mesh);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.Vertices);
    const bool layout = channels != gpu.Channels || n > gpu.VertexCapacity;
    if (layout)
    {
        gpu.Channels = channels;
        gpu.VertexCapacity = CapacityFor(n, mesh.IsDynamic());
        GLsizeiptr size = 0;
        for (std::size_t c = 0; c < ChannelBytes.size(); ++c)
        {
            gpu.Offsets[c] = size;
            size += (channels & (1u << c)) != 0 ? ChannelBytes[c] * gpu.VertexCapacity : 0;
        }
        glBufferData(GL_ARRAY_BUFFER, size, nullptr, mesh.IsDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        ++Uploads.BufferAllocations;
        for (std::size_t c = 0; c < ChannelBytes.size(); ++c)
        {
            const auto slot = static_cast<GLuint>(c);
            if ((channels & (1u << c)) == 0)
            {
                glDisableVertexAttribArray(slot);
                continue;
            }
            const bool color = c == static_cast<std::size_t>(VertexChannel::Color);
            glEnableVertexAttribArray(slot);
            glVertexAttribPointer(slot, color ? 4 : static_cast<GLint>(ChannelBytes[c] / 4),
                                  color ? GL_UNSIGNED_BYTE : GL_FLOAT, color ? GL_TRUE : GL_FALSE, 0,
                                  reinterpret_cast<const void*>(gpu.Offsets[c]));
        }
    }
    for (std::size_t c = 0; c < ChannelBytes.size(); ++c)
    {
        if ((channels & (1u << c)) == 0)
        {
            continue;
        }
        const auto channel = static_cast<VertexChannel>(c);
        const ChangedRange range =
            layout || record == nullptr ? ChangedRange{0, n} : Clipped(record->Of(channel), n);
        if (range.Empty())
        {
            continue;
        }
        const GLsizeiptr bytes = ChannelBytes[c] * range.Count();
        const GLintptr at = gpu.Offsets[c] + ChannelBytes[c] * range.From;
        const auto from = static_cast<std::size_t>(range.From);
        const std::span<const std::byte> stored = mesh.ChannelBytes(channel);
        const void* data = nullptr;
        if (c < static_cast<std::size_t>(VertexChannel::TexCoord0))
        {
            data = stored.data() + from * static_cast<std::size_t>(ChannelBytes[c]);
        }
        else
        {
            const int32_t uv = static_cast<int32_t>(c) - static_cast<int32_t>(VertexChannel::TexCoord0);
            const auto dimension = static_cast<std::size_t>(mesh.UvDimension(uv));
            const auto* values = reinterpret_cast<const float*>(stored.data());
            data = values + from * dimension;
            if (dimension != 4)
            {
                // Widened to four floats, the missing ones 0.
                StagingUv.assign(static_cast<std::size_t>(range.Count()), Vector4::Zero());
                for (std::size_t i = 0; i < StagingUv.size(); ++i)
                {
                    std::copy_n(values + (from + i) * dimension, dimension, &StagingUv[i].x);
                }
                data = StagingUv.data();
            }
        }
        glBufferSubData(GL_ARRAY_BUFFER, at, bytes, data);
        Uploads.ChannelBytes[c] += bytes;
    }
}

void GlRenderBackend::State::UploadIndices(GpuMesh& gpu, const Mesh& mesh, const MeshChanges* record)
{
    const std::span<const uint32_t> indices = mesh.DrawIndices();
    const auto count = static_cast<int32_t>(indices.size());
    const bool wide = mesh.IndexFormat() == IndexFormat::Bits32;
    const int32_t size = wide ? 4 : 2;
    // The element buffer binding belongs to the bound vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.Indices);
    const bool layout = size != gpu.IndexSize || count > gpu.IndexCapacity;
    if (layout)
    {
        gpu.IndexSize = size;
        gpu.IndexType = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        gpu.IndexCapacity = CapacityFor(count, mesh.IsDynamic());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpu.IndexCapacity) * size, nullptr,
                     mesh.IsDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        ++Uploads.BufferAllocations;
    }
    const ChangedRange range =
        layout || record == nullptr ? ChangedRange{0, count} : Clipped(record->Indices, count);
    if (range.Empty())
    {
        return;
    }
    const std::span<const uint32_t> part =
        indices.subspan(static_cast<std::size_t>(range.From), static_cast<std::size_t>(range.Count()));
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(range.Count()) * size;
    const GLintptr at = static_cast<GLintptr>(range.From) * size;
    if (wide)
    {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, at, bytes, part.data());
    }
    else
    {
        Staging16.resize(part.size());
        std::transform(part.begin(), part.end(), Staging16.begin(),
                       [](uint32_t i) { return static_cast<uint16_t>(i); });
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, at, bytes, Staging16.data());
    }
    Uploads.IndexBytes += bytes;
}

GLuint GlRenderBackend::State::DefaultTexture(std::string_view name) const noexcept
{
    if (name == "black")
    {
        return DefaultTextures[1];
    }
    if (name == "gray")
    {
        return DefaultTextures[2];
    }
    if (name == "bump")
    {
        return DefaultTextures[3];
    }
    return DefaultTextures[0];
}

// The texture uploaded when it is new or changed since (its pixels, also after its CPU copy was
// released). sRGB texels are decoded to linear light when sampled while the output is linear,
// and read as stored in the gamma space. A texture the device cannot hold is replaced by the
// slot's default texture, said once in the log.
GLuint GlRenderBackend::State::TextureFor(Texture2D* texture, std::string_view defaultName)
{
    if (texture == nullptr)
    {
        return DefaultTexture(defaultName);
    }
    GpuTexture& gpu = Textures[texture];
    const bool decode = LinearOutput && !texture->IsLinear();
    if (gpu.Id != 0 && gpu.Source.Get() == texture && gpu.Version == texture->Version() &&
        gpu.ApplyCount == texture->ApplyCount() && gpu.Decoded == decode)
    {
        return gpu.Failed ? DefaultTexture(defaultName) : gpu.Id;
    }
    if (gpu.Id == 0)
    {
        glGenTextures(1, &gpu.Id);
    }
    if (gpu.Source.Get() != texture)
    {
        gpu.Logged = false;
    }
    gpu.Source = texture;
    gpu.Version = texture->Version();
    gpu.ApplyCount = texture->ApplyCount();
    gpu.Decoded = decode;
    glBindTexture(GL_TEXTURE_2D, gpu.Id);
    Programs.ForgetTextureBindings();
    std::string refused;
    if (texture->Width() > MaxTextureSize || texture->Height() > MaxTextureSize)
    {
        refused = "it is larger than the device's largest texture (" + std::to_string(MaxTextureSize) +
                  " texels a side)";
    }
    else
    {
        while (glGetError() != GL_NO_ERROR)
        {
            // Errors of earlier calls are not this texture's.
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        GLint internal = GL_RGBA8;
        GLenum format = GL_RGBA;
        GLenum type = GL_UNSIGNED_BYTE;
        switch (texture->Format())
        {
        case TextureFormat::RGBA32:
            internal = decode ? GL_SRGB8_ALPHA8 : GL_RGBA8;
            break;
        case TextureFormat::R16:
            internal = GL_R16;
            format = GL_RED;
            type = GL_UNSIGNED_SHORT;
            break;
        case TextureFormat::R16Half:
            internal = GL_R16F;
            format = GL_RED;
            type = GL_HALF_FLOAT;
            break;
        }
        for (int32_t level = 0; level < texture->MipCount(); ++level)
        {
            glTexImage2D(GL_TEXTURE_2D, level, internal, texture->MipWidth(level), texture->MipHeight(level),
                         0, format, type, texture->UploadBytes(level).data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, texture->MipCount() - 1);
        if (const GLenum error = glGetError(); error != GL_NO_ERROR)
        {
            refused = "the driver refused its pixels (GL error " + std::to_string(error) + ")";
        }
    }
    gpu.Failed = !refused.empty();
    if (gpu.Failed)
    {
        if (!gpu.Logged)
        {
            gpu.Logged = true;
            Log::Warning("[Render] texture '" + texture->Name() + "' (" + std::to_string(texture->Width()) +
                         " x " + std::to_string(texture->Height()) + ") cannot be drawn: " + refused +
                         "; its slots read their default texture");
        }
        return DefaultTexture(defaultName);
    }
    const bool mips = texture->MipCount() > 1;
    const GLint wrap = texture->Wrap() == TextureWrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    switch (texture->Filter())
    {
    case TextureFilter::Point:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        break;
    case TextureFilter::Bilinear:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        break;
    case TextureFilter::Trilinear:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        break;
    }
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") && texture->Anisotropy() > 1)
    {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        static_cast<float>(texture->Anisotropy()));
    }
    return gpu.Id;
}

namespace
{

// Culling, depth and blending from the material's switches where its shader declares them,
// else from the shader's kind: transparent kinds blend and leave depth alone.
DrawState ResolveState(const Material& material, const Shader& shader)
{
    static const int32_t cullId = ShaderProperty::ToId("_Cull");
    static const int32_t zTestId = ShaderProperty::ToId("_ZTest");
    static const int32_t zWriteId = ShaderProperty::ToId("_ZWrite");
    static const int32_t srcId = ShaderProperty::ToId("_SrcBlend");
    static const int32_t dstId = ShaderProperty::ToId("_DstBlend");
    const std::string_view kind = shader.Tag("RenderType");
    const bool transparent = kind == "Transparent" || kind == "Overlay";

    DrawState state;
    const int cull = static_cast<int>(MaterialFloat(material, cullId, transparent ? 0.0f : 2.0f));
    state.Cull = cull == 1 || cull == 2 ? cull : 0;
    const float zTest = MaterialFloat(material, zTestId, 4.0f);
    state.DepthFunc = zTest == 0.0f ? 0 : CompareOf(zTest);
    state.DepthWrite = MaterialFloat(material, zWriteId, transparent ? 0.0f : 1.0f) != 0.0f;

    const auto blend = [&state](GLenum src, GLenum dst)
    {
        state.Blend = !(src == GL_ONE && dst == GL_ZERO);
        state.Src = src;
        state.Dst = dst;
    };
    if (shader.HasProperty(srcId) && shader.HasProperty(dstId))
    {
        blend(BlendOf(material.GetFloat(srcId)), BlendOf(material.GetFloat(dstId)));
    }
    else if (shader.Name() == "Duskvane/PassthroughMask")
    {
        // Depth only: the room drawn beneath is the passthrough on the desktop.
        blend(GL_ZERO, GL_ONE);
    }
    else if (!transparent)
    {
        blend(GL_ONE, GL_ZERO);
    }
    else if (shader.Name() == "Duskvane/FxAdditive")
    {
        blend(GL_SRC_ALPHA, GL_ONE);
    }
    else if (shader.Name() == "Duskvane/FxMultiply")
    {
        blend(GL_DST_COLOR, GL_ZERO);
    }
    else
    {
        blend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    return state;
}

} // namespace

// Only what differs from the state the driver holds is sent.
void GlRenderBackend::State::ApplyState(const DrawState& state)
{
    GlFrameCounters& counters = Programs.Counters();
    const DrawState& held = Held;
    const bool known = StateKnown;
    if (!known || held.Cull != state.Cull)
    {
        if (state.Cull != 0)
        {
            glEnable(GL_CULL_FACE);
            glCullFace(state.Cull == 1 ? GL_FRONT : GL_BACK);
            counters.StateChanges += 2;
        }
        else
        {
            glDisable(GL_CULL_FACE);
            ++counters.StateChanges;
        }
    }
    if (!known || held.DepthFunc != state.DepthFunc)
    {
        if (state.DepthFunc == 0)
        {
            glDisable(GL_DEPTH_TEST);
            ++counters.StateChanges;
        }
        else
        {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(state.DepthFunc);
            counters.StateChanges += 2;
        }
    }
    if (!known || held.DepthWrite != state.DepthWrite)
    {
        glDepthMask(state.DepthWrite ? GL_TRUE : GL_FALSE);
        ++counters.StateChanges;
    }
    if (!known || held.Blend != state.Blend)
    {
        if (state.Blend)
        {
            glEnable(GL_BLEND);
        }
        else
        {
            glDisable(GL_BLEND);
        }
        ++counters.StateChanges;
    }
    if (state.Blend && (!known || !held.Blend || held.Src != state.Src || held.Dst != state.Dst))
    {
        glBlendFunc(state.Src, state.Dst);
        ++counters.StateChanges;
    }
    Held = state;
    StateKnown = true;
}

void GlRenderBackend::State::BindVao(GLuint vao) noexcept
{
    if (BoundVao != vao)
    {
        glBindVertexArray(vao);
        BoundVao = vao;
        ++Programs.Counters().StateChanges;
    }
}

// A draw without instances reads its object matrix from the constant value of the instance
// attribute, so one shader source serves both. The instance slots' arrays are enabled only
// for the instanced draw itself. The value is sent only when it changed.
void GlRenderBackend::State::BindMatrix(const Matrix4x4& m) noexcept
{
    if (MatrixKnown && HeldMatrix.m == m.m)
    {
        return;
    }
    for (GLuint c = 0; c < 4; ++c)
    {
        glVertexAttrib4fv(InstanceSlot + c, &m.m[static_cast<std::size_t>(c * 4)]);
    }
    HeldMatrix = m;
    MatrixKnown = true;
    Programs.Counters().StateChanges += 4;
}

void GlRenderBackend::State::BindInstances(std::span<const Matrix4x4> matrices)
{
    const auto bytes = static_cast<GLsizeiptr>(matrices.size_bytes());
    const auto at = static_cast<std::size_t>(Instances.Write(matrices.data(), bytes, sizeof(Matrix4x4)));
    Programs.Counters().BufferBytes += bytes;
    Programs.Counters().StateChanges += 12;
    for (GLuint c = 0; c < 4; ++c)
    {
        glEnableVertexAttribArray(InstanceSlot + c);
        glVertexAttribPointer(
            InstanceSlot + c, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
            reinterpret_cast<const void*>(at + static_cast<std::size_t>(c) * 4 * sizeof(float)));
        glVertexAttribDivisor(InstanceSlot + c, 1);
    }
}

void GlRenderBackend::State::EndInstances() noexcept
{
    for (GLuint c = 0; c < 4; ++c)
    {
        glVertexAttribDivisor(InstanceSlot + c, 0);
        glDisableVertexAttribArray(InstanceSlot + c);
    }
    Programs.Counters().StateChanges += 8;
    // The disabled slots read their constant value again, whatever it was.
    MatrixKnown = false;
}

// How many draws after the one at Order[at] draw the same sub-mesh with the same material and
// no property block, so that they can be one instanced call with it (0 when the draw has a
// block or is not a plain mesh draw).
int32_t GlRenderBackend::State::RepeatsAfter(const RenderFrame& frame, std::size_t at,
                                             const Camera* camera) const
{
    const std::span<const DrawSubmission> draws = frame.Submissions();
    const auto plain = [&](const DrawSubmission& d)
    {
        return (d.Kind == DrawKind::Renderer || d.Kind == DrawKind::Mesh) && d.PropertyBlockIndex < 0 &&
               (d.Camera == nullptr || d.Camera == camera);
    };
    const DrawSubmission& first = draws[static_cast<std::size_t>(Order[at])];
    if (!plain(first))
    {
        return 0;
    }
    int32_t repeats = 0;
    for (std::size_t k = at + 1; k < Order.size(); ++k)
    {
        const DrawSubmission& next = draws[static_cast<std::size_t>(Order[k])];
        if (!plain(next) || next.Mesh.Get() != first.Mesh.Get() || next.SubMesh != first.SubMesh ||
            next.Material.Get() != first.Material.Get())
        {
            break;
        }
        ++repeats;
    }
    return repeats;
}

void GlRenderBackend::State::DrawLine(const DrawSubmission& draw)
{
    const auto* strip = static_cast<const LineStrip*>(draw.Source);
    const std::span<const Vector3> points = strip->Points();
    if (points.size() < 2)
    {
        return;
    }
    LineVertices.clear();
    const std::size_t count = points.size() + (strip->Loop() && points.size() >= 3 ? 1 : 0);
    for (std::size_t i = 0; i < count; ++i)
    {
        const Vector3 p = points[i % points.size()];
        const Color c = strip->ColorAt(static_cast<float>(i) / static_cast<float>(count - 1));
        LineVertices.insert(LineVertices.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a});
    }
    BindVao(LineVao);
    constexpr GLsizeiptr stride = 7 * sizeof(float);
    const auto bytes = static_cast<GLsizeiptr>(LineVertices.size() * sizeof(float));
    const GLintptr at = Lines.Write(LineVertices.data(), bytes, stride);
    Programs.Counters().BufferBytes += bytes;
    ++Programs.Counters().DrawCalls;
    BindMatrix(draw.ObjectToWorld);
    glDrawArrays(GL_LINE_STRIP, static_cast<GLint>(at / stride), static_cast<GLsizei>(count));
    // Its colours came from the array.
    WhiteKnown = false;
}

namespace
{

// Opaque draws (before the alpha-tested queue) that write depth and do not blend give the same
// picture in any order, up to exactly equal depths.
constexpr int32_t LastOpaqueQueue = 2449;

bool Reorderable(const DrawSubmission& draw, const DrawState& state) noexcept
{
    return draw.Kind != DrawKind::Line && draw.RenderQueue <= LastOpaqueQueue && !state.Blend &&
           state.DepthWrite && (state.DepthFunc == GL_LESS || state.DepthFunc == GL_LEQUAL);
}

} // namespace

// The frame's order with each run of reorderable draws of one queue and sorting order grouped
// by shader, then by material, then by mesh, in the order each was first met; everything else (every
// transparent draw, and any draw whose order shows) stays where the frame put it.
void GlRenderBackend::State::SortOpaqueRuns(const RenderFrame& frame)
{
    const std::span<const DrawSubmission> draws = frame.Submissions();
    Order.clear();
    const Material* resolved = nullptr;
    DrawState state;
    const auto reorderable = [&](const DrawSubmission& draw)
    {
        const Material* material = draw.Material.Get();
        if (material == nullptr || material->Shader() == nullptr)
        {
            return false;
        }
        if (material != resolved)
        {
            resolved = material;
            state = ResolveState(*material, *material->Shader());
        }
        return Reorderable(draw, state);
    };
    constexpr uint64_t RankBits = 16;
    std::size_t i = 0;
    while (i < draws.size())
    {
        std::size_t end = i + 1;
        if (reorderable(draws[i]))
        {
            while (end < draws.size() && end - i < (1u << RankBits) &&
                   draws[end].RenderQueue == draws[i].RenderQueue &&
                   draws[end].SortingOrder == draws[i].SortingOrder && reorderable(draws[end]))
            {
                ++end;
            }
        }
        if (end - i < 3)
        {
            for (; i < end; ++i)
            {
                Order.push_back(static_cast<int32_t>(i));
            }
            continue;
        }
        const auto rank = [this](const void* key)
        {
            const auto found = std::find(Seen.begin(), Seen.end(), key);
            if (found != Seen.end())
            {
                return static_cast<uint64_t>(found - Seen.begin());
            }
            Seen.push_back(key);
            return static_cast<uint64_t>(Seen.size() - 1);
        };
        Keys.clear();
        Seen.clear();
        for (std::size_t k = i; k < end; ++k)
        {
            Keys.push_back(rank(draws[k].Material->Shader()) << (3 * RankBits) |
                           static_cast<uint64_t>(k - i));
        }
        Seen.clear();
        for (std::size_t k = i; k < end; ++k)
        {
            Keys[k - i] |= rank(draws[k].Material.Get()) << (2 * RankBits);
        }
        // Within a material, the draws of one mesh together: repeated pieces draw as one.
        Seen.clear();
        for (std::size_t k = i; k < end; ++k)
        {
            Keys[k - i] |= rank(draws[k].Mesh.Get()) << RankBits;
        }
        std::sort(Keys.begin(), Keys.end());
        for (const uint64_t key : Keys)
        {
            Order.push_back(static_cast<int32_t>(i + (key & ((1u << RankBits) - 1))));
        }
        i = end;
    }
}

// Forgets the uploads of meshes and textures that were destroyed.
void GlRenderBackend::State::Purge()
{
    for (auto it = Meshes.begin(); it != Meshes.end();)
    {
        if (it->second.Source.Get() == nullptr && it->second.Version != 0)
        {
            glDeleteVertexArrays(1, &it->second.Vao);
            glDeleteBuffers(1, &it->second.Vertices);
            glDeleteBuffers(1, &it->second.Indices);
            it = Meshes.erase(it);
        }
        else
        {
            ++it;
        }
    }
    for (auto it = Textures.begin(); it != Textures.end();)
    {
        if (it->second.Source.Get() == nullptr)
        {
            glDeleteTextures(1, &it->second.Id);
            it = Textures.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

GlRenderBackend::GlRenderBackend(std::shared_ptr<const Resources> resources)
    : _state(std::make_unique<State>(std::move(resources)))
{
    _state->Order.reserve(RenderFrame::ReservedDraws);
    _state->Keys.reserve(RenderFrame::ReservedDraws);
    _state->Seen.reserve(RenderFrame::ReservedDraws);
    _state->StagingMatrices.reserve(RenderFrame::ReservedDraws);
    _state->CreateDefaults();
    _state->Text = std::make_unique<GlTextRenderer>(_state->Programs);
    State* state = _state.get();
    _state->Programs.SetTextureResolver([state](Texture2D* texture, std::string_view fallback)
                                        { return state->TextureFor(texture, fallback); });
}

GlRenderBackend::~GlRenderBackend()
{
    _state->Text.reset();
    _state->Release();
}

void GlRenderBackend::SetViewport(int32_t width, int32_t height) noexcept
{
    _state->Width = std::max(1, width);
    _state->Height = std::max(1, height);
}

int64_t GlRenderBackend::PresentedFrames() const noexcept
{
    return _state->Presented;
}

const FrameStatistics& GlRenderBackend::LastStatistics() const noexcept
{
    return _state->Statistics;
}

int32_t GlRenderBackend::DrawnTextLabels() const noexcept
{
    return _state->Text->DrawnLabels();
}

const GlMeshUploads& GlRenderBackend::LastMeshUploads() const noexcept
{
    return _state->Uploads;
}

const GlFrameCounters& GlRenderBackend::LastCounters() const noexcept
{
    return _state->Programs.Counters();
}

int64_t GlRenderBackend::IssuedDrawCalls() const noexcept
{
    return _state->Issued;
}

GlRenderBackend::SrgbTarget GlRenderBackend::LinearTarget() const noexcept
{
    return _state->WindowSrgb && !_state->ForceOffScreen ? SrgbTarget::Window : SrgbTarget::OffScreen;
}

void GlRenderBackend::UseOffScreenTarget(bool force) noexcept
{
    _state->ForceOffScreen = force;
}

bool GlRenderBackend::CompileShader(std::string_view shaderName, std::string& error)
{
    return _state->Programs.Compile(shaderName, error);
}

bool GlRenderBackend::SupportsShader(const Shader& shader) const
{
    return _state->Programs.Supports(shader.Name());
}

bool GlRenderBackend::SupportsTextureFormat(TextureFormat format) const
{
    switch (format)
    {
    case TextureFormat::RGBA32:
    case TextureFormat::R16:
    case TextureFormat::R16Half:
        return true;
    }
    return false;
}

void GlRenderBackend::Present(const RenderFrame& frame)
{
    State& s = *_state;
    ++s.Presented;
    s.Statistics = frame.Statistics();
    s.Issued = 0;
    s.Uploads = GlMeshUploads{};
    s.Programs.Counters() = GlFrameCounters{};
    s.BeginOutput();
    glViewport(0, 0, s.Width, s.Height);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CW);

    const Camera* camera = Camera::Main();
    if (camera == nullptr)
    {
        if (!s.WarnedNoCamera)
        {
            Log::Warning("[Render] no main camera: the window shows nothing");
            s.WarnedNoCamera = true;
        }
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        s.EndOutput();
        return;
    }
    // The clear colour is authored in sRGB, as material colours are.
    const Color clear = s.LinearOutput ? camera->ClearColor().Linear() : camera->ClearColor();
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    switch (camera->Clear())
    {
    case CameraClear::Sky:
    case CameraClear::SolidColor:
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClear::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClear::Nothing:
        break;
    }
    const float aspect = static_cast<float>(s.Width) / static_cast<float>(s.Height);
    const Matrix4x4 view =
        Matrix4x4::TRS(camera->Node().Position(), camera->Node().Rotation(), Vector3::One()).Inverse();
    const Matrix4x4 worldToClip = Projection(*camera, aspect) * view;
    s.Programs.BeginFrame(worldToClip, camera->Node().Position(), s.LinearOutput);
    s.StateKnown = false;
    s.MatrixKnown = false;
    s.WhiteKnown = false;
    s.UpKnown = false;
    s.BoundVao = ~0u;
    s.Instances.BeginFrame();
    s.Lines.BeginFrame();

    // Consecutive draws of one material share its program, state and values: only a draw's
    // property block (and the one after it) sends values again.
    const Material* current = nullptr;
    GlPrograms::Program* program = nullptr;
    bool blockSent = false;
    s.SortOpaqueRuns(frame);
    const std::span<const DrawSubmission> draws = frame.Submissions();
    for (std::size_t at = 0; at < s.Order.size(); ++at)
    {
        const DrawSubmission& draw = draws[static_cast<std::size_t>(s.Order[at])];
        if (draw.Camera != nullptr && draw.Camera != camera)
        {
            continue;
        }
        const Material* material = draw.Material.Get();
        if (material == nullptr || material->Shader() == nullptr)
        {
            continue;
        }
        const Shader& shader = *material->Shader();
        const PropertyBlock* block = frame.PropertiesOf(draw);
        if (material != current)
        {
            program = s.Programs.Use(shader, *material);
            if (program == nullptr)
            {
                current = nullptr;
                continue;
            }
            s.ApplyState(ResolveState(*material, shader));
        }
        if (material != current || block != nullptr || blockSent)
        {
            s.Programs.SetValues(*program, shader, *material, block);
            blockSent = block != nullptr;
        }
        current = material;
        if (draw.Kind == DrawKind::Line)
        {
            s.DrawLine(draw);
            ++s.Issued;
            continue;
        }
        GpuMesh* gpu = s.Upload(draw);
        const Mesh* mesh = draw.Mesh.Get();
        if (gpu == nullptr || mesh == nullptr || draw.SubMesh >= mesh->SubMeshCount())
        {
            continue;
        }
        const SubMeshRange& range = mesh->SubMesh(draw.SubMesh);
        if (range.IndexCount <= 0)
        {
            continue;
        }
        s.BindVao(gpu->Vao);
        GlFrameCounters& counters = s.Programs.Counters();
        // Meshes without colours draw white, without normals face up: constant values of the
        // attributes their vertex arrays leave off.
        if (!mesh->HasColors() && !s.WhiteKnown)
        {
            glVertexAttrib4f(ColorSlot, 1.0f, 1.0f, 1.0f, 1.0f);
            ++counters.StateChanges;
        }
        if (!mesh->HasNormals() && !s.UpKnown)
        {
            glVertexAttrib3f(NormalSlot, 0.0f, 1.0f, 0.0f);
            ++counters.StateChanges;
        }
        s.WhiteKnown = !mesh->HasColors();
        s.UpKnown = !mesh->HasNormals();
        const auto* offset = reinterpret_cast<const void*>(static_cast<std::size_t>(range.IndexStart) *
                                                           static_cast<std::size_t>(gpu->IndexSize));
        if (draw.Kind == DrawKind::Instanced)
        {
            s.BindInstances(frame.InstanceMatrices(draw));
            glDrawElementsInstancedBaseVertex(GL_TRIANGLES, range.IndexCount, gpu->IndexType, offset,
                                              draw.InstanceCount, range.BaseVertex);
            s.EndInstances();
        }
        else if (const int32_t repeats = program->ReadsInstanceId ? 0 : s.RepeatsAfter(frame, at, camera);
                 repeats > 0)
        {
            // The same piece again and again: one instanced call, the draws' matrices as its
            // instances, drawn in their order.
            s.StagingMatrices.clear();
            for (std::size_t k = at; k <= at + static_cast<std::size_t>(repeats); ++k)
            {
                s.StagingMatrices.push_back(draws[static_cast<std::size_t>(s.Order[k])].ObjectToWorld);
            }
            s.BindInstances(s.StagingMatrices);
            glDrawElementsInstancedBaseVertex(GL_TRIANGLES, range.IndexCount, gpu->IndexType, offset,
                                              repeats + 1, range.BaseVertex);
            s.EndInstances();
            s.Issued += repeats;
            at += static_cast<std::size_t>(repeats);
        }
        else
        {
            s.BindMatrix(draw.ObjectToWorld);
            glDrawElementsBaseVertex(GL_TRIANGLES, range.IndexCount, gpu->IndexType, offset,
                                     range.BaseVertex);
        }
        ++s.Issued;
        ++counters.DrawCalls;
    }
    glBindVertexArray(0);
    // Labels are not submissions (so both backends record the same frame): their glyphs are
    // drawn over the scene's draws.
    s.Text->DrawLabels();
    s.Programs.Counters().BufferBytes += s.Uploads.VertexBytes() + s.Uploads.IndexBytes;
    s.EndOutput();
    if (frame.Index() % 120 == 0)
    {
        s.Purge();
    }
}

} // namespace Duskvane::Platform
