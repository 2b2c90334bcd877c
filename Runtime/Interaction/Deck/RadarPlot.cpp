/*
 * Builds the contents of a radar picture as map fractions: marks, the visible rectangle and pings.
 * A map must be set first, through SetMap or SetScenario, because marks and pings are refused
 * without one and a new map discards what was stored. Gather then rebuilds the mark list from the
 * static marks and the battle's entities. Ping records an event in map metres, and Advance drops
 * old events and rebuilds the list of visible rings that GetPing reads.
 */
#include "Interaction/Deck/RadarPlot.h"

#include "Contracts/ISimulationView.h"
#include "Contracts/ScenarioDef.h"
#include "Interaction/Deck/RadarMath.h"
#include "View/MapViewport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Interaction
{

namespace
{

// Stands for "not yet": subtracting it from a finite time gives infinity, which passes any minimum
// interval, and a clock holding it is recognised as not started.
constexpr double NegInf = -std::numeric_limits<double>::infinity();
constexpr double DefaultCellM = 0.5;
// A live ping is kept for the merge rule past its visible life.
constexpr double PingKeepS = std::max(RadarMath::PingDurationS, RadarPlot::RepeatS);

} // namespace

// The mark buffer never gets smaller than the static table, so Gather can copy all static marks
// without checking for room.
RadarPlot::RadarPlot(int32_t capacity)
    : _marks(static_cast<size_t>(std::max(StaticCapacity, capacity))), _now(NegInf)
{
    _lastPing.fill(NegInf);
}

void RadarPlot::SetMap(double widthM, double depthM) noexcept
{
    if (widthM > 0.0 && depthM > 0.0 && !std::isinf(widthM) && !std::isinf(depthM))
    {
        _mapWidthM = widthM;
        _mapDepthM = depthM;
    }
    else
    {
        _mapWidthM = 0.0;
        _mapDepthM = 0.0;
    }
    // Everything stored belongs to the old map size, so it is cleared even when the new size is
    // the same or invalid. Static marks added by hand must be added again afterwards.
    _dropped = 0;
    ClearViewRect();
    _staticCount = 0;
    _markCount = 0;
    _pingCount = 0;
    _livePings = 0;
    _lastPing.fill(NegInf);
}

void RadarPlot::SetScenario(const ScenarioDef* scenario) noexcept
{
    if (scenario == nullptr)
    {
        SetMap(0.0, 0.0);
        return;
    }
    SetMap(scenario->WidthMm() / 1000.0, scenario->DepthMm() / 1000.0);
    if (!HasMap())
    {
        return;
    }
    const double cell = scenario->CellMm / 1000.0;
    if (scenario->Deposits)
    {
        // The centre of the 2 x 2 cells whose lower corner is the deposit cell.
        for (const GridCell& deposit : *scenario->Deposits)
        {
            // With 0.5 m cells, deposit X = 10 gives a centre at 5.5 and a size of 1, covering 5
            // to 6. Deposits are added first, so while the table has room a deposit's static index
            // equals its position in the scenario's list.
            AddStatic(RadarMarkKind::AlloyField, (deposit.X + 1) * cell, (deposit.Z + 1) * cell, RadarTeam::Neutral,
                      2.0 * cell);
        }
    }
    const LogicalPoint relay = scenario->Relay;
    // A relay at exactly (0, 0) counts as absent; one outside the map is skipped.
    if (!(relay.X == 0 && relay.Z == 0) && relay.X >= 0 && relay.Z >= 0 && relay.X <= scenario->WidthMm() &&
        relay.Z <= scenario->DepthMm())
    {
        AddStatic(RadarMarkKind::Uplink, relay.X / 1000.0, relay.Z / 1000.0, RadarTeam::Neutral,
                  2.0 * scenario->RelayRadiusMm / 1000.0);
    }
}

// Returns the index that SetStaticTeam and GetStatic take, or -1 when nothing was added. The mark
// reaches GetMark only with the next Gather. A position beyond the map's edge is accepted as it
// is.
int32_t RadarPlot::AddStatic(RadarMarkKind kind, double x, double z, RadarTeam team, double sizeM) noexcept
{
    if (!HasMap() || _staticCount >= StaticCapacity || !std::isfinite(x) || !std::isfinite(z))
    {
        return -1;
    }
    const double size = std::isfinite(sizeM) && sizeM > 0.0 ? sizeM : 0.0;
    RadarMark& mark = _statics[static_cast<size_t>(_staticCount)];
    mark.U = static_cast<float>(x / _mapWidthM);
    mark.V = static_cast<float>(z / _mapDepthM);
    // One size in metres gives two fractions when the map is not square: 2 m on a 100 x 50 map is
    // 0.02 by 0.04.
    mark.SizeU = static_cast<float>(size / _mapWidthM);
    mark.SizeV = static_cast<float>(size / _mapDepthM);
    mark.Kind = kind;
    mark.Team = team;
    mark.EntityId = 0;
    return _staticCount++;
}

void RadarPlot::SetStaticTeam(int32_t index, RadarTeam team) noexcept
{
    if (index >= 0 && index < _staticCount)
    {
        // Changes the static table only; the copy read through GetMark follows at the next Gather.
        _statics[static_cast<size_t>(index)].Team = team;
    }
}

RadarMark RadarPlot::GetStatic(int32_t index) const noexcept
{
    return index >= 0 && index < _staticCount ? _statics[static_cast<size_t>(index)] : RadarMark{};
}

RadarTeam RadarPlot::TeamOf(Side side) noexcept
{
    // Any side other than Player becomes Opponent, so entity marks are never Neutral.
    return side == Side::Player ? RadarTeam::Player : RadarTeam::Opponent;
}

void RadarPlot::Gather(const ISimulationView* sim, double tickAlpha)
{
    // Static marks take the first places, so they keep their static indices in the mark list. They
    // are also all that remains when there is no battle.
    std::copy_n(_statics.begin(), _staticCount, _marks.begin());
    _markCount = _staticCount;
    _dropped = 0;
    if (sim == nullptr || !HasMap())
    {
        return;
    }
    // A tick fraction that is not finite falls back to 1, which shows entities at their current
    // position.
    const double alpha = std::isfinite(tickAlpha) ? RadarMath::Clamp(tickAlpha, 0.0, 1.0) : 1.0;
    const auto& scenario = sim->Scenario();
    const double cell = scenario ? scenario->CellMm / 1000.0 : DefaultCellM;
    const int32_t count = sim->EntityCount();
    // Structures first, so that they are the last to be dropped.
    for (const bool units : {false, true})
    {
        for (int32_t i = 0; i < count; ++i)
        {
            const EntityView e = sim->GetEntityByIndex(i);
            // Each pass takes one kind and leaves the other to the other pass, so an entity is
            // handled once.
            if (e.IsUnit() != units)
            {
                continue;
            }
            if (_markCount == Capacity())
            {
                // The loop goes on after the buffer is full, so that the count covers all entities
                // left out.
                ++_dropped;
                continue;
            }
            // Blends the last two positions in millimetres: from 1000 to 2000 at alpha 0.25 gives
            // 1250. The conversion to metres follows below. The cast makes the subtraction run in
            // floating point.
            const double x = e.PreviousPosition.X + (e.Position.X - static_cast<double>(e.PreviousPosition.X)) * alpha;
            const double z = e.PreviousPosition.Z + (e.Position.Z - static_cast<double>(e.PreviousPosition.Z)) * alpha;
            // A footprint below one cell is drawn as one cell, so a structure does not get the
            // zero extent that units have.
            const double size = units ? 0.0 : std::max(1, e.FootprintCells) * cell;
            RadarMark& mark = _marks[static_cast<size_t>(_markCount++)];
            mark.U = static_cast<float>(x / 1000.0 / _mapWidthM);
            mark.V = static_cast<float>(z / 1000.0 / _mapDepthM);
            mark.SizeU = static_cast<float>(size / _mapWidthM);
            mark.SizeV = static_cast<float>(size / _mapDepthM);
            mark.Kind = units ? RadarMarkKind::Unit : RadarMarkKind::Structure;
            mark.Team = TeamOf(e.Side);
            mark.EntityId = e.Id;
        }
    }
}

RadarMark RadarPlot::GetMark(int32_t index) const noexcept
{
    // An index outside the current list yields a default mark. Indices of entities can change with
    // each Gather.
    return index >= 0 && index < _markCount ? _marks[static_cast<size_t>(index)] : RadarMark{};
}

void RadarPlot::SetViewRect(double x0, double z0, double x1, double z1) noexcept
{
    double u0 = 0.0;
    double v0 = 0.0;
    double u1 = 0.0;
    double v1 = 0.0;
    // When no part lies on the map, the clip returns false with zero fractions, so no earlier
    // rectangle remains.
    _hasViewRect = RadarMath::ClipRectToUv(_mapWidthM, _mapDepthM, x0, z0, x1, z1, u0, v0, u1, v1);
    _viewU0 = static_cast<float>(u0);
    _viewV0 = static_cast<float>(v0);
    _viewU1 = static_cast<float>(u1);
    _viewV1 = static_cast<float>(v1);
}

void RadarPlot::SetViewRect(const View::MapViewport* viewport) noexcept
{
    if (viewport == nullptr)
    {
        ClearViewRect();
        return;
    }
    const double halfW = viewport->VisibleWidth() / 2.0;
    const double halfD = viewport->VisibleDepth() / 2.0;
    // The corners lie half the visible size from the centre: centre 10 and width 8 give 6 to 14.
    // Parts beyond the map are cut off by the other overload.
    SetViewRect(viewport->CentreX() - halfW, viewport->CentreZ() - halfD, viewport->CentreX() + halfW,
                viewport->CentreZ() + halfD);
}

void RadarPlot::ClearViewRect() noexcept
{
    _hasViewRect = false;
    _viewU0 = _viewV0 = _viewU1 = _viewV1 = 0.0f;
}

// Returns whether the ping was recorded. A refused ping changes nothing, so it neither restarts
// the interval of its kind nor prolongs the ping it repeats.
bool RadarPlot::Ping(double x, double z, RadarPingKind kind, double nowS) noexcept
{
    const auto k = static_cast<size_t>(kind);
    // The kind is checked before it is used as an index into the last-ping times. A time earlier
    // than the last ping of that kind gives a negative difference and is refused too.
    if (!HasMap() || !std::isfinite(x) || !std::isfinite(z) || x < 0.0 || z < 0.0 || x > _mapWidthM ||
        z > _mapDepthM || !std::isfinite(nowS) || k >= static_cast<size_t>(PingKinds) ||
        nowS - _lastPing[k] < MinIntervalS)
    {
        return false;
    }
    for (int32_t i = 0; i < _livePings; ++i)
    {
        const auto s = static_cast<size_t>(i);
        const double dx = _pingX[s] - x;
        const double dz = _pingZ[s] - z;
        // Only a recent ping of the same kind close by counts as a repeat. Comparing squared
        // distances avoids a square root.
        if (_pingKind[s] == kind && nowS - _pingBorn[s] < RepeatS && dx * dx + dz * dz <= MergeRadiusM * MergeRadiusM)
        {
            return false;
        }
    }
    size_t slot = 0;
    if (_livePings < PingCapacity)
    {
        slot = static_cast<size_t>(_livePings++);
    }
    else
    {
        // With all slots taken, the ping with the earliest birth time is overwritten.
        for (size_t i = 1; i < static_cast<size_t>(PingCapacity); ++i)
        {
            if (_pingBorn[i] < _pingBorn[slot])
            {
                slot = i;
            }
        }
    }
    _pingX[slot] = x;
    _pingZ[slot] = z;
    _pingBorn[slot] = nowS;
    _pingKind[slot] = kind;
    _lastPing[k] = nowS;
    // Rebuilds the visible list at once, so the ping need not wait for the next Advance. The later
    // of the two times is used, so a ping dated in the past does not turn the clock back.
    Advance(std::isfinite(_now) ? std::max(nowS, _now) : nowS);
    return true;
}

void RadarPlot::Advance(double nowS) noexcept
{
    if (!std::isfinite(nowS))
    {
        return;
    }
    _now = nowS;
    int32_t kept = 0;
    for (int32_t i = 0; i < _livePings; ++i)
    {
        const auto s = static_cast<size_t>(i);
        if (nowS - _pingBorn[s] >= PingKeepS)
        {
            continue;
        }
        // Survivors move forward within the same arrays. The target index never exceeds the source
        // index, so no unread record is overwritten and the order is kept.
        const auto d = static_cast<size_t>(kept++);
        _pingX[d] = _pingX[s];
        _pingZ[d] = _pingZ[s];
        _pingBorn[d] = _pingBorn[s];
        _pingKind[d] = _pingKind[s];
    }
    _livePings = kept;
    _pingCount = 0;
    for (int32_t i = 0; i < _livePings; ++i)
    {
        const auto s = static_cast<size_t>(i);
        // A ping dated after the given time counts as newly born instead of having a negative age.
        const double age = std::max(0.0, nowS - _pingBorn[s]);
        const double a = age / RadarMath::PingDurationS;
        if (a >= 1.0)
        {
            continue;
        }
        RadarPing& ping = _pings[static_cast<size_t>(_pingCount++)];
        // The map size is valid here, because Ping records nothing without a map and SetMap clears
        // the records.
        ping.U = static_cast<float>(_pingX[s] / _mapWidthM);
        ping.V = static_cast<float>(_pingZ[s] / _mapDepthM);
        ping.Kind = _pingKind[s];
        ping.Age01 = static_cast<float>(a);
        ping.Radius = static_cast<float>(RadarMath::PingRadius(a));
        ping.Alpha = static_cast<float>(RadarMath::PingAlpha(a));
    }
}

RadarPing RadarPlot::GetPing(int32_t index) const noexcept
{
    // Indices refer to the list built by the latest Advance and shift when earlier pings end; one
    // out of range yields a default ping with opacity 0.
    return index >= 0 && index < _pingCount ? _pings[static_cast<size_t>(index)] : RadarPing{};
}

} // namespace Duskvane::Interaction
