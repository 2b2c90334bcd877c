#pragma once
// The key-light directions of the lit UI shader, towards the light in the lit piece's own
// space (so the look turns with the table) and handed to the shader unnormalised: one for the
// pieces lying on the table (rail, deck, radar housing, desk map, screen frame) and one for the
// cards standing towards the player (HUD plaque, toasts, tutorial card).

#include "Platform/Math/Vector4.h"

namespace Duskvane::UI
{

class UiLighting
{
public:
    UiLighting() = delete;

    static constexpr Platform::Vector4 RailKeyLight{-0.35f, 0.85f, -0.45f, 0.0f};
    static constexpr Platform::Vector4 WallKeyLight{-0.35f, 0.80f, 0.54f, 0.0f};
};

} // namespace Duskvane::UI
