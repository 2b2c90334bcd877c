// The lasso and its polygon test, build placement with its snapping, the view keys and the
// hold-to-toggle key, the radar, zoom steps and power aiming.

#include "Interaction/Command/BuildSnap.h"
#include "Interaction/Command/CommandInterpreter.h"
#include "Interaction/Command/InteractionText.h"
#include "Interaction/Command/InterpreterHarness.h"
#include "Interaction/Command/LassoGeometry.h"
#include "Interaction/Command/ViewProjections.h"
#include "Interaction/FakeSimulationView.h"
#include "View/MapViewport.h"
#include "View/ViewLadder.h"

#include "Contracts/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using namespace Duskvane::Interaction::Testing;

namespace
{

// Serves as bad input, and in the zoom table as the mark of a refused step.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A hand-made battle whose placement verdict the test chooses.
class PlacementView : public FakeSimulationView
{
public:
    RejectReason Placement = RejectReason::None;
    // Ignores side, type and cell, so one verdict holds for the whole map. A test can change it
    // between frames while the cell stays the same, which is how the recheck of a standing preview
    // is exercised.
    RejectReason CheckPlacement(Side, EntityType, GridCell) const override { return Placement; }
};

// Makes an event by hand, past the contact detectors, for input such as NaN positions or a cancel
// at a chosen moment. Events of one touch must share their sequence and down point and come in
// rising time.
ContactEvent Event(ContactEventType type, int32_t sequence, double time, TablePoint p, TablePoint down,
                   ContactClassification classification = ContactClassification::None, double displacement = 0.0)
{
    ContactEvent e;
    e.Type = type;
    e.Hand = Handedness::Right;
    e.Sequence = sequence;
    e.Time = time;
    // Onset follows the event's own time and the duration below is fixed, so a test that turns on
    // how long a touch lasts needs a scripted trajectory instead.
    e.OnsetTime = time;
    e.Position = p;
    e.DownPosition = down;
    e.Classification = classification;
    e.DisplacementM = displacement;
    e.DurationSeconds = 0.3;
    return e;
}

// A loop of n points of the radius around the centre, closed at the start.
void Loop(TrajectoryBuilder& b, const TablePoint& centre, double radius, int n, double seconds)
{
    // Counts from 1 because the touch must already be down at angle 0, the point (U + radius, V).
    // Step k = n comes back to that point and closes the loop.
    for (int k = 1; k <= n; ++k)
    {
        const double a = 2.0 * std::numbers::pi * k / n;
        b.To(centre.U + radius * std::cos(a), centre.V + radius * std::sin(a), 0.0, seconds / n);
    }
}

} // namespace

// --- Polygon test and area --------------------------------------------------------------------------

TEST(LassoGeometry, EvenOddTestWithItsEdgeRulesAndShoelaceArea)
{
    const std::vector<LogicalPoint> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    struct Case
    {
        LogicalPoint P;
        bool Inside;
    };
    // Counting the sides to the right of a point, (50, 50) has one and is inside, while (-1, 50)
    // has two and is outside. Edges are half open: the sides at X = 0 and Z = 0 belong to the
    // square, those at 100 do not, so two squares that share a side would not both claim a point
    // on it.
    for (const Case& c : {Case{{50, 50}, true}, Case{{150, 50}, false}, Case{{100, 50}, false},
                          Case{{0, 50}, true}, Case{{50, 0}, true}, Case{{50, 100}, false}, Case{{-1, 50}, false}})
    {
        EXPECT_EQ(c.Inside, LassoGeometry::Contains(square, c.P)) << c.P.X << "," << c.P.Z;
    }
    // Fewer than three points enclose nothing, even for a point that lies on the line between
    // them.
    EXPECT_FALSE(LassoGeometry::Contains(std::vector<LogicalPoint>{{0, 0}, {10, 10}}, LogicalPoint(5, 5)));
    EXPECT_DOUBLE_EQ(10000.0, LassoGeometry::Area(square));
    // Running the other way round flips the sign of the shoelace sum, here between 20000 and
    // -20000 before halving. The area must come out positive, as a loop can be drawn in either
    // direction.
    const std::vector<LogicalPoint> reversed{{0, 100}, {100, 100}, {100, 0}, {0, 0}};
    EXPECT_DOUBLE_EQ(10000.0, LassoGeometry::Area(reversed));
    EXPECT_DOUBLE_EQ(50.0, LassoGeometry::Area(std::vector<LogicalPoint>{{0, 0}, {10, 0}, {0, 10}}));
    EXPECT_DOUBLE_EQ(0.0, LassoGeometry::Area(std::vector<LogicalPoint>{{0, 0}, {10, 0}}));
}

// --- Snapping ---------------------------------------------------------------------------------------

TEST(BuildSnap, FootprintsCentreOnThePointAndStayInsideTheGrid)
{
    ScenarioDef scenario; // 48 x 32 cells of 500 mm
    struct Case
    {
        double X;
        double Z;
        int32_t Size;
        GridCell Expected;
    };
    for (const Case& c : {
             // One cell takes the cell under the point, also past its middle.
             Case{2800.0, 1200.0, 1, {5, 2}},
             Case{2999.0, 1499.0, 1, {5, 2}},
             // Odd footprints centre on the point's cell, even ones on the nearest grid line.
             Case{2800.0, 2800.0, 3, {4, 4}},
             Case{2800.0, 2800.0, 2, {5, 5}},
             Case{2700.0, 2700.0, 2, {4, 4}},
             // Corners clamp into the grid.
             Case{0.0, 0.0, 2, {0, 0}},
             Case{24000.0, 16000.0, 2, {46, 30}},
             Case{-5000.0, 99999.0, 3, {0, 29}},
             Case{NaN, 1200.0, 1, {0, 2}},
         })
    {
        EXPECT_EQ(c.Expected, BuildSnap::FootprintAt(&scenario, c.X, c.Z, c.Size)) << c.X << "," << c.Z << " n=" << c.Size;
    }
    // With one column and a footprint of two, the upper limit is 1 - 2 = -1, below the lower limit
    // 0. The corner still has to be column 0, although the footprint cannot fit.
    ScenarioDef narrow;
    narrow.GridWidth = 1;
    EXPECT_EQ(GridCell(0, 5), BuildSnap::FootprintAt(&narrow, 400.0, 2800.0, 2));
    EXPECT_THROW(BuildSnap::FootprintAt(nullptr, 0.0, 0.0, 1), ArgumentNullError);
    // A size of zero is an error and is not raised to one.
    EXPECT_THROW(BuildSnap::FootprintAt(&scenario, 0.0, 0.0, 0), ArgumentOutOfRangeError);
    EXPECT_EQ(3, BuildSnap::Clamp(3, 0, 5));
    // With crossed limits the lower one wins. std::clamp has undefined behaviour for such a pair,
    // so it cannot simply replace this function.
    EXPECT_EQ(0, BuildSnap::Clamp(3, 0, -1));
    EXPECT_EQ(5, BuildSnap::Clamp(9, 0, 5));
}

TEST(BuildSnap, ExtractorsSnapToTheNearestFreeDepositTiesToTheEarlier)
{
    auto scenario = std::make_shared<ScenarioDef>();
    scenario->Deposits = std::vector<GridCell>{{10, 10}, {20, 10}};
    FakeSimulationView sim;
    sim.ScenarioValue = scenario;
    // The deposits lie 10 cells or 5000 mm apart, so the midpoint is 2500 mm from both centres.
    // The tie goes to the one listed first. Moving 400 mm towards the second makes it 2100 against
    // 2900.
    const double midX = (scenario->FootprintCenter({10, 10}, 2).X + scenario->FootprintCenter({20, 10}, 2).X) / 2.0;
    const double z = scenario->FootprintCenter({10, 10}, 2).Z;
    GridCell cell;
    bool free = false;
    ASSERT_TRUE(BuildSnap::TryNearestFreeDeposit(scenario.get(), &sim, midX, z, cell, free));
    EXPECT_EQ(GridCell(10, 10), cell);
    EXPECT_TRUE(free);
    ASSERT_TRUE(BuildSnap::TryNearestFreeDeposit(scenario.get(), &sim, midX + 400.0, z, cell, free));
    EXPECT_EQ(GridCell(20, 10), cell);

    // The nearer one built over: the free one further away; both: the nearest, not free.
    sim.AddStructure(7, Side::Opponent, EntityType::Extractor, GridCell(20, 10), 2).UnderConstruction = true;
    // The structure at (20, 10) belongs to the opponent and is unfinished, and still takes the
    // deposit.
    ASSERT_TRUE(BuildSnap::TryNearestFreeDeposit(scenario.get(), &sim, midX + 400.0, z, cell, free));
    EXPECT_EQ(GridCell(10, 10), cell);
    EXPECT_TRUE(free);
    // A foundry at (9, 9) with size 3 covers cells 9 to 11 and so overlaps the deposit at 10 to
    // 11. The structure need not be an extractor or share the deposit's corner.
    sim.AddStructure(8, Side::Player, EntityType::Foundry, GridCell(9, 9), 3);
    // Still true with both deposits taken. The return value says that a deposit was found, so a
    // caller has to read the free flag as well.
    ASSERT_TRUE(BuildSnap::TryNearestFreeDeposit(scenario.get(), &sim, midX + 400.0, z, cell, free));
    EXPECT_EQ(GridCell(20, 10), cell);
    EXPECT_FALSE(free);
    // Cell 11 is the last one the foundry covers (9 + 3 - 1), and cell 12 the first one past it.
    EXPECT_TRUE(BuildSnap::IsOccupied(&sim, GridCell(11, 11), 1));
    EXPECT_FALSE(BuildSnap::IsOccupied(&sim, GridCell(12, 12), 1));
    // Without a view there are no structures to find, so the cell counts as unoccupied.
    EXPECT_FALSE(BuildSnap::IsOccupied(nullptr, GridCell(11, 11), 1));

    scenario->Deposits = std::vector<GridCell>{};
    // False is the answer for a map without deposits, where there is no cell to offer.
    EXPECT_FALSE(BuildSnap::TryNearestFreeDeposit(scenario.get(), &sim, 0.0, 0.0, cell, free));
    EXPECT_THROW(BuildSnap::TryNearestFreeDeposit(nullptr, &sim, 0.0, 0.0, cell, free), ArgumentNullError);
}

TEST(BuildPreview, ReadsAsItsStructureCellAndVerdict)
{
    EXPECT_EQ("BuildPreview(none)", BuildPreview().ToString());
    // Active but without a cell: the text says unplaced, since [0,0] alone would read like a real
    // corner cell.
    EXPECT_EQ("BuildPreview(Foundry unplaced [0,0] None)",
              BuildPreview(true, false, EntityType::Foundry, GridCell(), RejectReason::None).ToString());
    const BuildPreview placed(true, true, EntityType::Extractor, GridCell(4, 7), RejectReason::None);
    EXPECT_EQ("BuildPreview(Extractor [4,7] None)", placed.ToString());
    EXPECT_TRUE(placed.IsValid());
    EXPECT_FALSE(BuildPreview(true, true, EntityType::Foundry, GridCell(), RejectReason::InvalidPlacement).IsValid());
}

// --- Lasso --------------------------------------------------------------------------------------------

TEST(CommandInterpreter, GroupLassoAroundUnitsSelectsThemAtConfirm)
{
    InterpreterHarness h;
    // The interpreter sees the battle through the context of a frame. Until one has run, its
    // markers are empty and there is no unit to pick.
    h.Frame();
    // Needs a map with at least one own unit whose touch target stands alone, as front() must not
    // be called on an empty list.
    const int32_t unit = h.LoneOwnUnits().front();
    const TablePoint at = h.TableOf(unit);
    h.Press(RailButtonId::Group);
    ASSERT_EQ(ModalKind::GroupLasso, h.Interpreter.Modal());
    EXPECT_TRUE(h.Interpreter.TargetingModalOpen());
    EXPECT_EQ(std::vector<std::string>{std::string(InteractionText::DrawLassoFirst)},
              Refusals(h.Press(RailButtonId::Confirm)));

    // A stroke that lifts as a tap never closes a loop.
    auto f = h.Tap(TablePoint(at.U + 0.04, at.V));
    EXPECT_EQ(std::vector<std::string>{std::string(InteractionText::LassoTooSmall)}, Refusals(f));
    EXPECT_EQ(0, h.Interpreter.LassoPointCount());

    // Starts 4 cm to the side of the unit, at angle 0 of the circle, where Loop expects the touch
    // to be.
    TrajectoryBuilder b = h.Script(at.U + 0.04, at.V);
    b.Press().Hold(0.03);
    Loop(b, at, 0.04, 24, 0.6);
    b.Hold(0.03).Lift();
    f = h.Run(b);
    ASSERT_TRUE(h.Interpreter.LassoClosed()) << (Refusals(f).empty() ? "" : Refusals(f)[0]);
    // The way round is about 2 * pi * 0.04 = 0.25 m. At a spacing of 4 mm that leaves room for
    // some 60 points, so 20 is a loose lower limit.
    EXPECT_GE(h.Interpreter.LassoPointCount(), 20);
    const auto changed = Of(f, FeedbackKind::LassoChanged);
    ASSERT_FALSE(changed.empty());
    // The last record must agree with the interpreter's own state, as a host may draw from either.
    EXPECT_EQ(h.Interpreter.LassoPointCount(), changed.back().Value);
    EXPECT_EQ(h.Interpreter.LassoPreviewCount(), changed.back().Count);
    // Other units may stand inside the loop too, so the preview is searched for this one and its
    // size is not fixed.
    bool inPreview = false;
    for (int32_t i = 0; i < h.Interpreter.LassoPreviewCount(); ++i)
    {
        inPreview = inPreview || h.Interpreter.GetLassoPreviewId(i) == unit;
    }
    EXPECT_TRUE(inPreview);
    // Points at least 4 mm apart on the table.
    for (int32_t i = 1; i < h.Interpreter.LassoPointCount(); ++i)
    {
        const TablePoint p = h.TableOf(h.Interpreter.GetLassoPoint(i));
        const TablePoint q = h.TableOf(h.Interpreter.GetLassoPoint(i - 1));
        // The stroke is kept in simulation coordinates and mapped back to the table here; the 0.1
        // mm of slack allows for that conversion.
        EXPECT_GE(TablePoint::Distance(p, q), 0.004 - 1e-4);
    }

    f = h.Press(RailButtonId::Confirm);
    EXPECT_EQ(ModalKind::None, h.Interpreter.Modal());
    EXPECT_TRUE(h.Interpreter.IsSelected(unit));
    EXPECT_EQ(0, h.Interpreter.LassoPointCount());
    // One record covers the whole selection, however many units the loop caught.
    ASSERT_EQ(1u, Of(f, FeedbackKind::Selected).size());
}

TEST(CommandInterpreter, LassoSkipsPointsThatAreNotFiniteAndStopsAtItsCap)
{
    auto tuning = std::make_shared<InterpreterTuning>();
    InterpreterHarness h("last-harbor", tuning);
    h.Frame();
    h.Press(RailButtonId::Group);
    const TablePoint start(0.30, 0.30);
    double t = h.Clock;
    // Opens a stroke that this test never lifts, so the counts below are read while it is still
    // being drawn.
    std::vector<ContactEvent> events{Event(ContactEventType::Down, 50, t, start, start)};
    const double inf = std::numeric_limits<double>::infinity();
    for (const TablePoint& bad : {TablePoint(NaN, 0.3), TablePoint(0.31, NaN), TablePoint(inf, 0.3)})
    {
        events.push_back(Event(ContactEventType::Move, 50, t += 0.01, bad, start));
    }
    // 1 cm from the start and therefore kept: with the Down point that makes 2, and the three bad
    // moves before it add nothing.
    events.push_back(Event(ContactEventType::Move, 50, t += 0.01, TablePoint(0.31, 0.30), start));
    h.Frame(events);
    ASSERT_EQ(2, h.Interpreter.LassoPointCount());
    for (int32_t i = 0; i < 2; ++i)
    {
        const LogicalPoint p = h.Interpreter.GetLassoPoint(i);
        EXPECT_TRUE(p.X > 0 && p.Z > 0) << p.X << "," << p.Z;
    }

    // 600 moves 5 mm apart along a zigzag: the stroke keeps 512 points.
    events.clear();
    for (int k = 0; k < 600; ++k)
    {
        // Rows of 80 points, 5 mm apart within a row and with 40 mm between rows. Neighbours are
        // thus beyond the 4 mm spacing, and it is the cap that ends the growth.
        const TablePoint p(0.1 + 0.005 * (k % 80), 0.15 + 0.04 * (k / 80));
        events.push_back(Event(ContactEventType::Move, 50, t += 0.0005, p, start));
    }
    // There is no new Down: the events carry sequence 50 and continue the stroke of the previous
    // frame.
    h.Frame(events);
    EXPECT_EQ(tuning->LassoMaxPoints, h.Interpreter.LassoPointCount());
}

// --- Build placement -----------------------------------------------------------------------------------

TEST(CommandInterpreter, BuildDragSnapsChecksAndConfirmsOnce)
{
    PlacementView sim;
    auto scenario = std::make_shared<ScenarioDef>();
    sim.ScenarioValue = scenario;
    sim.Add(1, Side::Player, EntityType::Wright, LogicalPoint(2000, 2000));
    InterpreterHarness h;
    // View and mapping are swapped together and before the first frame. The mapping scales by the
    // map's size, here 48 * 500 = 24000 by 32 * 500 = 16000, so one made for a map of another size
    // would turn table points into the wrong cells.
    h.Sim = &sim;
    h.Mapping =
        std::make_shared<const BoardMapping>(h.Calibration->Layout(), scenario->WidthMm(), scenario->DepthMm());
    h.Frame();
    // The lambda walks the rail in order, because Key finds a button on the current page only: the
    // build menu has to be open before the foundry key exists. Confirm is then pressed with no
    // cell chosen.
    EXPECT_EQ(std::vector<std::string>{std::string(InteractionText::PlaceFirst)}, [&]
    {
        h.Press(RailButtonId::BuildMenu);
        auto opened = h.Press(RailButtonId::BuildFoundry);
        EXPECT_EQ(ModalKind::BuildPlacement, h.Interpreter.Modal());
        EXPECT_EQ(1u, Of(opened, FeedbackKind::BuildPreviewChanged).size());
        return Refusals(h.Press(RailButtonId::Confirm));
    }());

    const LogicalPoint target(12200, 8300);
    // Set before the drag, so the preview takes a cell that is refused. A refusal does not keep
    // the cell from being shown.
    sim.Placement = RejectReason::InvalidPlacement;
    auto f = h.Drag(h.TableOf(LogicalPoint(6000, 6000)), h.TableOf(target), 0.3);
    // 12200 / 500 gives cell 24 and 8300 / 500 gives cell 16; a footprint of 3 steps back one, to
    // [23,15]. The touch itself passes through detector and mapping, so one cell either way is
    // accepted below.
    const GridCell expected = BuildSnap::FootprintAt(scenario.get(), target.X, target.Z, 3);
    // A copy, which is still needed after Confirm has closed the interpreter's own preview.
    BuildPreview preview = h.Interpreter.BuildPreview();
    ASSERT_TRUE(preview.Active && preview.HasCell);
    EXPECT_LE(std::abs(preview.Cell.X - expected.X), 1);
    EXPECT_LE(std::abs(preview.Cell.Z - expected.Z), 1);
    EXPECT_EQ(RejectReason::InvalidPlacement, preview.Reason);
    const auto announced = Of(f, FeedbackKind::BuildPreviewChanged);
    ASSERT_FALSE(announced.empty());
    for (std::size_t i = 1; i < announced.size(); ++i)
    {
        EXPECT_NE(announced[i - 1].Cell, announced[i].Cell); // the same cell is not announced again
    }

    // A refused final check keeps placement open and builds nothing.
    f = h.Press(RailButtonId::Confirm);
    EXPECT_EQ(ModalKind::BuildPlacement, h.Interpreter.Modal());
    ASSERT_EQ(1u, Of(f, FeedbackKind::Rejected).size());
    EXPECT_EQ(RejectReason::InvalidPlacement, Of(f, FeedbackKind::Rejected)[0].Reason);
    EXPECT_TRUE(h.Sink->Commands.empty());

    // The per-frame recheck shows the new verdict; Confirm then closes even when the sink refuses.
    sim.Placement = RejectReason::None;
    f = h.Frame();
    // No touch and no new cell in this frame: a change of verdict is enough for a record.
    ASSERT_EQ(1u, Of(f, FeedbackKind::BuildPreviewChanged).size());
    EXPECT_EQ(RejectReason::None, Of(f, FeedbackKind::BuildPreviewChanged)[0].Reason);
    // The order still reaches the sink, which records it before it answers.
    h.Sink->Answer = RejectReason::InsufficientAlloy;
    f = h.Press(RailButtonId::Confirm);
    ASSERT_EQ(1u, h.Sink->Commands.size());
    EXPECT_EQ(CommandAction::Build, h.Sink->Commands[0]->Action());
    EXPECT_EQ(EntityType::Foundry, h.Sink->Commands[0]->Structure());
    EXPECT_EQ(preview.Cell, h.Sink->Commands[0]->Cell());
    EXPECT_EQ(ModalKind::None, h.Interpreter.Modal());
    EXPECT_FALSE(h.Interpreter.BuildPreview().Active);
    // Confirm leads back to the main page and not to the build menu the placement was opened from.
    EXPECT_EQ(RailPage::Main, h.Interpreter.Page());
}

TEST(CommandInterpreter, ACancelledBuildDragPutsThePreviewBack)
{
    PlacementView sim;
    auto scenario = std::make_shared<ScenarioDef>();
    scenario->Deposits = std::vector<GridCell>{{10, 10}, {30, 20}};
    sim.ScenarioValue = scenario;
    InterpreterHarness h;
    h.Sim = &sim;
    h.Mapping =
        std::make_shared<const BoardMapping>(h.Calibration->Layout(), scenario->WidthMm(), scenario->DepthMm());
    h.Frame();
    std::vector<InteractionFeedback> feedback;
    // Opens placement directly, without going through the rail keys.
    h.Interpreter.EnterBuild(EntityType::Extractor, 0, &feedback);
    ASSERT_EQ(ModalKind::BuildPlacement, h.Interpreter.Modal());
    // The extractor's footprint centres are near (5500, 5500) and (15500, 10500), so a tap at
    // (5000, 5000) takes the first deposit. This is the cell the cancel has to bring back.
    h.Tap(h.TableOf(LogicalPoint(5000, 5000)));
    EXPECT_EQ(GridCell(10, 10), h.Interpreter.BuildPreview().Cell);

    const TablePoint near(h.TableOf(LogicalPoint(15000, 10000)));
    const TablePoint far(h.TableOf(LogicalPoint(14000, 9000)));
    double t = h.Clock;
    // Both points of the drag are nearest to the deposit at (30, 20): (15000, 10000) is about 700
    // mm from its centre and (14000, 9000) about 2100 mm. The move therefore changes nothing, and
    // the two records are the jump there and the return on the cancel.
    auto f = h.Frame({Event(ContactEventType::Down, 70, t, near, near),
                      Event(ContactEventType::Move, 70, t + 0.05, far, near),
                      Event(ContactEventType::Cancelled, 70, t + 0.1, far, near)});
    const auto announced = Of(f, FeedbackKind::BuildPreviewChanged);
    ASSERT_EQ(2u, announced.size());
    EXPECT_EQ(GridCell(30, 20), announced[0].Cell);
    EXPECT_EQ(GridCell(10, 10), announced[1].Cell);
    EXPECT_EQ(GridCell(10, 10), h.Interpreter.BuildPreview().Cell);
}

// --- Views ---------------------------------------------------------------------------------------------

TEST(CommandInterpreter, ViewKeysAskTheLadderWithTheirCooldownAndHint)
{
    View::ViewLadder ladder(View::ViewTarget::Screen);
    // Shared with the interpreter and not copied, so the changes made further down take effect
    // without building a new one.
    auto tuning = std::make_shared<InterpreterTuning>();
    InterpreterHarness h("last-harbor", tuning);
    h.Decorate = [&](InteractionContext c) { return c.WithViews(&ladder, nullptr, nullptr); };
    // RequestViewKey takes no context, so a frame has to run first to make the ladder known to the
    // interpreter.
    h.Frame({}, 1.0);
    std::vector<InteractionFeedback> f;
    h.Interpreter.RequestViewKey(View::ViewTarget::Holo, 1.0, &f);
    ASSERT_EQ(1u, Of(f, FeedbackKind::ViewRequested).size());
    EXPECT_EQ(static_cast<int32_t>(View::ViewTarget::Holo), Of(f, FeedbackKind::ViewRequested)[0].Value);
    EXPECT_EQ(1, Of(f, FeedbackKind::ViewRequested)[0].Count);
    EXPECT_EQ(1u, Of(f, FeedbackKind::RearmRequired).size());
    EXPECT_EQ(View::ViewTarget::Holo, ladder.Target());

    // The same target again does nothing; the ladder's own cooldown refuses with the hint.
    f.clear();
    // Asking for the target already set is not a refusal and gives no hint, even this soon after
    // the switch.
    h.Interpreter.RequestViewKey(View::ViewTarget::Holo, 1.1, &f);
    EXPECT_TRUE(f.empty());
    h.Interpreter.RequestViewKey(View::ViewTarget::Screen, 1.1, &f);
    EXPECT_EQ(std::vector<std::string>{std::string(InteractionText::ToggleTooSoon)}, Refusals(f));

    // A longer cooldown of the interpreter's own refuses before the ladder is asked.
    tuning->ViewKeyCooldownSeconds = 0.5;
    const int rejectedBefore = ladder.RejectedRequestCount();
    f.clear();
    // 0.4 s after the switch at 1.0, so within the 0.5 s set above. The unchanged counter on the
    // ladder shows that the request did not get that far.
    h.Interpreter.RequestViewKey(View::ViewTarget::Screen, 1.4, &f);
    EXPECT_EQ(1u, Refusals(f).size());
    EXPECT_EQ(rejectedBefore, ladder.RejectedRequestCount());
    tuning->ViewKeyRefusalHint = false;
    f.clear();
    // At 0.45 s it is still refused, only without a word. A host cannot tell this from the
    // feedback list.
    h.Interpreter.RequestViewKey(View::ViewTarget::Screen, 1.45, &f);
    EXPECT_TRUE(f.empty());

    // A switch made elsewhere is noticed, closes a modal that does not survive and re-arms.
    h.Frame({}, 5.0);
    h.Interpreter.EnterBuild(EntityType::Foundry, 0, &f);
    ASSERT_EQ(ModalKind::BuildPlacement, h.Interpreter.Modal());
    // Asked of the ladder itself, past the interpreter, which learns of it in the next frame.
    ASSERT_TRUE(ladder.Request(View::ViewTarget::Screen, 5.0));
    f = h.Frame({}, 5.01);
    EXPECT_EQ(ModalKind::None, h.Interpreter.Modal());
    EXPECT_EQ(1u, Of(f, FeedbackKind::RearmRequired).size());
    // Closing the placement is reported as well, so a host that draws from the records can take
    // its preview down.
    ASSERT_EQ(1u, Of(f, FeedbackKind::BuildPreviewChanged).size());
    EXPECT_EQ(0, Of(f, FeedbackKind::BuildPreviewChanged)[0].Count);
}

TEST(CommandInterpreter, HoldingTheToggleKeyReportsProgressAndTogglesOnAHold)
{
    InterpreterHarness h;
    h.Frame();
    const TablePoint toggle = h.Interpreter.Rail()->ToggleRect().Center();
    // The rest of the test presses this point, so it must really hit the toggle key on the main
    // page.
    ASSERT_EQ(RailButtonId::ModeToggle, h.Interpreter.Rail()->HitTest(RailPage::Main, toggle));
    // A short press: progress below full, no toggle.
    TrajectoryBuilder b = h.Script(toggle.U, toggle.V);
    b.Press().Hold(0.3).Lift();
    auto f = h.Run(b);
    auto progress = Of(f, FeedbackKind::HoldProgress);
    ASSERT_GE(progress.size(), 2u);
    // Progress runs in thousandths, 1000 being full. The last record is the reset to 0 at the end
    // of the touch, so the one before it holds the highest value reached.
    EXPECT_LT(progress[progress.size() - 2].Value, 1000);
    EXPECT_EQ(0, progress.back().Value);
    EXPECT_TRUE(Of(f, FeedbackKind::ToggleViewRequested).empty());
    // A hold: full progress, then the host is asked to switch, and the touch detectors re-armed.
    b = h.Script(toggle.U, toggle.V);
    b.Press().Hold(0.8).Lift();
    f = h.Run(b);
    progress = Of(f, FeedbackKind::HoldProgress);
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(1000, progress[progress.size() - 2].Value);
    ASSERT_EQ(1u, Of(f, FeedbackKind::ToggleViewRequested).size());
    EXPECT_EQ(0, Of(f, FeedbackKind::ToggleViewRequested)[0].Value);
    EXPECT_EQ(1u, Of(f, FeedbackKind::RearmRequired).size());
    EXPECT_EQ(0.0, h.Interpreter.HoldProgress());
}

// --- Radar, zoom and powers ------------------------------------------------------------------------------

TEST(CommandInterpreter, RadarTapsJumpTheViewportWithinTheTouchMargin)
{
    InterpreterHarness h;
    const TableRect radarRect(0.55, 0.40, 0.64, 0.48);
    h.Calibration->Layout()->SetRadarRect(radarRect);
    // Made after the radar rectangle is set on the layout: SyncDeck takes the radar from there,
    // and the assertion below needs one.
    ViewProjections views(h.Mapping, nullptr, 0.25);
    views.SyncDeck();
    ASSERT_NE(nullptr, views.Radar());
    View::MapViewport viewport(h.Scenario->WidthMm() / 1000.0, h.Scenario->DepthMm() / 1000.0, 0.6, 0.4, 1.44);
    h.Decorate = [&](InteractionContext c) { return c.WithViews(nullptr, &views, &viewport); };
    h.Frame();

    auto f = h.Tap(radarRect.Center());
    auto jumps = Of(f, FeedbackKind::ViewportJumpRequested);
    ASSERT_EQ(1u, jumps.size());
    EXPECT_EQ(350, jumps[0].Value);
    EXPECT_EQ(1, jumps[0].Count);
    LogicalPoint expected;
    // The expected point comes from the radar's own projection. The board's mapping would place
    // the same table point elsewhere, as the radar fits the map into its small rectangle.
    views.Radar()->TryTableToSim(radarRect.Center(), expected);
    EXPECT_LE(std::abs(jumps[0].Position.X - expected.X), 1);
    EXPECT_LE(std::abs(jumps[0].Position.Z - expected.Z), 1);

    // 3 mm past the edge still counts and 5 mm does not, which puts the 4 mm touch margin between
    // them.
    EXPECT_EQ(1u, Of(h.Tap(TablePoint(radarRect.MaxU + 0.003, 0.44)), FeedbackKind::ViewportJumpRequested).size());
    EXPECT_TRUE(Of(h.Tap(TablePoint(radarRect.MaxU + 0.005, 0.44)), FeedbackKind::ViewportJumpRequested).empty());
    h.Calibration->Layout()->ClearRadarRect();
}

TEST(CommandInterpreter, ZoomStepsWalkTheStopsAndRefuseAtTheEnds)
{
    InterpreterHarness h;
    View::MapViewport viewport(h.Scenario->WidthMm() / 1000.0, h.Scenario->DepthMm() / 1000.0, 0.6, 0.4, 1.44);
    h.Decorate = [&](InteractionContext c) { return c.WithViews(nullptr, nullptr, &viewport); };
    h.Frame();
    // The upper end of the walk. With it the stops used below are 0.96, 1.44 and 2.0.
    h.Interpreter.CloseZeta = 2.0;
    struct Step
    {
        double From;
        int32_t Direction;
        double To; // NaN: refused
    };
    for (const Step& s : {Step{1.44, +1, 2.0}, Step{1.44, -1, 0.96}, Step{0.96, -1, NaN}, Step{2.0, +1, NaN},
                          Step{0.96, +1, 1.44}})
    {
        // Sets the starting zoom directly for each row, so the rows do not build on one another.
        viewport.SetZeta(s.From);
        std::vector<InteractionFeedback> f;
        // The key is ZoomIn in both directions; the sign of the step decides which way it goes.
        h.Interpreter.ExecuteDeckAction(DeckAction::ZoomBy(DeckKey::ZoomIn, s.Direction), 1.0, &f);
        // NaN compares unequal even to itself, so the mark needs isnan and not ==.
        if (std::isnan(s.To))
        {
            EXPECT_EQ(std::vector<std::string>{std::string(s.Direction > 0 ? InteractionText::ZoomedIn
                                                                           : InteractionText::ZoomedOut)},
                      Refusals(f));
            continue;
        }
        ASSERT_EQ(1u, Of(f, FeedbackKind::ViewportZoomRequested).size()) << s.From;
        EXPECT_EQ(1, Of(f, FeedbackKind::ViewportZoomRequested)[0].Count);
        // The record's value is an integer in thousandths, so a zoom of 1.44 travels as 1440.
        // Rounding matters because the product may fall just short of a whole number.
        EXPECT_EQ(static_cast<int32_t>(std::lround(viewport.Zeta() * 1000.0)),
                  Of(f, FeedbackKind::ViewportZoomRequested)[0].Value);
    }
}

TEST(CommandInterpreter, PowerAimingChecksTheBattleFirstAndEndsOnItsOwnKey)
{
    InterpreterHarness h("harbour-delta");
    h.Frame();
    std::vector<InteractionFeedback> f;
    h.Interpreter.ExecuteDeckAction(DeckAction::PowerKey(DeckKey::Power0, 0, DeckPower::Barrage), 1.0, &f);
    ASSERT_EQ(ModalKind::PowerTargeting, h.Interpreter.Modal());
    EXPECT_EQ(PowerKind::Barrage, h.Interpreter.TargetingPower());
    ASSERT_EQ(1u, Of(f, FeedbackKind::PowerTargetingChanged).size());
    EXPECT_EQ(static_cast<int32_t>(PowerKind::Barrage), Of(f, FeedbackKind::PowerTargetingChanged)[0].Value);

    // At the start the battle has no command stars: the check refuses and aiming stays open.
    const TablePoint ground = h.EmptyGround();
    LogicalPoint q;
    ASSERT_TRUE(h.Mapping->TryTableToSim(ground, q));
    // Asked for the same point before the tap and without a step in between, so the interpreter
    // meets the same verdict. The test then follows whichever branch the map leads to.
    const RejectReason reason = h.Battle->CheckPower(Side::Player, PowerKind::Barrage, q);
    f = h.Tap(ground);
    if (reason != RejectReason::None)
    {
        ASSERT_EQ(1u, Of(f, FeedbackKind::Rejected).size());
        EXPECT_EQ(reason, Of(f, FeedbackKind::Rejected)[0].Reason);
        EXPECT_TRUE(h.Sink->Commands.empty());
        EXPECT_EQ(ModalKind::PowerTargeting, h.Interpreter.Modal());
        // The other power key switches; the aimed key's own press ends aiming.
        f.clear();
        // Another power's key moves the aim over without closing the modal, so it takes a second
        // press of that same key to end it.
        h.Interpreter.ExecuteDeckAction(DeckAction::PowerKey(DeckKey::Power1, 1, DeckPower::FieldRepair), 2.0, &f);
        EXPECT_EQ(PowerKind::FieldRepair, h.Interpreter.TargetingPower());
        h.Interpreter.ExecuteDeckAction(DeckAction::PowerKey(DeckKey::Power1, 1, DeckPower::FieldRepair), 2.1, &f);
        EXPECT_EQ(ModalKind::None, h.Interpreter.Modal());
        EXPECT_EQ(-1, h.Interpreter.TargetingPowerSlot());
    }
    else
    {
        ASSERT_EQ(1u, h.Sink->Commands.size());
        EXPECT_EQ(CommandAction::UsePower, h.Sink->Commands[0]->Action());
        EXPECT_EQ(ModalKind::None, h.Interpreter.Modal());
    }
}

TEST(CommandInterpreter, HostEntryPointsRefuseStaleRailKeys)
{
    InterpreterHarness h;
    h.Frame();
    std::vector<InteractionFeedback> f;
    // Neither a queue key nor a candidate key has anything behind it at this point. The press is
    // answered with a text and not silently dropped.
    h.Interpreter.Activate(RailButtonId::Queue0, &f);
    h.Interpreter.Activate(RailButtonId::Candidate2, &f);
    // A missing text still gives a Rejected record, which Refusals turns into an empty string.
    h.Interpreter.RejectHint(std::nullopt, &f);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<std::string>{std::string(InteractionText::RailChanged),
                                        std::string(InteractionText::RailChanged), std::string()}),
              Refusals(f));
    f.clear();
    h.Interpreter.Activate(RailButtonId::Quit, &f);
    EXPECT_EQ(ModalKind::ConfirmQuit, h.Interpreter.Modal());
    ASSERT_EQ(1u, Of(f, FeedbackKind::PageChanged).size());
    EXPECT_EQ(RailPage::Modal, Of(f, FeedbackKind::PageChanged)[0].Page);
    // A halt closes it.
    h.Paused = true;
    h.Frame();
    EXPECT_EQ(ModalKind::None, h.Interpreter.Modal());
    EXPECT_EQ(RailPage::Paused, h.Interpreter.Page());
    // The halt closed the question but does not block it: it can be opened again from the paused
    // page.
    h.Interpreter.Activate(RailButtonId::Quit, &f);
    EXPECT_EQ(RailPage::Modal, h.Interpreter.Page());
    f.clear();
    h.Interpreter.Activate(RailButtonId::Confirm, &f);
    // Confirm only asks: the interpreter reports the wish to quit, and acting on it is left to the
    // host.
    EXPECT_EQ(1u, Of(f, FeedbackKind::QuitRequested).size());
}
