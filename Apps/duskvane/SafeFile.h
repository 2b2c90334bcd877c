#pragma once
// Everything the tool writes (records, screenshots) goes through one routine: it replaces only a
// regular file the user may write, never follows a link or opens a device or FIFO, and writes a
// temporary file beside the target that is renamed into place, so that a failure anywhere leaves
// the old file exactly as it was.

#include <string>
#include <string_view>

namespace Duskvane::Tool
{

// Whether `path` may be written: nothing there yet (in a folder that exists or not: the write
// says so), or a regular file the invoking user may write. False with the reason otherwise, in
// the words of the tool's messages. Nothing is changed.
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

} // namespace Duskvane::Tool
