#pragma once
// The pure geometry of saved tables: the validity test every table top passes, turning a saved
// plane or box into a level table top, finding the table under a point, and fitting a board
// preview of a requested size onto a table under the player's hand. The saved-table lookup
// offers these as its own static operations; nothing here needs the platform. Every out
// surface is zeroed first and holds a valid surface only when the answer is true; nothing
// raises.

#include "Interaction/Calibration/SceneTableSurface.h"
#include "Interaction/Calibration/SceneTableSurfaceRecords.h"
#include "Interaction/Contact/SampleVector3.h"

#include <span>

namespace Duskvane::Interaction
{

class SceneTableSurfaceGeometry
{
public:
    SceneTableSurfaceGeometry() = delete;

    // The cosine of 12 degrees: a top tilted further, or facing down, is no table.
    static constexpr float MinimumUpDot = 0.9781476f;

    // --- Table tops -------------------------------------------------------------------------
    // Stores the five values when they are finite, both sizes are positive, both axes are unit
    // and perpendicular within 0.001, and cross(forward, right) points up within 12 degrees.
    static bool MakeSurface(const SampleVector3& center, const SampleVector3& right,
                            const SampleVector3& forward, float width, float depth,
                            SceneTableSurface& surface) noexcept;
    // The test of MakeSurface on a surface's own values.
    static bool IsValid(const SceneTableSurface& surface) noexcept;

    // A plane anchor's rectangle: right along the local X, forward along the local -Y turned to
    // face up, the centre in the middle of the rectangle.
    static bool TryFromPlane(const SceneAnchorPose& pose, const ScenePlaneBounds& bounds,
                             SceneTableSurface& surface) noexcept;
    // A volume anchor's box: the top face of the box, whichever local axis points (most nearly)
    // up or down.
    static bool TryFromVolume(const SceneAnchorPose& pose, const SceneVolumeBounds& box,
                              SceneTableSurface& surface) noexcept;

    // --- Searches ---------------------------------------------------------------------------
    // The valid table whose rectangle (with 0.01 m slack) lies under the point and whose height
    // is nearest the point's, within maximumHeightError; on equal errors the later one.
    static bool TryFindSurfaceAt(std::span<const SceneTableSurface> surfaces, const SampleVector3& point,
                                 float maximumHeightError, SceneTableSurface& surface) noexcept;
    // A requestedWidth x requestedDepth rectangle at the point's height, facing the hand's
    // horizontal forward direction, shrunk uniformly (never grown) until it fits inside the
    // table by a margin, and moved as little as possible from the point to stay inside.
    static bool TryFitPreview(const SceneTableSurface& table, const SampleVector3& surfacePoint,
                              const SampleVector3& handForward, float requestedWidth, float requestedDepth,
                              SceneTableSurface& preview) noexcept;

    // --- Tests ------------------------------------------------------------------------------
    // A finite position and a rotation whose squared length is finite and within 1e-4 of 1.
    static bool ValidPose(const SceneAnchorPose& pose) noexcept;
    static bool Finite(float value) noexcept;
    static bool Finite(const SampleVector3& value) noexcept;
};

} // namespace Duskvane::Interaction
