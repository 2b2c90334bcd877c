/*
 * Turns tracked hand samples into a table outline that the player adjusts and confirms. Each frame
 * Update first handles lost focus and system gestures, then looks for a flat hand resting on a
 * scanned table, refreshes the pointer and panel, and feeds each hand to the pinch and
 * corner-dwell logic. Accepted points and drags go into _draft, BuildPlacement solves that outline
 * into _result, and the Confirm command hands the result to the host. One hand at a time owns a
 * pinch gesture through _activeHand, and CancelPlacementGesture is the common way out, rolling
 * back an open drag. Text, hit tests and commands all depend on _stage, and scan limits apply only
 * while _sceneBound is set.
 */
#include "Interaction/Calibration/TablePlacementFlow.h"

#include "Contracts/Text.h"
#include "Interaction/Calibration/SceneTableSurfaceGeometry.h"
#include "Interaction/Contact/AppMath.h"
#include "Platform/Services/Log.h"

#include <cmath>

namespace Duskvane::Interaction
{

namespace
{

const Vec3d Up(0.0, 1.0, 0.0);
const Vec3d Down(0.0, -1.0, 0.0);

bool Finite(const Vec3d& v) noexcept
{
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

bool Finite(const SampleVector3& v) noexcept
{
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

Vec3d V(const SampleVector3& v) noexcept
{
    return AppMath::ToVec3d(v);
}

// Hand indices are 0 for left and 1 for right, the same as in _pinches, _dwells and the panel
// calls. Other values come out as Right, so a -1 for no hand has to be ruled out before calling
// this.
Handedness HandOf(int32_t hand) noexcept
{
    return hand == 0 ? Handedness::Left : Handedness::Right;
}

const char* HandName(int32_t hand) noexcept
{
    return hand == 0 ? "Left" : "Right";
}

// The tip's radius when it is plausible, else NaN.
float PlausibleRadius(const HandPoseSample& s) noexcept
{
    // Accepts 2 mm to 20 mm. A NaN radius fails both comparisons and so also ends as unknown;
    // 0.008 passes, 0.03 does not.
    if (s.HasRadius && s.IndexTipRadius >= 0.002f && s.IndexTipRadius <= 0.02f)
    {
        return s.IndexTipRadius;
    }
    return std::numeric_limits<float>::quiet_NaN();
}

// The fingertip's contact point: the tip lowered by its radius.
Vec3d ContactPoint(const HandPoseSample& s) noexcept
{
    const float radius = PlausibleRadius(s);
    // The default radius is used here for the geometry alone. The radius later passed to the
    // solver stays NaN when the sample has no plausible one.
    const double r = std::isnan(radius) ? TablePlacementFlow::DefaultTipRadiusM : radius;
    return V(s.IndexTip) - Up * r;
}

Vec3d Level(const Vec3d& v) noexcept
{
    return {v.X, 0.0, v.Z};
}

PlacementRay RayTowards(const Vec3d& origin, const Vec3d& target)
{
    const Vec3d d = target - origin;
    // Two points closer than 1 mm (1e-6 is a squared length) give no reliable direction, so the
    // ray points straight down instead of being normalized from almost nothing.
    if (!Finite(d) || d.LengthSquared() <= 1e-6)
    {
        return {origin, Down};
    }
    return {origin, d.Normalized()};
}

} // namespace

// The panel and host are used through references and must outlive the flow. The scene tables may
// be null, which leaves manual placement. The tuning object is shared, and Update writes into it,
// so a tuning passed in changes for its other holders too.
TablePlacementFlow::TablePlacementFlow(IPlacementPanel& panel, IPlacementHost& host,
                                       IPlacementSceneTables* sceneTables, std::shared_ptr<CalibrationTuning> tuning)
    : _panel(panel), _host(host), _sceneTables(sceneTables),
      _tuning(tuning != nullptr ? std::move(tuning) : std::make_shared<CalibrationTuning>())
{
}

// --- The frame --------------------------------------------------------------------------------

void TablePlacementFlow::Update(const HandPoseSample& left, const HandPoseSample& right, double now)
{
    // 2.
    if (!_appFocused || !_headMounted)
    {
        // Cancelling before hiding rolls back a corner drag in progress, so the outline is not
        // left half moved while the headset is off or the app is in the background.
        CancelPlacementGesture();
        _panel.Hide();
        return;
    }
    // 3.
    if (left.AimSuppressed || right.AimSuppressed)
    {
        // A system gesture on either hand suspends both, since the two hands share one gesture,
        // one pointer and one panel.
        SuspendPlacementForSystemGesture();
        return;
    }
    // 4.
    _tuning->ScreenSizeOverrideInches = 0;
    // These settings are written before RefreshPlacementView solves the outline below, so the
    // solver sees them whatever the shared tuning held before.
    _tuning->V3ScreenSizes = true;
    _tuning->AllowCompactV3 = true;
    // 5.
    if (_stage < PlacementStage::Corners)
    {
        // Runs before UpdateMappedPlacement, which reads the flat reading made here. With both
        // hands resting, the right hand is observed second and its reading replaces the left one.
        ObserveFlatHand(left, 0, now);
        ObserveFlatHand(right, 1, now);
    }
    // 6-7.
    if (AllowMappedPreviewAfterUndo(left, right, now))
    {
        UpdateMappedPlacement(now);
    }
    RefreshPlacementAim(left, right, now);
    RefreshPlacementView(now);
    // 8. The right hand first; a confirmation ends the flow before the left hand.
    ProcessPlacementHand(right, 1, now);
    if (_host.IsCalibrating())
    {
        ProcessPlacementHand(left, 0, now);
    }
    // 9.
    if (_host.IsCalibrating())
    {
        // The hands may have changed the stage, outline or message, so pointer and panel are
        // refreshed in the same frame. Once the host has stopped calibrating this is skipped, as
        // it would show again the panel that Confirm has just hidden.
        RefreshPlacementAim(left, right, now);
        RefreshPlacementView(now);
    }
}

// --- Panel ------------------------------------------------------------------------------------

void TablePlacementFlow::RefreshPlacementView(double now)
{
    // Comes first because it refills _result and the draft's error, which the texts below and
    // PlacementFitMessage read.
    const bool confirmEnabled = BuildPlacement();
    const int32_t count = _draft.PointCount();
    for (int32_t i = 0; i < count && i < 4; ++i)
    {
        // Slots from count onward may still hold positions from an earlier outline. Show receives
        // the whole array together with count, which tells how many are current.
        _corners[static_cast<std::size_t>(i)] = _draft.GetCorner(i);
    }
    std::string title;
    std::string body;
    switch (_stage)
    {
    case PlacementStage::Corners:
        title = "Place corner " + std::to_string(count + 1) + " of 4";
        body = "Touch any OUTER corner of your clear tabletop with your index.\nHold still until the ring fills. "
               "No pinch or height step.\nMove to a different corner; any order is fine.";
        break;
    case PlacementStage::Adjust:
        title = "Adjust your play area";
        // During a gesture a refused outline keeps the plain instructions, so the text does not
        // change to a complaint while the player is still dragging. The reason appears after
        // release.
        if (!confirmEnabled)
        {
            body = GestureActive() ? "Pinch a numbered corner to resize; TURN LEFT / RIGHT rotates.\nRelease, then "
                                     "CONFIRM when the whole outline is clear."
                                   : PlacementFitMessage();
        }
        else if (_result != nullptr && _result->UsesCompactDeck && _result->Layout != nullptr)
        {
            // Layout sizes are in metres and shown in centimetres: a board of 0.42 by 0.30 is
            // announced as 42 x 30.
            body = "Compact map " + Duskvane::Fixed(_result->Layout->BoardSizeU() * 100.0, 0) + " x " +
                   Duskvane::Fixed(_result->Layout->BoardSizeV() * 100.0, 0) +
                   " cm, plus deck inside the outlined area.\nPinch corners to resize; TURN LEFT / RIGHT rotates.\n"
                   "A larger area is easier to read. CONFIRM when clear.";
        }
        else
        {
            body = "Pinch a numbered corner to resize; TURN LEFT / RIGHT rotates.\nRelease, then CONFIRM when the "
                   "whole outline is clear.";
        }
        break;
    case PlacementStage::Choose:
    case PlacementStage::Height:
    default:
        title = "Place your play area";
        body = _sceneTables != nullptr && !_sceneTables->Surfaces().empty()
                   ? "Rest an OPEN hand on the clear tabletop.\nHold still; a preview appears automatically.\nThen "
                     "adjust or CONFIRM."
                   : "Aim the pointer at a button.\nPinch thumb and index, then open to select.\nFIND TABLE uses "
                     "headset data; MANUAL touches any four corners.";
        break;
    }
    // A message left by a command or gesture replaces the stage's standard text and stays until
    // something clears or overwrites it.
    if (!_message.empty())
    {
        body = _message;
    }
    if (_stage == PlacementStage::Adjust && !confirmEnabled && !GestureActive())
    {
        // The reason for a refused outline outranks _message. If a turn succeeds but the outline
        // can no longer be solved, the player sees why CONFIRM is off rather than the note about
        // the turn.
        body = PlacementFitMessage();
    }
    // _aiming is set by RefreshPlacementAim, so that has to run before this method in a frame.
    _panel.SetInteractionActive(GestureActive() || _dwellHand >= 0 || _aiming);
    _panel.SetSceneBound(_sceneBound);
    // Before the corner stage, and for an outline bound to a scan, the status is the table
    // source's own, or empty without a source. An unbound outline from the corner stage on gets
    // the manual reminder.
    const std::string status = (_stage < PlacementStage::Corners || _sceneBound) && _sceneTables != nullptr
                                   ? _sceneTables->Status()
                                   : (_stage < PlacementStage::Corners || _sceneBound)
                                         ? std::string()
                                         : std::string("Manual placement. Check the clear tabletop area.");
    _shownTitle = title;
    _shownBody = body;
    _panel.Show(title, body, std::span<const Vec3d>(_corners.data(), _corners.size()), count, confirmEnabled, status);
    RenderPlacementPointer(now);
}

// True for an outline with no corners, so callers check the point count first.
bool TablePlacementFlow::CornersWithinSceneTable() const
{
    for (int32_t i = 0; i < _draft.PointCount(); ++i)
    {
        if (!WithinSceneTable(_table, _draft.GetCorner(i), OutlineSlackM))
        {
            return false;
        }
    }
    return true;
}

bool TablePlacementFlow::BuildPlacement()
{
    // Cleared before the early returns, so an outline that is incomplete or off the scan cannot
    // leave the previous result to be confirmed.
    _result.reset();
    if (_draft.PointCount() < 4)
    {
        return false;
    }
    // The scan limit is tested before the solver runs. _result is then empty and the draft has no
    // error about it, which is why PlacementFitMessage repeats this test itself.
    if (_sceneBound && !CornersWithinSceneTable())
    {
        return false;
    }
    const double radius = std::isnan(_flatRadius) ? std::nan("") : static_cast<double>(_flatRadius);
    return _draft.TryBuild(_tuning.get(), _placementHand, radius, _result);
}

// Explains the refusal from what BuildPlacement left in _result and _draft, so BuildPlacement must
// have run on the current outline. The scan limit comes first, then the too-small case with its
// own advice, then the draft's sentence, then the solver's message.
std::string TablePlacementFlow::PlacementFitMessage() const
{
    if (_sceneBound && _draft.PointCount() >= 4 && !CornersWithinSceneTable())
    {
        return "A corner is outside the scanned table. Move it inward, UNDO, or USE MY AREA to keep this outline "
               "without the scan boundary.";
    }
    if (_result != nullptr && _result->Error == CalibrationError::TableTooSmall)
    {
        return "Too small for readable controls. Enlarge the outlined clear area or UNDO the resize. Map and "
               "controls must both fit inside it.";
    }
    if (!_draft.Error().empty())
    {
        return _draft.Error();
    }
    if (_result != nullptr)
    {
        return _result->Message;
    }
    return "Adjust the four corners, then confirm.";
}

// Runs a panel button's action. The gesture is cancelled first, so an open drag is rolled back and
// the command works on the last committed outline. This also clears _pressedAction, so a caller
// that still needs it must keep a copy.
void TablePlacementFlow::PlacementCommand(PlacementAction action, double now)
{
    (void)now;
    CancelPlacementGesture();
    switch (action)
    {
    case PlacementAction::Manual:
        if (_sceneTables != nullptr)
        {
            _sceneTables->Cancel();
        }
        BeginManualPlacement();
        return;
    case PlacementAction::FindTable:
        if (_sceneTables != nullptr)
        {
            _sceneTables->BeginQuery(true);
        }
        _stage = PlacementStage::Choose;
        _draft.Reset();
        _mappedUndoNeedsMove = false;
        _message.clear();
        return;
    case PlacementAction::Undo:
    {
        if (!_draft.Undo())
        {
            _message = "Nothing to undo. START OVER resets placement.";
            return;
        }
        // A manual draft is kept at whatever corner count remains: undoing the fourth corner
        // leaves three and goes back to the corner stage. A complete outline of either kind stays
        // in adjustment.
        if (_draft.UsesSampledHeight() || _draft.PointCount() == 4)
        {
            _stage = _draft.PointCount() == 4 ? PlacementStage::Adjust : PlacementStage::Corners;
            _message.clear();
            return;
        }
        // A mapped preview is made by SetPlane and then SetRectangle, which are separate undo
        // steps. Undoing a fresh preview therefore leaves a plane without corners, which no stage
        // can continue from, so the draft is emptied and the choice starts again.
        _draft.Reset();
        _stage = PlacementStage::Choose;
        _sceneBound = false;
        _result.reset();
        ClearFlatHand();
        // Without this hold, a hand still resting on the table would bring back the preview that
        // was just undone. AllowMappedPreviewAfterUndo lifts it once a hand has moved.
        _mappedUndoNeedsMove = true;
        _mappedUndoHasAnchor = {false, false};
        _message = "Preview cleared. Move your hand, then rest it on the tabletop for a new preview, or choose MANUAL.";
        return;
    }
    case PlacementAction::StartOver:
        ResetPlacement();
        // Set after ResetPlacement, which empties _message.
        _message = "Start again: FIND TABLE or MANUAL. No corners are kept.";
        return;
    case PlacementAction::Confirm:
        // Solves again instead of relying on the result of the last refresh, because the cancelled
        // gesture above may just have restored an earlier outline.
        if (!BuildPlacement() || _result == nullptr)
        {
            _message = PlacementFitMessage();
            return;
        }
        if (_sceneTables != nullptr)
        {
            _sceneTables->Cancel();
        }
        // Hidden before the host is called, because the host may start placement over from inside
        // ConfirmPlacement, and hiding afterwards would undo what that shows.
        _panel.Hide();
        Platform::Log::Info(std::string("[Placement] confirmed mode=") + (_sceneBound ? "scene" : "manual") +
                            " hand=" + ToString(_placementHand));
        {
            // The host may start over from inside; the result outlives that.
            const std::shared_ptr<CalibrationResult> result = _result;
            _host.ConfirmPlacement(*result);
        }
        return;
    case PlacementAction::RotateLeft:
    case PlacementAction::RotateRight:
        if (_draft.PointCount() != 4)
        {
            return;
        }
        // The turn is made inside an edit so it can be taken back with CancelEdit when a corner
        // leaves the scan, without leaving an undo step. The draft counts positive degrees as
        // clockwise from above, so a left turn is negative.
        _draft.BeginEdit();
        _draft.Rotate(action == PlacementAction::RotateLeft ? -RotateStepDegrees : RotateStepDegrees);
        if (_sceneBound && !CornersWithinSceneTable())
        {
            _draft.CancelEdit();
            _message = "That turn leaves the scanned table. Make the area smaller first, or USE MY AREA if the scan "
                       "is wrong.";
            return;
        }
        _draft.CommitEdit();
        _message = "Turned 5 degrees. Check the whole outline is clear; UNDO restores the previous angle.";
        return;
    case PlacementAction::UseManualArea:
        if (_draft.PointCount() != 4 || !_sceneBound)
        {
            return;
        }
        // Only the limit is lifted; the draft is untouched. BuildPlacement, turns and corner drags
        // stop comparing against _table from here on.
        _sceneBound = false;
        _message = "Scan boundary removed; your height and corners are kept. Check ALL of this area is clear real "
                   "tabletop, then CONFIRM.";
        return;
    case PlacementAction::None:
        return;
    }
}

// Starts an empty manual draft facing where the head looks, flattened to the horizontal. Without a
// head pose, or with the head looking straight down, it faces +Z.
void TablePlacementFlow::BeginManualPlacement()
{
    Vec3d position;
    Vec3d headForward;
    Vec3d forward(0.0, 0.0, 1.0);
    if (_host.TryGetHead(position, headForward))
    {
        const Vec3d level = Level(headForward);
        forward = level.Length() < 1e-5 || !Finite(level) ? Vec3d() : level.Normalized();
    }
    // forward is either a unit vector (squared length 1) or zero, so 0.5 separates the two cases
    // without depending on rounding.
    if (forward.LengthSquared() < 0.5)
    {
        forward = Vec3d(0.0, 0.0, 1.0);
    }
    // With forward at +Z this gives +X, which matches the draft's rule that right x up points away
    // from the player.
    const Vec3d right = Vec3d::Cross(Up, forward).Normalized();
    _draft.BeginManual(right, forward);
    _manualEntryHand = -1;
    _sceneBound = false;
    _mappedUndoNeedsMove = false;
    _stage = PlacementStage::Corners;
    _message.clear();
    ClearFlatHand();
}

// --- Interruptions ----------------------------------------------------------------------------

void TablePlacementFlow::ClearFlatHand() noexcept
{
    // Minus infinity makes now - _flatAt infinite, so each recency test fails until a new reading
    // is made. In _flatSince a negative time means that the hand is not resting.
    _flatAt = -std::numeric_limits<double>::infinity();
    _flatSince = {-1.0, -1.0};
}

void TablePlacementFlow::ResetPinches() noexcept
{
    _pinches[0].Reset();
    _pinches[1].Reset();
}

// Drops gestures, pinches and flat-hand timing and hides the panel, but keeps the stage, message
// and accepted corners so that placement can continue from there.
void TablePlacementFlow::Interrupt()
{
    CancelPlacementGesture();
    _panel.Hide();
    ResetPinches();
    ClearFlatHand();
}

// Returns to the choice stage with nothing kept. The gesture is cancelled while the draft still
// exists, so an open edit is closed before the draft is emptied. The table source is cancelled
// before a new query begins.
void TablePlacementFlow::ResetPlacement()
{
    CancelPlacementGesture();
    _draft.Reset();
    _panel.Hide();
    _stage = PlacementStage::Choose;
    _sceneBound = false;
    _message.clear();
    _result.reset();
    _mappedUndoNeedsMove = false;
    _manualEntryHand = -1;
    _feedbackHand = -1;
    ClearFlatHand();
    ResetPinches();
    if (_sceneTables != nullptr)
    {
        _sceneTables->Cancel();
        _sceneTables->BeginQuery(false);
    }
}

// Ends whatever either hand is doing: the mapped hold, dwells, a drag and a pressed button. It
// does not reset the pinch recognisers or _message; callers that need this do it themselves.
// Calling it with nothing active is harmless, and Update does so each frame while unfocused.
void TablePlacementFlow::CancelPlacementGesture()
{
    ResetMappedPlacement();
    _dwellHand = -1;
    _dwells[0].Reset();
    _dwells[1].Reset();
    if (_draft.IsEditing())
    {
        // Restores the outline the drag began with, so an interrupted drag neither moves the
        // corner nor adds an undo step.
        _draft.CancelEdit();
    }
    _pendingPoint = false;
    _pressedAction = PlacementAction::None;
    _gestureNativeAim = false;
    _activeHand = -1;
    _dragCorner = -1;
    _panel.SetInteractionActive(false);
    _panel.SetPressedAction(PlacementAction::None, false);
    for (int32_t hand = 0; hand < 2; ++hand)
    {
        _panel.SetUiPointer(hand, {}, Vec3d(), false, PlacementPointerState::Idle);
        _panel.SetCursor(hand, Vec3d(), false, false);
        _panel.SetDwellProgress(hand, Vec3d(), 0.0f, false);
    }
}

void TablePlacementFlow::SuspendPlacementForSystemGesture()
{
    CancelPlacementGesture();
    ResetPinches();
    ClearFlatHand();
    // Forgetting the pointer hand removes the left hand's claim to keep the pointer, so after the
    // interruption the choice starts with the right hand again.
    _pointerHand = -1;
    _feedbackHand = -1;
    _panel.Hide();
}

// --- Rays -------------------------------------------------------------------------------------

bool TablePlacementFlow::PlacementSampleFresh(const HandPoseSample& s, double now) noexcept
{
    // The age must be finite and not negative, so a NaN time stamp or one ahead of now counts as
    // stale.
    const double age = now - s.FrameTime;
    return s.Tracked && std::isfinite(age) && age >= 0.0 && age <= FreshSeconds;
}

bool TablePlacementFlow::HasValidNativePlacementAim(const HandPoseSample& s) noexcept
{
    return s.HasAimPose && Finite(s.AimOrigin) && Finite(s.AimDirection) && V(s.AimDirection).LengthSquared() > 1e-6;
}

// A hand without an aim pose can still aim through its knuckle, if that joint is finite. A hand
// that reports an aim pose with bad values is unusable; it does not fall back to the knuckle.
bool TablePlacementFlow::HasUsablePlacementAim(const HandPoseSample& s) noexcept
{
    if (!s.Tracked || !s.HasPalmPose || s.AimSuppressed)
    {
        return false;
    }
    return s.HasAimPose ? HasValidNativePlacementAim(s) : Finite(s.IndexProximal);
}

// The ray for panel buttons: the device's aim pose if there is one, else the head-to-knuckle ray.
// Suppressed or invalid aim yields an empty ray.
PlacementRay TablePlacementFlow::PlacementUiRay(const HandPoseSample& s) const
{
    if (s.AimSuppressed || (s.HasAimPose && !HasValidNativePlacementAim(s)))
    {
        return {};
    }
    if (s.HasAimPose)
    {
        const Vec3d d = V(s.AimDirection);
        return {V(s.AimOrigin), d.Length() < 1e-5 ? Vec3d() : d.Normalized()};
    }
    return PlacementDragRay(s);
}

// The ray for the table, from the head through the fingertip. The wrist replaces the head when no
// head pose is available.
PlacementRay TablePlacementFlow::PlacementRayOf(const HandPoseSample& s) const
{
    Vec3d head;
    Vec3d forward;
    const Vec3d origin = _host.TryGetHead(head, forward) ? head : V(s.Wrist);
    return RayTowards(origin, V(s.IndexTip));
}

// Aims through the index finger's base joint, which moves much less than the tip as a pinch closes
// and opens, so the dragged corner stays steadier.
PlacementRay TablePlacementFlow::PlacementDragRay(const HandPoseSample& s) const
{
    Vec3d head;
    Vec3d forward;
    const Vec3d origin = _host.TryGetHead(head, forward) ? head : V(s.Wrist);
    return RayTowards(origin, V(s.IndexProximal));
}

// Finds the spot a hand indicates. In the corner stage it is the fingertip's contact point and the
// ray is ignored. Otherwise a plane is needed, and the spot is either the joint dropped straight
// onto it or the place where the ray meets it. On failure point is zero.
bool TablePlacementFlow::PlacementPoint(const HandPoseSample& s, const PlacementRay& rayIn, Vec3d& point) const
{
    point = Vec3d();
    if (!s.Tracked || !Finite(s.IndexTip))
    {
        return false;
    }
    if (_stage == PlacementStage::Corners)
    {
        point = ContactPoint(s);
        return true;
    }
    if (!_draft.HasPlane())
    {
        return false;
    }
    const double planeY = static_cast<float>(_draft.Origin().Y);
    const bool dragging = _dragCorner >= 0;
    const SampleVector3& jointSample = dragging ? s.IndexProximal : s.IndexTip;
    if (!Finite(jointSample))
    {
        return false;
    }
    const Vec3d joint = V(jointSample);
    // While dragging, the choice between touching and pointing stays as it was at the pinch.
    // Deciding anew each frame would make the corner jump when the finger crosses the edge of the
    // band.
    const bool direct = dragging ? _dragDirect : std::fabs(static_cast<double>(s.IndexTip.Y) - planeY) < DirectDragBandM;
    const PlacementRay ray = dragging ? PlacementDragRay(s) : rayIn;
    if (direct)
    {
        point = Vec3d(joint.X, planeY, joint.Z);
        return true;
    }
    // Written as a negation so that a NaN direction is refused as well.
    if (!(ray.Direction.Y < RaySlope))
    {
        return false;
    }
    // With the ray origin at 1.5, the plane at 0.75 and a direction Y of -0.5, t is -0.75 / -0.5 =
    // 1.5 metres along the unit ray. A negative t would mean that the plane lies behind the
    // origin.
    const double t = (planeY - ray.Origin.Y) / ray.Direction.Y;
    if (!(t > 0.0 && t <= RayReachM))
    {
        return false;
    }
    const Vec3d hit = ray.Origin + ray.Direction * t;
    if (!Finite(hit))
    {
        return false;
    }
    point = hit;
    return true;
}

// --- Pointer ----------------------------------------------------------------------------------

void TablePlacementFlow::RefreshPlacementAim(const HandPoseSample& left, const HandPoseSample& right, double now)
{
    const HandPoseSample* samples[2] = {&left, &right};
    bool usable[2] = {false, false};
    PlacementAction hit[2] = {PlacementAction::None, PlacementAction::None};
    bool blocked[2] = {false, false};
    for (int32_t h = 0; h < 2; ++h)
    {
        usable[h] = HasUsablePlacementAim(*samples[h]);
        if (usable[h])
        {
            const PlacementRay ray = PlacementUiRay(*samples[h]);
            Vec3d point;
            bool hasPoint = false;
            hit[h] = _panel.HitTest(ray, point, hasPoint);
            blocked[h] = _panel.BlocksRay(ray);
        }
    }
    // Order of claim to the single pointer: the hand in a gesture, the hand whose feedback is
    // showing, a hand on a button, a hand on the card, then the hand that had it. The right hand
    // wins ties, except that a left hand already pointing keeps the pointer.
    int32_t choice = -1;
    if (GestureActive())
    {
        // If the gesturing hand loses its aim, no hand gets the pointer; passing it to the other
        // hand could make that one seem to hold the button.
        choice = usable[_activeHand] ? _activeHand : -1;
    }
    else if (now < _feedbackUntil && _feedbackHand >= 0 && usable[_feedbackHand])
    {
        choice = _feedbackHand;
    }
    else if (hit[1] != PlacementAction::None)
    {
        choice = 1;
    }
    else if (hit[0] != PlacementAction::None)
    {
        choice = 0;
    }
    else if (blocked[1])
    {
        choice = 1;
    }
    else if (blocked[0])
    {
        choice = 0;
    }
    else if (!usable[0] && !usable[1])
    {
        choice = -1;
    }
    else if (_pointerHand == 0 && usable[0])
    {
        choice = 0;
    }
    else
    {
        choice = usable[1] ? 1 : 0;
    }
    _pointerHand = choice;
    // A sample is still needed when no hand was chosen, so the ray and origin come from the
    // gesturing hand, or else the right one. _pointerAction stays None in that case.
    const HandPoseSample& chosen = choice >= 0 ? *samples[choice] : GestureActive() ? *samples[_activeHand] : right;
    _pointerRay = PlacementUiRay(chosen);
    _pointerOrigin = chosen.HasAimPose ? V(chosen.AimOrigin) : V(chosen.IndexProximal);
    _pointerAction = choice >= 0 ? hit[choice] : PlacementAction::None;
    _pointerOnCard = choice >= 0 && _panel.BlocksRay(_pointerRay);
    _aiming = _pointerOnCard;
    _panel.SetHoveredAction(_pointerAction);
    // The button looks pressed only while the pointer is still on it, matching the release rule in
    // ProcessPlacementHand.
    _panel.SetPressedAction(_pressedAction, GestureActive() && _pointerAction == _pressedAction);
    for (int32_t h = 0; h < 2; ++h)
    {
        if (h != _pointerHand)
        {
            _panel.SetUiPointer(h, {}, Vec3d(), false, PlacementPointerState::Idle);
        }
        if (GestureActive() && h != _activeHand)
        {
            _panel.SetCursor(h, Vec3d(), false, false);
        }
    }
}

// Draws the pointer RefreshPlacementAim chose. A held button shows as pressed, or as cancelled
// once the pointer has slid off it; fresh feedback for this hand overrides the other states. The
// pointer is hidden during a drag or dwell.
void TablePlacementFlow::RenderPlacementPointer(double now)
{
    if (_pointerHand < 0)
    {
        return;
    }
    PlacementPointerState state = PlacementPointerState::Idle;
    if (GestureActive() && _pressedAction != PlacementAction::None)
    {
        state = _pointerAction == _pressedAction ? PlacementPointerState::Pressed : PlacementPointerState::Cancelled;
    }
    else if (_pointerAction != PlacementAction::None)
    {
        state = PlacementPointerState::Hover;
    }
    else if (_pointerOnCard)
    {
        state = PlacementPointerState::Blocked;
    }
    if (now < _feedbackUntil && _feedbackHand == _pointerHand)
    {
        state = _feedback;
    }
    _shownPointerState = state;
    const bool visible = _dragCorner < 0 && _dwellHand < 0;
    _panel.SetUiPointer(_pointerHand, _pointerRay, _pointerOrigin, visible, state);
}

// Shows the outcome of a press for FeedbackSeconds. RefreshPlacementAim keeps the pointer with
// this hand for that time while its aim is usable, so the feedback is not lost to the other hand.
void TablePlacementFlow::PlacementPointerFeedback(int32_t hand, bool committed, double now)
{
    _feedbackHand = hand;
    _feedback = committed ? PlacementPointerState::Committed : PlacementPointerState::Cancelled;
    _feedbackUntil = now + FeedbackSeconds;
}

// --- One hand ---------------------------------------------------------------------------------

void TablePlacementFlow::ProcessPlacementHand(const HandPoseSample& s, int32_t hand, double now)
{
    // 1.
    if (!_appFocused || !_headMounted)
    {
        CancelPlacementGesture();
        return;
    }
    if (s.AimSuppressed)
    {
        SuspendPlacementForSystemGesture();
        return;
    }
    // 2-3.
    const PlacementPinchEvent e = _pinches[static_cast<std::size_t>(hand)].Feed(AppMath::ToHandPose(s, HandOf(hand)));
    // The recogniser above has already been fed, so the waiting hand's pinch state stays current
    // although its event is ignored here.
    if (GestureActive() && _activeHand != hand)
    {
        return;
    }
    // 4-5.
    const bool nativeAim = HasValidNativePlacementAim(s);
    const PlacementRay placementRay = PlacementRayOf(s);
    const PlacementRay uiRay = PlacementUiRay(s);
    PlacementAction action = PlacementAction::None;
    bool onPanel = false;
    Vec3d panelHit;
    bool hasPanelHit = false;
    if (s.Tracked && s.HasPalmPose)
    {
        action = _panel.HitTest(uiRay, panelHit, hasPanelHit);
        // Both rays are tested because they differ: the aim may miss the card while the line from
        // head to fingertip crosses it, and such a pinch must not grab a corner behind the panel.
        onPanel = _panel.BlocksRay(uiRay) || _panel.BlocksRay(placementRay);
    }
    // 6. The corner dwell.
    if (_stage == PlacementStage::Corners)
    {
        // The hand whose pinch ended in the corner stage is held back, so that the hand that
        // pressed MANUAL does not place a corner where it happens to be.
        bool entry = _manualEntryHand == hand;
        bool blocked = false;
        if (onPanel && hasPanelHit && (V(s.IndexTip) - panelHit).Length() < NearPanelBlockM)
        {
            blocked = true;
        }
        else
        {
            const bool busy = e == PlacementPinchEvent::Pressed || e == PlacementPinchEvent::Held || GestureActive();
            const int32_t other = 1 - hand;
            // The hold ends once a fresh sample shows the wrist far enough from where the pinch
            // ended and the dwell agrees to arm. The tests stop at the first failure, so the dwell
            // is not asked before the wrist has moved.
            if (entry && !busy && _dwellHand != other && PlacementSampleFresh(s, now) && Finite(s.Wrist) &&
                (V(s.Wrist) - _manualEntryWrist).Length() >= ManualEntryMoveM &&
                _dwells[static_cast<std::size_t>(hand)].ArmPointAfterEntry(AppMath::ToHandPose(s, HandOf(hand))))
            {
                _manualEntryHand = -1;
                entry = false;
            }
            blocked = busy || entry;
        }
        ProcessPlacementDwell(s, hand, blocked, now);
        // Corners are placed by dwelling, so past this point only a new pinch or one already
        // running matters, which keeps the panel buttons working in this stage.
        if (!GestureActive() && e != PlacementPinchEvent::Pressed)
        {
            return;
        }
    }
    // 7. A change of aim source mid-gesture selects nothing.
    if (GestureActive() && _activeHand == hand)
    {
        // The aim pose and the knuckle ray point at different places. If the source changed
        // between press and release, the release could land on a button that the player never
        // aimed at.
        if (nativeAim != _gestureNativeAim || (s.HasAimPose && !nativeAim))
        {
            CancelPlacementGesture();
            _pinches[static_cast<std::size_t>(hand)].Reset();
            _message = "Pointer tracking changed. Nothing selected; open your hand and try again.";
            PlacementPointerFeedback(hand, false, now);
            return;
        }
    }
    else if (s.HasAimPose && !nativeAim)
    {
        // Resetting here keeps a pinch begun under an invalid aim from carrying on as a press when
        // the aim returns.
        _pinches[static_cast<std::size_t>(hand)].Reset();
        _panel.SetUiPointer(hand, {}, Vec3d(), false, PlacementPointerState::Idle);
        return;
    }
    // 8.
    Vec3d p;
    const bool ok = PlacementPoint(s, placementRay, p);
    // During a drag the offset puts the cursor on the corner being moved rather than on the spot
    // the hand points at.
    const Vec3d offset = _dragCorner >= 0 ? _dragOffset : Vec3d();
    _panel.SetCursor(hand, p + offset + Up * CursorLiftM, ok && s.Tracked && !onPanel,
                     _pinches[static_cast<std::size_t>(hand)].IsPressed());
    // 9.
    switch (e)
    {
    case PlacementPinchEvent::Pressed:
        // A press claims the gesture even when it hits nothing, so the other hand is ignored until
        // this one releases or is cancelled.
        _activeHand = hand;
        _gestureNativeAim = nativeAim;
        _pressedAction = action;
        _pendingPoint = false;
        _dragCorner = -1;
        _panel.SetInteractionActive(true);
        // A press on the panel does nothing to the table; the button's action waits for the
        // release.
        if (onPanel)
        {
            return;
        }
        if (_stage < PlacementStage::Corners)
        {
            if (now - _flatAt <= FlatRecentSeconds)
            {
                // Pinching ends the flat pose, so a recent reading is used. It is copied because
                // ObserveFlatHand goes on updating the flat fields until the release.
                _pressPoint = _flatPoint;
                _pressRadius = _flatRadius;
                _pressHand = _flatHand;
                _pendingPoint = true;
            }
            else
            {
                _message = "First rest an open hand flat on the table, then pinch to place. Or choose MANUAL.";
            }
        }
        else if (_stage == PlacementStage::Adjust && ok)
        {
            int32_t nearest = -1;
            // Starting from the grab radius means that a corner at that distance or beyond is not
            // taken. At equal distance the lower corner index wins.
            double best = CornerGrabM;
            for (int32_t i = 0; i < 4 && i < _draft.PointCount(); ++i)
            {
                const double d = (_draft.GetCorner(i) - p).Length();
                if (d < best)
                {
                    best = d;
                    nearest = i;
                }
            }
            if (nearest < 0)
            {
                _message = "Aim at a magenta corner and pinch to resize; CONFIRM starts the game.";
                return;
            }
            // Set before PlacementPoint is called again: that call then measures with the knuckle
            // and the drag mode fixed here, just as the Held frames will.
            _dragCorner = nearest;
            _dragDirect = std::fabs(static_cast<double>(s.IndexTip.Y) - static_cast<float>(_draft.Origin().Y)) <
                          DirectDragBandM;
            Vec3d q;
            if (!PlacementPoint(s, placementRay, q))
            {
                // The edit has not been opened yet, so clearing the corner is enough to abandon
                // the drag.
                _dragCorner = -1;
                _message = "Aim down at the corner, then pinch to resize.";
                return;
            }
            // Keeps the corner from jumping to the hand. With the corner at X 0.50 and the hand
            // pointing at 0.47 the offset is 0.03, so pointing at 0.60 later moves the corner to
            // 0.63.
            _dragOffset = _draft.GetCorner(nearest) - q;
            _draft.BeginEdit();
        }
        return;
    case PlacementPinchEvent::Held:
        // A refused move leaves the last accepted outline and the message that MovePlacementCorner
        // set; the next accepted move clears it.
        if (_dragCorner >= 0 && ok && MovePlacementCorner(_dragCorner, p + _dragOffset))
        {
            _message.clear();
        }
        return;
    case PlacementPinchEvent::Released:
    {
        // A release without a press on record, for example after a cancelled gesture, has nothing
        // to finish.
        if (_activeHand != hand)
        {
            return;
        }
        // Copied because the gesture fields are cleared below before the action runs.
        const PlacementAction pressed = _pressedAction;
        const bool pending = _pendingPoint;
        const Vec3d pressPoint = _pressPoint;
        if (_dragCorner >= 0)
        {
            // The whole drag becomes one undo step. An outline that cannot be solved is committed
            // too: the player sees the reason and can enlarge it or undo.
            _draft.CommitEdit();
            if (!BuildPlacement())
            {
                _message = PlacementFitMessage();
            }
        }
        _pendingPoint = false;
        _pressedAction = PlacementAction::None;
        _activeHand = -1;
        _dragCorner = -1;
        _panel.SetInteractionActive(false);
        if (pressed != PlacementAction::None)
        {
            Vec3d releaseHit;
            bool hasReleaseHit = false;
            // The release has to hit the button that was pressed; sliding off before opening the
            // hand is the way to back out.
            if (_panel.HitTest(PlacementUiRay(s), releaseHit, hasReleaseHit) == pressed)
            {
                PlacementCommand(pressed, now);
                // Given after the command, because StartOver goes through ResetPlacement, which
                // clears the feedback hand.
                PlacementPointerFeedback(hand, true, now);
            }
            else
            {
                _message = "Button cancelled. Aim and release on the same button.";
                PlacementPointerFeedback(hand, false, now);
            }
        }
        else if (pending && _stage < PlacementStage::Corners)
        {
            // Restores the radius that belongs to the pressed point, since later frames may have
            // replaced it. BuildPlacement passes _flatRadius to the solver.
            _flatRadius = _pressRadius;
            _placementHand = HandOf(_pressHand);
            PlaceOnSceneTable(pressPoint);
        }
        // Tested after the command has run, so the release on MANUAL that enters the corner stage
        // is covered, as is one on UNDO that returns to it.
        if (_stage == PlacementStage::Corners && s.Tracked && Finite(s.Wrist))
        {
            _manualEntryHand = hand;
            _manualEntryWrist = V(s.Wrist);
        }
        return;
    }
    case PlacementPinchEvent::Cancelled:
        if (_activeHand != hand)
        {
            return;
        }
        CancelPlacementGesture();
        _message = "Tracking interrupted. Accepted corners are kept; no new point or edit was saved. Open your hand "
                   "to continue.";
        return;
    case PlacementPinchEvent::None:
        return;
    }
}

// Feeds one hand's corner dwell and adds the corner when it completes. Called only in the corner
// stage, so PlacementPoint returns the contact point and can be given an empty ray.
void TablePlacementFlow::ProcessPlacementDwell(const HandPoseSample& s, int32_t hand, bool blocked, double now)
{
    PlacementDwell& dwell = _dwells[static_cast<std::size_t>(hand)];
    const int32_t other = 1 - hand;
    // 1. One hand dwells at a time.
    if (_dwellHand == other)
    {
        dwell.Reset();
        _panel.SetCursor(hand, Vec3d(), false, false);
        _panel.SetDwellProgress(hand, Vec3d(), 0.0f, false);
        return;
    }
    // 2-6.
    const bool feedable = PlacementSampleFresh(s, now) && !blocked;
    // The dwell is fed on stale or blocked frames as well, with the flag set, so that it learns of
    // the interruption instead of seeing a gap in its samples.
    const PlacementDwellEvent e = dwell.FeedPoint(AppMath::ToHandPose(s, HandOf(hand)), !feedable);
    Vec3d p;
    const bool ok = PlacementPoint(s, {}, p);
    // While a hold is running the cursor sits at the dwell's point, which is also the point that
    // gets added.
    const Vec3d at = dwell.IsHolding() ? dwell.Point() : p;
    _panel.SetCursor(hand, at + Up * CursorLiftM, feedable && ok, false);
    _panel.SetDwellProgress(hand, dwell.Point(), static_cast<float>(dwell.Progress()), dwell.IsHolding());
    if (dwell.IsHolding())
    {
        _dwellHand = hand;
        _message.clear();
    }
    else if (_dwellHand == hand)
    {
        _dwellHand = -1;
    }
    // 7.
    if (e != PlacementDwellEvent::Committed)
    {
        return;
    }
    // The other hand must begin a new dwell, so progress it has made cannot add a second corner
    // right after this one.
    _dwells[static_cast<std::size_t>(other)].Reset();
    // A manual draft takes its height from the touches, while a draft with a known plane expects
    // its corners in a fixed order.
    const bool accepted = _draft.UsesSampledHeight() ? _draft.AddSurfaceCorner(dwell.Point()) : _draft.AddCorner(dwell.Point());
    if (!accepted)
    {
        _message = _draft.Error() + " Move away, then touch that corner again.";
        return;
    }
    _placementHand = HandOf(hand);
    const float radius = PlausibleRadius(s);
    // Each accepted corner replaces the radius, even with NaN, so the solver gets the radius and
    // hand of the last accepted touch.
    _flatRadius = radius;
    _message.clear();
    Platform::Log::Info("[Placement] corner=" + std::to_string(_draft.PointCount()) + " input=dwell hand=" +
                        HandName(hand));
    if (_draft.PointCount() == 4)
    {
        _stage = PlacementStage::Adjust;
    }
}

// Moves a corner to the point. On a scanned table the resulting rectangle is checked before the
// draft changes, so a refusal has nothing to roll back.
bool TablePlacementFlow::MovePlacementCorner(int32_t corner, const Vec3d& point)
{
    if (_sceneBound)
    {
        // Opposite corners add up to 3: 0 pairs with 3 and 1 with 2. This one stays fixed during
        // the drag.
        const Vec3d o = _draft.GetCorner(3 - corner);
        const Vec3d d = point - o;
        const double du = Vec3d::Dot(d, _draft.Right());
        const double dv = Vec3d::Dot(d, _draft.Forward());
        // Bit 0 adds the step along Right and bit 1 the step along Forward. With du 0.6 and dv
        // 0.4, masks 0 to 3 give the fixed corner, the one 0.6 along, the one 0.4 along, and the
        // dragged corner itself.
        for (int32_t mask = 0; mask < 4; ++mask)
        {
            const Vec3d c = o + _draft.Right() * ((mask & 1) != 0 ? du : 0.0) + _draft.Forward() * ((mask & 2) != 0 ? dv : 0.0);
            if (!WithinSceneTable(_table, c, OutlineSlackM))
            {
                _message = "That edge is outside the scanned table. Last outline kept. Move inward, or USE MY AREA "
                           "if the scan is wrong.";
                return false;
            }
        }
    }
    if (_draft.MoveCorner(corner, point))
    {
        return true;
    }
    _message = _draft.Error();
    return false;
}

// --- Flat hand and saved tables ---------------------------------------------------------------

void TablePlacementFlow::ObserveFlatHand(const HandPoseSample& s, int32_t hand, double now)
{
    const std::size_t h = static_cast<std::size_t>(hand);
    Vec3d head;
    Vec3d forward;
    // A hand counts as flat when its back faces up, thumb and index are more than 4.5 cm apart,
    // and the head is more than 18 cm above the fingertip. Without a head pose the last test
    // cannot be made, so the hand is not flat.
    const bool hasHead = _host.TryGetHead(head, forward);
    const bool flat = PlacementSampleFresh(s, now) && s.HasPalmPose && s.BackNormal.Y > 0.7f &&
                      s.PinchDistance > 0.045f && Finite(s.IndexTip) && hasHead &&
                      head.Y - static_cast<double>(s.IndexTip.Y) > 0.18;
    if (!flat)
    {
        _flatSince[h] = -1.0;
        // Only the hand that made the current reading withdraws it; the other hand leaving the
        // table changes nothing.
        if (_flatHand == hand)
        {
            ResetMappedPlacement();
            _flatAt = -std::numeric_limits<double>::infinity();
        }
        return;
    }
    const Vec3d tip = V(s.IndexTip);
    // Movement is measured from where the rest began, not from the previous frame, so a slow slide
    // also restarts the time once it passes 12 mm.
    if (_flatSince[h] < 0.0 || (tip - _flatAnchors[h]).Length() > 0.012)
    {
        _flatAnchors[h] = tip;
        _flatSince[h] = now;
    }
    // A rest that begins at 10.0 s gives its first reading about 0.35 s later, and then a new one
    // on each frame while the hand stays.
    if (now - _flatSince[h] < 0.35)
    {
        return;
    }
    _flatRadius = PlausibleRadius(s);
    _flatPoint = tip - Up * (std::isnan(_flatRadius) ? DefaultTipRadiusM : _flatRadius);
    _flatHand = hand;
    _flatAt = now;
}

void TablePlacementFlow::ResetMappedPlacement() noexcept
{
    _mappedTouchLast = -1.0;
    _mappedTouchSince = -1.0;
    _mappedTouchHand = -1;
}

// Places a preview once flat readings have stayed on a scanned table for 0.45 s. Together with the
// 0.35 s of ObserveFlatHand, a hand rests about 0.8 s before the outline appears. Leaving the
// choice stage, starting a gesture or losing the table restarts the wait.
void TablePlacementFlow::UpdateMappedPlacement(double now)
{
    if (_stage != PlacementStage::Choose || GestureActive() || !_appFocused || !_headMounted || _sceneTables == nullptr ||
        !(now >= _flatAt && now - _flatAt < 0.1))
    {
        ResetMappedPlacement();
        return;
    }
    SceneTableSurface surface;
    if (!SceneTableSurfaceGeometry::TryFindSurfaceAt(_sceneTables->Surfaces(), AppMath::ToVector3(_flatPoint), 0.08f,
                                                     surface))
    {
        ResetMappedPlacement();
        return;
    }
    // A clock that has not advanced, or a gap above 0.15 s, breaks the touch, so two short rests
    // cannot add up to one long one.
    if (_mappedTouchLast >= 0.0 && (!(now > _mappedTouchLast) || now - _mappedTouchLast > 0.15))
    {
        ResetMappedPlacement();
    }
    _mappedTouchLast = now;
    // A different hand, or a drift of more than 25 mm from where the touch began, falls through to
    // the end and starts a new touch at the current point.
    if (_mappedTouchSince >= 0.0 && _mappedTouchHand == _flatHand && (_flatPoint - _mappedTouchPoint).Length() <= 0.025)
    {
        if (now - _mappedTouchSince < 0.45)
        {
            return;
        }
        _placementHand = HandOf(_flatHand);
        PlaceOnSceneTable(_flatPoint);
        // Placement may have been refused, leaving the stage unchanged. The reset makes the hand
        // wait the full time again instead of trying on the next frame.
        ResetMappedPlacement();
        return;
    }
    _mappedTouchSince = now;
    _mappedTouchHand = _flatHand;
    _mappedTouchPoint = _flatPoint;
}

// After an undone preview, holds back automatic placement until a wrist has moved 4 cm from its
// anchor. Placing by pinch does not pass through here.
bool TablePlacementFlow::AllowMappedPreviewAfterUndo(const HandPoseSample& left, const HandPoseSample& right,
                                                     double now)
{
    if (!_mappedUndoNeedsMove)
    {
        return true;
    }
    const HandPoseSample* samples[2] = {&left, &right};
    bool moved = false;
    for (std::size_t h = 0; h < 2; ++h)
    {
        const HandPoseSample& s = *samples[h];
        const bool usable = PlacementSampleFresh(s, now) && s.HasPalmPose && !s.AimSuppressed && Finite(s.Wrist);
        if (!usable)
        {
            // Dropping the anchor when tracking is lost means that a hand reappearing elsewhere
            // gets a new anchor, and the jump is not taken for movement.
            _mappedUndoHasAnchor[h] = false;
            continue;
        }
        if (!_mappedUndoHasAnchor[h])
        {
            _mappedUndoHasAnchor[h] = true;
            _mappedUndoWrists[h] = V(s.Wrist);
        }
        else if ((V(s.Wrist) - _mappedUndoWrists[h]).Length() >= 0.04)
        {
            moved = true;
        }
    }
    if (!moved)
    {
        return false;
    }
    _mappedUndoNeedsMove = false;
    // Discards the rest from before the move, so the new preview needs a full rest at the new
    // place.
    ClearFlatHand();
    ResetMappedPlacement();
    return true;
}

// Finds the scanned table under the point, fits a preview rectangle on it and binds the draft to
// that table. Finding no table or failing to fit a preview leaves the current draft as it was.
void TablePlacementFlow::PlaceOnSceneTable(const Vec3d& p)
{
    if (_sceneTables == nullptr)
    {
        return;
    }
    const SceneTableSurface* chosen = nullptr;
    // Tables up to 8 cm above or below the point qualify and the closest in height wins. For a
    // point at 0.74, a top at 0.75 beats one at 0.72.
    double best = 0.08;
    for (const SceneTableSurface& surface : _sceneTables->Surfaces())
    {
        const double difference = std::fabs(static_cast<double>(surface.Center.Y) - p.Y);
        if (difference <= best && WithinSceneTable(surface, p, 0.01))
        {
            best = difference;
            chosen = &surface;
        }
    }
    if (chosen == nullptr)
    {
        _message = "No mapped table beneath that hand. Choose MANUAL and touch any four outer corners.";
        return;
    }
    const SceneTableSurface table = *chosen;
    // The preview lies on the saved table's top. The hand only picks the table and the spot on
    // it: a flat hand held a little above the wood, or a fingertip hovering there, would
    // otherwise lay the board in the air (or into the wood) by as much as the choice tolerates.
    const Vec3d onTable = TopBeneath(table, p);
    SceneTableSurface preview;
    if (!SceneTableSurfaceGeometry::TryFitPreview(
            table, AppMath::ToVector3(onTable), AppMath::ToVector3(ScenePreviewForward(table)),
            static_cast<float>(PreviewWidthM), static_cast<float>(PreviewDepthM), preview))
    {
        _message = "That table cannot fit a preview. Choose MANUAL.";
        return;
    }
    // Emptied only now that a preview fits. SetPlane has to come before SetRectangle, which
    // projects the centre onto that plane.
    _draft.Reset();
    if (!_draft.SetPlane(V(preview.Center), V(preview.Right), V(preview.Forward)) ||
        !_draft.SetRectangle(V(preview.Center), preview.Width, preview.Depth))
    {
        _message = _draft.Error();
        return;
    }
    // The table and the flag are set together after the draft has accepted the outline, because
    // the scan checks read _table whenever _sceneBound is set.
    _table = table;
    _sceneBound = true;
    _stage = PlacementStage::Adjust;
    _mappedUndoNeedsMove = false;
    _message = "Table found. Move the corners to the CLEAR area, then CONFIRM.";
    Platform::Log::Info("[Placement] mapped table selected; awaiting explicit confirmation");
}

// Picks the table axis closest to where the head looks, so the preview is square with the table
// yet faces the player. For a view of (0.8, 0, 0.6) with Right at +X and Forward at +Z, the
// products are 0.8 and 0.6 and Right is taken.
Vec3d TablePlacementFlow::ScenePreviewForward(const SceneTableSurface& table) const
{
    Vec3d head;
    Vec3d headForward;
    Vec3d v = _host.TryGetHead(head, headForward) ? Level(headForward) : Vec3d(0.0, 0.0, 1.0);
    // Below a horizontal length of 0.1 the head looks almost straight up or down and its heading
    // means little. The negated test also sends NaN to the default.
    if (!(v.LengthSquared() >= 0.01))
    {
        v = Vec3d(0.0, 0.0, 1.0);
    }
    const auto levelUnit = [](const SampleVector3& axis) {
        const Vec3d level = Level(V(axis));
        return level.Length() < 1e-5 ? Vec3d() : level.Normalized();
    };
    const Vec3d f = levelUnit(table.Forward);
    const Vec3d r = levelUnit(table.Right);
    Vec3d axis = std::fabs(Vec3d::Dot(v, f)) >= std::fabs(Vec3d::Dot(v, r)) ? f : r;
    // An axis runs both ways; the sign that points away from the player is kept.
    if (Vec3d::Dot(v, axis) < 0.0)
    {
        axis = -axis;
    }
    return axis;
}

Vec3d TablePlacementFlow::TopBeneath(const SceneTableSurface& table, const Vec3d& p) noexcept
{
    // A top tilted within the level tolerance rises along its axes.
    double u = 0.0;
    double v = 0.0;
    if (!LevelCoordinates(table, p, u, v))
    {
        return Vec3d(p.X, table.Center.Y, p.Z);
    }
    // With the centre at 0.75, u 0.5 and a Right.Y of 0.02, the top under the point is at 0.76.
    return Vec3d(p.X, table.Center.Y + u * table.Right.Y + v * table.Forward.Y, p.Z);
}

bool TablePlacementFlow::LevelCoordinates(const SceneTableSurface& table, const Vec3d& p, double& u, double& v) noexcept
{
    // The table's coordinates of p in the level plane; a table whose axes are not square in that
    // plane has none.
    const double rx = table.Right.X;
    const double rz = table.Right.Z;
    const double fx = table.Forward.X;
    const double fz = table.Forward.Z;
    const double det = rx * fz - rz * fx;
    // Level, square unit axes give 1, and tilt or skew lowers it. Mirrored axes give a negative
    // value and NaN fails too, so the division below stays well away from zero.
    if (!(det > 0.9))
    {
        return false;
    }
    const double dx = p.X - table.Center.X;
    const double dz = p.Z - table.Center.Z;
    // Solves dx = u * rx + v * fx and dz = u * rz + v * fz for u and v. With Right at +X and
    // Forward at +Z this gives simply u = dx and v = dz.
    u = (dx * fz - dz * fx) / det;
    v = (dz * rx - dx * rz) / det;
    return true;
}

// Compares the horizontal position alone, so a point far above the table can pass;
// PlaceOnSceneTable checks the height itself. A table 1.2 wide with a slack of 0.01 accepts u from
// -0.61 to 0.61.
bool TablePlacementFlow::WithinSceneTable(const SceneTableSurface& table, const Vec3d& p, double slack) noexcept
{
    double u = 0.0;
    double v = 0.0;
    if (!Finite(p) || !LevelCoordinates(table, p, u, v))
    {
        return false;
    }
    return std::fabs(u) <= table.Width / 2.0 + slack && std::fabs(v) <= table.Depth / 2.0 + slack;
}

} // namespace Duskvane::Interaction
