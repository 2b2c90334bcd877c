/*
 * Decides which battle events and game reports become alerts, with what severity and text, and
 * stores those that pass the cooldown. Update handles a new tick in a fixed order: Uplink opening,
 * the tick's events, then the viewer's Alloy. Its rules and Report all end in Raise, which numbers
 * the alert and writes the ticker, the tick's list and the latest records. Raise relies on
 * Suppressed and Remember, which share one small memory of kind, area and tick. Reset clears the
 * state tied to one battle, and Update calls it when the view changes or time goes back.
 */
#include "Session/AlertFeed.h"

#include "Contracts/Catalog.h"
#include "Contracts/Errors.h"
#include "Contracts/ISimulationView.h"
#include "Contracts/ISimulationViewV3.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"

#include <memory>
#include <utility>

namespace Duskvane
{

namespace
{

// Indexed by the number of the AlertKind, in ticks: at 20 ticks per second 40 is 2 seconds and 600
// is 30 seconds. A new kind needs its entry at the matching position, because a missing last entry
// would be 0 and so switch off its cooldown.
constexpr std::array<int32_t, AlertFeed::KindCount> Cooldowns{
    40,  // UnitReady
    20,  // StructureComplete
    200, // UnderAttack
    300, // BaseUnderAttack
    0,   // UplinkOnline
    200, // UplinkContested
    0,   // UplinkProgress
    0,   // UplinkCaptured
    100, // DerrickCaptured
    600, // LowFunds
    100, // PowerReady
};

// An event at or below this many capture ticks starts a fresh capture.
constexpr int32_t MilestoneRestartTicks = 20;

} // namespace

// --- Type texts -----------------------------------------------------------------------------

std::vector<std::string> AlertFeed::BuildTypeTexts(std::string_view suffix)
{
    std::vector<std::string> texts;
    texts.reserve(Catalog::TypeCount);
    for (int32_t type = 0; type < Catalog::TypeCount; ++type)
    {
        // Texts are appended in type order, so the position equals the type number; TypeText
        // depends on this.
        std::string text(Catalog::DisplayName(static_cast<EntityType>(type)));
        text += suffix;
        texts.push_back(std::move(text));
    }
    return texts;
}

std::span<const std::string> AlertFeed::ReadyText()
{
    // Built on the first call and kept until the program ends, so spans of the table and views of
    // its texts stay usable.
    static const std::vector<std::string> texts = BuildTypeTexts(" rolled out");
    return texts;
}

std::span<const std::string> AlertFeed::CompleteText()
{
    static const std::vector<std::string> texts = BuildTypeTexts(" online");
    return texts;
}

std::string_view AlertFeed::TypeText(std::span<const std::string> table, EntityType type) noexcept
{
    // The result is a view into the table, not a copy, so the table must outlive it.
    const auto index = static_cast<size_t>(type);
    if (index < table.size())
    {
        return table[index];
    }
    return table.empty() ? std::string_view() : std::string_view(table[0]);
}

// --- Cooldowns and areas --------------------------------------------------------------------

int32_t AlertFeed::CooldownTicks(AlertKind kind) noexcept
{
    const auto index = static_cast<size_t>(kind);
    return index < Cooldowns.size() ? Cooldowns[index] : 0;
}

int32_t AlertFeed::FloorDiv(int32_t value, int32_t divisor)
{
    if (divisor == 0)
    {
        throw ArgumentOutOfRangeError("divisor");
    }
    // Widened: the smallest value divided by -1 does not fit in 32 bits.
    const int64_t a = value;
    const int64_t b = divisor;
    int64_t quotient = a / b;
    // C++ division truncates toward zero, so an inexact quotient with operands of different sign
    // is one too high. -1 / 8000 gives 0 with remainder -1 and becomes -1, while -8000 / 8000 is
    // exact and stays -1.
    if (a % b != 0 && ((a < 0) != (b < 0)))
    {
        --quotient;
    }
    return static_cast<int32_t>(quotient);
}

int32_t AlertFeed::AreaOf(LogicalPoint position) noexcept
{
    // Flooring keeps X = -1 and X = 1 in different squares; truncation would merge both into
    // square 0. FloorDiv can't throw here because AreaMm is a nonzero constant, which noexcept
    // relies on.
    const auto ax = static_cast<uint32_t>(FloorDiv(position.X, AreaMm));
    const auto az = static_cast<uint32_t>(FloorDiv(position.Z, AreaMm));
    // X = -1, Z = 16500 gives squares -1 and 2 and the key 0xFFFF0002. The mask stops a negative Z
    // from overwriting the X half. Only 16 bits of each square number survive, so squares 65536
    // apart on one axis share a key.
    return static_cast<int32_t>((ax << 16) | (az & 0xFFFFu));
}

// --- Construction ---------------------------------------------------------------------------

AlertFeed::AlertFeed(Side viewer) : _viewer(viewer)
{
    // Built here so the first battle tick does not pay for it.
    ReadyText();
    CompleteText();
}

// --- Feeding --------------------------------------------------------------------------------

void AlertFeed::Update(const ISimulationView* sim)
{
    if (sim == nullptr)
    {
        throw ArgumentNullError("sim");
    }
    // The view holds the events of the tick before the one it will step next.
    const int32_t tick = sim->Tick() - 1;
    // Must come before the binding below, because Reset clears the bound view and sets the last
    // tick to -1.
    if (sim != _bound || tick < _lastTick)
    {
        Reset();
    }
    _bound = sim;
    // A battle that has not stepped yet has Tick 0, so tick is -1, equals the reset value and ends
    // here. A repeated update also leaves the raised list as it was.
    if (tick == _lastTick)
    {
        return;
    }
    // Alerts that Report adds after this update join the same list and stay until the next new
    // tick.
    _raisedCount = 0;
    const int32_t previousTick = _lastTick;
    _lastTick = tick;
    if (tick < 0)
    {
        return;
    }

    const std::shared_ptr<const ScenarioDef> scenario = sim->Scenario();
    // Compares the previous and current tick, so the opening is announced once even if updates
    // skip ticks: for an opening at 1200, a step from 1195 to 1203 still raises it. A feed bound
    // after the opening raises it on its first update, since its previous tick is -1. An opening
    // tick below 1 is not announced.
    if (scenario && scenario->RelayActiveFromTicks >= 1 && tick >= scenario->RelayActiveFromTicks &&
        previousTick < scenario->RelayActiveFromTicks)
    {
        Raise(AlertKind::UplinkOnline, AlertSeverity::Notice, tick, _viewer, EntityType::Skimmer, 0,
              scenario->Relay, true, TextUplinkOnline);
    }

    const int32_t eventCount = sim->LastTickEventCount();
    for (int32_t i = 0; i < eventCount; ++i)
    {
        OnEvent(sim->GetLastTickEvent(i), scenario.get());
    }

    // Announced when the Alloy crosses the line downwards, not for every tick spent below it.
    const int32_t alloy = sim->GetAlloyMilli(_viewer);
    const int32_t line = LowFundsThreshold(sim);
    // After a reset the last amount is -1, which counts as already below a positive line, so the
    // first update of a battle raises nothing here however little Alloy there is. With a line of
    // 200000, going from 210000 to 190000 raises the alert, and a further drop to 150000 does not.
    if (alloy < line && !(_lastAlloyMilli < line))
    {
        Raise(AlertKind::LowFunds, AlertSeverity::Notice, tick, _viewer, EntityType::Skimmer, 0,
              LogicalPoint{}, false, TextLowFunds);
    }
    _lastAlloyMilli = alloy;
}

bool AlertFeed::Report(AlertKind kind, int32_t tick, Side side, LogicalPoint position, bool hasPosition,
                       EntityType entityType)
{
    // The side decides between our and enemy wording. Reports go through the same cooldown memory
    // as battle events, so one that repeats an event's recent alert of the same kind and area is
    // dropped.
    const bool ours = Ours(side);
    AlertSeverity severity = AlertSeverity::Notice;
    std::string_view text;
    switch (kind)
    {
    case AlertKind::UnitReady:
        severity = AlertSeverity::Info;
        text = TypeText(ReadyText(), entityType);
        break;
    case AlertKind::StructureComplete:
        severity = AlertSeverity::Info;
        text = TypeText(CompleteText(), entityType);
        break;
    case AlertKind::UnderAttack:
        severity = AlertSeverity::Warning;
        text = ours ? TextUnitsEngaged : TextEnemyUnitsHit;
        break;
    case AlertKind::BaseUnderAttack:
        severity = AlertSeverity::Critical;
        text = !ours ? TextEnemyBaseHit : entityType == EntityType::Core ? TextCoreHit : TextBaseHit;
        break;
    case AlertKind::UplinkOnline:
        text = TextUplinkOnline;
        break;
    case AlertKind::UplinkContested:
        // The side is the one that broke the capture, so our side means good news and only a
        // Notice.
        severity = ours ? AlertSeverity::Notice : AlertSeverity::Warning;
        text = ours ? TextUplinkContestedTheirs : TextUplinkContestedOurs;
        break;
    case AlertKind::UplinkCaptured:
        severity = ours ? AlertSeverity::Notice : AlertSeverity::Critical;
        text = ours ? TextUplinkCapturedOurs : TextUplinkCapturedTheirs;
        break;
    case AlertKind::DerrickCaptured:
        severity = ours ? AlertSeverity::Notice : AlertSeverity::Warning;
        text = ours ? TextDerrickOurs : TextDerrickTheirs;
        break;
    case AlertKind::LowFunds:
        text = TextLowFunds;
        break;
    case AlertKind::PowerReady:
        text = TextPowerReady;
        break;
    default:
        // UplinkProgress comes only from the battle's own capture events.
        return false;
    }
    return Raise(kind, severity, tick, side, entityType, 0, position, hasPosition, text);
}

void AlertFeed::Reset() noexcept
{
    // Zero counts are enough to empty the arrays: old entries stay in their slots but are not
    // read, and the ticker slots keep their text buffers.
    _tickerHead = 0;
    _tickerCount = 0;
    _raisedCount = 0;
    _recentCount = 0;
    _recentNext = 0;
    _latest = Alert{};
    _latestPositioned = Alert{};
    _milestonesPassed = 0;
    _bound = nullptr;
    // One below the first stepped tick, so tick 0 of a battle counts as new.
    _lastTick = -1;
    _lastAlloyMilli = -1;
}

// --- Reading --------------------------------------------------------------------------------

const Alert& AlertFeed::GetRaised(int32_t index) const
{
    if (index < 0 || index >= _raisedCount)
    {
        throw ArgumentOutOfRangeError("index");
    }
    return _raised[static_cast<size_t>(index)];
}

const Alert& AlertFeed::PeekTicker(int32_t index) const
{
    if (index < 0 || index >= _tickerCount)
    {
        throw ArgumentOutOfRangeError("index");
    }
    // Counts from the oldest slot and wraps: with the head at 6, index 3 reads slot 1.
    return _ticker[static_cast<size_t>((_tickerHead + index) % TickerCapacity)];
}

bool AlertFeed::TryDequeueTicker(Alert& alert)
{
    if (_tickerCount == 0)
    {
        alert = Alert{};
        return false;
    }
    // Copied out before the head moves, because the freed slot can be overwritten by a later
    // Raise.
    alert = _ticker[static_cast<size_t>(_tickerHead)];
    _tickerHead = (_tickerHead + 1) % TickerCapacity;
    --_tickerCount;
    return true;
}

bool AlertFeed::TryGetJumpTarget(Alert& alert) const
{
    alert = _latestPositioned;
    // This record is kept apart from the latest alert, so an alert without a position does not
    // erase the jump target. It also survives the removal of its alert from the ticker.
    return _latestPositioned.IsValid();
}

// --- Low funds ------------------------------------------------------------------------------

int32_t AlertFeed::LowFundsThreshold(const ISimulationView* sim)
{
    if (sim == nullptr)
    {
        throw ArgumentNullError("sim");
    }
    // A view that does not implement the V3 interface is judged by the R2 rules.
    const auto* v3 = dynamic_cast<const ISimulationViewV3*>(sim);
    const Ruleset* rules = v3 != nullptr ? &v3->Rules() : &Ruleset::R2;
    // The address being compared is not null, so the empty cache can't match. A rule set changed
    // in place would keep its old line, as only the address is compared.
    if (rules == _lowFundsRules)
    {
        return _lowFundsLineMilli;
    }
    bool found = false;
    int32_t line = 0;
    for (int32_t value = 0; value < Catalog::TypeCount; ++value)
    {
        const auto type = static_cast<EntityType>(value);
        if (!rules->DefinesUnit(type) || !rules->Produces(EntityType::Foundry, type))
        {
            continue;
        }
        const int32_t cost = rules->Unit(type).CostMilli;
        // The flag, not a line of 0, marks the first candidate, so a unit costing 0 would count as
        // the cheapest.
        if (!found || cost < line)
        {
            line = cost;
            found = true;
        }
    }
    _lowFundsRules = rules;
    _lowFundsLineMilli = line;
    return line;
}

// --- Event rules ----------------------------------------------------------------------------

void AlertFeed::OnEvent(const SimEvent& e, const ScenarioDef* scenario)
{
    const bool ours = Ours(e.Side);
    switch (e.Type)
    {
    case SimEventType::CommandRejected:
        // Shares its kind and NoArea with the crossing check in Update, so either one silences the
        // other for 600 ticks. Events run first, so within one tick the rejection wins.
        if (ours && e.Reason == RejectReason::InsufficientAlloy)
        {
            Raise(AlertKind::LowFunds, AlertSeverity::Notice, e.Tick, e.Side, EntityType::Skimmer, 0,
                  LogicalPoint{}, false, TextLowFunds);
        }
        break;
    case SimEventType::StructureCompleted:
        if (ours)
        {
            Raise(AlertKind::StructureComplete, AlertSeverity::Info, e.Tick, e.Side, e.EntityType, 0,
                  e.Position, true, TypeText(CompleteText(), e.EntityType));
        }
        break;
    case SimEventType::ProductionCompleted:
        if (ours)
        {
            Raise(AlertKind::UnitReady, AlertSeverity::Info, e.Tick, e.Side, e.EntityType, 0, e.Position,
                  true, TypeText(ReadyText(), e.EntityType));
        }
        break;
    case SimEventType::Damaged:
        // Hits on the enemy raise nothing from events; the enemy texts are reached only through
        // Report.
        if (!ours || e.Value <= 0)
        {
            break;
        }
        // Structures and units use separate kinds, so a skirmish beside the base can't silence the
        // base alert. A Core hit shares its kind with other structure hits and is dropped if one
        // in the same area was raised less than 300 ticks before.
        if (Catalog::IsStructure(e.EntityType))
        {
            Raise(AlertKind::BaseUnderAttack, AlertSeverity::Critical, e.Tick, e.Side, e.EntityType, 0,
                  e.Position, true, e.EntityType == EntityType::Core ? TextCoreHit : TextBaseHit);
        }
        else
        {
            Raise(AlertKind::UnderAttack, AlertSeverity::Warning, e.Tick, e.Side, e.EntityType, 0, e.Position,
                  true, TextUnitsEngaged);
        }
        break;
    case SimEventType::RelayProgress:
        OnRelayProgress(e, scenario);
        break;
    case SimEventType::RelayContested:
        // The event's side is the one that broke the other's capture.
        _milestonesPassed = 0;
        Raise(AlertKind::UplinkContested, ours ? AlertSeverity::Notice : AlertSeverity::Warning, e.Tick,
              e.Side, EntityType::Skimmer, 0, e.Position, true,
              ours ? TextUplinkContestedTheirs : TextUplinkContestedOurs);
        break;
    case SimEventType::RelayCaptured:
        Raise(AlertKind::UplinkCaptured, ours ? AlertSeverity::Notice : AlertSeverity::Critical, e.Tick,
              e.Side, EntityType::Skimmer, 0, e.Position, true,
              ours ? TextUplinkCapturedOurs : TextUplinkCapturedTheirs);
        break;
    default:
        break;
    }
}

void AlertFeed::OnRelayProgress(const SimEvent& e, const ScenarioDef* scenario)
{
    // With a capture length of 0 the test below would hold for every milestone and announce all of
    // them at once.
    if (scenario == nullptr || scenario->RelayCaptureTicks <= 0)
    {
        return;
    }
    // The count of a finished capture would otherwise remain and keep the next capture silent.
    if (e.Value <= MilestoneRestartTicks)
    {
        _milestonesPassed = 0;
    }
    const bool ours = Ours(e.Side);
    const auto last = static_cast<int32_t>(UplinkMilestones.size());
    // Widened: progress times 100 passes 32 bits on long captures.
    while (_milestonesPassed < last &&
           static_cast<int64_t>(e.Value) * 100 >=
               static_cast<int64_t>(scenario->RelayCaptureTicks) * UplinkMilestones[_milestonesPassed])
    {
        // Taken before the count rises, so percent and text belong to the milestone just passed,
        // while the severity compares the new count with the total. With 600 capture ticks the
        // milestones lie at 150, 300 and 450; a jump from 100 to 320 raises both 25 and 50, which
        // the kind's cooldown of 0 permits.
        const auto index = static_cast<size_t>(_milestonesPassed);
        ++_milestonesPassed;
        const AlertSeverity severity = ours                        ? AlertSeverity::Notice
                                       : _milestonesPassed == last ? AlertSeverity::Critical
                                                                   : AlertSeverity::Warning;
        Raise(AlertKind::UplinkProgress, severity, e.Tick, e.Side, EntityType::Skimmer,
              UplinkMilestones[index], e.Position, true,
              ours ? TextUplinkOurs[index] : TextUplinkTheirs[index]);
    }
}

// --- Raising --------------------------------------------------------------------------------

bool AlertFeed::Raise(AlertKind kind, AlertSeverity severity, int32_t tick, Side side, EntityType entityType,
                      int32_t value, LogicalPoint position, bool hasPosition, std::string_view text)
{
    // Alerts without a position share one area, so their cooldown applies to the whole kind.
    const int32_t area = hasPosition ? AreaOf(position) : NoArea;
    if (Suppressed(kind, area, tick))
    {
        return false;
    }
    // Only alerts that pass are remembered, so dropped ones don't extend the cooldown. UnderAttack
    // raised at tick 100 is dropped at 299 and raised again at 300, even under constant fire.
    Remember(kind, area, tick);

    // A raised alert is always valid: the counter skips 0 and the negatives if it ever wraps.
    _sequence = _sequence == std::numeric_limits<int32_t>::max() ? 1 : _sequence + 1;

    // Written straight into the ticker slot, then copied: the slots keep their text buffers,
    // so a steady stream of alerts allocates nothing.
    if (_tickerCount == TickerCapacity)
    {
        // Gives up the oldest alert to make room. With head 0 and count 8, head becomes 1 and
        // count 7, and the new alert goes to slot (1 + 7) % 8 = 0, the one just freed.
        _tickerHead = (_tickerHead + 1) % TickerCapacity;
        --_tickerCount;
    }
    Alert& alert = _ticker[static_cast<size_t>((_tickerHead + _tickerCount) % TickerCapacity)];
    ++_tickerCount;
    // The slot may still hold an older alert, so every field has to be assigned, including any
    // added to Alert later.
    alert.Sequence = _sequence;
    alert.Kind = kind;
    alert.Severity = severity;
    alert.Tick = tick;
    alert.Side = side;
    alert.EntityType = entityType;
    alert.Value = value;
    alert.Position = position;
    alert.HasPosition = hasPosition;
    alert.Text.assign(text);

    // Beyond 16 alerts in a tick the list takes no more, but the ticker and the latest records
    // still receive them.
    if (_raisedCount < MaxRaisedPerUpdate)
    {
        _raised[static_cast<size_t>(_raisedCount)] = alert;
        ++_raisedCount;
    }
    _latest = alert;
    if (hasPosition)
    {
        _latestPositioned = alert;
    }
    return true;
}

bool AlertFeed::Suppressed(AlertKind kind, int32_t area, int32_t tick) const noexcept
{
    const int32_t cooldown = CooldownTicks(kind);
    if (cooldown < 1)
    {
        return false;
    }
    // Entries are not in tick order, because Remember refreshes them in place, so the scan can't
    // stop at the first old one. A reported tick earlier than the remembered one gives a negative
    // difference and is also suppressed.
    for (int32_t i = 0; i < _recentCount; ++i)
    {
        const RecentEntry& entry = _recent[static_cast<size_t>(i)];
        // Widened: ticks far apart differ by more than 32 bits hold.
        if (entry.Kind == kind && entry.Area == area &&
            static_cast<int64_t>(tick) - static_cast<int64_t>(entry.Tick) < cooldown)
        {
            return true;
        }
    }
    return false;
}

void AlertFeed::Remember(AlertKind kind, int32_t area, int32_t tick) noexcept
{
    for (int32_t i = 0; i < _recentCount; ++i)
    {
        RecentEntry& entry = _recent[static_cast<size_t>(i)];
        // Refreshing in place keeps at most one entry per kind and area, so a long fight in one
        // spot doesn't push out the others.
        if (entry.Kind == kind && entry.Area == area)
        {
            entry.Tick = tick;
            return;
        }
    }
    if (_recentCount < RecentCapacity)
    {
        _recent[static_cast<size_t>(_recentCount)] = RecentEntry{kind, area, tick};
        ++_recentCount;
        return;
    }
    // Reached only when all 32 slots are used: the next new pair replaces slot 0, the one after it
    // slot 1. A replaced pair loses its cooldown and may be raised again early.
    _recent[static_cast<size_t>(_recentNext)] = RecentEntry{kind, area, tick};
    _recentNext = (_recentNext + 1) % RecentCapacity;
}

} // namespace Duskvane
