// How alerts are routed: the radar ping and cue of every kind, toast style and time by severity,
// which of two alerts is toasted, and the smaller product's under-attack toast and its cooldown.

#include "App/AlertRouting.h"
#include "App/GameBootstrap.h"

#include <gtest/gtest.h>

#include <string_view>

namespace Duskvane::Tests
{
namespace
{

using App::AlertPing;
using App::AlertRouting;

// These tests build alerts with this helper or by default construction, hand them to static
// functions of AlertRouting and GameBootstrap, and compare the answers, mostly row by row from a
// local table. They need no running game and share no state, so their order does not matter. The
// helper's defaults give a placed alert of the player's side with sequence 1, and a case spells
// out only what it depends on. Sequence 0 makes an alert that routing treats as invalid.
Alert Raised(AlertKind kind, AlertSeverity severity = AlertSeverity::Info, int32_t sequence = 1,
             Side side = Side::Player, bool hasPosition = true)
{
    Alert alert;
    alert.Sequence = sequence;
    alert.Kind = kind;
    alert.Severity = severity;
    alert.Side = side;
    alert.HasPosition = hasPosition;
    alert.Position = LogicalPoint(12000, 8000);
    alert.Text = "text";
    return alert;
}

TEST(AlertRouting, EveryKindHasItsPingAndCue)
{
    struct Row
    {
        AlertKind Kind;
        AlertPing Ping;
        std::string_view Cue;
    };
    // UplinkProgress has no row because its cue depends on who is listening; the next test covers
    // it. An empty cue means the alert pings without a sound.
    const Row rows[] = {
        {AlertKind::UnitReady, AlertPing::Info, ""},
        {AlertKind::StructureComplete, AlertPing::Info, ""},
        {AlertKind::UnderAttack, AlertPing::Attack, "relay_contested"},
        {AlertKind::BaseUnderAttack, AlertPing::Attack, "relay_contested"},
        {AlertKind::UplinkOnline, AlertPing::Objective, "ui_confirm"},
        {AlertKind::UplinkContested, AlertPing::Objective, ""},
        {AlertKind::UplinkCaptured, AlertPing::Objective, ""},
        {AlertKind::DerrickCaptured, AlertPing::Objective, ""},
        {AlertKind::LowFunds, AlertPing::Info, ""},
        {AlertKind::PowerReady, AlertPing::Info, "ui_confirm"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(ToString(row.Kind));
        // The alert belongs to the opponent while the listener is the player. The last check of
        // the loop repeats the cue with the player's own alert, so a rule that looked at the side
        // would fail one of the two.
        const Alert alert = Raised(row.Kind, AlertSeverity::Notice, 4, Side::Opponent);
        EXPECT_EQ(row.Ping, AlertRouting::PingFor(alert));
        EXPECT_EQ(row.Cue, AlertRouting::CueFor(alert, Side::Player));
        // The cue does not depend on whose alert it is, except for the Uplink's progress.
        EXPECT_EQ(row.Cue, AlertRouting::CueFor(Raised(row.Kind, AlertSeverity::Notice, 4, Side::Player),
                                                Side::Player));
    }
}

TEST(AlertRouting, UplinkProgressIsHeardOnlyWhenTheOtherSideMakesIt)
{
    // The two alerts differ in nothing but their side, so a difference in cue can come only from
    // comparing that side with the listener, the second argument of CueFor.
    const Alert ours = Raised(AlertKind::UplinkProgress, AlertSeverity::Notice, 3, Side::Player);
    const Alert theirs = Raised(AlertKind::UplinkProgress, AlertSeverity::Notice, 3, Side::Opponent);
    EXPECT_EQ(AlertPing::Objective, AlertRouting::PingFor(ours)) << "our own progress still pings";
    EXPECT_EQ("", AlertRouting::CueFor(ours, Side::Player));
    EXPECT_EQ("relay_contested", AlertRouting::CueFor(theirs, Side::Player));
    // Seen from the other side, the roles swap.
    EXPECT_EQ("relay_contested", AlertRouting::CueFor(ours, Side::Opponent));
    EXPECT_EQ("", AlertRouting::CueFor(theirs, Side::Opponent));
}

TEST(AlertRouting, InvalidOrUnplacedAlertsAreNotPinged)
{
    const Alert empty;
    EXPECT_EQ(AlertPing::None, AlertRouting::PingFor(empty));
    EXPECT_EQ("",
              AlertRouting::CueFor(Raised(AlertKind::UnderAttack, AlertSeverity::Warning, 0), Side::Player))
        << "an invalid alert is silent";
    // Position still holds the helper's coordinates here; only HasPosition is false. The ping
    // therefore has to depend on the flag and not on the coordinates, while the cue ignores both.
    const Alert unplaced = Raised(AlertKind::PowerReady, AlertSeverity::Notice, 2, Side::Player, false);
    EXPECT_EQ(AlertPing::None, AlertRouting::PingFor(unplaced));
    EXPECT_EQ("ui_confirm", AlertRouting::CueFor(unplaced, Side::Player)) << "but is still heard";
    // This alert is valid and placed, so the unknown kind alone must withhold the ping.
    EXPECT_EQ(AlertPing::None, AlertRouting::PingFor(Raised(static_cast<AlertKind>(11))));
}

TEST(AlertRouting, PingsMapToTheRadarsKinds)
{
    struct Row
    {
        AlertPing Ping;
        bool Pinged;
        Interaction::RadarPingKind Kind;
    };
    const Row rows[] = {
        {AlertPing::None, false, Interaction::RadarPingKind::Info},
        {AlertPing::Info, true, Interaction::RadarPingKind::Info},
        {AlertPing::Attack, true, Interaction::RadarPingKind::Attack},
        {AlertPing::Objective, true, Interaction::RadarPingKind::Objective},
        {static_cast<AlertPing>(4), false, Interaction::RadarPingKind::Info},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(App::ToString(row.Ping));
        // Info is also what the refused rows expect, so a refused ping must not leave another kind
        // in the output.
        Interaction::RadarPingKind kind = Interaction::RadarPingKind::Info;
        EXPECT_EQ(row.Pinged, AlertRouting::TryRadarKind(row.Ping, kind));
        EXPECT_EQ(row.Kind, kind);
    }
    // A value without a name prints as its number, which also keeps the trace of the last row
    // readable.
    EXPECT_EQ("4", App::ToString(static_cast<AlertPing>(4)));
}

TEST(AlertRouting, SeverityGivesToastStyleAndTime)
{
    struct Row
    {
        AlertSeverity Severity;
        bool Warning;
        float Seconds;
    };
    // Style and time change at different steps: the warning style begins at Warning, while the
    // time grows at Warning and again at Critical. Info and Notice look the same as toasts.
    const Row rows[] = {
        {AlertSeverity::Info, false, 2.5f},
        {AlertSeverity::Notice, false, 2.5f},
        {AlertSeverity::Warning, true, 3.0f},
        {AlertSeverity::Critical, true, 3.5f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(ToString(row.Severity));
        const Alert alert = Raised(AlertKind::UnderAttack, row.Severity);
        EXPECT_EQ(row.Warning, AlertRouting::IsWarning(alert));
        EXPECT_FLOAT_EQ(row.Seconds, AlertRouting::ToastSeconds(alert));
    }
}

TEST(AlertRouting, OutranksByValiditySeverityThenNewness)
{
    // The digit in each name is the alert's sequence number. The most severe alert has the lowest
    // one, so a comparison that put newness first would fail.
    const Alert none;
    const Alert info5 = Raised(AlertKind::UnitReady, AlertSeverity::Info, 5);
    const Alert notice2 = Raised(AlertKind::UplinkProgress, AlertSeverity::Notice, 2);
    const Alert warning3 = Raised(AlertKind::UnderAttack, AlertSeverity::Warning, 3);
    const Alert warning4 = Raised(AlertKind::BaseUnderAttack, AlertSeverity::Warning, 4);
    const Alert critical1 = Raised(AlertKind::UplinkCaptured, AlertSeverity::Critical, 1);
    struct Row
    {
        const Alert* A;
        const Alert* B;
        bool Outranks;
    };
    // Severity decides before sequence: notice2 beats info5 although 2 is older than 5. With equal
    // severity the higher sequence wins, so warning4 beats warning3. The relation is strict: an
    // alert does not outrank itself, nor one empty alert another.
    const Row rows[] = {
        {&none, &none, false},          {&none, &info5, false},        {&info5, &none, true},
        {&notice2, &info5, true},       {&info5, &notice2, false},     {&critical1, &warning4, true},
        {&warning4, &warning3, true},   {&warning3, &warning4, false}, {&warning4, &warning4, false},
        {&warning3, &critical1, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.A->ToString() + " vs " + row.B->ToString());
        EXPECT_EQ(row.Outranks, AlertRouting::Outranks(*row.A, *row.B));
    }
}

TEST(UnderAttackToast, NamesOnlyTheCoreFoundryAndExtractors)
{
    struct Row
    {
        EntityType Type;
        std::string_view Text;
    };
    // A type that has no toast of its own gives an empty text, which callers can test for.
    const Row rows[] = {
        {EntityType::Core, "Your Core is under attack!"},
        {EntityType::Foundry, "Your Foundry is under attack!"},
        {EntityType::Extractor, "An Extractor is under attack!"},
        {EntityType::Skimmer, ""},
        {EntityType::Battery, ""},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.Text, App::GameBootstrap::UnderAttackText(row.Type)) << ToString(row.Type);
    }
}

TEST(UnderAttackToast, ComesAtMostEveryTwelveSeconds)
{
    struct Row
    {
        float Now;
        float Last;
        bool Due;
    };
    // The limit is inclusive: 20 - 8 = 12 is due, while 19.99 - 8 = 11.99 is not. A last time of
    // -100 puts the first hit at time 0 a full 100 seconds later, so it needs no special case.
    const Row rows[] = {
        {0.0f, -100.0f, true}, // the first hit of a session
        {20.0f, 8.0f, true},   // exactly twelve seconds later
        {19.99f, 8.0f, false}, {8.5f, 8.0f, false}, {8.0f, 8.0f, false}, {60.0f, 8.0f, true},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.Due, App::GameBootstrap::UnderAttackDue(row.Now, row.Last))
            << row.Now << " after " << row.Last;
    }
    // The rows above are written for twelve seconds, so a change of this constant means new rows
    // too.
    EXPECT_FLOAT_EQ(12.0f, App::GameBootstrap::UnderAttackAlertSeconds);
}

} // namespace
} // namespace Duskvane::Tests
