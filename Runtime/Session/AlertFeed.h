#pragma once
// Turns what happens in the battle into short alerts for the viewing side, with a cooldown per
// kind and map area so a long fight does not flood the ticker. It reads the battle once per
// simulated tick through its read-only view and also takes alerts the game detects itself;
// raised alerts go to the list of the current tick, to a ticker ring of the last eight and to
// the latest (and latest positioned) alert.

#include "Contracts/Enums.h"
#include "Contracts/LogicalPoint.h"
#include "Contracts/SimEvent.h"
#include "Session/Alert.h"

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane
{

class ISimulationView;
class Ruleset;
struct ScenarioDef;

class AlertFeed
{
public:
    // --- Capacities and units -----------------------------------------------------------------
    static constexpr int32_t KindCount = 11;
    static constexpr int32_t TickerCapacity = 8;
    static constexpr int32_t MaxRaisedPerUpdate = 16;
    static constexpr int32_t AreaMm = 8000;
    static constexpr int32_t TicksPerSecond = 20;
    static constexpr int32_t RecentCapacity = 32;
    // The area of an alert without a position.
    static constexpr int32_t NoArea = std::numeric_limits<int32_t>::min();

    // --- Texts --------------------------------------------------------------------------------
    static constexpr std::string_view TextUnitsEngaged = "Contact: our units are taking fire";
    static constexpr std::string_view TextCoreHit = "Core taking fire";
    static constexpr std::string_view TextBaseHit = "Base taking fire";
    static constexpr std::string_view TextEnemyUnitsHit = "Enemy units taking fire";
    static constexpr std::string_view TextEnemyBaseHit = "Enemy base taking fire";
    static constexpr std::string_view TextUplinkOnline = "Uplink is live: hold the island";
    static constexpr std::string_view TextUplinkContestedOurs = "Our Uplink capture was broken";
    static constexpr std::string_view TextUplinkContestedTheirs = "Enemy Uplink capture broken";
    static constexpr std::string_view TextUplinkCapturedOurs = "Uplink secured";
    static constexpr std::string_view TextUplinkCapturedTheirs = "Uplink lost to the enemy";
    static constexpr std::string_view TextDerrickOurs = "Derrick secured";
    static constexpr std::string_view TextDerrickTheirs = "Enemy took a Derrick";
    static constexpr std::string_view TextLowFunds = "Alloy running low";
    static constexpr std::string_view TextPowerReady = "Barrage ready";

    // The Uplink capture milestones in percent, with their texts for each side.
    static constexpr std::array<int32_t, 3> UplinkMilestones{25, 50, 75};
    static constexpr std::array<std::string_view, 3> TextUplinkOurs{
        "Uplink 25% ours",
        "Uplink 50% ours",
        "Uplink 75% ours",
    };
    static constexpr std::array<std::string_view, 3> TextUplinkTheirs{
        "Enemy holds Uplink: 25%",
        "Enemy holds Uplink: 50%",
        "Enemy holds Uplink: 75%",
    };

    // One text per entity type 0..12, the type's display name followed by " rolled out" and
    // " online" respectively; built once.
    static std::span<const std::string> ReadyText();
    static std::span<const std::string> CompleteText();
    // The display name of every entity type 0..12 followed by the suffix.
    static std::vector<std::string> BuildTypeTexts(std::string_view suffix);
    // The type's text of the table, the text of type 0 for a type beyond it (empty for an
    // empty table).
    static std::string_view TypeText(std::span<const std::string> table, EntityType type) noexcept;

    // --- Cooldowns and areas ------------------------------------------------------------------
    // Ticks during which a second alert of the kind in the same area is dropped; 0 (never
    // suppressed) for a value outside the kind list.
    static int32_t CooldownTicks(AlertKind kind) noexcept;
    // Division rounding toward minus infinity; a divisor of 0 raises ArgumentOutOfRangeError on
    // "divisor".
    static int32_t FloorDiv(int32_t value, int32_t divisor);
    // The 8000 mm square holding the point: (floor(X / 8000) << 16) | (floor(Z / 8000) & 0xFFFF).
    static int32_t AreaOf(LogicalPoint position) noexcept;

    // --- Construction -------------------------------------------------------------------------
    explicit AlertFeed(Side viewer);

    Side Viewer() const noexcept { return _viewer; }

    // --- Feeding ------------------------------------------------------------------------------
    // Once per new tick: raises the alerts of the tick the view has just stepped (its Tick - 1).
    // A different view than the bound one, or a tick that went back, resets the feed first; a
    // second update for the same tick does nothing. An absent view raises ArgumentNullError on
    // "sim". The feed keeps only the view's address, to tell battles apart.
    void Update(const ISimulationView* sim);
    // Raises an alert the game detected itself, with the kind's text and severity and the value
    // 0; false when its cooldown drops it, and for UplinkProgress (or a value outside the kind
    // list), which is not accepted.
    bool Report(AlertKind kind, int32_t tick, Side side, LogicalPoint position, bool hasPosition,
                EntityType entityType);
    // Forgets the ticker, the raised list, the cooldowns, the latest alerts, the Uplink
    // milestones and the bound view. The sequence keeps rising and the low-funds line stays
    // cached.
    void Reset() noexcept;

    // --- Alerts raised since the last new tick, in order (at most MaxRaisedPerUpdate) ---------
    int32_t RaisedCount() const noexcept { return _raisedCount; }
    // ArgumentOutOfRangeError on "index" outside 0 .. RaisedCount - 1; the reference holds until
    // the next update or reset.
    const Alert& GetRaised(int32_t index) const;

    // --- Ticker ring of the last TickerCapacity alerts ----------------------------------------
    int32_t TickerCount() const noexcept { return _tickerCount; }
    // Index 0 is the oldest; ArgumentOutOfRangeError on "index" outside 0 .. TickerCount - 1.
    const Alert& PeekTicker(int32_t index) const;
    // Removes and gives the oldest; false with an empty record when the ring is empty.
    bool TryDequeueTicker(Alert& alert);

    // --- Latest -------------------------------------------------------------------------------
    // The latest raised alert; an empty record before the first one or after a reset.
    const Alert& Latest() const noexcept { return _latest; }
    // The latest alert that had a position, and true; an empty record and false when none.
    bool TryGetJumpTarget(Alert& alert) const;

    // --- Low funds ----------------------------------------------------------------------------
    // The Alloy (in thousandths) below which the viewer is short: the cheapest unit the Foundry
    // produces under the view's rule set (the r2 rules when the view offers none), 0 when it
    // produces none. Cached per rule set. An absent view raises ArgumentNullError on "sim".
    int32_t LowFundsThreshold(const ISimulationView* sim);
    // The rule set and line of the cache; nullptr and 0 before the first use.
    const Ruleset* LowFundsRules() const noexcept { return _lowFundsRules; }
    int32_t LowFundsLineMilli() const noexcept { return _lowFundsLineMilli; }

private:
    // One remembered alert of a kind in an area, for its cooldown.
    struct RecentEntry
    {
        AlertKind Kind = AlertKind::UnitReady;
        int32_t Area = 0;
        int32_t Tick = 0;
    };

    // The event rules of one last-tick event.
    void OnEvent(const SimEvent& e, const ScenarioDef* scenario);
    // The Uplink milestones passed by one RelayProgress event.
    void OnRelayProgress(const SimEvent& e, const ScenarioDef* scenario);
    // Drops the alert while its kind and area are cooling down; otherwise records it everywhere.
    bool Raise(AlertKind kind, AlertSeverity severity, int32_t tick, Side side, EntityType entityType,
               int32_t value, LogicalPoint position, bool hasPosition, std::string_view text);
    bool Suppressed(AlertKind kind, int32_t area, int32_t tick) const noexcept;
    void Remember(AlertKind kind, int32_t area, int32_t tick) noexcept;
    bool Ours(Side side) const noexcept { return side == _viewer; }

    // Fixed at construction.
    Side _viewer;

    // Cooldown memory shared by every kind: appended until full, then overwritten oldest
    // written first.
    std::array<RecentEntry, RecentCapacity> _recent{};
    int32_t _recentCount = 0;
    int32_t _recentNext = 0;

    // The ticker ring, oldest at _tickerHead.
    std::array<Alert, TickerCapacity> _ticker{};
    int32_t _tickerHead = 0;
    int32_t _tickerCount = 0;

    // Alerts of the current tick.
    std::array<Alert, MaxRaisedPerUpdate> _raised{};
    int32_t _raisedCount = 0;

    // Number of the last raised alert; never reset, so alerts stay distinct across battles.
    int32_t _sequence = 0;
    Alert _latest;
    Alert _latestPositioned;

    // Progress through the battle. The bound view is compared, never read.
    const ISimulationView* _bound = nullptr;
    int32_t _lastTick = -1;
    int32_t _lastAlloyMilli = -1;
    int32_t _milestonesPassed = 0;

    // Low-funds line of the last rule set asked about (rule sets are shared, told apart by
    // address).
    const Ruleset* _lowFundsRules = nullptr;
    int32_t _lowFundsLineMilli = 0;
};

} // namespace Duskvane
