// The tool's handling of text and files that every command shares: echoes made printable and
// short, the wording of failed opens, and the bounded whole-file read.

#include "CommandLine.h"
#include "CommandLineShared.h"

#include "Contracts/Text.h"
#include "Platform/Services/SafeFile.h"

#include <array>
#include <cctype>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace Duskvane::Tool
{

namespace
{

// Ids and paths echoed in a message are cut to about this many bytes.
constexpr std::size_t MaxShownBytes = 100;

constexpr std::array<char, 16> UpperHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                        '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};

void AppendEscaped(std::string& out, unsigned char byte)
{
    out += '%';
    out += UpperHex[byte >> 4];
    out += UpperHex[byte & 0xF];
}

// The length of the UTF-8 sequence that `lead` begins; 0 for a byte that begins none.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
    {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF)
    {
        return 3;
    }
    return lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}

} // namespace

std::string Printable(std::string_view text)
{
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = SequenceLength(lead);
        const bool wellFormed =
            length > 0 && i + length <= text.size() && IsValidUtf8(text.substr(i, length));
        // The C0 controls, DEL and the C1 controls (U+0080..U+009F, "C2 80".."C2 9F").
        const bool control = (length == 1 && (lead < 0x20 || lead == 0x7F)) ||
                             (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F);
        if (!wellFormed || control)
        {
            // A malformed sequence shows byte by byte: what follows its first byte may start a good one.
            const std::size_t shown = wellFormed ? length : 1;
            for (std::size_t k = 0; k < shown; ++k)
            {
                AppendEscaped(line, static_cast<unsigned char>(text[i + k]));
            }
            i += shown;
            continue;
        }
        line.append(text.substr(i, length));
        i += length;
    }
    return line;
}

// An id, path or argument from the user or a file, echoed in a message: printable, and cut
// short (at a character boundary) with "..." past MaxShownBytes.
std::string Shown(std::string_view text)
{
    if (text.size() <= MaxShownBytes)
    {
        return Printable(text);
    }
    std::size_t cut = MaxShownBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    {
        --cut;
    }
    return Printable(text.substr(0, cut)) + "...";
}

std::string Lowered(std::string message)
{
    if (!message.empty())
    {
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    }
    return message;
}

std::string OpenFailure(int error)
{
    return Platform::PathFailure(error);
}

// The whole file as bytes, reading no more than `maxBytes`: a larger file, or an endless one such
// as a device, is refused once the limit is passed. The open never waits: a FIFO nobody writes to
// reads as empty. False with a reason when it can't be read.
bool TryReadBoundedFile(const std::string& path, std::size_t maxBytes, std::string_view limitNote,
                        std::string& bytes, std::string& reason)
{
    bytes.clear();
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
    {
        reason = OpenFailure(errno);
        return false;
    }
    struct stat info = {};
    if (::fstat(file.Get(), &info) != 0)
    {
        reason = OpenFailure(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode))
    {
        reason = "is a folder, not a file";
        return false;
    }
    // Reads wait for data again from here, so a pipe with a writer delivers what it writes; one
    // without a writer has ended.
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        reason = "could not be read";
        return false;
    }
    std::array<char, 65536> chunk{};
    for (;;)
    {
        const ssize_t got = ::read(file.Get(), chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got < 0)
        {
            reason = "could not be read";
            bytes.clear();
            return false;
        }
        if (got == 0)
        {
            return true;
        }
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
        if (bytes.size() > maxBytes)
        {
            reason = "larger than " + IntegerText(maxBytes) + " bytes" + std::string(limitNote);
            bytes.clear();
            return false;
        }
    }
}

} // namespace Duskvane::Tool
