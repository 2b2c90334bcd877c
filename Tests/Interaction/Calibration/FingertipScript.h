#pragma once
// A scripted fingertip for the calibration sampler: rests, moves and pauses of one hand at a
// fixed sample rate, with optional seeded jitter, fed sample by sample while the answers are
// tallied.

#include "Interaction/Calibration/CalibrationSampler.h"

#include <cstdint>
#include <random>
#include <vector>

namespace Duskvane::Interaction::Testing
{

class FingertipScript
{
public:
    FingertipScript(CalibrationSampler& sampler, Handedness hand, double rateHz = 72.0, double noiseM = 0.0,
                    uint32_t seed = 7)
        : _sampler(sampler), _hand(hand), _step(1.0 / rateHz), _noise(0.0, noiseM > 0.0 ? noiseM : 1.0),
          _noisy(noiseM > 0.0), _random(seed)
    {
    }

    // Holds the tip at p for the given seconds.
    void Rest(const Vec3d& p, double seconds) { Move(p, p, seconds); }

    // Moves the tip in a straight line at constant speed.
    void Move(const Vec3d& from, const Vec3d& to, double seconds)
    {
        const int count = static_cast<int>(seconds / _step + 0.5);
        for (int i = 0; i < count; ++i)
        {
            Feed(Vec3d::Lerp(from, to, count > 1 ? static_cast<double>(i) / (count - 1) : 1.0));
        }
        _at = to;
    }

    // One sample at the current time, then the clock moves one step on.
    CalibrationFeedResult Feed(const Vec3d& p)
    {
        Vec3d tip = p;
        if (_noisy)
        {
            tip = tip + Vec3d(_noise(_random), _noise(_random), _noise(_random));
        }
        return Record(_sampler.Feed(HandSample(true, _time, tip, Radius, _hand)));
    }

    // An untracked sample at the current time.
    CalibrationFeedResult Lose() { return Record(_sampler.Feed(HandSample::Untracked(_hand, _time))); }

    // No samples for the given seconds.
    void Pause(double seconds) { _time += seconds; }

    double Time() const noexcept { return _time; }
    void SetTime(double time) noexcept { _time = time; }
    const Vec3d& At() const noexcept { return _at; }
    const std::vector<CalibrationFeedResult>& Answers() const noexcept { return _answers; }
    int CountOf(CalibrationFeedResult answer) const
    {
        int count = 0;
        for (const CalibrationFeedResult a : _answers)
        {
            count += a == answer ? 1 : 0;
        }
        return count;
    }

    double Radius = 0.008;

private:
    CalibrationFeedResult Record(CalibrationFeedResult answer)
    {
        _answers.push_back(answer);
        _time += _step;
        return answer;
    }

    CalibrationSampler& _sampler;
    Handedness _hand;
    double _step;
    std::normal_distribution<double> _noise;
    bool _noisy;
    std::mt19937 _random;
    double _time = 10.0;
    Vec3d _at;
    std::vector<CalibrationFeedResult> _answers;
};

} // namespace Duskvane::Interaction::Testing
