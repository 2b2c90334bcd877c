#pragma once
// What the board overlays need of the frame: the view blend (0 flat .. 1 risen), its height
// scale, the presenter's running clock and how far the connector stems are withdrawn.

#include "Presentation/PresentationMath.h"

namespace Duskvane::Presentation
{

struct OverlayFrame
{
    float Blend = 0.0f;
    float HeightScale = 0.0f;
    float Time = 0.0f;
    float ConnectorShrink = 0.0f;

    static OverlayFrame At(float blend, float time) noexcept
    {
        OverlayFrame frame;
        frame.Blend = PresentationMath::Clamp01(blend);
        frame.HeightScale = PresentationMath::HeightScale(frame.Blend);
        frame.Time = time;
        frame.ConnectorShrink = 0.0f;
        return frame;
    }
};

} // namespace Duskvane::Presentation
