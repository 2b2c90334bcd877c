#pragma once
// The proportions of a brass frame around a ceramic card panel: a rounded outer edge, a flat top,
// a rounded inner edge and a 45-degree slope down to the panel. Lengths in metres.

namespace Duskvane::UI
{

struct FrameShape
{
    // Height of the card panel.
    float Height = 0.0f;
    // Height of the frame above the panel.
    float Rise = 0.0f;
    // Frame width.
    float Width = 0.0f;
    // Radii of the outer and the inner rounded edge.
    float OuterEdge = 0.0f;
    float InnerEdge = 0.0f;
    // Height and width of the 45-degree slope down to the panel.
    float Run = 0.0f;
    // Inset where the flat top of the frame ends.
    float FlatEnd = 0.0f;
    // Inset where the panel begins.
    float PanelInset = 0.0f;

    float Top() const noexcept { return Height + Rise; }

    // The frame of a card cardWidth x cardDepth: at most 30 % of the card's smaller side wide and
    // never narrower than 0.6 mm.
    static FrameShape For(float height, float frameWidth, float frameRise, float cardWidth, float cardDepth);
};

} // namespace Duskvane::UI
