// What the player's hands are doing, stored for the frame to draw.

#include "Presentation/BoardPresenter.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

// Stores the selection, order candidates, build preview, lasso and fingertip cursor as plain
// fields, overwritten by each setter call. The id lists keep the first occurrence of each id in
// input order, so 5, 3, 5 becomes 5, 3, and lookups scan them linearly. The lasso is held in
// logical points, cut to a fixed capacity, and projected onto the board only when CopyLassoToBoard
// is called.
void BoardPresenter::CopyIds(std::span<const int32_t> ids, std::vector<int32_t>& set)
{
    set.clear();
    for (int32_t id : ids)
    {
        if (std::find(set.begin(), set.end(), id) == set.end())
        {
            set.push_back(id);
        }
    }
}

void BoardPresenter::SetSelection(std::span<const int32_t> ids)
{
    CopyIds(ids, _selected);
}

void BoardPresenter::SetCandidates(std::span<const int32_t> ids)
{
    CopyIds(ids, _candidates);
}

bool BoardPresenter::Selected(int32_t id) const noexcept
{
    return std::find(_selected.begin(), _selected.end(), id) != _selected.end();
}

bool BoardPresenter::Candidate(int32_t id) const noexcept
{
    return std::find(_candidates.begin(), _candidates.end(), id) != _candidates.end();
}

void BoardPresenter::SetBuildPreview(bool active, EntityType type, GridCell cell, bool valid)
{
    _buildActive = active;
    _buildType = type;
    _buildCell = cell;
    _buildValid = valid;
}

void BoardPresenter::SetLasso(std::span<const LogicalPoint> polygon)
{
    // Clearing the count first means an empty polygon removes the previous lasso; the old points
    // stay in the array but are no longer counted.
    _lassoCount = 0;
    const auto n = static_cast<int64_t>(polygon.size());
    if (n == 0)
    {
        return;
    }
    if (n <= MaxLassoPoints)
    {
        std::copy(polygon.begin(), polygon.end(), _lasso.begin());
        _lassoCount = static_cast<int32_t>(n);
        return;
    }
    // Evenly resampled, in 64-bit arithmetic so that a huge polygon cannot overflow the index.
    for (int64_t i = 0; i < MaxLassoPoints; ++i)
    {
        // A polygon of twice the capacity yields points 0, 2, 4 and so on. The index stays below n
        // because i is below MaxLassoPoints.
        _lasso[static_cast<size_t>(i)] = polygon[static_cast<size_t>(i * n / MaxLassoPoints)];
    }
    _lassoCount = MaxLassoPoints;
}

int32_t BoardPresenter::CopyLassoToBoard(float y)
{
    // The copy never runs past either array, whatever count it is handed.
    const int32_t count = std::clamp(_lassoCount, 0, static_cast<int32_t>(_lassoBoard.size()));
    for (int32_t i = 0; i < count; ++i)
    {
        _lassoBoard[static_cast<size_t>(i)] = GroundImageBoard(_lasso[static_cast<size_t>(i)], y);
    }
    return count;
}

void BoardPresenter::SetFingerCursor(bool visible, LogicalPoint p, float heightAboveSurfaceMeters, bool inContact)
{
    const bool contact = visible && inContact;
    // The flash starts only on the change from no contact to contact, so a resting finger does not
    // restart it. A hidden cursor counts as no contact.
    if (contact && !_cursorContact)
    {
        _cursorFlash = CursorFlashDuration;
    }
    _cursorPoint = p;
    _cursorFadeHeight = heightAboveSurfaceMeters;
    _cursorContact = contact;
    _cursorVisible = visible;
    // NaN means no usable height, so the drawn cursor takes the default, while _cursorFadeHeight
    // keeps the raw value.
    if (std::isnan(heightAboveSurfaceMeters))
    {
        _cursorHeight = DefaultCursorHeight;
    }
    else
    {
        _cursorHeight = heightAboveSurfaceMeters < 0.0f ? 0.0f : heightAboveSurfaceMeters;
    }
}

Platform::Vector3 BoardPresenter::SimToLocal(LogicalPoint p, float yMeters) const noexcept
{
    // Logical coordinates are thousandths: with _metersPerLogicalMeter at 0.5, an X of 2000
    // becomes 1.0 m.
    const float k = _metersPerLogicalMeter * 0.001f;
    return {static_cast<float>(p.X) * k, yMeters, static_cast<float>(p.Z) * k};
}

} // namespace Duskvane::Presentation
