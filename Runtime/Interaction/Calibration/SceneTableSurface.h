#pragma once
// A level table top found in the headset's saved room data, as the placement flow receives it:
// the centre of the top, two horizontal unit axes and the size along each, in world metres and
// the platform's single precision (Y up). The all-zero value means "no surface".

#include "Interaction/Contact/SampleVector3.h"

namespace Duskvane::Interaction
{

struct SceneTableSurface
{
    SampleVector3 Center;  // centre of the top
    SampleVector3 Right;   // unit axis across the table
    SampleVector3 Forward; // unit axis along it, away from the viewer in the usual case
    float Width = 0.0f;    // along Right
    float Depth = 0.0f;    // along Forward

    friend constexpr bool operator==(const SceneTableSurface& a, const SceneTableSurface& b) noexcept
    {
        return a.Center == b.Center && a.Right == b.Right && a.Forward == b.Forward && a.Width == b.Width &&
               a.Depth == b.Depth;
    }
};

} // namespace Duskvane::Interaction
