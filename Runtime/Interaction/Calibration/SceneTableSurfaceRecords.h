#pragma once
// The plain records of saved room data that a table top is derived from, free of the platform's
// own types: an anchor's world pose, the rectangle of a plane anchor in its local X-Y plane, and
// the box of a volume anchor in its local frame. Single precision, world metres, Y up.

#include "Interaction/Contact/SampleRotation.h"
#include "Interaction/Contact/SampleVector3.h"

namespace Duskvane::Interaction
{

// An anchor's position and rotation (x, y, z, w) in world space.
struct SceneAnchorPose
{
    SampleVector3 Position;
    SampleRotation Rotation;
};

// A plane anchor's rectangle in the anchor's local X-Y plane (its local Z is the normal).
struct ScenePlaneBounds
{
    float XMin = 0.0f;
    float YMin = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
};

// A volume anchor's box: its centre and half-sizes along the anchor's local axes.
struct SceneVolumeBounds
{
    SampleVector3 Center;
    SampleVector3 Extents;
};

} // namespace Duskvane::Interaction
