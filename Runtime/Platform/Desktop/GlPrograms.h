#pragma once
// The desktop backend's shader programs: for each shader name, our GLSL source (one file holding
// both stages) compiled once per set of enabled keywords and linked, with its uniform locations
// and sampler units learnt as they are first asked for. A source that is missing, or fails to
// compile or link, makes the shader unsupported and is logged once with the shader's name and the
// driver's message. Needs a current GL context.
//
// The calls to the driver are kept to what changed: the frame's camera values live in one
// uniform block every program reads (written once per frame), the global values are given to a
// program once per frame (again only after a draw's own value covered one of them), a uniform
// is sent only when its value differs from the one the program holds, a program is switched to
// and a texture bound only when another one is in place.

#include "Platform/Desktop/GlFrameCounters.h"
#include "Platform/Math/Matrix4x4.h"
#include "Platform/Math/Vector3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    // The value a program's uniform holds, as last sent (Kind None: not known).
    struct HeldValue
    {
        enum class Type : uint8_t
        {
            None,
            Float,
            Vector,
            Matrix,
        };
        Type Kind = Type::None;
        // The value belongs to the global values (sent once per frame).
        bool Global = false;
        std::array<float, 16> Values{};
    };
    struct Program
    {
        unsigned Id = 0;
        // The source reads gl_InstanceID: its draws are not merged into instanced ones.
        bool ReadsInstanceId = false;
        // Uniform location by property id (-2: not asked yet, -1: the program has no such
        // uniform).
        std::vector<int> Locations;
        // Texture unit by property id (-1: none yet), handed out in the order samplers are met.
        std::vector<int> Units;
        int UnitCount = 0;
        // By location.
        std::vector<HeldValue> Held;
        // The frame the global values were last sent in, and whether a draw's own value has
        // covered one of them since.
        int64_t GlobalsFrame = -1;
        bool GlobalsCovered = false;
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
    // Writes the frame's uniform block; everything the driver is known to hold is asked again.
    void BeginFrame(const Matrix4x4& worldToClip, Vector3 cameraPosition, bool linearColors) noexcept;
    // Texture bindings were changed behind these programs' backs (an upload).
    void ForgetTextureBindings() noexcept { _boundTextures.fill(~0u); }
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
    void Apply(Program& program, const PropertySheet& sheet, const Shader& shader, bool global);
    // Whether the value differs from the one the uniform holds (and takes it as held).
    bool Changed(Program& program, int location, HeldValue::Type kind, const float* values, std::size_t count,
                 bool global) noexcept;
    void SendFloat(Program& program, int location, float value, bool global);
    void SendVector(Program& program, int location, const Vector4& value, bool global);
    void SendMatrix(Program& program, int location, const Matrix4x4& value, bool global);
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
    bool _linearColors = false;
    GlFrameCounters _counters;
    // The frame's uniform block (camera values), bound to binding point FrameBlockBinding.
    unsigned _frameBlock = 0;
    int64_t _frame = 0;
    unsigned _current = ~0u;
    int _activeUnit = -1;
    std::array<unsigned, 32> _boundTextures{};
};

} // namespace Duskvane::Platform
