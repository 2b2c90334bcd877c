/*
 * Holds the table rectangles that accept touches and combines them per view. The constructor fixes
 * board and rail and throws on bad numbers; the radar, desk-map and deck setters run later and
 * turn an unusable rectangle into a cleared entry instead. Board and rail rectangles are computed
 * again at each call from the stored minimum and sizes. ActiveRegionFor and ActiveRectFor both
 * read the flags those setters leave behind, so their answers change as entries are set or
 * cleared.
 */
#include "Interaction/Geometry/BoardLayout.h"

#include "Contracts/Errors.h"
#include "Interaction/Deck/RadarMath.h"

#include <cmath>

namespace Duskvane::Interaction
{

namespace
{

bool FinitePositive(double value) noexcept
{
    // NaN fails the comparison and infinity fails isfinite, so the two tests together leave just
    // ordinary positive numbers.
    return value > 0.0 && std::isfinite(value);
}

bool FiniteNonNegative(double value) noexcept
{
    return value >= 0.0 && std::isfinite(value);
}

} // namespace

BoardLayout::BoardLayout(double boardMinU, double boardMinV, double boardSizeU, double boardSizeV,
                         double railDepthM, double railGapM, std::optional<TableRect> railRect)
    : _boardMinU(boardMinU), _boardMinV(boardMinV), _boardSizeU(boardSizeU), _boardSizeV(boardSizeV),
      _railDepthM(railDepthM), _railGapM(railGapM), _railRect(railRect)
{
    if (!std::isfinite(boardMinU) || !std::isfinite(boardMinV))
    {
        throw ArgumentError("board minimum must be finite");
    }
    if (!FinitePositive(boardSizeU) || !FinitePositive(boardSizeV))
    {
        throw ArgumentError("board size must be finite and positive");
    }
    if (!FiniteNonNegative(railDepthM) || !FiniteNonNegative(railGapM))
    {
        throw ArgumentError("rail depth and gap must be finite and non-negative");
    }
    if (railRect.has_value() && !IsUsable(*railRect))
    {
        throw ArgumentError("control rail rectangle must be finite and non-empty");
    }
}

bool BoardLayout::IsUsable(const TableRect& rect) noexcept
{
    return std::isfinite(rect.MinU) && std::isfinite(rect.MinV) && std::isfinite(rect.MaxU) &&
           std::isfinite(rect.MaxV) && rect.SizeU() > 0.0 && rect.SizeV() > 0.0;
}

TableRect BoardLayout::WindowOf(const TableRect& rect, const TableRect& window) noexcept
{
    // The union keeps the picture inside the result even when the window is smaller or lies
    // elsewhere.
    return IsUsable(window) ? TableRect::Union(rect, window) : rect;
}

TableRect BoardLayout::MapPictureRect(const TablePoint& windowCentre, double windowWidthM,
                                      double windowDepthM, double mapWidthM, double mapDepthM) noexcept
{
    const RadarFit fit = RadarMath::Fit(mapWidthM, mapDepthM, windowWidthM, windowDepthM, 0.0);
    // Written as a negated comparison so that a NaN scale is refused along with zero and negative
    // ones.
    if (!(fit.Scale > 0.0) || !windowCentre.IsFinite())
    {
        return TableRect();
    }
    const double halfU = fit.ContentWidth / 2.0;
    const double halfV = fit.ContentDepth / 2.0;
    return {windowCentre.U - halfU, windowCentre.V - halfV, windowCentre.U + halfU, windowCentre.V + halfV};
}

TableRect BoardLayout::BoardRect() const noexcept
{
    return {_boardMinU, _boardMinV, BoardMaxU(), BoardMaxV()};
}

TablePoint BoardLayout::BoardCenter() const noexcept
{
    return BoardRect().Center();
}

TableRect BoardLayout::RailRect() const noexcept
{
    if (_railRect.has_value())
    {
        return *_railRect;
    }
    // V grows away from the near edge, so the strip is found by subtracting. With the board at V
    // 0.10 and the default gap 0.01 and depth 0.07, the rail runs from 0.02 to 0.09.
    return {_boardMinU, _boardMinV - _railGapM - _railDepthM, BoardMaxU(), _boardMinV - _railGapM};
}

TableRect BoardLayout::ActiveRect() const noexcept
{
    return TableRect::Union(BoardRect(), RailRect());
}

bool BoardLayout::IsOnBoard(const TablePoint& p) const noexcept
{
    return BoardRect().Contains(p);
}

bool BoardLayout::IsOnRail(const TablePoint& p) const noexcept
{
    return RailRect().Contains(p);
}

void BoardLayout::SetRadarRect(const TableRect& rect, const TableRect& window) noexcept
{
    // The flag is settled first because both rectangles depend on it: a refused picture also drops
    // its window, and no earlier placement survives.
    _hasRadarRect = IsUsable(rect);
    _radarRect = _hasRadarRect ? rect : TableRect();
    _radarWindowRect = _hasRadarRect ? WindowOf(rect, window) : TableRect();
}

void BoardLayout::SetDeskMapRect(const TableRect& rect, const TableRect& window) noexcept
{
    _hasDeskMapRect = IsUsable(rect);
    _deskMapRect = _hasDeskMapRect ? rect : TableRect();
    _deskMapWindowRect = _hasDeskMapRect ? WindowOf(rect, window) : TableRect();
}

void BoardLayout::SetDeckRect(const TableRect& rect) noexcept
{
    _hasDeckRect = IsUsable(rect);
    _deckRect = _hasDeckRect ? rect : TableRect();
}

TableRegion BoardLayout::ActiveRegionFor(View::ViewTarget view) const
{
    const bool dive = view == View::ViewTarget::Dive;
    // DIVE starts without the board, so a touch there counts just where another accepted area
    // covers it.
    TableRegion region = dive ? TableRegion(RailRect()) : TableRegion(BoardRect()).With(RailRect());
    if (_hasDeckRect)
    {
        // Deck and radar window go in as one bounding rectangle, so a gap between them accepts
        // touches too: a deck ending at U 0.30 and a window starting at 0.35 leave no dead strip.
        region = region.With(_hasRadarRect ? TableRect::Union(_deckRect, _radarWindowRect) : _deckRect);
    }
    else if (_hasRadarRect)
    {
        region = region.With(_radarWindowRect);
    }
    if (dive && _hasDeskMapRect)
    {
        region = region.With(_deskMapWindowRect);
    }
    return region;
}

// Follows the same cases as ActiveRegionFor, and a change to one must be made in the other. Being
// a single rectangle, it also covers places the region leaves out, such as the gap between rail
// and board.
TableRect BoardLayout::ActiveRectFor(View::ViewTarget view) const noexcept
{
    TableRect bounds;
    if (view == View::ViewTarget::Dive)
    {
        bounds = RailRect();
        if (_hasRadarRect)
        {
            bounds = TableRect::Union(bounds, _radarWindowRect);
        }
        if (_hasDeskMapRect)
        {
            bounds = TableRect::Union(bounds, _deskMapWindowRect);
        }
    }
    else
    {
        bounds = ActiveRect();
        if (_hasRadarRect)
        {
            bounds = TableRect::Union(bounds, _radarWindowRect);
        }
    }
    if (_hasDeckRect)
    {
        bounds = TableRect::Union(bounds, _deckRect);
    }
    return bounds;
}

std::vector<TablePoint> BoardLayout::CreateValidationTargets() const
{
    std::vector<TablePoint> targets;
    targets.reserve(ValidationFractions.size() * ValidationFractions.size());
    for (const double fv : ValidationFractions)
    {
        for (const double fu : ValidationFractions)
        {
            // Fractions count from the board's minimum: a board starting at U 0.2 and 0.8 wide
            // gets targets at 0.28, 0.6 and 0.92.
            targets.emplace_back(_boardMinU + fu * _boardSizeU, _boardMinV + fv * _boardSizeV);
        }
    }
    return targets;
}

std::string BoardLayout::ToString() const
{
    return "BoardLayout(board " + BoardRect().ToString() + ", rail " + RailRect().ToString() + ")";
}

} // namespace Duskvane::Interaction
