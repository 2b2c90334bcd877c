#pragma once
// The small enumerations of the three-point calibration: the step the sampler is at, what one
// fed sample did, and the outcome of a calibration or placement.

#include <cstdint>
#include <string>

namespace Duskvane::Interaction
{

// The sampler's steps, one per accepted point.
enum class CalibrationStep : uint8_t
{
    NearLeft = 0,
    NearRight = 1,
    FarCentre = 2,
    Complete = 3,
};
std::string ToString(CalibrationStep value);

// The answer of CalibrationSampler::Feed.
enum class CalibrationFeedResult : uint8_t
{
    None = 0,
    DwellRestarted = 1,
    PointAccepted = 2,
    PointRejected = 3,
    Completed = 4,
};
std::string ToString(CalibrationFeedResult value);

// The outcome of a calibration. The solver produces all kinds but TrackingLost, which only the
// sampler sets when a dwell is broken.
enum class CalibrationError : uint8_t
{
    None = 0,
    InvalidInput = 1,
    TrackingLost = 2,
    PointsTooClose = 3,
    Degenerate = 4,
    Tilted = 5,
    Mirrored = 6,
    TableTooSmall = 7,
};
std::string ToString(CalibrationError value);

} // namespace Duskvane::Interaction
