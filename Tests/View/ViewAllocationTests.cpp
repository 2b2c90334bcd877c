// The per-frame view maths allocates nothing: the ladder and viewport ticks, building the frame,
// pushing it into the projections (the deck pictures unchanged), touches and markers through the
// projections, the forward placement, culling, and the DIVE pose.

#include "Interaction/Command/ViewProjections.h"
#include "Support/AllocationScope.h"
#include "Support/PackedScenarios.h"
#include "Support/ScenarioHeightField.h"
#include "View/DivePose.h"
#include "View/MapViewport.h"
#include "View/ScreenFlatten.h"
#include "View/ViewCulling.h"
#include "View/ViewFog.h"
#include "View/ViewFrame.h"
#include "View/ViewLadder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using namespace Duskvane::View;

// Everything that may allocate, such as the scenario, the shared pointers, the ladder and the
// viewport, is built before the scope opens. Only the loop's work is counted, and one allocation
// in any of its 120 frames fails the test.
TEST(ViewAllocation, AFrameOfViewMathsAllocatesNothing)
{
    const auto scenario = Testing::LoadPacked("harbour-delta");
    const Testing::ScenarioHeightField field(*scenario);
    auto layout = std::make_shared<BoardLayout>(0.05, 0.09, 0.6, 0.4);
    layout->SetRadarRect(TableRect(0.7, 0.1, 0.9, 0.2));
    auto mapping = std::make_shared<const BoardMapping>(layout, scenario->WidthMm(), scenario->DepthMm());
    ViewProjections views(mapping, &field, 0.25);
    ViewLadder ladder(ViewTarget::Screen);
    MapViewport viewport(field.WidthM(), field.DepthM(), 0.6, 0.4, 1.44);
    DivePoseInputs inputs;
    inputs.FloorPoint = ViewVec3(0.1, 0.0, 0.2);
    inputs.VantageModel = ViewVec3(0.3, 0.01, 0.1);
    // The arguments run row by row, so this is a uniform scale of 0.035 with the translation (0.2,
    // 0.75, 0.4) in the fourth column.
    const ViewMat4 holo(0.035, 0, 0, 0.2, 0, 0.035, 0, 0.75, 0, 0, 0.035, 0.4, 0, 0, 0, 1);
    ladder.Request(ViewTarget::Dive, 0.0);
    viewport.BeginPan(0.3, 0.2, 0.0);

    Testing::AllocationScope scope;
    double sink = 0.0;
    // At 60 frames a second this covers 2 s. The way to Dive takes 0.9 s to Holo and 1.4 s more,
    // so the ladder passes 1 at frame 54 and ends near 1.79. The clip is therefore measured both
    // on and off.
    for (int frame = 1; frame <= 120; ++frame)
    {
        const double now = frame / 60.0;
        ladder.Tick(now);
        ladder.ConsumeStarted();
        ladder.ConsumeCompleted();
        // The pan reaches 0.27 at frame 30, the point where EndPan releases it. Later frames still
        // make this call, so it is measured after the release too.
        viewport.UpdatePan(0.3 - frame * 0.001, 0.2, now);
        if (frame == 30)
        {
            viewport.EndPan(0.27, 0.2, now);
        }
        viewport.Tick(now);

        const double yOffset = ViewFrame::GroundedYOffset(viewport.Zeta(), field.MinHeight());
        const ViewFrame viewFrame = ViewFrame::FromViewport(&viewport, ladder.Lambda(), yOffset, &field, 0.3, 0.002);
        views.SetFrame(viewFrame);

        // The lambda is fixed at 0 here and does not follow the ladder.
        const IViewProjection& projection = views.ForLambda(0.0);
        LogicalPoint touched;
        projection.TryTableToSim(TablePoint(0.3, 0.25), touched);
        const TablePoint marker = projection.SimToTable(touched, 0.1);
        views.Window().TryTableToSim(marker, touched);
        views.Radar()->TryTableToSim(TablePoint(0.8, 0.15), touched);

        const ViewMat4 flatten = ScreenFlatten::ToMatrix(viewFrame);
        const ViewVec3 placed = viewFrame.ForwardBoard(flatten, ViewVec3(0.4, 0.01, 0.3), ViewVec3(0.4, 0.0, 0.3));
        bool clipOn = true;
        double growth = 1.0;
        ViewCulling::ClipState(viewFrame, clipOn, growth);
        const ViewCullState state =
            ViewCulling::ClassifyModelBox(viewFrame, flatten, 0.3, 0.0, 0.2, 0.32, 0.02, 0.22, clipOn, growth);
        const ViewMat4 world = DivePose::Evaluate(holo, inputs, viewFrame.Dive, DiveStyle::Swoop);
        const double fog = ViewFog::DensityAt(ViewFog::ShippedPeakDensity, viewFrame.Dive);
        // Every stage feeds the sum, which is checked after the loop, so the compiler cannot drop
        // the calls as unused.
        sink += placed.Z + static_cast<double>(state) + world.M00 + fog + touched.X;
    }
    EXPECT_EQ(0, scope.Close());
    EXPECT_NE(0.0, sink);
}
