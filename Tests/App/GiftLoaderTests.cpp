/*
 * Writes gift and asset manifests into a fresh resource root, loads them with GiftLoader::Load and
 * checks either the loaded data or the exact error text. GiftFixture starts as a valid gift, so a
 * test spoils one thing and expects exactly one error back. WriteInto computes the digests from
 * what the fixture and the root hold at that moment: changes to the fixture must come before it,
 * changes to the written files after it.
 */
#include "GiftTestSupport.h"

#include "App/GiftLoader.h"
#include "Contracts/ScenarioTable.h"

#include <gtest/gtest.h>

namespace Duskvane::Tests
{
namespace
{

using App::GiftLoader;

TEST(GiftLoader, WithoutAGiftAnswersOneErrorAndNoData)
{
    ResourceFixture resources;
    const GiftManifest::Result result = GiftLoader::Load(*resources.Resources());
    EXPECT_FALSE(result.Ok());
    EXPECT_FALSE(result.Data.has_value());
    ASSERT_EQ(1u, result.Errors.size());
    EXPECT_EQ("no bundled gift (Resources/Gift/gift.json)", result.Errors[0]);
}

TEST(GiftLoader, AGiftMayNameAnyScenarioOfTheTable)
{
    // Both products' scenarios are hashed, so a gift for the default product's maps applies too.
    EXPECT_EQ(ScenarioTable::BundledIds(), GiftLoader::BundledScenarioIds());
    for (const std::string& id : ScenarioTable::BundledIds())
    {
        ResourceFixture resources;
        GiftFixture gift;
        // ScenarioSha stays empty, so WriteInto hashes the bytes of the scenario named here and
        // the pin matches for any id.
        gift.ScenarioId = id;
        gift.WriteInto(resources);
        const GiftManifest::Result result = GiftLoader::Load(*resources.Resources());
        // Must stop on a failed load, because the next lines dereference Data.
        ASSERT_TRUE(result.Ok()) << id << ": " << (result.Errors.empty() ? "" : result.Errors[0]);
        EXPECT_EQ(id, result.Data->scenario_id);
        EXPECT_EQ(4242u, result.Data->seed);
        EXPECT_EQ(Difficulty::Standard, result.Data->difficulty);
    }
}

TEST(GiftLoader, ProblemsOfTheScenarioAndTheAssetsAreReported)
{
    struct Case
    {
        const char* Name;
        // A plain function pointer: lambdas without captures convert to it, one that captures
        // would not.
        void (*Spoil)(GiftFixture&, ResourceFixture&);
        std::string Error;
    };
    const Case cases[] = {
        {"wrong scenario digest",
         [](GiftFixture& gift, ResourceFixture&) { gift.ScenarioSha = std::string(64, 'a'); },
         "scenario_sha256 does not match the bundled scenario bytes (gift and build out of sync)"},
        {"scenario not packed", [](GiftFixture&, ResourceFixture& resources) { resources.RemoveScenario("harbour-delta"); },
         "scenario 'harbour-delta' is not bundled in this build"},
        {"assets missing", [](GiftFixture& gift, ResourceFixture&) { gift.WriteAssets = false; },
         "asset manifest hash mismatch (bundled missing)"},
    };
    for (const Case& c : cases)
    {
        ResourceFixture resources;
        GiftFixture gift;
        // The digest of the scenario is taken before a case removes it.
        gift.ScenarioSha = ScenarioLoader::ComputeSha256Hex(resources.Scenario("harbour-delta"));
        c.Spoil(gift, resources);
        // With WriteAssets off the manifest still pins the digest of Assets while no file is
        // written, hence "bundled missing".
        gift.WriteInto(resources);
        const GiftManifest::Result result = GiftLoader::Load(*resources.Resources());
        EXPECT_FALSE(result.Ok()) << c.Name;
        ASSERT_EQ(1u, result.Errors.size()) << c.Name;
        EXPECT_EQ(c.Error, result.Errors[0]) << c.Name;
    }
}

TEST(GiftLoader, AssetsOtherThanThePinnedOnesNameTheirDigest)
{
    ResourceFixture resources;
    GiftFixture gift;
    gift.WriteInto(resources);
    const std::string other = "{\"files\": []}";
    // Replacing the file after WriteInto leaves the old digest pinned. The error names the first
    // 12 hex digits of the new file's digest.
    resources.Write("Gift/assets.json", other);
    const GiftManifest::Result result = GiftLoader::Load(*resources.Resources());
    ASSERT_EQ(1u, result.Errors.size());
    EXPECT_EQ("asset manifest hash mismatch (bundled " + ScenarioLoader::ComputeSha256Hex(other).substr(0, 12) + ")",
              result.Errors[0]);
}

} // namespace
} // namespace Duskvane::Tests
