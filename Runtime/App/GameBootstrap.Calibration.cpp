// The three-point calibration of the smaller product: which fingertip samples the sampler may
// see, the markers of the accepted points, the guide toward the third point and the prompt.

#include "App/GameBootstrap.h"
#include "App/AppMath.h"
#include "Platform/Render/Primitives.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::App
{

using Interaction::CalibrationError;
using Interaction::CalibrationFeedResult;
using Interaction::CalibrationStep;
using Interaction::HandSample;
using Interaction::Vec3d;

namespace
{

// Gives the slot in the per-hand arrays for approach peaks and travel starts: 1 for the right
// hand, 0 for anything else.
int HandIndex(Interaction::Handedness hand) noexcept
{
    return hand == Interaction::Handedness::Right ? 1 : 0;
}

} // namespace

// Reads _head without a check, so a caller has to test it for null first, as both uses below do.
Vec3d GameBootstrap::HeadPosition() const
{
    return AppMath::ToVec3d(_head->Position());
}

// Turns a rejection into the line shown under the prompt, where nullopt means there is nothing to
// add. A lost track is mentioned only while no hand is visible. InvalidInput, and a value without
// a case, fall through to the general text at the end.
std::optional<std::string> GameBootstrap::CalibrationHint(CalibrationError error, bool handVisible)
{
    switch (error)
    {
    case CalibrationError::None:
        return std::nullopt;
    case CalibrationError::TrackingLost:
        if (handVisible)
        {
            return std::nullopt;
        }
        return std::string("Keep your hand in view while you hold still.");
    case CalibrationError::PointsTooClose:
        return std::string("Those points are too close together - spread them wider.");
    case CalibrationError::Degenerate:
        return std::string("Make a wide triangle: two near corners, then a point straight ahead.");
    case CalibrationError::Tilted:
        return std::string("The surface looks tilted - use a flat, level table.");
    case CalibrationError::Mirrored:
        return std::string("Start at the LEFT corner nearest you, then the RIGHT one, then straight ahead.");
    case CalibrationError::TableTooSmall:
        return std::string("Not enough room - pick corners at least 50 cm apart with space behind.");
    case CalibrationError::InvalidInput:
        break;
    }
    return std::string("That point did not work - lift your finger and try again.");
}

// Keeps a recent peak height per hand, which CalibrationFilter compares with the tip to see
// whether the finger came down. A peak of 0.90 and a tip at 0.75 make a drop of 0.15.
void GameBootstrap::NoteApproach(const HandSample& s)
{
    if (!s.Tracked)
    {
        return;
    }
    const int hand = HandIndex(s.Hand);
    const float now = Platform::Time::UnscaledTime();
    const float height = static_cast<float>(s.TipPosition.Y);
    // An equal height also renews the time. A peak older than the window gives way to the current
    // height, so the drop of a finger held still goes back to zero.
    if (height >= _approachPeakY[hand] || now - _approachPeakAt[hand] > ApproachWindowSeconds)
    {
        _approachPeakY[hand] = height;
        _approachPeakAt[hand] = now;
    }
}

// Decides what the sampler sees of one hand: the sample itself, or an untracked one in its place.
// The first point is judged by travel, head height and approach, the later ones by their height
// against point 0. It also changes state, setting _sawBelowPointZero and ending the travel
// requirement.
HandSample GameBootstrap::CalibrationFilter(const HandSample& s)
{
    if (!s.Tracked || _calibration->IsComplete())
    {
        return s;
    }
    const HandSample refused = HandSample::Untracked(s.Hand, s.TimeSeconds);
    // Once the sampler has settled on a hand, the other one reads as untracked and cannot supply a
    // point.
    if (_calibration->CalibratingHand().has_value() && *_calibration->CalibratingHand() != s.Hand)
    {
        return refused;
    }
    // A lifting finger would fail the height checks below, so it passes unfiltered and the sampler
    // can notice the lift.
    if (_calibration->AwaitingLift())
    {
        return s;
    }
    const Vec3d tip = s.TipPosition;
    if (_calibration->Step() != CalibrationStep::NearLeft)
    {
        const Vec3d p0 = _calibration->GetPoint(0);
        const double dy = tip.Y - p0.Y;
        const double h = std::sqrt((tip.X - p0.X) * (tip.X - p0.X) + (tip.Z - p0.Z) * (tip.Z - p0.Z));
        // The allowance widens with horizontal distance from point 0, so a slight slope still
        // passes. At h = 0 only LevelTableToleranceM applies; at h = 0.5 half of LevelSlopeTan is
        // added.
        const double tolerance = LevelTableToleranceM + LevelSlopeTan * h;
        if (dy < -tolerance)
        {
            // Only readings below point 0 raise the flag, since they hint that point 0 itself was
            // too high. A reading above it may just be a finger still in the air.
            _sawBelowPointZero = true;
            return refused;
        }
        if (dy > tolerance)
        {
            return refused;
        }
        return s;
    }
    const int hand = HandIndex(s.Hand);
    if (_calibrationNeedsTravel)
    {
        // The first sample of each hand only records where it started. Distance is measured from
        // there and not from the previous sample, so slow movement adds up, and either hand going
        // far enough lifts the requirement for both.
        if (!_travelStartKnown[hand])
        {
            _travelStartKnown[hand] = true;
            _travelFrom[hand] = tip;
            return refused;
        }
        if ((tip - _travelFrom[hand]).Length() < RestartTravelM)
        {
            return refused;
        }
        _calibrationNeedsTravel = false;
    }
    // Without a head node this check is skipped.
    if (_head != nullptr && HeadPosition().Y - tip.Y < MinBelowEyesM)
    {
        return refused;
    }
    // The finger must have come down onto the table, not be held still in the air.
    if (static_cast<double>(_approachPeakY[hand]) - tip.Y < ApproachDropM)
    {
        return refused;
    }
    return s;
}

void GameBootstrap::AddMarker(const Vec3d& point)
{
    Platform::SceneNode* marker =
        Platform::Primitives::Create(GetScene(), Platform::PrimitiveType::Sphere, "CalibrationPoint");
    marker->SetPosition(AppMath::ToVector3(point));
    marker->SetLocalScale({0.012f, 0.012f, 0.012f});
    _calibrationMarkers.push_back(marker);
}

// Clearing the list along with the nodes leaves no dangling pointers and makes a second call
// harmless.
void GameBootstrap::DestroyMarkers()
{
    for (Platform::SceneNode* marker : _calibrationMarkers)
    {
        GetScene().Destroy(marker);
    }
    _calibrationMarkers.clear();
}

// Runs one frame of placement: filter both hands, feed the sampler, then react to an accepted
// point, a rejection or completion before refreshing the guide and prompt. Restarting or applying
// returns at once, so the rest of the frame does not work on a finished placement.
void GameBootstrap::UpdateCalibration(const HandSample& leftIn, const HandSample& rightIn)
{
    const float now = Platform::Time::UnscaledTime();
    // 1-3.
    const bool handVisible = leftIn.Tracked || rightIn.Tracked;
    // Peaks come from the raw samples and must be noted before filtering, which reads them.
    NoteApproach(leftIn);
    NoteApproach(rightIn);
    // Cleared ahead of both filter calls, because either hand may set it.
    _sawBelowPointZero = false;
    const HandSample left = CalibrationFilter(leftIn);
    const HandSample right = CalibrationFilter(rightIn);
    // 4. A first point taken in the air makes every real touch read below it.
    if (_sawBelowPointZero)
    {
        // A negative value means the timer is not running. One frame without a low reading stops
        // it, so only an unbroken run leads to a restart.
        if (_belowPointZeroSince < 0.0)
        {
            _belowPointZeroSince = now;
        }
        else if (now - static_cast<float>(_belowPointZeroSince) > HoverPointRestartSeconds)
        {
            Platform::Log::Info("[Calibration] point 0 was above the table (hover); restarting placement");
            RestartCalibration(
                false, std::string("The first touch was in the air. Rest your fingertip ON the table."));
            return;
        }
    }
    else
    {
        _belowPointZeroSince = -1.0;
    }
    // 5. The right hand first.
    const CalibrationStep before = _calibration->Step();
    // The left sample is fed only if the right one produced no event.
    CalibrationFeedResult e = _calibration->Feed(right);
    if (e == CalibrationFeedResult::None)
    {
        e = _calibration->Feed(left);
    }
    // 6.
    const int32_t after = static_cast<int32_t>(_calibration->Step());
    // The step after feeding is one more than the index of the point just taken: step 1 means
    // point 0, step 3 means point 2.
    if (after > static_cast<int32_t>(before) && after <= 3)
    {
        const Vec3d point = _calibration->GetPoint(after - 1);
        AddMarker(point);
        Platform::Log::Info("[Calibration] point " + std::to_string(after - 1) + " accepted at " +
                            AppMath::F3(point));
    }
    // 7.
    if (e == CalibrationFeedResult::PointRejected)
    {
        const CalibrationError error = _calibration->LastRejection();
        Platform::Log::Info("[Calibration] rejected: " + Interaction::ToString(error));
        // These errors condemn the triangle as a whole, so all three points are taken again. Other
        // rejections keep the earlier points and show their hint in the prompt below.
        if (before == CalibrationStep::FarCentre &&
            (error == CalibrationError::Degenerate || error == CalibrationError::Tilted ||
             error == CalibrationError::Mirrored || error == CalibrationError::TableTooSmall))
        {
            RestartCalibration(false, CalibrationHint(error, true));
            return;
        }
    }
    // 8.
    if (_calibration->IsComplete() && _calibration->Result() != nullptr && _calibration->Result()->Success())
    {
        // ApplyCalibration clears the markers and the prompt; the guide is hidden here. Returning
        // then keeps the code below from showing the prompt again.
        _guide->Hide();
        ApplyCalibration(*_calibration->Result());
        return;
    }
    // 9.
    if (_calibration->Step() == CalibrationStep::FarCentre && _head != nullptr)
    {
        _guide->Show(_calibration->GetPoint(0), _calibration->GetPoint(1), HeadPosition(), now);
    }
    else
    {
        _guide->Hide();
    }
    // 10. The prompt is rebuilt only when something it shows changed.
    const float percentFloat = static_cast<float>(_calibration->DwellProgress()) * 100.0f;
    const int32_t percent = static_cast<int32_t>(std::nearbyint(std::clamp(percentFloat, 0.0f, 100.0f)));
    // Capped at 2 so that a completed placement still indexes PlacementNames within the three
    // points.
    const int32_t index = std::min(static_cast<int32_t>(_calibration->Step()), 2);
    // The sampler also waits for a first movement before the first point (a fingertip that was
    // resting when it came into view); telling the player then to lift and move on to the next
    // point, with no point placed, would be out of turn. The hold line stays until a point is in.
    const bool awaitingLift =
        _calibration->AwaitingLift() && _calibration->Step() != CalibrationStep::NearLeft;
    // Packs the shown state into one number. Percent is at most 100, so its part stays at or below
    // 1600 and cannot reach the lift flag at 32768. Index 1, no lift, 50% and a visible hand give
    // 65536 + 800 + 1 = 66337.
    const int32_t key = index * 65536 + (awaitingLift ? 32768 : 0) + percent * 16 + (handVisible ? 1 : 0);
    const uint8_t rejection = static_cast<uint8_t>(_calibration->LastRejection());
    if (key == _promptKey && rejection == _shownRejection)
    {
        return;
    }
    _promptKey = key;
    _shownRejection = rejection;
    const std::string title = "Place the board (" + std::to_string(index + 1) + "/3)";
    std::string body = "Rest one index fingertip on the " +
                       std::string(PlacementNames[static_cast<std::size_t>(index)]) +
                       " of your play area and hold still.";
    body += awaitingLift ? "\nNow lift your finger and move to the next point."
                         : "\nHolding: " + std::to_string(percent) + "%";
    // A current rejection takes precedence; the stored _calibrationHint appears only at the first
    // point and when there is no such line.
    if (const std::optional<std::string> hint = CalibrationHint(_calibration->LastRejection(), handVisible))
    {
        body += "\n" + *hint;
    }
    else if (index == 0 && _calibrationHint.has_value())
    {
        body += "\n" + *_calibrationHint;
    }
    if (index == 0)
    {
        body += "\nUse one hand; keep the other off the table.";
    }
    _prompt->Show(title, body);
}

} // namespace Duskvane::App
