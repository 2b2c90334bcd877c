#include "Platform/Services/SafeFile.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Duskvane::Platform
{

namespace
{

// The system's text for an error, to follow a parenthesis in a message.
std::string ErrorText(int error)
{
    std::string text = std::generic_category().message(error);
    if (!text.empty())
    {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

// Whether the effective user belongs to `group`, as its own or as a supplementary group.
bool InGroup(gid_t group)
{
    if (::getegid() == group)
    {
        return true;
    }
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
    {
        return false;
    }
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
    {
        if (groups[static_cast<std::size_t>(i)] == group)
        {
            return true;
        }
    }
    return false;
}

// The write bit of the user's own class; see CanReplace for why the superuser is held to it too.
bool MayWrite(const struct stat& info)
{
    if (info.st_uid == ::geteuid())
    {
        return (info.st_mode & S_IWUSR) != 0;
    }
    if (InGroup(info.st_gid))
    {
        return (info.st_mode & S_IWGRP) != 0;
    }
    return (info.st_mode & S_IWOTH) != 0;
}

std::string ModeText(mode_t mode)
{
    std::string text = "0";
    for (int shift = 6; shift >= 0; shift -= 3)
    {
        text += static_cast<char>('0' + ((mode >> shift) & 7));
    }
    return text;
}

// What stands at `path`: nothing (`existing` empty) or a regular file the user may write. False
// with the reason for anything else.
bool Inspect(const std::string& path, std::optional<struct stat>& existing, std::string& reason)
{
    existing.reset();
    if (path.empty())
    {
        reason = "no such file";
        return false;
    }
    if (path.ends_with('/'))
    {
        reason = "names a folder, not a file";
        return false;
    }
    struct stat target = {};
    if (::lstat(path.c_str(), &target) != 0)
    {
        if (errno == ENOENT)
        {
            return true;
        }
        reason = PathFailure(errno);
        return false;
    }
    if (S_ISDIR(target.st_mode))
    {
        reason = "is a folder, not a file";
        return false;
    }
    if (S_ISLNK(target.st_mode))
    {
        reason = "is a symbolic link; only a regular file is replaced";
        return false;
    }
    if (!S_ISREG(target.st_mode))
    {
        reason = "is not a regular file (a device, FIFO or socket is never replaced)";
        return false;
    }
    if (!MayWrite(target))
    {
        reason = "is not writable by you (mode " + ModeText(target.st_mode & 0777) + ", owner uid " +
                 std::to_string(target.st_uid) + "); only a file you may write is replaced";
        return false;
    }
    existing = target;
    return true;
}

// Writes all of `bytes`; false with errno set otherwise.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
        {
            continue;
        }
        if (wrote <= 0)
        {
            if (wrote == 0)
            {
                errno = EIO;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

} // namespace

std::string PathFailure(int error)
{
    switch (error)
    {
    case ENOENT:
    case ENOTDIR:
        return "no such file";
    case ELOOP:
        return "its path runs in a loop of symbolic links";
    case ENAMETOOLONG:
        return "its name is too long";
    default:
        break;
    }
    return "cannot be opened (" + ErrorText(error) + ")";
}

bool CanReplace(const std::string& path, std::string& reason)
{
    std::optional<struct stat> existing;
    return Inspect(path, existing, reason);
}

bool TryWriteFileSafely(const std::string& path, std::string_view bytes, std::string& reason)
{
    std::optional<struct stat> existing;
    if (!Inspect(path, existing, reason))
    {
        return false;
    }

    // The temporary file and the rename work relative to the folder, so their names are short
    // whatever the length of the folder's path.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos
                                   ? std::string(".")
                                   : (slash == 0 ? std::string("/") : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() < 0)
    {
        reason = "cannot create a file in its folder (" + ErrorText(errno) + ")";
        return false;
    }
    std::random_device entropy;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        temporary = ".duskvane-" + std::to_string((uint64_t{entropy()} << 32) | entropy()) + ".tmp";
        fd = ::openat(directory.Get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                      0666);
        if (fd < 0 && errno != EEXIST)
        {
            break;
        }
    }
    if (fd < 0)
    {
        reason = "cannot create a file in its folder (" + ErrorText(errno) + ")";
        return false;
    }
    FileDescriptor file(fd);
    const auto fail = [&](std::string why)
    {
        reason = std::move(why);
        if (file.Get() >= 0)
        {
            file.Close();
        }
        ::unlinkat(directory.Get(), temporary.c_str(), 0);
        return false;
    };
    if (!WriteAll(file.Get(), bytes))
    {
        return fail("could not be written in full (" + ErrorText(errno) + ")");
    }
    if (existing)
    {
        // The owner first (a change of owner may clear mode bits); a process that may not give
        // the file away keeps it as its own, with the old mode.
        if (::fchown(file.Get(), existing->st_uid, existing->st_gid) != 0)
        {
            static_cast<void>(::fchown(file.Get(), static_cast<uid_t>(-1), existing->st_gid));
        }
        if (::fchmod(file.Get(), existing->st_mode & 0777) != 0)
        {
            return fail("could not be written in full (" + ErrorText(errno) + ")");
        }
    }
    if (::fsync(file.Get()) != 0 || !file.Close())
    {
        return fail("could not be written in full (" + ErrorText(errno) + ")");
    }
    if (::renameat(directory.Get(), temporary.c_str(), directory.Get(), name.c_str()) != 0)
    {
        return fail(ErrorText(errno));
    }
    // Makes the rename itself durable; the new file is complete either way.
    static_cast<void>(::fsync(directory.Get()));
    return true;
}

} // namespace Duskvane::Platform
