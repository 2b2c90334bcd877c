#pragma once
// The complete geometry of one key of the rail or the deck: its cap, the pedestal or collar it
// stands on, its rim glow, a round toggle's rings, and where its glyph, label, sublabel and hold
// bar go. Lengths in metres relative to the key's centre on the table, heights above the table.

#include "UI/KeycapShape.h"

#include <cstdint>

namespace Duskvane::UI
{

// Where a key's label sits: on the bezel slab below the key, on the key itself (moving with it),
// or on the table in front of its pedestal.
enum class LabelPlacement : uint8_t
{
    Bezel = 0,
    Cap = 1,
    Table = 2,
};

struct KeyLayout
{
    bool Round = false;
    bool OnBezel = false;
    // The cap.
    float Width = 0.0f;
    float Depth = 0.0f;
    float CornerRadius = 0.0f;
    float BevelRadius = 0.0f;
    float BaseY = 0.0f;
    float CapTop = 0.0f;
    float BodyBottom = 0.0f;
    // The pedestal (a rectangular key off the bezel) or collar housing (a round key).
    bool HasPedestal = false;
    float PedestalWidth = 0.0f;
    float PedestalDepth = 0.0f;
    float PedestalRadius = 0.0f;
    float PedestalBottom = 0.0f;
    float PedestalTop = 0.0f;
    // The glow rim around the key.
    float RimWidth = 0.0f;
    float RimDepth = 0.0f;
    float RimRadius = 0.0f;
    float RimBand = 0.0f;
    float RimY = 0.0f;
    // The toggle's ring track and hold-fill ring.
    float RingInner = 0.0f;
    float RingOuter = 0.0f;
    float RingY = 0.0f;
    float GlyphX = 0.0f;
    float GlyphZ = 0.0f;
    float GlyphHalf = 0.0f;
    LabelPlacement Label = LabelPlacement::Bezel;
    // Relative to the cap when the label is on it.
    float LabelX = 0.0f;
    float LabelY = 0.0f;
    float LabelZ = 0.0f;
    float LabelWidth = 0.0f;
    float LabelHeight = 0.0f;
    float LabelMinCap = 0.0f;
    float LabelMaxCap = 0.0f;
    float LabelFloorCap = 0.0f;
    // The circle a round key's label must stay inside; 0 for none.
    float LabelCircleRadius = 0.0f;
    bool HasSublabel = false;
    float SublabelX = 0.0f;
    float SublabelZ = 0.0f;
    float SublabelWidth = 0.0f;
    float SublabelHeight = 0.0f;
    bool HasHoldBar = false;
    float HoldX = 0.0f;
    float HoldZ = 0.0f;
    float HoldMaxWidth = 0.0f;
    float HoldDepth = 0.0f;
    // The keycap proportions of a rectangular key.
    KeycapShape Cap;
    bool HasPlate = false;
    float DecalY = 0.0f;
    float ShadowY = 0.0f;
};

} // namespace Duskvane::UI
