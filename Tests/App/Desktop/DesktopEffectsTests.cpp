// The battle effects as a player sees them in the window: a fight's shots, a destroyed unit's
// explosion with its fireball, shockwave and debris, and a shell impact, drawn over the board by
// the effect renderer on the packed effect assets.

#include "DesktopGameTestSupport.h"

#include "Presentation/BoardPresenter.h"
#include "Presentation/Effects/FxRenderer.h"
#include "Presentation/OverlayColors.h"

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
    StartGame();
    Place();
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 72 * 3 && Host().Sim() == nullptr; ++i)
    {
        Frame();
    }
    ASSERT_NE(Host().Sim(), nullptr);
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

} // namespace
} // namespace Duskvane::Tests
