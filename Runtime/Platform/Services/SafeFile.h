#pragma once
// Everything the program writes on the user's behalf (records, screenshots, preferences) goes
// through one routine: it replaces only a
// regular file the user may write, never follows a link or opens a device or FIFO, and writes a
// temporary file beside the target that is renamed into place, so that a failure anywhere leaves
// the old file exactly as it was.

#include <string>
#include <string_view>

#include <unistd.h>

namespace Duskvane::Platform
{

// Closes a file descriptor when it goes out of scope.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) noexcept : _fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (_fd >= 0)
        {
            ::close(_fd);
        }
    }
    int Get() const noexcept { return _fd; }
    // Closes it now; false when closing reported a failed write.
    bool Close() noexcept
    {
        const int fd = _fd;
        _fd = -1;
        return ::close(fd) == 0;
    }

private:
    int _fd;
};

// Why a path could not be opened or looked at, in the words of the program's messages ("no such
// file", "its name is too long", ...).
std::string PathFailure(int error);

// Whether `path` may be written: nothing there yet (in a folder that exists or not: the write
// says so), or a regular file the invoking user may write. False with the reason otherwise, in
// the words of the program's messages. Nothing is changed.
//
// "May write" is judged on the file's own permission bits for the user's class (owner, group or
// others), for every user alike: the superuser, who could write anything, is not let replace a
// file that its owner made read-only or that belongs to someone else who did not open it to
// others.
bool CanReplace(const std::string& path, std::string& reason);

// Writes `bytes` to `path`: the checks of CanReplace, then a temporary file created beside the
// target (by a short name relative to its folder, so any path the system accepts works), written
// in full and flushed to the disk, given the old file's permission bits and (where the process
// may set it) its owner, and renamed into place. False with the reason, and the old file intact,
// on any failure.
bool TryWriteFileSafely(const std::string& path, std::string_view bytes, std::string& reason);

} // namespace Duskvane::Platform
