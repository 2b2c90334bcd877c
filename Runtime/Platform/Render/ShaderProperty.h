#pragma once
// The process-wide registry of shader property ids: each property name ("_BaseColor") maps to
// one 32-bit id, the same for the whole life of the process, so callers resolve a name once
// and then address materials, property blocks and the shader globals by the id.

#include <cstdint>
#include <string>
#include <string_view>

namespace Duskvane::Platform
{

class ShaderProperty
{
public:
    // The id of a property name; the first call for a name assigns the next free id, later calls
    // answer the same id. Ids start at 1 and are never reused; an empty name is an ArgumentError.
    // Safe to call from any thread (ids are handed out under a lock).
    static int32_t ToId(std::string_view name);

    // The name an id was assigned to, or an empty string for an id never handed out.
    static std::string NameOf(int32_t id);

    // True when the id was handed out by ToId.
    static bool IsValid(int32_t id) noexcept;
};

} // namespace Duskvane::Platform
