// What the tool writes, records and screenshots alike, replaces only a regular file the user may
// write, keeps its mode and owner, and works for any path the system accepts.

#include "CommandLine.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Duskvane;
using namespace Duskvane::ToolTesting;

namespace
{

// A user and group id nobody in the test runs as.
constexpr uid_t OtherUser = 65534;
constexpr gid_t OtherGroup = 65534;

struct stat StatOf(const std::string& path)
{
    struct stat info = {};
    EXPECT_EQ(0, ::lstat(path.c_str(), &info)) << path;
    return info;
}

class SafeFiles : public ToolFiles
{
protected:
    ToolRun Record(const std::string& path)
    {
        return RunTool({"battle", "last-harbor", "--ticks", "20", "--record", path});
    }
};

// The permission bits are read for the user's own class, for root too: a file its owner made
// read-only, or another user's file not opened to others, is left as it is.
TEST_F(SafeFiles, ARecordTargetTheUserMayNotWriteIsRefused)
{
    struct Case
    {
        std::string Name;
        mode_t Mode;
        bool OtherOwner;
        std::string Reason;
    };
    const Case cases[] = {
        {"read-only.rec", 0444, false,
         "is not writable by you (mode 0444, owner uid " + std::to_string(::geteuid()) +
             "); only a file you may write is replaced"},
        {"others.rec", 0644, true,
         "is not writable by you (mode 0644, owner uid 65534); only a file you may write is replaced"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const std::string path = Write(c.Name, "an older record");
        ASSERT_EQ(0, ::chmod(path.c_str(), c.Mode));
        if (c.OtherOwner && ::chown(path.c_str(), OtherUser, OtherGroup) != 0)
        {
            continue; // giving a file away needs root
        }
        const ToolRun run = Record(path);
        EXPECT_EQ(Tool::ExitProblems, run.Status);
        EXPECT_EQ("duskvane battle: cannot write the record " + path + ": " + c.Reason + "\n", run.Err);
        EXPECT_EQ("an older record", Read(path));
        EXPECT_EQ(c.Mode, StatOf(path).st_mode & 0777);
    }
    EXPECT_EQ((std::vector<std::string>{"others.rec", "read-only.rec"}), Names());
}

TEST_F(SafeFiles, AReplacedFileKeepsItsOwnerAndMode)
{
    const std::string path = Write("shared.rec", "an older record");
    ASSERT_EQ(0, ::chmod(path.c_str(), 0606));
    if (::chown(path.c_str(), OtherUser, OtherGroup) != 0)
    {
        GTEST_SKIP() << "giving a file away needs root";
    }
    const ToolRun run = Record(path);
    ASSERT_EQ(Tool::ExitOk, run.Status) << run.Err;
    EXPECT_EQ(0u, Read(path).find("duskvane-record 1\n"));
    const struct stat info = StatOf(path);
    EXPECT_EQ(OtherUser, info.st_uid);
    EXPECT_EQ(OtherGroup, info.st_gid);
    EXPECT_EQ(0606u, info.st_mode & 0777);
    EXPECT_EQ(std::vector<std::string>{"shared.rec"}, Names());
}

// The temporary file is made relative to the folder: a target whose whole path is just under
// the system's limit is written although "<folder>/<temporary name>" would be longer.
TEST_F(SafeFiles, ARecordPathNearThePathLengthLimitIsWritten)
{
    std::filesystem::path folder = _folder;
    const std::string name = "r.rec";
    // Folders of 200 bytes until the next one would not leave room for "/r.rec".
    while (folder.string().size() + 201 + 1 + name.size() < 4095)
    {
        folder /= std::string(200, 'd');
    }
    folder /= std::string(4095 - folder.string().size() - 1 - 1 - name.size(), 'e');
    std::filesystem::create_directories(folder);
    const std::string path = (folder / name).string();
    ASSERT_EQ(4095u, path.size()); // the longest a path argument may be

    const ToolRun run = Record(path);
    ASSERT_EQ(Tool::ExitOk, run.Status) << run.Err;
    EXPECT_EQ(Tool::ExitOk, RunTool({"replay", path}).Status);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(std::vector<std::string>{name}, names);
}

// The screenshot's target is judged before the game runs, by the same rules and words as a
// record's; nothing there changes.
TEST_F(SafeFiles, AScreenshotTargetThatIsNotAWritableRegularFileIsLeftAsItIs)
{
    struct Case
    {
        std::string Name;
        std::function<bool(const std::string&)> Make;
        std::string Reason;
    };
    const std::string notRegular = "is not a regular file (a device, FIFO or socket is never replaced)";
    const std::string kept = Write("kept.png", "keep me");
    const Case cases[] = {
        {"fifo", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }, notRegular},
        // As /dev/full is: a root run would otherwise have deleted it.
        {"full",
         [](const std::string& path) { return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; },
         notRegular},
        {"link", [&](const std::string& path) { return ::symlink(kept.c_str(), path.c_str()) == 0; },
         "is a symbolic link; only a regular file is replaced"},
        {"read-only.png",
         [](const std::string& path)
         {
             std::ofstream(path) << "old";
             return ::chmod(path.c_str(), 0444) == 0;
         },
         "is not writable by you (mode 0444, owner uid " + std::to_string(::geteuid()) +
             "); only a file you may write is replaced"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const std::string path = (_folder / c.Name).string();
        if (!c.Make(path))
        {
            continue; // a device node needs root
        }
        const struct stat before = StatOf(path);
        const ToolRun run = RunTool({"play", "--frames", "2", "--screenshot", path});
        EXPECT_EQ(Tool::ExitProblems, run.Status);
        EXPECT_EQ("duskvane play: cannot write the screenshot " + path + ": " + c.Reason + "\n", run.Err);
        EXPECT_TRUE(run.Out.empty()) << run.Out;
        const struct stat after = StatOf(path);
        EXPECT_EQ(before.st_mode, after.st_mode);
        EXPECT_EQ(before.st_ino, after.st_ino);
        EXPECT_EQ(before.st_rdev, after.st_rdev);
    }
    EXPECT_EQ("keep me", Read(kept));
    for (const std::string& name : Names())
    {
        EXPECT_FALSE(name.starts_with(".duskvane-")) << name;
    }
}

} // namespace
