#pragma once
// Paints the paper sea chart of the chart look as raw RGBA bytes from the chart height field:
// paper tinted per terrace, a shore wash and sand stipple on the lowest terrace, the sea shaded by
// its distance from the coast with two water lines, one contour line per terrace level, and an
// edge code in the alpha channel; then, on the calling thread, the overlays (dotted depth lines,
// soundings, cliff hachures, compass rose, border with scale bar). Rows may be painted in
// parallel: a row reads only what was fixed before the loop and writes only its own texels, so
// the bytes never depend on the scheduling. Every size is a multiple of k = width / 2048, so a
// narrower chart is the same picture scaled down; only the paper grain is fixed per texel.
//
// Split: ChartPainter.cpp (set-up, rows, raster primitives), ChartPainter.Overlays.cpp.

#include "Presentation/Chart/Pure/ChartContours.h"
#include "Presentation/Chart/Pure/ContourSegmentIndex.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace Duskvane::Presentation
{

class ChartHeightField;

// A colour of the painter, 0 to 1 per channel.
struct ChartRgb
{
    float R = 0.0f;
    float G = 0.0f;
    float B = 0.0f;

    static constexpr ChartRgb Hex(int r, int g, int b) noexcept
    {
        return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                static_cast<float>(b) / 255.0f};
    }
    ChartRgb Scale(float s) const noexcept { return {R * s, G * s, B * s}; }
    ChartRgb Mul(ChartRgb o) const noexcept { return {R * o.R, G * o.G, B * o.B}; }
    static ChartRgb Lerp(ChartRgb a, ChartRgb b, float t) noexcept
    {
        return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
    }
};

class ChartPainter
{
public:
    using Rgb = ChartRgb;

    static constexpr Rgb Paper = Rgb::Hex(239, 228, 200);
    static constexpr Rgb PaperLight = Rgb::Hex(246, 238, 216);
    static constexpr Rgb ShoreWash = Rgb::Hex(230, 211, 166);
    static constexpr Rgb Ink = Rgb::Hex(106, 74, 44);
    static constexpr Rgb InkIndex = Rgb::Hex(90, 61, 36);
    static constexpr Rgb InkDark = Rgb::Hex(69, 48, 30);
    static constexpr Rgb InkMid = Rgb::Hex(158, 123, 82);
    static constexpr Rgb SeaShallow = Rgb::Hex(156, 203, 194);
    static constexpr Rgb SeaDeep = Rgb::Hex(79, 143, 156);
    static constexpr Rgb SeaWash = Rgb::Hex(203, 227, 214);
    static constexpr Rgb SeaInk = Rgb::Hex(45, 95, 105);
    // Level 0 warmer than level 1; from level 1 up the paper darkens a little per level.
    static constexpr std::array<Rgb, 8> BandTint{{{0.992f, 0.975f, 0.925f},
                                                  {1.0f, 1.0f, 1.0f},
                                                  {0.99f, 0.983f, 0.968f},
                                                  {0.978f, 0.966f, 0.942f},
                                                  {0.968f, 0.95f, 0.918f},
                                                  {0.958f, 0.936f, 0.898f},
                                                  {0.948f, 0.922f, 0.88f},
                                                  {0.938f, 0.908f, 0.862f}}};

    static constexpr int32_t DefaultWidth = 2048;
    static constexpr int32_t DefaultHeight = 2048;
    static constexpr int32_t MaxDimension = 8192;
    // The smallest side a chart texture may have.
    static constexpr int32_t MinDimension = 16;

    // A height of 0 or less becomes HeightFor(field, width). ArgumentNullError("field");
    // ArgumentOutOfRangeError("width") "chart texture must be 16..8192 texels per side".
    static std::vector<uint8_t> Paint(const ChartHeightField* field, int32_t width, int32_t height,
                                      bool parallel);
    // The map's aspect applied to the width, rounded half to even, raised to a power of two
    // within 16 .. 8192. ArgumentNullError("field").
    static int32_t HeightFor(const ChartHeightField* field, int32_t width);
    // Where the rose of a chart of that size would stand (logical metres, radius in texels),
    // without painting. ArgumentNullError("field").
    static void FindCompassRose(const ChartHeightField* field, int32_t width, int32_t height,
                                double& xLogicalM, double& zLogicalM, double& radiusTexels);

    class Painter
    {
    public:
        static constexpr uint32_t GrainSeed = 1346457678u;
        static constexpr int32_t Levels = 8;
        static constexpr std::array<double, 3> DepthCells{0.6, 1.25, 2.1};

        Painter(const ChartHeightField& field, int32_t width, int32_t height);
        void Run(bool parallel);

        std::vector<uint8_t> Pixels;
        double RoseGx = 0.0;
        double RoseGz = 0.0;
        double RoseRadius = 0.0;

        // --- Overlays (ChartPainter.Overlays.cpp) ---------------------------------------------
        void PlaceRose();
        void DrawDepthContours();
        void DrawSoundings();
        void DrawHachures();
        void DrawRose();
        void DrawBorder();
        bool InsideRose(double x, double y, double margin) const noexcept;
        static bool NearDepthContour(double depthCells) noexcept;
        bool NearCliff(double gx, double gz) const noexcept;
        void RosePoint(double cx, double cy, double angle, double length, double halfWidth, Rgb dark);
        static double Hyp(double a, double b) noexcept;

        // --- Rows and fields ----------------------------------------------------------------
        void BuildSeaDistance();
        double SeaDistanceAt(double gx, double gz) const noexcept;
        double BorderDistanceSamples(double gx, double gz) const noexcept;
        void PaintRow(int32_t py);
        float Grain(double x, double y) const noexcept;
        float InkVariation(double x, double y) const noexcept;
        double SandStipple(double x, double y) const noexcept;

        // --- Raster primitives ----------------------------------------------------------------
        static uint8_t ToByte(float v) noexcept;
        Rgb Read(int32_t px, int32_t py) const noexcept;
        void Write(int32_t px, int32_t py, Rgb colour, float alpha) noexcept;
        void Blend(int32_t px, int32_t py, Rgb ink, double alpha) noexcept;
        void Stroke(double x0, double y0, double x1, double y1, double w0, double w1, Rgb ink, double alpha);
        void Dot(double x, double y, double diameter, Rgb ink, double alpha);
        void Disc(double cx, double cy, double radius, Rgb colour, double alpha);
        void Ring(double cx, double cy, double radius, double width, Rgb colour, double alpha);
        void FillTriangle(double ax, double ay, double bx, double by, double cx, double cy, Rgb colour,
                          double alpha);
        using Visit = std::function<void(double x, double y, double tx, double ty)>;
        void Walk(const ContourPolyline& line, double spacing, double phase, const Visit& visit) const;

    private:
        void RowRange(double y0, double y1, int32_t& first, int32_t& last) const noexcept;
        void ColumnRange(double x0, double x1, int32_t& first, int32_t& last) const noexcept;
        double RowCentre(int32_t py) const noexcept { return (py + 0.5) * _rowScale; }

        const ChartHeightField& _f;
        std::span<const float> _h;
        int32_t _sx;
        int32_t _sz;
        int32_t _w;
        int32_t _ht;
        double _gxPerPx;
        double _gzPerPx;
        double _pxPerSample;
        double _rowScale;
        std::vector<ContourSegmentIndex> _level;
        std::array<std::vector<ContourSegment>, Levels> _segments;
        std::vector<float> _seaDistance;
        bool _rosePlaced = false;
        float _k;
        double _borderOuter0;
        double _borderOuter1;
        double _barIn;
        double _barOut;
        double _borderInner0;
        double _borderInner1;
        double _borderReach;
    };
};

} // namespace Duskvane::Presentation
