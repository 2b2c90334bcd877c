/*
 * Turns a stream of fingertip samples from two hands into three accepted touch points and a solved
 * calibration. Feed filters each sample, keeps a sliding time window per hand and, once a full
 * window is still enough, passes its mean to Candidate, which stores the point or refuses it. A
 * hand must be armed to dwell, and each candidate disarms it until the tip has moved away from
 * that spot. The numeric value of _step doubles as the count of accepted points; after the third,
 * Feed ignores samples until Restart.
 */
#include "Interaction/Calibration/CalibrationSampler.h"

#include "Contracts/Errors.h"
#include "Interaction/Calibration/CalibrationSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Duskvane::Interaction
{

void CalibrationSampler::HandDwell::Reset() noexcept
{
    EmptyWindow();
    HasAnchor = false;
    Anchor = Vec3d::Zero;
    Armed = false;
    HasLastTime = false;
    LastTime = 0.0;
    HasLastSampleTime = false;
    LastSampleTime = 0.0;
    RadiusSum = 0.0;
    RadiusCount = 0;
    Progress = 0.0;
}

CalibrationSampler::CalibrationSampler(const Vec3d& worldUp, std::shared_ptr<CalibrationTuning> tuning,
                                       std::optional<Handedness> requiredHand)
    : _tuning(tuning ? std::move(tuning) : CalibrationTuning::CreateDefault()), _requiredHand(requiredHand)
{
    const Vec3d up = worldUp.Normalized();
    if (!worldUp.IsFinite() || up == Vec3d::Zero)
    {
        throw ArgumentError("world up must be a finite non-zero vector", "worldUp");
    }
    _worldUp = up;
    // The rings are allocated once here; feeding reuses them.
    for (HandDwell& dwell : _hands)
    {
        dwell.Times.assign(WindowCapacity, 0.0);
        dwell.Positions.assign(WindowCapacity, Vec3d::Zero);
        dwell.Radii.assign(WindowCapacity, 0.0);
    }
    Restart();
}

// Begins a new attempt with both hands' clocks forgotten, so samples may start again from an
// earlier time. The counts of rejected samples, dwell restarts and rejections are not reset here
// and run on across attempts.
void CalibrationSampler::Restart()
{
    _step = CalibrationStep::NearLeft;
    _calibratingHand.reset();
    _lastRejection = CalibrationError::None;
    _lastRejectedSolve.reset();
    _result.reset();
    _points.fill(Vec3d::Zero);
    _pointRadius.fill(std::numeric_limits<double>::quiet_NaN());
    for (HandDwell& dwell : _hands)
    {
        dwell.Reset();
    }
}

CalibrationFeedResult CalibrationSampler::Feed(const HandSample& sample)
{
    if (IsComplete() || !IsDefined(sample.Hand))
    {
        return CalibrationFeedResult::None;
    }
    HandDwell& d = _hands[static_cast<std::size_t>(sample.Hand)];
    const double t = sample.TimeSeconds;
    // Times must be finite and strictly increase per hand, so a repeated timestamp is dropped.
    // Each hand has its own clock, and samples of the two hands may share a time.
    if (!std::isfinite(t) || (d.HasLastSampleTime && !(t > d.LastSampleTime)))
    {
        ++_rejectedSampleCount;
        return CalibrationFeedResult::None;
    }
    d.HasLastSampleTime = true;
    d.LastSampleTime = t;

    // Both hands' radii feed the statistics, also the hand that may not calibrate: the solve
    // takes the other hand's mean radius as its contact estimate.
    const bool usable = sample.IsUsable();
    if (usable && CalibrationTuning::IsPlausibleTipRadius(sample.TipRadius))
    {
        d.RadiusSum += sample.TipRadius;
        ++d.RadiusCount;
    }

    if (_requiredHand.has_value() && *_requiredHand != sample.Hand)
    {
        return CalibrationFeedResult::None;
    }
    // Until a point is accepted, either permitted hand may dwell; from then on only the hand that
    // made it counts.
    if (_calibratingHand.has_value() && *_calibratingHand != sample.Hand)
    {
        return CalibrationFeedResult::None;
    }

    if (!usable)
    {
        d.HasLastTime = true;
        d.LastTime = t;
        d.Progress = 0.0;
        // With no dwell under way there is nothing to break, so a run of unusable samples reports
        // and counts one restart, not one per sample.
        if (d.Count == 0)
        {
            return CalibrationFeedResult::None;
        }
        d.EmptyWindow();
        _lastRejection = CalibrationError::TrackingLost;
        ++_dwellRestartCount;
        return CalibrationFeedResult::DwellRestarted;
    }

    const Vec3d& p = sample.TipPosition;
    if (!d.HasAnchor)
    {
        d.HasAnchor = true;
        d.Anchor = p;
        d.Armed = !_tuning->RequireInitialMovement;
    }

    CalibrationFeedResult answer = CalibrationFeedResult::None;
    if (d.Armed)
    {
        // A late sample breaks the dwell but is itself usable, so it goes on to become the first
        // one of the new window.
        if (d.Count > 0 && t - d.LastTime > _tuning->DwellMaxSampleGapS)
        {
            d.EmptyWindow();
            d.Progress = 0.0;
            _lastRejection = CalibrationError::TrackingLost;
            ++_dwellRestartCount;
            answer = CalibrationFeedResult::DwellRestarted;
        }
    }
    else
    {
        d.HasLastTime = true;
        d.LastTime = t;
        d.Progress = 0.0;
        // Distance is taken from the anchor, not from the previous sample, so slow movement adds
        // up. The sample that reaches the limit arms the hand and also opens its window.
        if (Vec3d::Distance(p, d.Anchor) < _tuning->LiftRearmDistanceM)
        {
            return CalibrationFeedResult::None;
        }
        d.EmptyWindow();
        d.Armed = true;
    }

    d.HasLastTime = true;
    d.LastTime = t;
    Append(d, t, p,
           CalibrationTuning::IsPlausibleTipRadius(sample.TipRadius) ? sample.TipRadius : std::nan(""));

    const double window = _tuning->DwellWindowS;
    // Drops the oldest sample only while the next one still covers the window. With a 0.5 s window
    // and samples at 0.0, 0.2, 0.4, 0.6 and 0.8 s, the last one removes 0.0 but keeps 0.2, since
    // 0.4 to 0.8 would be too short.
    while (d.Count >= 2 && t - d.Times[d.At(1)] >= window - TimeEpsilon)
    {
        d.Start = d.At(1);
        --d.Count;
    }

    d.Progress = std::min(1.0, TrailingStillSeconds(d) / window);

    if (t - d.Times[d.At(0)] < window - TimeEpsilon)
    {
        return answer;
    }
    const WindowFit fit = Evaluate(d);
    // Written as a negated "within limits" so that a NaN speed or spread is refused. The window is
    // kept on refusal and slides on, so the dwell can succeed once the unsteady samples have left
    // it.
    if (!(fit.Speed < _tuning->DwellMaxSpeedMps && fit.Spread <= _tuning->DwellMaxSpreadM))
    {
        return answer;
    }
    return Candidate(sample.Hand, fit.Mean, fit.MeanRadius);
}

void CalibrationSampler::Append(HandDwell& dwell, double time, const Vec3d& position, double radius) noexcept
{
    if (dwell.Count == WindowCapacity)
    {
        dwell.Start = dwell.At(1);
        --dwell.Count;
    }
    const int32_t slot = dwell.At(dwell.Count);
    dwell.Times[slot] = time;
    dwell.Positions[slot] = position;
    dwell.Radii[slot] = radius;
    ++dwell.Count;
}

// Walks back from the newest sample while each older one lies within the spread limit of the mean
// of those already walked, and returns the time covered. With a 5 mm limit and positions 0, 2, 1
// and 9 mm, newest first, the distances are 2, 0 and 8 mm, so three samples count. A single sample
// gives 0.
double CalibrationSampler::TrailingStillSeconds(const HandDwell& dwell) const noexcept
{
    if (dwell.Count == 0)
    {
        return 0.0;
    }
    const int32_t newest = dwell.Count - 1;
    Vec3d sum = dwell.Positions[dwell.At(newest)];
    int32_t walked = 1;
    int32_t oldestKept = newest;
    for (int32_t i = newest - 1; i >= 0; --i)
    {
        const Vec3d& p = dwell.Positions[dwell.At(i)];
        if (Vec3d::Distance(p, sum / walked) > _tuning->DwellMaxSpreadM)
        {
            break;
        }
        sum = sum + p;
        ++walked;
        oldestKept = i;
    }
    return dwell.Times[dwell.At(newest)] - dwell.Times[dwell.At(oldestKept)];
}

CalibrationSampler::WindowFit CalibrationSampler::Evaluate(const HandDwell& dwell) noexcept
{
    WindowFit fit;
    Vec3d positionSum;
    double timeSum = 0.0;
    double radiusSum = 0.0;
    int32_t radiusCount = 0;
    for (int32_t i = 0; i < dwell.Count; ++i)
    {
        const int32_t slot = dwell.At(i);
        positionSum = positionSum + dwell.Positions[slot];
        timeSum += dwell.Times[slot];
        if (!std::isnan(dwell.Radii[slot]))
        {
            radiusSum += dwell.Radii[slot];
            ++radiusCount;
        }
    }
    fit.Mean = positionSum / dwell.Count;
    fit.MeanRadius = radiusCount > 0 ? radiusSum / radiusCount : std::nan("");
    const double meanTime = timeSum / dwell.Count;

    // Least-squares velocity of the held positions over their times.
    double s = 0.0;
    // The slope is sum(offset * dt) / sum(dt * dt): positions 0, 1, 2 mm at 0, 0.1, 0.2 s give 0.2
    // / 0.02 = 10 mm/s. Movement out and back can cancel in it, which is why the spread is
    // measured as well.
    Vec3d weighted;
    for (int32_t i = 0; i < dwell.Count; ++i)
    {
        const int32_t slot = dwell.At(i);
        const Vec3d offset = dwell.Positions[slot] - fit.Mean;
        fit.Spread = std::max(fit.Spread, offset.Length());
        const double dt = dwell.Times[slot] - meanTime;
        s += dt * dt;
        weighted = weighted + offset * dt;
    }
    // Without any spread in time no velocity exists; infinity makes the speed test fail.
    fit.Speed = s == 0.0 ? std::numeric_limits<double>::infinity() : (weighted / s).Length();
    return fit;
}

CalibrationFeedResult CalibrationSampler::Candidate(Handedness hand, const Vec3d& mean, double windowRadius)
{
    const int32_t index = static_cast<int32_t>(_step);
    CalibrationError error = CalibrationError::None;
    std::shared_ptr<CalibrationResult> solve;

    // The distance test keeps the full separation even where the solver would accept the
    // compact one.
    for (int32_t i = 0; i < index; ++i)
    {
        if (Vec3d::Distance(mean, _points[i]) < _tuning->MinPointSeparationM)
        {
            error = CalibrationError::PointsTooClose;
            break;
        }
    }

    if (_step == CalibrationStep::FarCentre && error == CalibrationError::None)
    {
        // Averages the known radii of the three dwells: 7 mm, NaN and 9 mm give 8 mm. The other
        // hand's mean instead covers all its plausible samples since Restart.
        double radiusSum = 0.0;
        int32_t radiusCount = 0;
        for (const double radius : {_pointRadius[0], _pointRadius[1], windowRadius})
        {
            if (!std::isnan(radius))
            {
                radiusSum += radius;
                ++radiusCount;
            }
        }
        const double radius = radiusCount > 0 ? radiusSum / radiusCount : std::nan("");
        const HandDwell& other = _hands[static_cast<std::size_t>(Other(hand))];
        const double otherRadius = other.RadiusCount > 0 ? other.RadiusSum / other.RadiusCount : std::nan("");
        solve = CalibrationSolver::Solve(_points[0], _points[1], mean, _worldUp, hand, radius, otherRadius,
                                         _tuning.get());
        error = solve->Error;
    }

    // The fingertip has to move away from this point before another dwell can begin.
    HandDwell& d = _hands[static_cast<std::size_t>(hand)];
    // Done before the outcome is acted on, so a finger resting on a refused spot does not raise
    // the same rejection again and again.
    d.HasAnchor = true;
    d.Anchor = mean;
    d.Armed = false;
    d.EmptyWindow();
    d.Progress = 0.0;

    if (error != CalibrationError::None)
    {
        // Null when the distance test refused the point, as no solve ran. The step and earlier
        // points stay, so only this point has to be touched again.
        _lastRejectedSolve = solve;
        _lastRejection = error;
        ++_rejectionCount;
        return CalibrationFeedResult::PointRejected;
    }

    _points[index] = mean;
    _pointRadius[index] = windowRadius;
    _lastRejection = CalibrationError::None;
    _step = static_cast<CalibrationStep>(index + 1);
    _calibratingHand = hand;
    if (_step == CalibrationStep::Complete)
    {
        // Never null here: this step is reached only from FarCentre, after a solve without error.
        _result = solve;
        return CalibrationFeedResult::Completed;
    }
    return CalibrationFeedResult::PointAccepted;
}

const CalibrationSampler::HandDwell* CalibrationSampler::ChosenHand() const noexcept
{
    if (_calibratingHand.has_value())
    {
        return &_hands[static_cast<std::size_t>(*_calibratingHand)];
    }
    if (_requiredHand.has_value())
    {
        return IsDefined(*_requiredHand) ? &_hands[static_cast<std::size_t>(*_requiredHand)] : nullptr;
    }
    return nullptr;
}

double CalibrationSampler::DwellProgress() const noexcept
{
    if (IsComplete())
    {
        return 0.0;
    }
    if (_calibratingHand.has_value() || _requiredHand.has_value())
    {
        const HandDwell* chosen = ChosenHand();
        return chosen != nullptr ? chosen->Progress : 0.0;
    }
    return std::max(_hands[0].Progress, _hands[1].Progress);
}

// With no hand chosen, one armed hand is enough to end the wait. A hand starts unarmed, so this is
// true before the first sample.
bool CalibrationSampler::AwaitingLift() const noexcept
{
    if (IsComplete())
    {
        return false;
    }
    if (_calibratingHand.has_value() || _requiredHand.has_value())
    {
        const HandDwell* chosen = ChosenHand();
        return chosen != nullptr ? !chosen->Armed : true;
    }
    return !_hands[0].Armed && !_hands[1].Armed;
}

Vec3d CalibrationSampler::GetPoint(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(_step))
    {
        throw ArgumentOutOfRangeError("index", "point not collected yet");
    }
    return _points[static_cast<std::size_t>(index)];
}

} // namespace Duskvane::Interaction
