#pragma once
// A shader program as the rest of the program sees it: its name, the properties it declares
// (with their kinds and defaults), its keywords, its tags and its default render queue, read
// from a small description file under Resources/Shaders, plus the backend's "supported on
// this device" answer. Shaders are found by name through ShaderLibrary; a missing one is an
// absent result, never a crash.

#include "Platform/Math/Vector4.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Duskvane::Platform
{

enum class ShaderPropertyType : uint8_t
{
    Float = 0,
    Color = 1,
    Vector = 2,
    Texture = 3,
};

std::string ToString(ShaderPropertyType value);

// One declared property. DefaultValue holds the float in x, or the colour or vector;
// DefaultTexture names the texture a sampler reads when none is set ("white", "black",
// "gray" or "bump").
struct ShaderPropertyDescription
{
    std::string Name;
    int32_t Id = 0;
    ShaderPropertyType Type = ShaderPropertyType::Float;
    Vector4 DefaultValue;
    std::string DefaultTexture;
};

// The content of one description file:
//   { "name": "Duskvane/Overlay", "renderQueue": 3000,
//     "properties": [ { "name": "_BaseColor", "type": "color", "default": [1, 1, 1, 1] }, ... ],
//     "keywords": [ "DV_CLIP_WINDOW" ], "tags": { "RenderType": "Transparent" } }
// "name" is required; "renderQueue" (0..5000, default 2000), "properties", "keywords" and "tags"
// are optional; unknown keys are ignored. A property's "default" is a number for "float", an
// array of 4 numbers for "color" and "vector", a texture name for "texture"; it may be left out
// (zero, or "white").
struct ShaderDescription
{
    std::string Name;
    int32_t RenderQueue = 2000;
    std::vector<ShaderPropertyDescription> Properties;
    std::vector<std::string> Keywords;
    std::vector<std::pair<std::string, std::string>> Tags;

    // Reads a description. On failure answers false with every problem found, each as
    // "<JSON path>: <message>", joined by "; ", and leaves `out` unchanged.
    static bool TryParse(std::string_view json, ShaderDescription& out, std::string& error);
};

class Shader : public std::enable_shared_from_this<Shader>
{
public:
    // A shader from its description; ids of its properties are resolved here, once.
    static std::shared_ptr<const Shader> Create(ShaderDescription description);

    // --- Identity --------------------------------------------------------------------------
    const std::string& Name() const noexcept { return _description.Name; }
    int32_t RenderQueue() const noexcept { return _description.RenderQueue; }
    // Whether the active render backend can run it (asked afresh each time).
    bool IsSupported() const;

    // --- Declarations ----------------------------------------------------------------------
    bool HasProperty(int32_t id) const noexcept { return FindProperty(id) != nullptr; }
    bool HasProperty(std::string_view name) const;
    const ShaderPropertyDescription* FindProperty(int32_t id) const noexcept;
    std::span<const ShaderPropertyDescription> Properties() const noexcept { return _description.Properties; }
    std::span<const std::string> Keywords() const noexcept { return _description.Keywords; }
    bool DeclaresKeyword(std::string_view keyword) const noexcept;
    // The tag's value, or an empty string when the shader has no such tag.
    std::string_view Tag(std::string_view tag) const noexcept;

private:
    struct Token
    {
    };

public:
    Shader(Token, ShaderDescription description);

private:
    ShaderDescription _description;
};

} // namespace Duskvane::Platform
