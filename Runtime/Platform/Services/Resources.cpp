/*
 * Turns resource paths into bytes in two stages. TryResolve checks the path's shape, tries each
 * extension under the canonical root and confirms that the resolved file still lies there; a
 * bounded chunked read then loads it. LoadText runs both stages, while Exists stops after the
 * first. The process-wide instance sits behind a mutex and is replaced as a whole, never modified,
 * so loads need no lock.
 */
#include "Platform/Services/Resources.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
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

// The caller must hold DefaultMutex for as long as it uses this reference.
std::shared_ptr<const Resources>& DefaultInstance()
{
    static std::shared_ptr<const Resources> instance;
    return instance;
}

// True when `inner` is `outer` itself or lies below it; both are canonical.
bool IsUnder(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    // Compared element by element rather than as text, since "/data/res2" begins with "/data/res"
    // but is not inside it.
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

// The whole file into a std::string or a byte vector, stopping once it has proved larger than
// `maxBytes`: a file far larger than anything its loader reads (or one still growing) is never
// held whole.
template <class Bytes>
bool ReadBoundedFile(const std::filesystem::path& file, std::size_t maxBytes, Bytes& bytes,
                     std::string& failure)
{
    bytes.clear();
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
    {
        failure = "the file cannot be read";
        return false;
    }
    std::array<char, 65536> chunk{};
    // The final short read sets the end and fail bits and so ends the loop, but only after its
    // bytes were counted and appended.
    while (stream)
    {
        stream.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(stream.gcount());
        // The subtraction cannot wrap, as bytes never grows past maxBytes; adding got to the size
        // could, with the largest limit. With a limit of 100000, the first full chunk leaves
        // 34464, so a second chunk of 40000 is refused.
        if (got > maxBytes - bytes.size())
        {
            bytes.clear();
            failure = "the file is larger than " + std::to_string(maxBytes) + " bytes";
            return false;
        }
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + got);
    }
    if (stream.bad())
    {
        bytes.clear();
        failure = "the file cannot be read";
        return false;
    }
    return true;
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
    // The span points into this resource and is valid only while the resource lives.
    return {reinterpret_cast<const uint8_t*>(_bytes.data()), _bytes.size()};
}

// --- Resources -------------------------------------------------------------------------------

Resources::Resources(std::filesystem::path root) : _root(std::move(root))
{
}

std::filesystem::path Resources::DefaultRoot()
{
    // getenv needs a terminated string, which a string_view does not promise.
    const std::string variable(RootVariable);
    if (const char* value = std::getenv(variable.c_str()); value != nullptr && *value != '\0')
    {
        return std::filesystem::path(value);
    }
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
    {
        // This fallback is relative, so it is looked up from the working directory.
        return std::filesystem::path("Resources");
    }
    return executable.parent_path() / "Resources";
}

std::shared_ptr<const Resources> Resources::Default()
{
    // Covers both the test and the creation, so that simultaneous first callers share one
    // instance.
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
    // Runs one step past the end so that the last segment gets the same test as the others. For
    // "a//b", i = 1 checks "a" and i = 2 finds an empty segment; "a/" fails in the same way at the
    // end.
    for (std::size_t i = 0; i <= path.size(); ++i)
    {
        if (i < path.size())
        {
            // With a signed char, bytes of 0x80 and above would be negative, and UTF-8 names would
            // be refused as control characters.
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
    // Links in the root are resolved too, because IsUnder needs both sides canonical. A root that
    // does not exist is an error here, so nothing resolves.
    const std::filesystem::path root = std::filesystem::canonical(_root, error);
    if (error)
    {
        return std::nullopt;
    }
    for (const std::string_view extension : extensions)
    {
        std::string relative(path);
        // Appended as text because replace_extension would drop the ".turret" of
        // "Pieces/skimmer.turret".
        relative.append(extension);
        // Joining an absolute path would discard the root; IsValidPath has already refused a
        // leading '/'.
        const std::filesystem::path candidate = root / relative;
        const std::filesystem::path file = std::filesystem::canonical(candidate, error);
        if (error)
        {
            // A missing candidate is reported as an error too, so this is the usual way on to the
            // next extension.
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
    std::string ignored;
    return LoadText(path, std::numeric_limits<std::size_t>::max(), ignored);
}

std::shared_ptr<const TextResource> Resources::LoadText(std::string_view path, std::size_t maxBytes,
                                                        std::string& failure) const
{
    // An old message left in the caller's string would make a missing file look like one that
    // failed to read.
    failure.clear();
    const auto file = TryResolve(path, TextExtensions);
    if (!file)
    {
        return nullptr;
    }
    std::string bytes;
    if (!ReadBoundedFile(*file, maxBytes, bytes, failure))
    {
        return nullptr;
    }
    return std::make_shared<const TextResource>(std::string(path), std::move(bytes));
}

bool Resources::Exists(std::string_view path) const
{
    // Only resolution is tested, so a file that cannot be opened still counts as existing.
    return TryResolve(path, TextExtensions).has_value();
}

// --- Helpers of the loaders --------------------------------------------------------------------

bool Resources::ReadFile(const std::filesystem::path& file, std::size_t maxBytes, std::vector<uint8_t>& bytes,
                         std::string& failure)
{
    return ReadBoundedFile(file, maxBytes, bytes, failure);
}

std::string_view Resources::LastSegment(std::string_view path) noexcept
{
    const std::size_t slash = path.rfind('/');
    // A path without a slash is its own last segment.
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace Duskvane::Platform
