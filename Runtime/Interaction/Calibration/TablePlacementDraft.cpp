/*
 * Lets a player mark out a level rectangle on a table and turns it into a calibration. A plane, a
 * rectangle, projected corners or touched surface points fill the same state, whose corners stand
 * in the order back-left, back-right, front-left, front-right once four are set. The operations
 * that can be undone check first, take a snapshot, change the state and then record the snapshot;
 * a refusal stores a sentence and leaves the geometry alone. BeginEdit and CommitEdit merge
 * several changes into one undo step. TryBuild reduces the corners to three fingertip points for
 * the solver.
 */
#include "Interaction/Calibration/TablePlacementDraft.h"

#include "Contracts/Errors.h"
#include "Interaction/Calibration/CalibrationSolver.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace Duskvane::Interaction
{

namespace
{

constexpr Vec3d Up = Vec3d::UnitY;
constexpr double Pi = 3.14159265358979323846;
// Right and forward must be this close to perpendicular in the right order (sine of the angle).
constexpr double MinDirectionSeparation = 0.1;
constexpr double MaxRotateStepDegrees = 45.0;

constexpr const char* FaceTabletopSentence = "Face the tabletop and choose Manual again.";
constexpr const char* PlaneNotFiniteSentence =
    "Table position and direction must be finite. Try setting the table height again.";
constexpr const char* PlaneDirectionsSentence =
    "Table directions must point right and away from you. Face the table and try again.";
constexpr const char* NoPlaneSentence = "Set the table height first.";
constexpr const char* RectangleSentence = "Choose a finite table area at least 5 cm wide and deep.";
constexpr const char* CornersCrossSentence =
    "The corners cross or are too close. Undo and place front-left, then front-right.";
constexpr const char* CornersFoldSentence =
    "The corners fold inward. Undo the last corner and mark a clear rectangular area.";
constexpr const char* NoClearRectangleSentence =
    "No clear rectangle fits inside these corners. Undo or Start again with a wider area.";
constexpr const char* AllCornersSetSentence =
    "All four corners are set. Drag a corner, Undo, or Start again.";
constexpr const char* CornerInvalidSentence = "Corner position is invalid. Try that corner again.";
constexpr const char* BackRightDistanceSentence = "Place back-right at least 5 cm from back-left.";
constexpr const char* BackRightSideSentence =
    "Back-right must be to the right of back-left. Undo if the first corner is wrong.";
constexpr const char* FrontNearerSentence =
    "Front corners must be nearer you than the back edge (at least 5 cm).";
constexpr const char* FrontLeftSideSentence =
    "Place front-left on the left side. Undo to correct a back corner.";
constexpr const char* ChooseManualSentence = "Choose Manual to mark four surface points.";
constexpr const char* AllPointsSetSentence = "All four points are set. Resize, Undo, or Start Over.";
constexpr const char* PointInvalidSentence =
    "Point tracking is invalid. Move away and touch that corner again.";
constexpr const char* PointSpacingSentence =
    "Choose a different outer corner, at least 5 cm from the others.";
constexpr const char* OuterCornersSentence =
    "Mark four OUTER corners of one clear area. This point is inside the "
    "others or on an edge; try another corner.";
constexpr const char* ResizeIncompleteSentence = "Place all four corners before resizing.";
constexpr const char* ChooseHandleSentence = "Choose one of the four corner handles.";
constexpr const char* DragInvalidSentence = "Corner position is invalid. Release and try again.";
constexpr const char* OwnSideSentence =
    "Keep this corner on its own side, at least 5 cm from the opposite edges.";
constexpr const char* RotateIncompleteSentence = "Place all four corners before rotating.";
constexpr const char* RotateStepSentence = "Rotate in small steps of at most 45 degrees.";
constexpr const char* NothingToUndoSentence = "Nothing to undo. You can Start again.";
constexpr const char* BuildIncompleteSentence = "Mark all four outer corners before confirming.";
constexpr const char* HeightSpreadSentence =
    "Points are at different heights. Touch the same tabletop at every "
    "corner; Undo the last point or Start Over.";
constexpr const char* HandSentence = "Choose a tracked left or right hand.";

constexpr double MinExtent = TablePlacementDraft::MinExtentM - TablePlacementDraft::Epsilon;

bool ValidExtent(double value) noexcept
{
    return value >= MinExtent && value <= TablePlacementDraft::MaxExtentM;
}

// A signed depth toward the player (negative along Forward) of at least the shortest extent.
bool ValidNearDepth(double y) noexcept
{
    return y >= -TablePlacementDraft::MaxExtentM && y <= -MinExtent;
}

Vec3d Flattened(const Vec3d& v) noexcept
{
    return Vec3d(v.X, 0.0, v.Z).Normalized();
}

// Right and forward point right and away from the player, in that order.
bool DirectionsUsable(const Vec3d& right, const Vec3d& forward) noexcept
{
    if (right == Vec3d::Zero || forward == Vec3d::Zero)
    {
        return false;
    }
    // For right = +X the cross product is +Z, so a forward of +Z scores 1. Swapped or mirrored
    // directions score negative and nearly parallel ones about 0, and both are refused.
    return Vec3d::Dot(Vec3d::Cross(right, Up), forward) > MinDirectionSeparation;
}

// A turn about the vertical, clockwise seen from above for a positive angle.
Vec3d Turn(const Vec3d& v, double cosine, double sine) noexcept
{
    // A quarter turn (cosine 0, sine 1) takes +Z to +X and +X to -Z; the height is unchanged.
    return {v.X * cosine + v.Z * sine, v.Y, v.Z * cosine - v.X * sine};
}

double Median(std::array<double, 4> values, int32_t count) noexcept
{
    // At most four values: an insertion sort.
    for (int32_t i = 1; i < count; ++i)
    {
        for (int32_t j = i; j > 0 && values[j] < values[j - 1]; --j)
        {
            std::swap(values[j], values[j - 1]);
        }
    }
    const int32_t middle = count / 2;
    // Heights 0.70, 0.74 and 0.71 give 0.71; with 0.73 added, the two middle values 0.71 and 0.73
    // give 0.72.
    return count % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// One check an operation makes before it changes anything, with the sentence that refuses it.
struct Check
{
    bool Passed;
    const char* Sentence;
};

// The sentence of the first failing check, in the order given, or nullptr when all pass. Every
// check is evaluated before the first is looked at, so none may change the draft.
const char* FirstRefusal(std::initializer_list<Check> checks) noexcept
{
    for (const Check& check : checks)
    {
        if (!check.Passed)
        {
            return check.Sentence;
        }
    }
    return nullptr;
}

} // namespace

// --- Construction and modes ---------------------------------------------------------------------

void TablePlacementDraft::Reset()
{
    _hasPlane = false;
    _pointCount = 0;
    _corners = {};
    _surfacePoints = {};
    _origin = Vec3d::Zero;
    _right = Vec3d::Zero;
    _forward = Vec3d::Zero;
    _sampledHeight = false;
    _isEditing = false;
    _editStart = Snapshot{};
    _history.clear();
    _error.clear();
}

// Starts marking by touch. Both directions are checked before Reset, so a refused call keeps the
// earlier draft and its undo steps; an accepted one drops them.
bool TablePlacementDraft::BeginManual(const Vec3d& right, const Vec3d& forward)
{
    if (!right.IsFinite() || !forward.IsFinite())
    {
        return Refuse(FaceTabletopSentence);
    }
    const Vec3d flatRight = Flattened(right);
    const Vec3d flatForward = Flattened(forward);
    if (!DirectionsUsable(flatRight, flatForward))
    {
        return Refuse(FaceTabletopSentence);
    }
    Reset();
    _right = flatRight;
    // Forward is derived from right instead of taken from the caller, which makes the pair
    // perpendicular even when the input was some degrees off.
    _forward = Vec3d::Cross(_right, Up);
    _sampledHeight = true;
    return true;
}

bool TablePlacementDraft::SetPlane(const Vec3d& origin, const Vec3d& right, const Vec3d& forward)
{
    if (!origin.IsFinite() || !right.IsFinite() || !forward.IsFinite())
    {
        return Refuse(PlaneNotFiniteSentence);
    }
    const Vec3d flatRight = Flattened(right);
    const Vec3d flatForward = Flattened(forward);
    if (!DirectionsUsable(flatRight, flatForward))
    {
        return Refuse(PlaneDirectionsSentence);
    }
    const Snapshot before = Capture();
    _sampledHeight = false;
    _surfacePoints = {};
    _corners = {};
    _pointCount = 0;
    _hasPlane = true;
    _origin = origin;
    _right = flatRight;
    _forward = Vec3d::Cross(_right, Up);
    Record(before);
    return true;
}

bool TablePlacementDraft::SetRectangle(const Vec3d& center, double width, double depth)
{
    if (!_hasPlane)
    {
        return Refuse(NoPlaneSentence);
    }
    Vec3d c;
    // Project replaces the centre's height with the plane's, so a centre given above the table
    // still yields a rectangle on it.
    if (!Project(center, c) || !ValidExtent(width) || !ValidExtent(depth))
    {
        return Refuse(RectangleSentence);
    }
    const Snapshot before = Capture();
    const Vec3d w = _right * (width / 2.0);
    const Vec3d d = _forward * (depth / 2.0);
    _corners = {c - w + d, c + w + d, c - w - d, c + w - d};
    _pointCount = 4;
    Record(before);
    return true;
}

// --- Corners ------------------------------------------------------------------------------------

bool TablePlacementDraft::AddCorner(const Vec3d& p)
{
    Vec3d q;
    // The order decides which sentence the player sees when several checks fail. Project runs even
    // without a plane, but writes just the local q.
    if (const char* refusal = FirstRefusal({{_hasPlane, NoPlaneSentence},
                                            {_pointCount < 4, AllCornersSetSentence},
                                            {Project(p, q), CornerInvalidSentence}}))
    {
        return Refuse(refusal);
    }

    Vec3d right = _right;
    Vec3d forward = _forward;
    const Vec3d& backLeft = _corners[0];
    std::array<Vec3d, 4> inset{};
    if (_pointCount == 1)
    {
        if (!ValidExtent(Vec3d::Distance(q, backLeft)))
        {
            return Refuse(BackRightDistanceSentence);
        }
        const Vec3d n = (q - backLeft).Normalized();
        // The dot product is the cosine of the angle between the new back edge and the current
        // right direction, so the edge may turn by up to about 84 degrees but cannot run
        // backwards.
        if (!(Vec3d::Dot(Vec3d::Cross(n, Up), _forward) > MinDirectionSeparation))
        {
            return Refuse(BackRightSideSentence);
        }
        right = n;
        forward = Vec3d::Cross(n, Up);
    }
    else if (_pointCount >= 2)
    {
        if (!ValidNearDepth(Vec3d::Dot(q - backLeft, _forward)))
        {
            return Refuse(FrontNearerSentence);
        }
        // For a 0.60 m back edge the offset to the right must stay below 0.60 - MinExtentM. This
        // bounds the corner on the right side alone; Inset limits its leftward offset once the
        // fourth corner arrives.
        if (_pointCount == 2 &&
            !(Vec3d::Dot(q - backLeft, _right) < Vec3d::Distance(_corners[1], backLeft) - MinExtentM))
        {
            return Refuse(FrontLeftSideSentence);
        }
        const char* error = nullptr;
        // Inset runs on the candidate before anything is stored, so a shape it rejects leaves the
        // three earlier corners in place for another try.
        if (_pointCount == 3 &&
            !Inset(_corners[0], _corners[1], _corners[2], q, _right, _forward, inset, error))
        {
            return Refuse(error);
        }
    }

    const Snapshot before = Capture();
    _right = right;
    _forward = forward;
    _corners[_pointCount] = q;
    ++_pointCount;
    if (_pointCount == 4)
    {
        _corners = inset;
    }
    Record(before);
    return true;
}

bool TablePlacementDraft::AddSurfaceCorner(const Vec3d& physicalPoint)
{
    if (const char* refusal = FirstRefusal({{_sampledHeight, ChooseManualSentence},
                                            {_pointCount < 4, AllPointsSetSentence},
                                            {physicalPoint.IsFinite(), PointInvalidSentence}}))
    {
        return Refuse(refusal);
    }
    // Spacing is measured horizontally, so touching the same spot at a different height does not
    // count as a new corner.
    for (int32_t k = 0; k < _pointCount; ++k)
    {
        const double dx = physicalPoint.X - _surfacePoints[k].X;
        const double dz = physicalPoint.Z - _surfacePoints[k].Z;
        if (!ValidExtent(std::sqrt(dx * dx + dz * dz)))
        {
            return Refuse(PointSpacingSentence);
        }
    }

    // The working set: the earlier points and the new one, all moved to their median height.
    const int32_t count = _pointCount + 1;
    std::array<Vec3d, 4> points = _surfacePoints;
    points[_pointCount] = physicalPoint;
    std::array<double, 4> heights{};
    for (int32_t k = 0; k < count; ++k)
    {
        heights[k] = points[k].Y;
    }
    // The median keeps one poorly tracked touch from pulling the whole table up or down as a mean
    // would.
    const double h = Median(heights, count);
    for (int32_t k = 0; k < count; ++k)
    {
        points[k].Y = h;
    }

    Vec3d right = _right;
    Vec3d forward = _forward;
    // With fewer than four points the corners are the levelled points in touch order; the
    // back-left to front-right order exists from the fourth on.
    std::array<Vec3d, 4> corners = points;
    if (count == 4)
    {
        Vec3d centre;
        for (const Vec3d& p : points)
        {
            centre = centre + p;
        }
        centre = centre / 4.0;
        std::array<Vec3d, 4> ring = points;
        // Sorting by angle around the centre lets the points be touched in any order. With +X
        // right and +Z away from the player the ring runs counterclockwise, for a plain rectangle
        // front-left, front-right, back-right, back-left.
        std::stable_sort(ring.begin(), ring.end(),
                         [&centre](const Vec3d& a, const Vec3d& b) {
                             return std::atan2(a.Z - centre.Z, a.X - centre.X) <
                                    std::atan2(b.Z - centre.Z, b.X - centre.X);
                         });
        for (int32_t k = 0; k < 4; ++k)
        {
            const Vec3d e = ring[(k + 1) % 4] - ring[k];
            const Vec3d f = ring[(k + 2) % 4] - ring[(k + 1) % 4];
            // Each turn of the ring must be to the left. A point inside the triangle of the
            // others, or on one of its edges, makes a turn that is negative or about zero and is
            // refused.
            if (!(e.X * f.Z - e.Z * f.X > 1e-9))
            {
                return Refuse(OuterCornersSentence);
            }
        }
        // The back edge is the one that runs most nearly along the current right direction.
        int32_t back = 0;
        double best = -std::numeric_limits<double>::infinity();
        for (int32_t k = 0; k < 4; ++k)
        {
            const Vec3d direction = (ring[k] - ring[(k + 1) % 4]).Normalized();
            // The score is the cosine between the edge, taken against the ring's direction, and
            // the current right. Taken that way the back edge scores near 1 and the front edge
            // near -1, so the two cannot be confused.
            const double score = Vec3d::Dot(Vec3d::Cross(direction, Up), _forward);
            if (score > best)
            {
                best = score;
                back = k;
            }
        }
        right = (ring[back] - ring[(back + 1) % 4]).Normalized();
        forward = Vec3d::Cross(right, Up);
        const char* error = nullptr;
        // ring[back] is the right end of the back edge and the next entry its left end, so the two
        // after that are front-left and front-right, the order Inset expects.
        if (!Inset(ring[(back + 1) % 4], ring[back], ring[(back + 2) % 4], ring[(back + 3) % 4], right,
                   forward, corners, error))
        {
            return Refuse(error);
        }
    }

    const Snapshot before = Capture();
    _right = right;
    _forward = forward;
    // The touched height is kept as it was, because TryBuild needs the real spread and later
    // medians need the raw values.
    _surfacePoints[_pointCount] = physicalPoint;
    ++_pointCount;
    _hasPlane = true;
    _origin = Vec3d(points[0].X, h, points[0].Z);
    for (int32_t k = 0; k < _pointCount; ++k)
    {
        _corners[k] = corners[k];
    }
    Record(before);
    return true;
}

bool TablePlacementDraft::MoveCorner(int32_t i, const Vec3d& projectedPoint)
{
    Vec3d q;
    if (const char* refusal = FirstRefusal({{_pointCount == 4, ResizeIncompleteSentence},
                                            {i >= 0 && i <= 3, ChooseHandleSentence},
                                            {Project(projectedPoint, q), DragInvalidSentence}}))
    {
        return Refuse(refusal);
    }
    const bool left = i == 0 || i == 2;
    const bool front = i == 2 || i == 3;
    // Corner numbers are paired so that 3 - i is the diagonal opposite: 0 with 3 and 1 with 2.
    // That corner stays fixed during the drag.
    const Vec3d o = _corners[3 - i];
    const double dx = Vec3d::Dot(q - o, _right);
    const double dz = Vec3d::Dot(q - o, _forward);
    // Flipping the sign by side makes both sizes positive while the corner is on its own side;
    // crossing an opposite edge makes one negative, which ValidExtent refuses.
    const double width = left ? -dx : dx;
    const double depth = front ? -dz : dz;
    if (!ValidExtent(width) || !ValidExtent(depth))
    {
        return Refuse(OwnSideSentence);
    }

    const Snapshot before = Capture();
    // The rectangle is rebuilt from its front-left corner, so it stays square to the table
    // directions. Dragging back-left with dx = -0.7 and dz = 0.5 puts that start 0.7 to the left
    // of the fixed front-right, with width 0.7 and depth 0.5.
    Vec3d frontLeft = o;
    if (left)
    {
        frontLeft = frontLeft + _right * dx;
    }
    if (front)
    {
        frontLeft = frontLeft + _forward * dz;
    }
    _corners[2] = frontLeft;
    _corners[3] = frontLeft + _right * width;
    _corners[0] = frontLeft + _forward * depth;
    _corners[1] = frontLeft + _right * width + _forward * depth;
    Record(before);
    return true;
}

bool TablePlacementDraft::Rotate(double degrees)
{
    if (_pointCount != 4)
    {
        return Refuse(RotateIncompleteSentence);
    }
    if (!std::isfinite(degrees) || !(std::fabs(degrees) <= MaxRotateStepDegrees))
    {
        return Refuse(RotateStepSentence);
    }
    const Snapshot before = Capture();
    const double theta = degrees * Pi / 180.0;
    const double cosine = std::cos(theta);
    const double sine = std::sin(theta);
    // Halfway along a diagonal is the centre of the rectangle, so it turns in place.
    const Vec3d pivot = (_corners[0] + _corners[3]) / 2.0;
    // The directions turn with the corners; otherwise a later MoveCorner or TryBuild would measure
    // along axes that no longer match the edges.
    _right = Turn(_right, cosine, sine);
    _forward = Turn(_forward, cosine, sine);
    for (Vec3d& corner : _corners)
    {
        corner = pivot + Turn(corner - pivot, cosine, sine);
    }
    Record(before);
    return true;
}

Vec3d TablePlacementDraft::GetCorner(int32_t i) const
{
    if (i < 0 || i >= _pointCount)
    {
        throw ArgumentOutOfRangeError("i");
    }
    return _corners[i];
}

// --- Edits and undo -----------------------------------------------------------------------------

void TablePlacementDraft::BeginEdit()
{
    if (_isEditing)
    {
        return;
    }
    _editStart = Capture();
    _isEditing = true;
}

void TablePlacementDraft::CommitEdit()
{
    if (!_isEditing)
    {
        return;
    }
    _isEditing = false;
    // Changes inside the edit were not recorded one by one; a drag of many MoveCorner calls
    // becomes one step here, and one that ends where it began adds none.
    if (!(Capture() == _editStart))
    {
        PushHistory(_editStart);
    }
    _error.clear();
}

void TablePlacementDraft::CancelEdit()
{
    if (!_isEditing)
    {
        return;
    }
    Restore(_editStart);
    _isEditing = false;
    _error.clear();
}

bool TablePlacementDraft::Undo()
{
    // Undoing an open edit that changed something cancels it and counts as the step. An unchanged
    // edit is closed and the undo goes on to the history.
    if (_isEditing)
    {
        const bool changed = !(Capture() == _editStart);
        CancelEdit();
        if (changed)
        {
            return true;
        }
    }
    if (_history.empty())
    {
        return Refuse(NothingToUndoSentence);
    }
    Restore(_history.back());
    _history.pop_back();
    _error.clear();
    return true;
}

bool TablePlacementDraft::CanUndo() const noexcept
{
    return !_history.empty() || (_isEditing && !(Capture() == _editStart));
}

// --- Result -------------------------------------------------------------------------------------

bool TablePlacementDraft::TryBuild(const CalibrationTuning* tuning, Handedness hand, double tipRadius,
                                   std::shared_ptr<CalibrationResult>& result)
{
    result = nullptr;
    if (!_hasPlane || _pointCount != 4)
    {
        return Refuse(BuildIncompleteSentence);
    }
    // AddSurfaceCorner levels the points without limiting how far their heights differ, so the
    // limit is applied here to the raw touches.
    if (_sampledHeight)
    {
        double lowest = _surfacePoints[0].Y;
        double highest = _surfacePoints[0].Y;
        for (const Vec3d& p : _surfacePoints)
        {
            lowest = std::min(lowest, p.Y);
            highest = std::max(highest, p.Y);
        }
        if (!(highest - lowest <= MaxManualHeightSpreadM + Epsilon))
        {
            return Refuse(HeightSpreadSentence);
        }
    }
    if (!IsDefined(hand))
    {
        return Refuse(HandSentence);
    }
    std::array<Vec3d, 4> inset{};
    const char* error = nullptr;
    if (!Inset(_corners[0], _corners[1], _corners[2], _corners[3], _right, _forward, inset, error))
    {
        return Refuse(error);
    }

    // The points where a fingertip of that radius would touch: its centre above the surface.
    const double radius =
        CalibrationTuning::IsPlausibleTipRadius(tipRadius) ? tipRadius : CalibrationTuning::DefaultTipRadiusM;
    const Vec3d lift = Up * radius;
    const Vec3d nearLeft = inset[2] + lift;
    const Vec3d nearRight = inset[3] + lift;
    // The solver gets both ends of the front edge and the middle of the back edge, each raised by
    // the fingertip radius.
    const Vec3d farCentre = (inset[0] + inset[1]) / 2.0 + lift;
    result = CalibrationSolver::Solve(nearLeft, nearRight, farCentre, Up, hand, tipRadius,
                                      std::numeric_limits<double>::quiet_NaN(), tuning);
    if (!result->Success())
    {
        return Refuse(result->Message.c_str());
    }
    _error.clear();
    return true;
}

// --- Helpers ------------------------------------------------------------------------------------

TablePlacementDraft::Snapshot TablePlacementDraft::Capture() const noexcept
{
    // The editing flag, history and error are not part of a snapshot, so restoring one does not
    // alter them. A new geometry field must be added here, in Restore and in the comparison, or
    // undo would lose it.
    Snapshot s;
    s.HasPlane = _hasPlane;
    s.Count = _pointCount;
    s.Origin = _origin;
    s.Right = _right;
    s.Forward = _forward;
    s.BL = _corners[0];
    s.BR = _corners[1];
    s.FL = _corners[2];
    s.FR = _corners[3];
    s.Sampled = _sampledHeight;
    s.P0 = _surfacePoints[0];
    s.P1 = _surfacePoints[1];
    s.P2 = _surfacePoints[2];
    s.P3 = _surfacePoints[3];
    return s;
}

void TablePlacementDraft::Restore(const Snapshot& s) noexcept
{
    _hasPlane = s.HasPlane;
    _pointCount = s.Count;
    _origin = s.Origin;
    _right = s.Right;
    _forward = s.Forward;
    _corners = {s.BL, s.BR, s.FL, s.FR};
    _sampledHeight = s.Sampled;
    _surfacePoints = {s.P0, s.P1, s.P2, s.P3};
}

void TablePlacementDraft::Record(const Snapshot& before)
{
    // Within an edit CommitEdit adds the step instead; a call that changed nothing adds none, so
    // no undo step is empty.
    if (!_isEditing && !(before == Capture()))
    {
        PushHistory(before);
    }
    _error.clear();
}

void TablePlacementDraft::PushHistory(const Snapshot& s)
{
    if (static_cast<int32_t>(_history.size()) >= HistoryLimit)
    {
        _history.pop_front();
    }
    _history.push_back(s);
}

bool TablePlacementDraft::Refuse(const char* sentence)
{
    _error = sentence;
    return false;
}

bool TablePlacementDraft::Project(const Vec3d& p, Vec3d& q) const noexcept
{
    q = Vec3d(p.X, _origin.Y, p.Z);
    // The last test catches overflow: 1.5e308 and an origin of -1.5e308 are both finite, but their
    // difference is not, and later distances would be infinite.
    return p.IsFinite() && q.IsFinite() && (q - _origin).IsFinite();
}

// Finds a rectangle inside four corners given as back-left, back-right, front-left and
// front-right. Positions are offsets from back-left along right and forward, so front corners have
// negative y. The output corners are written on success alone.
bool TablePlacementDraft::Inset(const Vec3d& b, const Vec3d& r, const Vec3d& f, const Vec3d& g,
                                const Vec3d& right, const Vec3d& forward, std::array<Vec3d, 4>& corners,
                                const char*& error) noexcept
{
    const double a = Vec3d::Dot(r - b, right);
    const double xf = Vec3d::Dot(f - b, right);
    const double yf = Vec3d::Dot(f - b, forward);
    const double xg = Vec3d::Dot(g - b, right);
    const double yg = Vec3d::Dot(g - b, forward);
    if (!(ValidExtent(a) && ValidNearDepth(yf) && ValidNearDepth(yg) && xg - xf >= MinExtentM &&
          std::fabs(xf) <= MaxExtentM && std::fabs(xg) <= MaxExtentM))
    {
        error = CornersCrossSentence;
        return false;
    }
    // Cross products of neighbouring edges at the front-left and front-right corners; both must
    // turn the same way, or the outline folds inward. The back corners need no test, because a
    // positive width and negative front depths already give them the right turn.
    if (!(xf * (yg - yf) - yf * (xg - xf) > 1e-9 && (xg - xf) * (-yg) - (a - xg) * (yg - yf) > 1e-9))
    {
        error = CornersFoldSentence;
        return false;
    }
    // The shallower front corner sets the depth; the side edges set the width at that depth.
    const double y0 = std::max(yf, yg);
    // A side edge slanting inward cuts into the width; one slanting outward is clamped to the back
    // edge. With a = 0.60, front-left (0.05, -0.40) and front-right (0.50, -0.50), y0 is -0.40, x0
    // is 0.05 and x1 is 0.60 - 0.10 * 0.40 / 0.50 = 0.52, a width of 0.47.
    const double x0 = std::max(0.0, xf * y0 / yf);
    const double x1 = std::min(a, a + (xg - a) * y0 / yg);
    if (!(ValidExtent(x1 - x0) && ValidNearDepth(y0)))
    {
        error = NoClearRectangleSentence;
        return false;
    }
    const Vec3d backLeft = b + right * x0;
    const Vec3d backRight = b + right * x1;
    corners = {backLeft, backRight, backLeft + forward * y0, backRight + forward * y0};
    return true;
}

} // namespace Duskvane::Interaction
