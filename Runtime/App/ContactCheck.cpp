/*
 * Measures how far taps land from a set of board targets and logs the spread in millimetres.
 * Targets, tap counts and rings are parallel lists sharing one index. SetVisible must run first,
 * since Consume ignores events while hidden; Consume then credits each tap to its nearest target,
 * and Finish follows once all counts are full.
 */
#include "App/ContactCheck.h"

#include "Contracts/Text.h"
#include "Platform/Services/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace Duskvane::App
{

namespace
{

std::string OneDecimal(double value)
{
    return Duskvane::Fixed(value, 1);
}

} // namespace

ContactCheck::ContactCheck(const Interaction::BoardLayout& layout, Platform::SceneNode& boardRoot)
    : _targets(layout.CreateValidationTargets()), _layout(layout)
{
    _taps.assign(_targets.size(), 0);
    _errorsMm.reserve(32);
    for (size_t i = 0; i < _targets.size(); ++i)
    {
        _rings.push_back(
            std::make_unique<TutorialBeacon>(boardRoot, false, "CheckTarget" + std::to_string(i)));
    }
}

ContactCheck::~ContactCheck() = default;

void ContactCheck::SetVisible(bool visible)
{
    // Completion overrides the request, so a later call cannot bring the rings back.
    _visible = visible && !Complete;
    for (size_t i = 0; i < _targets.size(); ++i)
    {
        if (_visible && _taps[i] < TapsPerTarget)
        {
            // Ring positions are relative to the board's minimum corner, with V on the z axis: a
            // target at U 0.10 on a board starting at U -0.30 gets x 0.40.
            _rings[i]->Show({static_cast<float>(_targets[i].U - _layout.BoardMinU()), 0.0f,
                             static_cast<float>(_targets[i].V - _layout.BoardMinV())});
        }
        else
        {
            _rings[i]->Hide();
        }
    }
}

void ContactCheck::Consume(std::span<const Interaction::ContactEvent> events)
{
    if (!_visible || Complete)
    {
        return;
    }
    const Interaction::TableRect board = _layout.BoardRect();
    for (const Interaction::ContactEvent& e : events)
    {
        if (e.Type != Interaction::ContactEventType::Up ||
            e.Classification != Interaction::ContactClassification::Tap)
        {
            continue;
        }
        const Interaction::TablePoint tap = e.Position;
        if (!board.Contains(tap) || _targets.empty())
        {
            continue;
        }
        // Full targets stay in the search, so an extra tap on a finished ring is a miss instead of
        // being credited to a neighbour further away. On a tie the lower index wins.
        size_t nearest = 0;
        double best = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < _targets.size(); ++i)
        {
            const double d = std::hypot(tap.U - _targets[i].U, tap.V - _targets[i].V);
            if (d < best)
            {
                best = d;
                nearest = i;
            }
        }
        const double errorMm = best * 1000.0;
        // Distances are compared in metres before rounding. Misses raise only their own counter,
        // so the summary's errors describe accepted taps alone.
        if (best > AcceptRadiusM || _taps[nearest] >= TapsPerTarget)
        {
            ++_missed;
            Platform::Log::Info("[Check] miss nearest=" + std::to_string(nearest) +
                                " err_mm=" + OneDecimal(errorMm));
            continue;
        }
        ++_taps[nearest];
        _errorsMm.push_back(errorMm);
        Platform::Log::Info("[Check] target=" + std::to_string(nearest) +
                            " tap=" + std::to_string(_taps[nearest]) + " err_mm=" + OneDecimal(errorMm) +
                            " du_mm=" + OneDecimal((tap.U - _targets[nearest].U) * 1000.0) +
                            " dv_mm=" + OneDecimal((tap.V - _targets[nearest].V) * 1000.0));
        if (_taps[nearest] >= TapsPerTarget)
        {
            _rings[nearest]->Hide();
        }
    }
    // Tested after the whole batch, so board taps that follow the last one needed still count as
    // misses in the summary.
    if (std::all_of(_taps.begin(), _taps.end(), [](int32_t taps) { return taps >= TapsPerTarget; }))
    {
        Finish();
    }
}

void ContactCheck::Finish()
{
    Complete = true;
    std::vector<double> sorted = _errorsMm;
    std::sort(sorted.begin(), sorted.end());
    const auto n = static_cast<int64_t>(sorted.size());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The empty case must come first: with n at 0 the clamp's upper bound would be -1, below its
    // lower one.
    const auto at = [&sorted, n, nan](int64_t i)
    { return n == 0 ? nan : sorted[static_cast<size_t>(std::clamp<int64_t>(i, 0, n - 1))]; };
    const double median = at(n / 2);
    // Nearest rank, without interpolation: for 27 taps ceil(25.65) - 1 gives index 25, the second
    // largest error, while the median takes index 13.
    const double p95 = at(static_cast<int64_t>(std::ceil(0.95 * static_cast<double>(n))) - 1);
    const double max = at(n - 1);
    Platform::Log::Info("[CheckSummary] taps=" + std::to_string(n) + " missed=" + std::to_string(_missed) +
                        " median_mm=" + OneDecimal(median) + " p95_mm=" + OneDecimal(p95) +
                        " max_mm=" + OneDecimal(max) + " method=overlay");
    for (const auto& ring : _rings)
    {
        ring->Hide();
    }
}

void ContactCheck::Destroy()
{
    for (const auto& ring : _rings)
    {
        ring->Destroy();
    }
}

} // namespace Duskvane::App
