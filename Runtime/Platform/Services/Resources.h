#pragma once
// Synchronous access to the program's packed resources by resource path, confined to one
// root folder so that a name read from data can never reach a file outside it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{

// One loaded text or byte resource: its resource path and its bytes exactly as packed (no
// decoding, no byte-order-mark removal; readers that care do that themselves).
class TextResource
{
public:
    TextResource(std::string path, std::string bytes);

    // The resource path it was loaded by ("Scenarios/harbour-delta").
    const std::string& Path() const noexcept { return _path; }
    // The last segment of the path ("harbour-delta").
    std::string_view Name() const noexcept;

    // The bytes as UTF-8 text, undecoded.
    const std::string& Text() const noexcept { return _bytes; }
    std::span<const uint8_t> Bytes() const noexcept;
    std::size_t Size() const noexcept { return _bytes.size(); }

private:
    std::string _path;
    std::string _bytes;
};

// The packed resources under one root folder. A resource path names a file under the root
// without its extension: "Scenarios/harbour-delta" is <root>/Scenarios/harbour-delta.json.
//
// Finding the file: the path is tried with each extension of the kind's list in order, and the
// first regular file wins; the path itself may contain dots ("Pieces/skimmer.turret" is
// <root>/Pieces/skimmer.turret.bytes), so nothing in it is ever taken for an extension.
//
// Confinement: a path is refused unless it is relative, made of non-empty segments joined by
// '/', with no "." or ".." segment, no backslash and no control character (NUL included); and
// the file found must still lie under the root once every symbolic link in it is resolved.
// A refused path behaves exactly like a missing one: nothing is loaded and nothing exists.
//
// An instance never changes after construction, so loads may run on any thread.
class Resources
{
public:
    // Extensions of text and byte resources, in the order they are tried.
    static constexpr std::array<std::string_view, 3> TextExtensions{".json", ".txt", ".bytes"};
    // Environment variable that names the resource root.
    static constexpr std::string_view RootVariable = "DUSKVANE_RESOURCES";

    // --- Roots ---------------------------------------------------------------------------
    explicit Resources(std::filesystem::path root);

    // DUSKVANE_RESOURCES when set and not empty, else the folder "Resources" next to the
    // running executable.
    static std::filesystem::path DefaultRoot();

    // The process-wide resources, on DefaultRoot() until SetDefaultRoot changes it. Holders of
    // the returned pointer keep the instance they got.
    static std::shared_ptr<const Resources> Default();
    static void SetDefaultRoot(std::filesystem::path root);

    const std::filesystem::path& Root() const noexcept { return _root; }

    // --- Text and byte resources -----------------------------------------------------------
    // The resource, or null when it is missing, unreadable or its path is refused.
    std::shared_ptr<const TextResource> LoadText(std::string_view path) const;
    // As LoadText, for a loader that will not hold more than `maxBytes` of one file: a larger file
    // is read no further than the limit and answers null. `failure` says why a file that exists
    // answered null ("the file cannot be read", "the file is larger than <n> bytes"); it is empty
    // when there is no file.
    std::shared_ptr<const TextResource> LoadText(std::string_view path, std::size_t maxBytes,
                                                 std::string& failure) const;
    // True when LoadText would find a file for the path.
    bool Exists(std::string_view path) const;
    // Gives up the caller's hold on a loaded resource; its memory goes once nobody holds it.
    static void Release(std::shared_ptr<const TextResource>& resource) noexcept { resource.reset(); }

    // --- Resolution, for every kind of resource ---------------------------------------------
    // The canonical file of the path under the root with the first of the extensions that
    // names a regular file, or nothing (missing, refused, or leading out of the root).
    std::optional<std::filesystem::path> TryResolve(std::string_view path,
                                                    std::span<const std::string_view> extensions) const;

    // The shape test of a resource path alone (the confinement rules above, less the links).
    static bool IsValidPath(std::string_view path) noexcept;

    // --- Helpers of the loaders of every kind ------------------------------------------------
    // The whole of a file TryResolve found, as bytes, reading no more than `maxBytes` of it; false
    // with the reason in `failure` when it cannot be read or is larger.
    static bool ReadFile(const std::filesystem::path& file, std::size_t maxBytes, std::vector<uint8_t>& bytes,
                         std::string& failure);
    // The last segment of a resource path ("harbour-delta" for "Scenarios/harbour-delta").
    static std::string_view LastSegment(std::string_view path) noexcept;

private:
    std::filesystem::path _root;
};

} // namespace Duskvane::Platform
