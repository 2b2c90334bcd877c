#include "Session/TutorialScriptV3.h"

#include "Contracts/EntityView.h"
#include "Contracts/Errors.h"
#include "Contracts/GameCommand.h"
#include "Contracts/ISimulationViewV3.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"
#include "Simulation/Battle/ExecutedCommandRecord.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Content/ScenarioLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace Duskvane
{
namespace
{

// --- Helpers ----------------------------------------------------------------------------------

const TutorialPointsV3 SomePoints{
    LogicalPoint{23250, 14250}, LogicalPoint{9383, 6623}, GridCell{9, 2},
    LogicalPoint{5000, 1500},   LogicalPoint{9749, 3815}, LogicalPoint{21000, 4000},
};

TutorialObservationV3 At(int64_t nowMs)
{
    TutorialObservationV3 observation;
    observation.NowMs = nowMs;
    return observation;
}

// Moves the script on to `step` by skipping every step before it, the time running on; answers
// the time reached. The step is not begun yet.
int64_t SkipTo(TutorialScriptV3& script, TutorialStepV3 step, int64_t nowMs = 1000)
{
    while (script.Step() != step && !script.IsComplete())
    {
        script.Observe(At(nowMs));
        nowMs += TutorialScriptV3::SkipAfterMs;
        EXPECT_TRUE(script.Skip(nowMs));
    }
    return nowMs;
}

// --- The per-step tables ----------------------------------------------------------------------

struct StepCase
{
    TutorialStepV3 Step;
    std::string_view DeckPrompt;
    std::string_view RailPrompt;
    TutorialHighlightV3 DeckHighlight;
    TutorialHighlightV3 RailHighlight;
    TutorialKeyV3 DeckKey;
    TutorialKeyV3 RailKey;
    LogicalPoint Point;
};

TEST(TutorialScriptV3, EachStepShowsItsPromptHighlightKeyAndPoint)
{
    using H = TutorialHighlightV3;
    using K = TutorialKeyV3;
    const TutorialPointsV3& p = SomePoints;
    const std::vector<StepCase> cases = {
        {TutorialStepV3::LookAtScreen, "This is your battle screen. Take a look at it.",
         "This is your battle screen. Take a look at it.", H::Screen, H::Screen, K::None, K::None,
         p.PanTarget},
        {TutorialStepV3::PanWithPalm, "Lay your palm on the screen and slide it to find the island.",
         "Lay your palm on the screen and slide it to find the island.", H::PanTarget, H::PanTarget, K::None,
         K::None, p.PanTarget},
        {TutorialStepV3::TapHolo, "Tap HOLO. The same battle rises out of the screen.",
         "Tap HOLO. The same battle rises out of the screen.", H::ViewKeyHolo, H::ViewKeyHolo, K::ViewHolo,
         K::ViewHolo, p.PanTarget},
        {TutorialStepV3::Dive, "Now tap DIVE to stand inside it.", "Now tap DIVE to stand inside it.",
         H::ViewKeyDive, H::ViewKeyDive, K::ViewDive, K::ViewDive, p.PanTarget},
        {TutorialStepV3::BackToScreen, "Tap SCREEN to bring it back to the table.",
         "Tap SCREEN to bring it back to the table.", H::ViewKeyScreen, H::ViewKeyScreen, K::ViewScreen,
         K::ViewScreen, p.PanTarget},
        {TutorialStepV3::SelectUnit, "Tap one of your units to select it.",
         "Tap one of your units to select it.", H::UnitMarker, H::UnitMarker, K::None, K::None, p.PanTarget},
        {TutorialStepV3::MoveUnit, "Tap the marked spot to send it there.",
         "Tap the marked spot to send it there.", H::GroundPoint, H::GroundPoint, K::None, K::None,
         p.MoveBeacon},
        {TutorialStepV3::BuildWithWright,
         "Select your Wright, tap the Extractor key on BASE, then the glowing field and CONFIRM.",
         "Select your Wright, tap BUILD, then Extractor, then the glowing field.", H::BuildSite, H::BuildSite,
         K::BuildCameo, K::None, p.BuildPoint},
        {TutorialStepV3::Produce, "Tap your Foundry, then tap the Bulwark key on ARMY twice.",
         "Tap your Foundry and queue two Bulwarks.", H::Foundry, H::Foundry, K::ProduceCameo, K::None,
         p.PanTarget},
        {TutorialStepV3::Rally, "Select your Foundry, then press and hold the marked spot.",
         "Select your Foundry, then press and hold the marked spot.", H::RallyPoint, H::RallyPoint, K::None,
         K::None, p.RallyPoint},
        {TutorialStepV3::SelectArmy, "Tap ALL to select your whole army.",
         "Tap GROUP, draw a loop around your units, then CONFIRM.", H::KeyOnly, H::UnitMarker, K::All,
         K::Group, p.PanTarget},
        {TutorialStepV3::AttackOutpost, "Tap the enemy outpost to attack it.",
         "Tap the enemy outpost to attack it.", H::Outpost, H::Outpost, K::None, K::None, p.OutpostPoint},
        {TutorialStepV3::Complete, "Tutorial complete.", "Tutorial complete.", H::None, H::None, K::None,
         K::None, p.PanTarget},
    };
    for (const bool deck : {true, false})
    {
        for (const StepCase& c : cases)
        {
            SCOPED_TRACE(ToString(c.Step) + (deck ? " deck" : " rail"));
            TutorialScriptV3 script(SomePoints, false, true, deck);
            SkipTo(script, c.Step);
            ASSERT_EQ(script.Step(), c.Step);
            EXPECT_EQ(script.Prompt(), deck ? c.DeckPrompt : c.RailPrompt);
            EXPECT_EQ(script.Highlight(), deck ? c.DeckHighlight : c.RailHighlight);
            EXPECT_EQ(script.Key(), deck ? c.DeckKey : c.RailKey);
            EXPECT_EQ(script.HighlightPoint(), c.Point);
            // With units selected the selection-aware forms say the same.
            EXPECT_EQ(script.PromptFor(1), script.Prompt());
            EXPECT_EQ(script.HighlightFor(2), script.Highlight());
            EXPECT_EQ(script.KeyFor(1), script.Key());
            EXPECT_FALSE(script.NeedsReselect(1));
            if (c.Step != TutorialStepV3::MoveUnit && c.Step != TutorialStepV3::AttackOutpost)
            {
                EXPECT_EQ(script.PromptFor(0), script.Prompt());
                EXPECT_EQ(script.HighlightFor(0), script.Highlight());
                EXPECT_EQ(script.KeyFor(0), script.Key());
                EXPECT_FALSE(script.NeedsReselect(0));
            }
        }
    }
}

TEST(TutorialScriptV3, WithNothingSelectedMoveAndAttackShowTheWayBackToASelection)
{
    struct Case
    {
        TutorialStepV3 Step;
        bool Deck;
        std::string_view Prompt;
        TutorialHighlightV3 Highlight;
        TutorialKeyV3 Key;
    };
    const std::vector<Case> cases = {
        {TutorialStepV3::MoveUnit, true, "Tap one of your units again, then the marked spot.",
         TutorialHighlightV3::UnitMarker, TutorialKeyV3::None},
        {TutorialStepV3::MoveUnit, false, "Tap one of your units again, then the marked spot.",
         TutorialHighlightV3::UnitMarker, TutorialKeyV3::None},
        {TutorialStepV3::AttackOutpost, true, "Tap ALL again, then tap the outpost.",
         TutorialHighlightV3::KeyOnly, TutorialKeyV3::All},
        {TutorialStepV3::AttackOutpost, false, "Select your units with GROUP again, then tap the outpost.",
         TutorialHighlightV3::UnitMarker, TutorialKeyV3::Group},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ToString(c.Step) + (c.Deck ? " deck" : " rail"));
        TutorialScriptV3 script(SomePoints, false, true, c.Deck);
        SkipTo(script, c.Step);
        EXPECT_EQ(script.PromptFor(0), c.Prompt);
        EXPECT_EQ(script.HighlightFor(0), c.Highlight);
        EXPECT_EQ(script.KeyFor(0), c.Key);
        EXPECT_TRUE(script.NeedsReselect(0));
        // The point stays where the step leads.
        EXPECT_EQ(script.HighlightPoint(),
                  c.Step == TutorialStepV3::MoveUnit ? SomePoints.MoveBeacon : SomePoints.OutpostPoint);
    }
}

TEST(TutorialScriptV3, TheCompletionTextSaysWhetherAStepWasSkipped)
{
    // Full track, skipped.
    TutorialScriptV3 skipped(SomePoints, false, true, true);
    SkipTo(skipped, TutorialStepV3::Complete);
    EXPECT_EQ(skipped.Prompt(), "Tutorial complete.");
    EXPECT_EQ(skipped.StepsSkipped(), 12);
    EXPECT_EQ(skipped.SkippedMask(), 0xFFF);

    // Interim tour, skipped and clean.
    TutorialScriptV3 interimSkipped(SomePoints, true, true, true);
    SkipTo(interimSkipped, TutorialStepV3::Complete);
    EXPECT_EQ(interimSkipped.Prompt(), "Tour over. You're ready.");
    EXPECT_EQ(interimSkipped.StepsSkipped(), 5);
    EXPECT_EQ(interimSkipped.SkippedMask(), 0x1F);

    TutorialScriptV3 interim(SomePoints, true, true, true);
    int64_t now = SkipTo(interim, TutorialStepV3::TapHolo); // two steps skipped
    EXPECT_EQ(interim.StepsSkipped(), 2);
    for (const TutorialView view : {TutorialView::Holo, TutorialView::Dive, TutorialView::Screen})
    {
        TutorialObservationV3 settled = At(now);
        settled.View = view;
        settled.ViewSettled = true;
        ASSERT_FALSE(interim.Observe(settled));
        settled.NowMs = now += 100;
        ASSERT_TRUE(interim.Observe(settled));
    }
    ASSERT_TRUE(interim.IsComplete());
    EXPECT_EQ(interim.Prompt(), "Tour over. You're ready.");
    EXPECT_TRUE(interim.WasSkipped(TutorialStepV3::LookAtScreen));
    EXPECT_TRUE(interim.WasSkipped(TutorialStepV3::PanWithPalm));
    EXPECT_FALSE(interim.WasSkipped(TutorialStepV3::TapHolo));
    EXPECT_FALSE(interim.WasSkipped(TutorialStepV3::Complete));
    EXPECT_FALSE(interim.WasSkipped(static_cast<TutorialStepV3>(200)));
}

TEST(TutorialScriptV3, OnlyTheTwoCameoKeysNameACameoType)
{
    for (int value = 0; value < TutorialKeyV3Count + 1; ++value)
    {
        const auto key = static_cast<TutorialKeyV3>(value);
        SCOPED_TRACE(ToString(key));
        EntityType type = EntityType::Core;
        const bool cameo = TutorialScriptV3::TryGetKeyCameoType(key, type);
        EXPECT_EQ(cameo, key == TutorialKeyV3::BuildCameo || key == TutorialKeyV3::ProduceCameo);
        EXPECT_EQ(type, key == TutorialKeyV3::ProduceCameo ? EntityType::Bulwark : EntityType::Extractor);
    }
}

// --- Observing --------------------------------------------------------------------------------

TEST(TutorialScriptV3, TheFirstObservationOfAStepOnlyTakesItsBaselines)
{
    TutorialScriptV3 script(SomePoints, false, true, true);
    const int64_t now = SkipTo(script, TutorialStepV3::SelectUnit);
    EXPECT_EQ(script.StepStartMs(), -1);
    TutorialObservationV3 selected = At(now);
    selected.SelectedUnits = 1;
    EXPECT_FALSE(script.Observe(selected)); // the goal holds, but the step only begins
    EXPECT_EQ(script.StepStartMs(), now);
    EXPECT_EQ(script.Step(), TutorialStepV3::SelectUnit);
    EXPECT_TRUE(script.Observe(selected));
    EXPECT_EQ(script.Step(), TutorialStepV3::MoveUnit);
    EXPECT_EQ(script.StepStartMs(), -1); // the next step has not begun
}

TEST(TutorialScriptV3, LookingCountsOnlyTheTimeSpentLookingAtTheScreen)
{
    {
        TutorialScriptV3 script(SomePoints, false, true, true);
        TutorialObservationV3 looking = At(0);
        looking.ScreenInView = true;
        int advancedOn = 0;
        for (int n = 1; n <= 6 && advancedOn == 0; ++n)
        {
            looking.NowMs = (n - 1) * 500;
            if (script.Observe(looking))
            {
                advancedOn = n;
            }
        }
        EXPECT_EQ(advancedOn, 4); // dwell 0, 500, 1000, 1500
        EXPECT_EQ(script.Step(), TutorialStepV3::PanWithPalm);
    }
    {
        // Time spent looking away does not count; a clock going backwards adds nothing.
        TutorialScriptV3 script(SomePoints, false, true, true);
        TutorialObservationV3 o = At(10000);
        ASSERT_FALSE(script.Observe(o)); // begins
        o.ScreenInView = false;
        o.NowMs = 20000;
        EXPECT_FALSE(script.Observe(o)); // ten seconds away
        o.ScreenInView = true;
        o.NowMs = 21000;
        EXPECT_FALSE(script.Observe(o)); // 1000 looking
        o.NowMs = 5000;
        EXPECT_FALSE(script.Observe(o)); // backwards: nothing
        o.NowMs = 5499;
        EXPECT_FALSE(script.Observe(o)); // 1499
        o.NowMs = 5500;
        EXPECT_TRUE(script.Observe(o)); // 1500
    }
}

TEST(TutorialScriptV3, PanningEndsNearTheTargetOrAfterALongSlide)
{
    struct Case
    {
        const char* Name;
        LogicalPoint Start;
        LogicalPoint Later;
        bool Advances;
    };
    const LogicalPoint target = SomePoints.PanTarget;
    const LogicalPoint far{3250, 3250};
    // 12000 mm short of the target, so the short slides below stay far under 10000 mm.
    const LogicalPoint near{target.X - 12000, target.Z};
    const std::vector<Case> cases = {
        {"starts within reach", LogicalPoint{target.X - 5000, target.Z},
         LogicalPoint{target.X - 5000, target.Z}, true},
        {"exactly 8000 from the target", near, LogicalPoint{target.X - 8000, target.Z}, true},
        {"just outside 8000", near, LogicalPoint{target.X - 8001, target.Z}, false},
        {"slid exactly 10000", far, LogicalPoint{far.X, far.Z + 10000}, true},
        {"slid just under 10000", far, LogicalPoint{far.X, far.Z + 9999}, false},
        {"not moved", far, far, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        TutorialScriptV3 script(SomePoints, false, true, true);
        const int64_t now = SkipTo(script, TutorialStepV3::PanWithPalm);
        TutorialObservationV3 o = At(now);
        o.ViewportCentre = c.Start;
        ASSERT_FALSE(script.Observe(o));
        o.NowMs = now + 50;
        o.ViewportCentre = c.Later;
        EXPECT_EQ(script.Observe(o), c.Advances);
    }
}

TEST(TutorialScriptV3, TheViewStepsWaitForTheirViewToSettle)
{
    TutorialScriptV3 script(SomePoints, false, true, true);
    int64_t now = SkipTo(script, TutorialStepV3::TapHolo);
    const std::vector<std::pair<TutorialStepV3, TutorialView>> steps = {
        {TutorialStepV3::TapHolo, TutorialView::Holo},
        {TutorialStepV3::Dive, TutorialView::Dive},
        {TutorialStepV3::BackToScreen, TutorialView::Screen},
    };
    for (const auto& [step, view] : steps)
    {
        SCOPED_TRACE(ToString(step));
        ASSERT_EQ(script.Step(), step);
        TutorialObservationV3 o = At(now += 50);
        o.View = view;
        ASSERT_FALSE(script.Observe(o));
        // A different view, even settled, does not count; the wanted one must settle.
        o.View = static_cast<TutorialView>((static_cast<int>(view) + 1) % TutorialViewCount);
        o.ViewSettled = true;
        o.NowMs = now += 50;
        EXPECT_FALSE(script.Observe(o));
        o.View = view;
        o.ViewSettled = false;
        o.NowMs = now += 50;
        EXPECT_FALSE(script.Observe(o));
        o.ViewSettled = true;
        o.NowMs = now += 50;
        EXPECT_TRUE(script.Observe(o));
    }
    EXPECT_EQ(script.Step(), TutorialStepV3::SelectUnit);
}

TEST(TutorialScriptV3, CountingStepsNeedGrowthSinceTheyBegan)
{
    TutorialScriptV3 script(SomePoints, false, true, true);
    int64_t now = SkipTo(script, TutorialStepV3::MoveUnit);

    // Orders given before a step began do not count toward it.
    TutorialObservationV3 o = At(now);
    o.SelectedUnits = 1;
    o.MoveOrders = 3;
    o.Extractors = 1;
    o.BulwarksQueued = 5;
    o.RallyOrders = 2;
    ASSERT_FALSE(script.Observe(o));
    o.NowMs = now += 50;
    EXPECT_FALSE(script.Observe(o));
    o.MoveOrders = 4;
    EXPECT_TRUE(script.Observe(o));
    ASSERT_EQ(script.Step(), TutorialStepV3::BuildWithWright);

    ASSERT_FALSE(script.Observe(o));
    EXPECT_FALSE(script.Observe(o));
    o.Extractors = 2;
    EXPECT_TRUE(script.Observe(o));
    ASSERT_EQ(script.Step(), TutorialStepV3::Produce);

    ASSERT_FALSE(script.Observe(o)); // five Bulwarks queued before
    o.BulwarksQueued = 6;
    EXPECT_FALSE(script.Observe(o));
    o.BulwarksQueued = 7;
    EXPECT_TRUE(script.Observe(o));
    ASSERT_EQ(script.Step(), TutorialStepV3::Rally);

    ASSERT_FALSE(script.Observe(o));
    EXPECT_FALSE(script.Observe(o));
    o.RallyOrders = 3;
    EXPECT_TRUE(script.Observe(o));
    ASSERT_EQ(script.Step(), TutorialStepV3::SelectArmy);

    ASSERT_FALSE(script.Observe(o));
    EXPECT_FALSE(script.Observe(o)); // one unit is not an army
    o.SelectedUnits = 2;
    EXPECT_TRUE(script.Observe(o));
    ASSERT_EQ(script.Step(), TutorialStepV3::AttackOutpost);
}

TEST(TutorialScriptV3, TheOutpostFallsToAnAttackOrderOrADestroyedStructure)
{
    for (const bool byOrder : {true, false})
    {
        SCOPED_TRACE(byOrder ? "attack order" : "structure destroyed");
        TutorialScriptV3 script(SomePoints, false, true, true);
        const int64_t now = SkipTo(script, TutorialStepV3::AttackOutpost);
        TutorialObservationV3 o = At(now);
        o.SelectedUnits = 2;
        o.StructureAttackOrders = 1;
        o.EnemyStructuresDestroyed = 1;
        ASSERT_FALSE(script.Observe(o));
        EXPECT_FALSE(script.Observe(o));
        (byOrder ? o.StructureAttackOrders : o.EnemyStructuresDestroyed) += 1;
        EXPECT_TRUE(script.Observe(o));
        EXPECT_TRUE(script.IsComplete());
        EXPECT_FALSE(script.Observe(o));
    }
}

// --- The track --------------------------------------------------------------------------------

TEST(TutorialScriptV3, TheTrackLeavesOutRallyWhenUnavailableAndEndsEarlyOnTheInterimTour)
{
    struct Case
    {
        bool Interim;
        bool Rally;
        int32_t Count;
        std::vector<TutorialStepV3> Steps;
    };
    using S = TutorialStepV3;
    const std::vector<Case> cases = {
        {false,
         true,
         12,
         {S::LookAtScreen, S::PanWithPalm, S::TapHolo, S::Dive, S::BackToScreen, S::SelectUnit, S::MoveUnit,
          S::BuildWithWright, S::Produce, S::Rally, S::SelectArmy, S::AttackOutpost}},
        {false,
         false,
         11,
         {S::LookAtScreen, S::PanWithPalm, S::TapHolo, S::Dive, S::BackToScreen, S::SelectUnit, S::MoveUnit,
          S::BuildWithWright, S::Produce, S::SelectArmy, S::AttackOutpost}},
        {true, true, 5, {S::LookAtScreen, S::PanWithPalm, S::TapHolo, S::Dive, S::BackToScreen}},
        {true, false, 5, {S::LookAtScreen, S::PanWithPalm, S::TapHolo, S::Dive, S::BackToScreen}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.Interim ? "interim" : "full") +
                     (c.Rally ? " with rally" : " without rally"));
        TutorialScriptV3 script(SomePoints, c.Interim, c.Rally, true);
        EXPECT_EQ(script.TrackStepCount(), c.Count);
        EXPECT_EQ(script.Interim(), c.Interim);
        for (int value = 0; value <= TutorialStepV3Count; ++value)
        {
            const auto step = static_cast<TutorialStepV3>(value);
            const bool listed = std::find(c.Steps.begin(), c.Steps.end(), step) != c.Steps.end();
            EXPECT_EQ(script.InTrack(step), listed) << ToString(step);
        }
        // Walking the track visits exactly its steps, counting them done one by one.
        int64_t now = 0;
        for (size_t i = 0; i < c.Steps.size(); ++i)
        {
            ASSERT_EQ(script.Step(), c.Steps[i]);
            EXPECT_EQ(script.StepsDone(), static_cast<int32_t>(i));
            script.Observe(At(now));
            now += TutorialScriptV3::SkipAfterMs;
            ASSERT_TRUE(script.Skip(now));
        }
        EXPECT_TRUE(script.IsComplete());
        EXPECT_EQ(script.StepsDone(), c.Count);
        EXPECT_EQ(script.StepsSkipped(), c.Count);
    }
}

TEST(TutorialScriptV3, WithoutRallyTheFoundryStepLeadsToTheArmy)
{
    TutorialScriptV3 script(SomePoints, false, false, false);
    int64_t now = SkipTo(script, TutorialStepV3::Produce);
    TutorialObservationV3 o = At(now);
    ASSERT_FALSE(script.Observe(o));
    o.BulwarksQueued = 2;
    o.NowMs = now + 50;
    ASSERT_TRUE(script.Observe(o));
    EXPECT_EQ(script.Step(), TutorialStepV3::SelectArmy);
    EXPECT_EQ(script.StepsDone(), 9);
    EXPECT_EQ(script.TrackStepCount(), 11);
}

TEST(TutorialScriptV3, AdvanceFollowsTheTrackAndStartsTheNextStepAfresh)
{
    struct Case
    {
        bool Interim;
        bool Rally;
        TutorialStepV3 From;
        TutorialStepV3 To;
    };
    using S = TutorialStepV3;
    const Case cases[] = {
        {false, false, S::Produce, S::SelectArmy},  {false, true, S::Produce, S::Rally},
        {true, true, S::BackToScreen, S::Complete}, {false, true, S::AttackOutpost, S::Complete},
        {false, true, S::Complete, S::Complete},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ToString(c.From));
        TutorialScriptV3 script(SomePoints, c.Interim, c.Rally, true);
        const int64_t now = SkipTo(script, c.From);
        script.Observe(At(now));
        script.Advance();
        EXPECT_EQ(script.Step(), c.To);
        // The moved-to step has not taken its baselines yet.
        EXPECT_EQ(script.StepStartMs(), -1);
        EXPECT_FALSE(script.CanSkip(now + TutorialScriptV3::SkipAfterMs));
        // Moving on is not skipping.
        EXPECT_FALSE(script.WasSkipped(c.From));
    }
}

// --- Skipping ---------------------------------------------------------------------------------

TEST(TutorialScriptV3, AStepCanBeSkippedTwentySecondsAfterItBegan)
{
    TutorialScriptV3 script(SomePoints, false, true, true);
    // Before the step has begun there is nothing to skip.
    EXPECT_FALSE(script.CanSkip(1000000));
    EXPECT_FALSE(script.Skip(1000000));
    EXPECT_EQ(script.SkipInMs(1000000), 20000);

    const int64_t begin = 5000;
    ASSERT_FALSE(script.Observe(At(begin)));
    EXPECT_EQ(script.StepStartMs(), begin);
    struct Tick
    {
        int64_t Elapsed;
        int64_t Left;
        bool Can;
    };
    for (const Tick t :
         {Tick{0, 20000, false}, Tick{1, 19999, false}, Tick{12345, 7655, false}, Tick{19999, 1, false},
          Tick{20000, 0, true}, Tick{25000, 0, true}, Tick{-100, 20100, false}})
    {
        SCOPED_TRACE(t.Elapsed);
        EXPECT_EQ(script.SkipInMs(begin + t.Elapsed), t.Left);
        EXPECT_EQ(script.CanSkip(begin + t.Elapsed), t.Can);
    }
    EXPECT_FALSE(script.Skip(begin + 19999));
    EXPECT_EQ(script.Step(), TutorialStepV3::LookAtScreen);
    EXPECT_EQ(script.StepsSkipped(), 0);

    // Observing does not restart the timer of a step that has begun.
    ASSERT_FALSE(script.Observe(At(begin + 19000)));
    EXPECT_TRUE(script.Skip(begin + 20000));
    EXPECT_EQ(script.Step(), TutorialStepV3::PanWithPalm);
    EXPECT_EQ(script.StepsSkipped(), 1);
    EXPECT_EQ(script.SkippedMask(), 1);
    EXPECT_TRUE(script.WasSkipped(TutorialStepV3::LookAtScreen));

    // The next step's timer starts with its own first observation.
    EXPECT_EQ(script.StepStartMs(), -1);
    EXPECT_EQ(script.SkipInMs(begin + 90000), 20000);
    EXPECT_FALSE(script.Skip(begin + 90000));
    ASSERT_FALSE(script.Observe(At(begin + 90000)));
    EXPECT_EQ(script.SkipInMs(begin + 100000), 10000);

    // Once complete nothing is left to skip.
    SkipTo(script, TutorialStepV3::Complete, begin + 100000);
    EXPECT_FALSE(script.CanSkip(std::numeric_limits<int64_t>::max()));
    EXPECT_FALSE(script.Skip(std::numeric_limits<int64_t>::max()));
    EXPECT_EQ(script.SkipInMs(0), 0);
    EXPECT_EQ(script.StepStartMs(), -1);
}

// --- Map points -------------------------------------------------------------------------------

TEST(TutorialScriptV3, TowardStopsAtTheTargetAndTruncatesTowardZero)
{
    struct Case
    {
        LogicalPoint From;
        LogicalPoint To;
        int32_t Distance;
        LogicalPoint Expected;
    };
    const std::vector<Case> cases = {
        {{0, 0}, {3000, 4000}, 5000, {3000, 4000}}, // exactly the gap
        {{0, 0}, {3000, 4000}, 9000, {3000, 4000}}, // longer than the gap
        {{0, 0}, {3000, 4000}, 2500, {1500, 2000}}, // along the way
        {{700, 700}, {700, 700}, 4000, {700, 700}}, // equal points
        {{700, 700}, {700, 700}, 0, {700, 700}},    // no distance
        {{0, 0}, {1000, 1}, 10, {10, 0}},           // the length 1000.0005 truncates to 1000
        {{0, 0}, {-3, -7}, 5, {-2, -5}},            // length 7; -15 / 7 truncates toward zero
        {{3250, 3250}, {23250, 14250}, 7000, {9383, 6623}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.From.ToString() + " -> " + c.To.ToString());
        EXPECT_EQ(TutorialScriptV3::Toward(c.From, c.To, c.Distance), c.Expected);
    }
    constexpr int32_t lo = std::numeric_limits<int32_t>::min();
    constexpr int32_t hi = std::numeric_limits<int32_t>::max();
    // Corner to corner of the whole 32-bit plane: the squares would pass 64 bits as integers.
    EXPECT_EQ(TutorialScriptV3::Toward({lo, lo}, {hi, hi}, hi),
              (LogicalPoint{lo + 1518500249, lo + 1518500249}));
    EXPECT_EQ(TutorialScriptV3::Toward({hi, lo}, {lo, hi}, 1000), (LogicalPoint{hi - 707, lo + 707}));
    EXPECT_THROW(TutorialScriptV3::Toward({0, 0}, {10, 0}, -1), ArgumentOutOfRangeError);
}

std::shared_ptr<const ScenarioDef> LoadPacked(std::string_view id)
{
    const std::string path =
        std::string(DUSKVANE_SOURCE_DIR) + "/Resources/Scenarios/" + std::string(id) + ".json";
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        throw std::runtime_error("missing scenario file " + path);
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ScenarioLoader::LoadOrThrow(std::string_view(bytes));
}

TEST(TutorialScriptV3, PointsOnTheTutorialMap)
{
    const std::shared_ptr<const ScenarioDef> scenario = LoadPacked("tutorial-delta");
    for (const Ruleset* rules : {&Ruleset::V3, &Ruleset::V3Lite})
    {
        SCOPED_TRACE(std::string(rules->Id()));
        const TutorialPointsV3 points = TutorialScriptV3::PointsFor(*scenario, *rules);
        // Core centre (3250, 3250); the relay (23250, 14250) is 22825 mm away.
        EXPECT_EQ(points.PanTarget, (LogicalPoint{23250, 14250}));
        EXPECT_EQ(points.MoveBeacon, (LogicalPoint{9383, 6623}));
        // [9,2] lies nearer than [2,11]; [41,7] carries the rival Extractor.
        EXPECT_EQ(points.BuildDeposit, (GridCell{9, 2}));
        EXPECT_EQ(points.BuildPoint, (LogicalPoint{5000, 1500}));
        // The rival Extractor is nearer the Core than the rival Dynamo.
        EXPECT_EQ(points.OutpostPoint, (LogicalPoint{21000, 4000}));
        // 4000 mm from the Foundry's centre (5750, 3750) toward the outpost.
        EXPECT_EQ(points.RallyPoint, (LogicalPoint{9749, 3815}));
    }
}

// A small scenario to vary: player Core at [2,2] (centre (1750, 1750) with 500 mm cells), the
// relay far away.
ScenarioDef SmallScenario()
{
    ScenarioDef s;
    s.GridWidth = 40;
    s.GridDepth = 40;
    s.CellMm = 500;
    s.Terrain.assign(1600, TerrainKind::Ground);
    s.Player->CoreCell = {2, 2};
    s.Relay = {15750, 1750};
    return s;
}

TEST(TutorialScriptV3, WithoutRivalStructuresTheOutpostAndRallyAimAtTheRelay)
{
    ScenarioDef s = SmallScenario();
    s.ExtraEntities->push_back(
        ExtraEntityDef{Side::Player, EntityType::Foundry, {10, 2}}); // centre (5750, 1750)
    s.ExtraEntities->push_back(std::nullopt);
    const TutorialPointsV3 points = TutorialScriptV3::PointsFor(s, Ruleset::V3);
    EXPECT_EQ(points.OutpostPoint, s.Relay);
    EXPECT_EQ(points.RallyPoint, (LogicalPoint{9750, 1750}));
    EXPECT_EQ(points.MoveBeacon, (LogicalPoint{8750, 1750}));
    // No deposit at all: the build site stays at zero.
    EXPECT_EQ(points.BuildDeposit, (GridCell{0, 0}));
    EXPECT_EQ(points.BuildPoint, (LogicalPoint{0, 0}));
}

TEST(TutorialScriptV3, WithoutAPlayerFoundryTheRallyIsMeasuredFromTheCore)
{
    ScenarioDef s = SmallScenario();
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Opponent, EntityType::Foundry, {2, 20}}); // (1750, 10750)
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Opponent, EntityType::Dynamo, {2, 10}});  // (1500, 5500)
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Opponent, EntityType::Battery, {6, 9}});  // (3500, 5000)
    // A Muster of the player is not a Foundry and does not move the rally origin.
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Player, EntityType::Muster, {20, 20}});
    const TutorialPointsV3 points = TutorialScriptV3::PointsFor(s, Ruleset::V3);
    // Dynamo: 250^2 + 3750^2 = 14125000; Battery: 1750^2 + 3250^2 = 13625000, nearer.
    EXPECT_EQ(points.OutpostPoint, (LogicalPoint{3500, 5000}));
    // From the Core centre (1750, 1750) toward the Battery: gap 3691, so the Battery itself.
    EXPECT_EQ(points.RallyPoint, (LogicalPoint{3500, 5000}));
}

TEST(TutorialScriptV3, TheBuildSiteIsTheNearestFreeDepositAndTiesKeepTheFirst)
{
    ScenarioDef s = SmallScenario();
    // Extractor centres and their squared distances to the Core centre (1750, 1750):
    //   [5,1] -> (3000, 1000): 1250^2 + 750^2 = 2125000 (taken below)
    //   [1,5] -> (1000, 3000): 750^2 + 1250^2 = 2125000 (a tie with the taken one)
    //   [0,1] -> (500, 1000):  1250^2 + 750^2 = 2125000 (a later tie)
    //   [9,9] -> far
    s.Deposits = std::vector<GridCell>{{9, 9}, {5, 1}, {1, 5}, {0, 1}};
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Opponent, EntityType::Extractor, {5, 1}});
    const TutorialPointsV3 points = TutorialScriptV3::PointsFor(s, Ruleset::V3);
    EXPECT_TRUE(TutorialScriptV3::Taken(s, {5, 1}));
    EXPECT_FALSE(TutorialScriptV3::Taken(s, {1, 5}));
    EXPECT_EQ(points.BuildDeposit, (GridCell{1, 5}));
    EXPECT_EQ(points.BuildPoint, (LogicalPoint{1000, 3000}));
    // The rival Extractor on a deposit is also the outpost.
    EXPECT_EQ(points.OutpostPoint, (LogicalPoint{3000, 1000}));

    // Only a structure standing exactly on the deposit's cell takes it.
    ScenarioDef shifted = SmallScenario();
    shifted.Deposits = std::vector<GridCell>{{5, 1}};
    shifted.ExtraEntities->push_back(ExtraEntityDef{Side::Opponent, EntityType::Dynamo, {5, 2}});
    EXPECT_FALSE(TutorialScriptV3::Taken(shifted, {5, 1}));
    EXPECT_EQ(TutorialScriptV3::PointsFor(shifted, Ruleset::V3).BuildDeposit, (GridCell{5, 1}));
}

TEST(TutorialScriptV3, PointsForRefusesAMissingScenarioOrRuleSet)
{
    const ScenarioDef s = SmallScenario();
    try
    {
        TutorialScriptV3::PointsFor(nullptr, &Ruleset::V3);
        FAIL() << "no error";
    }
    catch (const ArgumentNullError& e)
    {
        EXPECT_EQ(e.ParamName(), "s");
    }
    try
    {
        TutorialScriptV3::PointsFor(&s, nullptr);
        FAIL() << "no error";
    }
    catch (const ArgumentNullError& e)
    {
        EXPECT_EQ(e.ParamName(), "rules");
    }
    ScenarioDef noPlayer = SmallScenario();
    noPlayer.Player.reset();
    try
    {
        TutorialScriptV3::PointsFor(noPlayer, Ruleset::V3);
        FAIL() << "no error";
    }
    catch (const ArgumentError& e)
    {
        EXPECT_EQ(e.ParamName(), "s");
    }
}

// --- The tutorial played on its own map -------------------------------------------------------

// One tutorial battle as the game drives it: a tick of 50 ms per frame, the observation built
// from the battle's views and its command log after every tick, and the player's touches,
// gaze and view standing in as scripted commands and flags.
class DeltaTutorial : public ::testing::TestWithParam<std::string_view>
{
protected:
    static constexpr int64_t FrameMs = 50;

    void Start(bool deck)
    {
        std::shared_ptr<const ScenarioDef> scenario = LoadPacked("tutorial-delta");
        if (scenario->RulesetId != GetParam())
        {
            scenario = scenario->WithRuleset(GetParam());
        }
        _scenario = scenario;
        _battle = Simulation::Create(_scenario, 7, Difficulty::Novice);
        _view = _battle.get();
        const Ruleset& rules = _view->Rules();
        _points = TutorialScriptV3::PointsFor(*_scenario, rules);
        _script = std::make_unique<TutorialScriptV3>(_points, false, deck && rules.Rally(), deck);
        _cursor = _battle->ExecutedCommandCount();
        _enemyStructuresAtStart = CountStructures(Side::Opponent);
        // The battle opens centred on the player's Core.
        Viewport = _scenario->FootprintCenter(_scenario->Player->CoreCell, 3);
    }

    // --- What the player does ---------------------------------------------------------------
    void Submit(std::shared_ptr<const GameCommand> command)
    {
        ASSERT_EQ(_battle->Submit(command), RejectReason::None) << command->ToString();
    }
    std::string NextId() { return "p-" + std::to_string(++_sequence); }
    int32_t Now() const { return _view->Tick(); }

    // --- One frame --------------------------------------------------------------------------
    // The game's frame order: the player's input (already submitted), the tutorial's
    // observation, then a tick of the battle. True when the script advanced.
    bool Frame()
    {
        _nowMs += FrameMs;
        ReadExecutedCommands();
        TutorialObservationV3 o;
        o.NowMs = _nowMs;
        o.ScreenInView = ScreenInView;
        o.ViewportCentre = Viewport;
        o.View = View;
        o.ViewSettled = ViewSettled;
        o.SelectedUnits = SelectedUnits;
        o.MoveOrders = _moves;
        o.Extractors = _view->GetStructureCount(Side::Player, EntityType::Extractor);
        o.BulwarksQueued = _bulwarks;
        o.RallyOrders = _rallies;
        o.StructureAttackOrders = _structureAttacks;
        o.EnemyStructuresDestroyed = std::max(0, _enemyStructuresAtStart - CountStructures(Side::Opponent));
        const bool advanced = _script->Observe(o);
        _battle->Step();
        return advanced;
    }

    // Frames until the script advances, at most `limit`; the frames it took, or -1.
    int FramesUntilAdvance(int limit)
    {
        for (int frame = 1; frame <= limit; ++frame)
        {
            if (Frame())
            {
                return frame;
            }
        }
        return -1;
    }

    // Counts the player's accepted commands the steps wait for, each record once.
    void ReadExecutedCommands()
    {
        for (; _cursor < _battle->ExecutedCommandCount(); ++_cursor)
        {
            const ExecutedCommandRecord& record = _battle->GetExecutedCommand(_cursor);
            if (!record.Accepted || record.FromAi || !record.Command ||
                record.Command->Issuer() == Issuer::Opponent)
            {
                continue;
            }
            const GameCommand& command = *record.Command;
            EntityView target;
            switch (command.Action())
            {
            case CommandAction::Move:
                ++_moves;
                break;
            case CommandAction::Attack:
                if (_view->TryGetEntity(command.TargetId(), target) && !target.IsUnit() &&
                    target.Side == Side::Opponent)
                {
                    ++_structureAttacks;
                }
                break;
            case CommandAction::Produce:
                if (command.UnitType() == EntityType::Bulwark)
                {
                    ++_bulwarks;
                }
                break;
            case CommandAction::SetRally:
                ++_rallies;
                break;
            default:
                break;
            }
        }
    }

    // --- Reading the battle -----------------------------------------------------------------
    int32_t CountStructures(Side side) const
    {
        int32_t count = 0;
        for (int32_t i = 0; i < _view->EntityCount(); ++i)
        {
            const EntityView e = _view->GetEntityByIndex(i);
            count += e.Side == side && !e.IsUnit() ? 1 : 0;
        }
        return count;
    }
    // The ids of the side's entities of a type, in entity order.
    std::vector<int32_t> IdsOf(Side side, EntityType type) const
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < _view->EntityCount(); ++i)
        {
            const EntityView e = _view->GetEntityByIndex(i);
            if (e.Side == side && e.Type == type)
            {
                ids.push_back(e.Id);
            }
        }
        return ids;
    }
    // The player's armed units: every unit but the Wrights.
    std::vector<int32_t> Army() const
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < _view->EntityCount(); ++i)
        {
            const EntityView e = _view->GetEntityByIndex(i);
            if (e.Side == Side::Player && e.IsUnit() && e.Type != EntityType::Wright)
            {
                ids.push_back(e.Id);
            }
        }
        return ids;
    }
    // The rival structure standing at the outpost point.
    int32_t OutpostId() const
    {
        for (int32_t i = 0; i < _view->EntityCount(); ++i)
        {
            const EntityView e = _view->GetEntityByIndex(i);
            if (e.Side == Side::Opponent && !e.IsUnit() &&
                _scenario->FootprintCenter(e.FootprintCell, e.FootprintCells) == _points.OutpostPoint)
            {
                return e.Id;
            }
        }
        return 0;
    }
    bool Walkable(LogicalPoint point) const { return _view->IsCellWalkable(_scenario->CellOf(point)); }
    bool InsideRelayDisc(LogicalPoint point) const
    {
        const int64_t r = _scenario->RelayRadiusMm;
        return point.DistanceSquared(_scenario->Relay) < r * r;
    }

    void ExpectStep(TutorialStepV3 step, std::string_view prompt)
    {
        EXPECT_EQ(_script->Step(), step);
        EXPECT_EQ(_script->Prompt(), prompt);
    }

    // --- The opening steps, played as a player would ----------------------------------------
    // The screen, the palm pan and the three views; ends at SelectUnit.
    void PlayViewTour()
    {
        ExpectStep(TutorialStepV3::LookAtScreen, "This is your battle screen. Take a look at it.");
        EXPECT_EQ(_script->Highlight(), TutorialHighlightV3::Screen);
        // Looking away first does not count; then 1500 ms of looking after the step began.
        ScreenInView = false;
        ASSERT_EQ(FramesUntilAdvance(40), -1);
        ScreenInView = true;
        ASSERT_EQ(FramesUntilAdvance(40), 30);

        ExpectStep(TutorialStepV3::PanWithPalm,
                   "Lay your palm on the screen and slide it to find the island.");
        EXPECT_EQ(_script->Highlight(), TutorialHighlightV3::PanTarget);
        EXPECT_EQ(_script->HighlightPoint(), _scenario->Relay);
        // The opening view must not already show the island, or the pan would end at once.
        EXPECT_GT(Viewport.DistanceSquared(_points.PanTarget), int64_t{8000} * 8000);
        ASSERT_EQ(FramesUntilAdvance(3), -1);
        int frames = -1;
        for (int frame = 1; frame <= 60 && frames < 0; ++frame)
        {
            // The palm slides the view 500 mm a frame toward the island.
            Viewport = TutorialScriptV3::Toward(Viewport, _points.PanTarget, 500);
            frames = Frame() ? frame : -1;
        }
        ASSERT_NE(frames, -1);

        const std::vector<std::tuple<TutorialStepV3, TutorialView, std::string_view, TutorialKeyV3>> views = {
            {TutorialStepV3::TapHolo, TutorialView::Holo,
             "Tap HOLO. The same battle rises out of the screen.", TutorialKeyV3::ViewHolo},
            {TutorialStepV3::Dive, TutorialView::Dive, "Now tap DIVE to stand inside it.",
             TutorialKeyV3::ViewDive},
            {TutorialStepV3::BackToScreen, TutorialView::Screen, "Tap SCREEN to bring it back to the table.",
             TutorialKeyV3::ViewScreen},
        };
        for (const auto& [step, view, prompt, key] : views)
        {
            ExpectStep(step, prompt);
            EXPECT_EQ(_script->Key(), key);
            // The key is tapped and the view moves for half a second before it settles.
            View = view;
            ViewSettled = false;
            ASSERT_EQ(FramesUntilAdvance(10), -1);
            ViewSettled = true;
            ASSERT_EQ(FramesUntilAdvance(1), 1);
        }
        EXPECT_EQ(_script->StepsDone(), 5);
    }

    // Selecting one unit and sending it to the move mark; ends at BuildWithWright.
    void PlaySelectAndMove()
    {
        ExpectStep(TutorialStepV3::SelectUnit, "Tap one of your units to select it.");
        ASSERT_EQ(FramesUntilAdvance(5), -1);
        const std::vector<int32_t> army = Army();
        ASSERT_FALSE(army.empty());
        SelectedUnits = 1;
        ASSERT_EQ(FramesUntilAdvance(1), 1);

        ExpectStep(TutorialStepV3::MoveUnit, "Tap the marked spot to send it there.");
        EXPECT_EQ(_script->HighlightPoint(), _points.MoveBeacon);
        EXPECT_TRUE(Walkable(_points.MoveBeacon)) << _points.MoveBeacon.ToString();
        EXPECT_FALSE(InsideRelayDisc(_points.MoveBeacon));
        const int32_t unit[] = {army.back()};
        Submit(GameCommand::Move(NextId(), Issuer::Player, _sequence, Now(), unit, _points.MoveBeacon));
        // The step begins while the order waits for the tick; the next frame counts it.
        ASSERT_EQ(FramesUntilAdvance(3), 2);
        EXPECT_EQ(_moves, 1);
    }

    // --- What the interpreter, the gaze and the view report ---------------------------------
    bool ScreenInView = false;
    LogicalPoint Viewport;
    TutorialView View = TutorialView::Screen;
    bool ViewSettled = true;
    int32_t SelectedUnits = 0;

    std::shared_ptr<const ScenarioDef> _scenario;
    std::unique_ptr<Simulation> _battle;
    ISimulationViewV3* _view = nullptr;
    TutorialPointsV3 _points;
    std::unique_ptr<TutorialScriptV3> _script;
    int64_t _nowMs = 100000;
    int32_t _sequence = 0;
    int32_t _cursor = 0;
    int32_t _moves = 0;
    int32_t _bulwarks = 0;
    int32_t _rallies = 0;
    int32_t _structureAttacks = 0;
    int32_t _enemyStructuresAtStart = 0;
};

TEST_P(DeltaTutorial, TheDeckTourIsPlayedThroughEveryStep)
{
    Start(true);
    ASSERT_EQ(_script->TrackStepCount(), 12);
    PlayViewTour();
    PlaySelectAndMove();

    // Build an Extractor with the Wright on the glowing field.
    ExpectStep(TutorialStepV3::BuildWithWright,
               "Select your Wright, tap the Extractor key on BASE, then the glowing field and CONFIRM.");
    EXPECT_EQ(_script->Key(), TutorialKeyV3::BuildCameo);
    EXPECT_EQ(_script->HighlightPoint(), _points.BuildPoint);
    const std::vector<int32_t> wrights = IdsOf(Side::Player, EntityType::Wright);
    ASSERT_FALSE(wrights.empty()) << "tutorial-delta gives the player no Wright";
    SelectedUnits = 1;
    EXPECT_EQ(_view->CheckPlacement(Side::Player, EntityType::Extractor, _points.BuildDeposit, wrights[0]),
              RejectReason::None);
    Submit(GameCommand::Build(NextId(), Issuer::Player, _sequence, Now(), EntityType::Extractor,
                              _points.BuildDeposit, wrights[0]));
    ASSERT_NE(FramesUntilAdvance(1200), -1) << "no Extractor was raised";
    EXPECT_EQ(_view->GetStructureCount(Side::Player, EntityType::Extractor), 1);

    // Queue two Bulwarks at the Foundry.
    ExpectStep(TutorialStepV3::Produce, "Tap your Foundry, then tap the Bulwark key on ARMY twice.");
    EXPECT_EQ(_script->Key(), TutorialKeyV3::ProduceCameo);
    const std::vector<int32_t> foundries = IdsOf(Side::Player, EntityType::Foundry);
    ASSERT_FALSE(foundries.empty()) << "tutorial-delta gives the player no Foundry";
    ASSERT_EQ(FramesUntilAdvance(1), -1);
    Submit(
        GameCommand::Produce(NextId(), Issuer::Player, _sequence, Now(), foundries[0], EntityType::Bulwark));
    ASSERT_EQ(FramesUntilAdvance(5), -1); // one is not enough
    Submit(
        GameCommand::Produce(NextId(), Issuer::Player, _sequence, Now(), foundries[0], EntityType::Bulwark));
    ASSERT_EQ(FramesUntilAdvance(3), 2);
    EXPECT_EQ(_bulwarks, 2);

    // Press and hold the rally mark.
    ExpectStep(TutorialStepV3::Rally, "Select your Foundry, then press and hold the marked spot.");
    EXPECT_EQ(_script->HighlightPoint(), _points.RallyPoint);
    EXPECT_TRUE(Walkable(_points.RallyPoint)) << _points.RallyPoint.ToString();
    Submit(
        GameCommand::SetRally(NextId(), Issuer::Player, _sequence, Now(), foundries[0], _points.RallyPoint));
    ASSERT_EQ(FramesUntilAdvance(3), 2);
    LogicalPoint rally;
    EXPECT_TRUE(_view->TryGetRallyPoint(foundries[0], rally));

    // Select the army with ALL.
    ExpectStep(TutorialStepV3::SelectArmy, "Tap ALL to select your whole army.");
    EXPECT_EQ(_script->Highlight(), TutorialHighlightV3::KeyOnly);
    EXPECT_EQ(_script->Key(), TutorialKeyV3::All);
    const std::vector<int32_t> army = Army();
    ASSERT_GE(army.size(), 2u) << "tutorial-delta gives the player fewer than two armed units";
    ASSERT_EQ(FramesUntilAdvance(1), -1);
    SelectedUnits = static_cast<int32_t>(army.size());
    ASSERT_EQ(FramesUntilAdvance(1), 1);

    // Attack the enemy outpost.
    ExpectStep(TutorialStepV3::AttackOutpost, "Tap the enemy outpost to attack it.");
    EXPECT_EQ(_script->Highlight(), TutorialHighlightV3::Outpost);
    const int32_t outpost = OutpostId();
    ASSERT_NE(outpost, 0) << "no rival structure stands at " << _points.OutpostPoint.ToString();
    EXPECT_EQ(_script->PromptFor(0), "Tap ALL again, then tap the outpost.");
    // The battle has not touched the outpost before the tour asks for it.
    EXPECT_EQ(CountStructures(Side::Opponent), _enemyStructuresAtStart);
    Submit(GameCommand::Attack(NextId(), Issuer::Player, _sequence, Now(), army, outpost));
    ASSERT_EQ(FramesUntilAdvance(3), 2);

    EXPECT_TRUE(_script->IsComplete());
    EXPECT_EQ(_script->Prompt(), "Outpost under fire. Tutorial complete.");
    EXPECT_EQ(_script->StepsDone(), 12);
    EXPECT_EQ(_script->StepsSkipped(), 0);
    EXPECT_EQ(_script->Highlight(), TutorialHighlightV3::None);
    // Nothing in the tour ended the battle on the way.
    EXPECT_EQ(_view->Phase(), MatchPhase::Running);
    EXPECT_EQ(_view->Result(), MatchResult::None);
    EXPECT_FALSE(Frame());
}

TEST_P(DeltaTutorial, TheRailTourSkipsAStepAfterTwentySecondsAndLeavesOutRally)
{
    Start(false);
    ASSERT_EQ(_script->TrackStepCount(), 11);
    PlayViewTour();
    PlaySelectAndMove();

    // The player does not build: after the step has been shown for 20 s it can be skipped.
    ExpectStep(TutorialStepV3::BuildWithWright,
               "Select your Wright, tap BUILD, then Extractor, then the glowing field.");
    EXPECT_EQ(_script->Key(), TutorialKeyV3::None);
    ASSERT_EQ(FramesUntilAdvance(1), -1);
    const int64_t began = _script->StepStartMs();
    ASSERT_EQ(began, _nowMs);
    ASSERT_EQ(FramesUntilAdvance(399), -1);
    EXPECT_EQ(_script->SkipInMs(_nowMs), 50);
    EXPECT_FALSE(_script->CanSkip(_nowMs));
    EXPECT_FALSE(_script->Skip(_nowMs));
    ASSERT_FALSE(Frame());
    EXPECT_EQ(_nowMs - began, TutorialScriptV3::SkipAfterMs);
    EXPECT_EQ(_script->SkipInMs(_nowMs), 0);
    ASSERT_TRUE(_script->Skip(_nowMs));
    EXPECT_TRUE(_script->WasSkipped(TutorialStepV3::BuildWithWright));

    // Two Bulwarks, then straight to the army: the rail has no rally step.
    ExpectStep(TutorialStepV3::Produce, "Tap your Foundry and queue two Bulwarks.");
    const std::vector<int32_t> foundries = IdsOf(Side::Player, EntityType::Foundry);
    ASSERT_FALSE(foundries.empty());
    ASSERT_EQ(FramesUntilAdvance(1), -1);
    Submit(
        GameCommand::Produce(NextId(), Issuer::Player, _sequence, Now(), foundries[0], EntityType::Bulwark));
    Submit(
        GameCommand::Produce(NextId(), Issuer::Player, _sequence, Now(), foundries[0], EntityType::Bulwark));
    ASSERT_EQ(FramesUntilAdvance(3), 2);

    ExpectStep(TutorialStepV3::SelectArmy, "Tap GROUP, draw a loop around your units, then CONFIRM.");
    EXPECT_EQ(_script->StepsDone(), 9);
    EXPECT_EQ(_script->Key(), TutorialKeyV3::Group);
    const std::vector<int32_t> army = Army();
    SelectedUnits = static_cast<int32_t>(army.size());
    ASSERT_EQ(FramesUntilAdvance(2), 2);

    ExpectStep(TutorialStepV3::AttackOutpost, "Tap the enemy outpost to attack it.");
    EXPECT_EQ(_script->PromptFor(0), "Select your units with GROUP again, then tap the outpost.");
    EXPECT_EQ(_script->KeyFor(0), TutorialKeyV3::Group);
    ASSERT_EQ(FramesUntilAdvance(1), -1);
    const int32_t outpost = OutpostId();
    ASSERT_NE(outpost, 0);
    Submit(GameCommand::Attack(NextId(), Issuer::Player, _sequence, Now(), army, outpost));
    ASSERT_EQ(FramesUntilAdvance(3), 2);
    EXPECT_TRUE(_script->IsComplete());
    EXPECT_EQ(_script->Prompt(), "Tutorial complete.");
    EXPECT_EQ(_script->StepsDone(), 11);
    EXPECT_EQ(_script->StepsSkipped(), 1);
    EXPECT_EQ(_script->SkippedMask(), 1 << static_cast<int>(TutorialStepV3::BuildWithWright));
}

INSTANTIATE_TEST_SUITE_P(RuleSets, DeltaTutorial, ::testing::Values(Ruleset::V3Id, Ruleset::V3LiteId),
                         [](const ::testing::TestParamInfo<std::string_view>& info)
                         { return info.param == Ruleset::V3Id ? std::string("V3") : std::string("V3Lite"); });

} // namespace
} // namespace Duskvane
