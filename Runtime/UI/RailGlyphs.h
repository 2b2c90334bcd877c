#pragma once
// The pictures on the rail's and the deck's keys: each icon drawn as flat geometry in a -1..1 box
// out of a few strokes (bars, discs, rings, arcs, triangles, outlines), with stroke digits for the
// numbered queue and candidate keys. A glyph point (x, y) is the vertex (x, 0, y), facing up, so
// the glyph's y runs away from the player; the views scale it onto the key.

#include "Platform/Math/Vector2.h"
#include "UI/RailIcon.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace Duskvane::UI
{

class UiMeshBuilder;

class RailGlyphs
{
public:
    RailGlyphs() = delete;

    // The base segment count of stroke discs.
    static constexpr int32_t RoundSegments = 10;

    // Appends the icon's geometry; a digit below 0 means none. None and values outside the
    // enumeration add nothing.
    static void Build(UiMeshBuilder& builder, RailIcon icon, int32_t digit);
    // The value of the first character '0' to '9' in the label; -1 for an empty label or one
    // without a digit.
    static int32_t DigitOf(std::string_view label) noexcept;
    // The icons that show a digit from their label.
    static bool UsesDigit(RailIcon icon) noexcept { return icon == RailIcon::Queue || icon == RailIcon::Candidate; }

    // --- Primitives (all faces up, in the y = 0 plane) --------------------------------------------
    static int32_t V(UiMeshBuilder& b, Platform::Vector2 p);
    static void Tri(UiMeshBuilder& b, Platform::Vector2 p0, Platform::Vector2 p1, Platform::Vector2 p2);
    static void Quad(UiMeshBuilder& b, Platform::Vector2 p0, Platform::Vector2 p1, Platform::Vector2 p2,
                     Platform::Vector2 p3);
    static void Rect(UiMeshBuilder& b, float cx, float cy, float w, float h);
    static void RectOutline(UiMeshBuilder& b, float cx, float cy, float w, float h, float t);
    // Nothing when the ends are closer than 0.000001.
    static void Bar(UiMeshBuilder& b, Platform::Vector2 from, Platform::Vector2 to, float t);
    // Bars between consecutive points, then round joints and ends.
    static void Stroke(UiMeshBuilder& b, float t, std::initializer_list<Platform::Vector2> points);
    static void Disc(UiMeshBuilder& b, float cx, float cy, float r);
    static void Ring(UiMeshBuilder& b, float cx, float cy, float r, float t, int32_t n);
    // Angles in radians.
    static void Arc(UiMeshBuilder& b, float cx, float cy, float r, float t, float start, float sweep, int32_t n);
    // Angles in degrees; round ends.
    static void ArcStroke(UiMeshBuilder& b, float cx, float cy, float r, float t, float startDeg, float sweepDeg);
    static void EllipseRing(UiMeshBuilder& b, float cx, float cy, float rx, float ry, float t, int32_t n);
    // A stroke digit of size s centred on (cx, cy); the digit is clamped to 0..9.
    static void Digit(UiMeshBuilder& b, float cx, float cy, float s, int32_t digit);
};

} // namespace Duskvane::UI
