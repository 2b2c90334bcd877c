// The tool under hostile but fair use: whatever stands where a record goes is never replaced
// unless it is a plain file, every file is read with a cap and without waiting for a writer, a
// record that lost lines or claims a longer battle is not "ok", problem lists stay a screenful,
// output that never arrived fails the run, and what is echoed cannot drive the terminal.

#include "CommandLine.h"
#include "ToolTestSupport.h"

#include "Platform/Services/Resources.h"
#include "Support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Duskvane;
using namespace Duskvane::ToolTesting;

namespace
{

// Gives the Resources folder under the source tree rather than the tree itself; it is the root
// that ~PackedRoot hands back to Platform::Resources.
std::filesystem::path RepositoryRoot()
{
    return std::filesystem::path(DUSKVANE_SOURCE_DIR) / "Resources";
}

std::string PackedText(const std::string& id)
{
    // A file that does not open gives an empty string and no error here; Replaced then reports the
    // text it could not find.
    std::ifstream stream(PackedScenario(id), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Swaps the first occurrence only. A text without `from` is recorded as a failure and comes back
// unchanged, so a test whose damage never took hold cannot pass unnoticed. EXPECT is used because
// ASSERT needs a function that returns void.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos)
    {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Every line that begins with `prefix` taken out.
std::string WithoutLines(const std::string& text, const std::string& prefix)
{
    // Each kept line is written back with its own newline, so the result ends in one even if the
    // last line was taken out.
    std::string kept;
    for (const std::string& line : Lines(text))
    {
        if (!line.starts_with(prefix))
        {
            kept += line + "\n";
        }
    }
    return kept;
}

// The packed resources under another root while it lives, the repository's again after.
class PackedRoot
{
public:
    // Creates root/Scenarios before the switch. Tests then write their scenario into it with a
    // plain ofstream, which cannot create folders, so this object has to be made before those
    // files. The default root is shared by the whole process, and every tool run sees the new one
    // until the destructor.
    explicit PackedRoot(const std::filesystem::path& root)
    {
        std::filesystem::create_directories(root / "Scenarios");
        Platform::Resources::SetDefaultRoot(root);
    }
    // The destructor resets shared state, so a copy going away would end the switch while the
    // first object is still alive.
    PackedRoot(const PackedRoot&) = delete;
    PackedRoot& operator=(const PackedRoot&) = delete;
    // Goes back to the fixed repository root, not to whatever was set before, so nesting two of
    // these would drop the outer one's root early.
    ~PackedRoot() { Platform::Resources::SetDefaultRoot(RepositoryRoot()); }
};

// A stream buffer whose every write fails, as a full disk or a closed pipe answers.
class FailingBuffer : public std::streambuf
{
protected:
    // With no put area, single characters come through overflow and strings through xsputn. Both
    // have to refuse, since the stream sets its error state from whichever one the output uses.
    // Flushing is left alone and still succeeds, so the failure shows only through the writes.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// Adds recording and a leftovers check to ToolFiles, whose _folder, Write, Read and Names the
// tests work with.
class HostileFiles : public ToolFiles
{
protected:
    // A real 300-tick run of Last Harbor recorded by the tool, as text.
    std::string RecordedRun(const std::string& name, const std::vector<std::string>& extra = {})
    {
        // The extra arguments go after the fixed ones. A failed run is only an EXPECT, because
        // this function returns a value; the caller then gets whatever text Read finds.
        const std::string path = (_folder / name).string();
        std::vector<std::string> args = {"battle", "last-harbor", "--ticks", "300", "--record", path};
        args.insert(args.end(), extra.begin(), extra.end());
        const ToolRun run = RunTool(args);
        EXPECT_EQ(Tool::ExitOk, run.Status) << run.Err;
        return Read(path);
    }

    // No temporary file of a record left in the folder.
    void ExpectNoLeftovers() const
    {
        for (const std::string& name : Names())
        {
            EXPECT_FALSE(name.starts_with(".duskvane-")) << name;
        }
    }
};

// --- Where the record goes ------------------------------------------------------------------------

TEST_F(HostileFiles, ARecordTargetThatIsNotARegularFileIsLeftAsItIs)
{
    // Make puts the obstacle at the path and Reason is the exact end of the expected message. An
    // ASSERT inside Make leaves only that lambda, so the loop goes on after a failed setup.
    struct Case
    {
        std::string Name;
        std::function<void(const std::string&)> Make;
        std::string Reason;
    };
    const std::string notRegular = "is not a regular file (a device, FIFO or socket is never replaced)";
    const std::string link = "is a symbolic link; only a regular file is replaced";
    Write("kept.txt", "keep me");
    const Case cases[] = {
        {"fifo", [](const std::string& path) { ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600)); }, notRegular},
        {"link-to-file",
         [this](const std::string& path)
         { ASSERT_EQ(0, ::symlink((_folder / "kept.txt").c_str(), path.c_str())); },
         link},
        {"dangling-link", [](const std::string& path) { ASSERT_EQ(0, ::symlink("nowhere", path.c_str())); },
         link},
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         "is a folder, not a file"},
        {"new-folder/", [](const std::string&) {}, "names a folder, not a file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const std::string path = (_folder / c.Name).string();
        c.Make(path);
        // symlink_status looks at the entry itself and does not follow it, so a dangling link
        // counts as a link and not as missing. For "new-folder/" the type is not_found both before
        // and after.
        const auto before = std::filesystem::symlink_status(path).type();
        const ToolRun run = RunTool({"battle", "last-harbor", "--ticks", "50", "--record", path});
        EXPECT_EQ(Tool::ExitProblems, run.Status);
        // Compared whole, so a second line on stderr would fail too.
        EXPECT_EQ("duskvane battle: cannot write the record " + path + ": " + c.Reason + "\n", run.Err);
        // The battle may print its result, but it must not claim a record.
        EXPECT_EQ(std::string::npos, run.Out.find("record written")) << run.Out;
        EXPECT_EQ(before, std::filesystem::symlink_status(path).type());
    }
    // The link case points at this file: had the record been written through the link, the text
    // would be gone although the link itself still stood.
    EXPECT_EQ("keep me", Read((_folder / "kept.txt").string()));
    EXPECT_FALSE(std::filesystem::exists(_folder / "new-folder"));
    ExpectNoLeftovers();
}

// The repro of the fault: a device node named as the record stays that device.
TEST_F(HostileFiles, ARecordTargetThatIsADeviceNodeIsLeftAsItIs)
{
    const std::string node = (_folder / "node").string();
    // The root check comes first, so mknod is tried only where it can work. It may still be
    // refused to root, for example in a container, and that skips the test as well.
    if (::geteuid() != 0 || ::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    {
        GTEST_SKIP() << "making a device node needs root";
    }
    const ToolRun run = RunTool({"battle", "--ticks", "50", "--record", node});
    EXPECT_EQ(Tool::ExitProblems, run.Status);
    EXPECT_NE(std::string::npos, run.Err.find(": is not a regular file")) << run.Err;
    // lstat reads the entry at the path itself. The two checks below work together: a regular file
    // put in the node's place fails S_ISCHR, and some other character device fails the comparison
    // of st_rdev.
    struct stat info = {};
    ASSERT_EQ(0, ::lstat(node.c_str(), &info));
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(makedev(1, 3), info.st_rdev);
    ExpectNoLeftovers();
}

// The mode is set with chmod, which the umask does not touch. 0640 is neither the 0644 a new file
// gets under the common umask 022 nor the 0600 of a mkstemp file, so under that umask the check
// cannot pass by chance.
TEST_F(HostileFiles, ARecordReplacingAFileKeepsItsPermissionBits)
{
    const std::string path = Write("run.rec", "an older record");
    ASSERT_EQ(0, ::chmod(path.c_str(), 0640));
    const ToolRun run = RunTool({"battle", "last-harbor", "--ticks", "20", "--record", path});
    ASSERT_EQ(Tool::ExitOk, run.Status) << run.Err;
    // A position of 0 means the file starts with the new header, so the older text was really
    // replaced.
    EXPECT_EQ(0u, Read(path).find("duskvane-record 1\n"));
    struct stat info = {};
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    // The mask drops the file type bits and leaves the nine permission bits.
    EXPECT_EQ(0640u, info.st_mode & 0777);
    // An exact list: the target is there and no temporary file stayed beside it.
    EXPECT_EQ(std::vector<std::string>{"run.rec"}, Names());
}

// A disk that fills up while the record is written: the file size limit makes every write past
// a few bytes fail as a full disk does.
TEST_F(HostileFiles, ARecordThatCannotBeWrittenInFullFailsTheRun)
{
    const std::string path = Write("run.rec", "an older record");
    // Declared outside the block so that the limit covers the tool run alone and is gone before
    // the checks read files or report anything.
    ToolRun run;
    {
        const Testing::FileSizeLimit fullDisk(64);
        run = RunTool({"battle", "last-harbor", "--ticks", "20", "--record", path});
    }

    EXPECT_EQ(Tool::ExitProblems, run.Status);
    // The expected text stops at the opening bracket, since what follows it is not pinned here.
    EXPECT_EQ(0u, run.Err.find("duskvane battle: cannot write the record " + path +
                               ": could not be written in full ("))
        << run.Err;
    // The older record must survive the failed write whole. Truncating the target or writing over
    // it in place would fail here.
    EXPECT_EQ("an older record", Read(path));
    EXPECT_EQ(std::vector<std::string>{"run.rec"}, Names());
}

TEST_F(HostileFiles, ARecordWithTheLongestFileNameIsWritten)
{
    // Common file systems allow 255 bytes in a name, so 250 fits with five to spare. A temporary
    // name built by putting the ten characters of ".duskvane-" before the target's name would come
    // to 260 and could not be created.
    const std::string name(250, 'r');
    const ToolRun run =
        RunTool({"battle", "last-harbor", "--ticks", "20", "--record", (_folder / name).string()});
    ASSERT_EQ(Tool::ExitOk, run.Status) << run.Err;
    EXPECT_EQ(std::vector<std::string>{name}, Names());
    // Replaying it shows that the file under the long name is a complete record, not just an entry
    // in the folder.
    EXPECT_EQ(Tool::ExitOk, RunTool({"replay", (_folder / name).string()}).Status);
}

// --- Reading files --------------------------------------------------------------------------------

TEST_F(HostileFiles, EndlessOversizedOrWriterlessInputIsOneProblemLine)
{
    const std::string fifo = (_folder / "fifo").string();
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    // 1048576 is 1024 * 1024, and large.json below is one byte more, the smallest size that has to
    // be refused.
    const std::string tooLarge = "file: larger than 1048576 bytes (no scenario file is that large)";
    struct Case
    {
        std::string File;
        std::string Line;
    };
    // /dev/zero never ends and has no useful size to ask for beforehand, so the cap has to hold on
    // the bytes actually read. With the FIFO, an open that waits for a writer would hang the test
    // instead of failing it.
    const Case cases[] = {
        {"/dev/zero", tooLarge},
        {Write("large.json", std::string(1024 * 1024 + 1, ' ')), tooLarge},
        // Nobody writes to it: read at once as empty rather than waited on.
        {fifo, "scenario data is empty"},
        {Write("empty.json", ""), "scenario data is empty"},
    };
    for (const Case& c : cases)
    {
        const ToolRun run = RunTool({"check-scenario", c.File});
        EXPECT_EQ(Tool::ExitProblems, run.Status) << c.File;
        EXPECT_EQ(c.Line + "\n", run.Out) << c.File;
    }
    const ToolRun replay = RunTool({"replay", fifo});
    EXPECT_EQ(Tool::ExitProblems, replay.Status);
    EXPECT_EQ("duskvane replay: " + fifo +
                  ": record line 1: not a battle record (its first line reads 'duskvane-record 1')\n",
              replay.Err);
}

TEST_F(HostileFiles, APathThatCannotBeFollowedSaysWhy)
{
    const std::string loop = (_folder / "loop").string();
    // The link's target is its own path, so following it never reaches a file.
    ASSERT_EQ(0, ::symlink(loop.c_str(), loop.c_str()));
    // 300 characters are over the usual limit of 255 for one name.
    const std::string longName = (_folder / std::string(300, 'n')).string();
    struct Case
    {
        std::string File;
        std::string Reason;
    };
    // The last two differ in what is missing, the file or the folder above it, and both must give
    // the same reason.
    const Case cases[] = {
        {loop, "its path runs in a loop of symbolic links"},
        {longName, "its name is too long"},
        {(_folder / "missing.json").string(), "no such file"},
        {(_folder / "missing" / "x.json").string(), "no such file"},
    };
    for (const Case& c : cases)
    {
        const ToolRun check = RunTool({"check-scenario", c.File});
        EXPECT_EQ(Tool::ExitProblems, check.Status);
        EXPECT_EQ("file: " + c.Reason + "\n", check.Out);
        const ToolRun replay = RunTool({"replay", c.File});
        EXPECT_EQ(Tool::ExitProblems, replay.Status);
        // Only the end of the line is compared, because replay puts the path first and a path as
        // long as longName is echoed shortened.
        EXPECT_NE(std::string::npos, replay.Err.find(": " + c.Reason + "\n")) << replay.Err;
    }
}

TEST_F(HostileFiles, OptionsEndAtTheDoubleDash)
{
    const std::string file = Write("last-harbor.json", PackedText("last-harbor"));
    const ToolRun check = RunTool({"check-scenario", "--", file});
    EXPECT_EQ(Tool::ExitOk, check.Status) << check.Out;
    // Without "--" the same word is an option: a usage error, told on stderr with nothing on
    // stdout.
    const ToolRun option = RunTool({"check-scenario", "--foo"});
    EXPECT_EQ(Tool::ExitUsage, option.Status);
    EXPECT_TRUE(option.Out.empty());
    EXPECT_EQ(0u, option.Err.find("duskvane check-scenario: unknown option --foo")) << option.Err;
    // After "--" a name starting with '-' is a file like any other.
    const ToolRun dashed = RunTool({"check-scenario", "--", "--foo"});
    // The status is now that of a missing file, not of wrong usage. This counts on the working
    // directory holding no file called --foo.
    EXPECT_EQ(Tool::ExitProblems, dashed.Status);
    EXPECT_EQ("file: no such file\n", dashed.Out);
    const ToolRun replay = RunTool({"replay", "--", "--foo"});
    EXPECT_EQ(Tool::ExitProblems, replay.Status);
    EXPECT_EQ("duskvane replay: --foo: no such file\n", replay.Err);
}

// --- Bounded problem lists ------------------------------------------------------------------------

TEST_F(HostileFiles, AFileOfThousandsOfProblemsIsToldInAScreenful)
{
    const std::string text = PackedText("last-harbor");
    std::string overlapping;
    std::string onTheCore;
    std::string unreadable;
    // Each entry ends in a comma and is inserted right after the opening bracket, so the packed
    // file's own deposits follow and the JSON stays valid. Those are the 6 in the expected 3006.
    for (int i = 0; i < 3000; ++i)
    {
        overlapping += "[10, 10], ";
        onTheCore += "[5, 5], ";
        unreadable += "[-1, 0], ";
    }
    struct Case
    {
        std::string Name;
        std::string Text;
        std::string First;
        std::string Last;
    };
    // 3000 deposits on one cell: a list over its limit is refused whole, not pair by pair (4.5
    // million lines once).
    const ToolRun pairs =
        RunTool({"check-scenario",
                 Write("pairs.json", Replaced(text, "\"deposits\": [", "\"deposits\": [" + overlapping))});
    EXPECT_EQ(Tool::ExitProblems, pairs.Status);
    // This one line is the whole output. Reporting each overlapping pair would give 3000 * 2999 /
    // 2 = 4498500 lines.
    EXPECT_EQ("too many deposits (3006 > 16)\n", pairs.Out);
    const Case cases[] = {
        // Each of them on the player's Core is a problem of its own.
        {"on-the-core.json", Replaced(text, "\"deposits\": [", "\"deposits\": [" + onTheCore),
         "too many deposits (3006 > 16)", " more problems"},
        {"unreadable.json", Replaced(text, "\"deposits\": [", "\"deposits\": [" + unreadable),
         "deposits[0]: expected [x, z] with non-negative integer cell coordinates", "... 2900 more problems"},
    };
    for (const Case& c : cases)
    {
        const ToolRun run = RunTool({"check-scenario", Write(c.Name, c.Text)});
        EXPECT_EQ(Tool::ExitProblems, run.Status) << c.Name;
        const auto lines = Lines(run.Out);
        // 100 problems and one line that counts the rest. For unreadable.json that is 3000 - 100 =
        // 2900. The other case leaves its number open, since its list starts with the limit on
        // deposits before the entries on the Core.
        ASSERT_EQ(101u, lines.size()) << c.Name;
        EXPECT_EQ(0u, lines.front().find(c.First)) << lines.front();
        EXPECT_EQ(0u, lines.back().find("... ")) << lines.back();
        EXPECT_TRUE(lines.back().ends_with(c.Last)) << lines.back();
    }

    // The battle's one line for a broken packed file is as bounded.
    const PackedRoot root(_folder / "Resources");
    // The unnamed stream is destroyed at the end of the statement, so the file is closed before
    // the battle reads it. The index picks unreadable.json and has to follow any change in the
    // order of the cases.
    std::ofstream(_folder / "Resources" / "Scenarios" / "last-harbor.json", std::ios::binary)
        << cases[1].Text;
    const ToolRun battle = RunTool({"battle", "last-harbor", "--ticks", "1"});
    EXPECT_EQ(Tool::ExitProblems, battle.Status);
    ASSERT_EQ(1u, Lines(battle.Err).size());
    // A problem here is about 70 characters, so 100 of them stay near 7200, while all 3000 would
    // pass 200000.
    EXPECT_LT(battle.Err.size(), 16000u);
    EXPECT_TRUE(battle.Err.ends_with("; ... 2900 more problems\n")) << battle.Err.substr(0, 200);
}

// --- Packed ids -----------------------------------------------------------------------------------

TEST_F(HostileFiles, APackedFileWhoseIdIsNotItsNameIsRefused)
{
    const PackedRoot root(_folder / "Resources");
    const std::string text = PackedText("last-harbor");
    const auto packed = _folder / "Resources" / "Scenarios" / "other-harbor.json";
    std::ofstream(packed, std::ios::binary) << text;

    // The file holds last-harbor under the name other-harbor, so looking it up by name succeeds
    // and the id inside is what gets it refused.
    const ToolRun battle = RunTool({"battle", "other-harbor", "--ticks", "20"});
    EXPECT_EQ(Tool::ExitProblems, battle.Status);
    EXPECT_EQ("duskvane battle: scenario file 'other-harbor' holds id 'last-harbor'\n", battle.Err);

    // Given as a path, the file is held to the same rule because it lies in the Scenarios folder
    // of the current root; the last check in this test uses the same name and text outside it.
    const ToolRun check = RunTool({"check-scenario", packed.string()});
    EXPECT_EQ(Tool::ExitProblems, check.Status);
    EXPECT_EQ("id: scenario file 'other-harbor' holds id 'last-harbor'\n", check.Out);
    // Anywhere else a file may have any name.
    EXPECT_EQ(Tool::ExitOk, RunTool({"check-scenario", Write("other-harbor.json", text)}).Status);
}

// --- Damaged and stretched records ----------------------------------------------------------------

TEST_F(HostileFiles, ARecordMissingAnyDigestItsWriterWritesIsIncomplete)
{
    const std::string text = RecordedRun("run.rec");
    // The untouched record has to replay first, otherwise the refusals below would prove nothing
    // about the missing lines.
    ASSERT_EQ(Tool::ExitOk, RunTool({"replay", (_folder / "run.rec").string()}).Status);
    // As "head -n 7" cuts it: the first line, the five header lines and digest 0.
    const std::vector<std::string> lines = Lines(text);
    // Makes sure the cut to seven lines really drops something.
    ASSERT_GT(lines.size(), 7u);
    std::string firstSeven;
    for (std::size_t i = 0; i < 7; ++i)
    {
        firstSeven += lines[i] + "\n";
    }
    struct Case
    {
        std::string Name;
        std::string Text;
        std::string Missing;
    };
    // In cut.rec every digest after tick 0 is gone and the first gap, tick 20, is named. Tick 300
    // is a multiple of 20 as well, but as the last tick it gets its own message.
    const Case cases[] = {
        {"cut.rec", firstSeven, "no digest of tick 20 (one is written every 20 ticks from tick 0)"},
        {"middle.rec", WithoutLines(text, "digest 140 "),
         "no digest of tick 140 (one is written every 20 ticks from tick 0)"},
        {"last.rec", WithoutLines(text, "digest 300 "), "no digest of its last tick 300"},
        {"first.rec", WithoutLines(text, "digest 0 "),
         "no digest of tick 0 (one is written every 20 ticks from tick 0)"},
    };
    for (const Case& c : cases)
    {
        const ToolRun run = RunTool({"replay", Write(c.Name, c.Text)});
        EXPECT_EQ(Tool::ExitProblems, run.Status) << c.Name;
        // Nothing on stdout: the record is refused as incomplete on stderr, not reported as a
        // mismatch.
        EXPECT_TRUE(run.Out.empty()) << run.Out;
        EXPECT_EQ("duskvane replay: record is incomplete: " + c.Missing + "\n", run.Err) << c.Name;
    }
}

// Last Harbor with a 100-tick timeout ends long before the ticks asked for, so its record runs to
// tick 100; stretched past that, the replay stops where the battle ended and says so.
TEST_F(HostileFiles, ARecordThatRunsOnAfterTheBattleEndedIsAMismatch)
{
    const PackedRoot root(_folder / "Resources");
    std::ofstream(_folder / "Resources" / "Scenarios" / "last-harbor.json", std::ios::binary)
        << Replaced(PackedText("last-harbor"), "\"timeout_ticks\": 12000", "\"timeout_ticks\": 100");
    const std::string path = (_folder / "short.rec").string();
    const ToolRun battle = RunTool({"battle", "last-harbor", "--ticks", "1000", "--record", path});
    ASSERT_EQ(Tool::ExitOk, battle.Status) << battle.Err;
    // Confirms that the shortened timeout really ended the battle at tick 100; the rest of the
    // test is built on that number.
    ASSERT_NE(std::string::npos, battle.Out.find(" at tick 100\n")) << battle.Out;
    const std::string text = Read(path);
    ASSERT_EQ(Tool::ExitOk, RunTool({"replay", path}).Status);
    const std::string last = Lines(text).back();
    // Has to hold before the cut below: "digest 100 " is 11 characters, so substr(11) leaves the
    // digest alone. It also shows that the record ends with this line, so more lines can simply be
    // appended.
    ASSERT_EQ(0u, last.find("digest 100 "));
    const std::string finalDigest = last.substr(11);

    // The final state again at every tick the writer would have written up to the new end.
    const auto stretched = [&](int32_t ticks)
    {
        std::string out = Replaced(text, "\nticks 100\n", "\nticks " + std::to_string(ticks) + "\n");
        // The bound is strict because the last tick is added after the loop and must not appear
        // twice. For 200 the loop writes 120, 140, 160 and 180; for 101 it writes nothing and only
        // digest 101 follows.
        for (int32_t tick = 120; tick < ticks; tick += 20)
        {
            out += "digest " + std::to_string(tick) + " " + finalDigest + "\n";
        }
        return out + "digest " + std::to_string(ticks) + " " + finalDigest + "\n";
    };
    // 101 is the smallest stretch and not a multiple of 20. 10000000 makes almost 500000 digest
    // lines. All three are complete by the writer's rule, so the replay gets as far as the end of
    // the battle.
    for (const int32_t ticks : {101, 200, 10000000})
    {
        const ToolRun run = RunTool({"replay", Write("stretched.rec", stretched(ticks))});
        EXPECT_EQ(Tool::ExitProblems, run.Status) << ticks;
        EXPECT_EQ("replay mismatch at tick 100: recorded " + std::to_string(ticks) +
                      " ticks, replayed a battle that ended at tick 100\n",
                  run.Out);
    }
}

// --- Output that never arrives ----------------------------------------------------------------------

TEST_F(HostileFiles, AFailedWriteToTheOutputFailsTheRun)
{
    // Only the file is needed, for the replay case below; it is recorded while output still works.
    RecordedRun("run.rec");
    const std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"--version"},
        {"battle", "last-harbor", "--ticks", "10"},
        {"check-scenario", PackedScenario("last-harbor")},
        {"replay", (_folder / "run.rec").string()},
    };
    for (const auto& args : cases)
    {
        FailingBuffer failing;
        std::ostream out(&failing);
        std::ostringstream err;
        // Each of these commands would otherwise succeed, so the failing status can only come from
        // the lost output. Tool::Run is called directly because it takes the streams to write to.
        EXPECT_EQ(Tool::ExitProblems, Tool::Run(args, out, err)) << testing::PrintToString(args);
        EXPECT_EQ("duskvane: cannot write to the standard output\n", err.str())
            << testing::PrintToString(args);
    }
    // A usage error stays one, told or not.
    FailingBuffer failing;
    // Now stderr is the stream that fails, and the status for wrong usage must not turn into the
    // one for failed output.
    std::ostream err(&failing);
    std::ostringstream out;
    EXPECT_EQ(Tool::ExitUsage, Tool::Run({"fly"}, out, err));
}

// --- What is echoed -------------------------------------------------------------------------------

TEST_F(HostileFiles, EchoedTextIsPrintableAndShort)
{
    // ESC ] 0 ; starts the sequence with which many terminals set their window title, and BEL ends
    // it.
    const std::string escape = "\x1b]0;owned\x07";
    const std::string longId(300, 'a');
    struct Case
    {
        std::vector<std::string> Args;
        std::string Expected; // how its line starts, on stdout for check-scenario, else on stderr
    };
    // Echoed text is cut at 100 characters and then marked with "...". For the path the leading
    // slash counts, which leaves 99 of the 300 letters. The bytes C2 9B are U+009B, a control
    // character some terminals take for ESC [, and each of the two is escaped by itself.
    const Case cases[] = {
        // An ESC in a legend key, written as a JSON escape, is read as one.
        {{"check-scenario", Write("legend.json", Replaced(PackedText("last-harbor"), "\".\": \"Ground\"",
                                                          "\"\\u001b[2J\": \"Ground\", \".\": \"Ground\""))},
         "legend[\"%1B[2J\"]: legend keys must be exactly one character\n"},
        {{"battle", escape}, "duskvane battle: '%1B]0;owned%07' is not a scenario id\n"},
        {{"battle", "--seed", std::string("\xc2\x9b") + "6n"},
         "duskvane battle: --seed needs a whole number from 0 to "
         "4294967295, not '%C2%9B6n'\n"},
        {{"battle", longId}, "duskvane battle: no packed scenario '" + std::string(100, 'a') + "...' under "},
        {{"replay", "/" + std::string(300, 'p')},
         "duskvane replay: /" + std::string(99, 'p') + "...: its name is too long\n"},
    };
    for (const Case& c : cases)
    {
        const ToolRun run = RunTool(c.Args);
        EXPECT_NE(Tool::ExitOk, run.Status);
        // check-scenario lists problems on stdout, the other commands on stderr.
        const std::string& shown = c.Args[0] == "check-scenario" ? run.Out : run.Err;
        EXPECT_EQ(0u, shown.find(c.Expected)) << shown;
        EXPECT_EQ(1u, Lines(shown).size()) << shown;
        // Both streams are searched, so an ESC that slipped into the other one is caught too.
        EXPECT_EQ(std::string::npos, (run.Out + run.Err).find('\x1b'));
    }
}

} // namespace

namespace
{

// Every byte that is not part of well-formed printable UTF-8 shows as %XX; well-formed printable
// text beyond ASCII stays as it is.
TEST(HostileText, EchoedBytesOutsidePrintableUtf8AreEscaped)
{
    struct Case
    {
        std::string Name;
        std::string Id;
        std::string Shown;
    };
    // C0 AF is an overlong form of '/', ED A0 80 would be U+D800 and F4 90 80 80 would be
    // U+110000, none of them valid UTF-8. After a bad lead byte the next character is judged
    // afresh, so C3 before "a" gives %C3a. Some literals are split because a hex escape takes in
    // every hex digit after it: "\x9B6" would be one escape.
    const Case cases[] = {
        {"raw C1 introducer",
         "a\x9B"
         "6n",
         "a%9B6n"},
        {"C1 as UTF-8",
         "a\xC2\x9B"
         "6n",
         "a%C2%9B6n"},
        {"lone lead byte", "a\xC3", "a%C3"},
        {"lead before ASCII",
         "\xC3"
         "a",
         "%C3a"},
        {"overlong slash", "\xC0\xAF", "%C0%AF"},
        {"surrogate", "\xED\xA0\x80", "%ED%A0%80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "%F4%90%80%80"},
        {"stray continuation",
         "\x80"
         "b",
         "%80b"},
        {"printable beyond ASCII", "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x9A\x80",
         "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x9A\x80"},
        {"DEL and ESC", "\x7F\x1B", "%7F%1B"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const ToolRun run = RunTool({"battle", c.Id});
        EXPECT_EQ(Tool::ExitUsage, run.Status);
        EXPECT_EQ("duskvane battle: '" + c.Shown + "' is not a scenario id\n", run.Err);
    }
    // A path in a message is shown the same way.
    const ToolRun replay = RunTool({"replay", "/no-such\x9B"
                                              "folder/x.rec"});
    // Only the one stray byte changes; the slashes and letters around it stay readable.
    EXPECT_EQ("duskvane replay: /no-such%9Bfolder/x.rec: no such file\n", replay.Err);
}

// "--" ends the battle's options as the usage says: what follows is the scenario id.
TEST(HostileText, TheBattlesOptionsEndAtTheDoubleDash)
{
    const ToolRun run = RunTool({"battle", "--ticks", "5", "--", "last-harbor"});
    EXPECT_EQ(Tool::ExitOk, run.Status) << run.Err;
    EXPECT_EQ(0u, run.Out.find("battle last-harbor ")) << run.Out;

    struct Case
    {
        std::vector<std::string> Args;
        int Status;
        std::string Err;
    };
    // 'x' has the form of an id but no file, so it is a problem; '--help' does not have that form,
    // so it is a usage error. In the third case --ticks after "--" counts as a second id, not as
    // an option lacking its value.
    const Case cases[] = {
        {{"battle", "--", "x"}, Tool::ExitProblems, "duskvane battle: no packed scenario 'x' under "},
        // After "--" neither an option nor --help is read as one.
        {{"battle", "--", "--help"}, Tool::ExitUsage, "duskvane battle: '--help' is not a scenario id\n"},
        {{"battle", "--", "last-harbor", "--ticks"},
         Tool::ExitUsage,
         "duskvane battle: only one scenario id may be given (got 'last-harbor' and '--ticks')\n"},
        {{"battle", "--fast"},
         Tool::ExitUsage,
         "duskvane battle: unknown option --fast (a scenario id that starts with '-' follows '--')\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        const ToolRun bad = RunTool(c.Args);
        EXPECT_EQ(c.Status, bad.Status);
        // Compared from the start only, as the message for 'x' goes on after "under".
        EXPECT_EQ(0u, bad.Err.find(c.Err)) << bad.Err;
        // The "--" itself must not be complained about as an option.
        EXPECT_EQ(std::string::npos, bad.Err.find("unknown option --\n")) << bad.Err;
        EXPECT_TRUE(bad.Out.empty()) << bad.Out;
    }
}

TEST(HostileText, TheHelpListsPlayInAWindowAndItsScreenshot)
{
    const ToolRun help = RunTool({"--help"});
    EXPECT_EQ(Tool::ExitOk, help.Status);
    // The leading newline ties the match to the start of a line, and the run of spaces fixes the
    // column of the description, so realigning the help text means changing these strings too.
    EXPECT_NE(std::string::npos,
              help.Out.find("\n  play                     play the whole game in a window"))
        << help.Out;
    EXPECT_NE(std::string::npos, help.Out.find("\n      --screenshot FILE    ")) << help.Out;
    EXPECT_NE(std::string::npos, help.Out.find("\n  play --headless          ")) << help.Out;
}

} // namespace
