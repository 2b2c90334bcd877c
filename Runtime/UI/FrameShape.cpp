/*
 * Derives a frame's cross-section from the requested sizes, limiting each value before the next
 * ones are computed from it: height, rise and width first, then the edge radii, then the slope and
 * the insets.
 */
#include "UI/FrameShape.h"

#include <algorithm>

namespace Duskvane::UI
{

FrameShape FrameShape::For(float height, float frameWidth, float frameRise, float cardWidth, float cardDepth)
{
    constexpr float narrowest = 0.0006f;
    // cos 45 degrees and 1 - cos 45 degrees: where the inner edge's arc meets the slope.
    constexpr float diagonal = 0.70710677f;
    constexpr float sag = 0.29289323f;

    FrameShape frame;
    frame.Height = std::max(height, 0.0f);
    frame.Rise = std::max(frameRise, 0.0001f);
    frame.Width = frameWidth < narrowest
                      ? narrowest
                      : std::min(frameWidth, std::max(0.3f * std::min(cardWidth, cardDepth), narrowest));
    frame.OuterEdge = std::min(0.35f * frame.Width, 0.4f * (frame.Height + frame.Rise));
    frame.InnerEdge = std::min(0.3f * frame.Width, frame.Rise);
    frame.Run = std::max(frame.Rise - sag * frame.InnerEdge, 0.0f);
    // Normally PanelInset below then equals Width. If the outer rounding reaches further in,
    // FlatEnd stops at OuterEdge and PanelInset exceeds Width.
    frame.FlatEnd = std::max(frame.OuterEdge, frame.Width - diagonal * frame.InnerEdge - frame.Run);
    frame.PanelInset = frame.Run + diagonal * frame.InnerEdge + frame.FlatEnd;
    return frame;
}

} // namespace Duskvane::UI
