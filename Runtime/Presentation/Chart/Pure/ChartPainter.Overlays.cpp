// The marks drawn over the painted rows, on the calling thread: dotted depth lines, soundings,
// cliff hachures, the compass rose with its north letter and the border with its scale bar; and
// the rose's placement, fixed before the rows because the dots and soundings keep clear of it.

#include "Presentation/Chart/Pure/ChartPainter.h"
#include "Contracts/Errors.h"
#include "Presentation/Chart/Pure/ChartHeightField.h"
#include "Presentation/Chart/Pure/ChartNoise.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Duskvane::Presentation
{

namespace
{

double Clamp01(double v) noexcept
{
    return v <= 0.0 ? 0.0 : (v >= 1.0 ? 1.0 : v);
}

// Coverage of a texel at distance d by the band from a to b, with a ramp one texel wide at both
// edges. For a band from 10 to 12, d = 9.5 gives 0, d = 10 gives 0.5 and d = 10.5 gives 1.
double Band(double d, double a, double b) noexcept
{
    return Clamp01(std::min(d - a + 0.5, b - d + 0.5));
}

ChartPainter::Rgb Mix(ChartPainter::Rgb under, ChartPainter::Rgb ink, double coverage) noexcept
{
    // Written as a negation so that NaN coverage leaves the colour alone; the cap at 1 below lets
    // callers pass sums of several bands.
    if (!(coverage > 0.0))
        return under;
    return ChartPainter::Rgb::Lerp(under, ink, static_cast<float>(std::min(coverage, 1.0)));
}

} // namespace

double ChartPainter::Painter::Hyp(double a, double b) noexcept
{
    return std::sqrt(a * a + b * b);
}

// Searches the inner samples for the sea point with the best weighted clearance, then sizes the
// rose to fit there. InsideRose and DrawRose read the result, so this has to run before them.
void ChartPainter::Painter::PlaceRose()
{
    if (_rosePlaced)
        return;
    // Set before the search, so a map without room for a rose is not searched again.
    _rosePlaced = true;
    if (_seaDistance.empty())
        BuildSeaDistance();
    const double k = _k;
    const double lastX = _sx - 1;
    const double lastZ = _sz - 1;
    const double hd = Hyp(lastX, lastZ) / 2.0;
    double bestScore = -std::numeric_limits<double>::infinity();
    double bestClearance = 0.0;
    int32_t bestJ = 0;
    int32_t bestI = 0;
    for (int32_t i = 1; i <= _sz - 2; ++i)
    {
        for (int32_t j = 1; j <= _sx - 2; ++j)
        {
            const double s = _seaDistance[static_cast<size_t>(j) + static_cast<size_t>(i) * _sx];
            if (!(s > 0.0))
                continue;
            // The radius, in samples, of the largest circle here that touches neither land nor the
            // border.
            const double c = std::min(s, BorderDistanceSamples(j, i));
            if (!(c > 0.0))
                continue;
            const double q = std::min(std::min(Hyp(j, i), Hyp(lastX - j, i)),
                                      std::min(Hyp(j, lastZ - i), Hyp(lastX - j, lastZ - i)));
            // Clearance counts most, raised by up to 20 percent near a corner and up to 35 percent
            // toward the last row. Clearance 10 at the map centre scores 10 * 1.175 = 11.75, and
            // loses to clearance 9 at q = hd / 2 and i = 0.8 * lastZ, which scores 9 * 1.38 =
            // 12.42.
            const double score = c * (1.0 + 0.2 * std::max(0.0, 1.0 - q / hd) + 0.35 * i / lastZ);
            // The strict comparison keeps the first of equal scores in scan order, so the
            // placement is repeatable.
            if (score > bestScore)
            {
                bestScore = score;
                bestClearance = c;
                bestJ = j;
                bestI = i;
            }
        }
    }
    const double label = std::max(7.0 * k, std::min(14.0 * k, 0.3 * bestClearance * _pxPerSample));
    // Leaves room for the letter and its gap. With k = 1 and a clearance of 60 texels the label is
    // 14 and the radius 51.6 - 14 - 3 = 34.6. Below about 44.6 texels of clearance the radius
    // falls under 22 and no rose is placed; a map without sea ends the same way, with clearance 0.
    const double radius = std::min(0.86 * bestClearance * _pxPerSample - label - 3.0 * k, 96.0 * k);
    if (radius < 22.0 * k)
    {
        RoseRadius = 0.0;
        return;
    }
    RoseGx = bestJ;
    // Moves the centre back by half of the letter and its gap, so that rose and letter together
    // are centred on the chosen point.
    RoseGz = bestI - (3.0 * k + label) / 2.0 / _pxPerSample;
    RoseRadius = radius;
}

bool ChartPainter::Painter::InsideRose(double x, double y, double margin) const noexcept
{
    if (!(RoseRadius > 0.0))
        return false;
    const double dx = x - RoseGx * _pxPerSample;
    const double dy = y - RoseGz * _pxPerSample;
    // The letter ends at most 3k + 14k = 17k beyond the radius. The 16k here covers it only
    // together with the caller's margin, which is 4k for the depth dots and 8k for the soundings.
    return Hyp(dx, dy) < RoseRadius + margin + 16.0 * static_cast<double>(_k);
}

bool ChartPainter::Painter::NearDepthContour(double depthCells) noexcept
{
    for (const double depth : DepthCells)
    {
        // Measured in map cells, not samples; it keeps soundings from blurring into the dotted
        // depth lines.
        if (std::abs(depthCells - depth) <= 0.2)
            return true;
    }
    return false;
}

bool ChartPainter::Painter::NearCliff(double gx, double gz) const noexcept
{
    // Three samples make a cell, so gx = 7.5 lies in cell 2 and columns 1 to 3 are looked at.
    // Neighbours off the map are fine, because KindAtCell clamps.
    const int32_t cx = static_cast<int32_t>(gx / 3.0);
    const int32_t cz = static_cast<int32_t>(gz / 3.0);
    for (int32_t z = cz - 1; z <= cz + 1; ++z)
    {
        for (int32_t x = cx - 1; x <= cx + 1; ++x)
        {
            if (_f.KindAtCell(x, z) == TerrainKind::Cliff)
                return true;
        }
    }
    return false;
}

void ChartPainter::Painter::DrawDepthContours()
{
    const double k = _k;
    for (int32_t n = 0; n < static_cast<int32_t>(DepthCells.size()); ++n)
    {
        // The sea distance is in samples while DepthCells is in cells, hence the factor 3.
        const std::vector<ContourSegment> segments =
            ChartContours::Trace(_seaDistance, _sx, _sz, 3.0 * DepthCells[static_cast<size_t>(n)]);
        // Dots stand further apart on each later line: 5.5k, 7k, 8.5k and so on.
        const double spacing = (5.5 + 1.5 * n) * k;
        for (const ContourPolyline& line : ChartContours::Chain(segments))
        {
            Walk(line, spacing, spacing / 2.0,
                 [&](double x, double y, double, double)
                 {
                     if (BorderDistanceSamples(x / _pxPerSample, y / _pxPerSample) < 0.3 ||
                         InsideRose(x, y, 4.0 * k))
                         return;
                     Dot(x, y, 1.7 * k, SeaInk, 0.62);
                 });
        }
    }
}

// Scatters sounding dots over a coarse lattice, one candidate every 6 samples (two cells). Hashes
// of the lattice point decide whether it is dropped, where it moves and whether it gets
// companions, each with its own seed offset so that the choices do not follow one another.
void ChartPainter::Painter::DrawSoundings()
{
    if (_sz - 1 < 4)
        return;
    const double k = _k;
    for (int32_t z = 3; z < _sz - 1; z += 6)
    {
        for (int32_t x = 3; x < _sx - 1; x += 6)
        {
            if (ChartNoise::Hash01(x, z, GrainSeed + 99u) < 0.35f)
                continue;
            // The shift is at most 2.4 samples either way, less than half the step of 6, so
            // neighbouring candidates stay at least 1.2 samples apart and cannot swap places.
            const double gx = x + 4.8 * (ChartNoise::Hash01(x, z, GrainSeed + 97u) - 0.5);
            const double gz = z + 4.8 * (ChartNoise::Hash01(x, z, GrainSeed + 98u) - 0.5);
            // Depth is taken at the shifted point, since the shift may have carried the dot close
            // to the shore or onto land.
            const double depth = SeaDistanceAt(gx, gz) / 3.0;
            if (depth < 0.9 || BorderDistanceSamples(gx, gz) < 0.6)
                continue;
            const double px = gx * _pxPerSample;
            const double py = gz * _pxPerSample;
            if (InsideRose(px, py, 8.0 * k) || NearDepthContour(depth))
                continue;
            Dot(px, py, 2.3 * k, SeaInk, 0.78);
            if (ChartNoise::Hash01(x, z, GrainSeed + 100u) > 0.55f)
            {
                Dot(px + 4.0 * k, py + 1.5 * k, 1.5 * k, SeaInk, 0.6);
                Dot(px + 1.5 * k, py + 4.2 * k, 1.5 * k, SeaInk, 0.6);
            }
        }
    }
}

// Draws short downhill strokes from the terrace lines near cliffs. At each step along a line it
// probes the height field downhill until the ground has dropped by most of a level, and that
// distance sets the stroke's length.
void ChartPainter::Painter::DrawHachures()
{
    const double k = _k;
    const double maxLength = 14.0 * k;
    for (int32_t lv = 2; lv < Levels; ++lv)
    {
        const double spacing = 4.2 * k;
        const double turn = 0.37 * lv;
        // Shifts the start from level to level so that strokes on neighbouring lines do not line
        // up: 0.99 of a spacing for level 2, 0.36 for level 3.
        const double phase = spacing * (turn - std::floor(turn) + 0.25);
        for (const ContourPolyline& line : ChartContours::Chain(_segments[static_cast<size_t>(lv)]))
        {
            Walk(line, spacing, phase,
                 [&](double x, double y, double tx, double ty)
                 {
                     if (!NearCliff(x / _pxPerSample, y / _pxPerSample))
                         return;
                     // Higher ground lies on the line's left, so (ty, -tx) points downhill.
                     double foot = -1.0;
                     for (int32_t step = 0;; ++step)
                     {
                         // Probes from k to 14k in steps of 0.5k, 27 at most; HeightAtGrid clamps,
                         // so probes past the map edge are harmless.
                         const double b = k + 0.5 * k * step;
                         if (b > maxLength)
                             break;
                         const double h =
                             _f.HeightAtGrid((x + b * ty) / _pxPerSample, (y - b * tx) / _pxPerSample);
                         // Stops a little above the next line down: for level 3 the foot is where
                         // the height reaches 2.18.
                         if (h <= lv - 0.82)
                         {
                             foot = b;
                             break;
                         }
                     }
                     // Also catches the -1 left when no probe was low enough, so slopes too gentle
                     // to drop within 14k get no stroke.
                     if (foot < 2.5 * k)
                         return;
                     Stroke(x + k * ty, y - k * tx, x + foot * ty, y - foot * tx, 1.25 * k, 0.45 * k, Ink,
                            0.72);
                 });
        }
    }
}

// Draws one point of the star as two triangles that share the line from centre to tip, one light
// and one dark. The base corners lie at right angles to that line through the centre, and only the
// two outer edges are inked.
void ChartPainter::Painter::RosePoint(double cx, double cy, double angle, double length, double halfWidth,
                                      Rgb dark)
{
    const double k = _k;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double tipX = cx + length * c, tipY = cy + length * s;
    const double leftX = cx - halfWidth * s, leftY = cy + halfWidth * c;
    const double rightX = cx + halfWidth * s, rightY = cy - halfWidth * c;
    FillTriangle(cx, cy, tipX, tipY, leftX, leftY, PaperLight, 1.0);
    FillTriangle(cx, cy, tipX, tipY, rightX, rightY, dark, 0.95);
    Stroke(leftX, leftY, tipX, tipY, 0.7 * k, 0.7 * k, InkDark, 0.85);
    Stroke(rightX, rightY, tipX, tipY, 0.7 * k, 0.7 * k, InkDark, 0.85);
}

void ChartPainter::Painter::DrawRose()
{
    if (!(RoseRadius > 0.0))
        return;
    const double k = _k;
    const double cx = RoseGx * _pxPerSample;
    const double cy = RoseGz * _pxPerSample;
    const double r = RoseRadius;
    Disc(cx, cy, 1.05 * r, PaperLight, 0.3);
    Ring(cx, cy, r, 1.3 * k, InkDark, 0.9);
    Ring(cx, cy, 0.86 * r, 0.8 * k, InkDark, 0.75);
    for (int32_t i = 0; i < 32; ++i)
    {
        const double angle = i * std::numbers::pi / 16.0;
        // Ticks stand every 11.25 degrees. Each eighth one, on the main directions, reaches in to
        // the inner ring at 0.86r; the other even ones are shorter and the odd ones shortest.
        const double inner = i % 8 == 0 ? 0.86 * r : (i % 2 == 0 ? 0.90 * r : 0.94 * r);
        const double outer = r - 0.6 * k;
        const double c = std::cos(angle), s = std::sin(angle);
        Stroke(cx + inner * c, cy + inner * s, cx + outer * c, cy + outer * s, 0.8 * k, 0.8 * k, InkDark,
               0.8);
    }
    // The diagonal points come first so that the longer main points overlap them, and the small
    // disc afterwards hides where all eight meet.
    for (int32_t n = 0; n < 4; ++n)
        RosePoint(cx, cy, n * std::numbers::pi / 2.0 + std::numbers::pi / 4.0, 0.56 * r, 0.1 * r, InkMid);
    for (int32_t n = 0; n < 4; ++n)
        RosePoint(cx, cy, n * std::numbers::pi / 2.0, 0.84 * r, 0.13 * r, InkDark);
    Disc(cx, cy, 0.075 * r, PaperLight, 1.0);
    Ring(cx, cy, 0.075 * r, 0.8 * k, InkDark, 0.9);
    // The letter N above the rose; larger y is toward the map's far (north) edge.
    const double h = std::max(7.0 * k, std::min(14.0 * k, 0.3 * r));
    const double width = std::max(1.0, 1.3 * k);
    const double x0 = cx - 0.31 * h;
    const double y0 = cy + r + 3.0 * k;
    Stroke(x0, y0, x0, y0 + h, width, width, InkDark, 0.95);
    // Runs from the left stem's far end to the right stem's near end; as y grows toward north,
    // this reads as N and not as its mirror image.
    Stroke(x0, y0 + h, x0 + 0.62 * h, y0, width, width, InkDark, 0.95);
    Stroke(x0 + 0.62 * h, y0, x0 + 0.62 * h, y0 + h, width, width, InkDark, 0.95);
}

// Lays the frame over the finished texels and reads back what is there, so it has to follow the
// painting of the rows. Distances are in texel widths, with _rowScale converting rows, and the
// nearer edge decides, which gives the frame square corners.
void ChartPainter::Painter::DrawBorder()
{
    const double k = _k;
    const double cell = 3.0 * _pxPerSample;
    const double height = _ht * _rowScale;
    for (int32_t py = 0; py < _ht; ++py)
    {
        const double y = RowCentre(py);
        const double edgeRow = std::min(y, height - y);
        for (int32_t px = 0; px < _w; ++px)
        {
            const double x = px + 0.5;
            const double edgeColumn = std::min(x, _w - x);
            const double dist = std::min(edgeRow, edgeColumn);
            if (!(dist < _borderReach))
            {
                // Only the side margins are left in this row: jump to the far one.
                if (edgeRow >= _borderReach && px < _w / 2)
                    px = std::max(px, static_cast<int32_t>(std::floor(_w - _borderReach)) - 1);
                continue;
            }
            const float grain = Grain(px, py * _rowScale);
            Rgb colour;
            if (dist < _borderOuter0)
                colour = Paper.Scale(0.97f * grain);
            else
                colour = Mix(Read(px, py), PaperLight.Scale(grain), Clamp01(_borderInner1 + 0.5 - dist));
            colour = Mix(colour, InkDark, 0.95 * Band(dist, _borderOuter0, _borderOuter1));
            colour = Mix(colour, InkDark, 0.9 * Band(dist, _borderInner0, _borderInner1));
            const double bar = Band(dist, _barOut, _barIn);
            if (bar > 0.0)
            {
                const double along = edgeRow <= edgeColumn ? x : y;
                // The corner squares are always dark, and along each edge the dark and light
                // segments alternate every map cell, the first from the texture's 0 end dark.
                const bool corner = edgeRow < _barIn + 0.5 && edgeColumn < _barIn + 0.5;
                const bool even = static_cast<int64_t>(std::floor(along / cell)) % 2 == 0;
                if (corner || even)
                    colour = Mix(colour, InkDark, 0.85 * bar);
                colour = Mix(colour, InkDark,
                             0.8 * (Band(dist, _barOut - 0.6 * k, _barOut + 0.6 * k) +
                                    Band(dist, _barIn - 0.6 * k, _barIn + 0.6 * k)));
            }
            // Widened before multiplying, so the byte offset is not computed in 32-bit int.
            const size_t i = (static_cast<size_t>(py) * _w + px) * 4;
            Pixels[i] = ToByte(colour.R);
            Pixels[i + 1] = ToByte(colour.G);
            Pixels[i + 2] = ToByte(colour.B);
            Pixels[i + 3] = 128;
        }
    }
}

// Runs just the placement on a temporary painter, without painting any texels. Samples become
// logical metres through a third of the cell size: sample 30 with 2 m cells lies at 20 m. A radius
// of 0 means there is no rose, and the position then marks nothing.
void ChartPainter::FindCompassRose(const ChartHeightField* field, int32_t width, int32_t height,
                                   double& xLogicalM, double& zLogicalM, double& radiusTexels)
{
    if (field == nullptr)
        throw ArgumentNullError("field");
    if (height <= 0)
        height = HeightFor(field, width);
    Painter painter(*field, width, height);
    painter.PlaceRose();
    xLogicalM = painter.RoseGx * field->CellSizeM() / 3.0;
    zLogicalM = painter.RoseGz * field->CellSizeM() / 3.0;
    radiusTexels = painter.RoseRadius;
}

} // namespace Duskvane::Presentation
