/*
 * Builds GL programs from GLSL sources, one per shader name and keyword mask, and feeds them
 * uniforms and textures while skipping calls that would repeat what GL already holds. The first
 * request for a shader reads its source and builds the variant without keywords; other masks are
 * built on demand from the same text. A frame runs BeginFrame, then Use and SetValues for each
 * draw. The skipping rests on records of the program in use, the active unit, the bound textures
 * and each program's held uniform values, so those records must stay true to GL.
 */
#include "Platform/Desktop/GlPrograms.h"

#include "Platform/Math/Color.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/PropertySheet.h"
#include "Platform/Render/Shader.h"
#include "Platform/Render/ShaderGlobals.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"

#include <epoxy/gl.h>

#include <array>
#include <fstream>
#include <sstream>

namespace Duskvane::Platform
{

namespace
{

// Shared by every source: the attribute slots the backend feeds and the frame's uniforms.
constexpr std::string_view VertexPrelude = R"(#define DV_VERTEX_STAGE 1
#define DV_VARYING out
layout(location = 0) in vec3 dv_Position;
layout(location = 1) in vec3 dv_Normal;
layout(location = 2) in vec4 dv_Tangent;
layout(location = 3) in vec4 dv_Color;
layout(location = 4) in vec4 dv_Uv0;
layout(location = 5) in vec4 dv_Uv1;
layout(location = 6) in vec4 dv_Uv2;
layout(location = 7) in vec4 dv_Uv3;
layout(location = 8) in mat4 dv_ObjectToWorld;
)";
// DV_VARYING is `in` here and `out` in the vertex prelude, so one source text can declare a
// varying once for both stages.
constexpr std::string_view FragmentPrelude = R"(#define DV_FRAGMENT_STAGE 1
#define DV_VARYING in
layout(location = 0) out vec4 dv_Target;
)";
// The frame's camera values: one block for every program, written once per frame.
constexpr std::string_view CommonPrelude = R"(layout(std140) uniform dv_Frame
{
    mat4 dv_WorldToClip;
    vec3 dv_CameraPosition;
};
)";
// Joins the two halves of the frame block: Build ties each program's dv_Frame to this point, and
// BeginFrame binds the buffer to it.
constexpr GLuint FrameBlockBinding = 0;
// The block's std140 layout: the matrix by columns, then the position padded to a vec4.
struct FrameBlock
{
    std::array<float, 16> WorldToClip;
    // The shader reads three of these floats; the fourth fills the block up to a multiple of 16
    // bytes.
    std::array<float, 4> CameraPosition;
};
// 64 bytes of matrix plus 16 of position. The struct is uploaded byte for byte, so its size has to
// agree with the block in CommonPrelude.
static_assert(sizeof(FrameBlock) == 80);

bool ReadFile(const std::filesystem::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out = bytes.str();
    // An empty file counts as read: inserting nothing marks `bytes` as failed, while the stream
    // tested here is `in`.
    return in.good() || in.eof();
}

// GL has separate queries for shaders and programs, so `program` must say truly which kind
// `object` is.
std::string InfoLog(GLuint object, bool program)
{
    GLint length = 0;
    if (program)
    {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    else
    {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // At least one byte, so the driver has somewhere to write even when it reports a length of 0.
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    GLsizei written = 0;
    if (program)
    {
        glGetProgramInfoLog(object, length, &written, log.data());
    }
    else
    {
        glGetShaderInfoLog(object, length, &written, log.data());
    }
    // The written count leaves out the terminating null, so this drops the null and any unused
    // tail.
    log.resize(static_cast<std::size_t>(written > 0 ? written : 0));
    while (!log.empty() && (log.back() == '\n' || log.back() == '\r' || log.back() == ' '))
    {
        log.pop_back();
    }
    // One log line: the driver's lines joined.
    for (char& c : log)
    {
        if (c == '\n' || c == '\r')
        {
            c = ' ';
        }
    }
    return log.empty() ? "no message from the driver" : log;
}

// Replaces each line `#include "Name"` with the text of "Shaders/GLSL/Name.glsl" (one level:
// the shared pieces include nothing themselves). False with the missing name.
bool ExpandIncludes(const Resources& resources, std::string& source, std::string& error)
{
    static constexpr std::array<std::string_view, 1> extensions{".glsl"};
    std::string out;
    std::size_t start = 0;
    while (start < source.size())
    {
        std::size_t end = source.find('\n', start);
        // A last line without a newline ends at the end of the text; `start` then steps past it
        // and the loop stops.
        if (end == std::string::npos)
        {
            end = source.size();
        }
        const std::string_view line(source.data() + start, end - start);
        constexpr std::string_view directive = "#include \"";
        // The match is exact: the directive opens the line, the closing quote ends it, and the
        // name has at least one character. Other lines are copied unchanged.
        if (line.starts_with(directive) && line.size() > directive.size() + 1 && line.back() == '"')
        {
            // For `#include "Lighting"`, 19 characters with a directive of 10, this takes 19 - 10
            // - 1 = 8 characters from position 10.
            const std::string name(line.substr(directive.size(), line.size() - directive.size() - 1));
            const std::string path = std::string(GlPrograms::SourceFolder) + name;
            std::string text;
            const auto file = resources.TryResolve(path, extensions);
            if (!file || !ReadFile(*file, text))
            {
                error = "no GLSL source '" + path + "' for its #include";
                return false;
            }
            out += text;
            out += '\n';
        }
        else
        {
            out.append(line);
            out += '\n';
        }
        start = end + 1;
    }
    // Replaced only at the end: `line` is a view into `source` during the loop, and a missing
    // include leaves the caller's text as it was.
    source = std::move(out);
    return true;
}

// An sRGB colour held as a vector, in linear light (alpha as it is).
Vector4 ToLinear(const Vector4& srgb) noexcept
{
    return {Color::GammaToLinear(srgb.x), Color::GammaToLinear(srgb.y), Color::GammaToLinear(srgb.z), srgb.w};
}

// Returns 0 on failure, a name GL never gives a shader, with the stage and the driver's message in
// `error`. A non-zero shader belongs to the caller, who must delete it.
GLuint CompileStage(GLenum stage, const std::string& text, std::string& error)
{
    const GLuint id = glCreateShader(stage);
    const char* source = text.c_str();
    glShaderSource(id, 1, &source, nullptr);
    glCompileShader(id);
    GLint ok = GL_FALSE;
    glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        // The log is fetched before the shader is deleted, because it goes with the object.
        error =
            std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " stage: " + InfoLog(id, false);
        glDeleteShader(id);
        return 0;
    }
    return id;
}

} // namespace

GlPrograms::GlPrograms(std::shared_ptr<const Resources> resources) : _resources(std::move(resources))
{
}

GlPrograms::~GlPrograms()
{
    // GL ignores the name 0, so neither a frame buffer that was never made nor an empty program
    // kept for a failed variant needs a test. The GL context must still be current here.
    glDeleteBuffers(1, &_frameBlock);
    for (auto& [name, entry] : _entries)
    {
        for (auto& [mask, program] : entry.Variants)
        {
            glDeleteProgram(program.Id);
        }
    }
}

GlPrograms::Entry& GlPrograms::EntryOf(std::string_view shaderName)
{
    auto it = _entries.find(shaderName);
    if (it == _entries.end())
    {
        it = _entries.emplace(std::string(shaderName), Entry{}).first;
    }
    return it->second;
}

bool GlPrograms::Build(Entry& entry, uint32_t mask, const Shader* shader, Program& out)
{
    std::string defines;
    if (shader != nullptr)
    {
        const auto keywords = shader->Keywords();
        // Bit i stands for the i-th keyword of the shader, the same numbering Use follows: mask 5
        // defines keywords 0 and 2. The loop ends at 32 because the mask has no more bits and a
        // longer shift would be undefined.
        for (std::size_t i = 0; i < keywords.size() && i < 32; ++i)
        {
            if ((mask & (1u << i)) != 0)
            {
                defines += "#define " + keywords[i] + " 1\n";
            }
        }
    }
    // GLSL wants #version ahead of everything but comments and white space, so the defines follow
    // it.
    const std::string head = "#version 330 core\n" + defines;
    std::string error;
    // The #line directive restarts the numbering after the preludes, so line numbers in driver
    // messages count from the top of the expanded source.
    const GLuint vertex = CompileStage(
        GL_VERTEX_SHADER,
        head + std::string(VertexPrelude) + std::string(CommonPrelude) + "#line 1\n" + entry.Source, error);
    // Not tried when the vertex stage failed, so `error` keeps that first message.
    const GLuint fragment = vertex == 0
                                ? 0
                                : CompileStage(GL_FRAGMENT_SHADER,
                                               head + std::string(FragmentPrelude) +
                                                   std::string(CommonPrelude) + "#line 1\n" + entry.Source,
                                               error);
    if (vertex == 0 || fragment == 0)
    {
        // Only the vertex shader can exist at this point; when it is the one that failed, its name
        // is 0 and GL ignores the call.
        glDeleteShader(vertex);
        entry.Error = error;
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Both shaders are still attached, so GL only marks them now and frees them together with the
    // program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        entry.Error = "link: " + InfoLog(program, true);
        glDeleteProgram(program);
        return false;
    }
    out.Id = program;
    // A plain text search over the expanded source, so a mention in a comment or an inactive
    // branch counts as well.
    out.ReadsInstanceId = entry.Source.find("gl_InstanceID") != std::string::npos;
    // Matrices nobody set read as identity, as the global values do; GL would start them at 0.
    glUseProgram(program);
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    static const Matrix4x4 identity = Matrix4x4::Identity();
    for (GLint i = 0; i < count; ++i)
    {
        std::array<char, 128> name{};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), nullptr, &size,
                           &type, name.data());
        if (type == GL_FLOAT_MAT4 && size == 1)
        {
            // Members of the dv_Frame block are listed among the active uniforms too, but have
            // location -1, which GL ignores. The frame's matrix therefore comes from the buffer
            // alone.
            glUniformMatrix4fv(glGetUniformLocation(program, name.data()), 1, GL_FALSE, identity.m.data());
        }
    }
    // Left in use (set up above).
    _current = program;
    ++_counters.ProgramChanges;
    // GLSL 3.30 cannot name a block's binding point in the source, so it is set here; a program
    // without the block is passed over.
    if (const GLuint block = glGetUniformBlockIndex(program, "dv_Frame"); block != GL_INVALID_INDEX)
    {
        glUniformBlockBinding(program, block, FrameBlockBinding);
    }
    return true;
}

// Returns the program for `mask`, building it at the first request, or null when it cannot be had.
// Tried, Ok and Logged in the entry make a failing shader cost one read, one base build and one
// log line, however many draws ask for it.
GlPrograms::Program* GlPrograms::Variant(Entry& entry, std::string_view shaderName, uint32_t mask,
                                         const Shader* shader)
{
    if (!entry.Tried)
    {
        // Set before the work, so a missing or broken source is not read again at the next call.
        entry.Tried = true;
        const std::string path = std::string(SourceFolder) + std::string(shaderName);
        const std::shared_ptr<const Resources> resources = _resources ? _resources : Resources::Default();
        static constexpr std::array<std::string_view, 1> extensions{".glsl"};
        const auto file = resources->TryResolve(path, extensions);
        if (!file || !ReadFile(*file, entry.Source))
        {
            entry.Error = "no GLSL source '" + path + "'";
        }
        else if (ExpandIncludes(*resources, entry.Source, entry.Error))
        {
            Program base;
            // The variant without keywords is built first whatever `mask` asks for: its result
            // decides whether the shader counts as supported at all.
            entry.Ok = Build(entry, 0, shader, base);
            if (entry.Ok)
            {
                entry.Variants.emplace(0u, base);
            }
        }
    }
    if (!entry.Ok)
    {
        if (!entry.Logged)
        {
            entry.Logged = true;
            Log::Error("[Render] shader '" + std::string(shaderName) + "' is not supported: " + entry.Error);
        }
        return nullptr;
    }
    auto it = entry.Variants.find(mask);
    if (it != entry.Variants.end())
    {
        // An Id of 0 marks a variant that failed earlier. The caller gets null without another
        // compile.
        return it->second.Id != 0 ? &it->second : nullptr;
    }
    Program variant;
    // Build stands first in the condition so that it runs even when an error has already been
    // logged for this shader.
    if (!Build(entry, mask, shader, variant) && !entry.Logged)
    {
        entry.Logged = true;
        Log::Error("[Render] shader '" + std::string(shaderName) +
                   "' failed with its keywords: " + entry.Error);
    }
    // A failed variant is kept as an empty program, so it is tried once.
    Program& kept = entry.Variants.emplace(mask, variant).first->second;
    return kept.Id != 0 ? &kept : nullptr;
}

// Tests only the variant without keywords, so success says nothing about the others. A repeated
// call answers from the stored entry, and `error` is emptied on success.
bool GlPrograms::Compile(std::string_view shaderName, std::string& error)
{
    Entry& entry = EntryOf(shaderName);
    const bool ok = Variant(entry, shaderName, 0, nullptr) != nullptr;
    error = ok ? std::string() : entry.Error;
    return ok;
}

bool GlPrograms::Supports(std::string_view shaderName)
{
    // The first question about a shader reads and compiles it, so this also needs a current GL
    // context.
    return Variant(EntryOf(shaderName), shaderName, 0, nullptr) != nullptr;
}

// Starts a frame: uploads the camera block and drops the records of what is bound. It must run
// before the frame's draws, since the new frame number is what makes SetValues send the globals to
// each program again.
void GlPrograms::BeginFrame(const Matrix4x4& worldToClip, Vector3 cameraPosition, bool linearColors) noexcept
{
    if (_linearColors != linearColors)
    {
        // Colour values are sent converted, or not: none held is known any more.
        for (auto& [name, entry] : _entries)
        {
            for (auto& [mask, program] : entry.Variants)
            {
                for (HeldValue& held : program.Held)
                {
                    // Clearing the kind is enough: Changed compares it before the numbers, and the
                    // senders never pass None, so the old numbers cannot match.
                    held.Kind = HeldValue::Type::None;
                }
            }
        }
    }
    _linearColors = linearColors;
    ++_frame;
    // Matches no program in use, so the next Use calls glUseProgram even if other code switched
    // programs between frames. The active unit and texture bindings are forgotten for the same
    // reason.
    _current = ~0u;
    _activeUnit = -1;
    ForgetTextureBindings();
    FrameBlock block{};
    std::copy(worldToClip.m.begin(), worldToClip.m.end(), block.WorldToClip.begin());
    block.CameraPosition = {cameraPosition.x, cameraPosition.y, cameraPosition.z, 0.0f};
    if (_frameBlock == 0)
    {
        // The buffer is made with the first frame, so constructing the object needs no GL call in
        // its body.
        glGenBuffers(1, &_frameBlock);
    }
    // New storage each frame: the last frame's draws may still read the old.
    glBindBuffer(GL_UNIFORM_BUFFER, _frameBlock);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), &block, GL_DYNAMIC_DRAW);
    // Programs read the block through this indexed binding point; the plain bind above serves the
    // upload.
    glBindBufferBase(GL_UNIFORM_BUFFER, FrameBlockBinding, _frameBlock);
    _counters.BufferBytes += static_cast<int64_t>(sizeof(FrameBlock));
}

// Picks the variant from the keywords switched on by the material or globally, and makes it the
// program in use. Null means this variant cannot be built.
GlPrograms::Program* GlPrograms::Use(const Shader& shader, const Material& material)
{
    uint32_t mask = 0;
    const auto keywords = shader.Keywords();
    for (std::size_t i = 0; i < keywords.size() && i < 32; ++i)
    {
        if (material.IsKeywordEnabled(keywords[i]) || ShaderGlobals::IsKeywordEnabled(keywords[i]))
        {
            // With keywords A, B and C, B on in the material and C on globally, the mask is 2 + 4
            // = 6.
            mask |= 1u << i;
        }
    }
    Program* program = Variant(EntryOf(shader.Name()), shader.Name(), mask, &shader);
    if (program == nullptr)
    {
        return nullptr;
    }
    // A variant built just now is already in use and recorded by Build, so it is not switched to
    // or counted twice.
    if (_current != program->Id)
    {
        glUseProgram(program->Id);
        _current = program->Id;
        ++_counters.ProgramChanges;
    }
    return program;
}

// For sources used by name without a Shader: the mask is 0 and there is no keyword list to define
// from.
GlPrograms::Program* GlPrograms::UseInternal(std::string_view shaderName)
{
    Program* program = Variant(EntryOf(shaderName), shaderName, 0, nullptr);
    if (program == nullptr)
    {
        return nullptr;
    }
    if (_current != program->Id)
    {
        glUseProgram(program->Id);
        _current = program->Id;
        ++_counters.ProgramChanges;
    }
    return program;
}

// Looks up a property's uniform location once per program and keeps it, indexed by property id. -2
// means not asked yet, while -1 is GL's answer for a name the program does not use, so misses are
// remembered too.
int GlPrograms::Location(Program& program, int32_t id)
{
    const auto at = static_cast<std::size_t>(id);
    if (at < program.Locations.size() && program.Locations[at] != -2)
    {
        return program.Locations[at];
    }
    if (at >= program.Locations.size())
    {
        // Asking for id 7 in a table of 3 grows it to 8, with the new slots between marked as not
        // asked.
        program.Locations.resize(at + 1, -2);
    }
    const int location = glGetUniformLocation(program.Id, ShaderProperty::NameOf(id).c_str());
    program.Locations[at] = location;
    if (location >= 0 && static_cast<std::size_t>(location) >= program.Held.size())
    {
        // Held is indexed by location and grows only here. Changed and Apply index it without a
        // range check, so the locations they use must come from this method.
        program.Held.resize(static_cast<std::size_t>(location) + 1);
    }
    return location;
}

// Tells whether a value differs from what the program holds at `location`, and records it when it
// does. A true result obliges the caller to send the value, or the record no longer matches GL.
// The location must not be negative.
bool GlPrograms::Changed(Program& program, int location, HeldValue::Type kind, const float* values,
                         std::size_t count, bool global) noexcept
{
    HeldValue& held = program.Held[static_cast<std::size_t>(location)];
    if (!global && held.Global)
    {
        // A draw's own value over a global one: the globals go again with the next draw.
        program.GlobalsCovered = true;
    }
    // Updated even when the value is equal. If a global and a material both give 0.5, nothing is
    // sent, yet the slot now counts as the material's.
    held.Global = global;
    // The kind is compared too, so a float of 1 is not mistaken for a held vector that starts with
    // 1. NaN never equals itself and is sent each time.
    if (held.Kind == kind && std::equal(values, values + count, held.Values.begin()))
    {
        return false;
    }
    held.Kind = kind;
    std::copy_n(values, count, held.Values.begin());
    return true;
}

// Like the other senders, this writes to whichever program GL has in use, so `program` must be the
// current one.
void GlPrograms::SendFloat(Program& program, int location, float value, bool global)
{
    if (Changed(program, location, HeldValue::Type::Float, &value, 1, global))
    {
        glUniform1f(location, value);
        CountUniform(sizeof(float));
    }
}

void GlPrograms::SendVector(Program& program, int location, const Vector4& value, bool global)
{
    const std::array<float, 4> values{value.x, value.y, value.z, value.w};
    if (Changed(program, location, HeldValue::Type::Vector, values.data(), values.size(), global))
    {
        glUniform4f(location, value.x, value.y, value.z, value.w);
        CountUniform(sizeof(Vector4));
    }
}

void GlPrograms::SendMatrix(Program& program, int location, const Matrix4x4& value, bool global)
{
    if (Changed(program, location, HeldValue::Type::Matrix, value.m.data(), value.m.size(), global))
    {
        // GL_FALSE because the matrix is already stored by columns, the order GL expects.
        glUniformMatrix4fv(location, 1, GL_FALSE, value.m.data());
        CountUniform(sizeof(Matrix4x4));
    }
}

// Gives each texture property of a program a lasting texture unit, then binds only when the
// texture recorded on that unit differs.
void GlPrograms::BindTexture(Program& program, int32_t id, int location, Texture2D* texture,
                             std::string_view fallback)
{
    const auto at = static_cast<std::size_t>(id);
    if (at >= program.Units.size())
    {
        // -1 marks a property without a unit yet.
        program.Units.resize(at + 1, -1);
    }
    int& unit = program.Units[at];
    if (unit < 0)
    {
        // Units are handed out from the program's own counter in order of first use. The sampler
        // uniform remembers its unit, so it is set once and later draws change only what is bound
        // there.
        unit = program.UnitCount++;
        glUniform1i(location, unit);
        CountUniform(sizeof(int));
    }
    // Resolved first: an upload binds the texture where it can.
    const unsigned name = _textures ? _textures(texture, fallback) : 0;
    const auto slot = static_cast<std::size_t>(unit);
    // The record is kept per unit and shared by all programs, so two programs that want the same
    // texture on the same unit bind it once. A unit beyond the table has no record and is bound
    // every time.
    if (slot < _boundTextures.size() && _boundTextures[slot] == name)
    {
        return;
    }
    // glBindTexture acts on the active unit, so the unit has to be selected first.
    if (_activeUnit != unit)
    {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        _activeUnit = unit;
    }
    glBindTexture(GL_TEXTURE_2D, name);
    if (slot < _boundTextures.size())
    {
        _boundTextures[slot] = name;
    }
    ++_counters.TextureBinds;
}

// Sends the sheet's values to the uniforms the program has. `global` marks values from
// ShaderGlobals, which lets Changed notice when a draw's own value covers one.
void GlPrograms::Apply(Program& program, const PropertySheet& sheet, const Shader& shader, bool global)
{
    for (int32_t i = 0; i < sheet.Count(); ++i)
    {
        const int32_t id = sheet.IdAt(i);
        const int location = Location(program, id);
        PropertyKind kind = PropertyKind::Float;
        // Global sheets may hold properties this shader does not use; those have no location and
        // are skipped.
        if (location < 0 || !sheet.TryGetKind(id, kind))
        {
            continue;
        }
        switch (kind)
        {
        case PropertyKind::Float:
        {
            float value = 0.0f;
            sheet.TryGetFloat(id, value);
            SendFloat(program, location, value, global);
            break;
        }
        case PropertyKind::Vector:
        {
            Vector4 value;
            sheet.TryGetVector(id, value);
            if (_linearColors)
            {
                // The stored kind does not tell a colour from a plain vector, so the shader's
                // declaration decides. A vector the shader does not declare is sent unconverted.
                const ShaderPropertyDescription* declared = shader.FindProperty(id);
                if (declared != nullptr && declared->Type == ShaderPropertyType::Color)
                {
                    value = ToLinear(value);
                }
            }
            SendVector(program, location, value, global);
            break;
        }
        case PropertyKind::Matrix:
        {
            Matrix4x4 value;
            sheet.TryGetMatrix(id, value);
            SendMatrix(program, location, value, global);
            break;
        }
        case PropertyKind::Texture:
        {
            // No texture, or one destroyed since: the slot's declared default stands in.
            Texture2D* texture = nullptr;
            sheet.TryGetTexture(id, texture);
            const ShaderPropertyDescription* declared = shader.FindProperty(id);
            // An undeclared property, or one without a default of its own, falls back to "white".
            BindTexture(program, id, location, texture,
                        declared != nullptr && !declared->DefaultTexture.empty() ? declared->DefaultTexture
                                                                                 : std::string_view("white"));
            break;
        }
        case PropertyKind::FloatArray:
        {
            const auto values = sheet.FloatArray(id);
            // Arrays are sent as they are (their held value is not kept).
            program.Held[static_cast<std::size_t>(location)] = HeldValue{};
            glUniform1fv(location, static_cast<GLsizei>(values.size()), values.data());
            CountUniform(values.size_bytes());
            break;
        }
        case PropertyKind::VectorArray:
        {
            const auto values = sheet.VectorArray(id);
            // Arrays are sent as they are (their held value is not kept).
            program.Held[static_cast<std::size_t>(location)] = HeldValue{};
            // The count is in vectors, not floats, and the pointer is to the first x, so the
            // elements must lie packed as four floats each.
            glUniform4fv(location, static_cast<GLsizei>(values.size()), &values.data()->x);
            CountUniform(values.size_bytes());
            break;
        }
        case PropertyKind::MatrixArray:
        {
            const auto values = sheet.MatrixArray(id);
            // Arrays are sent as they are (their held value is not kept).
            program.Held[static_cast<std::size_t>(location)] = HeldValue{};
            // The count is in matrices, read one after another from the first element's numbers.
            glUniformMatrix4fv(location, static_cast<GLsizei>(values.size()), GL_FALSE,
                               values.data()->m.data());
            CountUniform(values.size_bytes());
            break;
        }
        }
    }
}

// Brings the program's uniforms to what this draw needs. `program` must be the one in use, as
// returned by Use for the same shader and material; `block` may be null when the draw has no
// values of its own.
void GlPrograms::SetValues(Program& program, const Shader& shader, const Material& material,
                           const PropertySheet* block)
{
    // Globals go out once per program and frame, and again when the last draw covered one: if a
    // material replaced a global 1 with 3, the next draw must get the 1 back before its own
    // values.
    if (program.GlobalsFrame != _frame || program.GlobalsCovered)
    {
        program.GlobalsFrame = _frame;
        program.GlobalsCovered = false;
        Apply(program, ShaderGlobals::Values(), shader, true);
    }
    for (const ShaderPropertyDescription& property : shader.Properties())
    {
        const int location = Location(program, property.Id);
        // A default is sent only where neither sheet has the property. It cannot be left out,
        // because an earlier draw with another material may have left its own value in the
        // program.
        if (location < 0 || material.Values().Has(property.Id) ||
            (block != nullptr && block->Has(property.Id)))
        {
            continue;
        }
        switch (property.Type)
        {
        case ShaderPropertyType::Float:
            SendFloat(program, location, property.DefaultValue.x, false);
            break;
        case ShaderPropertyType::Color:
        case ShaderPropertyType::Vector:
        {
            // Defaults get the same colour conversion as sheet values in Apply, so a colour looks
            // alike whichever of them supplies it.
            const Vector4 value = _linearColors && property.Type == ShaderPropertyType::Color
                                      ? ToLinear(property.DefaultValue)
                                      : property.DefaultValue;
            SendVector(program, location, value, false);
            break;
        }
        case ShaderPropertyType::Texture:
            BindTexture(program, property.Id, location, nullptr, property.DefaultTexture);
            break;
        }
    }
    Apply(program, material.Values(), shader, false);
    if (block != nullptr)
    {
        // Last, so the draw's own values win. If the material says 0.2 and the block 0.8, both are
        // sent on each draw and the uniform ends at 0.8.
        Apply(program, *block, shader, false);
    }
}

} // namespace Duskvane::Platform
