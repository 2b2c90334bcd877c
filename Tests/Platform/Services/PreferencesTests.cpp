/*
 * Checks a small store of integer and string preferences kept in one JSON file. Constructing the
 * store loads the file, and each change updates the values in memory and then saves at once, with
 * the setter's result telling whether the save worked. A failed save logs a warning and keeps the
 * value in memory, while an unusable file logs one warning and counts as empty. The tests also
 * cover what a save may replace, what a concurrent reader sees, and where the default file lies.
 * Log captures are opened before the store so that warnings from loading are seen too.
 */
#include "Platform/Services/Preferences.h"

#include "Contracts/Errors.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace Duskvane::Platform
{
namespace
{

using Tests::TempFolder;
using namespace std::string_literals;

// GoogleTest builds a new fixture object for each test, so each test has its own TempFolder
// object.
class PreferencesTest : public ::testing::Test
{
protected:
    // Neither config nor duskvane is created here, so a first save has to make both folders.
    std::filesystem::path File() const { return folder.Path() / "config/duskvane/preferences.json"; }

    // The files in the preference folder other than the preference file itself.
    std::vector<std::string> Strays() const
    {
        std::vector<std::string> names;
        // The iterator throws if the folder does not exist, so call this only after a save or
        // after creating the folder.
        for (const auto& entry : std::filesystem::directory_iterator(File().parent_path()))
        {
            if (entry.path() != File())
            {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    TempFolder folder;
};

TEST_F(PreferencesTest, ValuesAreSavedAtOnceAndReadBackByTheNextRun)
{
    {
        // The inner scope ends this store before the file is opened again, so the values below can
        // only come from disk.
        Preferences preferences(File());
        EXPECT_EQ(preferences.GetInt("duskvane.tutorialDone"), 0);
        EXPECT_EQ(preferences.GetInt("duskvane.diveStyle", 1), 1);
        EXPECT_FALSE(std::filesystem::exists(File())); // nothing written until a change
        EXPECT_TRUE(preferences.SetInt("duskvane.tutorialDone", 1));
        EXPECT_TRUE(std::filesystem::exists(File()));
        // The lowest int is written as a subtraction because 2147483648 does not fit in an int, so
        // its negation would have a wider type.
        EXPECT_TRUE(preferences.SetInt("duskvane.diveStyle", -2147483647 - 1));
        EXPECT_TRUE(preferences.SetString("player.name", "Ana \"Ñ\"\n\u2603"));
    }
    Log::Capture capture;
    const Preferences reopened(File());
    EXPECT_EQ(reopened.GetInt("duskvane.tutorialDone"), 1);
    EXPECT_EQ(reopened.GetInt("duskvane.diveStyle"), -2147483647 - 1);
    EXPECT_EQ(reopened.GetString("player.name"), "Ana \"Ñ\"\n\u2603");
    // Loading a good file logs nothing at all.
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(PreferencesTest, AValueOfTheOtherKindReadsAsTheDefault)
{
    Preferences preferences(File());
    preferences.SetString("key", "text");
    // The key exists but holds a string, so GetInt returns the caller's default, while HasKey
    // still says yes.
    EXPECT_EQ(preferences.GetInt("key", 7), 7);
    EXPECT_TRUE(preferences.HasKey("key"));
    // A key holds one value of one kind: the integer replaces the string.
    preferences.SetInt("key", 3);
    EXPECT_EQ(preferences.GetString("key", "none"), "none");
    EXPECT_EQ(preferences.GetInt("key"), 3);
    EXPECT_FALSE(preferences.HasKey("other"));
}

TEST_F(PreferencesTest, HostileKeysAndTextsRoundTripOrAreRefused)
{
    // These keys hold quotes and braces, a NUL, a path, great length and a literal backslash
    // escape. The s suffix keeps the NUL inside "a\0b"; without it the string would end after the
    // a.
    const std::string keys[] = {
        "", "\"}, {\"injected\": 1", "a\0b"s, "../../etc/passwd", std::string(5000, 'k'), "\\u0000"};
    {
        Preferences preferences(File());
        for (const std::string& key : keys)
        {
            // The value also ends in control characters, which have to come back unchanged.
            ASSERT_TRUE(preferences.SetString(key, key + "\x01\x7F"));
        }
        // Text that is not valid UTF-8 throws instead of returning false, and the bad key is not
        // stored.
        EXPECT_THROW(preferences.SetInt("bad\xC3", 1), ArgumentError);
        EXPECT_THROW(preferences.SetString("fine", "bad\xFF"), ArgumentError);
        EXPECT_FALSE(preferences.HasKey("bad\xC3"));
    }
    const Preferences reopened(File());
    for (const std::string& key : keys)
    {
        EXPECT_EQ(reopened.GetString(key), key + "\x01\x7F") << key;
    }
    // If the quotes in the second key were written unescaped, the rest of that key could be read
    // back as an entry of its own.
    EXPECT_FALSE(reopened.HasKey("injected"));
    // Seen from config/duskvane, ../../etc would be this folder, so its absence shows that the key
    // was not used as a path.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "etc"));
}

TEST_F(PreferencesTest, AnUnusableFileGivesDefaultsAndExactlyOneWarning)
{
    // Some of these are not JSON, some have the wrong root, and some have one entry that is
    // neither a string nor an integer within int range. The numbers 2147483648 and -2147483649 lie
    // one step outside that range.
    const std::string corrupt[] = {
        "",
        "{\"duskvane.tutorialDone\": 1",
        "\x7F"
        "ELF\x02\x01\x01\x00\x00\x00"s,
        "[1, 2, 3]",
        "\"text\"",
        "{\"duskvane.tutorialDone\": 1, \"duskvane.diveStyle\": 1.5}",
        "{\"duskvane.tutorialDone\": 1, \"duskvane.diveStyle\": true}",
        "{\"duskvane.tutorialDone\": 1, \"duskvane.diveStyle\": [1]}",
        "{\"duskvane.tutorialDone\": 2147483648}",
        "{\"duskvane.tutorialDone\": -2147483649}",
        "{\"duskvane.tutorialDone\": 1, \"name\": \"\xC3\x28\"}",
        "{\"duskvane.tutorialDone\": 1} trailing",
        // Well-formed, but larger than any settings file: refused without being held whole.
        "{\"duskvane.tutorialDone\": 1}" + std::string(Preferences::MaxFileBytes, ' '),
    };
    for (const std::string& bytes : corrupt)
    {
        SCOPED_TRACE(testing::PrintToString(bytes));
        // Write takes a path relative to the temporary folder, hence the conversion.
        folder.Write(File().lexically_relative(folder.Path()), bytes);
        Log::Capture capture;
        Preferences preferences(File());
        // Several inputs hold a valid tutorialDone of 1 beside the bad part. Reading 0 shows that
        // one bad entry discards the whole file, not just itself.
        EXPECT_EQ(preferences.GetInt("duskvane.tutorialDone"), 0);
        EXPECT_EQ(preferences.GetInt("duskvane.tutorialDone", 5), 5);
        EXPECT_FALSE(preferences.HasKey("duskvane.diveStyle"));
        const auto warnings = capture.Texts(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(warnings[0].starts_with("[Preferences] could not read " + File().string()))
            << warnings[0];
        // The warning comes from loading; the reads above must not repeat it.
        EXPECT_EQ(capture.Lines().size(), 1u);

        // The next change replaces the bad file with a good one.
        EXPECT_TRUE(preferences.SetInt("duskvane.diveStyle", 1));
        EXPECT_EQ(Preferences(File()).GetInt("duskvane.diveStyle"), 1);
        // Still one line, so neither the save nor reading the new file logged anything.
        EXPECT_EQ(capture.Lines().size(), 1u);
    }
}

TEST_F(PreferencesTest, AFolderInPlaceOfTheFileIsWarnedAboutAndNothingIsLostInMemory)
{
    // This makes a folder with the file's own name and puts another folder in it, so it is not
    // empty.
    std::filesystem::create_directories(File() / "occupied");
    Log::Capture capture;
    Preferences preferences(File());
    ASSERT_EQ(capture.Texts(LogLevel::Warning).size(), 1u);

    EXPECT_FALSE(preferences.SetInt("duskvane.tutorialDone", 1)); // the rename cannot replace a folder
    // The value is set even though saving it failed.
    EXPECT_EQ(preferences.GetInt("duskvane.tutorialDone"), 1);
    const auto warnings = capture.Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_TRUE(warnings[1].starts_with("[Preferences] could not save ")) << warnings[1];
    EXPECT_TRUE(std::filesystem::is_directory(File() / "occupied"));
    EXPECT_EQ(Strays(), std::vector<std::string>{}); // the temporary file was removed
}

// Only a regular file the user may write is replaced, keeping its mode; a FIFO, a link or a
// read-only file in its place stays as it is and the save says why.
TEST_F(PreferencesTest, TheSaveReplacesOnlyAWritableRegularFileAndKeepsItsMode)
{
    std::filesystem::create_directories(File().parent_path());
    const std::string path = File().string();
    {
        Log::Capture capture;
        // The temporary stream closes at the end of the statement, so the content is written
        // before the mode changes.
        std::ofstream(path) << "{}";
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        Preferences preferences(File());
        EXPECT_TRUE(preferences.SetInt("duskvane.tutorialDone", 1));
        struct stat info = {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The mask leaves out the file type bits and keeps only the permissions.
        EXPECT_EQ(info.st_mode & 0777, 0640u);
        EXPECT_TRUE(capture.Lines().empty());
    }
    // Make puts something in the file's place, and Reason is the text expected in brackets in the
    // save warning. An ASSERT that fails inside Make returns from that lambda only, not from the
    // test.
    struct Case
    {
        std::string Name;
        std::function<void()> Make;
        std::string Reason;
    };
    const std::filesystem::path other = File().parent_path() / "other.json";
    const Case cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         "is not a regular file (a device, FIFO or socket is never replaced)"},
        {"link",
         [&]
         {
             std::ofstream(other) << "{}";
             ASSERT_EQ(::symlink(other.c_str(), path.c_str()), 0);
         },
         "is a symbolic link; only a regular file is replaced"},
        {"read-only",
         [&]
         {
             std::ofstream(path) << "{}";
             ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
         },
         "is not writable by you (mode 0444, owner uid " + std::to_string(::geteuid()) +
             "); only a file you may write is replaced"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // For a symbolic link this removes the link and not its target, which is why other.json is
        // still there at the end.
        std::filesystem::remove(File());
        c.Make();
        struct stat before = {};
        // lstat looks at the link itself, where stat would follow it to other.json.
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        Log::Capture capture;
        Preferences preferences(File());
        EXPECT_FALSE(preferences.SetString("key", "value"));
        const auto warnings = capture.Texts(LogLevel::Warning);
        ASSERT_FALSE(warnings.empty());
        // Loading may have logged a warning of its own, so only the last one is compared.
        EXPECT_EQ(warnings.back(), "[Preferences] could not save " + path + " (" + c.Reason + ")");
        struct stat after = {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        // Renaming a new file over the old one would change the inode number, so an equal number
        // means that the entry was not replaced.
        EXPECT_EQ(before.st_ino, after.st_ino);
        EXPECT_EQ(before.st_mode, after.st_mode);
    }
    // Only the link's target is left beside the preference path, so the refused saves left no
    // temporary files.
    EXPECT_EQ(Strays(), std::vector<std::string>{"other.json"});
}

TEST_F(PreferencesTest, AnUncreatableFolderFailsTheSaveWithAWarning)
{
    // With a plain file named config in the way, the folder config/duskvane cannot be created.
    folder.Write("config", "a file where the folder should be");
    Log::Capture capture;
    Preferences preferences(File());
    EXPECT_TRUE(capture.Lines().empty()); // a missing file is a first run, not a fault
    EXPECT_FALSE(preferences.SetString("key", "value"));
    EXPECT_EQ(preferences.GetString("key"), "value");
    EXPECT_EQ(capture.Texts(LogLevel::Warning).size(), 1u);
}

TEST_F(PreferencesTest, ReadersNeverSeeAPartlyWrittenFile)
{
    Preferences preferences(File());
    // The padding makes each save write at least 64 KiB, which gives a reader more chance to meet
    // a half-written file. This first save also makes sure that the file exists before the reader
    // starts.
    ASSERT_TRUE(preferences.SetString("padding", std::string(64 * 1024, 'p')));

    std::atomic<bool> done = false;
    std::atomic<int32_t> reads = 0;
    std::atomic<int32_t> torn = 0;
    std::thread reader(
        [&]
        {
            while (!done.load())
            {
                const std::string text = TempFolder::Read(File());
                // With exceptions turned off, a parse failure gives a discarded value, which is
                // counted as a torn read along with a document that lacks the padding.
                const auto document = nlohmann::json::parse(text, nullptr, false);
                if (document.is_discarded() || !document.contains("padding"))
                {
                    ++torn;
                }
                ++reads;
            }
        });
    for (int32_t i = 0; i < 200; ++i)
    {
        ASSERT_TRUE(preferences.SetInt("counter", i));
    }
    // The 200 saves may finish before the reader has done much, so wait for at least 50 reads
    // before stopping it.
    while (reads.load() < 50)
    {
        std::this_thread::yield();
    }
    done = true;
    reader.join();

    EXPECT_EQ(torn.load(), 0) << "of " << reads.load() << " reads";
    // The loop's last value is 199, so the file on disk ends up with the newest save.
    EXPECT_EQ(Preferences(File()).GetInt("counter"), 199);
    EXPECT_EQ(Strays(), std::vector<std::string>{});
}

TEST_F(PreferencesTest, WithoutAFileValuesLastForTheRunOnly)
{
    Log::Capture capture;
    // Braces are needed: with parentheses this line would declare a function. An empty path means
    // that there is no file.
    Preferences preferences{std::filesystem::path()};
    // False because nothing was saved, yet no warning follows, as running without a file is not a
    // fault.
    EXPECT_FALSE(preferences.SetInt("duskvane.tutorialDone", 1));
    EXPECT_EQ(preferences.GetInt("duskvane.tutorialDone"), 1);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(PreferencesTest, OpenSwitchesToAnotherFile)
{
    Preferences preferences(File());
    preferences.SetInt("a", 1);
    const auto other = folder.Path() / "other.json";
    // Opening another file drops the values held so far, so "a" does not carry over.
    preferences.Open(other);
    EXPECT_EQ(preferences.File(), other);
    EXPECT_FALSE(preferences.HasKey("a"));
    preferences.SetInt("b", 2);
    EXPECT_EQ(Preferences(other).GetInt("b"), 2);
    // Changes after Open go to the new file only, and the first one stays as it was.
    EXPECT_FALSE(Preferences(File()).HasKey("b"));
}

// Environment variables belong to the whole process, so the test puts both back at the end for the
// tests that run after it.
TEST(PreferencesDefaultFile, FollowsTheConfigurationFolderVariables)
{
    const auto save = [](const char* name)
    {
        const char* value = std::getenv(name);
        // The text is copied because a later setenv may invalidate the pointer from getenv. An
        // empty optional records that the variable was not set, which differs from being set to an
        // empty text.
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto restore = [](const char* name, const std::optional<std::string>& value)
    {
        if (value)
        {
            setenv(name, value->c_str(), 1);
        }
        else
        {
            unsetenv(name);
        }
    };
    const auto savedConfig = save("XDG_CONFIG_HOME");
    const auto savedHome = save("HOME");

    setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(Preferences::DefaultFile(), std::filesystem::path("/tmp/xdg/duskvane/preferences.json"));
    // A relative XDG_CONFIG_HOME is ignored, so the path falls back to .config under HOME.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(Preferences::DefaultFile(),
              std::filesystem::path("/home/player/.config/duskvane/preferences.json"));
    // HOME is still /home/player, so an unset variable has to give the same path as the relative
    // one did.
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Preferences::DefaultFile(),
              std::filesystem::path("/home/player/.config/duskvane/preferences.json"));

    restore("XDG_CONFIG_HOME", savedConfig);
    restore("HOME", savedHome);
}

} // namespace
} // namespace Duskvane::Platform
