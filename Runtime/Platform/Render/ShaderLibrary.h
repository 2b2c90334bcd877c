#pragma once
// The process-wide registry of shaders by name. A name asked for the first time is looked up
// in the packed resources as "Shaders/<name>" (Resources/Shaders/Duskvane/Overlay.json for
// "Duskvane/Overlay"); the answer, found or not, is kept, so a missing shader costs one look and
// one warning. Main thread only.

#include "Platform/Render/Shader.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace Duskvane::Platform
{

class Resources;

class ShaderLibrary
{
public:
    // The render pipeline's plain shaders and the engine's standard ones, looked up like any
    // other shader (their descriptions live under Resources/Shaders/Builtin).
    static constexpr std::string_view UnlitShaderName = "Builtin/Unlit";
    static constexpr std::string_view SimpleLitShaderName = "Builtin/SimpleLit";
    static constexpr std::string_view LitShaderName = "Builtin/Lit";
    static constexpr std::string_view StandardLitShaderName = "Builtin/StandardLit";
    static constexpr std::string_view StandardUnlitShaderName = "Builtin/StandardUnlit";
    static constexpr std::string_view SpriteShaderName = "Builtin/Sprite";
    // Folder of the description files under the resource root.
    static constexpr std::string_view ResourceFolder = "Shaders/";
    // The largest description file read; a larger one is invalid. Far above any packed one.
    static constexpr std::size_t MaxDescriptionFileBytes = 1024u * 1024u;

    // The shader, or null when it has no (valid) description. An invalid description is
    // logged once as a warning "[Render] shader description 'Shaders/<name>' is invalid: ...".
    static std::shared_ptr<const Shader> Find(std::string_view name);

    // True when Find(name) answers a shader that the backend supports: the one test a caller
    // needs before using a shader.
    static bool IsUsable(std::string_view name);

    // --- Set-up and test hooks ---------------------------------------------------------------
    // Adds or replaces a shader under its name.
    static void Register(std::shared_ptr<const Shader> shader);
    // Makes the name missing: it answers null until registered again (no resource look-up).
    static void Remove(std::string_view name);
    // Where descriptions are read from; null means Resources::Default(). Forgets every shader
    // known so far, registered ones included.
    static void SetSource(std::shared_ptr<const Resources> resources);
    // Forgets every shader and answer and goes back to Resources::Default().
    static void Reset();
};

} // namespace Duskvane::Platform
