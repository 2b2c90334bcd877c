#include "App/HandScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace Duskvane::Tests
{
namespace
{

using App::HandScript;
using App::ScriptHand;
using App::ScriptJoint;

// Joints is indexed by number, and a scoped enum does not convert by itself, so the two indices
// are cast once here.
constexpr auto Tip = static_cast<std::size_t>(ScriptJoint::IndexTip);
constexpr auto Wrist = static_cast<std::size_t>(ScriptJoint::Wrist);

TEST(HandScript, ReadsKeysAndEventsAndInterpolatesBetweenTrackedKeys)
{
    // The header ends in CR LF and the rest in LF, and both must read alike. The left key at 2.5
    // comes after a right key at 4.0: time order is kept per hand, not over the whole script.
    const HandScript script = HandScript::Parse("duskvane-hands 1\r\n"
                                                "# a comment line\n"
                                                "\n"
                                                "1.0 right tracked tip 0.0 1.0 0.5   # trailing comment\n"
                                                "3.0 right tracked tip 0.2 0.8 0.5 wrist 0 0 0 radius 0.01\n"
                                                "4.0 right untracked\n"
                                                "2.5 left tracked index-tip -0.1 0.9 0.4 radius 0.008\n"
                                                "5 event recentred\n"
                                                "5 event focus-lost\n");
    ASSERT_TRUE(script.Ok()) << script.Errors().front();
    EXPECT_EQ(3u, script.Keys(ScriptHand::Right).size());
    EXPECT_EQ(1u, script.Keys(ScriptHand::Left).size());
    ASSERT_EQ(2u, script.Events().size());
    EXPECT_EQ(App::ScriptEvent::Recentred, script.Events()[0].Event);
    // The events at 5 lie after the last hand key at 4, so they set the duration.
    EXPECT_DOUBLE_EQ(5.0, script.Duration());

    EXPECT_FALSE(script.Sample(ScriptHand::Right, 0.5).Tracked) << "untracked before the first key";
    // Time 2.0 is halfway between the keys at 1.0 and 3.0: X goes from 0.0 to 0.2 and gives 0.1, Y
    // goes from 1.0 to 0.8 and gives 0.9.
    const App::HandKey half = script.Sample(ScriptHand::Right, 2.0);
    ASSERT_TRUE(half.Tracked);
    EXPECT_NEAR(0.1, half.Joints[Tip].X, 1e-12);
    EXPECT_NEAR(0.9, half.Joints[Tip].Y, 1e-12);
    EXPECT_FALSE(half.Radius.has_value()) << "a radius blends only between two given radii";
    // The first key's wrist stands where a pointing hand holds it; the second key gives one.
    const auto pointing = HandScript::PointingHand(ScriptHand::Right, {0.0, 1.0, 0.5});
    // The second key puts the wrist at 0, so halfway there half of the default wrist X is left.
    EXPECT_NEAR(pointing[Wrist].X / 2.0, half.Joints[Wrist].X, 1e-12);

    const App::HandKey held = script.Sample(ScriptHand::Right, 3.5);
    EXPECT_TRUE(held.Tracked) << "a tracked key before an untracked one holds";
    EXPECT_NEAR(0.2, held.Joints[Tip].X, 1e-12);
    // A missing radius becomes 0.0 and fails the comparison instead of being dereferenced.
    EXPECT_EQ(0.01, held.Radius.value_or(0.0));
    // The last right key is untracked and holds just as a tracked one does, so the hand stays lost
    // after 4.0.
    EXPECT_FALSE(script.Sample(ScriptHand::Right, 10.0).Tracked);
    EXPECT_TRUE(script.Sample(ScriptHand::Left, 100.0).Tracked) << "the last key holds";

    // The left hand mirrors the pointing shape.
    const auto left = HandScript::PointingHand(ScriptHand::Left, {0.0, 1.0, 0.5});
    // The tip's X is 0 here, so mirroring about the tip and negating X give the same number. With
    // another tip X this comparison would need the tip's offset.
    EXPECT_DOUBLE_EQ(-pointing[Wrist].X, left[Wrist].X);
}

TEST(HandScript, EveryProblemIsReportedWithItsLineAndNothingIsKept)
{
    const HandScript script = HandScript::Parse("duskvane-hands 1\n"
                                                "1 up tracked\n"
                                                "x right untracked\n"
                                                "-1 right untracked\n"
                                                "nan right untracked\n"
                                                "2 left tracked palm 1 2\n"
                                                "2 left tracked wrist 0 0 0\n"
                                                "2 left untracked tip 0 0 0\n"
                                                "2 left tracked tip 0 0 0 tip 1 1 1\n"
                                                "2 left tracked tip 0 0 0 radius 0\n"
                                                "2 left tracked tip 0 0 0 radius 0.01 radius 0.01\n"
                                                "2 left tracked tip 0 0 1000\n"
                                                "3 right tracked tip 0 0 0\n"
                                                "2 right untracked\n"
                                                "2 left sideways\n"
                                                "4 event party\n"
                                                "4 event focus-lost\n"
                                                "2 event mounted\n"
                                                "5 left tracked tip 0 0 0 finger 1 2 3\n"
                                                "6\n"
                                                "7 left tracked tip 1e999 0 0\n"
                                                "8 left tracked tip +1 0 0\n"
                                                "9 event focus-lost mounted\n");
    EXPECT_FALSE(script.Ok());
    EXPECT_TRUE(script.Keys(ScriptHand::Right).empty());
    EXPECT_TRUE(script.Events().empty());
    const std::vector<std::string> expected = {
        "line 2: unknown hand 'up' (left, right or event)",
        "line 3: the time 'x' is not a number of seconds from 0 to 86400",
        "line 4: the time '-1' is not a number of seconds from 0 to 86400",
        "line 5: the time 'nan' is not a number of seconds from 0 to 86400",
        "line 6: the joint palm needs three numbers of metres within 100 of the origin",
        "line 7: a tracked hand needs its index fingertip (tip X Y Z)",
        "line 8: an untracked hand has no joints",
        "line 9: the joint index-tip is given twice",
        "line 10: radius needs a number of metres above 0 and at most 0.05",
        "line 11: the radius is given twice",
        "line 12: the joint index-tip needs three numbers of metres within 100 of the origin",
        "line 14: the keys of the right hand must be in time order",
        "line 15: a hand must be followed by tracked or untracked",
        "line 16: unknown event 'party' (focus-lost, focus-gained, unmounted, mounted or recentred)",
        "line 18: events must be in time order",
        "line 19: unknown joint 'finger'",
        "line 20: a time must be followed by left, right or event",
        "line 21: the joint index-tip needs three numbers of metres within 100 of the origin",
        "line 22: the joint index-tip needs three numbers of metres within 100 of the origin",
        "line 23: an event line names exactly one event",
    };
    EXPECT_EQ(expected, script.Errors());
}

TEST(HandScript, TheHeaderAndTheFileAsAWholeAreChecked)
{
    struct Case
    {
        std::string Text;
        std::string Error;
    };
    // The oversized case is a single run of '#', which would also be too long as a line. Its error
    // names the size and no line, so the size is checked before the text is split.
    const Case cases[] = {
        {"", "the file is empty: the first line must be \"duskvane-hands 1\""},
        {"# only a comment\n\n", "the file is empty: the first line must be \"duskvane-hands 1\""},
        {"duskvane-hands 2\n1 right untracked\n", "line 1: the first line must be \"duskvane-hands 1\""},
        {"1 right untracked\n", "line 1: the first line must be \"duskvane-hands 1\""},
        {"duskvane-hands 1\n1 right\x01 untracked\n", "line 2: holds a control character"},
        {"duskvane-hands 1\n" + std::string(1100, ' ') + "\n", "line 2: longer than 1024 characters"},
        {std::string(HandScript::MaxBytes + 1, '#'), "the file is larger than 4194304 bytes"},
    };
    for (const Case& c : cases)
    {
        const HandScript script = HandScript::Parse(c.Text);
        ASSERT_EQ(1u, script.Errors().size()) << c.Error;
        EXPECT_EQ(c.Error, script.Errors()[0]);
    }
    // The accented letters take two bytes each in UTF-8, and every byte outside ASCII is quoted as
    // one question mark, hence two marks per letter. The hex escapes end at l and v because those
    // are no hex digits; a letter from a to f there would be read into the escape.
    const HandScript quoted = HandScript::Parse("duskvane-hands 1\n1 \xC3\xA9l\xC3\xA8ve tracked\n");
    ASSERT_EQ(1u, quoted.Errors().size());
    EXPECT_EQ("line 2: unknown hand '??l??ve' (left, right or event)", quoted.Errors()[0]);
}

TEST(HandScript, TabsSeparateWordsAndKeysMayShareATime)
{
    // The second key has the same time as the first. Equal times count as in order, and both keys
    // are kept in script order.
    const HandScript script = HandScript::Parse("duskvane-hands 1\n"
                                                "1.0\tright\ttracked\ttip\t0.1 0.8\t0.4\n"
                                                "1.0 right untracked\n"
                                                "2\t\tevent\tmounted\n");
    ASSERT_TRUE(script.Ok()) << script.Errors().front();
    ASSERT_EQ(2u, script.Keys(ScriptHand::Right).size());
    EXPECT_TRUE(script.Keys(ScriptHand::Right)[0].Tracked);
    EXPECT_EQ(0.8, script.Keys(ScriptHand::Right)[0].Joints[Tip].Y);
    EXPECT_FALSE(script.Keys(ScriptHand::Right)[1].Tracked);
    ASSERT_EQ(1u, script.Events().size());
    EXPECT_EQ(App::ScriptEvent::Mounted, script.Events()[0].Event);
}

TEST(HandScript, NumbersWithTrailingLettersAreRefusedAndAnErrorDropsEveryKey)
{
    const HandScript script = HandScript::Parse("duskvane-hands 1\n"
                                                "0.5 left tracked tip 0 1 0\n"
                                                "0.5 right tracked tip 0 1 0\n"
                                                "0.5 event mounted\n"
                                                "2s right untracked\n"
                                                "3 left tracked tip 0.1m 0 0\n"
                                                "4 right tracked tip 0 0 0 radius 0.01m\n");
    EXPECT_FALSE(script.Ok());
    EXPECT_TRUE(script.Keys(ScriptHand::Left).empty());
    EXPECT_TRUE(script.Keys(ScriptHand::Right).empty());
    EXPECT_TRUE(script.Events().empty());
    const std::vector<std::string> expected = {
        "line 5: the time '2s' is not a number of seconds from 0 to 86400",
        "line 6: the joint index-tip needs three numbers of metres within 100 of the origin",
        "line 7: radius needs a number of metres above 0 and at most 0.05",
    };
    EXPECT_EQ(expected, script.Errors());
}

TEST(HandScript, TheRadiusBlendsAndTheDurationTakesTheLatestKey)
{
    const HandScript script = HandScript::Parse("duskvane-hands 1\n"
                                                "1 right tracked tip 0 1 0 radius 0.01\n"
                                                "3 right tracked tip 0 1 0 radius 0.02\n"
                                                "2 event focus-lost\n"
                                                "7 left untracked\n");
    ASSERT_TRUE(script.Ok()) << script.Errors().front();
    // Time 1.5 is a quarter of the way from 1 to 3, so the radius is 0.01 + 0.25 * 0.01 = 0.0125.
    EXPECT_NEAR(0.0125, script.Sample(ScriptHand::Right, 1.5).Radius.value_or(0.0), 1e-12);
    EXPECT_NEAR(0.015, script.Sample(ScriptHand::Right, 2.0).Radius.value_or(0.0), 1e-12);
    EXPECT_EQ(7.0, script.Duration()) << "a hand key after the last event";

    // The longest time now belongs to the right hand; a duration taken from the left hand and the
    // events alone would be 1.
    const HandScript right = HandScript::Parse("duskvane-hands 1\n1 event mounted\n4 right untracked\n");
    EXPECT_EQ(4.0, right.Duration());
}

TEST(HandScript, TheKeyAndLineLimitsAreInclusive)
{
    const std::string header = "duskvane-hands 1\n";
    std::string keys = header;
    for (std::size_t i = 0; i < HandScript::MaxKeys; ++i)
    {
        // Events count toward the key limit. Each line has 16 bytes, so even 200001 of them with
        // the header make 3200033 bytes, below the size limit, and the key limit is the one that
        // is hit.
        keys += "0 event mounted\n";
    }
    const HandScript full = HandScript::Parse(keys);
    ASSERT_TRUE(full.Ok()) << full.Errors().front();
    EXPECT_EQ(HandScript::MaxKeys, full.Events().size());
    keys += "0 event mounted\n";
    const HandScript over = HandScript::Parse(keys);
    ASSERT_EQ(1u, over.Errors().size());
    EXPECT_EQ("line 200002: more than 200000 keys", over.Errors()[0]);
    EXPECT_TRUE(over.Events().empty());

    std::string line = "1 right untracked ";
    // The padding is a comment made of '#', so the line stays a valid key at exactly the full
    // length.
    line += std::string(HandScript::MaxLineLength - line.size(), '#');
    ASSERT_EQ(HandScript::MaxLineLength, line.size());
    // The carriage return is not counted: with it the line would have 1025 characters, and it is
    // still accepted.
    const HandScript longest = HandScript::Parse(header + line + "\r\n");
    ASSERT_TRUE(longest.Ok()) << longest.Errors().front();
    EXPECT_EQ(1u, longest.Keys(ScriptHand::Right).size());
    const HandScript tooLong = HandScript::Parse(header + line + "#\n");
    ASSERT_EQ(1u, tooLong.Errors().size());
    EXPECT_EQ("line 2: longer than 1024 characters", tooLong.Errors()[0]);
}

} // namespace
} // namespace Duskvane::Tests
