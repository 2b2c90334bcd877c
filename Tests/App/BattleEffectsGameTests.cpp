// The battle's happenings in the running game: a whole harbour-delta match on a placed table in
// which the player keeps sending its units at the nearest enemy. The presenter turns the battle's
// shots, deaths and impacts into effects, the frames the game records draw them through the
// effect renderer, destroyed pieces leave wrecks that burn and go, and a steady frame of the
// fight allocates nothing.

#include "AppTestSupport.h"
#include "PlacedMatch.h"
#include "Support/AllocationScope.h"
#include "Support/ChargeOrder.h"

#include "Platform/Render/Graphics.h"
#include "Presentation/BoardPresenter.h"
#include "Presentation/Effects/FxRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace Duskvane::Tests
{
namespace
{

TEST(BattleEffectsGame, AWholeMatchsFightsAreDrawnAsEffectsAndLeaveWrecksThatGo)
{
    PlacedMatch match;
    ASSERT_TRUE(match.Start());
    App::GameBootstrap& game = match.Game();
    const Presentation::BoardPresenter& presenter = *game.Presenter();

    // The most of each kind of effect seen at once, in the census order.
    std::array<int32_t, Presentation::FxCensus::Count> most{};
    const auto seen = [&most](std::string_view name)
    {
        const auto at =
            std::find(Presentation::FxCensus::Names.begin(), Presentation::FxCensus::Names.end(), name);
        return most[static_cast<size_t>(at - Presentation::FxCensus::Names.begin())];
    };
    int32_t framesDrawingEffects = 0;
    int32_t mostWrecks = 0;
    int32_t destroyed = 0;
    int32_t lastTick = -1;
    int32_t orders = 0;
    int64_t steadyAllocations = -1;
    for (int32_t frame = 0;
         frame < 72 * 400 && game.Sim() != nullptr && game.Sim()->Phase() == MatchPhase::Running; ++frame)
    {
        const ISimulationView& battle = *game.Sim();
        if (battle.Tick() / 100 != lastTick / 100 || lastTick < 0)
        {
            if (const auto order = Testing::ChargeOrder(battle, match.NextId(), match.Sequence()))
            {
                orders += match.Submit(order) == RejectReason::None ? 1 : 0;
            }
        }
        if (battle.Tick() != lastTick)
        {
            for (int32_t i = 0; i < battle.LastTickEventCount(); ++i)
            {
                destroyed += battle.GetLastTickEvent(i).Type == SimEventType::EntityDestroyed ? 1 : 0;
            }
            lastTick = battle.Tick();
        }

        // Once the fighting has started, one frame is measured for allocations.
        const bool measure = steadyAllocations < 0 && seen("fireball") > 0 && frame % 97 == 0;
        std::optional<Testing::AllocationScope> scope;
        if (measure)
        {
            scope.emplace();
        }
        match.Host().Frame();
        if (scope)
        {
            steadyAllocations = scope->Close();
        }

        const Presentation::FxCensus census = presenter.FxCensusNow();
        for (int32_t k = 0; k < Presentation::FxCensus::Count; ++k)
        {
            most[static_cast<size_t>(k)] = std::max(most[static_cast<size_t>(k)], census.CountAt(k));
        }
        const Presentation::FxRenderer* renderer = presenter.EffectRenderer();
        if (renderer != nullptr)
        {
            const Platform::RenderFrame& drawn = Platform::Graphics::LastFrame();
            framesDrawingEffects += drawn.CountDrawsOf(renderer->Clip().Mesh()) +
                                                drawn.CountDrawsOf(renderer->Additive().Mesh()) >
                                            0
                                        ? 1
                                        : 0;
        }
        mostWrecks = std::max(mostWrecks, static_cast<int32_t>(presenter.Wrecks().size()));
    }

    ASSERT_GT(orders, 0);
    EXPECT_GT(destroyed, 0) << "the charges come to blows";
    EXPECT_TRUE(presenter.Effects().V3()) << "the layered look draws the larger effects";
    EXPECT_GT(seen("tracer") + seen("rocket"), 0) << "shots are drawn";
    EXPECT_GT(seen("flash"), 0) << "with their muzzle flashes";
    EXPECT_GT(seen("fireball"), 0) << "deaths explode";
    EXPECT_GT(seen("debris"), 0);
    EXPECT_GT(seen("scorch"), 0) << "and leave their craters";
    EXPECT_GT(framesDrawingEffects, 100) << "the recorded frames draw the effect batches";
    EXPECT_GT(mostWrecks, 0) << "destroyed pieces leave wrecks";
    EXPECT_EQ(0, steadyAllocations) << "a frame of the fight allocates nothing";

    // Ten quiet seconds later every wreck has run its sequence and gone, and every effect is over.
    for (int32_t frame = 0; frame < 72 * 10; ++frame)
    {
        match.Host().Frame();
    }
    if (game.Sim() != nullptr && game.Sim()->Phase() != MatchPhase::Running)
    {
        EXPECT_TRUE(presenter.Wrecks().empty());
    }
}

} // namespace
} // namespace Duskvane::Tests
