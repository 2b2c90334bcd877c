/*
 * Hands out ids by position: a new name is appended to a vector and its index becomes its id,
 * while a map leads from the name back to that index. Every lookup and insertion holds the one
 * lock, so both containers are seen in step.
 */
#include "Platform/Render/ShaderProperty.h"

#include "Contracts/Errors.h"

#include <map>
#include <mutex>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

struct Registry
{
    std::mutex lock;
    std::map<std::string, int32_t, std::less<>> ids;
    std::vector<std::string> names{std::string{}}; // index 0 is never handed out
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

int32_t ShaderProperty::ToId(std::string_view name)
{
    if (name.empty())
    {
        throw ArgumentError("shader property name must not be empty", "name");
    }
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    if (const auto found = registry.ids.find(name); found != registry.ids.end())
    {
        return found->second;
    }
    // The size before the append is the index the name will get: 1 for the first name, as the
    // placeholder fills index 0, then 2.
    const auto id = static_cast<int32_t>(registry.names.size());
    registry.names.emplace_back(name);
    registry.ids.emplace(std::string(name), id);
    return id;
}

std::string ShaderProperty::NameOf(int32_t id)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    if (id <= 0 || static_cast<std::size_t>(id) >= registry.names.size())
    {
        return {};
    }
    // The copy is made while the lock is held; a reference could dangle once a later ToId makes
    // the vector grow.
    return registry.names[static_cast<std::size_t>(id)];
}

bool ShaderProperty::IsValid(int32_t id) noexcept
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    return id > 0 && static_cast<std::size_t>(id) < registry.names.size();
}

} // namespace Duskvane::Platform
