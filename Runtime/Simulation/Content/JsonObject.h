#pragma once
// The members of one JSON object in document order, with look-up by exact key (UTF-16 code
// units, case-sensitive). Keys are unique: the strict reader refuses a repeated one.

#include "Simulation/Content/JsonValue.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Duskvane
{

// One member of an object.
struct JsonMember
{
    std::u16string Key;
    JsonValue Value;
};

class JsonObject
{
public:
    // --- Members ------------------------------------------------------------------------------
    // In document order.
    const std::vector<JsonMember>& Members() const noexcept { return _members; }
    std::size_t Size() const noexcept { return _members.size(); }
    bool Empty() const noexcept { return _members.empty(); }

    // --- Look-up ------------------------------------------------------------------------------
    // The value of the member with exactly this key, or null when there is none (a member whose
    // value is JSON null is found: its value IsNull()).
    const JsonValue* Find(std::u16string_view key) const noexcept;
    // The same for a key given as UTF-8 text; malformed UTF-8 finds nothing.
    const JsonValue* Find(std::string_view utf8Key) const;
    bool Contains(std::u16string_view key) const noexcept { return Find(key) != nullptr; }

    // --- Building -----------------------------------------------------------------------------
    // Appends a member; false, and nothing added, when the key is already present.
    bool TryAdd(std::u16string key, JsonValue value);

private:
    // Objects this small are searched member by member; larger ones keep a hash index so a
    // hostile object with many keys does not make reading quadratic.
    static constexpr std::size_t LinearSearchLimit = 8;

    // Hashes keys given as views too, so a look-up never copies the key.
    struct KeyHash
    {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view key) const noexcept
        {
            return std::hash<std::u16string_view>{}(key);
        }
    };

    std::vector<JsonMember> _members;
    // Key -> member position; look-up only, never iterated.
    std::unordered_map<std::u16string, std::size_t, KeyHash, std::equal_to<>> _index;
};

} // namespace Duskvane
