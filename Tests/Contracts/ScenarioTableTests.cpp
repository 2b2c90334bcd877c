/*
 * Checks the fixed table of bundled scenarios through each way of reading it: by index, as a
 * whole, as a list of ids, by exact id, and by role and rule set family. The order of the entries
 * is part of what is tested, so inserting or moving one breaks the expectations here. Failed
 * lookups are covered too: a bad index throws, while an unknown id returns false.
 */
#include "Contracts/Errors.h"
#include "Contracts/ScenarioTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace Duskvane;

TEST(ScenarioTable, EntriesInTableOrder)
{
    struct Expected
    {
        const char* Id;
        ScenarioRole Role;
        const char* RulesetId;
        const char* ResourcePath;
    };
    const Expected table[] = {
        {"last-harbor", ScenarioRole::Match, "r2", "Scenarios/last-harbor"},
        {"tutorial-capture", ScenarioRole::Tutorial, "r2", "Scenarios/tutorial-capture"},
        {"harbour-delta", ScenarioRole::Match, "v3", "Scenarios/harbour-delta"},
        {"tutorial-delta", ScenarioRole::Tutorial, "v3", "Scenarios/tutorial-delta"},
    };
    // The sizes are asserted before the loop because it indexes the local table and the id list
    // without bounds checks.
    ASSERT_EQ(4, ScenarioTable::Count);
    ASSERT_EQ(4u, ScenarioTable::Entries().size());
    const std::vector<std::string> ids = ScenarioTable::BundledIds();
    ASSERT_EQ(4u, ids.size());
    for (int32_t i = 0; i < ScenarioTable::Count; ++i)
    {
        const Expected& want = table[i];
        SCOPED_TRACE(want.Id);
        const ScenarioEntry& entry = ScenarioTable::At(i);
        // Comparing addresses shows that At returns a reference into the same storage that Entries
        // exposes, not to a copy.
        EXPECT_EQ(&entry, &ScenarioTable::Entries()[static_cast<size_t>(i)]);
        EXPECT_EQ(want.Id, entry.Id);
        EXPECT_EQ(want.Role, entry.Role);
        EXPECT_EQ(want.RulesetId, entry.RulesetId);
        EXPECT_EQ(want.ResourcePath, entry.ResourcePath());
        EXPECT_EQ(want.Id, ids[static_cast<size_t>(i)]);

        ScenarioEntry found;
        EXPECT_TRUE(ScenarioTable::TryGet(want.Id, found));
        EXPECT_EQ(want.Id, found.Id);
        EXPECT_EQ(want.Role, found.Role);
        EXPECT_EQ(want.RulesetId, found.RulesetId);
    }
}

TEST(ScenarioTable, AtRefusesIndicesOutsideTheTable)
{
    for (const int32_t index : {-1, 4, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE(index);
        // The exception is caught by hand so that its parameter name can be checked as well as its
        // type.
        try
        {
            ScenarioTable::At(index);
            ADD_FAILURE() << "expected ArgumentOutOfRangeError";
        }
        catch (const ArgumentOutOfRangeError& e)
        {
            EXPECT_EQ("index", e.ParamName());
        }
    }
}

TEST(ScenarioTable, TryGetMatchesIdsExactly)
{
    for (const char* id : {"Last-Harbor", "last-harbour", "", "harbour-delta ", "Scenarios/last-harbor"})
    {
        SCOPED_TRACE(id);
        // The output starts as a real entry, so the checks below prove that a miss overwrites it
        // with blank values and leaves nothing stale behind.
        ScenarioEntry entry = ScenarioTable::At(2);
        EXPECT_FALSE(ScenarioTable::TryGet(id, entry));
        EXPECT_EQ("", entry.Id);
        EXPECT_EQ(ScenarioRole::Match, entry.Role);
        EXPECT_EQ("", entry.RulesetId);
    }
}

TEST(ScenarioTable, IdForRoleAndFamily)
{
    struct Case
    {
        ScenarioRole Role;
        const char* Family;
        const char* Id;
    };
    // Both v3 and v3-lite select the delta scenarios. The other families listed, including the
    // empty string and the upper-case V3, fall back to the r2 pair, so the comparison is
    // case-sensitive.
    const Case cases[] = {
        {ScenarioRole::Match, "v3", "harbour-delta"},
        {ScenarioRole::Tutorial, "v3", "tutorial-delta"},
        {ScenarioRole::Match, "v3-lite", "harbour-delta"},
        {ScenarioRole::Tutorial, "v3-lite", "tutorial-delta"},
        {ScenarioRole::Match, "r2", "last-harbor"},
        {ScenarioRole::Tutorial, "r2", "tutorial-capture"},
        {ScenarioRole::Tutorial, "", "tutorial-capture"},
        {ScenarioRole::Match, "V3", "last-harbor"},
        // A role beyond the enumeration is not Tutorial.
        {static_cast<ScenarioRole>(7), "v3", "harbour-delta"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.Id, ScenarioTable::IdFor(c.Role, c.Family))
            << "role " << static_cast<int>(c.Role) << " family \"" << c.Family << "\"";
    }
}
