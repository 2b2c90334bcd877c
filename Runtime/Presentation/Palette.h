#pragma once
// The one table of named colours of the board's look (team colours and their variants, the
// miniatures' ceramic, metal and recess tones, terrain kinds, water, skirt and rim, overlay and
// effect colours), authored as 8-bit sRGB triples and held as float colours with alpha 1; the
// conversion to the 8-bit vertex colours of the program's shaders, whose alpha byte carries a
// lit amount instead of opacity; and the WCAG 2 relative luminance and contrast ratio.

#include "Contracts/Enums.h"
#include "Platform/Math/Color.h"

namespace Duskvane::Presentation
{

// The float colour of an 8-bit sRGB triple (usable while the palette is being declared).
constexpr Platform::Color PaletteHex(int r, int g, int b) noexcept
{
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, 1.0f};
}

class Palette
{
public:
    using Color = Platform::Color;
    using Color32 = Platform::Color32;

    static constexpr Color Hex(int r, int g, int b) noexcept { return PaletteHex(r, g, b); }

    // --- Team colours ---------------------------------------------------------------------
    static constexpr Color Teal = PaletteHex(46, 196, 182);
    static constexpr Color Rust = PaletteHex(200, 85, 61);
    static constexpr Color TealLight = PaletteHex(159, 255, 244);
    static constexpr Color RustLight = PaletteHex(255, 179, 138);
    static constexpr Color MarkerRust = PaletteHex(224, 98, 63);
    static constexpr Color TealEnamel = PaletteHex(31, 111, 116);
    static constexpr Color RustEnamel = PaletteHex(156, 63, 44);

    // --- Miniatures and props ----------------------------------------------------------------
    static constexpr Color Ceramic = PaletteHex(233, 229, 220);
    static constexpr Color CeramicShade = PaletteHex(201, 196, 184);
    static constexpr Color DarkMetal = PaletteHex(59, 63, 68);
    static constexpr Color Recess = PaletteHex(30, 33, 36);
    static constexpr Color Wood = PaletteHex(139, 107, 71);
    static constexpr Color Alloy = PaletteHex(255, 212, 94);
    static constexpr Color AlloyDeep = PaletteHex(184, 138, 42);
    static constexpr Color RelayGlow = PaletteHex(191, 248, 255);

    // --- Terrain, water, skirt and rim -------------------------------------------------------
    static constexpr Color Seabed = PaletteHex(178, 156, 108);
    static constexpr Color Shore = PaletteHex(217, 195, 143);
    static constexpr Color Ground = PaletteHex(126, 159, 89);
    static constexpr Color Hill = PaletteHex(93, 118, 57);
    static constexpr Color Cliff = PaletteHex(140, 129, 121);
    static constexpr Color WaterShallow = PaletteHex(62, 154, 166);
    static constexpr Color WaterDeep = PaletteHex(23, 78, 90);
    static constexpr Color SkirtTop = PaletteHex(90, 77, 64);
    static constexpr Color SkirtBottom = PaletteHex(38, 34, 31);
    static constexpr Color Rim = PaletteHex(50, 51, 57);
    static constexpr Color RimBevel = PaletteHex(110, 111, 120);
    static constexpr Color RimOuter = PaletteHex(31, 32, 36);

    // --- Overlays ------------------------------------------------------------------------------
    static constexpr Color Backing = PaletteHex(11, 20, 22);
    static constexpr Color Selection = PaletteHex(244, 255, 253);
    static constexpr Color Candidate = PaletteHex(255, 194, 61);
    static constexpr Color HealthGood = PaletteHex(91, 209, 106);
    static constexpr Color HealthMid = PaletteHex(242, 193, 78);
    static constexpr Color HealthLow = PaletteHex(255, 77, 77);
    static constexpr Color Track = PaletteHex(42, 51, 54);
    static constexpr Color PreviewValid = PaletteHex(69, 224, 125);
    static constexpr Color PreviewInvalid = PaletteHex(255, 74, 74);
    static constexpr Color Lasso = PaletteHex(223, 251, 255);
    static constexpr Color Cursor = PaletteHex(191, 252, 255);
    static constexpr Color CursorDim = PaletteHex(79, 143, 150);
    static constexpr Color RelayTrack = PaletteHex(207, 232, 236);
    static constexpr Color DepositMark = PaletteHex(224, 180, 58);
    static constexpr Color White = PaletteHex(255, 255, 255);

    // --- Effects -------------------------------------------------------------------------------
    static constexpr Color SparkHot = PaletteHex(255, 207, 112);
    static constexpr Color SparkCool = PaletteHex(242, 106, 46);
    static constexpr Color SparkEmber = PaletteHex(204, 74, 10);
    static constexpr Color GlintEdge = PaletteHex(110, 79, 20);
    static constexpr Color SmokeDark = PaletteHex(107, 102, 96);
    static constexpr Color SmokePale = PaletteHex(179, 173, 164);
    static constexpr Color DustDark = PaletteHex(183, 166, 133);
    static constexpr Color DustPale = PaletteHex(222, 212, 190);
    static constexpr Color DustRing = PaletteHex(160, 138, 98);
    static constexpr Color ScorchInner = PaletteHex(59, 47, 39);
    static constexpr Color ScorchOuter = PaletteHex(118, 96, 72);
    static constexpr Color ChipPaper = PaletteHex(226, 210, 172);

    // --- By side and kind ----------------------------------------------------------------------
    // The player's colour for Player, the opponent's for any other side.
    static Color Team(Side side) noexcept { return side == Side::Player ? Teal : Rust; }
    static Color Enamel(Side side) noexcept { return side == Side::Player ? TealEnamel : RustEnamel; }
    static Color TeamLight(Side side) noexcept { return side == Side::Player ? TealLight : RustLight; }
    // The board's marker colour: the opponent's is brighter than its team colour.
    static Color TeamMarker(Side side) noexcept { return side == Side::Player ? Teal : MarkerRust; }
    // The terrain look's colour of a kind (Ground for any kind not listed).
    static Color Terrain(TerrainKind kind) noexcept;

    // --- Arithmetic ----------------------------------------------------------------------------
    // a + (b - a) x t on all four channels; t is not clamped.
    static Color Mix(Color a, Color b, float t) noexcept;
    static Color Scale(Color c, float brightness) noexcept;

    // --- Vertex colours ------------------------------------------------------------------------
    // The 8-bit vertex colour: r, g, b converted to linear when linearSpace, alpha replaced by
    // the lit amount, every channel clamped to 0..1 and rounded to the nearest byte, halves to
    // even.
    static Color32 Vertex(Color srgb, bool linearSpace, float litAmount) noexcept;

    // --- Luminance -----------------------------------------------------------------------------
    // The sRGB decoding of one channel (the power taken in double precision).
    static float Channel(float c) noexcept;
    static float RelativeLuminance(Color srgb) noexcept;
    // 1 for equal colours, 21 for black on white.
    static float ContrastRatio(Color a, Color b) noexcept;
};

} // namespace Duskvane::Presentation
