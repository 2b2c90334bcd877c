// The relay's capture on the board: the one event of the presenter's table that a charging
// harbour-delta match does not raise. A beam and a flash stand on the relay dish and two
// rings pulse out from the relay; a board without a relay draws nothing for it.

#include "BoardPresenterFixture.h"

#include "Presentation/EffectsSystem.h"
#include "Presentation/TerrainBuilder.h"

#include <gtest/gtest.h>

namespace Duskvane::Tests
{
namespace
{

using Presentation::EffectsSystem;

class BoardPresenterRelayCaptureTest : public BoardPresenterFixture
{
protected:
    int32_t Live(EffectsSystem::Kind kind) const { return presenter->Effects().ActiveOf(kind); }
    void Capture() const
    {
        SimEvent e;
        e.Type = SimEventType::RelayCaptured;
        e.Side = Side::Player;
        presenter->ConsumeEvent(e);
    }
};

TEST_F(BoardPresenterRelayCaptureTest, ACaptureRaisesABeamAndAFlashOnTheDishAndPulsesTwoRings)
{
    ASSERT_TRUE(Presentation::TerrainBuilder::HasRelay(*sim.ScenarioValue));
    presenter->Initialize(&sim, 0.025f);
    presenter->SetViewBlend(1.0f);
    presenter->RenderFrame(0.0f, 0.016f);
    ASSERT_EQ(0, Live(EffectsSystem::Kind::Beam));
    ASSERT_EQ(0, Live(EffectsSystem::Kind::Ring));

    Capture();
    EXPECT_EQ(1, Live(EffectsSystem::Kind::Beam));
    EXPECT_EQ(2, Live(EffectsSystem::Kind::Ring)) << "the team-light pulse and the white one";
    Platform::Vector3 flash;
    ASSERT_TRUE(presenter->Effects().TryGetNewestFlash(flash));
    const Platform::Vector3 relay = presenter->SimToLocal(sim.ScenarioValue->Relay, 0.0f);
    EXPECT_NEAR(relay.x, flash.x, 1e-5f);
    EXPECT_NEAR(relay.z, flash.z, 1e-5f);
    EXPECT_GT(flash.y, presenter->RelayBase()) << "on the dish, above the relay's foot";
}

TEST_F(BoardPresenterRelayCaptureTest, WithoutARelayACaptureDrawsNothing)
{
    auto scenario = std::make_shared<ScenarioDef>(*sim.ScenarioValue);
    scenario->Relay = LogicalPoint();
    sim.ScenarioValue = scenario;
    presenter->Initialize(&sim, 0.025f);
    presenter->SetViewBlend(1.0f);
    presenter->RenderFrame(0.0f, 0.016f);
    Capture();
    EXPECT_EQ(0, presenter->Effects().ActiveCount());
}

} // namespace
} // namespace Duskvane::Tests
