/*
 * Runs a tour of steps in which each step is measured from its own starting point. The first
 * observation of a step goes to Begin, which records the clock, the viewport and the counts; later
 * ones go to GoalMet, and a met goal or an accepted Skip calls Advance, which picks the next step
 * of the track and clears _begun. The track is set at construction by its last step and by whether
 * Rally belongs to it. PointsFor works out the map points from the scenario beforehand, and the
 * queries at the end turn the step, the selection and the deck flag into text, highlights and
 * keys.
 */
#include "Session/TutorialScriptV3.h"

#include "Contracts/Catalog.h"
#include "Contracts/EnumNames.h"
#include "Contracts/Errors.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"
#include "Contracts/Text.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

namespace Duskvane
{

namespace
{

constexpr int32_t StepValue(TutorialStepV3 step) noexcept
{
    return static_cast<int32_t>(step);
}

// now - since, wrapping like the clock arithmetic it stands for instead of overflowing.
constexpr int64_t ElapsedMs(int64_t nowMs, int64_t sinceMs) noexcept
{
    // The subtraction is done unsigned because signed overflow is undefined. A clock that went
    // back still gives a negative result: now 100 and since 250 yields -150.
    return static_cast<int64_t>(static_cast<uint64_t>(nowMs) - static_cast<uint64_t>(sinceMs));
}

constexpr bool NoneSelected(int32_t selectedUnits) noexcept
{
    return selectedUnits <= 0;
}

} // namespace

// --- Enumeration names ------------------------------------------------------------------------

std::string ToString(TutorialStepV3 value)
{
    // Each name's position is its enumerator's value, here and in the three arrays below, so a
    // value inserted in the middle of an enumeration needs its name inserted at the same place.
    static constexpr std::array<std::string_view, TutorialStepV3Count> names = {
        "LookAtScreen",    "PanWithPalm", "TapHolo", "Dive",       "BackToScreen",  "SelectUnit", "MoveUnit",
        "BuildWithWright", "Produce",     "Rally",   "SelectArmy", "AttackOutpost", "Complete",
    };
    return EnumName(value, names);
}

std::string ToString(TutorialHighlightV3 value)
{
    static constexpr std::array<std::string_view, TutorialHighlightV3Count> names = {
        "None",        "Screen",    "PanTarget", "ViewKeyHolo", "ViewKeyDive", "ViewKeyScreen", "UnitMarker",
        "GroundPoint", "BuildSite", "Foundry",   "RallyPoint",  "Outpost",     "KeyOnly",
    };
    return EnumName(value, names);
}

std::string ToString(TutorialKeyV3 value)
{
    static constexpr std::array<std::string_view, TutorialKeyV3Count> names = {
        "None", "ViewScreen", "ViewHolo", "ViewDive", "BuildCameo", "ProduceCameo", "All", "Group",
    };
    return EnumName(value, names);
}

std::string ToString(TutorialView value)
{
    static constexpr std::array<std::string_view, TutorialViewCount> names = {"Screen", "Holo", "Dive"};
    return EnumName(value, names);
}

// --- Construction -----------------------------------------------------------------------------

TutorialScriptV3::TutorialScriptV3(const TutorialPointsV3& points, bool interim, bool rallyAvailable,
                                   bool deck) noexcept
    : _points(points), _last(interim ? TutorialStepV3::BackToScreen : TutorialStepV3::AttackOutpost),
      _interim(interim), _rally(rallyAvailable), _deck(deck)
{
}

// --- Map points -------------------------------------------------------------------------------

TutorialPointsV3 TutorialScriptV3::PointsFor(const ScenarioDef* s, const Ruleset* rules)
{
    if (s == nullptr)
    {
        throw ArgumentNullError("s");
    }
    if (rules == nullptr)
    {
        throw ArgumentNullError("rules");
    }
    // The Core's cell is read from the player side below, and every other point is measured from
    // it or falls back on it or the relay, so a scenario without that side is refused.
    if (!s->Player.has_value())
    {
        throw ArgumentError("scenario has no player side", "s");
    }

    TutorialPointsV3 points;
    const LogicalPoint coreCentre =
        s->FootprintCenter(s->Player->CoreCell, rules->Structure(EntityType::Core).FootprintCells);
    // The relay is used as it stands, while the beacon lies on the line from the Core to the
    // relay, at most MoveBeaconDistanceMm out and never beyond the relay.
    points.PanTarget = s->Relay;
    points.MoveBeacon = Toward(coreCentre, s->Relay, MoveBeaconDistanceMm);

    // The build site: the free deposit whose Extractor would stand nearest the Core; ties keep
    // the earlier deposit.
    const int32_t extractorSize = rules->DefinesStructure(EntityType::Extractor)
                                      ? rules->Structure(EntityType::Extractor).FootprintCells
                                      : 2;
    if (s->Deposits.has_value())
    {
        // Empty until the first free deposit is seen, so that one is accepted at any distance. If
        // none is free, BuildDeposit and BuildPoint keep their defaults.
        std::optional<int64_t> best;
        for (const GridCell deposit : *s->Deposits)
        {
            if (Taken(*s, deposit))
            {
                continue;
            }
            // Distances are taken between footprint centres rather than cells, and left squared,
            // which is enough for comparing them. The strict less-than below is what lets the
            // earlier deposit win a tie.
            const LogicalPoint centre = s->FootprintCenter(deposit, extractorSize);
            const int64_t distance = centre.DistanceSquared(coreCentre);
            if (!best.has_value() || distance < *best)
            {
                best = distance;
                points.BuildDeposit = deposit;
                points.BuildPoint = centre;
            }
        }
    }

    // The outpost is the rival structure nearest the Core (the relay when there is none); the
    // rally runs from the player's first Foundry (the Core when there is none) toward it.
    points.OutpostPoint = s->Relay;
    LogicalPoint rallyOrigin = coreCentre;
    bool haveFoundry = false;
    std::optional<int64_t> nearestOutpost;
    if (s->ExtraEntities.has_value())
    {
        for (const std::optional<ExtraEntityDef>& extra : *s->ExtraEntities)
        {
            // Units have no place among the structures, and a structure the rule set does not
            // define has no footprint to ask for, so both are passed over before Structure is
            // called.
            if (!extra.has_value() || Catalog::IsUnit(extra->Type) || !rules->DefinesStructure(extra->Type))
            {
                continue;
            }
            const LogicalPoint centre =
                s->FootprintCenter(extra->Cell, rules->Structure(extra->Type).FootprintCells);
            if (extra->Side == Side::Player)
            {
                // The first Foundry in list order is taken, not the nearest. Other structures of
                // the player also end at the continue below, so they can never become the outpost.
                if (extra->Type == EntityType::Foundry && !haveFoundry)
                {
                    haveFoundry = true;
                    rallyOrigin = centre;
                }
                continue;
            }
            // Every structure whose side is not Player gets here, and the distance is measured
            // from the Core even when the rally will start at a Foundry.
            const int64_t distance = centre.DistanceSquared(coreCentre);
            if (!nearestOutpost.has_value() || distance < *nearestOutpost)
            {
                nearestOutpost = distance;
                points.OutpostPoint = centre;
            }
        }
    }
    // Must come after the loop: a Foundry or a nearer outpost may be the last entry, and both ends
    // of the line have to be final.
    points.RallyPoint = Toward(rallyOrigin, points.OutpostPoint, RallyDistanceMm);
    return points;
}

LogicalPoint TutorialScriptV3::Toward(LogicalPoint from, LogicalPoint to, int32_t distanceMm)
{
    // A negative distance would lead away from the target, so it is refused; zero is allowed and
    // returns the starting point.
    if (distanceMm < 0)
    {
        throw ArgumentOutOfRangeError("distanceMm");
    }
    // Widened before subtracting, since the difference of two 32-bit coordinates can need 33 bits.
    const int64_t dx = static_cast<int64_t>(to.X) - from.X;
    const int64_t dz = static_cast<int64_t>(to.Z) - from.Z;
    // The squares are summed in double: for points that far apart their integer sum would pass
    // 64 bits, and below that the double sum is exact.
    const double dxd = static_cast<double>(dx);
    const double dzd = static_cast<double>(dz);
    const auto length = static_cast<int64_t>(std::sqrt(dxd * dxd + dzd * dzd));
    // Equal points have no direction, and the division below would be by zero.
    if (length == 0)
    {
        return from;
    }
    // Capping at the length keeps the result from passing the target. From (0, 0) to (300, 400)
    // the length is 500: a distance of 100 gives (60, 80), and a distance of 1000 is cut to 500
    // and gives (300, 400) exactly.
    const int64_t d = length < distanceMm ? length : distanceMm;
    // |dx| < 2^32 and d < 2^31, so the products stay inside 64 bits; the quotients lie between
    // the two points, so the sums fit 32 bits.
    return {static_cast<int32_t>(from.X + dx * d / length), static_cast<int32_t>(from.Z + dz * d / length)};
}

bool TutorialScriptV3::Taken(const ScenarioDef& s, GridCell deposit) noexcept
{
    if (!s.ExtraEntities.has_value())
    {
        return false;
    }
    for (const std::optional<ExtraEntityDef>& extra : *s.ExtraEntities)
    {
        // A structure of either side takes the deposit, whether or not the rule set defines it,
        // but only when its cell is exactly the deposit's. Units standing there do not count.
        if (extra.has_value() && !Catalog::IsUnit(extra->Type) && extra->Cell == deposit)
        {
            return true;
        }
    }
    return false;
}

// --- Stepping ---------------------------------------------------------------------------------

bool TutorialScriptV3::Observe(const TutorialObservationV3& observation) noexcept
{
    if (_step == TutorialStepV3::Complete)
    {
        return false;
    }
    // The first observation of a step only sets its starting values, so even a goal that already
    // holds is accepted on the next observation at the earliest. The false answer means that the
    // step did not change.
    if (!_begun)
    {
        Begin(observation);
        return false;
    }
    const int64_t elapsedMs = ElapsedMs(observation.NowMs, _lastMs);
    // Moved forward on every observation, met goal or not, so that each stretch of time is counted
    // once.
    _lastMs = observation.NowMs;
    if (!GoalMet(observation, elapsedMs))
    {
        return false;
    }
    Advance();
    return true;
}

void TutorialScriptV3::Begin(const TutorialObservationV3& observation) noexcept
{
    _begun = true;
    _dwellMs = 0;
    _lastMs = observation.NowMs;
    // Skipping is timed from here, the first observation of the step, and not from the moment the
    // previous step ended.
    _stepStartMs = observation.NowMs;
    _panStart = observation.ViewportCentre;
    _baseline2 = 0;
    // The counts run since the battle was built, so orders given during earlier steps are already
    // in them. Storing the present value makes only later ones count: with 4 move orders at the
    // start, the fifth completes MoveUnit.
    switch (_step)
    {
    case TutorialStepV3::MoveUnit:
        _baseline = observation.MoveOrders;
        break;
    case TutorialStepV3::BuildWithWright:
        _baseline = observation.Extractors;
        break;
    case TutorialStepV3::Produce:
        _baseline = observation.BulwarksQueued;
        break;
    case TutorialStepV3::Rally:
        _baseline = observation.RallyOrders;
        break;
    case TutorialStepV3::AttackOutpost:
        _baseline = observation.StructureAttackOrders;
        // This step has two ways to succeed, each with its own count, hence the second baseline.
        _baseline2 = observation.EnemyStructuresDestroyed;
        break;
    default:
        _baseline = 0;
        break;
    }
}

bool TutorialScriptV3::GoalMet(const TutorialObservationV3& observation, int64_t elapsedMs) noexcept
{
    switch (_step)
    {
    case TutorialStepV3::LookAtScreen:
        // Only time spent looking counts, and a clock that went backwards adds nothing.
        if (elapsedMs > 0 && observation.ScreenInView)
        {
            // The time adds up over separate looks and is not reset by looking away: 400 ms on the
            // screen, 200 ms off and 300 ms on make 700. Because this changes state, GoalMet must
            // run only once per observation.
            _dwellMs += elapsedMs;
        }
        return _dwellMs >= LookDwellMs;
    case TutorialStepV3::PanWithPalm:
    {
        // Both limits are squared to match DistanceSquared, and widened first so that the product
        // is formed in 64 bits. The step is met by coming close enough to the target or by moving
        // far enough from where the pan began, in whatever direction.
        constexpr int64_t arrive = static_cast<int64_t>(PanArriveMm) * PanArriveMm;
        constexpr int64_t travel = static_cast<int64_t>(PanTravelMm) * PanTravelMm;
        return observation.ViewportCentre.DistanceSquared(_points.PanTarget) <= arrive ||
               observation.ViewportCentre.DistanceSquared(_panStart) >= travel;
    }
    case TutorialStepV3::TapHolo:
        // View already names the new view while the move is still running, so the settled flag is
        // needed to wait for its end.
        return observation.View == TutorialView::Holo && observation.ViewSettled;
    case TutorialStepV3::Dive:
        return observation.View == TutorialView::Dive && observation.ViewSettled;
    case TutorialStepV3::BackToScreen:
        return observation.View == TutorialView::Screen && observation.ViewSettled;
    case TutorialStepV3::SelectUnit:
        // Tests the present selection without a baseline, so units selected before this step count
        // too. SelectArmy works the same way with a higher number.
        return observation.SelectedUnits > 0;
    case TutorialStepV3::MoveUnit:
        return observation.MoveOrders > _baseline;
    case TutorialStepV3::BuildWithWright:
        return observation.Extractors > _baseline;
    case TutorialStepV3::Produce:
        // Widened: the caller's counts are not bounded.
        return static_cast<int64_t>(observation.BulwarksQueued) - _baseline >= BulwarksWanted;
    case TutorialStepV3::Rally:
        return observation.RallyOrders > _baseline;
    case TutorialStepV3::SelectArmy:
        return observation.SelectedUnits >= ArmyWanted;
    case TutorialStepV3::AttackOutpost:
        // A destroyed enemy structure is enough even when no new attack order was counted.
        return observation.StructureAttackOrders > _baseline ||
               observation.EnemyStructuresDestroyed > _baseline2;
    case TutorialStepV3::Complete:
        break;
    }
    return false;
}

void TutorialScriptV3::Advance() noexcept
{
    // Makes the next observation begin the new step. Without it, the step would be judged by the
    // baselines, dwell time and start time of the one before.
    _begun = false;
    if (StepValue(_step) >= StepValue(_last))
    {
        _step = TutorialStepV3::Complete;
        return;
    }
    // Looks for the next step that belongs to the track. Without Rally, Produce (8) is followed by
    // SelectArmy (10), because 9 is refused by InTrack.
    for (int32_t next = StepValue(_step) + 1; next <= StepValue(_last); ++next)
    {
        if (InTrack(static_cast<TutorialStepV3>(next)))
        {
            _step = static_cast<TutorialStepV3>(next);
            return;
        }
    }
    _step = TutorialStepV3::Complete;
}

bool TutorialScriptV3::Skip(int64_t nowMs) noexcept
{
    if (!CanSkip(nowMs))
    {
        return false;
    }
    // The count and the bit have to be recorded before Advance replaces _step. Dive, with value 3,
    // sets bit 3, which adds 8 to the mask.
    ++_stepsSkipped;
    _skippedMask |= 1 << StepValue(_step);
    Advance();
    return true;
}

bool TutorialScriptV3::CanSkip(int64_t nowMs) const noexcept
{
    // The time passed in must come from the same clock as the observations' NowMs. A step that has
    // not begun cannot be skipped, since _stepStartMs still belongs to an earlier step or to none.
    return _step != TutorialStepV3::Complete && _begun && ElapsedMs(nowMs, _stepStartMs) >= SkipAfterMs;
}

int64_t TutorialScriptV3::SkipInMs(int64_t nowMs) const noexcept
{
    if (_step == TutorialStepV3::Complete)
    {
        // Zero here means there is nothing left to wait for, not that Skip would work; CanSkip
        // answers false at Complete.
        return 0;
    }
    if (!_begun)
    {
        // The wait has not started yet, so the whole of it is reported.
        return SkipAfterMs;
    }
    const int64_t left = SkipAfterMs - ElapsedMs(nowMs, _stepStartMs);
    return left > 0 ? left : 0;
}

bool TutorialScriptV3::WasSkipped(TutorialStepV3 step) const noexcept
{
    // Only the steps of a track have bits; anything wider would shift past the mask.
    const int32_t value = StepValue(step);
    // False covers both a step completed by its goal and one not reached yet; the mask does not
    // tell them apart.
    return value < StepCount && (_skippedMask & (1 << value)) != 0;
}

// --- The track --------------------------------------------------------------------------------

int32_t TutorialScriptV3::TrackStepCount() const noexcept
{
    // The interim track ends before Rally, so whether Rally is available makes no difference to
    // its length.
    if (_interim)
    {
        return InterimStepCount;
    }
    return _rally ? StepCount : StepCount - 1;
}

bool TutorialScriptV3::InTrack(TutorialStepV3 step) const noexcept
{
    // Complete is an end state and not a step to be counted. Advance and StepsDone both rely on
    // this test, which keeps the order of play and the progress figure in agreement.
    if (step == TutorialStepV3::Complete || StepValue(step) > StepValue(_last))
    {
        return false;
    }
    return step != TutorialStepV3::Rally || _rally;
}

int32_t TutorialScriptV3::StepsDone() const noexcept
{
    if (_step == TutorialStepV3::Complete)
    {
        return TrackStepCount();
    }
    int32_t done = 0;
    // Counts the track's steps before the current one, skipped ones included. At SelectArmy
    // without Rally, the values 0 to 9 less Rally give 9.
    for (int32_t s = 0; s < StepValue(_step); ++s)
    {
        if (InTrack(static_cast<TutorialStepV3>(s)))
        {
            ++done;
        }
    }
    return done;
}

// --- What the card, the board and the keys show -----------------------------------------------

std::string_view TutorialScriptV3::Prompt() const noexcept
{
    switch (_step)
    {
    case TutorialStepV3::LookAtScreen:
        return "This is your battle screen. Take a look at it.";
    case TutorialStepV3::PanWithPalm:
        return "Lay your palm on the screen and slide it to find the island.";
    case TutorialStepV3::TapHolo:
        return "Tap HOLO. The same battle rises out of the screen.";
    case TutorialStepV3::Dive:
        return "Now tap DIVE to stand inside it.";
    case TutorialStepV3::BackToScreen:
        return "Tap SCREEN to bring it back to the table.";
    case TutorialStepV3::SelectUnit:
        return "Tap one of your units to select it.";
    case TutorialStepV3::MoveUnit:
        return "Tap the marked spot to send it there.";
    case TutorialStepV3::BuildWithWright:
        return _deck
                   ? "Select your Wright, tap the Extractor key on BASE, then the glowing field and CONFIRM."
                   : "Select your Wright, tap BUILD, then Extractor, then the glowing field.";
    case TutorialStepV3::Produce:
        return _deck ? "Tap your Foundry, then tap the Bulwark key on ARMY twice."
                     : "Tap your Foundry and queue two Bulwarks.";
    case TutorialStepV3::Rally:
        return "Select your Foundry, then press and hold the marked spot.";
    case TutorialStepV3::SelectArmy:
        return _deck ? "Tap ALL to select your whole army."
                     : "Tap GROUP, draw a loop around your units, then CONFIRM.";
    case TutorialStepV3::AttackOutpost:
        return "Tap the enemy outpost to attack it.";
    case TutorialStepV3::Complete:
        break;
    }
    // A single skipped step, however early, selects the neutral closing text, which makes no claim
    // about what the player did.
    const bool clean = _stepsSkipped == 0;
    if (_interim)
    {
        return clean ? "That's SCREEN, HOLO and DIVE. You're ready." : "Tour over. You're ready.";
    }
    return clean ? "Outpost under fire. Tutorial complete." : "Tutorial complete.";
}

std::string_view TutorialScriptV3::PromptFor(int32_t selectedUnits) const noexcept
{
    // Only these two steps need a selection that an earlier step made and the player may have lost
    // since. NeedsReselect, HighlightFor and KeyFor follow the same cases and must be changed
    // together with this.
    if (NoneSelected(selectedUnits))
    {
        if (_step == TutorialStepV3::MoveUnit)
        {
            return "Tap one of your units again, then the marked spot.";
        }
        if (_step == TutorialStepV3::AttackOutpost)
        {
            return _deck ? "Tap ALL again, then tap the outpost."
                         : "Select your units with GROUP again, then tap the outpost.";
        }
    }
    return Prompt();
}

bool TutorialScriptV3::NeedsReselect(int32_t selectedUnits) const noexcept
{
    return NoneSelected(selectedUnits) &&
           (_step == TutorialStepV3::MoveUnit || _step == TutorialStepV3::AttackOutpost);
}

TutorialHighlightV3 TutorialScriptV3::Highlight() const noexcept
{
    switch (_step)
    {
    case TutorialStepV3::LookAtScreen:
        return TutorialHighlightV3::Screen;
    case TutorialStepV3::PanWithPalm:
        return TutorialHighlightV3::PanTarget;
    case TutorialStepV3::TapHolo:
        return TutorialHighlightV3::ViewKeyHolo;
    case TutorialStepV3::Dive:
        return TutorialHighlightV3::ViewKeyDive;
    case TutorialStepV3::BackToScreen:
        return TutorialHighlightV3::ViewKeyScreen;
    case TutorialStepV3::SelectUnit:
        return TutorialHighlightV3::UnitMarker;
    case TutorialStepV3::MoveUnit:
        return TutorialHighlightV3::GroundPoint;
    case TutorialStepV3::BuildWithWright:
        return TutorialHighlightV3::BuildSite;
    case TutorialStepV3::Produce:
        return TutorialHighlightV3::Foundry;
    case TutorialStepV3::Rally:
        return TutorialHighlightV3::RallyPoint;
    case TutorialStepV3::SelectArmy:
        // With the deck the player presses ALL, so there is nothing to mark on the map; otherwise
        // the units to draw the loop around are marked.
        return _deck ? TutorialHighlightV3::KeyOnly : TutorialHighlightV3::UnitMarker;
    case TutorialStepV3::AttackOutpost:
        return TutorialHighlightV3::Outpost;
    case TutorialStepV3::Complete:
        break;
    }
    return TutorialHighlightV3::None;
}

TutorialHighlightV3 TutorialScriptV3::HighlightFor(int32_t selectedUnits) const noexcept
{
    if (NoneSelected(selectedUnits))
    {
        if (_step == TutorialStepV3::MoveUnit)
        {
            // Points back at the units instead of the destination, in step with the text from
            // PromptFor.
            return TutorialHighlightV3::UnitMarker;
        }
        if (_step == TutorialStepV3::AttackOutpost)
        {
            return _deck ? TutorialHighlightV3::KeyOnly : TutorialHighlightV3::UnitMarker;
        }
    }
    return Highlight();
}

TutorialKeyV3 TutorialScriptV3::Key() const noexcept
{
    switch (_step)
    {
    case TutorialStepV3::TapHolo:
        return TutorialKeyV3::ViewHolo;
    case TutorialStepV3::Dive:
        return TutorialKeyV3::ViewDive;
    case TutorialStepV3::BackToScreen:
        return TutorialKeyV3::ViewScreen;
    case TutorialStepV3::BuildWithWright:
        // Without the deck no key is pointed at for building or producing; the prompt alone names
        // what to tap. The view keys above are the same in both layouts.
        return _deck ? TutorialKeyV3::BuildCameo : TutorialKeyV3::None;
    case TutorialStepV3::Produce:
        return _deck ? TutorialKeyV3::ProduceCameo : TutorialKeyV3::None;
    case TutorialStepV3::SelectArmy:
        return _deck ? TutorialKeyV3::All : TutorialKeyV3::Group;
    default:
        return TutorialKeyV3::None;
    }
}

TutorialKeyV3 TutorialScriptV3::KeyFor(int32_t selectedUnits) const noexcept
{
    // MoveUnit needs no case here: a lost unit is selected again by tapping it on the map, not
    // with a key.
    if (NoneSelected(selectedUnits) && _step == TutorialStepV3::AttackOutpost)
    {
        return _deck ? TutorialKeyV3::All : TutorialKeyV3::Group;
    }
    return Key();
}

LogicalPoint TutorialScriptV3::HighlightPoint() const noexcept
{
    switch (_step)
    {
    case TutorialStepV3::MoveUnit:
        return _points.MoveBeacon;
    case TutorialStepV3::BuildWithWright:
        return _points.BuildPoint;
    case TutorialStepV3::Rally:
        return _points.RallyPoint;
    case TutorialStepV3::AttackOutpost:
        return _points.OutpostPoint;
    // Steps without a map point of their own, such as the view steps and Produce, also get the pan
    // target, so Highlight has to be consulted before the point is used.
    default:
        return _points.PanTarget;
    }
}

bool TutorialScriptV3::TryGetKeyCameoType(TutorialKeyV3 key, EntityType& type) noexcept
{
    // The type is written whatever the key is, so a false answer leaves Extractor in it. Callers
    // must go by the returned value.
    type = key == TutorialKeyV3::ProduceCameo ? EntityType::Bulwark : EntityType::Extractor;
    return key == TutorialKeyV3::BuildCameo || key == TutorialKeyV3::ProduceCameo;
}

} // namespace Duskvane
