#pragma once
// The table UI's named colours: two side colours in three strengths, the ceramic key shells
// by key state, the dark icon plates of keys by state with their inks, the text inks for
// ceramic and cards, the card itself, brass, the groove, the shadow and the progress tracks.
// Each is its 8-bit sRGB value over 255 with alpha 1; the views derive the rest of their
// colours from these with UiColor.

#include "Platform/Math/Color.h"

#include <cstdint>

namespace Duskvane::UI
{

namespace PaletteDetail
{
constexpr float Channel(uint32_t rgb, int shift) noexcept
{
    return static_cast<float>((rgb >> shift) & 255u) / 255.0f;
}
constexpr Platform::Color Hex(uint32_t rgb, float alpha = 1.0f) noexcept
{
    return {Channel(rgb, 16), Channel(rgb, 8), Channel(rgb, 0), alpha};
}
} // namespace PaletteDetail

class UiPalette
{
public:
    UiPalette() = delete;

    // --- Making colours -------------------------------------------------------------------
    // The colour of three bytes 0xRRGGBB (sRGB) with the given alpha.
    static constexpr Platform::Color Hex(uint32_t rgb, float alpha = 1.0f) noexcept
    {
        return PaletteDetail::Hex(rgb, alpha);
    }
    static constexpr Platform::Color WithAlpha(Platform::Color color, float alpha) noexcept
    {
        return {color.r, color.g, color.b, alpha};
    }

    // --- Side colours -----------------------------------------------------------------------
    static constexpr Platform::Color Teal = PaletteDetail::Hex(0x2EC4B6);
    static constexpr Platform::Color TealBright = PaletteDetail::Hex(0x8FF5EA);
    static constexpr Platform::Color TealDeep = PaletteDetail::Hex(0x11706A);
    static constexpr Platform::Color Rust = PaletteDetail::Hex(0xC8553D);
    static constexpr Platform::Color RustBright = PaletteDetail::Hex(0xF29A80);
    static constexpr Platform::Color RustDeep = PaletteDetail::Hex(0x96402D);

    // --- Ceramic key shells by key state, and the card --------------------------------------
    static constexpr Platform::Color Ceramic = PaletteDetail::Hex(0xEFE7D5);
    static constexpr Platform::Color CeramicPrimary = PaletteDetail::Hex(0xCDEDE6);
    static constexpr Platform::Color CeramicHover = PaletteDetail::Hex(0xDDF3EE);
    static constexpr Platform::Color CeramicDanger = PaletteDetail::Hex(0xF5E2DA);
    static constexpr Platform::Color CeramicDisabled = PaletteDetail::Hex(0xC2C1BB);
    static constexpr Platform::Color Card = PaletteDetail::Hex(0xF6F0E2);

    // --- Icon plates by key state and their inks --------------------------------------------
    static constexpr Platform::Color Plate = PaletteDetail::Hex(0x1F4E54);
    static constexpr Platform::Color PlatePrimary = PaletteDetail::Hex(0x176A64);
    static constexpr Platform::Color PlateDanger = PaletteDetail::Hex(0x7A3123);
    static constexpr Platform::Color PlateDisabled = PaletteDetail::Hex(0x4A5254);
    static constexpr Platform::Color PlateInk = PaletteDetail::Hex(0xF4EDDA);
    static constexpr Platform::Color PlateInkDisabled = PaletteDetail::Hex(0xD3D1C9);

    // --- Brass, inks, groove, shadow and tracks ---------------------------------------------
    static constexpr Platform::Color Brass = PaletteDetail::Hex(0xD6AE63);
    static constexpr Platform::Color ToggleInk = PaletteDetail::Hex(0x0E5F5A);
    static constexpr Platform::Color Groove = PaletteDetail::Hex(0x1C2C2E);
    static constexpr Platform::Color Shadow = PaletteDetail::Hex(0x061012);
    static constexpr Platform::Color Ink = PaletteDetail::Hex(0x23474B);
    static constexpr Platform::Color InkDisabled = PaletteDetail::Hex(0x485050);
    static constexpr Platform::Color CardInk = PaletteDetail::Hex(0x1D4E51);
    static constexpr Platform::Color Track = PaletteDetail::Hex(0x24383A);
    static constexpr Platform::Color TrackDisabled = PaletteDetail::Hex(0x5F6767);
    static constexpr Platform::Color GlowDisabled = PaletteDetail::Hex(0x93A3A1);
};

} // namespace Duskvane::UI
