/*
 * Drives the session state machine through its signals and compares the state it reports.
 * FlowState is a plain copy of that state: Make writes one into a SessionFlow, Signal is called,
 * and Read takes the result back for comparison with an expected copy built by the With functions.
 * A table pins single transitions, a loop over all combinations pins the rules they share, and one
 * long session runs signals in sequence. The rest covers the flags, roles, scenario ids and rule
 * sets worked out from that state and from two static product flags, which the fixture puts back
 * after each test.
 */
#include "Session/SessionFlow.h"

#include "Contracts/Errors.h"
#include "Contracts/ScenarioDef.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Duskvane
{
namespace
{

// Everything a flow reports, so a case can state the whole state before and after a signal.
struct FlowState
{
    // The defaults are those of a newly built SessionFlow; the first test compares the two, so a
    // changed default has to change on both sides.
    SessionStage Stage = SessionStage::Boot;
    SessionOverlay Overlay = SessionOverlay::None;
    // Counts battles built: 0 means none yet, and each new or restarted battle adds one.
    int32_t Generation = 0;
    bool TutorialDone = false;
    // Where an accepted calibration goes back to once a battle exists. It also decides the role
    // while calibrating.
    SessionStage ResumeStage = SessionStage::Tutorial;
    bool HandsTracked = false;
    // Set by every accepted signal but HandsAvailable, TutorialObjectiveComplete and MatchEnded,
    // and cleared by AcknowledgeRearm.
    bool RequiresRearm = false;

    // Compares every member, so a field added here is checked by each whole-state comparison,
    // provided Read and Make carry it too.
    friend bool operator==(const FlowState&, const FlowState&) = default;
    friend std::ostream& operator<<(std::ostream& out, const FlowState& s)
    {
        return out << ToString(s.Stage) << "/" << ToString(s.Overlay) << " gen=" << s.Generation
                   << " done=" << s.TutorialDone << " resume=" << ToString(s.ResumeStage)
                   << " hands=" << s.HandsTracked << " rearm=" << s.RequiresRearm;
    }
};

FlowState Read(const SessionFlow& flow)
{
    // Values are matched to members by position. Several are bool, so swapping two of them would
    // compile and mix up the flags.
    return {flow.Stage(),       flow.Overlay(),      flow.Generation(),   flow.TutorialDone(),
            flow.ResumeStage(), flow.HandsTracked(), flow.RequiresRearm()};
}

// Sets the members directly, without signals, so tests can start in states that signals might not
// lead to, such as a running match without hands. Role and the battle flags are not set here
// because the flow works them out from these members.
SessionFlow Make(const FlowState& s)
{
    SessionFlow flow;
    flow.SetStage(s.Stage);
    flow.SetOverlay(s.Overlay);
    flow.SetGeneration(s.Generation);
    flow.SetTutorialDone(s.TutorialDone);
    flow.SetResumeStage(s.ResumeStage);
    flow.SetHandsTracked(s.HandsTracked);
    flow.SetRequiresRearm(s.RequiresRearm);
    return flow;
}

// A state in a stage with an overlay, hands tracked, one battle built and the tutorial not done.
FlowState At(SessionStage stage, SessionOverlay overlay = SessionOverlay::None, bool hands = true,
             int32_t generation = 1)
{
    // ResumeStage, TutorialDone and RequiresRearm keep their defaults. With RequiresRearm false, a
    // signal that raises it is seen to do so.
    FlowState s;
    s.Stage = stage;
    s.Overlay = overlay;
    s.HandsTracked = hands;
    s.Generation = generation;
    return s;
}

// Builders for the expected state: each returns a changed copy.
FlowState WithStage(FlowState s, SessionStage stage)
{
    s.Stage = stage;
    return s;
}
FlowState WithOverlay(FlowState s, SessionOverlay overlay)
{
    s.Overlay = overlay;
    return s;
}
FlowState WithHands(FlowState s, bool hands)
{
    s.HandsTracked = hands;
    return s;
}
FlowState WithGeneration(FlowState s, int32_t generation)
{
    s.Generation = generation;
    return s;
}
FlowState WithDone(FlowState s)
{
    s.TutorialDone = true;
    return s;
}
FlowState WithResume(FlowState s, SessionStage stage)
{
    s.ResumeStage = stage;
    return s;
}
FlowState Rearmed(FlowState s)
{
    s.RequiresRearm = true;
    return s;
}

// Restores the product flags every test may change.
class SessionFlowTest : public ::testing::Test
{
protected:
    // The two flags are static and outlive each test, so a test that left them changed would alter
    // scenario and rule set for those after it.
    void SetUp() override
    {
        _v3Scenarios = SessionFlow::V3Scenarios();
        _v3FullRules = SessionFlow::V3FullRules();
    }
    // GoogleTest calls this even after a failed ASSERT, so the flags are put back on that path
    // too.
    void TearDown() override
    {
        SessionFlow::SetV3Scenarios(_v3Scenarios);
        SessionFlow::SetV3FullRules(_v3FullRules);
    }

private:
    bool _v3Scenarios = false;
    bool _v3FullRules = false;
};

// --- Construction and start -----------------------------------------------------------------

TEST_F(SessionFlowTest, NewFlowIsBootWithMatchRoleAndNoBattle)
{
    const SessionFlow flow;
    EXPECT_EQ(Read(flow), FlowState{});
    EXPECT_EQ(flow.Role(), ScenarioRole::Match);
    EXPECT_FALSE(flow.IsBattleStage());
    EXPECT_FALSE(flow.SimulationShouldRun());
}

TEST_F(SessionFlowTest, StartLeavesBootOnlyOnce)
{
    SessionFlow flow;
    flow.Start();
    EXPECT_EQ(flow.Stage(), SessionStage::AwaitingHands);
    flow.Start();
    EXPECT_EQ(flow.Stage(), SessionStage::AwaitingHands);

    // Past Boot, Start leaves the whole state alone and not only the stage, so a late call cannot
    // throw a running match back.
    SessionFlow match = Make(At(SessionStage::Match));
    match.Start();
    EXPECT_EQ(Read(match), At(SessionStage::Match));
}

TEST_F(SessionFlowTest, FirstCalibrationAlreadyCountsAsTheTutorial)
{
    for (const bool markedDone : {false, true})
    {
        SessionFlow flow;
        if (markedDone)
        {
            flow.MarkTutorialDone();
        }
        flow.Start();
        EXPECT_TRUE(flow.Signal(SessionSignal::HandsAvailable));
        EXPECT_EQ(flow.Stage(), SessionStage::Calibrating);
        // Calibrating takes its role from ResumeStage, which is still Tutorial, even when the
        // tutorial is marked done and Match comes next.
        EXPECT_EQ(flow.Role(), ScenarioRole::Tutorial) << "marked done " << markedDone;
        EXPECT_FALSE(flow.RequiresRearm());

        EXPECT_TRUE(flow.Signal(SessionSignal::CalibrationAccepted));
        // No battle exists yet, so the stage is chosen by TutorialDone and not by ResumeStage. The
        // generation goes from 0 to 1 in both cases, and the new battle asks for a rearm.
        EXPECT_EQ(flow.Stage(), markedDone ? SessionStage::Match : SessionStage::Tutorial);
        EXPECT_EQ(flow.Generation(), 1);
        EXPECT_TRUE(flow.RequiresRearm());
    }
}

TEST_F(SessionFlowTest, MarkTutorialDoneOnlyBeforeTheFirstBattle)
{
    struct Case
    {
        SessionStage Stage;
        bool Marks;
    };
    // At gives all these flows generation 1, including the first three, so what decides here is
    // the stage alone and not the battle count.
    const std::array<Case, 7> cases{{
        {SessionStage::Boot, true},
        {SessionStage::AwaitingHands, true},
        {SessionStage::Calibrating, true},
        {SessionStage::Tutorial, false},
        {SessionStage::TutorialComplete, false},
        {SessionStage::Match, false},
        {SessionStage::Results, false},
    }};
    for (const Case& c : cases)
    {
        SessionFlow flow = Make(At(c.Stage));
        flow.MarkTutorialDone();
        EXPECT_EQ(flow.TutorialDone(), c.Marks) << ToString(c.Stage);
        EXPECT_EQ(flow.Stage(), c.Stage);
    }
}

TEST_F(SessionFlowTest, AcknowledgeRearmClearsOnlyTheRearmFlag)
{
    const FlowState before = Rearmed(At(SessionStage::Match, SessionOverlay::Paused));
    SessionFlow flow = Make(before);
    flow.AcknowledgeRearm();
    FlowState expected = before;
    expected.RequiresRearm = false;
    EXPECT_EQ(Read(flow), expected);
}

// --- The transition table -------------------------------------------------------------------

struct SignalCase
{
    // Used in failure messages only. The generated tests take their names from the index, so this
    // may hold blanks and punctuation.
    const char* Name;
    FlowState Before;
    SessionSignal Signal;
    // What Signal returns. False does not mean that nothing changed: HandsRecovered under Recovery
    // returns false and still sets HandsTracked.
    bool Returns;
    // The full state, so a side effect the case does not expect fails it.
    FlowState After;
};

std::ostream& operator<<(std::ostream& out, const SignalCase& c)
{
    return out << c.Name;
}

using enum SessionStage;
using enum SessionOverlay;
using enum SessionSignal;

// The generation decides what CalibrationAccepted does: with 0 it builds the first battle, above 0
// it returns to resume under a pause and keeps the battle. Tutorial with 0 and Tutorial with 1
// differ in nothing else, yet the first runs at once and the second comes back Paused.
FlowState CalibratingInto(SessionStage resume, int32_t generation)
{
    return WithResume(At(SessionStage::Calibrating, SessionOverlay::None, true, generation), resume);
}

// Each case gives a state, a signal, and the state after it as a change to the one before. The
// starting states leave TutorialDone false even in a match, so the cases that add WithDone only to
// the state after show which signals set it: TutorialObjectiveComplete, ContinueToMatch and
// SkipTutorial.
std::vector<SignalCase> SignalCases()
{
    const FlowState boot{};
    const FlowState awaiting = At(AwaitingHands, None, false, 0);
    const FlowState firstCalibration = CalibratingInto(Tutorial, 0);
    const FlowState tutorial = At(Tutorial);
    const FlowState tutorialPaused = At(Tutorial, Paused);
    // Not a battle stage although its battle was built: pausing is refused, losing hands opens no
    // Recovery, and a restart goes back to Tutorial and not on to Match.
    const FlowState tutorialComplete = At(TutorialComplete);
    // Generation 2, as after a tutorial and a match. Running without an overlay it refuses
    // RecalibrateRequested, which needs the battle stopped by an overlay first, while
    // RecenterDetected is taken at once.
    const FlowState match = At(Match, None, true, 2);
    // A pause already open is kept when hands are lost: Signal returns false and only the hand
    // flag falls. DiagnosticStall, in contrast, replaces a pause or Recovery.
    const FlowState matchPaused = At(Match, Paused, true, 2);
    // Hands are untracked here, so ResumeRequested is refused. The cases that add WithHands show
    // that tracked hands are the condition, and that the request itself is still needed to leave
    // Recovery.
    const FlowState matchRecovery = At(Match, Recovery, false, 2);
    const FlowState matchStall = At(Match, DiagnosticPause, true, 2);
    // Results take no pause of their own, but recalibrating from here comes back Paused.
    // ResumeRequested therefore has to work outside a battle stage as well, or that overlay would
    // stay until a restart.
    const FlowState results = At(Results, None, true, 2);

    // Signals that keep the battle keep the generation; a new battle adds one. An accepted change
    // of stage ends with no overlay, except that a repeated calibration sets Paused.
    // RestartConfirmed stays in Tutorial or Match but turns TutorialComplete into Tutorial and
    // Results into Match. The last two cases pass numbers without an enumerator, which must come
    // back refused with the state untouched.
    return {
        // Hands.
        {"HandsAvailable moves AwaitingHands on", awaiting, HandsAvailable, true,
         WithHands(WithStage(awaiting, SessionStage::Calibrating), true)},
        {"HandsAvailable in Boot only tracks", WithHands(boot, false), HandsAvailable, false,
         WithHands(boot, true)},
        {"HandsAvailable in a match only tracks", WithHands(match, false), HandsAvailable, false, match},
        {"HandsLost opens Recovery in a tutorial", tutorial, HandsLost, true,
         Rearmed(WithHands(WithOverlay(tutorial, Recovery), false))},
        {"HandsLost opens Recovery in a match", match, HandsLost, true,
         Rearmed(WithHands(WithOverlay(match, Recovery), false))},
        {"HandsLost keeps a pause", matchPaused, HandsLost, false, WithHands(matchPaused, false)},
        {"HandsLost keeps a diagnostic pause", matchStall, HandsLost, false, WithHands(matchStall, false)},
        {"HandsLost outside a battle only untracks", tutorialComplete, HandsLost, false,
         WithHands(tutorialComplete, false)},
        {"HandsLost while calibrating only untracks", firstCalibration, HandsLost, false,
         WithHands(firstCalibration, false)},
        {"HandsRecovered tracks but keeps Recovery", matchRecovery, HandsRecovered, false,
         WithHands(matchRecovery, true)},

        // Calibration.
        {"first calibration starts the tutorial", firstCalibration, CalibrationAccepted, true,
         Rearmed(WithGeneration(WithStage(firstCalibration, Tutorial), 1))},
        {"first calibration with the tutorial done starts the match", WithDone(firstCalibration),
         CalibrationAccepted, true, Rearmed(WithGeneration(WithStage(WithDone(firstCalibration), Match), 1))},
        {"recalibration returns to the match paused", CalibratingInto(Match, 2), CalibrationAccepted, true,
         Rearmed(WithOverlay(WithStage(CalibratingInto(Match, 2), Match), Paused))},
        {"recalibration returns to the tutorial paused", CalibratingInto(Tutorial, 1), CalibrationAccepted,
         true, Rearmed(WithOverlay(WithStage(CalibratingInto(Tutorial, 1), Tutorial), Paused))},
        {"recalibration returns to the results paused", CalibratingInto(Results, 3), CalibrationAccepted,
         true, Rearmed(WithOverlay(WithStage(CalibratingInto(Results, 3), Results), Paused))},
        {"recalibration returns to the tutorial's end paused", CalibratingInto(TutorialComplete, 1),
         CalibrationAccepted, true,
         Rearmed(WithOverlay(WithStage(CalibratingInto(TutorialComplete, 1), TutorialComplete), Paused))},
        {"CalibrationAccepted in a match is refused", match, CalibrationAccepted, false, match},
        {"CalibrationAccepted while awaiting hands is refused", awaiting, CalibrationAccepted, false,
         awaiting},

        // Recalibration from the rail.
        {"RecalibrateRequested in a running match is refused", match, RecalibrateRequested, false, match},
        {"RecalibrateRequested in a running tutorial is refused", tutorial, RecalibrateRequested, false,
         tutorial},
        {"RecalibrateRequested in a paused match", matchPaused, RecalibrateRequested, true,
         Rearmed(WithResume(WithOverlay(WithStage(matchPaused, SessionStage::Calibrating), None), Match))},
        {"RecalibrateRequested in a tutorial under Recovery", At(Tutorial, Recovery, false),
         RecalibrateRequested, true,
         Rearmed(WithResume(
             WithOverlay(WithStage(At(Tutorial, Recovery, false), SessionStage::Calibrating), None),
             Tutorial))},
        {"RecalibrateRequested in the results", results, RecalibrateRequested, true,
         Rearmed(WithResume(WithStage(results, SessionStage::Calibrating), Results))},
        {"RecalibrateRequested at the tutorial's end", tutorialComplete, RecalibrateRequested, true,
         Rearmed(WithResume(WithStage(tutorialComplete, SessionStage::Calibrating), TutorialComplete))},
        {"RecalibrateRequested while calibrating is refused", CalibratingInto(Match, 2), RecalibrateRequested,
         false, CalibratingInto(Match, 2)},
        {"RecalibrateRequested while awaiting hands is refused", awaiting, RecalibrateRequested, false,
         awaiting},

        // Recentring.
        {"RecenterDetected in a running match", match, RecenterDetected, true,
         Rearmed(WithResume(WithStage(match, SessionStage::Calibrating), Match))},
        {"RecenterDetected clears a diagnostic pause", At(Tutorial, DiagnosticPause), RecenterDetected, true,
         Rearmed(WithResume(WithStage(At(Tutorial, None), SessionStage::Calibrating), Tutorial))},
        {"RecenterDetected in the results", results, RecenterDetected, true,
         Rearmed(WithResume(WithStage(results, SessionStage::Calibrating), Results))},
        {"RecenterDetected at the tutorial's end", tutorialComplete, RecenterDetected, true,
         Rearmed(WithResume(WithStage(tutorialComplete, SessionStage::Calibrating), TutorialComplete))},
        {"RecenterDetected while calibrating is refused", CalibratingInto(Match, 2), RecenterDetected, false,
         CalibratingInto(Match, 2)},
        {"RecenterDetected in Boot is refused", boot, RecenterDetected, false, boot},

        // Tutorial to match.
        {"TutorialObjectiveComplete ends the tutorial", tutorialPaused, TutorialObjectiveComplete, true,
         WithDone(WithOverlay(WithStage(tutorialPaused, TutorialComplete), None))},
        {"TutorialObjectiveComplete in a match is refused", match, TutorialObjectiveComplete, false, match},
        {"TutorialObjectiveComplete twice is refused", tutorialComplete, TutorialObjectiveComplete, false,
         tutorialComplete},
        {"ContinueToMatch builds the match", tutorialComplete, ContinueToMatch, true,
         Rearmed(WithDone(WithGeneration(WithStage(tutorialComplete, Match), 2)))},
        {"ContinueToMatch in the tutorial is refused", tutorial, ContinueToMatch, false, tutorial},
        {"ContinueToMatch in a match is refused", match, ContinueToMatch, false, match},
        {"SkipTutorial from a paused tutorial", tutorialPaused, SkipTutorial, true,
         Rearmed(WithDone(WithGeneration(WithOverlay(WithStage(tutorialPaused, Match), None), 2)))},
        {"SkipTutorial at the tutorial's end acts as ContinueToMatch", tutorialComplete, SkipTutorial, true,
         Rearmed(WithDone(WithGeneration(WithStage(tutorialComplete, Match), 2)))},
        {"SkipTutorial in a match is refused", match, SkipTutorial, false, match},
        {"SkipTutorial in the results is refused", results, SkipTutorial, false, results},

        // End and restart.
        {"MatchEnded shows the results", matchPaused, MatchEnded, true,
         WithOverlay(WithStage(matchPaused, Results), None)},
        {"MatchEnded in the tutorial is refused", tutorial, MatchEnded, false, tutorial},
        {"MatchEnded in the results is refused", results, MatchEnded, false, results},
        {"RestartConfirmed restarts the tutorial", tutorialPaused, RestartConfirmed, true,
         Rearmed(WithGeneration(WithOverlay(tutorialPaused, None), 2))},
        {"RestartConfirmed restarts a stalled match", matchStall, RestartConfirmed, true,
         Rearmed(WithGeneration(WithOverlay(matchStall, None), 3))},
        {"RestartConfirmed at the tutorial's end replays it", tutorialComplete, RestartConfirmed, true,
         Rearmed(WithGeneration(WithStage(tutorialComplete, Tutorial), 2))},
        {"RestartConfirmed in the results plays a new match", results, RestartConfirmed, true,
         Rearmed(WithGeneration(WithStage(results, Match), 3))},
        {"RestartConfirmed while awaiting hands is refused", awaiting, RestartConfirmed, false, awaiting},
        {"RestartConfirmed while calibrating is refused", CalibratingInto(Match, 2), RestartConfirmed, false,
         CalibratingInto(Match, 2)},
        {"RestartConfirmed in Boot is refused", boot, RestartConfirmed, false, boot},

        // Pause, resume, focus and stalls.
        {"PauseRequested pauses a match", match, PauseRequested, true, Rearmed(WithOverlay(match, Paused))},
        {"PauseRequested pauses a tutorial", tutorial, PauseRequested, true,
         Rearmed(WithOverlay(tutorial, Paused))},
        {"PauseRequested keeps Recovery", matchRecovery, PauseRequested, false, matchRecovery},
        {"PauseRequested in the results is refused", results, PauseRequested, false, results},
        {"PauseRequested at the tutorial's end is refused", tutorialComplete, PauseRequested, false,
         tutorialComplete},
        {"ResumeRequested closes a pause", matchPaused, ResumeRequested, true,
         Rearmed(WithOverlay(matchPaused, None))},
        {"ResumeRequested keeps Recovery without hands", matchRecovery, ResumeRequested, false,
         matchRecovery},
        {"ResumeRequested closes Recovery with hands", WithHands(matchRecovery, true), ResumeRequested, true,
         Rearmed(WithOverlay(WithHands(matchRecovery, true), None))},
        {"ResumeRequested closes a diagnostic pause", matchStall, ResumeRequested, true,
         Rearmed(WithOverlay(matchStall, None))},
        {"ResumeRequested without an overlay is refused", match, ResumeRequested, false, match},
        {"ResumeRequested closes the pause of resumed results", WithOverlay(results, Paused), ResumeRequested,
         true, Rearmed(results)},
        {"FocusLost pauses a match", match, FocusLost, true, Rearmed(WithOverlay(match, Paused))},
        {"FocusLost keeps a pause", tutorialPaused, FocusLost, false, tutorialPaused},
        {"FocusLost while calibrating is refused", CalibratingInto(Match, 2), FocusLost, false,
         CalibratingInto(Match, 2)},
        {"FocusRegained keeps a pause", matchPaused, FocusRegained, false, matchPaused},
        {"FocusRegained in a running match does nothing", match, FocusRegained, false, match},
        {"DiagnosticStall stops a running match", match, DiagnosticStall, true,
         Rearmed(WithOverlay(match, DiagnosticPause))},
        {"DiagnosticStall replaces a pause", tutorialPaused, DiagnosticStall, true,
         Rearmed(WithOverlay(tutorialPaused, DiagnosticPause))},
        {"DiagnosticStall replaces Recovery", matchRecovery, DiagnosticStall, true,
         Rearmed(WithOverlay(matchRecovery, DiagnosticPause))},
        {"DiagnosticStall again is accepted again", matchStall, DiagnosticStall, true, Rearmed(matchStall)},
        {"DiagnosticStall in the results is refused", results, DiagnosticStall, false, results},
        {"DiagnosticStall while calibrating is refused", CalibratingInto(Match, 2), DiagnosticStall, false,
         CalibratingInto(Match, 2)},

        // Values outside the signal list.
        {"signal 16 is refused", match, static_cast<SessionSignal>(16), false, match},
        {"signal 255 is refused", matchPaused, static_cast<SessionSignal>(255), false, matchPaused},
    };
}

class SessionFlowSignalTest : public ::testing::TestWithParam<SignalCase>
{
};

TEST_P(SessionFlowSignalTest, AppliesTheTransitionTable)
{
    const SignalCase& c = GetParam();
    SessionFlow flow = Make(c.Before);
    EXPECT_EQ(flow.Signal(c.Signal), c.Returns);
    EXPECT_EQ(Read(flow), c.After);
}

// Without a name generator GoogleTest numbers the tests in table order, so inserting a case shifts
// the names of those after it.
INSTANTIATE_TEST_SUITE_P(SessionFlow, SessionFlowSignalTest, ::testing::ValuesIn(SignalCases()));

// Over every stage, overlay, hand flag and signal: a refused signal changes nothing but the
// hand flag, and an accepted one sets RequiresRearm unless it is one of the three that don't.
TEST_F(SessionFlowTest, RefusedSignalsChangeOnlyTheHandFlagAndAcceptedOnesRearm)
{
    // Walks the enumerations by number, which relies on values that run from 0 up to their count
    // without gaps. A new enumerator joins by itself once the count is raised.
    for (int stage = 0; stage < SessionStageCount; ++stage)
    {
        for (int overlay = 0; overlay < SessionOverlayCount; ++overlay)
        {
            for (const bool hands : {false, true})
            {
                for (int signal = 0; signal < SessionSignalCount; ++signal)
                {
                    // Generation 2 means a battle exists, so CalibrationAccepted takes the way
                    // back and not the first start. RequiresRearm is false, or the check at the
                    // end could not tell whether the signal raised it.
                    const FlowState before =
                        At(static_cast<SessionStage>(stage), static_cast<SessionOverlay>(overlay), hands, 2);
                    SessionFlow flow = Make(before);
                    const auto s = static_cast<SessionSignal>(signal);
                    const bool accepted = flow.Signal(s);
                    FlowState after = Read(flow);
                    SCOPED_TRACE(testing::Message() << before << " " << ToString(s));

                    // Checked before looking at accepted, because the flag must follow these
                    // signals even in a stage that refuses them.
                    if (s == HandsAvailable || s == HandsRecovered)
                    {
                        EXPECT_TRUE(after.HandsTracked);
                    }
                    else if (s == HandsLost)
                    {
                        EXPECT_FALSE(after.HandsTracked);
                    }
                    if (!accepted)
                    {
                        // The hand flag was judged above. Putting the old value back lets one
                        // comparison cover all other members.
                        after.HandsTracked = before.HandsTracked;
                        EXPECT_EQ(after, before);
                        continue;
                    }
                    // An accepted one of these three leads to a stage without a running battle:
                    // Calibrating, TutorialComplete or Results.
                    const bool rearms =
                        s != HandsAvailable && s != TutorialObjectiveComplete && s != MatchEnded;
                    EXPECT_EQ(after.RequiresRearm, rearms);
                }
            }
        }
    }
}

// --- Derived flags --------------------------------------------------------------------------

TEST_F(SessionFlowTest, BattleStageRunAndInputFlags)
{
    struct Case
    {
        SessionStage Stage;
        SessionOverlay Overlay;
        bool Hands;
        bool Battle;
        bool Runs;
        bool Input;
    };
    // Battle follows the stage, Runs also needs no overlay, and Input needs tracked hands on top.
    // The third case has no hands but no Recovery either, so the battle runs and input is refused;
    // stopping it is the work of the overlay that HandsLost opens.
    const std::array<Case, 9> cases{{
        {Tutorial, None, true, true, true, true},
        {Match, None, true, true, true, true},
        {Match, None, false, true, true, false},
        {Match, Paused, true, true, false, false},
        {Tutorial, Recovery, true, true, false, false},
        {Match, DiagnosticPause, true, true, false, false},
        {TutorialComplete, None, true, false, false, false},
        {Results, None, true, false, false, false},
        {SessionStage::Calibrating, None, true, false, false, false},
    }};
    for (const Case& c : cases)
    {
        const SessionFlow flow = Make(At(c.Stage, c.Overlay, c.Hands));
        SCOPED_TRACE(testing::Message()
                     << ToString(c.Stage) << "/" << ToString(c.Overlay) << " hands " << c.Hands);
        EXPECT_EQ(flow.IsBattleStage(), c.Battle);
        EXPECT_EQ(flow.SimulationShouldRun(), c.Runs);
        EXPECT_EQ(flow.BattlefieldInputAllowed(), c.Input);
    }
}

TEST_F(SessionFlowTest, RoleIsTutorialInTheTutorialAndWhileCalibratingBackIntoIt)
{
    struct Case
    {
        SessionStage Stage;
        SessionStage Resume;
        ScenarioRole Role;
    };
    // Resume counts only while calibrating: Tutorial with Resume Match is still the tutorial, and
    // Results with Resume Tutorial still the match. Calibrating back to TutorialComplete gives
    // Match, because only Tutorial itself maps to the tutorial role.
    const std::array<Case, 8> cases{{
        {Boot, Tutorial, ScenarioRole::Match},
        {AwaitingHands, Tutorial, ScenarioRole::Match},
        {SessionStage::Calibrating, Tutorial, ScenarioRole::Tutorial},
        {SessionStage::Calibrating, Match, ScenarioRole::Match},
        {SessionStage::Calibrating, TutorialComplete, ScenarioRole::Match},
        {Tutorial, Match, ScenarioRole::Tutorial},
        {TutorialComplete, Tutorial, ScenarioRole::Match},
        {Results, Tutorial, ScenarioRole::Match},
    }};
    for (const Case& c : cases)
    {
        const SessionFlow flow = Make(WithResume(At(c.Stage), c.Resume));
        EXPECT_EQ(flow.Role(), c.Role) << ToString(c.Stage) << " resume " << ToString(c.Resume);
    }
}

// --- Scenarios and rule sets ----------------------------------------------------------------

TEST_F(SessionFlowTest, ScenarioAndRulesetFollowTheProductFlags)
{
    struct Case
    {
        bool V3Scenarios;
        bool V3FullRules;
        ScenarioRole Role;
        const char* ScenarioId;
        const char* RulesetId;
    };
    // The scenario flag chooses between r2 and v3 content, and the rules flag then chooses between
    // v3-lite and v3. Under the same flags both roles get the same rule set; only the scenario
    // differs.
    const std::array<Case, 8> cases{{
        {false, false, ScenarioRole::Tutorial, "tutorial-capture", "r2"},
        {false, false, ScenarioRole::Match, "last-harbor", "r2"},
        // Full rules alone change nothing: the smaller product plays r2 scenarios.
        {false, true, ScenarioRole::Tutorial, "tutorial-capture", "r2"},
        {false, true, ScenarioRole::Match, "last-harbor", "r2"},
        {true, false, ScenarioRole::Tutorial, "tutorial-delta", "v3-lite"},
        {true, false, ScenarioRole::Match, "harbour-delta", "v3-lite"},
        {true, true, ScenarioRole::Tutorial, "tutorial-delta", "v3"},
        {true, true, ScenarioRole::Match, "harbour-delta", "v3"},
    }};
    for (const Case& c : cases)
    {
        SessionFlow::SetV3Scenarios(c.V3Scenarios);
        SessionFlow::SetV3FullRules(c.V3FullRules);
        SCOPED_TRACE(testing::Message() << "scenarios " << c.V3Scenarios << " full " << c.V3FullRules << " "
                                        << ToString(c.Role));
        EXPECT_EQ(SessionFlow::ScenarioIdFor(c.Role), c.ScenarioId);
        EXPECT_EQ(SessionFlow::RulesetIdFor(c.Role), c.RulesetId);
        // Gives the v3 answer whatever the scenario flag says: with scenarios off and full rules
        // on this is v3, while RulesetIdFor gives r2.
        EXPECT_EQ(SessionFlow::V3MatchRulesetId(), c.V3FullRules ? "v3" : "v3-lite");

        // The stage is picked so that the flow's role equals c.Role, and the members without
        // arguments must then agree with the static functions.
        const SessionFlow flow =
            Make(At(c.Role == ScenarioRole::Tutorial ? SessionStage::Tutorial : SessionStage::Match));
        EXPECT_EQ(flow.ScenarioId(), c.ScenarioId);
        EXPECT_EQ(flow.RulesetId(), c.RulesetId);
    }
}

TEST_F(SessionFlowTest, BuiltInScenarioIdsMatchTheTable)
{
    // Ties the public constants to the ids spelled out in the table above. The rules flag is left
    // alone, since no scenario id there depends on it.
    SessionFlow::SetV3Scenarios(false);
    EXPECT_EQ(SessionFlow::ScenarioIdFor(ScenarioRole::Tutorial), SessionFlow::TutorialScenarioId);
    EXPECT_EQ(SessionFlow::ScenarioIdFor(ScenarioRole::Match), SessionFlow::MatchScenarioId);
    SessionFlow::SetV3Scenarios(true);
    EXPECT_EQ(SessionFlow::ScenarioIdFor(ScenarioRole::Tutorial), SessionFlow::V3TutorialScenarioId);
    EXPECT_EQ(SessionFlow::ScenarioIdFor(ScenarioRole::Match), SessionFlow::V3MatchScenarioId);
}

TEST_F(SessionFlowTest, ApplyRulesetKeepsAMatchingScenarioAndCopiesAnyOther)
{
    SessionFlow::SetV3Scenarios(true);
    // With these flags the match plays v3-lite, while the scenario below carries v3, so a copy is
    // needed.
    SessionFlow::SetV3FullRules(false);
    const SessionFlow flow = Make(At(Match));

    auto v3 = std::make_shared<ScenarioDef>();
    v3->Id = "harbour-delta";
    v3->RulesetId = "v3";
    v3->GridWidth = 64;
    const std::shared_ptr<const ScenarioDef> loaded = v3;

    const std::shared_ptr<const ScenarioDef> lite = flow.ApplyRuleset(loaded);
    ASSERT_NE(lite, nullptr);
    EXPECT_NE(lite.get(), loaded.get());
    EXPECT_EQ(lite->RulesetId, "v3-lite");
    EXPECT_EQ(lite->Id, "harbour-delta");
    EXPECT_EQ(lite->GridWidth, 64);
    // The loaded scenario may have other holders, so the rule set is changed on the copy and the
    // original keeps v3.
    EXPECT_EQ(loaded->RulesetId, "v3");

    // The rule set already matches, so the same pointer comes back and repeated calls make no
    // further copies.
    EXPECT_EQ(flow.ApplyRuleset(lite).get(), lite.get());

    // Written out as try and catch because the test also reads the parameter name from the error.
    // An exception of another type leaves the test body and is reported by GoogleTest as a
    // failure.
    try
    {
        (void)flow.ApplyRuleset(nullptr);
        ADD_FAILURE() << "an absent scenario was accepted";
    }
    catch (const ArgumentNullError& error)
    {
        EXPECT_EQ(error.ParamName(), "loaded");
    }
}

// --- A whole session ------------------------------------------------------------------------

TEST_F(SessionFlowTest, AWholeSessionBuildsABattleExactlyWhenTheGenerationChanges)
{
    SessionFlow flow;
    flow.Start();
    EXPECT_FALSE(flow.Signal(HandsLost));
    EXPECT_TRUE(flow.Signal(HandsAvailable));
    EXPECT_TRUE(flow.Signal(CalibrationAccepted));
    EXPECT_EQ(Read(flow), Rearmed(WithResume(At(Tutorial, None, true, 1), Tutorial)));
    // Lowers the flag as a caller would; signals after it raise it again, and the last comparison
    // expects it set.
    flow.AcknowledgeRearm();

    // Lost hands in the tutorial: Recovery, left only by resuming once hands are back.
    EXPECT_TRUE(flow.Signal(HandsLost));
    EXPECT_FALSE(flow.Signal(ResumeRequested));
    // Returns false although tracking is back: the signal only makes the resume that follows
    // possible.
    EXPECT_FALSE(flow.Signal(HandsRecovered));
    EXPECT_EQ(flow.Overlay(), Recovery);
    EXPECT_TRUE(flow.Signal(ResumeRequested));
    EXPECT_TRUE(flow.SimulationShouldRun());

    EXPECT_TRUE(flow.Signal(TutorialObjectiveComplete));
    EXPECT_EQ(flow.Role(), ScenarioRole::Match);
    EXPECT_TRUE(flow.Signal(ContinueToMatch));
    EXPECT_EQ(flow.Stage(), Match);
    EXPECT_EQ(flow.Generation(), 2);

    // Recalibrating mid-match keeps the battle: pause, recalibrate, resume.
    EXPECT_FALSE(flow.Signal(RecalibrateRequested));
    EXPECT_TRUE(flow.Signal(PauseRequested));
    // Accepted now because the pause is open. The generation stays 2 through the next steps, which
    // is how the current battle is seen to be kept.
    EXPECT_TRUE(flow.Signal(RecalibrateRequested));
    EXPECT_EQ(flow.Role(), ScenarioRole::Match);
    EXPECT_TRUE(flow.Signal(CalibrationAccepted));
    EXPECT_EQ(flow.Stage(), Match);
    EXPECT_EQ(flow.Overlay(), Paused);
    EXPECT_EQ(flow.Generation(), 2);
    EXPECT_TRUE(flow.Signal(ResumeRequested));

    // The results, a recentre there, and a new match.
    EXPECT_TRUE(flow.Signal(MatchEnded));
    EXPECT_EQ(flow.Stage(), Results);
    EXPECT_TRUE(flow.Signal(RecenterDetected));
    EXPECT_TRUE(flow.Signal(CalibrationAccepted));
    EXPECT_EQ(flow.Stage(), Results);
    EXPECT_EQ(flow.Overlay(), Paused);
    EXPECT_TRUE(flow.Signal(RestartConfirmed));
    // Three battles were built: the tutorial, the match and the restarted match. ResumeStage still
    // says Results from the recentre, as a restart does not reset it.
    EXPECT_EQ(Read(flow), Rearmed(WithDone(WithResume(At(Match, None, true, 3), Results))));
}

TEST_F(SessionFlowTest, EnumerationNames)
{
    EXPECT_EQ(ToString(SessionStage::TutorialComplete), "TutorialComplete");
    EXPECT_EQ(ToString(SessionOverlay::DiagnosticPause), "DiagnosticPause");
    EXPECT_EQ(ToString(SessionSignal::DiagnosticStall), "DiagnosticStall");
    // A value without an enumerator prints as its number, so messages about out-of-range values
    // stay readable.
    EXPECT_EQ(ToString(static_cast<SessionStage>(9)), "9");
    EXPECT_EQ(ToString(static_cast<SessionSignal>(200)), "200");
}

} // namespace
} // namespace Duskvane
