#include "Platform/Services/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <utility>

namespace Duskvane::Platform
{

namespace
{

std::mutex& DefaultMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const Resources>& DefaultInstance()
{
    static std::shared_ptr<const Resources> instance;
    return instance;
}

// True when `inner` is `outer` itself or lies below it; both are canonical.
bool IsUnder(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    auto outerIt = outer.begin();
    auto innerIt = inner.begin();
    for (; outerIt != outer.end(); ++outerIt, ++innerIt)
    {
        // A trailing separator shows up as an empty last element; it names no folder.
        if (outerIt->empty() && std::next(outerIt) == outer.end())
        {
            break;
        }
        if (innerIt == inner.end() || *innerIt != *outerIt)
        {
            return false;
        }
    }
    return true;
}

// Into a std::string or a byte vector.
template <class Bytes>
bool ReadWholeFile(const std::filesystem::path& file, Bytes& bytes)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
    {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return !stream.bad();
}

} // namespace

// --- TextResource ----------------------------------------------------------------------------

TextResource::TextResource(std::string path, std::string bytes)
    : _path(std::move(path)), _bytes(std::move(bytes))
{
}

std::string_view TextResource::Name() const noexcept
{
    return Resources::LastSegment(_path);
}

std::span<const uint8_t> TextResource::Bytes() const noexcept
{
    return {reinterpret_cast<const uint8_t*>(_bytes.data()), _bytes.size()};
}

// --- Resources -------------------------------------------------------------------------------

Resources::Resources(std::filesystem::path root) : _root(std::move(root))
{
}

std::filesystem::path Resources::DefaultRoot()
{
    const std::string variable(RootVariable);
    if (const char* value = std::getenv(variable.c_str()); value != nullptr && *value != '\0')
    {
        return std::filesystem::path(value);
    }
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
    {
        return std::filesystem::path("Resources");
    }
    return executable.parent_path() / "Resources";
}

std::shared_ptr<const Resources> Resources::Default()
{
    std::lock_guard lock(DefaultMutex());
    auto& instance = DefaultInstance();
    if (!instance)
    {
        instance = std::make_shared<const Resources>(DefaultRoot());
    }
    return instance;
}

void Resources::SetDefaultRoot(std::filesystem::path root)
{
    auto replacement = std::make_shared<const Resources>(std::move(root));
    std::lock_guard lock(DefaultMutex());
    DefaultInstance() = std::move(replacement);
}

bool Resources::IsValidPath(std::string_view path) noexcept
{
    if (path.empty() || path.front() == '/')
    {
        return false;
    }
    std::size_t segmentStart = 0;
    for (std::size_t i = 0; i <= path.size(); ++i)
    {
        if (i < path.size())
        {
            const auto c = static_cast<unsigned char>(path[i]);
            if (c < 0x20 || c == 0x7F || c == '\\')
            {
                return false;
            }
            if (c != '/')
            {
                continue;
            }
        }
        const std::string_view segment = path.substr(segmentStart, i - segmentStart);
        if (segment.empty() || segment == "." || segment == "..")
        {
            return false;
        }
        segmentStart = i + 1;
    }
    return true;
}

std::optional<std::filesystem::path> Resources::TryResolve(std::string_view path,
                                                           std::span<const std::string_view> extensions) const
{
    if (!IsValidPath(path))
    {
        return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(_root, error);
    if (error)
    {
        return std::nullopt;
    }
    for (const std::string_view extension : extensions)
    {
        std::string relative(path);
        relative.append(extension);
        const std::filesystem::path candidate = root / relative;
        const std::filesystem::path file = std::filesystem::canonical(candidate, error);
        if (error)
        {
            continue;
        }
        // Checked on the resolved file: a link inside the root may point anywhere.
        if (!IsUnder(file, root) || !std::filesystem::is_regular_file(file, error))
        {
            continue;
        }
        return file;
    }
    return std::nullopt;
}

std::shared_ptr<const TextResource> Resources::LoadText(std::string_view path) const
{
    const auto file = TryResolve(path, TextExtensions);
    if (!file)
    {
        return nullptr;
    }
    std::string bytes;
    if (!ReadWholeFile(*file, bytes))
    {
        return nullptr;
    }
    return std::make_shared<const TextResource>(std::string(path), std::move(bytes));
}

bool Resources::Exists(std::string_view path) const
{
    return TryResolve(path, TextExtensions).has_value();
}

// --- Helpers of the loaders --------------------------------------------------------------------

bool Resources::ReadFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes)
{
    return ReadWholeFile(file, bytes);
}

std::string_view Resources::LastSegment(std::string_view path) noexcept
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace Duskvane::Platform
