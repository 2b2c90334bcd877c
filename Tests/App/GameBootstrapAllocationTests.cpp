#include "AppTestSupport.h"

#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

namespace Duskvane::Tests
{
namespace
{

// A steady harbour-delta match against the standard opponent with both hands tracked, on a
// table placed for real: the rail, the status wall and the screen frame are shown and fed.
GameOptions SteadyMatch()
{
    GameOptions options;
    options.TutorialDone = true;
    options.Difficulty = Difficulty::Standard;
    options.AcceptCalibration = false;
    return options;
}

bool StartPlacedMatch(TestGame& game)
{
    if (!game.RunUntil(SessionStage::Calibrating, 1.0))
    {
        return false;
    }
    game.Game().Session().MarkTutorialDone();
    game.Game().ApplyCalibration(SolvedTable(1.0, 0.6));
    game.RunFor(1.0);
    return game.Stage() == SessionStage::Match && game.Game().Sim() != nullptr && game.Game().Ui().IsPlaced();
}

TEST(GameBootstrapAllocation, AFrameWithoutTicksAllocatesNothing)
{
    TestGame game(SteadyMatch());
    ASSERT_TRUE(StartPlacedMatch(game));
    game.RunFor(2.0);
    game.Frame(0.0f);
    Testing::AllocationScope scope;
    game.Frame(0.0f);
    game.Frame(0.0f);
    EXPECT_EQ(0, scope.Close());
}

TEST(GameBootstrapAllocation, ASteadyMatchFrameAllocatesOnlyWhatItsBattleDoes)
{
    TestGame game(SteadyMatch());
    ASSERT_TRUE(StartPlacedMatch(game));
    game.RunFor(2.0);
    const ISimulationView& battle = *game.Game().Sim();
    ASSERT_EQ("harbour-delta", battle.Scenario()->Id);

    // The same battle again, stepped by hand: with no player commands it runs tick for tick
    // like the hosted one, so whatever it allocates is the battle's own share.
    auto twin = Simulation::Create(battle.Scenario(), battle.Seed(), battle.Difficulty());
    while (twin->Tick() < battle.Tick())
    {
        twin->Step();
    }
    const int32_t start = battle.Tick();

    Testing::AllocationScope hosted;
    for (int i = 0; i < 144; ++i)
    {
        game.Frame();
    }
    const int64_t hostedCount = hosted.Close();
    const int32_t ticks = battle.Tick() - start;
    ASSERT_GT(ticks, 30);

    Testing::AllocationScope own;
    for (int32_t i = 0; i < ticks; ++i)
    {
        twin->Step();
        for (int32_t e = 0; e < twin->LastTickEventCount(); ++e)
        {
            const SimEvent event = twin->GetLastTickEvent(e);
            static_cast<void>(event.Type);
        }
    }
    const int64_t ownCount = own.Close();
    EXPECT_EQ(twin->ComputeStateHash(), battle.ComputeStateHash()) << "the twin kept step";
    EXPECT_EQ(ownCount, hostedCount) << "the host itself allocated in the frame";
}

} // namespace
} // namespace Duskvane::Tests
