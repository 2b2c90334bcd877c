/*
 * Gives each cue a compile-time string that the event mapping returns and the catalogue uses as
 * its lookup key. The views point at string literals, so they stay valid for the whole run and can
 * be passed around freely. Matching is by exact text: an id added here without a row in
 * CueCatalog::Specs still works, but gets the default tuning.
 */
#pragma once
// The ids of the game's 38 sound cues, in catalogue order. An id is also the name of the audio
// clip that plays the cue.

#include <string_view>

namespace Duskvane::Audio
{

struct CueIds
{
    // --- Interface ------------------------------------------------------------------------------
    static constexpr std::string_view UiTap = "ui_tap";
    static constexpr std::string_view UiSelect = "ui_select";
    static constexpr std::string_view UiConfirm = "ui_confirm";
    // Voices the listener's rejected commands, except those refused for lack of alloy, which use
    // AlloyLow.
    static constexpr std::string_view UiDeny = "ui_deny";
    static constexpr std::string_view UiHoldCharge = "ui_hold_charge";
    // --- View modes -----------------------------------------------------------------------------
    static constexpr std::string_view ModeRaise = "mode_raise";
    static constexpr std::string_view ModeFlatten = "mode_flatten";
    static constexpr std::string_view ModeDive = "mode_dive";
    // --- Orders and economy ---------------------------------------------------------------------
    static constexpr std::string_view OrderMove = "order_move";
    static constexpr std::string_view OrderAttack = "order_attack";
    static constexpr std::string_view BuildPlace = "build_place";
    static constexpr std::string_view BuildComplete = "build_complete";
    static constexpr std::string_view ProductionReady = "production_ready";
    static constexpr std::string_view AlloyLow = "alloy_low";
    // --- Combat ---------------------------------------------------------------------------------
    static constexpr std::string_view ShotSkimmer = "shot_skimmer";
    // Also voices shots fired by a Battery, through SimEventCuesV3.
    static constexpr std::string_view ShotBulwark = "shot_bulwark";
    static constexpr std::string_view ShotLancer = "shot_lancer";
    static constexpr std::string_view HitSmall = "hit_small";
    static constexpr std::string_view DestroyUnit = "destroy_unit";
    // Used for any destroyed entity that Balance::IsUnit does not count as a unit.
    static constexpr std::string_view DestroyStructure = "destroy_structure";
    // --- Relay and match ------------------------------------------------------------------------
    static constexpr std::string_view RelayTick = "relay_tick";
    static constexpr std::string_view RelayCaptured = "relay_captured";
    static constexpr std::string_view RelayContested = "relay_contested";
    static constexpr std::string_view Victory = "victory";
    static constexpr std::string_view Defeat = "defeat";
    // --- The larger rule set --------------------------------------------------------------------
    static constexpr std::string_view HowlerLaunch = "howler_launch";
    // Comes from the polled state of a shell in flight, through ForIncomingShell, not from a
    // simulation event.
    static constexpr std::string_view ShellWhistle = "shell_whistle";
    static constexpr std::string_view ShellImpact = "shell_impact";
    static constexpr std::string_view BarrageFlare = "barrage_flare";
    // Like ShellWhistle, chosen from a shell still in flight, but for those launched by the
    // Barrage power.
    static constexpr std::string_view BarrageRain = "barrage_rain";
    static constexpr std::string_view FieldRepair = "field_repair";
    static constexpr std::string_view UnitPromoted = "unit_promoted";
    static constexpr std::string_view CommandStar = "command_star";
    static constexpr std::string_view ObjectiveCaptured = "objective_captured";
    static constexpr std::string_view DepositDepleted = "deposit_depleted";
    // Takes the place of BuildPlace when the player's build mode is Builder; both rows carry the
    // same tuning.
    static constexpr std::string_view WrightBuild = "wright_build";
    static constexpr std::string_view UnitReady = "unit_ready";
    static constexpr std::string_view MatchDraw = "match_draw";
};

} // namespace Duskvane::Audio
