/*
 * Checks which sound cue each simulation event, shell in flight and camera distance calls for,
 * with the cue name as the result and an empty string for silence. SimEventCues maps an event
 * through a fixed table and uses a battle view to find the entities it names and the other events
 * of its tick. SimEventCuesV3 puts the richer rule sets' cues on top and falls back to that table
 * for the rest. The views are plain structs filled by hand, and several tests change one view
 * between expectations, so the order of those statements matters. AmbienceMix is tested last, as
 * pure arithmetic on its input.
 */
#include "Audio/AmbienceMix.h"
#include "Audio/SimEventCues.h"
#include "Audio/SimEventCuesV3.h"
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Audio
{
namespace
{

using Testing::Entity;
using Testing::Event;
using Testing::PlainBattleView;
using Testing::RulesBattleView;

// No view is involved here: the entity type and side that a view would otherwise supply are passed
// in directly. This pins the table itself, apart from the lookup tested below.
TEST(SimEventCues, ThePlainTableVoicesTheListenersEconomyAndEveryonesFights)
{
    // One row holds the five arguments of ForEvent and the cue they must give; an empty cue means
    // silence.
    struct Case
    {
        SimEventType Type;
        Duskvane::EntityType EntityType;
        // Its meaning depends on the event type: a progress figure for RelayProgress, a
        // MatchResult cast to int32_t for MatchEnded.
        int32_t Value;
        Duskvane::Side Side;
        RejectReason Reason;
        std::string_view Cue;
    };
    // Rows come in contrasting pairs: the same event for the other side, or with another reason or
    // value. In the relay rows 40 ticks, while 30, 0 and -20 are silent, so neither a positive
    // value nor a multiple of 20 is enough alone. Own placements, completions and rejections are
    // heard and the opponent's are not, whereas destruction and shots are heard from both sides.
    // Howler, Damaged and Impact have no cue in this table.
    const Case cases[] = {
        {SimEventType::CommandRejected, EntityType::Skimmer, 0, Side::Player, RejectReason::InsufficientAlloy,
         "alloy_low"},
        {SimEventType::CommandRejected, EntityType::Skimmer, 0, Side::Player, RejectReason::NotOwned,
         "ui_deny"},
        {SimEventType::CommandRejected, EntityType::Skimmer, 0, Side::Opponent,
         RejectReason::InsufficientAlloy, ""},
        {SimEventType::EntityDestroyed, EntityType::Lancer, 0, Side::Opponent, RejectReason::None,
         "destroy_unit"},
        {SimEventType::EntityDestroyed, EntityType::Foundry, 0, Side::Player, RejectReason::None,
         "destroy_structure"},
        {SimEventType::StructurePlaced, EntityType::Foundry, 0, Side::Player, RejectReason::None,
         "build_place"},
        {SimEventType::StructurePlaced, EntityType::Foundry, 0, Side::Opponent, RejectReason::None, ""},
        {SimEventType::StructureCompleted, EntityType::Extractor, 0, Side::Player, RejectReason::None,
         "build_complete"},
        {SimEventType::StructureCompleted, EntityType::Extractor, 0, Side::Opponent, RejectReason::None, ""},
        {SimEventType::ProductionCompleted, EntityType::Skimmer, 0, Side::Player, RejectReason::None,
         "production_ready"},
        {SimEventType::ProductionCompleted, EntityType::Skimmer, 0, Side::Opponent, RejectReason::None, ""},
        {SimEventType::ShotFired, EntityType::Skimmer, 0, Side::Opponent, RejectReason::None, "shot_skimmer"},
        {SimEventType::ShotFired, EntityType::Bulwark, 0, Side::Player, RejectReason::None, "shot_bulwark"},
        {SimEventType::ShotFired, EntityType::Lancer, 0, Side::Player, RejectReason::None, "shot_lancer"},
        {SimEventType::ShotFired, EntityType::Howler, 0, Side::Player, RejectReason::None, ""},
        {SimEventType::RelayProgress, EntityType::Skimmer, 40, Side::Player, RejectReason::None,
         "relay_tick"},
        {SimEventType::RelayProgress, EntityType::Skimmer, 30, Side::Player, RejectReason::None, ""},
        {SimEventType::RelayProgress, EntityType::Skimmer, 0, Side::Player, RejectReason::None, ""},
        {SimEventType::RelayProgress, EntityType::Skimmer, -20, Side::Player, RejectReason::None, ""},
        {SimEventType::RelayContested, EntityType::Skimmer, 0, Side::Opponent, RejectReason::None,
         "relay_contested"},
        {SimEventType::RelayCaptured, EntityType::Skimmer, 0, Side::Opponent, RejectReason::None,
         "relay_captured"},
        {SimEventType::MatchEnded, EntityType::Skimmer, static_cast<int32_t>(MatchResult::PlayerWonRelay),
         Side::Player, RejectReason::None, "victory"},
        {SimEventType::MatchEnded, EntityType::Skimmer, static_cast<int32_t>(MatchResult::PlayerWonCore),
         Side::Player, RejectReason::None, "victory"},
        {SimEventType::MatchEnded, EntityType::Skimmer, static_cast<int32_t>(MatchResult::PlayerLostCore),
         Side::Player, RejectReason::None, "defeat"},
        {SimEventType::MatchEnded, EntityType::Skimmer, static_cast<int32_t>(MatchResult::PlayerLostTimeout),
         Side::Player, RejectReason::None, "defeat"},
        {SimEventType::MatchEnded, EntityType::Skimmer, static_cast<int32_t>(MatchResult::Draw), Side::Player,
         RejectReason::None, ""},
        {SimEventType::Damaged, EntityType::Core, 5, Side::Player, RejectReason::None, ""},
        {SimEventType::Impact, EntityType::Core, 0, Side::Player, RejectReason::None, ""},
    };
    for (const Case& c : cases)
    {
        // The rows have no names, so type, side and value identify the one that failed.
        SCOPED_TRACE(ToString(c.Type) + " " + ToString(c.Side) + " value " + std::to_string(c.Value));
        EXPECT_EQ(c.Cue, SimEventCues::ForEvent(c.Type, c.EntityType, c.Value, c.Side, c.Reason));
    }
}

TEST(SimEventCues, ResolvesTheProducedEntityAndTheShooterThroughTheView)
{
    PlainBattleView view;
    // Entity 7 is the player's and 8 the opponent's; ids 42 and 99, used further down, are
    // deliberately absent.
    view.Entities = {Entity(7, Side::Player, EntityType::Lancer),
                     Entity(8, Side::Opponent, EntityType::Skimmer)};

    // The produced entity's side, not the event's, decides.
    SimEvent produced = Event(SimEventType::ProductionCompleted);
    // The event's side is set against that of entity 7, so code that read the event's side would
    // return silence here and fail.
    produced.Side = Side::Opponent;
    produced.OtherEntityId = 7;
    EXPECT_EQ("production_ready", SimEventCues::ForEvent(produced, &view));
    produced.OtherEntityId = 8;
    // The reverse trap: the event now says Player while entity 8 belongs to the opponent, and
    // silence must win.
    produced.Side = Side::Player;
    EXPECT_EQ("", SimEventCues::ForEvent(produced, &view));
    // With an id the view doesn't know, the event's own Player side must not serve as a
    // substitute.
    produced.OtherEntityId = 99;
    EXPECT_EQ("", SimEventCues::ForEvent(produced, &view)) << "unresolved";
    EXPECT_EQ("", SimEventCues::ForEvent(produced)) << "no view";

    // A shot sounds after the resolved shooter, never after the event's own entity type.
    SimEvent shot = Event(SimEventType::ShotFired);
    // A decoy: falling back to the event's type would give "shot_bulwark" in the expectations
    // below.
    shot.EntityType = EntityType::Bulwark;
    shot.EntityId = 7;
    EXPECT_EQ("shot_lancer", SimEventCues::ForEvent(shot, &view));
    // The view holds no events yet, so 42 can be found neither among the entities nor among the
    // deaths.
    shot.EntityId = 42;
    EXPECT_EQ("", SimEventCues::ForEvent(shot, &view)) << "neither alive nor destroyed this tick";
    SimEvent death = Event(SimEventType::EntityDestroyed);
    death.EntityId = 42;
    death.EntityType = EntityType::Skimmer;
    death.Side = Side::Opponent;
    // The shooter has already left the entity list, but its death event still carries type and
    // side. The same shot that was silent above can now be resolved to a Skimmer.
    view.Events = {death};
    EXPECT_EQ("shot_skimmer", SimEventCues::ForEvent(shot, &view)) << "killed in the same tick";

    // Both outputs start with values that differ from the failure defaults, which shows that a
    // failed lookup overwrites them with Skimmer and Player instead of leaving them alone.
    EntityType type = EntityType::Core;
    Side side = Side::Opponent;
    EXPECT_FALSE(SimEventCues::TryResolveEntity(&view, 0, type, side));
    EXPECT_EQ(EntityType::Skimmer, type);
    EXPECT_EQ(Side::Player, side);
    // Entity 42 is still known only through the death event put in the view above, so the
    // opponent's side must come from there.
    EXPECT_TRUE(SimEventCues::TryResolveEntity(&view, 42, type, side));
    EXPECT_EQ(Side::Opponent, side);
}

// Suppression compares ticks: a relay cue yields only to a stronger event with its own tick. The
// second argument of Event is that tick, and the view's event list is replaced at each stage.
TEST(SimEventCues, RelayCuesGiveWayToACaptureOrTheEndOfTheSameTick)
{
    PlainBattleView view;
    // Value 40 is one the table voices, so any silence below comes from suppression and not from
    // the value.
    SimEvent progress = Event(SimEventType::RelayProgress, 9);
    progress.Value = 40;
    EXPECT_EQ("relay_tick", SimEventCues::ForEvent(progress, &view));

    view.Events = {Event(SimEventType::RelayCaptured, 8)};
    EXPECT_EQ("relay_tick", SimEventCues::ForEvent(progress, &view)) << "a capture of another tick";
    view.Events = {Event(SimEventType::RelayCaptured, 9)};
    EXPECT_EQ("", SimEventCues::ForEvent(progress, &view));
    // The capture finds itself in the view's list and must not be silenced by its own presence.
    EXPECT_EQ("relay_captured", SimEventCues::ForEvent(Event(SimEventType::RelayCaptured, 9), &view));

    // The end of the match outranks the capture too, so all three relay events of tick 9 fall
    // silent.
    view.Events = {Event(SimEventType::MatchEnded, 9)};
    EXPECT_EQ("", SimEventCues::ForEvent(progress, &view));
    EXPECT_EQ("", SimEventCues::ForEvent(Event(SimEventType::RelayCaptured, 9), &view));
    EXPECT_EQ("", SimEventCues::ForEvent(Event(SimEventType::RelayContested, 9), &view));
    // The match ended on tick 9, so an event of tick 10 is outside its reach and is voiced.
    EXPECT_EQ("relay_contested", SimEventCues::ForEvent(Event(SimEventType::RelayContested, 10), &view));
}

TEST(SimEventCuesV3, AddsTheLargerRuleSetsCuesAndFallsBackToThePlainOnes)
{
    // Three views share the same four entities and differ only in their rules: V3, R2, or none for
    // the plain view. A difference in cue between them can therefore come only from the rules.
    RulesBattleView v3(Ruleset::V3);
    v3.Entities = {
        Entity(1, Side::Player, EntityType::Howler), Entity(2, Side::Opponent, EntityType::Battery),
        Entity(3, Side::Player, EntityType::Skimmer), Entity(4, Side::Opponent, EntityType::Lancer)};
    RulesBattleView r2(Ruleset::R2);
    r2.Entities = v3.Entities;
    PlainBattleView plain;
    plain.Entities = v3.Entities;

    struct Case
    {
        const char* Name;
        SimEvent Event;
        // Not owned; it points at one of the three local views, which outlive the table.
        const ISimulationView* View;
        std::string_view Cue;
    };
    // Builds a row's event in place: makes one of the given type, lets fill change it, then
    // returns it. The fill parameter is auto because each lambda passed in has a type of its own.
    const auto with = [](SimEventType type, auto fill)
    {
        SimEvent event = Event(type);
        fill(event);
        return event;
    };
    // Leaves the helper's defaults untouched. Rows using it count as the player's, since the same
    // events turned to the opponent are silent where side matters.
    const auto none = [](SimEvent&) {};
    const auto opponent = [](SimEvent& e) { e.Side = Side::Opponent; };
    // This and the next helpers return a second lambda that holds its argument by value, so it
    // stays valid after the helper has returned.
    const auto result = [](MatchResult r) { return [r](SimEvent& e) { e.Value = static_cast<int32_t>(r); }; };
    const auto shooter = [](int32_t id) { return [id](SimEvent& e) { e.EntityId = id; }; };
    const auto produced = [](int32_t id) { return [id](SimEvent& e) { e.OtherEntityId = id; }; };
    const auto power = [](PowerKind p) { return [p](SimEvent& e) { e.Power = p; }; };
    // Where V3 differs from R2 or the plain view, the same event appears under both: a placement
    // gives "wright_build" or "build_place", a finished unit "unit_ready" or "production_ready". A
    // Battery borrows the Bulwark's shot. A draw and an impact, silent in the plain table, have
    // cues here, and the impact has one even on a view without rules. The last row reaches the
    // fallback.
    const Case cases[] = {
        {"builder placement", with(SimEventType::StructurePlaced, none), &v3, "wright_build"},
        {"opponent placement is silent", with(SimEventType::StructurePlaced, opponent), &v3, ""},
        {"range placement", with(SimEventType::StructurePlaced, none), &r2, "build_place"},
        {"placement without rules", with(SimEventType::StructurePlaced, none), &plain, "build_place"},
        {"producer rules", with(SimEventType::ProductionCompleted, produced(3)), &v3, "unit_ready"},
        {"opponent's unit", with(SimEventType::ProductionCompleted, produced(4)), &v3, ""},
        {"no producer rules", with(SimEventType::ProductionCompleted, produced(3)), &r2, "production_ready"},
        {"howler", with(SimEventType::ShotFired, shooter(1)), &v3, "howler_launch"},
        {"battery", with(SimEventType::ShotFired, shooter(2)), &v3, "shot_bulwark"},
        {"skimmer by the plain table", with(SimEventType::ShotFired, shooter(3)), &v3, "shot_skimmer"},
        {"unresolved shooter", with(SimEventType::ShotFired, shooter(9)), &v3, ""},
        {"won", with(SimEventType::MatchEnded, result(MatchResult::PlayerWonRelay)), &v3, "victory"},
        {"lost the relay", with(SimEventType::MatchEnded, result(MatchResult::PlayerLostRelay)), &v3,
         "defeat"},
        {"timed out", with(SimEventType::MatchEnded, result(MatchResult::PlayerLostTimeout)), &v3, "defeat"},
        {"draw", with(SimEventType::MatchEnded, result(MatchResult::Draw)), &v3, "match_draw"},
        {"promoted", with(SimEventType::UnitPromoted, none), &v3, "unit_promoted"},
        {"opponent promoted", with(SimEventType::UnitPromoted, opponent), &v3, ""},
        {"objective", with(SimEventType::ObjectiveCaptured, opponent), &v3, "objective_captured"},
        {"deposit", with(SimEventType::DepositDepleted, none), &v3, "deposit_depleted"},
        {"opponent deposit", with(SimEventType::DepositDepleted, opponent), &v3, ""},
        {"impact", with(SimEventType::Impact, opponent), &plain, "shell_impact"},
        {"barrage", with(SimEventType::PowerActivated, power(PowerKind::Barrage)), &v3, "barrage_flare"},
        {"repair", with(SimEventType::PowerActivated, power(PowerKind::FieldRepair)), &v3, "field_repair"},
        {"no power", with(SimEventType::PowerActivated, power(PowerKind::None)), &v3, ""},
        {"stars", with(SimEventType::CommandStarsChanged, none), &v3, "command_star"},
        {"opponent stars", with(SimEventType::CommandStarsChanged, opponent), &v3, ""},
        {"plain fallback", with(SimEventType::RelayContested, none), &v3, "relay_contested"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Cue, SimEventCuesV3::Voice(c.Event, c.View));
    }
    // Compares addresses: the view's rule set is handed back itself, not a copy. A view without
    // rules and a null view both give null, so callers must test the result before using it.
    EXPECT_EQ(&Ruleset::V3, SimEventCuesV3::RulesOf(&v3));
    EXPECT_EQ(nullptr, SimEventCuesV3::RulesOf(&plain));
    EXPECT_EQ(nullptr, SimEventCuesV3::RulesOf(nullptr));
}

TEST(SimEventCuesV3, HearsEventsInPlaceOnlyWhereTheyHappen)
{
    // Walks the enumeration by number, up to and including RallySet. A member added behind
    // RallySet would not be visited until this bound is moved.
    for (int32_t t = 0; t <= static_cast<int32_t>(SimEventType::RallySet); ++t)
    {
        const auto type = static_cast<SimEventType>(t);
        // The plain set is four types; the V3 set below starts from it and adds five, so a type
        // that is spatial in the first must be so in the second.
        const bool r2 = type == SimEventType::EntityDestroyed || type == SimEventType::StructurePlaced ||
                        type == SimEventType::StructureCompleted || type == SimEventType::ShotFired;
        const bool v3 = r2 || type == SimEventType::UnitPromoted || type == SimEventType::ObjectiveCaptured ||
                        type == SimEventType::DepositDepleted || type == SimEventType::Impact ||
                        type == SimEventType::PowerActivated;
        EXPECT_EQ(r2, SimEventCues::IsSpatial(type)) << ToString(type);
        EXPECT_EQ(v3, SimEventCuesV3::IsSpatial(type)) << ToString(type);
    }
}

// The steps of a flight on which a shell has a cue.
std::vector<int32_t> CuedSteps(const ImpactView& shell, std::string_view cue)
{
    std::vector<int32_t> steps;
    // Runs five steps past the landing, so a cue that came late would be recorded and fail the
    // comparison.
    for (int32_t step = shell.LaunchTick; step <= shell.LandTick + 5; ++step)
    {
        const std::string_view got = SimEventCuesV3::ForIncomingShell(shell, step);
        // A wrong cue name is reported but its step is still kept, so the caller's list shows
        // every step with sound.
        if (!got.empty())
        {
            EXPECT_EQ(cue, got) << "step " << step;
            steps.push_back(step);
        }
    }
    return steps;
}

// The expected step is the landing less twelve, but not before the launch: 140 - 12 = 128, 130 -
// 12 = 118, and for a landing at 108 the result 96 is raised to the launch at 100.
TEST(SimEventCuesV3, AShellWhistlesOnceTwelveTicksOutAndABarrageRainsOnlyForItsFortyTickFlight)
{
    // Only launch, landing and power vary between the cases; the other fields are fixed.
    const auto shell = [](int32_t launch, int32_t land, PowerKind power)
    {
        return ImpactView(launch, land, LogicalPoint(1000, 2000), 500, Side::Opponent, 3, EntityType::Howler,
                          4, power);
    };
    EXPECT_EQ(std::vector<int32_t>{128}, CuedSteps(shell(100, 140, PowerKind::Barrage), "barrage_rain"));
    // A flight of 41 ticks instead of 40 gets no cue at all, not even the ordinary whistle, and
    // the FieldRepair shell below is silent as well.
    EXPECT_EQ(std::vector<int32_t>{}, CuedSteps(shell(100, 141, PowerKind::Barrage), "barrage_rain"));
    EXPECT_EQ(std::vector<int32_t>{}, CuedSteps(shell(100, 140, PowerKind::FieldRepair), "barrage_rain"));
    EXPECT_EQ(std::vector<int32_t>{118}, CuedSteps(shell(100, 130, PowerKind::None), "shell_whistle"));
    EXPECT_EQ(std::vector<int32_t>{100}, CuedSteps(shell(100, 108, PowerKind::None), "shell_whistle"))
        << "a short flight whistles at its launch";
    // A flight of exactly twelve ticks, where the launch and the twelve-tick mark fall together;
    // the cue must still come once.
    EXPECT_EQ(std::vector<int32_t>{100}, CuedSteps(shell(100, 112, PowerKind::None), "shell_whistle"));
    EXPECT_EQ("", SimEventCuesV3::ForIncomingShell(shell(100, 100, PowerKind::None), 100)) << "landed";
}

// The sea goes from 0.35 at 0 to 1 at 1, so 0.5 gives 0.35 + 0.5 * 0.65 = 0.675. It then holds to
// 1.15 and fades out by 1.85, while the wide bed fades in. Inputs beyond either end are held at
// the end values, and NaN gives full sea with no wide bed.
TEST(AmbienceMix, TheSeaRisesToHoloThenCrossfadesAtEqualPowerIntoTheWideBed)
{
    struct Case
    {
        double Lambda;
        float Sea, Wide;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The midpoint level at equal power: 0.7071 squared is 0.5, so the two squares add up to 1.
    // Plain halves would add up to only 0.5.
    const float half = std::sqrt(0.5f);
    for (const Case& c :
         {Case{0.0, 0.35f, 0.0f}, Case{-4.0, 0.35f, 0.0f}, Case{0.5, 0.675f, 0.0f}, Case{1.0, 1.0f, 0.0f},
          Case{1.15, 1.0f, 0.0f}, Case{1.5, half, half}, Case{1.85, 0.0f, 1.0f}, Case{2.0, 0.0f, 1.0f},
          Case{9.0, 0.0f, 1.0f}, Case{nan, 1.0f, 0.0f}})
    {
        SCOPED_TRACE(c.Lambda);
        // Levels that can't occur, so an output left unwritten fails the comparison.
        float sea = -1.0f;
        float wide = -1.0f;
        AmbienceMix::ForView(c.Lambda, sea, wide);
        EXPECT_NEAR(c.Sea, sea, 1e-5f);
        EXPECT_NEAR(c.Wide, wide, 1e-5f);
    }
    // Within the crossfade the two shares keep the power of the sea's level.
    for (double lambda = 1.16; lambda < 1.85; lambda += 0.07)
    {
        float sea = 0.0f;
        float wide = 0.0f;
        AmbienceMix::ForView(lambda, sea, wide);
        EXPECT_NEAR(1.0, sea * sea + wide * wide, 1e-5) << lambda;
        EXPECT_GT(sea, 0.0f);
        EXPECT_GT(wide, 0.0f);
    }
    // The input comes last, after the two edges. 0.5 lies halfway between 0.15 and 0.85 and gives
    // 0.5; inputs outside the edges are clamped to 0 and 1.
    EXPECT_DOUBLE_EQ(0.5, AmbienceMix::SmoothStep(0.15, 0.85, 0.5));
    EXPECT_DOUBLE_EQ(0.0, AmbienceMix::SmoothStep(0.15, 0.85, -1.0));
    EXPECT_DOUBLE_EQ(1.0, AmbienceMix::SmoothStep(0.15, 0.85, 2.0));
}

} // namespace
} // namespace Duskvane::Audio
