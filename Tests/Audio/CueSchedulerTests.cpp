/*
 * Drives the cue scheduler with hand-picked times, so no clock or sound device is involved.
 * TryStart takes the cue, its priority, the current time, the cooldown and the duration, then
 * fills in a handle made of a voice index and a serial. Voices are granted by priority and end
 * time, while cooldowns are counted per cue from its latest start. The handle tests show how the
 * serial tells a current start from one whose voice has since been reused.
 */
#include "Audio/CueHandle.h"
#include "Audio/CueScheduler.h"
#include "Contracts/Errors.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace Duskvane::Audio
{
namespace
{

TEST(CueScheduler, RefusesBadSizesNamingTheFirstOne)
{
    struct Case
    {
        int32_t Cues, Voices;
        const char* Param;
    };
    // With both sizes bad, as in -1 and 0, the cue count is the one named.
    for (const Case& c : {Case{-1, 4, "cueCount"}, Case{-1, 0, "cueCount"}, Case{3, 0, "voiceCount"},
                          Case{3, -2, "voiceCount"}})
    {
        try
        {
            CueScheduler scheduler(c.Cues, c.Voices);
            ADD_FAILURE() << c.Cues << ", " << c.Voices << " did not raise";
        }
        catch (const ArgumentOutOfRangeError& e)
        {
            EXPECT_EQ(c.Param, e.ParamName());
        }
    }
    // Zero cues are allowed, but at least one voice is needed.
    const CueScheduler empty(0, 1);
    EXPECT_EQ(0, empty.CueCount());
    EXPECT_EQ(1, empty.VoiceCount());
}

TEST(CueScheduler, PicksTheFirstFreeVoiceElseStealsTheWeakestWhenAtLeastAsImportant)
{
    CueScheduler scheduler(8, 3);
    CueHandle handle;
    ASSERT_TRUE(scheduler.TryStart(0, 30, 0.0, 0.0, 5.0, handle)); // voice 0 ends at 5
    ASSERT_TRUE(scheduler.TryStart(1, 30, 0.0, 0.0, 4.0, handle)); // voice 1 ends at 4
    EXPECT_EQ(2, scheduler.PickVoice(0, 1.0)) << "a free voice goes to anyone";
    ASSERT_TRUE(scheduler.TryStart(2, 40, 0.0, 0.0, 3.0, handle)); // voice 2: more important
    // Voices 0 and 1 both have priority 30 and end at 5 and 4, so voice 1 is taken. Voice 2 ends
    // sooner, at 3, but its priority of 40 keeps it out.
    EXPECT_EQ(1, scheduler.PickVoice(30, 1.0)) << "equal priority: the one ending first";
    EXPECT_EQ(-1, scheduler.PickVoice(29, 1.0));
    EXPECT_EQ(1, scheduler.PickVoice(100, 1.0)) << "the lowest priority before an earlier end";
    // The end time itself counts as free: voice 2 started at 0 for 3 seconds.
    EXPECT_EQ(2, scheduler.PickVoice(0, 3.0)) << "a finished voice is free";

    // Equal priority and end: the lower index.
    CueScheduler tied(2, 2);
    ASSERT_TRUE(tied.TryStart(0, 10, 0.0, 0.0, 2.0, handle));
    ASSERT_TRUE(tied.TryStart(1, 10, 0.0, 0.0, 2.0, handle));
    EXPECT_EQ(0, tied.PickVoice(10, 1.0));

    // A start without duration leaves the voice free at once.
    CueScheduler brief(2, 1);
    ASSERT_TRUE(brief.TryStart(0, 90, 1.0, 0.0, 0.0, handle));
    EXPECT_FALSE(brief.IsBusy(0, 1.0));
    EXPECT_EQ(0, brief.PickVoice(0, 1.0));
}

TEST(CueScheduler, CooldownRefusesRapidRepeatsOfOneCueOnly)
{
    CueScheduler scheduler(2, 4);
    CueHandle handle;
    ASSERT_TRUE(scheduler.TryStart(0, 50, 10.0, 0.25, 0.1, handle));
    EXPECT_FALSE(scheduler.TryStart(0, 50, 10.2, 0.25, 0.1, handle));
    EXPECT_EQ(CueHandle(), handle) << "a refusal gives the default handle";
    EXPECT_TRUE(scheduler.TryStart(1, 50, 10.2, 0.25, 0.1, handle)) << "another cue is not held back";
    // Exactly 0.25 after the first start is late enough. The refused try at 10.2 did not restart
    // the wait, or this one would fail too. These times are exact in binary, so rounding can't tip
    // the result.
    EXPECT_TRUE(scheduler.TryStart(0, 50, 10.25, 0.25, 0.1, handle));
    EXPECT_TRUE(scheduler.IsCoolingDown(0, 10.3, 0.25));
    // The cooldown length comes from the caller at each query; the same moment, 0.05 after the
    // start, counts as cooling down for 0.25 but not for 0.
    EXPECT_FALSE(scheduler.IsCoolingDown(0, 10.3, 0.0));
}

TEST(CueScheduler, HandlesStayCurrentUntilTheirVoiceIsReused)
{
    // A single voice forces the second start to reuse the first one's.
    CueScheduler scheduler(3, 1);
    CueHandle first;
    ASSERT_TRUE(scheduler.TryStart(0, 50, 0.0, 1.0, 1.0, first));
    EXPECT_EQ(CueHandle(0, 1), first);
    EXPECT_TRUE(scheduler.IsCurrent(first));
    EXPECT_FALSE(scheduler.IsCurrent(CueHandle()));
    // Serial 1 is the live one, so the voice index alone must rule this handle out.
    EXPECT_FALSE(scheduler.IsCurrent(CueHandle(5, 1))) << "out of range";
    EXPECT_FALSE(scheduler.IsCurrent(CueHandle(-1, 1)));

    CueHandle second;
    ASSERT_TRUE(scheduler.TryStart(1, 50, 0.5, 1.0, 1.0, second)) << "steals the equal-priority voice";
    EXPECT_EQ(CueHandle(0, 2), second);
    EXPECT_FALSE(scheduler.IsCurrent(first));
    EXPECT_FALSE(scheduler.LiftCooldown(first)) << "a stale handle lifts nothing";
    // Cue 0 started at 0 with a cooldown of 1, so it is still held back at 0.5 after the stale
    // handle's attempt.
    EXPECT_TRUE(scheduler.IsCoolingDown(0, 0.5, 1.0));

    // The current handle lifts its cue's cooldown; release frees the voice but keeps its serial.
    EXPECT_TRUE(scheduler.LiftCooldown(second));
    EXPECT_FALSE(scheduler.IsCoolingDown(1, 0.5, 1.0));
    scheduler.Release(0);
    EXPECT_FALSE(scheduler.IsBusy(0, 0.5));
    EXPECT_TRUE(scheduler.IsCurrent(second));
}

TEST(CueScheduler, StoppingAnOlderStartDoesNotLiftTheNewerOnesCooldown)
{
    CueScheduler scheduler(1, 2);
    CueHandle older;
    CueHandle newer;
    ASSERT_TRUE(scheduler.TryStart(0, 50, 0.0, 0.1, 5.0, older));
    ASSERT_TRUE(scheduler.TryStart(0, 50, 0.2, 0.1, 5.0, newer));
    // On a shared voice the older handle would merely be stale, and the check below would prove
    // nothing about cooldowns.
    ASSERT_NE(older.Voice, newer.Voice);
    EXPECT_TRUE(scheduler.IsCurrent(older));
    // The older handle is still current, yet the cue's cooldown now belongs to the start at 0.2,
    // so nothing is lifted.
    EXPECT_FALSE(scheduler.LiftCooldown(older));
    EXPECT_TRUE(scheduler.IsCoolingDown(0, 0.25, 0.1));
}

TEST(CueScheduler, SerialsWrapToOneAndKeepCountingAcrossResets)
{
    CueScheduler scheduler(1, 1);
    // The next serial is one above the given value, here the largest int32_t. The one after it
    // wraps to 1, skipping zero and the negatives, which would make a handle invalid.
    scheduler.ContinueSerialsAfter(std::numeric_limits<int32_t>::max() - 1);
    CueHandle handle;
    ASSERT_TRUE(scheduler.TryStart(0, 50, 0.0, 0.0, 0.0, handle));
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), handle.Serial);
    ASSERT_TRUE(scheduler.TryStart(0, 50, 1.0, 0.0, 0.0, handle));
    EXPECT_EQ(1, handle.Serial);

    ASSERT_TRUE(scheduler.TryStart(0, 50, 2.0, 0.0, 10.0, handle));
    ASSERT_TRUE(scheduler.IsCoolingDown(0, 2.0, 10.0));
    scheduler.Reset();
    EXPECT_FALSE(scheduler.IsCoolingDown(0, 2.0, 10.0)) << "reset forgets cooldowns";
    EXPECT_FALSE(scheduler.IsBusy(0, 2.0));
    EXPECT_FALSE(scheduler.LiftCooldown(handle)) << "the voice's cue is forgotten";
    // The same cue at the same time with a cooldown of 10 is accepted because the reset forgot the
    // last start. The serial goes on from 2 to 3, so handles from before the reset can't match new
    // ones.
    ASSERT_TRUE(scheduler.TryStart(0, 50, 2.0, 10.0, 10.0, handle));
    EXPECT_EQ(3, handle.Serial);
}

TEST(CueHandle, ComparesHashesAndPrintsByValue)
{
    const CueHandle none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ("cue#none", none.ToString());
    // Validity rests on the serial; a plausible voice doesn't help.
    EXPECT_EQ("cue#none", CueHandle(3, -4).ToString());
    const CueHandle handle(3, 17);
    EXPECT_TRUE(handle.IsValid());
    EXPECT_EQ("cue#17@voice3", handle.ToString());
    // 3 * 397 is 1191, and 1191 ^ 17 gives 1206.
    EXPECT_EQ((3 * 397) ^ 17, handle.GetHashCode());
    // The product 3,970,000,000 exceeds int32_t but fits uint32_t, so the expected value is worked
    // out unsigned to avoid signed overflow, then cast to -324,967,291.
    EXPECT_EQ(static_cast<int32_t>(10000000u * 397u ^ 5u), CueHandle(10000000, 5).GetHashCode()) << "wraps";
    EXPECT_TRUE(handle.Equals(CueHandle(3, 17)));
    EXPECT_TRUE(handle == CueHandle(3, 17));
    EXPECT_TRUE(handle != CueHandle(4, 17));
    EXPECT_TRUE(handle != CueHandle(3, 18));
}

} // namespace
} // namespace Duskvane::Audio
