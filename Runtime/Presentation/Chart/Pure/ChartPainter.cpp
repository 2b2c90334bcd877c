/*
 * Turns a chart height field into RGBA bytes in two stages: each texel is first coloured from its
 * height and its distance to the terrace contours, then the overlays are mixed on top. Set-up
 * traces the contour of each level and builds an index over it, and the rows query those indexes.
 * Three coordinate systems meet here: samples (gx, gz), texels (px, py), and a drawing plane
 * measured in texel widths, where a row is _rowScale high. The raster primitives take plane
 * coordinates, so circles stay round on the map even when texels are not square.
 */
#include "Presentation/Chart/Pure/ChartPainter.h"

#include "Contracts/Errors.h"
#include "Platform/Services/ParallelFor.h"
#include "Presentation/Chart/Pure/ChartHeightField.h"
#include "Presentation/Chart/Pure/ChartNoise.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

namespace
{

using Rgb = ChartPainter::Rgb;

// Smoothstep: the slope is zero at 0 and at 1, so fades built on it start and end without a
// visible edge. The curve holds for t in 0 to 1 only, which is why callers clamp first. S(0.25) is
// 0.0625 * 2.5 = 0.156.
double S(double t) noexcept
{
    return t * t * (3.0 - 2.0 * t);
}

double Clamp01(double v) noexcept
{
    return v <= 0.0 ? 0.0 : (v >= 1.0 ? 1.0 : v);
}

// Antialiased edge: the coverage falls from 1 to 0 over one texel centred on the line's rim. With
// width 2 it is full up to distance 0.5, one half at 1 and zero from 1.5 on.
double LineCoverage(double distance, double width) noexcept
{
    return Clamp01(width / 2.0 + 0.5 - distance);
}

Rgb Over(Rgb under, Rgb ink, double alpha) noexcept
{
    // The negated test also catches a NaN alpha, which Clamp01 lets through, and leaves the colour
    // as it was.
    if (!(alpha > 0.0))
        return under;
    return Rgb::Lerp(under, ink, static_cast<float>(std::min(alpha, 1.0)));
}

Rgb LevelInk(int32_t n) noexcept
{
    return n == 0 ? ChartPainter::InkDark : (n % 2 == 1 ? ChartPainter::Ink : ChartPainter::InkIndex);
}

double LevelWidth(int32_t n, double k) noexcept
{
    return (n == 0 ? 2.4 : (n % 2 == 1 ? 1.3 : 1.9)) * k;
}

double LevelOpacity(int32_t n) noexcept
{
    return n == 0 ? 0.95 : (n % 2 == 1 ? 0.62 : 0.8);
}

void CheckSize(int32_t side)
{
    if (side < ChartPainter::MinDimension || side > ChartPainter::MaxDimension)
        throw ArgumentOutOfRangeError("width", "chart texture must be 16..8192 texels per side");
}

} // namespace

std::vector<uint8_t> ChartPainter::Paint(const ChartHeightField* field, int32_t width, int32_t height,
                                         bool parallel)
{
    if (field == nullptr)
        throw ArgumentNullError("field");
    CheckSize(width);
    // The width is checked before this point because HeightFor derives the height from it. A
    // height passed in explicitly need not be a power of two.
    if (height <= 0)
        height = HeightFor(field, width);
    CheckSize(height);
    Painter painter(*field, width, height);
    painter.Run(parallel);
    // Pixels is a member, so returning it without the move would copy the whole buffer, up to 8192
    // * 8192 * 4 bytes.
    return std::move(painter.Pixels);
}

// The cell size cancels out, leaving width * depth / grid width. A grid of 100 by 60 cells at
// width 2048 gives 1228.8, rounded to 1229, and so a height of 2048; 100 by 50 gives exactly 1024.
int32_t ChartPainter::HeightFor(const ChartHeightField* field, int32_t width)
{
    if (field == nullptr)
        throw ArgumentNullError("field");
    const double aspect =
        field->CellSizeM() * field->GridDepth() * width / (field->CellSizeM() * field->GridWidth());
    double rounded = std::nearbyint(aspect);
    // Written as a negated comparison so that NaN also ends up at 1.
    if (!(rounded >= 1.0))
        rounded = 1.0;
    const double target = std::min(rounded, static_cast<double>(MaxDimension));
    // A very narrow map would ask for fewer texels than a chart texture may have; the texture
    // keeps the smallest allowed side instead of refusing to paint.
    int32_t height = MinDimension;
    // The target is at most 8192, which is 16 doubled nine times, so the doubling cannot pass the
    // maximum.
    while (height < target)
        height *= 2;
    return height;
}

// The painter keeps a reference to the field, so the field must outlive it.
ChartPainter::Painter::Painter(const ChartHeightField& field, int32_t width, int32_t height)
    : _f(field), _h(field.Heights()), _sx(field.SamplesX()), _sz(field.SamplesZ()), _w(width), _ht(height)
{
    _gxPerPx = static_cast<double>(_sx - 1) / _w;
    _gzPerPx = static_cast<double>(_sz - 1) / _ht;
    _pxPerSample = 1.0 / _gxPerPx;
    // Height of one texel row in texel widths. With 257 by 129 samples on a 2048 by 2048 texture,
    // a sample is 8 texels wide and a row covers 0.0625 samples, so the scale is 0.5.
    _rowScale = _pxPerSample * _gzPerPx;
    Pixels.assign(static_cast<size_t>(_w) * static_cast<size_t>(_ht) * 4, 0);
    _k = static_cast<float>(width) / 2048.0f;
    const double k = _k;
    // Border distances in texels at width 2048, scaled by k. They grow in the order outer line,
    // bar, inner line, and _borderReach lies just beyond the last of them.
    _borderOuter0 = 3.0 * k;
    _borderOuter1 = 5.4 * k;
    _barIn = 10.6 * k;
    _barOut = 6.8 * k;
    _borderInner0 = 11.8 * k;
    _borderInner1 = 13.0 * k;
    _borderReach = 13.6 * k;
    _level.reserve(Levels);
    for (int32_t n = 0; n < Levels; ++n)
    {
        // Slot n must hold the contour of level n, because PaintRow picks an index directly by
        // terrace number.
        _segments[static_cast<size_t>(n)] = ChartContours::Trace(_h, _sx, _sz, n);
        _level.emplace_back(_segments[static_cast<size_t>(n)], _sx - 1, _sz - 1, 1.0);
    }
}

void ChartPainter::Painter::Run(bool parallel)
{
    // Has to come before the rows, since PaintRow reads the distance grid for open water.
    BuildSeaDistance();
    PlaceRose();
    if (parallel)
    {
        Platform::ParallelFor(0, _ht, [this](int32_t py) { PaintRow(py); });
    }
    else
    {
        for (int32_t py = 0; py < _ht; ++py)
            PaintRow(py);
    }
    // PaintRow overwrites all four channels of a texel, so anything drawn before the rows are
    // finished would be lost.
    DrawDepthContours();
    DrawSoundings();
    DrawHachures();
    DrawRose();
    DrawBorder();
}

void ChartPainter::Painter::BuildSeaDistance()
{
    _seaDistance.assign(static_cast<size_t>(_sx) * static_cast<size_t>(_sz), 0.0f);
    for (int32_t i = 0; i < _sz; ++i)
    {
        for (int32_t j = 0; j < _sx; ++j)
        {
            const size_t s = static_cast<size_t>(j) + static_cast<size_t>(i) * _sx;
            const float d = static_cast<float>(_level[0].NearestDistance(j, i, 15.0));
            // Land is negative and water positive, so interpolating between neighbours passes
            // through zero near the coast. With -0.4 on land and 0.6 at sea, the zero lies 0.4 of
            // the way across. A height of exactly 0 counts as water, as it does in PaintRow.
            _seaDistance[s] = _h[s] > 0.0f ? -d : d;
        }
    }
}

double ChartPainter::Painter::SeaDistanceAt(double gx, double gz) const noexcept
{
    // NaN becomes 0 here, because casting it to an integer below would be undefined.
    gx = gx == gx ? std::clamp(gx, 0.0, static_cast<double>(_sx - 1)) : 0.0;
    gz = gz == gz ? std::clamp(gz, 0.0, static_cast<double>(_sz - 1)) : 0.0;
    // Stopping at _sx - 2 keeps the right-hand neighbour inside the grid. On the last column the
    // fraction becomes 1 instead, so the edge sample is still returned exactly. This needs at
    // least two samples per axis.
    const int32_t i = std::min(static_cast<int32_t>(gx), _sx - 2);
    const int32_t j = std::min(static_cast<int32_t>(gz), _sz - 2);
    const double fx = gx - i;
    const double fz = gz - j;
    const auto at = [this](int32_t x, int32_t z)
    { return static_cast<double>(_seaDistance[static_cast<size_t>(x) + static_cast<size_t>(z) * _sx]); };
    const double lower = at(i, j) + (at(i + 1, j) - at(i, j)) * fx;
    const double upper = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * fx;
    return lower + (upper - lower) * fz;
}

// Positive when the point lies clear of the border. At width 2048 with 8 texels per sample the
// border takes 13.6 / 8 = 1.7 samples, so a point 5 samples from the nearest edge gives 3.3.
double ChartPainter::Painter::BorderDistanceSamples(double gx, double gz) const noexcept
{
    const double edge = std::min(std::min(gx, _sx - 1 - gx), std::min(gz, _sz - 1 - gz));
    return edge - _borderReach / _pxPerSample;
}

// A brightness factor around 1 made of four noise layers, from fine fibres to blotches some 260
// texels wide. Each layer has its own seed offset so that their patterns do not line up.
float ChartPainter::Painter::Grain(double x, double y) const noexcept
{
    return 1.0f + 0.02f * static_cast<float>(ChartNoise::Fbm(0.42 * x, 0.27 * y, GrainSeed, 2)) +
           0.016f * (ChartNoise::Value(1.1 * x, 1.1 * y, GrainSeed + 7u) - 0.5f) +
           0.026f * static_cast<float>(ChartNoise::Fbm(x / 46.0, y / 46.0, GrainSeed + 13u, 3)) +
           0.05f * (ChartNoise::Value(x / 260.0, y / 260.0, GrainSeed + 29u) - 0.5f);
}

float ChartPainter::Painter::InkVariation(double x, double y) const noexcept
{
    return 0.86f + 0.14f * ChartNoise::Value(x / 5.0, y / 5.0, GrainSeed + 41u);
}

// Places at most one dot in each cell of a 7k grid, shifted by hashes of the cell, so the pattern
// is the same for any row order.
double ChartPainter::Painter::SandStipple(double x, double y) const noexcept
{
    const double k = _k;
    const double cell = 7.0 * k;
    const int32_t cx = static_cast<int32_t>(std::floor(x / cell));
    const int32_t cz = static_cast<int32_t>(std::floor(y / cell));
    double best = 0.0;
    // Neighbouring cells are searched because a dot can spill over: with a hash of 0 it sits 1.05
    // texels from its cell's side at k = 1, yet fades out only 1.1 texels from its centre.
    for (int32_t row = cz - 1; row <= cz + 1; ++row)
    {
        for (int32_t col = cx - 1; col <= cx + 1; ++col)
        {
            if (ChartNoise::Hash01(col, row, GrainSeed + 61u) < 0.45f)
                continue;
            const double dx = (col + 0.15 + 0.7 * ChartNoise::Hash01(col, row, GrainSeed + 62u)) * cell;
            const double dz = (row + 0.15 + 0.7 * ChartNoise::Hash01(col, row, GrainSeed + 63u)) * cell;
            const double distance = std::sqrt((x - dx) * (x - dx) + (y - dz) * (y - dz));
            best = std::max(best, Clamp01(0.6 * k + 0.5 - distance));
        }
    }
    return best;
}

void ChartPainter::Painter::PaintRow(int32_t py)
{
    const double k = _k;
    const double rowY = py * _rowScale;
    for (int32_t px = 0; px < _w; ++px)
    {
        const double gx = (px + 0.5) * _gxPerPx;
        const double gz = (py + 0.5) * _gzPerPx;
        const double d = _f.HeightAtGrid(gx, gz);
        const float grain = Grain(px, rowY);
        const double v = InkVariation(px, rowY);
        Rgb colour;
        double g = 0.0;
        double h = 0.0;
        if (d > 0.0)
        {
            // Terrace n lies between contour n and contour n + 1: height 2.3 gives level 2, with r
            // measured to contour 2 and m to contour 3. Level 7 is open at the top.
            const int32_t level = std::min(static_cast<int32_t>(d), 7);
            const double r = _level[static_cast<size_t>(level)].NearestDistance(gx, gz, 0.85) * _pxPerSample;
            const double m =
                level < 7
                    ? _level[static_cast<size_t>(level + 1)].NearestDistance(gx, gz, 0.85) * _pxPerSample
                    : 1'000'000.0;
            const Rgb base = Paper.Mul(BandTint[static_cast<size_t>(level)]);
            if (level > 0)
            {
                colour = base.Scale(grain);
            }
            else
            {
                const double wash = 1.0 - S(Clamp01(r / (10.0 * k)));
                colour = Rgb::Lerp(base, ShoreWash, static_cast<float>(0.22 * wash * wash)).Scale(grain);
                if (r > 3.0 * k)
                    colour = Over(colour, Ink, 0.32 * SandStipple(px + 0.5, (py + 0.5) * _rowScale));
            }
            // Each contour is drawn in two halves: the terrace above it uses r and the terrace
            // below uses m. Both take ink, width and opacity from the same level functions, so the
            // halves match.
            colour = Over(colour, LevelInk(level),
                          v * LevelOpacity(level) * LineCoverage(r, LevelWidth(level, k)));
            if (level < 7)
            {
                colour = Over(colour, LevelInk(level + 1),
                              v * LevelOpacity(level + 1) * LineCoverage(m, LevelWidth(level + 1, k)));
            }
            g = 1.0 - S(Clamp01(r / (3.5 * k)));
            h = level < 7 ? 1.0 - S(Clamp01(m / (11.0 * k))) : 0.0;
        }
        else
        {
            double coast = _level[0].NearestDistance(gx, gz, 2.2);
            // Beyond the exact search range the coarser grid takes over. The floor of 2.2 stops an
            // interpolated value from pulling open water back towards the coast: 1.9 becomes 2.2,
            // while 6.4 stays.
            if (coast >= 2.2)
                coast = std::max(2.2, SeaDistanceAt(gx, gz));
            const double t = coast * _pxPerSample;
            // The deepest colour is reached at 3 * 2.2 = 6.6 samples from the coast.
            double depth = S(Clamp01((coast / 3.0) / 2.2));
            depth = 0.85 * depth + 0.15 * depth * depth;
            const double fade = 1.0 - S(Clamp01(t / (20.0 * k)));
            const double wash = 0.55 * fade * fade;
            colour = Rgb::Lerp(Rgb::Lerp(SeaShallow, SeaDeep, static_cast<float>(depth)), SeaWash,
                               static_cast<float>(wash))
                         .Scale(1.0f + 0.7f * (grain - 1.0f));
            colour = Over(colour, SeaInk, v * 0.3 * LineCoverage(std::abs(t - 5.5 * k), 0.9 * k));
            colour = Over(colour, SeaInk, v * 0.17 * LineCoverage(std::abs(t - 10.5 * k), 0.8 * k));
            // The seaward half of the coast line. Width 2.4 and opacity 0.95 repeat LevelWidth(0)
            // and LevelOpacity(0) and must change together with them.
            colour = Over(colour, LevelInk(0), v * 0.95 * LineCoverage(t, 2.4 * k));
            h = 1.0 - S(Clamp01(t / (11.0 * k)));
        }
        // The edge code is 0.5 on open ground, rises to 0.95 just above a contour and drops to
        // 0.095 just below one, so alpha tells the two sides of a step apart.
        Write(px, py, colour, static_cast<float>(0.5 + 0.45 * g - 0.405 * h));
    }
}

// --- Raster primitives ---------------------------------------------------------------------------

uint8_t ChartPainter::Painter::ToByte(float v) noexcept
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

ChartPainter::Rgb ChartPainter::Painter::Read(int32_t px, int32_t py) const noexcept
{
    const size_t i = (static_cast<size_t>(py) * _w + px) * 4;
    return {Pixels[i] / 255.0f, Pixels[i + 1] / 255.0f, Pixels[i + 2] / 255.0f};
}

void ChartPainter::Painter::Write(int32_t px, int32_t py, Rgb colour, float alpha) noexcept
{
    const size_t i = (static_cast<size_t>(py) * _w + px) * 4;
    Pixels[i] = ToByte(colour.R);
    Pixels[i + 1] = ToByte(colour.G);
    Pixels[i + 2] = ToByte(colour.B);
    Pixels[i + 3] = ToByte(alpha);
}

// Leaves the alpha byte alone, so overlays drawn through here keep the edge code written by
// PaintRow. Texels outside the texture are skipped.
void ChartPainter::Painter::Blend(int32_t px, int32_t py, Rgb ink, double alpha) noexcept
{
    if (px < 0 || py < 0 || px >= _w || py >= _ht || !(alpha > 0.0))
        return;
    const Rgb mixed = Rgb::Lerp(Read(px, py), ink, static_cast<float>(std::min(alpha, 1.0)));
    const size_t i = (static_cast<size_t>(py) * _w + px) * 4;
    Pixels[i] = ToByte(mixed.R);
    Pixels[i + 1] = ToByte(mixed.G);
    Pixels[i + 2] = ToByte(mixed.B);
}

// Inclusive row range for a span in plane units. Limits are applied while still in double, because
// casting an out-of-range value would be undefined. A span outside the texture gives first > last,
// and the callers' loops do not run.
void ChartPainter::Painter::RowRange(double y0, double y1, int32_t& first, int32_t& last) const noexcept
{
    const double a = std::floor(y0 / _rowScale);
    const double b = std::ceil(y1 / _rowScale);
    first = a > 0.0 ? static_cast<int32_t>(std::min(a, static_cast<double>(_ht))) : 0;
    last = b < _ht - 1 ? static_cast<int32_t>(std::max(b, -1.0)) : _ht - 1;
}

void ChartPainter::Painter::ColumnRange(double x0, double x1, int32_t& first, int32_t& last) const noexcept
{
    const double a = std::floor(x0);
    const double b = std::ceil(x1);
    first = a > 0.0 ? static_cast<int32_t>(std::min(a, static_cast<double>(_w))) : 0;
    last = b < _w - 1 ? static_cast<int32_t>(std::max(b, -1.0)) : _w - 1;
}

// A line with round ends whose width runs from w0 to w1. Each texel takes the width at its nearest
// point on the segment: from 4 to 2, the half width midway is 1.5. Strokes joined end to end
// overlap, so with alpha below 1 the joint takes ink twice.
void ChartPainter::Painter::Stroke(double x0, double y0, double x1, double y1, double w0, double w1, Rgb ink,
                                   double alpha)
{
    const double grow = std::max(w0, w1) / 2.0 + 1.0;
    int32_t r0, r1, c0, c1;
    RowRange(std::min(y0, y1) - grow, std::max(y0, y1) + grow, r0, r1);
    ColumnRange(std::min(x0, x1) - grow, std::max(x0, x1) + grow, c0, c1);
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    for (int32_t py = r0; py <= r1; ++py)
    {
        const double cy = RowCentre(py);
        for (int32_t px = c0; px <= c1; ++px)
        {
            const double cx = px + 0.5;
            // A segment of zero length keeps t at 0 and comes out as a round dot of diameter w0.
            const double t =
                len2 > 0.0 ? std::clamp(((cx - x0) * dx + (cy - y0) * dy) / len2, 0.0, 1.0) : 0.0;
            const double ex = cx - (x0 + t * dx);
            const double ey = cy - (y0 + t * dy);
            const double coverage = Clamp01((w0 + (w1 - w0) * t) / 2.0 + 0.5 - std::sqrt(ex * ex + ey * ey));
            Blend(px, py, ink, alpha * coverage);
        }
    }
}

void ChartPainter::Painter::Dot(double x, double y, double diameter, Rgb ink, double alpha)
{
    Disc(x, y, diameter / 2.0, ink, alpha);
}

void ChartPainter::Painter::Disc(double cx, double cy, double radius, Rgb colour, double alpha)
{
    int32_t r0, r1, c0, c1;
    RowRange(cy - radius - 1.0, cy + radius + 1.0, r0, r1);
    ColumnRange(cx - radius - 1.0, cx + radius + 1.0, c0, c1);
    for (int32_t py = r0; py <= r1; ++py)
    {
        const double y = RowCentre(py) - cy;
        for (int32_t px = c0; px <= c1; ++px)
        {
            const double x = px + 0.5 - cx;
            Blend(px, py, colour, alpha * Clamp01(radius + 0.5 - std::sqrt(x * x + y * y)));
        }
    }
}

void ChartPainter::Painter::Ring(double cx, double cy, double radius, double width, Rgb colour, double alpha)
{
    const double grow = radius + width + 1.0;
    int32_t r0, r1, c0, c1;
    RowRange(cy - grow, cy + grow, r0, r1);
    ColumnRange(cx - grow, cx + grow, c0, c1);
    for (int32_t py = r0; py <= r1; ++py)
    {
        const double y = RowCentre(py) - cy;
        for (int32_t px = c0; px <= c1; ++px)
        {
            const double x = px + 0.5 - cx;
            const double coverage = Clamp01(width / 2.0 + 0.5 - std::abs(std::sqrt(x * x + y * y) - radius));
            Blend(px, py, colour, alpha * coverage);
        }
    }
}

void ChartPainter::Painter::FillTriangle(double ax, double ay, double bx, double by, double cx, double cy,
                                         Rgb colour, double alpha)
{
    const double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    if (std::abs(area) < 1e-9)
        return;
    // The sign makes all three edge tests positive inside, whichever way round the corners are
    // given.
    const double sign = area > 0.0 ? 1.0 : -1.0;
    int32_t r0, r1, c0, c1;
    RowRange(std::min({ay, by, cy}), std::max({ay, by, cy}), r0, r1);
    ColumnRange(std::min({ax, bx, cx}), std::max({ax, bx, cx}), c0, c1);
    const auto edge = [sign](double x0, double y0, double x1, double y1, double x, double y)
    { return sign * ((x1 - x0) * (y - y0) - (y1 - y0) * (x - x0)); };
    static constexpr std::array<double, 4> Offsets{0.125, 0.375, 0.625, 0.875};
    for (int32_t py = r0; py <= r1; ++py)
    {
        for (int32_t px = c0; px <= c1; ++px)
        {
            int32_t count = 0;
            // Sixteen points per texel give the coverage; 10 of them inside means 0.625 of the
            // alpha.
            for (const double oy : Offsets)
            {
                const double y = (py + oy) * _rowScale;
                for (const double ox : Offsets)
                {
                    const double x = px + ox;
                    if (edge(ax, ay, bx, by, x, y) >= 0.0 && edge(bx, by, cx, cy, x, y) >= 0.0 &&
                        edge(cx, cy, ax, ay, x, y) >= 0.0)
                        ++count;
                }
            }
            if (count > 0)
                Blend(px, py, colour, alpha * count / 16.0);
        }
    }
}

// Visits points at distances phase, phase + spacing and so on along the line, carrying the
// remainder across corners. With phase 2, spacing 6 and segments of 5 and 10, the points lie 2
// into the first and 3 and 9 into the second. The spacing must be positive or the inner loop never
// ends, and the phase must not be negative.
void ChartPainter::Painter::Walk(const ContourPolyline& line, double spacing, double phase,
                                 const Visit& visit) const
{
    const int32_t n = line.Count();
    if (n < 2)
        return;
    const int32_t segments = line.Closed ? n : n - 1;
    double travelled = 0.0;
    double next = phase;
    for (int32_t i = 0; i < segments; ++i)
    {
        const size_t a = static_cast<size_t>(i);
        const size_t b = static_cast<size_t>((i + 1) % n);
        const double x0 = line.X[a] * _pxPerSample, y0 = line.Z[a] * _pxPerSample;
        const double x1 = line.X[b] * _pxPerSample, y1 = line.Z[b] * _pxPerSample;
        const double len = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
        if (len <= 1e-9)
            continue;
        const double tx = (x1 - x0) / len;
        const double ty = (y1 - y0) / len;
        while (next <= travelled + len)
        {
            const double t = next - travelled;
            visit(x0 + tx * t, y0 + ty * t, tx, ty);
            next += spacing;
        }
        travelled += len;
    }
}

} // namespace Duskvane::Presentation
