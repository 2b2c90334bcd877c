/*
 * Groups bridge cells of the terrain grid into runs, lays kit pieces along each and samples the
 * solved deck along and across a run. FindRuns flood-fills connected cells and hands their bounds
 * to Describe, which picks the axis, settles span count and stretch and, for a run that fits, lays
 * the pieces. The deck queries take a described run and turn along and across metres into field
 * coordinates through BridgeRun::ToLogical. DeckKnots finds where the deck bends, and PiecePlanes
 * carries those positions into one piece's kit x. No state is kept between calls.
 */
#include "BridgeKitLayout.h"

#include "Contracts/Errors.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

namespace
{
// A count from a length ratio, rounded half to even and clamped in double first so an enormous
// or NaN ratio never reaches the integer conversion.
int32_t RoundedCount(double ratio) noexcept
{
    // In the default rounding mode halves go to even, so 1.5 and 2.5 both give 2.
    const double r = std::nearbyint(ratio);
    // The negated comparison lets NaN in as well; r == r then tells it apart from a very low value
    // and yields 0.
    if (!(r > -1.0e9))
        return r == r ? -1000000000 : 0;
    return static_cast<int32_t>(std::min(r, 1.0e9));
}

const BridgeKitSpec& Required(const BridgeKitSpec* spec)
{
    if (spec == nullptr)
        throw ArgumentNullError("spec");
    return *spec;
}
} // namespace

int32_t BridgeKitLayout::SpanCount(double runM, const BridgeKitSpec* spec)
{
    const BridgeKitSpec& s = Required(spec);
    const double ratio = (runM - 2.0 * s.EndLengthM) / s.SpanLengthM;
    // Catches NaN too, and gives a run too short for one span a single span anyway. A 6 m run with
    // 0.5 m ends and 1 m spans has ratio 5.
    if (!(std::nearbyint(ratio) >= 1.0))
        return 1;
    return RoundedCount(ratio);
}

// Stretch that makes the spans fill the length between the two ends: 2.6 m less 1 m of ends, over
// 2 spans of 1 m, gives 0.8. A count below 1 is taken as 1, so it cannot zero the divisor.
double BridgeKitLayout::SpanScale(double runM, int32_t spans, const BridgeKitSpec* spec)
{
    const BridgeKitSpec& s = Required(spec);
    return (runM - 2.0 * s.EndLengthM) / (s.SpanLengthM * std::max(1, spans));
}

bool BridgeKitLayout::StretchFits(double runM, const BridgeKitSpec* spec)
{
    const BridgeKitSpec& s = Required(spec);
    const double scale = SpanScale(runM, SpanCount(runM, spec), spec);
    // The slack keeps a scale that lands on a limit from failing through rounding: 2.5 m with the
    // default spec is 2 spans at 0.75. A NaN scale does not fit.
    return s.MinStretch - 1e-12 <= scale && scale <= s.MaxStretch + 1e-12;
}

void BridgeKitLayout::Visit(const TerrainField& field, std::vector<uint8_t>& seen, std::vector<int32_t>& stack, int32_t x,
                            int32_t z)
{
    if (!TerrainField::InGrid(x, z, field.GridWidth(), field.GridDepth()))
        return;
    const auto index = static_cast<size_t>(x) + static_cast<size_t>(z) * static_cast<size_t>(field.GridWidth());
    if (seen[index] != 0 || field.ClassAt(x, z) != TerrainClass::Bridge)
        return;
    // Marked when pushed, not when popped, so a cell reached from several neighbours is stacked
    // and counted once.
    seen[index] = 1;
    stack.push_back(static_cast<int32_t>(index));
}

std::vector<BridgeRun> BridgeKitLayout::FindRuns(const TerrainField* field, const BridgeKitSpec* spec)
{
    if (field == nullptr)
        throw ArgumentNullError("field");
    const BridgeKitSpec defaults;
    const BridgeKitSpec* s = spec != nullptr ? spec : &defaults;
    const int32_t w = field->GridWidth(), d = field->GridDepth();
    std::vector<uint8_t> seen(static_cast<size_t>(w) * static_cast<size_t>(d), 0);
    std::vector<int32_t> stack;
    std::vector<BridgeRun> runs;
    // The row-by-row scan orders runs by their first cell. The fill steps in four directions, so
    // groups that touch only at a corner become separate runs.
    for (int32_t z = 0; z < d; ++z)
        for (int32_t x = 0; x < w; ++x)
        {
            const auto index = static_cast<size_t>(x) + static_cast<size_t>(z) * static_cast<size_t>(w);
            if (seen[index] != 0 || field->ClassAt(x, z) != TerrainClass::Bridge)
                continue;
            seen[index] = 1;
            stack.push_back(static_cast<int32_t>(index));
            int32_t x0 = x, x1 = x, z0 = z, z1 = z, count = 0;
            while (!stack.empty())
            {
                const int32_t cell = stack.back();
                stack.pop_back();
                // Undoes x + z * w: with w = 10, cell 47 is x 7, z 4.
                const int32_t cx = cell % w, cz = cell / w;
                Visit(*field, seen, stack, cx + 1, cz);
                Visit(*field, seen, stack, cx - 1, cz);
                Visit(*field, seen, stack, cx, cz + 1);
                Visit(*field, seen, stack, cx, cz - 1);
                x0 = std::min(x0, cx);
                x1 = std::max(x1, cx);
                z0 = std::min(z0, cz);
                z1 = std::max(z1, cz);
                ++count;
            }
            runs.push_back(Describe(x0, x1, z0, z1, count, field->CellSizeM(), s));
        }
    return runs;
}

BridgeRun BridgeKitLayout::Describe(int32_t x0, int32_t x1, int32_t z0, int32_t z1, int32_t cellCount, double cellSizeM,
                                    const BridgeKitSpec* spec)
{
    const BridgeKitSpec defaults;
    const BridgeKitSpec& s = spec != nullptr ? *spec : defaults;
    BridgeRun run;
    run.CellX0 = x0;
    run.CellX1 = x1;
    run.CellZ0 = z0;
    run.CellZ1 = z1;
    run.CellCount = cellCount;
    // The bounding box area equals the cell count only when the group has no gap or notch. The
    // product is taken in 64 bits so it cannot overflow.
    run.Rectangular = static_cast<int64_t>(x1 - x0 + 1) * (z1 - z0 + 1) == cellCount;
    // The longer side is the axis; a square group runs along z.
    run.AlongZ = !((z1 - z0) < (x1 - x0));
    const int32_t firstAlong = run.AlongZ ? z0 : x0, lastAlong = run.AlongZ ? z1 : x1;
    const int32_t firstAcross = run.AlongZ ? x0 : z0, lastAcross = run.AlongZ ? x1 : z1;
    run.NearLanding = firstAlong * cellSizeM;
    run.FarLanding = (lastAlong + 1) * cellSizeM;
    run.RunM = (lastAlong - firstAlong + 1) * cellSizeM;
    run.WidthM = (lastAcross - firstAcross + 1) * cellSizeM;
    // Dividing by 2.0 keeps the half cell: rows 7 to 8 centre on 8 cells, row 7 alone on 7.5.
    run.CentreLine = (firstAcross + lastAcross + 1) / 2.0 * cellSizeM;
    if (run.AlongZ)
    {
        run.AxisX = 0.0;
        run.AxisZ = 1.0;
        run.AcrossX = -1.0;
        run.AcrossZ = 0.0;
    }
    else
    {
        run.AxisX = 1.0;
        run.AxisZ = 0.0;
        // Across is (-AxisZ, AxisX), hence the signed zero, which compares equal to 0.0.
        run.AcrossX = -0.0;
        run.AcrossZ = 1.0;
    }
    run.Spans = SpanCount(run.RunM, &s);
    run.SpanScale = SpanScale(run.RunM, run.Spans, &s);
    run.WidthScale = run.WidthM / (2.0 * s.WalkableHalfWidthM);
    // Pieces stays empty for a run that fails one of these, so callers can meet a described run
    // with nothing laid on it.
    run.Fits = run.Rectangular && StretchFits(run.RunM, &s) && run.WidthScale > 0.0;
    if (run.Fits)
        run.Pieces = Pieces(run.RunM, run.Spans, run.SpanScale, &s);
    return run;
}

std::vector<BridgePiece> BridgeKitLayout::Pieces(double runM, int32_t spans, double spanScale, const BridgeKitSpec* spec)
{
    const BridgeKitSpec defaults;
    const BridgeKitSpec& s = spec != nullptr ? *spec : defaults;
    std::vector<BridgePiece> pieces;
    pieces.reserve(static_cast<size_t>(std::max(spans, 0)) + 2);
    pieces.emplace_back(BridgePieceKind::NearEnd, 0.0, 1.0);
    for (int32_t i = 0; i < spans; ++i)
        pieces.emplace_back(BridgePieceKind::Span, s.EndLengthM + i * spanScale * s.SpanLengthM, spanScale);
    pieces.emplace_back(BridgePieceKind::FarEnd, runM, 1.0);
    return pieces;
}

void BridgeKitLayout::RunCoordinates(const BridgeRun& run, const BridgePiece& piece, double kx, double kz, double& along,
                                     double& across) noexcept
{
    if (piece.Turned())
    {
        // Both coordinates are reversed, which is a half turn and not a mirror, so triangle
        // windings survive. Kit x 0.2 on a far end at 2.6 lies at along 2.4.
        along = piece.OriginM - piece.ScaleX * kx;
        across = -(kz * run.WidthScale);
    }
    else
    {
        along = piece.OriginM + piece.ScaleX * kx;
        across = run.WidthScale * kz;
    }
}

bool BridgeKitLayout::TryDeckY(const TerrainField& field, const BridgeRun& run, double along, double& deckY) noexcept
{
    return TryDeckY(field, run, along, 0.0, deckY);
}

bool BridgeKitLayout::TryDeckY(const TerrainField& field, const BridgeRun& run, double along, double across,
                               double& deckY) noexcept
{
    // Pulling the point just inside the run keeps it off the outer cell borders, and positions
    // past a landing read the height at that landing. The inner max keeps the upper bound from
    // dropping below the lower one on a tiny run, which std::clamp does not allow.
    along = std::clamp(along, LandingInsetM, std::max(LandingInsetM, run.RunM - LandingInsetM));
    const double half = run.WidthM / 2.0;
    across = std::clamp(across, LandingInsetM - half, std::max(LandingInsetM - half, half - LandingInsetM));
    double x, z;
    run.ToLogical(along, across, x, z);
    return field.TryDeckHeightAt(x, z, deckY);
}

bool BridgeKitLayout::TryDeckGradient(const TerrainField& field, const BridgeRun& run, double along, double across,
                                      double& da, double& dc) noexcept
{
    // Outside the run a component stays 0, in line with TryDeckY, whose clamp makes the height
    // constant there. On a false return da may already be set.
    da = 0.0;
    dc = 0.0;
    if (along >= 0.0 && along <= run.RunM)
    {
        // Central difference that turns one-sided at the landings; at along 0 the samples are
        // 0.000001 and 0.02, so the quotient uses their real distance and not twice the step.
        const double a0 = std::max(LandingInsetM, along - SlopeStepM);
        const double a1 = std::min(run.RunM - LandingInsetM, along + SlopeStepM);
        double d0, d1;
        if (!TryDeckY(field, run, a0, across, d0) || !TryDeckY(field, run, a1, across, d1))
            return false;
        if (a0 < a1)
            da = (d1 - d0) / (a1 - a0);
    }
    const double half = run.WidthM / 2.0;
    if (!(across >= -half && across <= half))
        return true;
    const double c0 = std::max(LandingInsetM - half, across - SlopeStepM);
    const double c1 = std::min(half - LandingInsetM, across + SlopeStepM);
    double d0, d1;
    if (!TryDeckY(field, run, along, c0, d0) || !TryDeckY(field, run, along, c1, d1))
        return false;
    if (c0 < c1)
        dc = (d1 - d0) / (c1 - c0);
    return true;
}

bool BridgeKitLayout::TryDeckSlope(const TerrainField& field, const BridgeRun& run, double along, double& slope) noexcept
{
    slope = 0.0;
    const double a0 = std::max(LandingInsetM, along - SlopeStepM);
    const double a1 = std::min(run.RunM - LandingInsetM, along + SlopeStepM);
    // More than a step beyond a landing the clamped samples cross over, and the deck counts as
    // level there.
    if (!(a0 < a1))
        return true;
    double d0, d1;
    if (!TryDeckY(field, run, a0, 0.0, d0) || !TryDeckY(field, run, a1, 0.0, d1))
        return false;
    slope = (d1 - d0) / (a1 - a0);
    return true;
}

std::vector<double> BridgeKitLayout::DeckKnots(const TerrainField* field, const BridgeRun* run)
{
    if (field == nullptr)
        throw ArgumentNullError("field");
    if (run == nullptr)
        throw ArgumentNullError("run");
    std::vector<double> knots;
    const double step = field->StepM();
    // Rounded, so a quotient such as 5.9999999 still counts 6 steps; the loop then visits the
    // interior lattice lines, leaving out both landings.
    const int32_t n = RoundedCount(run->RunM / step);
    for (int32_t i = 1; i < n; ++i)
    {
        const double along = i * step;
        double before, here, after;
        if (!TryDeckY(*field, *run, along - step, before) || !TryDeckY(*field, *run, along, here) ||
            !TryDeckY(*field, *run, along + step, after))
            continue;
        // A bend shows as a height off the mean of its two neighbours: 0, 0.1, 0.1 gives 0.1
        // against 0.05, a knot. Positions without a deck height were skipped above.
        if (std::fabs(here - (before + after) / 2.0) > KnotBendM)
            knots.push_back(along);
    }
    return knots;
}

std::vector<double> BridgeKitLayout::PiecePlanes(const BridgePiece& piece, const std::vector<double>* knots, double minKx,
                                                 double maxKx)
{
    if (knots == nullptr)
        throw ArgumentNullError("knots");
    std::vector<double> planes;
    // Keeps a zero or negative stretch out of the division below.
    const double scale = piece.ScaleX > 0.0 ? piece.ScaleX : 1.0;
    for (double knot : *knots)
    {
        // Inverse of the along mapping in RunCoordinates: knot 1.7 on a span at 1.3 stretched 0.8
        // is kit x 0.5. On a turned piece ascending knots come out descending.
        const double kx = (piece.Turned() ? piece.OriginM - knot : knot - piece.OriginM) / scale;
        // Planes on or next to the piece's end faces are dropped, since a cut there would only
        // make slivers.
        if (minKx + OnPlaneM < kx && kx < maxKx - OnPlaneM)
            planes.push_back(kx);
    }
    return planes;
}

} // namespace Duskvane::Presentation
