// The per-frame work of the command deck, the touch targets and the radar allocates nothing
// once its arrays have reached the battle's size.

#include "Interaction/Deck/DeckModel.h"
#include "Interaction/Deck/RadarPlot.h"
#include "Interaction/Targeting/MarkerSet.h"
#include "Simulation/Fixtures/ReferenceRunFixtures.h"
#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Duskvane;
using namespace Duskvane::Interaction;

// Plays each scenario up to a populated board and runs one round of the per-frame calls so that
// the arrays can grow. It then repeats that round on the unchanged simulation inside an allocation
// scope and expects a count of zero.
TEST(CommandsCoreAllocation, DeckMarkersAndRadarAllocateNothingPerFrame)
{
    for (const std::string_view id : {"last-harbor", "harbour-delta"})
    {
        SCOPED_TRACE(std::string(id));
        const auto scenario = Fixtures::LoadPackedScenario(id);
        ASSERT_NE(scenario, nullptr);
        const auto sim = Simulation::Create(scenario, 1, Difficulty::Standard);
        // Stops early when the match ends, so the board measured may be younger than 2400 steps.
        for (int32_t i = 0; i < 2400 && sim->Phase() == MatchPhase::Running; ++i)
        {
            sim->Step();
        }
        std::vector<int32_t> selection = Fixtures::UnitIdsOf(*sim, Side::Player);
        selection.push_back(1); // the Core
        // Guards against passing on a near-empty board, where the arrays would have little to
        // hold.
        ASSERT_GT(sim->ReservationCount() + sim->EntityCount(), 10);

        auto layout = std::make_shared<BoardLayout>(0.05, 0.09, 0.6, 0.4);
        auto mapping = std::make_shared<const BoardMapping>(layout, scenario->WidthMm(), scenario->DepthMm());
        DeckModel deck;
        MarkerSet markers;
        RadarPlot radar;
        radar.SetScenario(scenario.get());
        const DeckInput input(sim.get(), selection, true, LogicalPoint(4000, 4000), Side::Player, nullptr);
        for (const DeckTab tab : {DeckTab::Army, DeckTab::Base})
        {
            deck.SetTab(tab);
            deck.AutoTab = false;
            deck.Update(input);
            markers.Rebuild(sim.get(), mapping);
            radar.Gather(sim.get(), 0.5);

            // The scope opens after the warm-up round, since an earlier start would count the
            // arrays' first growth. Pick has no warm-up, so it must not allocate even on its first
            // call.
            Testing::AllocationScope scope;
            deck.Update(input);
            markers.Rebuild(sim.get(), mapping);
            radar.Gather(sim.get(), 0.5);
            (void)markers.Pick(mapping->SimToTable(LogicalPoint(4000, 4000)), TargetFilter::All);
            // Close is evaluated as an argument, so the count is taken before a failure message is
            // built.
            EXPECT_EQ(scope.Close(), 0) << (tab == DeckTab::Army ? "Army" : "Base");
        }
        EXPECT_GT(deck.CameoCount, 0);
        EXPECT_EQ(sim->EntityCount(), markers.Count());
    }
}
