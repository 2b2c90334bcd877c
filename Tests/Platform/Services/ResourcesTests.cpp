/*
 * Checks Resources against a real directory tree that is built in a temporary folder for each
 * test, since gtest makes a new fixture object every time. A lookup takes a name without its
 * extension, tries the extensions of a list in turn, and answers with a file or a text handle, or
 * with nothing. The tests follow that path from the name check, through links that are judged by
 * where they lead, to reads with a size limit. The last test changes an environment variable and
 * the process-wide default root, and puts both back before it ends.
 */
#include "Platform/Services/Resources.h"

#include "Platform/Services/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

using Tests::TempFolder;
using namespace std::string_literals;

// A root with a few packed files, a folder beside it that must stay out of reach, and links
// from inside the root to both places.
class ResourcesTest : public ::testing::Test
{
protected:
    // Root does not exist yet when resources is built; the first Write below creates it. The
    // constructor therefore has to accept an absent folder, and lookups have to see files written
    // later.
    ResourcesTest() : root(folder.Path() / "Root"), resources(root)
    {
        folder.Write("Root/Scenarios/harbour-delta.json", "{\"id\": \"harbour-delta\"}");
        // The s suffix keeps all four bytes. A plain literal would become a string_view that ends
        // at the first zero, which here would write an empty file.
        folder.Write("Root/Pieces/skimmer.turret.bytes", "\x00\x01\xFE\xFF"s);
        folder.Write("Root/Notes/readme.txt", "plain text");
        folder.Write("Root/Both/entry.json", "json wins");
        folder.Write("Root/Both/entry.txt", "txt loses");
        folder.Write("Outside/secret.json", "outside the root");
        folder.Write("Root/Shared/inside.json", "reached through a link inside");
        std::filesystem::create_directory_symlink(folder.Path() / "Outside", root / "LinkedOut");
        std::filesystem::create_symlink(folder.Path() / "Outside/secret.json", root / "Escape.json");
        // A relative target is resolved from the folder that holds the link, so this one climbs
        // from Root to Outside.
        std::filesystem::create_symlink("../Outside/secret.json", root / "RelativeEscape.json");
        std::filesystem::create_symlink("Shared/inside.json", root / "Alias.json");
        std::filesystem::create_directory_symlink(root / "Shared", root / "SharedLink");
    }

    // Has to stay the first member: root and resources are initialised from its path, and members
    // are destroyed in reverse order, so the tree is removed after resources is gone.
    TempFolder folder;
    std::filesystem::path root;
    Resources resources;
};

TEST_F(ResourcesTest, LoadsTextAndBytesByPathWithoutExtension)
{
    const auto scenario = resources.LoadText("Scenarios/harbour-delta");
    ASSERT_NE(scenario, nullptr);
    EXPECT_EQ(scenario->Text(), "{\"id\": \"harbour-delta\"}");
    EXPECT_EQ(scenario->Path(), "Scenarios/harbour-delta");
    EXPECT_EQ(scenario->Name(), "harbour-delta");

    // A dotted name is not an extension: the byte file is found by appending ".bytes".
    const auto turret = resources.LoadText("Pieces/skimmer.turret");
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(turret->Bytes().begin(), turret->Bytes().end()),
              (std::vector<uint8_t>{0x00, 0x01, 0xFE, 0xFF}));
    EXPECT_EQ(turret->Name(), "skimmer.turret");

    EXPECT_NE(resources.LoadText("Notes/readme"), nullptr);
    EXPECT_TRUE(resources.Exists("Scenarios/harbour-delta"));
}

TEST_F(ResourcesTest, ExtensionsAreTriedInTheirListedOrder)
{
    const auto entry = resources.LoadText("Both/entry");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Text(), "json wins");
}

// Folder.json is a directory and Pipe.json a named pipe. Both exist once the extension is added,
// so the refusal has to come from the kind of file.
TEST_F(ResourcesTest, MissingPathsAndNonFilesAnswerNothing)
{
    folder.Write("Root/Folder.json/inner.json", "x");
    // Opening a pipe for reading blocks while it has no writer, so a lookup that opened it before
    // checking its type would hang here instead of failing.
    ASSERT_EQ(mkfifo((root / "Pipe.json").c_str(), 0600), 0);

    // The full file name finds nothing because an extension is still added to it:
    // harbour-delta.json becomes harbour-delta.json.json.
    for (const std::string path :
         {"Scenarios/unknown", "Scenarios/harbour-delta.json", "Folder", "Pipe", "Scenarios"})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(resources.LoadText(path), nullptr);
        EXPECT_FALSE(resources.Exists(path));
    }
}

TEST_F(ResourcesTest, HostileNamesNeverReachOutsideTheRoot)
{
    // Names a file that is inside the root, yet must be refused. Joining paths with the / operator
    // drops the left side when the right one is absolute, so the root would have no effect on such
    // a name.
    const std::string absoluteInside = (root / "Scenarios/harbour-delta").string();
    // Besides real escapes, the list holds names that a file system would resolve to a file inside
    // the root, such as a doubled slash or a "./" step; these are refused too. Entries with a zero
    // byte need the s suffix, or the string would end there and lose the part under test.
    const std::vector<std::string> hostile = {
        "",
        "/",
        "/etc/passwd",
        absoluteInside,
        "//Scenarios/harbour-delta",
        "..",
        ".",
        "../Outside/secret",
        "Scenarios/../../Outside/secret",
        "Scenarios/../Scenarios/harbour-delta",
        "./Scenarios/harbour-delta",
        "Scenarios/./harbour-delta",
        "Scenarios//harbour-delta",
        "Scenarios/harbour-delta/",
        "Scenarios\\harbour-delta",
        "..\\Outside\\secret",
        "Scenarios/harbour-delta\0.png"s,
        "\0../Outside/secret"s,
        "Scenarios/harbour-delta\n",
        "Scenarios/\tharbour-delta",
        "Scenarios/harbour\x7F-delta",
    };
    for (const std::string& path : hostile)
    {
        // PrintToString escapes control characters and zero bytes, so a failure shows which name
        // was tried.
        SCOPED_TRACE(testing::PrintToString(path));
        // A static check on the name alone, with no root or disk involved. The two lookups after
        // it must apply the same rule themselves.
        EXPECT_FALSE(Resources::IsValidPath(path));
        EXPECT_EQ(resources.LoadText(path), nullptr);
        EXPECT_FALSE(resources.Exists(path));
    }
}

TEST_F(ResourcesTest, LinksLeadingOutOfTheRootAreRefusedAndLinksWithinItWork)
{
    for (const std::string path : {"Escape", "RelativeEscape", "LinkedOut/secret"})
    {
        SCOPED_TRACE(path);
        EXPECT_TRUE(Resources::IsValidPath(path)); // the name alone looks harmless
        EXPECT_EQ(resources.LoadText(path), nullptr);
        EXPECT_FALSE(resources.Exists(path));
    }

    for (const std::string path : {"Alias", "SharedLink/inside"})
    {
        SCOPED_TRACE(path);
        const auto loaded = resources.LoadText(path);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Text(), "reached through a link inside");
    }
}

// Resolving a file's links yields a path under Root, not under RootLink. The root has to be
// resolved as well before the two are compared, or every lookup here would fail as being outside.
TEST_F(ResourcesTest, ARootReachedThroughALinkStillConfines)
{
    std::filesystem::create_directory_symlink(root, folder.Path() / "RootLink");
    const Resources linked(folder.Path() / "RootLink");
    EXPECT_NE(linked.LoadText("Scenarios/harbour-delta"), nullptr);
    EXPECT_NE(linked.LoadText("Alias"), nullptr);
    EXPECT_EQ(linked.LoadText("Escape"), nullptr);
    EXPECT_EQ(linked.LoadText("LinkedOut/secret"), nullptr);
}

TEST_F(ResourcesTest, TryResolveServesOtherKindsWithTheirOwnExtensions)
{
    folder.Write("Root/Textures/grass.png", "png");
    constexpr std::array<std::string_view, 1> png{".png"};
    const auto file = resources.TryResolve("Textures/grass", png);
    ASSERT_TRUE(file.has_value());
    // The result has its links resolved, so the expected path is made canonical too; the temporary
    // directory may itself lie behind a link.
    EXPECT_EQ(*file, std::filesystem::canonical(root / "Textures/grass.png"));
    EXPECT_FALSE(resources.TryResolve("Textures/grass", Resources::TextExtensions).has_value());
    // The path would lead back to the very same file, but the name rules hold for a caller's own
    // extension list as well.
    EXPECT_FALSE(resources.TryResolve("../Root/Textures/grass", png).has_value());
}

TEST_F(ResourcesTest, BoundedReadsTakeFilesUpToTheLimitAndRefuseLargerOnes)
{
    struct Case
    {
        std::size_t bytes;
        std::size_t limit;
        // True exactly when bytes is at most limit: 10 of 10 is read, 11 of 10 is refused.
        bool read;
    };
    // Around the reads' chunk size too, where a file just over the limit arrives in the last chunk.
    const Case cases[] = {{0, 0, true},          {10, 10, true},         {11, 10, false},
                          {65536, 65536, true},  {65537, 65536, false},  {65537, 65537, true},
                          {131072, 131071, false}, {200000, 1000000, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes, limit " + std::to_string(c.limit));
        std::string content(c.bytes, 'x');
        if (!content.empty())
        {
            // A different last byte shows that the final chunk ended up at the end; a run of equal
            // bytes would look the same in any order.
            content.back() = 'y';
        }
        folder.Write("Root/Sized/file.bytes", content);
        const std::string tooLarge = "the file is larger than " + std::to_string(c.limit) + " bytes";

        // Starts with old contents, because a read has to replace them and a refusal has to leave
        // the vector empty.
        std::vector<uint8_t> bytes{1, 2, 3};
        std::string failure;
        const auto file = resources.TryResolve("Sized/file", Resources::TextExtensions);
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(Resources::ReadFile(*file, c.limit, bytes, failure), c.read);
        EXPECT_EQ(bytes, c.read ? std::vector<uint8_t>(content.begin(), content.end()) : std::vector<uint8_t>{});
        EXPECT_EQ(failure, c.read ? "" : tooLarge);

        // Starts non-empty to show that a successful load clears the message of an earlier
        // failure.
        std::string textFailure = "stale";
        const auto text = resources.LoadText("Sized/file", c.limit, textFailure);
        EXPECT_EQ(text != nullptr, c.read);
        EXPECT_EQ(textFailure, c.read ? "" : tooLarge);
        if (text != nullptr)
        {
            EXPECT_EQ(text->Text(), content);
        }
    }

    // The message tells two null results apart: empty means that no file was found, text means
    // that one was found but refused.
    std::string failure = "stale";
    EXPECT_EQ(resources.LoadText("Sized/missing", 100, failure), nullptr);
    EXPECT_EQ(failure, "") << "a missing file is no failure";
}

TEST_F(ResourcesTest, AMissingRootFindsNothing)
{
    const Resources missing(folder.Path() / "NoSuchRoot");
    EXPECT_EQ(missing.LoadText("Scenarios/harbour-delta"), nullptr);
    EXPECT_FALSE(missing.Exists("Scenarios/harbour-delta"));
}

TEST_F(ResourcesTest, ReleaseDropsTheCallersHoldOnly)
{
    auto first = resources.LoadText("Notes/readme");
    auto second = first;
    // Sets the handle passed in to null. The copy taken before still reaches the loaded text.
    Resources::Release(first);
    EXPECT_EQ(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Text(), "plain text");
}

TEST_F(ResourcesTest, DefaultRootComesFromTheEnvironmentAndCanBeReplaced)
{
    // The value is copied because setenv and unsetenv may invalidate the pointer from getenv.
    // After that, previous is used just to tell an unset variable from an empty one.
    const char* previous = std::getenv("DUSKVANE_RESOURCES");
    const std::string saved = previous != nullptr ? previous : "";

    setenv("DUSKVANE_RESOURCES", root.c_str(), 1);
    EXPECT_EQ(Resources::DefaultRoot(), root);
    // DefaultRoot has to read the variable on each call: the line above saw it set, the next ones
    // must see it gone.
    unsetenv("DUSKVANE_RESOURCES");
    EXPECT_EQ(Resources::DefaultRoot().filename(), "Resources");
    EXPECT_TRUE(Resources::DefaultRoot().is_absolute());

    Resources::SetDefaultRoot(root);
    const auto held = Resources::Default();
    EXPECT_NE(held->LoadText("Scenarios/harbour-delta"), nullptr);
    Resources::SetDefaultRoot(folder.Path() / "Elsewhere");
    EXPECT_EQ(Resources::Default()->LoadText("Scenarios/harbour-delta"), nullptr);
    EXPECT_NE(held->LoadText("Scenarios/harbour-delta"), nullptr); // holders keep what they got

    if (previous != nullptr)
    {
        setenv("DUSKVANE_RESOURCES", saved.c_str(), 1);
    }
    // Runs after the variable is restored, since DefaultRoot reads it. Without this, later tests
    // in the process would keep a default root inside the deleted temporary folder.
    Resources::SetDefaultRoot(Resources::DefaultRoot());
}

} // namespace
} // namespace Duskvane::Platform
