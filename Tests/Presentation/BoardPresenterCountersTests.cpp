// The pieces-drawn counter of the flattened screen view: pieces and wrecks inside the view
// window count, a wreck culled outside it does not; wrecks are culled afresh as the window moves.

#include "BoardPresenterFixture.h"

#include "Platform/Render/MeshRenderer.h"
#include "Presentation/EntityVisual.h"
#include "View/MapViewport.h"
#include "View/ViewFrame.h"

#include <gtest/gtest.h>

namespace Duskvane::Tests
{
namespace
{

class BoardPresenterCountersTest : public BoardPresenterFixture
{
protected:
    BoardPresenterCountersTest() : BoardPresenterFixture(true) {}

    void Destroy(int32_t id)
    {
        for (auto it = sim.Entities.begin(); it != sim.Entities.end(); ++it)
        {
            if (it->Id == id)
            {
                SimEvent e;
                e.Type = SimEventType::EntityDestroyed;
                e.EntityId = id;
                e.EntityType = it->Type;
                e.Position = it->Position;
                presenter->ConsumeEvent(e);
                sim.Entities.erase(it);
                return;
            }
        }
    }
};

TEST_F(BoardPresenterCountersTest, AWreckCulledOutsideTheViewWindowIsNotCountedAsDrawn)
{
    presenter->Initialize(&sim, 0.025f);
    sim.Add(1, Side::Player, EntityType::Skimmer, {10000, 10000});
    sim.Add(2, Side::Opponent, EntityType::Skimmer, {30000, 10000});
    sim.Add(3, Side::Opponent, EntityType::Skimmer, {11000, 10000});
    presenter->RenderFrame(0.0f, 0.016f);
    // A 0.6 m by 0.4 m window centred 10 logical metres into the map on each axis.
    View::MapViewport viewport(sim.ScenarioValue->WidthMm() / 1000.0, sim.ScenarioValue->DepthMm() / 1000.0,
                               0.6, 0.4, 2.0);
    viewport.JumpTo(10.0, 10.0, 0.0);
    presenter->SetScreenView(View::ViewFrame::FromViewport(&viewport, 0.0, 0.0, 0.0, -2.0, 12.0, 0.06));
    presenter->RenderFrame(0.0f, 0.016f);
    ASSERT_EQ(2u, presenter->VisibleVisuals().size());
    ASSERT_EQ(1, presenter->CulledEntities());
    EXPECT_EQ(2, presenter->PerfPiecesDrawn());

    Destroy(1);
    Destroy(2);
    presenter->RenderFrame(0.0f, 0.016f);
    ASSERT_EQ(2u, presenter->Wrecks().size());
    ASSERT_TRUE(presenter->FindWreck(2)->Renderer->ForcedOff()) << "the wreck beyond the window stays culled";
    ASSERT_FALSE(presenter->FindWreck(1)->Renderer->ForcedOff());
    EXPECT_EQ(2, presenter->PerfPiecesDrawn()) << "the live piece and the wreck in the window";

    // The window moves on to the far wreck: it shows, and the near one goes.
    viewport.JumpTo(30.0, 10.0, 0.0);
    presenter->SetScreenView(View::ViewFrame::FromViewport(&viewport, 0.0, 0.0, 0.0, -2.0, 12.0, 0.06));
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_FALSE(presenter->FindWreck(2)->Renderer->ForcedOff());
    EXPECT_TRUE(presenter->FindWreck(1)->Renderer->ForcedOff());
    EXPECT_EQ(1, presenter->PerfPiecesDrawn());
}

} // namespace
} // namespace Duskvane::Tests
