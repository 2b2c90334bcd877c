#pragma once
// The desktop backend's shader programs: for each shader name, our GLSL source (one file holding
// both stages) compiled once per set of enabled keywords and linked, with its uniform locations
// and sampler units learnt as they are first asked for. A source that is missing, or fails to
// compile or link, makes the shader unsupported and is logged once with the shader's name and the
// driver's message. Needs a current GL context.

#include "Platform/Desktop/GlFrameCounters.h"
#include "Platform/Math/Matrix4x4.h"
#include "Platform/Math/Vector3.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Duskvane::Platform
{

class Material;
class PropertySheet;
class Resources;
class Shader;
class Texture2D;

class GlPrograms
{
public:
    struct Program
    {
        unsigned Id = 0;
        int WorldToClip = -1;
        int CameraPosition = -1;
        // Uniform location by property id (-1: the program has no such uniform).
        std::unordered_map<int32_t, int> Locations;
        // Texture unit by property id, handed out in the order samplers are first met.
        std::unordered_map<int32_t, int> Units;
    };
    // The GL texture for a texture value, or for the named default when it is null.
    using TextureResolver = std::function<unsigned(Texture2D*, std::string_view)>;

    // Where the sources are read from ("Shaders/GLSL/<name>.glsl"); null: Resources::Default().
    explicit GlPrograms(std::shared_ptr<const Resources> resources);
    ~GlPrograms();
    GlPrograms(const GlPrograms&) = delete;
    GlPrograms& operator=(const GlPrograms&) = delete;

    static constexpr std::string_view SourceFolder = "Shaders/GLSL/";

    // --- Building ------------------------------------------------------------------------------
    // The shader's program without keywords, built on the first call; false with the reason.
    bool Compile(std::string_view shaderName, std::string& error);
    bool Supports(std::string_view shaderName);

    // --- Drawing -------------------------------------------------------------------------------
    void SetTextureResolver(TextureResolver resolver) { _textures = std::move(resolver); }
    // linearColors: the frame is drawn in the linear colour space, where values of properties
    // declared as colours (authored in sRGB) reach the shaders converted to linear light;
    // vectors and every other value go as they are.
    void BeginFrame(const Matrix4x4& worldToClip, Vector3 cameraPosition, bool linearColors) noexcept;
    bool LinearColors() const noexcept { return _linearColors; }
    // The program for the material's keywords (and the global ones the shader declares), in use;
    // null when it cannot be built.
    Program* Use(const Shader& shader, const Material& material);
    // The program of a source the backend draws with itself (no material, no keywords), in use
    // with the frame's uniforms; null when it cannot be built (logged once, as for any shader).
    Program* UseInternal(std::string_view shaderName);
    // Uniforms for one draw: the globals, the shader's declared defaults, the material's values,
    // then the draw's property block (each later one wins).
    void SetValues(Program& program, const Shader& shader, const Material& material,
                   const PropertySheet* block);
    // The calls made since the counters were last reset (the backend resets them each frame).
    GlFrameCounters& Counters() noexcept { return _counters; }

private:
    struct Entry
    {
        bool Tried = false;
        bool Ok = false;
        bool Logged = false;
        std::string Error;
        std::string Source;
        std::map<uint32_t, Program> Variants;
    };

    Entry& EntryOf(std::string_view shaderName);
    Program* Variant(Entry& entry, std::string_view shaderName, uint32_t mask, const Shader* shader);
    bool Build(Entry& entry, uint32_t mask, const Shader* shader, Program& out);
    int Location(Program& program, int32_t id);
    void Apply(Program& program, const PropertySheet& sheet, const Shader& shader);
    void CountUniform(std::size_t bytes) noexcept
    {
        ++_counters.UniformCalls;
        _counters.UniformBytes += static_cast<int64_t>(bytes);
    }
    void BindTexture(Program& program, int32_t id, int location, Texture2D* texture,
                     std::string_view fallback);

    std::shared_ptr<const Resources> _resources;
    std::map<std::string, Entry, std::less<>> _entries;
    TextureResolver _textures;
    Matrix4x4 _worldToClip = Matrix4x4::Identity();
    Vector3 _cameraPosition;
    bool _linearColors = false;
    GlFrameCounters _counters;
};

} // namespace Duskvane::Platform
