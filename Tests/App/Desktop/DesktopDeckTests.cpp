// The command deck as a player meets it in the window: laid under the rail with its housings,
// cameo keys, power keys, view keys and panels, a click on a unit's cameo queues the unit in
// the battle (the key counts it and its ring fills until the unit leaves its producer), and the
// radar window shows the map with both sides' marks and pings.

#include "DesktopGameTestSupport.h"

#include "App/AppMath.h"
#include "Contracts/GameCommand.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Deck/DeckLayout.h"
#include "Interaction/Deck/DeckModel.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/TableFrame.h"
#include "UI/DeckView.h"
#include "UI/ProgressRing.h"
#include "UI/RadarView.h"

#include <string>

namespace Duskvane::Tests
{
namespace
{

using Interaction::DeckKey;

class DesktopDeckTest : public DesktopViewTest
{
protected:
    // A press on a deck key where the deck is drawn, held for a seventh of a second, then rest.
    void PressDeckKey(DeckKey key)
    {
        const Interaction::DeckLayout* deck = Host().DeckTouchLayout();
        ASSERT_NE(nullptr, deck);
        Interaction::TableRect rect;
        ASSERT_TRUE(deck->TryGetRect(key, rect)) << Interaction::ToString(key);
        const Platform::Vector3 pixel =
            DrawnOnTable((rect.MinU + rect.MaxU) / 2.0, (rect.MinV + rect.MaxV) / 2.0);
        input.PointerX = pixel.x;
        input.PointerY = pixel.y;
        Frames(24);
        input.PrimaryButton = true;
        Frames(10);
        input.PrimaryButton = false;
        Frames(36);
    }
};

TEST_F(DesktopDeckTest, TheDeckIsDrawnUnderTheRailAndACameoClickProducesAUnit)
{
    StartGame();
    Frame();
    const Picture backdrop = Shoot("deck-backdrop");
    Place();
    ASSERT_FALSE(HasFatalFailure());
    App::GameBootstrap& host = Host();
    for (int i = 0; i < 72 * 3 && host.Sim() == nullptr; ++i)
    {
        Frame();
    }
    Frames(120);
    const Picture placed = Shoot("deck-placed");

    // Every key of the page is drawn where touches find it.
    UI::DeckView* view = host.DeckFull();
    ASSERT_NE(nullptr, view);
    const Interaction::DeckLayout* deck = host.DeckTouchLayout();
    ASSERT_NE(nullptr, deck);
    int keys = 0;
    int drawn = 0;
    for (int32_t i = 0; i < deck->Count(); ++i)
    {
        const DeckKey key = deck->GetKey(i);
        if (!deck->IsOnPage(key, host.DeckState().Page) || view->IsSlotHidden(key) || key == DeckKey::Radar)
        {
            continue;
        }
        const Interaction::TableRect r = deck->Rect(key);
        ++keys;
        drawn += Changed(placed, backdrop,
                         DrawnOnTable((r.MinU + r.MaxU) / 2.0, (r.MinV + r.MaxV) / 2.0, 0.006), 3, 2) >= 15
                     ? 1
                     : 0;
    }
    EXPECT_GT(keys, 15);
    EXPECT_EQ(keys, drawn);
    EXPECT_NE(nullptr, view->HousingOf(static_cast<int32_t>(UI::DeckHousingKind::CameoGrid)));
    EXPECT_NE(nullptr, view->HousingOf(static_cast<int32_t>(UI::DeckHousingKind::ViewTray)));

    // The radar window shows the map with both sides' marks.
    auto* radar = dynamic_cast<UI::RadarView*>(view->Radar());
    ASSERT_NE(nullptr, radar);
    EXPECT_TRUE(radar->HasHousing());
    const Interaction::BoardLayout& layout = *host.Surface()->Layout();
    ASSERT_TRUE(layout.HasRadarRect());
    const Interaction::TableRect map = layout.RadarRect();
    EXPECT_GT(Changed(placed, backdrop,
                      DrawnOnTable((map.MinU + map.MaxU) / 2.0, (map.MinV + map.MaxV) / 2.0, 0.006), 12, 6),
              150);
    bool player = false;
    bool opponent = false;
    for (int32_t i = 0; i < host.DeckRadarPlot().MarkCount(); ++i)
    {
        const Interaction::RadarMark mark = host.DeckRadarPlot().GetMark(i);
        player = player || mark.Team == Interaction::RadarTeam::Player;
        opponent = opponent || mark.Team == Interaction::RadarTeam::Opponent;
    }
    EXPECT_TRUE(player && opponent);
    EXPECT_TRUE(host.DeckPing(16.0, 10.0, Interaction::RadarPingKind::Attack));
    Frames(12);
    Shoot("deck-ping");

    // The army tab, then the first unit it offers.
    PressDeckKey(DeckKey::TabArmy);
    EXPECT_TRUE(view->IsLatched(DeckKey::TabArmy));
    int32_t slot = -1;
    for (int32_t i = 0; i < Interaction::DeckModel::CameoSlots && slot < 0; ++i)
    {
        const Interaction::DeckCameo cameo = host.DeckState().GetCameo(i);
        slot = cameo.Shown && cameo.Enabled && !cameo.IsStructure ? i : -1;
    }
    ASSERT_GE(slot, 0);
    const EntityType type = host.DeckState().GetCameo(slot).Type;
    PressDeckKey(Interaction::DeckLayout::Cameo(slot));
    EXPECT_GE(host.DeckState().GetCameo(slot).QueueCount, 1) << "the battle's queue holds the unit";
    EXPECT_EQ(1, view->CameoBadge(slot));
    Frames(72);
    const UI::ProgressRing* ring = view->CameoBadgeRing(slot);
    ASSERT_NE(nullptr, ring);
    EXPECT_GT(ring->Progress(), 0.0f) << "the key's ring fills as the unit is built";
    Shoot("deck-producing");

    bool produced = false;
    for (int i = 0; i < 72 * 60 && !produced; ++i)
    {
        Frame();
        for (int32_t e = 0; e < host.Sim()->LastTickEventCount(); ++e)
        {
            const SimEvent event = host.Sim()->GetLastTickEvent(e);
            produced = produced || (event.Type == SimEventType::UnitSpawned && event.Side == Side::Player &&
                                    event.EntityType == type);
        }
    }
    EXPECT_TRUE(produced) << "the unit clicked for left its producer";
}

// The barrage key's ring is its cooldown: partway while the first barrage charges, full and bright
// once it is ready, and empty again the moment the barrage is called, filling from there.
TEST_F(DesktopDeckTest, ABarrageCalledEmptiesItsKeysRingWhichFillsAgainAsItRecharges)
{
    StartBattle();
    ASSERT_FALSE(HasFatalFailure());
    App::GameBootstrap& host = Host();
    Frames(60);
    UI::DeckView* view = host.DeckFull();
    ASSERT_NE(nullptr, view);
    ASSERT_TRUE(host.DeckState().PowersVisible());
    const UI::DeckView::Slot* key = view->Get(DeckKey::Power0);
    ASSERT_NE(nullptr, key);
    ASSERT_NE(nullptr, key->Cooldown);
    const auto shown = [&] { return key->Cooldown->Progress(); };
    const auto ready01 = [&] { return static_cast<float>(host.DeckState().GetPower(0).Ready01); };
    EXPECT_GT(shown(), 0.1f);
    EXPECT_LT(shown(), 0.5f);
    EXPECT_NEAR(ready01(), shown(), 0.001f) << "the ring shows the model's readiness";

    // A quarter of a second a frame brings the first barrage quickly.
    for (int i = 0; i < 800 && !host.DeckState().GetPower(0).ReadyNow; ++i)
    {
        game->Frame(0.25f, input, GameShotWidth, GameShotHeight);
    }
    ASSERT_TRUE(host.DeckState().GetPower(0).ReadyNow);
    Frames(4);
    EXPECT_EQ(1.0f, shown());
    const Picture ready = Shoot("deck-power-ready");

    // Called on the middle of the map.
    const int32_t tick = host.Sim()->Tick();
    const LogicalPoint middle(static_cast<int32_t>(host.DeckRadarPlot().MapWidthM() * 500.0),
                              static_cast<int32_t>(host.DeckRadarPlot().MapDepthM() * 500.0));
    ASSERT_EQ(RejectReason::None, host.Sink().Submit(GameCommand::UsePower(
                                      "t-barrage", Issuer::Player, 9000, tick, PowerKind::Barrage, middle)));
    // A tick later the battle has taken it.
    Frames(12);
    EXPECT_FALSE(host.DeckState().GetPower(0).ReadyNow);
    EXPECT_LT(shown(), 0.01f) << "just used, the ring is empty";
    const Picture used = Shoot("deck-power-used");
    const Interaction::TableRect r = host.DeckTouchLayout()->Rect(DeckKey::Power0);
    const Platform::Vector3 centre = DrawnOnTable((r.MinU + r.MaxU) / 2.0, (r.MinV + r.MaxV) / 2.0);
    EXPECT_GT(Changed(ready, used, centre, 16, 10), 10) << "the key's bright ring is gone";

    for (int i = 0; i < 300; ++i)
    {
        game->Frame(0.25f, input, GameShotWidth, GameShotHeight);
    }
    Frames(2);
    EXPECT_GT(shown(), 0.4f);
    EXPECT_LT(shown(), 1.0f);
    EXPECT_NEAR(ready01(), shown(), 0.001f);
    Shoot("deck-power-recharging");
}

} // namespace
} // namespace Duskvane::Tests
