#pragma once
// Captures a point by touch and hold for the corners of the four-corner table placement: the
// index fingertip stays within a small radius for HoldSeconds, after which the averaged point
// is committed; it then refuses to fire again until the finger has moved away for a moment.
// One per hand, fed the hand's pose once per frame on the main thread.

#include "Interaction/Contact/HandPose.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/Vec3d.h"

#include <array>
#include <cstdint>
#include <string>

namespace Duskvane::Interaction
{

enum class PlacementDwellEvent : uint8_t
{
    None = 0,
    Started = 1,
    Holding = 2,
    Committed = 3,
    Cancelled = 4,
};

// The member's name, or the decimal value for anything else.
std::string ToString(PlacementDwellEvent value);

class PlacementDwell
{
public:
    static constexpr double HoldSeconds = 0.7;
    static constexpr double RearmSeconds = 0.12;
    // The surface dwell's heights and distances.
    static constexpr double LiftM = 0.045;
    static constexpr double NearSurfaceM = 0.02;
    static constexpr double BelowSurfaceM = 0.012;
    static constexpr double MoveAwayM = 0.08;
    static constexpr double StabilityM = 0.015;
    static constexpr double MaxSampleGapS = 0.15;
    // The free-space dwell's distances.
    static constexpr double PointStabilityM = 0.025;
    static constexpr double PointRearmM = 0.04;
    static constexpr int32_t RingCapacity = 32;

    // --- Construction -----------------------------------------------------------------------
    // ArgumentOutOfRangeError naming "hand" for a hand other than Left or Right.
    explicit PlacementDwell(Handedness hand);

    // Unarmed, not holding, no start point, capture or previous sample; Point keeps its value
    // but is no longer meaningful.
    void Reset() noexcept;

    // --- Samples ----------------------------------------------------------------------------
    // A palm-usable pose, fingers not pinched (pinch distance above 0.025 m) and the
    // index finger not curled (tip at least 0.035 m from its knuckle).
    static bool PointUsable(const HandPose& pose) noexcept;

    // For this hand: Reset, then arms at once with the pose's tip point as the start point when
    // PointUsable accepts the pose, so that the hand's first touch counts without moving away
    // first. False (and nothing changed) for the other hand; false and reset when unusable.
    bool ArmPointAfterEntry(const HandPose& pose) noexcept;

    // The free-space dwell. An unusable or blocked pose, or a time not later than the previous
    // sample or more than MaxSampleGapS after it, forgets everything (Cancelled when a hold
    // ran). Armed: a hold starts (Started), restarts when the tip drifts beyond
    // PointStabilityM, and commits after HoldSeconds (Committed) with the mean of the ring's
    // points of the last MaxSampleGapS. Unarmed: it re-arms once the tip has been PointRearmM
    // away from the last capture (or the start point) for RearmSeconds.
    PlacementDwellEvent FeedPoint(const HandPose& pose, bool blocked) noexcept;

    // The surface dwell against a known table height: holds at the tip's point on the surface
    // while the tip is near it, re-arming after a lift or a move away.
    PlacementDwellEvent Feed(const HandPose& pose, double surfaceY, bool blocked) noexcept;

    // --- State ------------------------------------------------------------------------------
    bool Armed() const noexcept { return _armed; }
    bool IsHolding() const noexcept { return _holdSince >= 0.0; }
    // 0..1 of HoldSeconds held so far; 1 after a commit.
    double Progress() const noexcept { return _progress; }
    // The anchor of the current hold; after a commit the committed point.
    const Vec3d& Point() const noexcept { return _point; }

private:
    // The index tip lowered by its radius (a plausible one, else the default).
    static Vec3d TipPoint(const HandPose& pose) noexcept;
    bool IsGap(double t) const noexcept;
    // The reset of a lost or late sample; true when a hold was running.
    bool Forget(double t) noexcept;
    void RunAwayTimer(double now) noexcept;
    void SamplePoint(const Vec3d& p, double t) noexcept;

    Handedness _hand;
    bool _hasTime = false;
    double _lastTime = 0.0;
    bool _hasCapture = false;
    Vec3d _lastCapture;
    bool _hasStart = false;
    Vec3d _startPoint;
    double _awaySince = -1.0; // -1 while not counting
    double _holdSince = -1.0; // -1 while not holding
    std::array<Vec3d, RingCapacity> _pointSamples{};
    std::array<double, RingCapacity> _pointTimes{};
    int32_t _sampleCount = 0;
    int32_t _sampleNext = 0;
    bool _armed = false;
    double _progress = 0.0;
    Vec3d _point;
};

} // namespace Duskvane::Interaction
