// The battle effects as a player sees them in the window: a fight's shots, a destroyed unit's
// explosion with its fireball, shockwave and debris, and a shell impact, drawn over the board by
// the effect renderer on the packed effect assets.

#include "DesktopGameTestSupport.h"

#include "Presentation/BoardPresenter.h"
#include "Presentation/Effects/FxRenderer.h"
#include "Presentation/OverlayColors.h"
#include "Support/ChargeOrder.h"

#include <algorithm>

namespace Duskvane::Tests
{
namespace
{

class DesktopEffectsTest : public DesktopViewTest
{
protected:
    // Bright, warm pixels in a box around a window point: the fireball and flashes.
    static int Fiery(const Picture& picture, Platform::Vector3 centre, int half)
    {
        int fiery = 0;
        for (int dy = -half; dy <= half; ++dy)
        {
            for (int dx = -half; dx <= half; ++dx)
            {
                const std::array<int, 3> p =
                    At(picture, centre.x + static_cast<float>(dx), centre.y + static_cast<float>(dy));
                fiery += p[0] > 200 && p[1] > 120 && p[0] >= p[2] + 40 ? 1 : 0;
            }
        }
        return fiery;
    }
};

TEST_F(DesktopEffectsTest, AFightsShotsDeathsAndImpactsAreDrawnOverTheBoard)
{
    StartBattle();
    ASSERT_FALSE(HasFatalFailure());
    Frames(72);
    Presentation::BoardPresenter& presenter = *Host().Presenter();
    ASSERT_NE(nullptr, presenter.EffectRenderer()) << "the layered look makes its effect renderer";
    EXPECT_TRUE(presenter.Effects().V3());

    // Two shown pieces of the player's: one fires at the other's position, which then explodes.
    std::vector<const Presentation::EntityVisual*> shown;
    for (const Presentation::EntityVisual* v : presenter.VisibleVisuals())
    {
        if (v->RendererVisible && DrawnEntity(v->EntityId).has_value())
        {
            shown.push_back(v);
        }
    }
    ASSERT_GE(shown.size(), 2u);
    const Presentation::EntityVisual* shooter = shown[0];
    const Presentation::EntityVisual* target = shown[1];
    ASSERT_NE(nullptr, shooter);
    ASSERT_NE(nullptr, target);
    const Picture before = Shoot("effects-before");

    const Presentation::OverlayColors colors(false);
    const float u = presenter.ModelMm();
    const Platform::Vector3 at(target->X, target->BaseHeight, target->Z);
    presenter.Effects().Shot({shooter->X, shooter->BaseHeight + 0.004f, shooter->Z}, at, 0.0f, 0.0f, u,
                             EntityType::Skimmer, Side::Player, colors);
    presenter.Effects().Death(at.x, at.z, at.y, 0.004f, false, 0.0f, u, Side::Opponent, colors, 11u,
                              &presenter, true, target->EntityId);
    presenter.Effects().Impact({at.x + 0.02f, presenter.GroundAt(at.x + 0.02f, at.z), at.z}, u, Side::Player,
                               colors);
    Frames(6);
    EXPECT_EQ(2, presenter.FxCensusNow().Fireball) << "the death's and the impact's";
    EXPECT_EQ(1, presenter.FxCensusNow().Shockwave);
    const Picture during = Shoot("effects-during");

    const std::optional<Platform::Vector3> where = DrawnEntity(target->EntityId);
    ASSERT_TRUE(where.has_value());
    EXPECT_GT(Fiery(during, *where, 30), Fiery(before, *where, 30) + 40) << "the explosion's fire and flash";

    // Two seconds later the fire is out; the crater and the smoke may linger.
    Frames(144);
    const Picture after = Shoot("effects-after");
    EXPECT_LT(Fiery(after, *where, 30), Fiery(during, *where, 30));
}

TEST_F(DesktopEffectsTest, AFightInTheWindowLeavesBurningWrecksThatSinkAway)
{
    StartBattle();
    ASSERT_FALSE(HasFatalFailure());
    Frames(24);
    App::GameBootstrap& host = Host();
    Presentation::BoardPresenter& presenter = *host.Presenter();
    ISimulation& battle = *host.Sink().Target;

    // The battle runs ahead without drawing, the player charging the nearest enemy, its events
    // going to the presenter as the game hands them over, until the first piece is destroyed.
    std::optional<LogicalPoint> fallen;
    int32_t orders = 0;
    for (int32_t tick = 0; tick < 6000 && !fallen && battle.Phase() == MatchPhase::Running; ++tick)
    {
        if (tick % 100 == 0)
        {
            ++orders;
            if (auto order = Testing::ChargeOrder(battle, "t-" + std::to_string(orders), 5000 + orders))
            {
                host.Sink().Submit(std::move(order));
            }
        }
        battle.Step();
        for (int32_t i = 0; i < battle.LastTickEventCount(); ++i)
        {
            const SimEvent e = battle.GetLastTickEvent(i);
            presenter.ConsumeEvent(e);
            if (e.Type == SimEventType::EntityDestroyed)
            {
                fallen = e.Position;
            }
        }
    }
    ASSERT_TRUE(fallen.has_value()) << "the charges came to no blows";

    // The view moves over the fallen piece, and a second of the fight is drawn.
    View::MapViewport* viewport = host.Viewport();
    ASSERT_NE(nullptr, viewport);
    double x = 0.0;
    double z = 0.0;
    View::ViewportOpening::Centre(fallen->X / 1000.0, fallen->Z / 1000.0, viewport->MapWidthM(),
                                  viewport->MapDepthM(), viewport->VisibleWidth(), viewport->VisibleDepth(),
                                  x, z);
    viewport->JumpTo(x, z, 0.0);
    Frames(72);
    EXPECT_FALSE(presenter.Wrecks().empty()) << "the destroyed piece lies there as a wreck";
    const Picture burning = Shoot("effects-wreck-burning");
    const Presentation::FxCensus census = presenter.FxCensusNow();
    EXPECT_GT(census.Wreck + census.Smoke + census.Scorch, 0) << "its smoke and crater";

    // Some seconds later the wreck has sunk away and its slot is free again.
    std::vector<int32_t> first;
    for (const Presentation::EntityVisual* w : presenter.Wrecks())
    {
        first.push_back(w->EntityId);
    }
    Frames(72 * 7);
    for (const int32_t id : first)
    {
        EXPECT_EQ(nullptr, presenter.FindWreck(id)) << id;
    }
    const Picture later = Shoot("effects-wreck-gone");
    (void)burning;
    (void)later;
}

} // namespace
} // namespace Duskvane::Tests
