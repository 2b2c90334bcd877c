// Frame costs of the presentation foundation, headless:
// - filling the table overlay batch with what a peak "harbour-delta" board shows under the v3
//   rules (both sides at their caps of 30 units and 16 structures, the 12 deposits, the relay,
//   the two objectives, paths for half the units, a lasso and the finger cursor), once without
//   and once with the upload of the filled range to its mesh;
// - one UnitMotion step for 60 units.
// Both run on arrays allocated before the loop; the tests check that neither allocates.
//
// The packed scenario is read from the folder named by DUSKVANE_RESOURCES when it is set;
// otherwise from the first "Resources" folder found walking up from the program's own folder.
//
//     build/<dir>/Bench/PresentationBench

#include "BenchResources.h"
#include "Contracts/ScenarioDef.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Services/Resources.h"
#include "Presentation/BoardGeometry.h"
#include "Presentation/OverlayBatch.h"
#include "Presentation/OverlayColors.h"
#include "Presentation/OverlayIcons.h"
#include "Presentation/Pieces/UnitMotion.h"
#include "Presentation/TokenLayout.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace Duskvane;
using namespace Duskvane::Presentation;
using Platform::Vector3;

using Duskvane::Bench::ResourcesRoot;

std::shared_ptr<const ScenarioDef> HarbourDelta()
{
    // The loader is shared with the interpreter benchmark, so both measure the same packed
    // scenario. PeakBoard keeps the returned pointer, because Fill reads the relay from it on
    // every frame.
    return Bench::PackedScenario("harbour-delta");
}

// The marks of one entity on the board, in board metres.
struct Mark
{
    Vector3 position;
    EntityType type;
    Side side;
    // A fraction of full health, not points: Fill multiplies the bar width by it, so 0.76 fills
    // 76% of the bar, and it also picks the bar's colour.
    float health;
    // Adds work as well as colour: a selected structure gets corner brackets, a selected unit a
    // ring and a path of four lines and four dots.
    bool selected;
};

// A peak board: every entity, deposit and objective of a full v3 battle on the map.
class PeakBoard
{
public:
    // Everything that stays the same between frames is worked out here, outside the timed loops.
    // Fill is const and only reads it, so the pulse is the one input that changes from frame to
    // frame.
    PeakBoard() : _scenario(HarbourDelta()), _board(*_scenario, 0.025f), _colors(false)
    {
        constexpr int32_t unitsPerSide = 30;
        constexpr int32_t structuresPerSide = 16;
        const float w = _board.WidthMeters();
        const float d = _board.DepthMeters();
        const EntityType unitTypes[] = {EntityType::Skimmer, EntityType::Bulwark, EntityType::Lancer,
                                        EntityType::Wright, EntityType::Howler, EntityType::Deckhands};
        const EntityType structureTypes[] = {EntityType::Foundry, EntityType::Extractor, EntityType::Battery,
                                             EntityType::Dynamo, EntityType::Muster, EntityType::Core};
        for (int32_t side = 0; side < 2; ++side)
        {
            for (int32_t i = 0; i < unitsPerSide; ++i)
            {
                // t runs from 0 to 29/30, so a row spans 0.1 to about 0.87 of the board's width.
                // The i % 5 term below staggers the row in depth by 0 to 0.04 m.
                const float t = static_cast<float>(i) / unitsPerSide;
                // Since 7 and 10 share no factor, (i * 7) % 10 takes all ten digits in every ten
                // units, which spreads health from 0.2 to 0.92: i = 1 gives 0.2 + 0.8 * 0.7 =
                // 0.76. Every second unit of side 0 is selected, 15 in all.
                _units.push_back({{w * (0.1f + 0.8f * t), 0.002f, d * (side == 0 ? 0.3f : 0.7f) + 0.01f * (i % 5)},
                                  unitTypes[i % 6], static_cast<Side>(side), 0.2f + 0.8f * ((i * 7) % 10) / 10.0f,
                                  side == 0 && i % 2 == 0});
            }
            for (int32_t i = 0; i < structuresPerSide; ++i)
            {
                const float t = static_cast<float>(i) / structuresPerSide;
                // Only the structure at index 3 of each side is selected, so two sets of selection
                // brackets are drawn per frame.
                _structures.push_back({{w * (0.05f + 0.9f * t), 0.002f, d * (side == 0 ? 0.12f : 0.88f)},
                                       structureTypes[i % 6], static_cast<Side>(side), 0.9f, i == 3});
            }
        }
        // Deposits are optional in a scenario. Without them the list stays empty and Fill draws no
        // deposit brackets.
        if (_scenario->Deposits)
        {
            for (const GridCell& cell : *_scenario->Deposits)
            {
                _deposits.push_back(_board.CellCornerLocal(cell.X, cell.Z, 0.002f));
            }
        }
        // 64 points on an ellipse with radii of 0.08 m and 0.05 m. The last point stops one step
        // short of the full turn, so joining neighbours in Fill gives 63 segments and leaves the
        // outline open by one step.
        for (int32_t i = 0; i < 64; ++i)
        {
            const float a = 6.2831855f * static_cast<float>(i) / 64.0f;
            _lasso.push_back({w * 0.3f + 0.08f * std::cos(a), 0.002f, d * 0.3f + 0.05f * std::sin(a)});
        }
    }

    float Width() const { return _board.WidthMeters(); }
    float Depth() const { return _board.DepthMeters(); }

    // One frame of board overlays into the batch.
    void Fill(OverlayBatch& batch, float pulse) const
    {
        const float lift = 0.002f;
        // Fill opens the batch but does not close it. The caller decides whether End follows, and
        // that is the whole difference between the two overlay benchmarks.
        batch.Begin();
        for (const Vector3& deposit : _deposits)
        {
            const float cell = _board.CellMeters();
            // The stored point is the deposit's low corner, not its centre, so the mark reaches
            // two cells from it along both axes.
            batch.CornerBrackets(deposit.x, deposit.z, deposit.x + 2.0f * cell, deposit.z + 2.0f * cell, lift, 0.001f,
                                 0.004f, _colors.DepositMark);
        }
        const Vector3 relay{_board.MmToMeters(static_cast<float>(_scenario->Relay.X)), lift,
                            _board.MmToMeters(static_cast<float>(_scenario->Relay.Z))};
        const float relayRadius = _board.MmToMeters(static_cast<float>(_scenario->RelayRadiusMm));
        // The track lies just inside the relay's radius. The dashed ring starts 1 mm outside it,
        // so the two never overlap, while the arc below uses exactly the track's band and must be
        // added after it.
        batch.Ring(relay, relayRadius - 0.0015f, relayRadius, 48, _colors.RelayTrack);
        batch.DashedRing(relay, relayRadius + 0.001f, relayRadius + 0.002f, 24, 0.5f, pulse, _colors.Candidate);
        batch.Arc(relay, relayRadius - 0.0015f, relayRadius, 1.5707964f, -3.0f * pulse, 32, _colors.TeamOf(Side::Player));
        for (const Mark& s : _structures)
        {
            // Every structure gets the same 36 mm square whatever its type. The outline, glyph,
            // badge and bar are all placed from this half width.
            const float half = 0.018f;
            const float x0 = s.position.x - half;
            const float z0 = s.position.z - half;
            const float x1 = s.position.x + half;
            const float z1 = s.position.z + half;
            batch.RectOutline(x0, z0, x1, z1, lift, TokenLayout::Stroke, _colors.TeamOf(s.side));
            if (s.selected)
            {
                const float m = TokenLayout::StructureSelectionMargin(pulse);
                batch.CornerBrackets(x0 - m, z0 - m, x1 + m, z1 + m, lift, TokenLayout::SelectionStroke, 0.006f,
                                     _colors.Selection);
            }
            const float glyph = TokenLayout::StructureGlyphSize(2.0f * half);
            // The larger halo goes in before the glyph it backs, around the same centre.
            batch.Icon(OverlayIcons::RoleHalo(s.type), s.position, glyph * TokenLayout::GlyphHaloScale, 0.0f,
                       _colors.Backing);
            batch.Icon(OverlayIcons::Role(s.type), s.position, glyph, 0.0f, _colors.TeamOf(s.side));
            // RoleInner returns null for a type without an inner part; the role glyph then stands
            // alone.
            if (const auto* inner = OverlayIcons::RoleInner(s.type))
            {
                batch.Icon(*inner, s.position, glyph, 0.0f, _colors.White);
            }
            const Vector3 badge{x0, lift, z0};
            batch.Disc(badge, TokenLayout::FactionBadgeSize * 0.5f + TokenLayout::RingBadgeHalo, 16, _colors.Backing);
            batch.Icon(OverlayIcons::FactionTriangle(), badge, TokenLayout::FactionBadgeSize, 0.0f,
                       _colors.TeamOf(s.side));
            const float bz = z0 + TokenLayout::StructureStatusRowZ;
            const float bx = x0 + TokenLayout::BadgeClearance;
            batch.Rect(bx, bz, bx + TokenLayout::StructureBarMaxWidth, bz + TokenLayout::BarHeight, lift, _colors.Track);
            // Starts at the same left edge as the track and is scaled by health, so a structure at
            // 0.9 leaves the last tenth of the track showing.
            batch.Rect(bx, bz, bx + TokenLayout::StructureBarMaxWidth * s.health, bz + TokenLayout::BarHeight, lift,
                       _colors.Health(s.health));
            // The sweep follows the pulse: 0 gives an empty ring, 0.25 a quarter turn and 1 a full
            // turn.
            batch.Arc({x1, lift, z0}, TokenLayout::ProgressRingRadius - TokenLayout::ProgressStroke,
                      TokenLayout::ProgressRingRadius, 1.5707964f, -6.2831855f * pulse, 24, _colors.White);
        }
        for (size_t i = 0; i < _units.size(); ++i)
        {
            const Mark& u = _units[i];
            const bool triangle = u.side == Side::Player;
            if (triangle)
            {
                // The backing is the same outline with a stroke wider by two pads, one for each
                // side of the line. It is added before the coloured stroke.
                batch.RoundedTriangleStroke(u.position, TokenLayout::TriangleInradius, TokenLayout::TriangleFillet,
                                            TokenLayout::Stroke + 2.0f * TokenLayout::BackingPad, _colors.Backing);
                batch.RoundedTriangleStroke(u.position, TokenLayout::TriangleInradius, TokenLayout::TriangleFillet,
                                            TokenLayout::Stroke, _colors.TeamOf(u.side));
            }
            else
            {
                batch.Ring(u.position, TokenLayout::RingRadius - TokenLayout::Stroke, TokenLayout::RingRadius, 32,
                           _colors.TeamOf(u.side));
            }
            if (u.selected)
            {
                // Subtracting the stroke first puts the ring's outer edge exactly on the unit's
                // near extent, which differs between triangle and ring tokens.
                const float r = TokenLayout::UnitNearExtent(triangle) - TokenLayout::SelectionStroke;
                batch.Ring(u.position, r, r + TokenLayout::SelectionStroke, 32, _colors.Selection);
                // The path ahead of a selected unit.
                Vector3 from = u.position;
                for (int32_t k = 1; k <= 4; ++k)
                {
                    // Each leg starts where the last one ended. Only odd legs move in z, so the
                    // path climbs like a staircase and ends 0.08 m along x and 0.02 m along z from
                    // the unit.
                    const Vector3 to{from.x + 0.02f, lift, from.z + 0.01f * static_cast<float>(k % 2)};
                    batch.Line(from, to, 0.0012f, _colors.Selection);
                    batch.Icon(OverlayIcons::Dot(), to, 0.003f, 0.0f, _colors.Selection);
                    from = to;
                }
            }
            else if (i % 7 == 0)
            {
                // Indices run over both sides, and 0, 14 and 28 are already selected, so six units
                // get this ring: 7, 21, 35, 42, 49 and 56.
                batch.Ring(u.position, TokenLayout::CandidateInner, TokenLayout::CandidateOuter, 32, _colors.Candidate);
            }
            batch.Icon(OverlayIcons::Role(u.type), u.position, TokenLayout::UnitGlyphSize, 0.3f * static_cast<float>(i),
                       _colors.TeamLightOf(u.side));
            const float bz = u.position.z + TokenLayout::UnitBarCentreZ(triangle) - TokenLayout::BarHeight / 2.0f;
            const float bx = u.position.x - TokenLayout::UnitBarWidth / 2.0f;
            // One padded rectangle serves as both border and empty track here; units have no
            // separate track as structures do.
            batch.Rect(bx - TokenLayout::BackingPad, bz - TokenLayout::BackingPad,
                       bx + TokenLayout::UnitBarWidth + TokenLayout::BackingPad,
                       bz + TokenLayout::BarHeight + TokenLayout::BackingPad, lift, _colors.Backing);
            batch.Rect(bx, bz, bx + TokenLayout::UnitBarWidth * u.health, bz + TokenLayout::BarHeight, lift,
                       _colors.Health(u.health));
            batch.Stem(u.position, 0.01f, TokenLayout::StemHalfWidth, _colors.TeamOf(u.side));
        }
        // Written as i + 1 < size() because size() - 1 would wrap around to a huge unsigned value
        // on an empty list.
        for (size_t i = 0; i + 1 < _lasso.size(); ++i)
        {
            batch.Line(_lasso[i], _lasso[i + 1], 0.0015f, _colors.Lasso);
        }
        const Vector3 cursor{Width() * 0.5f, lift, Depth() * 0.5f};
        batch.Ring(cursor, 0.006f, 0.0075f, 32, _colors.Cursor);
        batch.Disc(cursor, 0.0015f, 12, _colors.Cursor);
    }

private:
    // Must stay declared before _board: members are initialised in this order, and _board is built
    // from *_scenario.
    std::shared_ptr<const ScenarioDef> _scenario;
    BoardGeometry _board;
    OverlayColors _colors;
    // Side 0 fills indices 0 to 29 and side 1 fills 30 to 59; the candidate rings in Fill depend
    // on this order.
    std::vector<Mark> _units;
    std::vector<Mark> _structures;
    std::vector<Vector3> _deposits;
    std::vector<Vector3> _lasso;
};

void BM_OverlayFillPeakBoard(benchmark::State& state)
{
    const PeakBoard board;
    // This batch gets no scene node or material, and End is not called on it, so the loop times
    // the filling alone.
    OverlayBatch batch(OverlayBatch::TableOverlayVertices, OverlayBatch::TableOverlayIndices);
    float pulse = 0.0f;
    for (auto _ : state)
    {
        board.Fill(batch, pulse);
        // A sawtooth: the pulse rises by 0.01 a frame, passes 1 once and drops back to 0, so the
        // animated marks repeat after a little over a hundred frames.
        pulse = pulse > 1.0f ? 0.0f : pulse + 0.01f;
        benchmark::DoNotOptimize(batch.VertexCount());
    }
    // The counters are read after the loop and describe the last frame only. Check the dropped
    // count before trusting a timing, since dropped primitives mean that part of the board was not
    // filled.
    state.counters["vertices"] = batch.VertexCount();
    state.counters["indices"] = batch.IndexCount();
    state.counters["dropped"] = batch.DroppedPrimitives();
}
BENCHMARK(BM_OverlayFillPeakBoard)->Unit(benchmark::kMicrosecond);

void BM_OverlayFillAndUploadPeakBoard(benchmark::State& state)
{
    // The source has to be set before Find, which looks the shader up by name.
    Platform::ShaderLibrary::SetSource(std::make_shared<Platform::Resources>(ResourcesRoot()));
    const auto shader = Platform::ShaderLibrary::Find("Duskvane/Overlay");
    if (shader == nullptr)
    {
        state.SkipWithError("Duskvane/Overlay is missing");
        return;
    }
    const PeakBoard board;
    Platform::Scene scene;
    // The batch is given a pointer to this material, so the material and the scene are declared
    // before the batch and are destroyed after it.
    Platform::Material material(shader, "Duskvane.TableOverlay");
    const Platform::Bounds bounds({board.Width() / 2.0f, 0.09f, board.Depth() / 2.0f},
                                  {board.Width() + 0.4f, 0.24f, board.Depth() + 0.4f});
    OverlayBatch batch("TableOverlay", scene.CreateNode("Board"), &material, OverlayBatch::TableOverlayVertices,
                       OverlayBatch::TableOverlayIndices, bounds);
    float pulse = 0.0f;
    for (auto _ : state)
    {
        board.Fill(batch, pulse);
        // Has to follow Fill, since it uploads the range that Fill has just written. Subtracting
        // the time of the fill-only benchmark gives the cost of the upload.
        batch.End();
        pulse = pulse > 1.0f ? 0.0f : pulse + 0.01f;
    }
    state.counters["vertices"] = batch.VertexCount();
    // Comes after the vertex count is read and while the scene and the material are still alive.
    batch.Release();
}
BENCHMARK(BM_OverlayFillAndUploadPeakBoard)->Unit(benchmark::kMicrosecond);

void BM_UnitMotionStep60Units(benchmark::State& state)
{
    constexpr int32_t units = 60;
    // The states start zeroed and carry over between iterations, so after the first pass each step
    // continues from the previous one.
    std::array<UnitMotionState, units> states{};
    float time = 0.0f;
    const float dt = 1.0f / 72.0f;
    for (auto _ : state)
    {
        time += dt;
        for (int32_t i = 0; i < units; ++i)
        {
            // Each unit circles its own centre at 0.4 radians per second, 0.1 radians ahead of its
            // neighbour. With a radius of 300, a target moves about 1.7 per step (300 * 0.4 / 72),
            // so the motion never settles.
            const float a = 0.4f * time + 0.1f * static_cast<float>(i);
            const float x = 100.0f * static_cast<float>(i) + 300.0f * std::cos(a);
            const float z = 300.0f * std::sin(a);
            // Adding a quarter turn to a gives the tangent of the circle, so the heading matches
            // the direction of travel. The flag is true for every fourth unit, 15 of the 60.
            UnitMotion::Step(states[static_cast<size_t>(i)], x, z, a + 1.5707964f, 2.0f, -1.0f, i % 4 == 0, dt);
        }
        benchmark::DoNotOptimize(states.data());
    }
}
// One iteration steps all 60 units, so divide the reported time by 60 for the cost of one.
BENCHMARK(BM_UnitMotionStep60Units)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
