/*
 * Loads 16-bit PCM WAV clips from the resource tree, singly or a folder at a time. LoadClip
 * resolves a path, reads the file and hands the bytes to DecodeWav, which walks the RIFF chunks
 * and answers null with a reason at the first thing it cannot accept. LoadFolder lists a directory
 * and sends each name through LoadClip, so both share one look-up and one warning. No clip is kept
 * here: every successful load builds a new one.
 */
#include "Platform/Audio/AudioResources.h"

#include "Platform/Audio/AudioClip.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"

#include <algorithm>
#include <array>
#include <optional>
#include <system_error>

namespace Duskvane::Platform
{
namespace
{

// Little-endian: the bytes 44 AC 00 00 give 44100. Each byte is widened before its shift so that
// the top one cannot run into the sign bit of an int. The caller makes sure that at + 3 is inside
// the bytes.
uint32_t ReadU32(std::span<const uint8_t> bytes, std::size_t at)
{
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

uint16_t ReadU16(std::span<const uint8_t> bytes, std::size_t at)
{
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Does no bounds check; the caller must have the tag's full length available from at.
bool HasTag(std::span<const uint8_t> bytes, std::size_t at, std::string_view tag)
{
    return std::equal(tag.begin(), tag.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

// Unprintable bytes become '?' so the tag can go into an error message. That cannot produce a
// false match, as neither "fmt " nor "data" contains a '?'.
std::string Tag(std::span<const uint8_t> bytes, std::size_t at)
{
    std::string tag;
    for (std::size_t i = 0; i < 4; ++i)
    {
        const uint8_t c = bytes[at + i];
        tag += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return tag;
}

} // namespace

// Chunks other than fmt and data are skipped. The first data chunk ends the walk, so whatever
// follows it is not read.
std::shared_ptr<const AudioClip> AudioResources::DecodeWav(std::span<const uint8_t> bytes, std::string name,
                                                           std::string& error)
{
    // Twelve bytes cover the RIFF tag, its size field and the WAVE tag, so the next check needs no
    // length test of its own.
    if (bytes.size() < 12 || !HasTag(bytes, 0, "RIFF"))
    {
        error = "not a RIFF file";
        return nullptr;
    }
    if (!HasTag(bytes, 8, "WAVE"))
    {
        error = "not a WAVE file";
        return nullptr;
    }
    // The RIFF size is often wrong in the wild; the chunks themselves are checked against the
    // bytes actually present instead.
    bool haveFormat = false;
    uint16_t channels = 0;
    uint32_t frequency = 0;
    std::size_t at = 12;
    // Each turn moves past the 8-byte header, the body and its padding: from 12, a chunk of 5
    // bytes leads to 12 + 8 + 5 + 1 = 26.
    while (at < bytes.size())
    {
        if (bytes.size() - at < 8)
        {
            error = "truncated chunk header";
            return nullptr;
        }
        const std::string tag = Tag(bytes, at);
        const uint64_t size = ReadU32(bytes, at + 4);
        const std::size_t body = at + 8;
        // Compares against the bytes left instead of adding size to body, so a huge size cannot
        // wrap round. The header check above keeps body within the file.
        if (size > bytes.size() - body)
        {
            error = "chunk '" + tag + "' runs past the end of the file";
            return nullptr;
        }
        if (tag == "fmt ")
        {
            // The fields read below end at byte 16; a longer chunk is accepted and its extra bytes
            // are ignored.
            if (size < 16)
            {
                error = "the fmt chunk is too short";
                return nullptr;
            }
            const uint16_t format = ReadU16(bytes, body);
            channels = ReadU16(bytes, body + 2);
            frequency = ReadU32(bytes, body + 4);
            const uint16_t blockAlign = ReadU16(bytes, body + 12);
            const uint16_t bits = ReadU16(bytes, body + 14);
            if (format != 1)
            {
                error = "format " + std::to_string(format) + " is not PCM";
                return nullptr;
            }
            if (bits != 16)
            {
                error = std::to_string(bits) + "-bit samples are not supported (16 only)";
                return nullptr;
            }
            if (channels < 1 || channels > AudioClip::MaxChannels)
            {
                error = std::to_string(channels) + " channels are not supported (1 or 2)";
                return nullptr;
            }
            if (frequency < 1 || frequency > static_cast<uint32_t>(AudioClip::MaxFrequency))
            {
                error = "sample rate " + std::to_string(frequency) + " is out of range";
                return nullptr;
            }
            // A 16-bit frame takes 2 bytes in mono and 4 in stereo.
            if (blockAlign != channels * 2)
            {
                error = "block align " + std::to_string(blockAlign) + " does not match the channels";
                return nullptr;
            }
            // Set only after every field has passed, which also means channels is not zero when
            // the data branch divides by it.
            haveFormat = true;
        }
        else if (tag == "data")
        {
            if (!haveFormat)
            {
                error = "no fmt chunk before the data";
                return nullptr;
            }
            // In stereo, 1002 bytes leave 2 over and are refused. A size of 0 passes and gives an
            // empty clip.
            if (size % (channels * 2u) != 0)
            {
                error = "the data is not a whole number of frames";
                return nullptr;
            }
            std::vector<int16_t> samples(static_cast<std::size_t>(size / 2));
            for (std::size_t i = 0; i < samples.size(); ++i)
            {
                // The cast keeps the bit pattern, so FF FF becomes -1.
                samples[i] = static_cast<int16_t>(ReadU16(bytes, body + 2 * i));
            }
            // The checks made above match those of the AudioClip constructor, so it has no cause
            // to throw a range error here.
            return std::make_shared<const AudioClip>(std::move(name), channels, static_cast<int32_t>(frequency),
                                                     std::move(samples));
        }
        // Chunks are padded to an even size; a missing final pad byte is tolerated.
        at = body + static_cast<std::size_t>(size) + static_cast<std::size_t>(size & 1u);
    }
    error = haveFormat ? "no data chunk" : "no fmt chunk";
    return nullptr;
}

// Holding the shared pointer keeps the default resources alive during the load. Without any, the
// answer is null and nothing is logged.
std::shared_ptr<const AudioClip> AudioResources::LoadClip(std::string_view path)
{
    const std::shared_ptr<const Resources> resources = Resources::Default();
    return resources ? LoadClip(*resources, path) : nullptr;
}

std::shared_ptr<const AudioClip> AudioResources::LoadClip(const Resources& resources, std::string_view path)
{
    const std::array<std::string_view, 1> extensions{ClipExtension};
    const std::optional<std::filesystem::path> file = resources.TryResolve(path, extensions);
    if (!file)
    {
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    std::shared_ptr<const AudioClip> clip;
    // A failed read or a failed decode both leave clip null, so the single warning below covers
    // either.
    if (Resources::ReadFile(*file, MaxClipFileBytes, bytes, error))
    {
        clip = DecodeWav(bytes, std::string(Resources::LastSegment(path)), error);
    }
    if (!clip)
    {
        Log::Warning("[Audio] clip '" + std::string(path) + "' is unreadable: " + error);
    }
    return clip;
}

std::vector<std::shared_ptr<const AudioClip>> AudioResources::LoadFolder(std::string_view folder)
{
    const std::shared_ptr<const Resources> resources = Resources::Default();
    return resources ? LoadFolder(*resources, folder) : std::vector<std::shared_ptr<const AudioClip>>{};
}

std::vector<std::shared_ptr<const AudioClip>> AudioResources::LoadFolder(const Resources& resources,
                                                                         std::string_view folder)
{
    std::vector<std::shared_ptr<const AudioClip>> clips;
    // The listing joins the folder to the root itself, without the look-up in LoadClip, so the
    // path has to be checked first.
    if (!Resources::IsValidPath(folder))
    {
        return clips;
    }
    // Only names are taken from the listing; each file is then loaded through the confined
    // path look-up, so a link leading out of the root is refused there.
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overloads report failures without throwing: a missing folder gives an empty
    // list, and an error part way keeps the names found so far.
    for (std::filesystem::directory_iterator it(resources.Root() / std::string(folder), ec), end; !ec && it != end;
         it.increment(ec))
    {
        const std::filesystem::path& file = it->path();
        if (file.extension() == ClipExtension)
        {
            // The extension is dropped because LoadClip supplies it again when it resolves the
            // path.
            names.push_back(file.stem().string());
        }
    }
    // Directory order is unspecified; sorting gives the same clip order on every run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        // An unreadable file is logged by LoadClip and left out, so the result can be shorter than
        // the listing.
        if (auto clip = LoadClip(resources, std::string(folder) + '/' + name))
        {
            clips.push_back(std::move(clip));
        }
    }
    return clips;
}

} // namespace Duskvane::Platform
