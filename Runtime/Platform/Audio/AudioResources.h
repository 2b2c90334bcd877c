#pragma once
// Audio clips from packed resources: WAV files holding 16-bit PCM, mono or stereo.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{

class AudioClip;
class Resources;

class AudioResources
{
public:
    static constexpr std::string_view ClipExtension = ".wav";
    // The largest clip file read (some six minutes of 48 kHz stereo); a larger one is unreadable.
    static constexpr std::size_t MaxClipFileBytes = 64u * 1024u * 1024u;

    // --- Decoding (no resource look-up) -------------------------------------------------------
    // A clip from the bytes of a RIFF/WAVE file: a "fmt " chunk (PCM, 16 bits, 1 or 2 channels)
    // before a "data" chunk; other chunks are skipped. Null with the reason in `error` for
    // anything else: a missing or short header, a chunk running past the end, an unsupported
    // format, or data that is not a whole number of frames.
    static std::shared_ptr<const AudioClip> DecodeWav(std::span<const uint8_t> bytes, std::string name,
                                                      std::string& error);

    // --- Loads by resource path (Resources::Default() unless given) -----------------------------
    // The clip at <path>.wav, named after the path's last segment, or null when there is none; an
    // unreadable one is logged as a warning "[Audio] clip '<path>' is unreadable: ...".
    static std::shared_ptr<const AudioClip> LoadClip(std::string_view path);
    static std::shared_ptr<const AudioClip> LoadClip(const Resources& resources, std::string_view path);

    // Every readable clip directly in the resource folder, ordered by name; empty for a missing or
    // refused folder. Unreadable files are logged as LoadClip logs them and left out.
    static std::vector<std::shared_ptr<const AudioClip>> LoadFolder(std::string_view folder);
    static std::vector<std::shared_ptr<const AudioClip>> LoadFolder(const Resources& resources,
                                                                    std::string_view folder);
};

} // namespace Duskvane::Platform
