/*
 * Keeps one touch target per simulated entity and finds which of them a table point picks. Rebuild
 * copies the entities through a projection in the simulation's index order; a ScreenProjection
 * yields image targets with a depth, another projection yields flat ones. The lookups read that
 * list as it stood at the last Rebuild, so it must be rebuilt after entities or the projection
 * change. Pick is const but ranks its hits in scratch arrays of the set, so two threads must not
 * pick from one set at once.
 */
#include "Interaction/Targeting/MarkerSet.h"

#include "Contracts/Errors.h"
#include "Contracts/ISimulationView.h"
#include "Contracts/ScenarioDef.h"
#include "Interaction/Command/BoardMappingProjection.h"
#include "Interaction/Geometry/ScreenProjection.h"
#include "Interaction/Targeting/TargetHeights.h"
#include "View/IHeightField.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Interaction
{

namespace
{

constexpr int32_t DefaultCellMm = 500;
constexpr size_t InitialTargets = 64;

// A footprint corner in whole millimetres; out-of-range products wrap like the battle's sums.
LogicalPoint Corner(const GridCell& cell, int32_t dx, int32_t dz, int32_t cellMm) noexcept
{
    // The offsets count cells: cell 3 with dx 2 and 500 mm cells gives 2500 mm. The product is
    // formed in 64 bits and then cut to 32.
    return LogicalPoint(static_cast<int32_t>(static_cast<int64_t>(cell.X + dx) * cellMm),
                        static_cast<int32_t>(static_cast<int64_t>(cell.Z + dz) * cellMm));
}

TableRect Widened(double minU, double minV, double maxU, double maxV, double margin) noexcept
{
    return {minU - margin, minV - margin, maxU + margin, maxV + margin};
}

} // namespace

// The list starts with 64 ready-made targets, so its size is only capacity and _count tells how
// many are live. The image radius starts equal to the flat one but is read separately by Rebuild.
MarkerSet::MarkerSet(double unitRadiusM, double structureMarginM)
    : UnitRadiusM(unitRadiusM), ImageUnitRadiusM(unitRadiusM), StructureMarginM(structureMarginM),
      _targets(InitialTargets)
{
}

// Destroying the mapping adapter needs the complete BoardMappingProjection type, which this file
// includes.
MarkerSet::~MarkerSet() = default;

void MarkerSet::RadiusToLogical(const BoardMapping* mapping, double radiusM, double& xMm, double& zMm)
{
    if (mapping == nullptr)
    {
        throw ArgumentNullError("mapping");
    }
    // The board's size over the logical map's, in metres per logical metre.
    xMm = radiusM / mapping->MetersPerLogicalMeterU() * 1000.0;
    // Each axis has its own scale, so a circle on the table can be an ellipse in logical space. A
    // radius of 0.02 m at 0.01 m per logical metre gives 2 logical metres, or 2000 mm.
    zMm = radiusM / mapping->MetersPerLogicalMeterV() * 1000.0;
}

void MarkerSet::RadiusToLogical(const IViewProjection* projection, double radiusM, double& xMm, double& zMm)
{
    if (projection == nullptr)
    {
        throw ArgumentNullError("projection");
    }
    xMm = radiusM / projection->MetersPerLogicalMeterU() * 1000.0;
    zMm = radiusM / projection->MetersPerLogicalMeterV() * 1000.0;
}

double MarkerSet::GroundAt(const View::IHeightField* field, double x, double z)
{
    if (field == nullptr)
    {
        return 0.0;
    }
    const double h = field->HeightAt(x, z);
    // A non-finite height counts as ground level 0, since a NaN would spread into the depth and
    // make its comparisons false.
    return std::isfinite(h) ? h : 0.0;
}

// A strict order with the lower id winning a tie, so the ranking does not depend on the order of
// the list.
bool MarkerSet::Before(double distance, int32_t id, double otherDistance, int32_t otherId) noexcept
{
    return distance < otherDistance || (distance == otherDistance && id < otherId);
}

void MarkerSet::Rebuild(const ISimulationView* sim, const std::shared_ptr<const BoardMapping>& mapping)
{
    if (sim == nullptr)
    {
        throw ArgumentNullError("sim");
    }
    if (!mapping)
    {
        throw ArgumentNullError("mapping");
    }
    // The adapter is reused while the same mapping object comes in; the check compares pointers,
    // so an equal mapping in another object makes a new adapter.
    if (!_mappingAdapter || _mappingAdapter->Mapping() != mapping)
    {
        _mappingAdapter = std::make_unique<BoardMappingProjection>(mapping);
    }
    Rebuild(sim, _mappingAdapter.get());
}

void MarkerSet::Rebuild(const ISimulationView* sim, const IViewProjection* projection)
{
    if (sim == nullptr)
    {
        throw ArgumentNullError("sim");
    }
    if (projection == nullptr)
    {
        throw ArgumentNullError("projection");
    }
    const int32_t n = std::max(0, sim->EntityCount());
    // The list never shrinks and at least doubles when it grows: from 64, 65 entities give 128
    // places and 200 give 200.
    if (_targets.size() < static_cast<size_t>(n))
    {
        _targets.resize(std::max(static_cast<size_t>(n), 2 * _targets.size()));
    }
    const auto& scenario = sim->Scenario();
    const int32_t cellMm = scenario && scenario->CellMm > 0 ? scenario->CellMm : DefaultCellMm;
    const auto* screen = dynamic_cast<const ScreenProjection*>(projection);
    // Remembered for Pick and HiddenAt, which treat image targets differently.
    _imageTargets = screen != nullptr;
    double xMm = 0.0;
    double zMm = 0.0;
    // Converted once for the whole rebuild, since the targets share one radius.
    RadiusToLogical(projection, _imageTargets ? ImageUnitRadiusM : UnitRadiusM, xMm, zMm);
    for (int32_t i = 0; i < n; ++i)
    {
        const EntityView e = sim->GetEntityByIndex(i);
        _targets[static_cast<size_t>(i)] =
            screen != nullptr ? ImageTarget(*screen, e, cellMm, xMm, zMm) : FlatTarget(*projection, e, cellMm, xMm, zMm);
    }
    // Places from n on may still hold targets of an earlier rebuild, so readers must stop at
    // _count.
    _count = n;
}

CommandTarget MarkerSet::FlatTarget(const IViewProjection& projection, const EntityView& e, int32_t cellMm,
                                    double xMm, double zMm) const
{
    const TablePoint c = projection.SimToTable(e.Position, 0.0);
    const double r = UnitRadiusM;
    // A structure without a footprint has no rectangle to show and is given a unit's circle.
    if (e.IsUnit() || e.FootprintCells <= 0)
    {
        return {e.Id, e.Side, e.Type, e.UnderConstruction, e.Position, c, false, r,
                TableRect(c.U - r, c.V - r, c.U + r, c.V + r), xMm, zMm};
    }
    const int32_t k = e.FootprintCells;
    const TablePoint a = projection.SimToTable(Corner(e.FootprintCell, 0, 0, cellMm), 0.0);
    const TablePoint b = projection.SimToTable(Corner(e.FootprintCell, k, k, cellMm), 0.0);
    // Which corner has the smaller U or V depends on the projection, hence min and max. Two
    // opposite corners bound the footprint only while its sides stay parallel to the table's axes.
    const TableRect rect = Widened(std::min(a.U, b.U), std::min(a.V, b.V), std::max(a.U, b.U), std::max(a.V, b.V),
                                   StructureMarginM);
    return {e.Id, e.Side, e.Type, e.UnderConstruction, e.Position, c, true, r, rect, xMm, zMm};
}

CommandTarget MarkerSet::ImageTarget(const ScreenProjection& projection, const EntityView& e, int32_t cellMm,
                                     double xMm, double zMm) const
{
    const bool footprint = !e.IsUnit() && e.FootprintCells > 0;
    // Stays 0 for a structure without a footprint; units are anchored at mid height and other
    // structures at half their roof height.
    double anchor = 0.0;
    if (e.IsUnit())
    {
        anchor = TargetHeights::UnitMidHeightL(e.Type);
    }
    else if (footprint)
    {
        anchor = TargetHeights::StructureRoofHeightL(e.Type) / 2.0;
    }
    const TablePoint c = projection.SimToTable(e.Position, anchor);
    const double x = e.Position.X / 1000.0;
    const double z = e.Position.Z / 1000.0;
    const View::ViewFrame& frame = projection.Frame();
    // The position is now in metres, and the ground height is added to the anchor so that a target
    // on raised ground gets the depth of its raised anchor.
    const View::ViewVec3 board = frame.LogicalToBoard(x, anchor + GroundAt(projection.Field(), x, z), z);
    const double depth = frame.VcDepth(board);
    const double r = ImageUnitRadiusM;
    if (!footprint)
    {
        return {e.Id,  e.Side, e.Type, e.UnderConstruction, e.Position, c, false, r,
                TableRect(c.U - r, c.V - r, c.U + r, c.V + r), xMm, zMm, depth, board.Y};
    }
    const int32_t k = e.FootprintCells;
    const double roof = TargetHeights::StructureRoofHeightL(e.Type);
    constexpr double inf = std::numeric_limits<double>::infinity();
    double minU = inf;
    double minV = inf;
    double maxU = -inf;
    double maxV = -inf;
    for (int i = 0; i < 8; ++i)
    {
        // Bit 0 of i picks the x side, bit 1 the z side and bit 2 floor or roof: i = 6 is x 0, z k
        // at the roof. All eight corners count because in a perspective picture the extremes can
        // come from the floor or the roof.
        const LogicalPoint corner = Corner(e.FootprintCell, (i & 1) != 0 ? k : 0, (i & 2) != 0 ? k : 0, cellMm);
        const TablePoint p = projection.SimToTable(corner, i < 4 ? 0.0 : roof);
        // With the running value as first argument, min and max pass over a NaN. If no corner gave
        // a number, the box would stay inverted and contain no point.
        minU = std::min(minU, p.U);
        minV = std::min(minV, p.V);
        maxU = std::max(maxU, p.U);
        maxV = std::max(maxV, p.V);
    }
    return {e.Id, e.Side, e.Type, e.UnderConstruction, e.Position, c, true, r,
            Widened(minU, minV, maxU, maxV, StructureMarginM), xMm, zMm, depth, board.Y};
}

// The reference is good only until the next Rebuild, which overwrites the entry or may move the
// whole list.
const CommandTarget& MarkerSet::Get(int32_t index) const
{
    if (index < 0 || index >= _count)
    {
        throw ArgumentOutOfRangeError("index");
    }
    return _targets[static_cast<size_t>(index)];
}

bool MarkerSet::TryGet(int32_t entityId, CommandTarget& target) const noexcept
{
    // The battle hands out ids in ascending order, so the list is normally sorted.
    int32_t lo = 0;
    int32_t hi = _count - 1;
    while (lo <= hi)
    {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t id = _targets[static_cast<size_t>(mid)].EntityId;
        if (id == entityId)
        {
            target = _targets[static_cast<size_t>(mid)];
            return true;
        }
        if (id < entityId)
        {
            lo = mid + 1;
        }
        else
        {
            hi = mid - 1;
        }
    }
    // Finds ids that the halving search misses in an unsorted list; an unknown id therefore costs
    // a full pass.
    for (int32_t i = 0; i < _count; ++i)
    {
        if (_targets[static_cast<size_t>(i)].EntityId == entityId)
        {
            target = _targets[static_cast<size_t>(i)];
            return true;
        }
    }
    // Clears the caller's target, so a failed lookup does not leave an earlier result in it.
    target = CommandTarget{};
    return false;
}

bool MarkerSet::HiddenAt(int32_t index, const TablePoint& p) const noexcept
{
    if (!_imageTargets || index < 0 || index >= _count)
    {
        return false;
    }
    const CommandTarget& t = _targets[static_cast<size_t>(index)];
    // Only unit circles can be hidden; structures stay pickable even behind one another.
    if (t.IsRect || !t.IsUnit())
    {
        return false;
    }
    for (int32_t j = 0; j < _count; ++j)
    {
        const CommandTarget& other = _targets[static_cast<size_t>(j)];
        // The nearer rectangle must cover both the point and the unit's centre. A unit whose
        // centre shows beside a building can thus still be picked where its circle overlaps the
        // building.
        if (j != index && other.IsRect && other.Depth < t.Depth && other.Rect.Contains(p) &&
            other.Rect.Contains(t.Center))
        {
            return true;
        }
    }
    return false;
}

TargetPick MarkerSet::Pick(const TablePoint& p, TargetFilter accept) const noexcept
{
    if (!p.IsFinite())
    {
        return {};
    }
    int32_t kept = 0;
    int32_t overlap = 0;
    int32_t excluded = 0;
    int32_t nearestExcludedId = 0;
    double nearestExcluded = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < _count; ++i)
    {
        const CommandTarget& t = _targets[static_cast<size_t>(i)];
        // A hidden target is skipped before the filter, so it counts neither as overlap nor as
        // excluded.
        if (!t.Contains(p) || HiddenAt(i, p))
        {
            continue;
        }
        // On flat targets this is the distance to the centre, also for rectangles, so a touch near
        // a structure's edge can rank a close unit first.
        const double d = _imageTargets ? t.Depth : t.DistanceTo(p);
        if (!Overlaps(accept, t.Class()))
        {
            ++excluded;
            if (d < nearestExcluded || (d == nearestExcluded && t.EntityId < nearestExcludedId))
            {
                nearestExcluded = d;
                nearestExcludedId = t.EntityId;
            }
            continue;
        }
        // Counts every accepted hit, including those that find no place among the candidates, so
        // overlap can exceed kept.
        ++overlap;
        // The insertion point, found from the back of the sorted list.
        int32_t at = kept;
        while (at > 0 &&
               Before(d, t.EntityId, _bestDistance[static_cast<size_t>(at - 1)],
                      _targets[static_cast<size_t>(_bestIndex[static_cast<size_t>(at - 1)])].EntityId))
        {
            --at;
        }
        // The list is full and this hit ranks behind all of it.
        if (at >= MaxCandidates)
        {
            continue;
        }
        // Moves entries back from the end so none is overwritten before it is copied. With four
        // places all taken and at = 1, entry 2 goes to 3 and 1 to 2, and the old last one drops
        // out.
        for (int32_t k = std::min(kept, MaxCandidates - 1); k > at; --k)
        {
            _bestIndex[static_cast<size_t>(k)] = _bestIndex[static_cast<size_t>(k - 1)];
            _bestDistance[static_cast<size_t>(k)] = _bestDistance[static_cast<size_t>(k - 1)];
        }
        _bestIndex[static_cast<size_t>(at)] = i;
        _bestDistance[static_cast<size_t>(at)] = d;
        kept = std::min(kept + 1, MaxCandidates);
    }
    // Places without a candidate keep id 0, so kept tells how many of the ids count.
    int32_t ids[MaxCandidates] = {0, 0, 0, 0};
    for (int32_t k = 0; k < kept; ++k)
    {
        ids[k] = _targets[static_cast<size_t>(_bestIndex[static_cast<size_t>(k)])].EntityId;
    }
    return {kept, overlap, excluded, nearestExcludedId, ids[0], ids[1], ids[2], ids[3]};
}

} // namespace Duskvane::Interaction
