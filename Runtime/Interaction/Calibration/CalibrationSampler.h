#pragma once
// Turns the per-frame fingertip samples of both hands into the three calibration points
// (near-left, near-right, far centre): a point is taken when one fingertip has rested still
// for a dwell, lies far enough from the points already taken, and the fingertip must move away
// before the next dwell can begin. After the third point it runs the solver and keeps the
// result. Feeding never raises and allocates nothing but that solve.

#include "Interaction/Calibration/CalibrationEnums.h"
#include "Interaction/Calibration/CalibrationResult.h"
#include "Interaction/Calibration/CalibrationTuning.h"
#include "Interaction/Calibration/HandSample.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/Vec3d.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Duskvane::Interaction
{

class CalibrationSampler
{
public:
    static constexpr int32_t WindowCapacity = 512;
    static constexpr double TimeEpsilon = 1e-9;

    // --- Construction and restart -----------------------------------------------------------
    // Raises ArgumentError "world up must be a finite non-zero vector" naming "worldUp". A
    // missing tuning means a default one; with a required hand only that hand can calibrate.
    explicit CalibrationSampler(const Vec3d& worldUp, std::shared_ptr<CalibrationTuning> tuning = nullptr,
                                std::optional<Handedness> requiredHand = std::nullopt);

    // Back to the first point with both hands' dwells emptied; the counters keep their values.
    void Restart();

    // --- Feeding ----------------------------------------------------------------------------
    // One sample of one hand. A time that is not finite or not later than the hand's previous
    // sample is ignored and counted in RejectedSampleCount.
    CalibrationFeedResult Feed(const HandSample& sample);

    // --- State ------------------------------------------------------------------------------
    CalibrationStep Step() const noexcept { return _step; }
    bool IsComplete() const noexcept { return _step == CalibrationStep::Complete; }
    // The hand of the first accepted point; from then on only it can calibrate.
    std::optional<Handedness> CalibratingHand() const noexcept { return _calibratingHand; }
    CalibrationError LastRejection() const noexcept { return _lastRejection; }
    // The solve of the last refused third point; none after a distance refusal.
    const std::shared_ptr<CalibrationResult>& LastRejectedSolve() const noexcept
    {
        return _lastRejectedSolve;
    }
    const std::shared_ptr<CalibrationTuning>& Tuning() const noexcept { return _tuning; }
    // Points refused (too close, or by the solver).
    int32_t RejectionCount() const noexcept { return _rejectionCount; }
    // Dwells broken by lost tracking or a pause between samples.
    int32_t DwellRestartCount() const noexcept { return _dwellRestartCount; }
    // Samples ignored for a non-finite or non-increasing time.
    int32_t RejectedSampleCount() const noexcept { return _rejectedSampleCount; }
    // The solve of the third point; none before.
    const std::shared_ptr<CalibrationResult>& Result() const noexcept { return _result; }

    // 0..1 towards the current dwell of the calibrating hand, else of the required hand, else
    // the larger of both; 0 once complete.
    double DwellProgress() const noexcept;
    // The chosen hand (as for DwellProgress) must move away before it can dwell; with no hand
    // chosen, neither hand may dwell. False once complete.
    bool AwaitingLift() const noexcept;

    // A point taken so far; ArgumentOutOfRangeError "point not collected yet" naming "index"
    // for any other index.
    Vec3d GetPoint(int32_t index) const;

private:
    // One hand's dwell: a ring of recent samples and the lift-and-rearm state.
    struct HandDwell
    {
        std::vector<double> Times; // ring of WindowCapacity entries
        std::vector<Vec3d> Positions;
        std::vector<double> Radii; // plausible tip radius, else NaN
        int32_t Start = 0;
        int32_t Count = 0;
        bool HasAnchor = false;
        Vec3d Anchor;
        bool Armed = false;
        bool HasLastTime = false;
        double LastTime = 0.0; // last sample that passed the hand filters
        bool HasLastSampleTime = false;
        double LastSampleTime = 0.0; // last sample of this hand at all
        double RadiusSum = 0.0;      // plausible radii since the last restart
        int32_t RadiusCount = 0;
        double Progress = 0.0;

        void Reset() noexcept;
        void EmptyWindow() noexcept
        {
            Start = 0;
            Count = 0;
        }
        int32_t At(int32_t i) const noexcept { return (Start + i) % WindowCapacity; }
    };

    // The held window's fit.
    struct WindowFit
    {
        Vec3d Mean;
        double MeanRadius = 0.0;
        double Spread = 0.0;
        double Speed = 0.0;
    };

    const HandDwell* ChosenHand() const noexcept;
    static void Append(HandDwell& dwell, double time, const Vec3d& position, double radius) noexcept;
    double TrailingStillSeconds(const HandDwell& dwell) const noexcept;
    static WindowFit Evaluate(const HandDwell& dwell) noexcept;
    CalibrationFeedResult Candidate(Handedness hand, const Vec3d& mean, double windowRadius);

    std::array<HandDwell, 2> _hands;
    std::array<Vec3d, 3> _points;
    std::array<double, 3> _pointRadius{};
    std::shared_ptr<CalibrationTuning> _tuning;
    Vec3d _worldUp;
    std::optional<Handedness> _requiredHand;

    CalibrationStep _step = CalibrationStep::NearLeft;
    std::optional<Handedness> _calibratingHand;
    CalibrationError _lastRejection = CalibrationError::None;
    std::shared_ptr<CalibrationResult> _lastRejectedSolve;
    int32_t _rejectionCount = 0;
    int32_t _dwellRestartCount = 0;
    int32_t _rejectedSampleCount = 0;
    std::shared_ptr<CalibrationResult> _result;
};

} // namespace Duskvane::Interaction
