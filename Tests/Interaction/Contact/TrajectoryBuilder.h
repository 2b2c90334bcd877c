#pragma once
// Synthetic fingertip trajectories for the contact tests: a fingertip of one hand over a level
// table, scripted as hovers, presses, holds, drags, lifts, jitter, tracking losses, gaps and
// penetrations at a fixed sample rate, and turned into world-space samples through the table
// frame at the hand's contact level. Heights are metres above that level; the clock counts
// whole samples so that sample times carry no accumulated rounding.

#include "Interaction/Calibration/HandSample.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Contact/ContactArbiter.h"
#include "Interaction/Contact/ContactDetector.h"
#include "Interaction/Contact/ContactTuning.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/TableFrame.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Duskvane::Interaction::Testing
{

// A level table 0.75 m up, U along world X and V along world Z, with the board at
// (0.05, 0.09) of 0.6 x 0.4 m (touch region u 0.03..0.67, v -0.01..0.51) and both contact
// levels measured at 0.008 m, so that observed radii never move them.
inline std::shared_ptr<SurfaceCalibration>
MakeTableCalibration(double leftLevel = 0.008, double rightLevel = 0.008, bool measured = true)
{
    auto frame =
        std::make_shared<const TableFrame>(Vec3d(0.0, 0.75, 0.0), Vec3d::UnitX, Vec3d::UnitZ, Vec3d::UnitY);
    auto layout = std::make_shared<BoardLayout>(0.05, 0.09, 0.6, 0.4);
    return std::make_shared<SurfaceCalibration>(frame, layout, leftLevel, measured, rightLevel, measured);
}

// A tuning whose filter passes samples through unchanged (to far below a nanometre), so that
// tests can check durations and distances against the sample times themselves.
inline std::shared_ptr<ContactTuning> TransparentTuning()
{
    auto tuning = ContactTuning::CreateDefault();
    tuning->FilterMinCutoffHz = 1e12;
    tuning->FilterBeta = 0.0;
    return tuning;
}

class TrajectoryBuilder
{
public:
    TrajectoryBuilder(std::shared_ptr<SurfaceCalibration> calibration, Handedness hand, double rateHz = 100.0,
                      double startTime = 10.0)
        : _calibration(std::move(calibration)), _hand(hand), _rate(rateHz), _start(startTime)
    {
    }

    // --- Script -----------------------------------------------------------------------------
    // Puts the fingertip at (u, v, height) without a sample.
    TrajectoryBuilder& At(double u, double v, double height)
    {
        _u = u;
        _v = v;
        _h = height;
        return *this;
    }
    // Moves in a straight line to (u, v, height), one sample per tick, the last at the target;
    // a duration shorter than one tick jumps there without a sample.
    TrajectoryBuilder& To(double u, double v, double height, double seconds)
    {
        const int n = Ticks(seconds);
        const double u0 = _u;
        const double v0 = _v;
        const double h0 = _h;
        for (int k = 1; k <= n; ++k)
        {
            const double f = static_cast<double>(k) / n;
            Emit(u0 + (u - u0) * f, v0 + (v - v0) * f, h0 + (height - h0) * f);
        }
        return At(u, v, height);
    }
    // Stays where it is for the given seconds.
    TrajectoryBuilder& Hold(double seconds) { return To(_u, _v, _h, seconds); }
    // Hovers at a height: jumps there and stays.
    TrajectoryBuilder& Hover(double height, double seconds) { return At(_u, _v, height).Hold(seconds); }
    // Comes down to the height (the contact level by default) over the seconds (at once by
    // default: the next sample is there).
    TrajectoryBuilder& Press(double height = 0.0, double seconds = 0.0)
    {
        return To(_u, _v, height, seconds);
    }
    // Slides on the table by (du, dv) at the current height.
    TrajectoryBuilder& Drag(double du, double dv, double seconds)
    {
        return To(_u + du, _v + dv, _h, seconds);
    }
    // Rises to the height (at once by default).
    TrajectoryBuilder& Lift(double height = 0.03, double seconds = 0.0)
    {
        return To(_u, _v, height, seconds);
    }
    // Goes the depth below the contact level.
    TrajectoryBuilder& Penetrate(double depth, double seconds = 0.0) { return To(_u, _v, -depth, seconds); }
    // Stays put with a seeded up-and-down and sideways wobble of at most the amplitude.
    TrajectoryBuilder& Jitter(double amplitude, double seconds, uint32_t seed = 12345)
    {
        uint32_t state = seed;
        const auto next = [&state]
        {
            state = state * 1664525u + 1013904223u;
            return static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
        };
        for (int k = Ticks(seconds); k > 0; --k)
        {
            Emit(_u + amplitude * next(), _v + amplitude * next(), _h + amplitude * next());
        }
        return *this;
    }
    // Untracked samples for the seconds.
    TrajectoryBuilder& LoseTracking(double seconds)
    {
        for (int k = Ticks(seconds); k > 0; --k)
        {
            _samples.push_back(HandSample::Untracked(_hand, NextTime()));
        }
        return *this;
    }
    // No samples at all: the next sample comes the seconds after the last one.
    TrajectoryBuilder& Gap(double seconds)
    {
        _tick += Ticks(seconds) - 1;
        return *this;
    }

    // --- Results ----------------------------------------------------------------------------
    // The time the next sample will carry.
    double Now() const { return _start + static_cast<double>(_tick) / _rate; }
    double LastTime() const { return _start + static_cast<double>(_tick - 1) / _rate; }
    const std::vector<HandSample>& Samples() const { return _samples; }
    std::size_t Count() const { return _samples.size(); }

    // Tip radius put on every tracked sample.
    double Radius = 0.009;

private:
    int Ticks(double seconds) const { return static_cast<int>(std::lround(seconds * _rate)); }
    double NextTime() { return _start + static_cast<double>(_tick++) / _rate; }
    void Emit(double u, double v, double height)
    {
        const double n = _calibration->GetContactLevel(_hand) + height;
        const Vec3d world = _calibration->Frame()->FromTable(u, v, n);
        _samples.emplace_back(true, NextTime(), world, Radius, _hand);
    }

    std::shared_ptr<SurfaceCalibration> _calibration;
    Handedness _hand;
    double _rate;
    double _start;
    int64_t _tick = 0;
    double _u = 0.3;
    double _v = 0.25;
    double _h = 0.03;
    std::vector<HandSample> _samples;
};

// Feeds every sample to the detector and gathers its events.
inline std::vector<ContactEvent> FeedAll(ContactDetector& detector, const std::vector<HandSample>& samples)
{
    std::vector<ContactEvent> events;
    for (const HandSample& sample : samples)
    {
        detector.Feed(sample, &events);
    }
    return events;
}

// The events of one type, in order.
inline std::vector<ContactEvent> OfType(const std::vector<ContactEvent>& events, ContactEventType type)
{
    std::vector<ContactEvent> found;
    for (const ContactEvent& e : events)
    {
        if (e.Type == type)
        {
            found.push_back(e);
        }
    }
    return found;
}

} // namespace Duskvane::Interaction::Testing
