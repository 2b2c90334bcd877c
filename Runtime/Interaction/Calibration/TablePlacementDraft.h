#pragma once
// The editable outline of the table area being placed: a horizontal plane (origin, right and
// forward directions) and four corners that always end as a rectangle aligned with them. It is
// filled from a saved table's plane and rectangle, from four fingertip points touched on the
// surface (the plane height taken from the touches), or from four corners in a fixed order on a
// known plane; the player can then drag a corner, turn the outline in small steps and undo, and
// finally it becomes the three points of a table calibration. Every operation either refuses
// with a sentence for the player in Error and changes nothing, or applies the change and keeps
// the previous state for undo. World metres, engine axes (Y up); main thread.

#include "Interaction/Calibration/CalibrationResult.h"
#include "Interaction/Calibration/CalibrationTuning.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/Vec3d.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace Duskvane::Interaction
{

class TablePlacementDraft
{
public:
    static constexpr double MinExtentM = 0.05;             // shortest side, gap or corner distance
    static constexpr double MaxExtentM = 20.0;             // longest side or distance
    static constexpr double MaxManualHeightSpreadM = 0.06; // between the touched points
    static constexpr double Epsilon = 1e-9;                // of the extent and spread tests
    static constexpr int32_t HistoryLimit = 32;            // undo steps kept

    // The whole state of a draft, for undo.
    struct Snapshot
    {
        bool HasPlane = false;
        int32_t Count = 0;
        Vec3d Origin;
        Vec3d Right;
        Vec3d Forward;
        Vec3d BL;
        Vec3d BR;
        Vec3d FL;
        Vec3d FR;
        bool Sampled = false;
        Vec3d P0;
        Vec3d P1;
        Vec3d P2;
        Vec3d P3;

        // Every field exactly equal.
        friend bool operator==(const Snapshot& a, const Snapshot& b) noexcept = default;
    };

    // --- Construction and modes -------------------------------------------------------------
    // The empty draft: no plane, no corners, no history, no error.
    TablePlacementDraft() = default;
    // Back to the empty draft; the history is emptied.
    void Reset();
    // Starts manual placement facing the given directions (flattened onto the horizontal):
    // Reset, then Right and Forward from them, the plane height from the points to come.
    bool BeginManual(const Vec3d& right, const Vec3d& forward);
    // A known horizontal plane through the origin with no corners.
    bool SetPlane(const Vec3d& origin, const Vec3d& right, const Vec3d& forward);
    // Four corners as a width x depth rectangle about the centre projected onto the plane.
    bool SetRectangle(const Vec3d& center, double width, double depth);

    // --- Corners ----------------------------------------------------------------------------
    // The next corner on a known plane, in the order back-left, back-right, front-left,
    // front-right; the fourth turns the outline into the largest rectangle inside the four.
    bool AddCorner(const Vec3d& p);
    // The next touched point in manual mode, in any order; the plane height is the median of
    // the touched heights, and the fourth point turns the outline into a rectangle.
    bool AddSurfaceCorner(const Vec3d& physicalPoint);
    // Drags corner i (0 back-left, 1 back-right, 2 front-left, 3 front-right) of a complete
    // outline to the point, the opposite corner fixed, keeping the rectangle.
    bool MoveCorner(int32_t i, const Vec3d& projectedPoint);
    // Turns a complete outline about its centre; positive degrees turn clockwise seen from
    // above; at most 45 degrees a step.
    bool Rotate(double degrees);
    // Corner i for 0 <= i < PointCount; ArgumentOutOfRangeError naming "i" otherwise.
    Vec3d GetCorner(int32_t i) const;

    // --- Edits and undo ---------------------------------------------------------------------
    // One drag is one undo step: changes made while an edit is open are recorded together.
    void BeginEdit();
    void CommitEdit();
    // Restores the state the edit began with.
    void CancelEdit();
    bool Undo();
    bool CanUndo() const noexcept;

    // --- Result -----------------------------------------------------------------------------
    // Turns the outline into the near-left, near-right and far-centre points where a fingertip
    // of that radius would touch and solves the calibration (a missing tuning is the default).
    // The result is set whenever the solver ran, also on its refusal, and is empty otherwise.
    bool TryBuild(const CalibrationTuning* tuning, Handedness hand, double tipRadius,
                  std::shared_ptr<CalibrationResult>& result);

    // --- State ------------------------------------------------------------------------------
    bool HasPlane() const noexcept { return _hasPlane; }
    // Manual mode: the plane height comes from the touched points.
    bool UsesSampledHeight() const noexcept { return _sampledHeight; }
    int32_t PointCount() const noexcept { return _pointCount; }
    // The last refusal's sentence; empty after any success.
    const std::string& Error() const noexcept { return _error; }
    // A point of the plane; its Y is the plane height.
    const Vec3d& Origin() const noexcept { return _origin; }
    const Vec3d& Right() const noexcept { return _right; }
    // Right x up: away from the player.
    const Vec3d& Forward() const noexcept { return _forward; }
    bool IsEditing() const noexcept { return _isEditing; }

private:
    Snapshot Capture() const noexcept;
    void Restore(const Snapshot& s) noexcept;
    // Pushes the state before a change unless an edit is open or nothing changed; clears Error.
    void Record(const Snapshot& before);
    void PushHistory(const Snapshot& s);
    bool Refuse(const char* sentence);
    // The point at the plane's height; false when it or the result is not finite.
    bool Project(const Vec3d& p, Vec3d& q) const noexcept;
    // The largest rectangle that keeps the back edge's line, reaches the shallower front corner
    // and stays between the side edges, in the given directions; false with the sentence.
    static bool Inset(const Vec3d& b, const Vec3d& r, const Vec3d& f, const Vec3d& g, const Vec3d& right,
                      const Vec3d& forward, std::array<Vec3d, 4>& corners, const char*& error) noexcept;

    std::array<Vec3d, 4> _corners{};       // back-left, back-right, front-left, front-right
    std::array<Vec3d, 4> _surfacePoints{}; // manual mode: as touched, in touch order
    bool _sampledHeight = false;
    std::deque<Snapshot> _history; // oldest first
    Snapshot _editStart;
    bool _hasPlane = false;
    int32_t _pointCount = 0;
    std::string _error;
    Vec3d _origin;
    Vec3d _right;
    Vec3d _forward;
    bool _isEditing = false;
};

} // namespace Duskvane::Interaction
