/*
 * Checks how the deck, its radar and the desk map are bound to a running battle, after first
 * checking the rectangle arithmetic that places them on the table. The rectangle and text tests
 * call functions directly; the others start a placed match, drive it with host frames, and read
 * the resulting nodes, layouts and radar plot back from the game. Changes made through the game,
 * such as hiding the deck or pausing, are mostly followed by a frame or a short run before their
 * effect is read. Touch rectangles are read from the surface's layout, so drawing and touch are
 * checked against the same state. One test switches a process-wide feature and has to put it back.
 */
#include "AppTestSupport.h"
#include "PlacedMatch.h"

#include "App/DeskMapPlacement.h"
#include "App/DeskRect.h"
#include "App/GameBootstrap.h"
#include "Interaction/Command/InputFeatures.h"
#include "Interaction/Deck/DeckAction.h"
#include "Platform/Scene/SceneNode.h"
#include "Support/AllocationScope.h"
#include "UI/DeckView.h"
#include "UI/DeskMapView.h"
#include "UI/RadarView.h"
#include "XR/ClockworkHandAdornment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Duskvane::Tests
{
namespace
{

using App::DeskMapPlacement;
using App::DeskRect;

TEST(DeskRect, TextAndUnionsDropUnusableRectangles)
{
    // Four decimals are written for every edge, so 1/3 becomes 0.3333 and -0.025 becomes -0.0250.
    EXPECT_EQ("0.1000,-0.0250,0.3333,1.0000", (DeskRect{0.1, -0.025, 1.0 / 3.0, 1.0}).ToString());
    EXPECT_EQ("-0.5000,-0.5000,0.5000,0.5000", DeskRect::Centred(0.0, 0.0, 1.0, 1.0).ToString());

    const DeskRect a{0.0, 0.0, 1.0, 1.0};
    const DeskRect b{2.0, -1.0, 3.0, 0.5};
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        DeskRect Other;
        bool Usable;
    };
    // Each unusable case fails differently: default, infinite, NaN, reversed (1.0 to 0.5) and zero
    // width (0.5 to 0.5). Just b is usable, and with a it spans u from 0 to 3 and v from -1 to 1.
    for (const Case& c :
         {Case{DeskRect{}, false}, Case{DeskRect{0.0, 0.0, inf, 1.0}, false},
          Case{DeskRect{nan, 0.0, 1.0, 1.0}, false}, Case{DeskRect{1.0, 0.0, 0.5, 1.0}, false},
          Case{DeskRect{0.5, 0.0, 0.5, 1.0}, false}, Case{b, true}})
    {
        EXPECT_EQ(c.Usable, c.Other.IsUsable()) << c.Other.ToString();
        const DeskRect u = DeskRect::Union(a, c.Other);
        EXPECT_EQ(c.Usable ? "0.0000,-1.0000,3.0000,1.0000" : a.ToString(), u.ToString());
        // The operands are swapped to show that an unusable rectangle is dropped on either side
        // and that a usable union does not depend on order.
        EXPECT_EQ(c.Usable ? u.ToString() : a.ToString(), DeskRect::Union(c.Other, a).ToString());
    }
    // The second argument is a tolerance. Equal edges count as contained at 0, while an edge 0.01
    // outside needs a tolerance of 0.01 to pass.
    EXPECT_TRUE(a.Contains(DeskRect{0.0, 0.0, 1.0, 1.0}, 0.0));
    EXPECT_FALSE(a.Contains(DeskRect{-0.01, 0.0, 1.0, 1.0}, 0.0));
    EXPECT_TRUE(a.Contains(DeskRect{-0.01, 0.0, 1.0, 1.0}, 0.01));
}

TEST(DeskMapPlacement, TheMapSitsInTheScreensNearHalfWithoutCrossingItsNearEdge)
{
    const DeskRect screen{0.1, 0.2, 0.9, 0.7}; // 0.8 x 0.5
    struct Case
    {
        double OuterV;
        double CentreV;
    };
    // The centre starts a quarter of the screen's depth in: 0.2 + 0.5 / 4 = 0.325 for a map 0.1
    // deep. A map 0.3 deep needs half its own depth, 0.15, to keep off the near edge. From 0.5 on
    // the centre stays at the screen's middle, 0.45, though half of 0.6 would put it at 0.5.
    for (const Case& c : {Case{0.1, 0.2 + 0.125}, Case{0.3, 0.2 + 0.15}, Case{0.5, 0.45}, Case{0.6, 0.45}})
    {
        const DeskRect map = DeskMapPlacement::MapRect(screen, 0.3, c.OuterV);
        EXPECT_NEAR(0.5, map.CentreU(), 1e-12);
        EXPECT_NEAR(0.3, map.SizeU(), 1e-12);
        EXPECT_NEAR(c.CentreV, map.CentreV(), 1e-12) << c.OuterV;
    }
    const DeskRect rail{0.0, 0.0, 1.0, 0.1};
    // The window is the union of the three: the second rectangle gives the minimum u of -0.1, the
    // rail the maximum u of 1.0, and the third the maximum v of 0.5. Unusable rectangles drop out,
    // which leaves the rail alone in the next check.
    EXPECT_EQ("-0.1000,0.0000,1.0000,0.5000",
              DeskMapPlacement::DeskWindow(rail, DeskRect{-0.1, 0.0, 0.0, 0.05}, DeskRect{0.3, 0.2, 0.6, 0.5})
                  .ToString());
    EXPECT_EQ(rail.ToString(), DeskMapPlacement::DeskWindow(rail, DeskRect{}, DeskRect{}).ToString());
    // The foot lies past the rectangle's far edge, here 0.012 beyond 0.5.
    EXPECT_DOUBLE_EQ(0.512, DeskMapPlacement::ToastFootV(DeskRect{0.0, 0.0, 1.0, 0.5}));
}

TEST(DeckBinding, JobTextsAndThePagesADeckStandsInFor)
{
    using Interaction::DeckJob;
    // A null text means that nothing is to be shown. The cast value 9 checks that a number without
    // a text of its own gives null too, instead of reading past the known ones.
    const std::pair<DeckJob, const char*> jobs[] = {
        {DeckJob::None, nullptr},
        {DeckJob::Idle, "IDLE"},
        {DeckJob::Moving, "MOVING"},
        {DeckJob::Attacking, "ATTACKING"},
        {DeckJob::Building, "BUILDING"},
        {DeckJob::Repairing, "REPAIRING"},
        {DeckJob::UnderConstruction, "UNDER CONSTRUCTION"},
        {DeckJob::Producing, "PRODUCING"},
        {DeckJob::Mixed, "MIXED ORDERS"},
        {static_cast<DeckJob>(9), nullptr},
    };
    for (const auto& [job, text] : jobs)
    {
        const std::string* shown = App::GameBootstrap::DeckJobText(job);
        EXPECT_EQ(text == nullptr, shown == nullptr) << static_cast<int>(job);
        if (text != nullptr && shown != nullptr)
        {
            EXPECT_EQ(text, *shown);
            // Both sides are pointers, so this compares addresses and not characters. A string
            // built anew for each call would fail here even with equal text.
            EXPECT_EQ(shown, App::GameBootstrap::DeckJobText(job)) << "the same fixed text every frame";
        }
    }
    using Interaction::RailPage;
    // The three menu pages give way to the deck. The modal, candidates and paused pages need the
    // rail itself, which is why pausing brings the rail back in the contained deck test below.
    for (const auto& [page, replaced] :
         {std::pair{RailPage::Main, true}, std::pair{RailPage::Build, true},
          std::pair{RailPage::Produce, true}, std::pair{RailPage::Modal, false},
          std::pair{RailPage::Candidates, false}, std::pair{RailPage::Paused, false}})
    {
        EXPECT_EQ(replaced, App::GameBootstrap::DeckReplacesPage(page)) << Interaction::ToString(page);
    }
    // Null arguments are answered with false and are not dereferenced.
    EXPECT_FALSE(App::GameBootstrap::LayoutDeckView(nullptr, nullptr));
}

TEST(DeckBinding, TheFullDeckLiesUnderTheRailWithItsRadarAndFollowsTheBattle)
{
    PlacedMatch match;
    ASSERT_TRUE(match.Start());
    App::GameBootstrap& game = match.Game();
    match.Host().RunFor(1.0);

    UI::DeckView* deck = game.DeckFull();
    ASSERT_NE(nullptr, deck);
    EXPECT_TRUE(deck->IsBuilt());
    EXPECT_TRUE(deck->Node().ActiveInHierarchy());
    EXPECT_EQ(game.Ui().RailRoot(), deck->Node().Parent());
    // Without a deck placed inside the table area: centred under the rail, just nearer the player.
    if (!game.HasContainedDeck())
    {
        // The deck's origin is at its left near corner, so centring leaves half of the spare width
        // on each side: a rail of 1.0 with a deck of 0.8 would give x = 0.1. Negative z moves it
        // towards the player by its own depth plus the gap.
        EXPECT_NEAR((game.Ui().RailWidth() - deck->Width()) / 2.0f, deck->Node().LocalPosition().x, 1e-6f);
        EXPECT_NEAR(-(deck->Depth() + App::GameBootstrap::DeckFullGapM), deck->Node().LocalPosition().z,
                    1e-6f);
    }
    // The deck's radar is used and the stand-alone one hidden.
    auto* radar = dynamic_cast<UI::RadarView*>(deck->Radar());
    // The cast gives null if the deck carries some other kind of radar, so the test stops here
    // before using it.
    ASSERT_NE(nullptr, radar);
    EXPECT_TRUE(radar->HasHousing());
    EXPECT_GT(radar->OverlayVertexCount(), 0);
    EXPECT_NE(nullptr, radar->Chart());
    // The stand-alone radar may not have been made yet, and that counts as hidden. The null check
    // has to come first.
    EXPECT_TRUE(game.DeckRadar() == nullptr || !game.DeckRadar()->Node().ActiveSelf());
    // Touches reach the deck where it is drawn.
    ASSERT_NE(nullptr, game.DeckTouchLayout());
    EXPECT_TRUE(game.Surface()->Layout()->HasDeckRect());
    EXPECT_TRUE(game.Surface()->Layout()->HasRadarRect());

    // The economy panel shows the battle's alloy.
    EXPECT_NE(std::string_view(), deck->PanelText(Interaction::DeckKey::Economy));

    // Hiding the deck brings the stand-alone radar beside the rail.
    EXPECT_EQ("deck hidden", game.DeckShowFull(false));
    match.Host().Frame();
    EXPECT_FALSE(deck->Node().ActiveSelf());
    ASSERT_NE(nullptr, game.DeckRadar());
    EXPECT_TRUE(game.DeckRadar()->Node().ActiveSelf());
    EXPECT_TRUE(game.DeckRadar()->HasHousing());
    const Platform::Vector3 beside = game.DeckRadarPosition();
    EXPECT_LT(beside.x, 0.0f);
    EXPECT_EQ(beside, game.DeckRadar()->Node().LocalPosition());
    EXPECT_GT(game.DeckRadar()->OverlayVertexCount(), 0);
}

TEST(DeckBinding, PingsReachTheRadarOnTheMapOnly)
{
    PlacedMatch match;
    ASSERT_TRUE(match.Start());
    App::GameBootstrap& game = match.Game();
    match.Host().RunFor(0.5);
    auto* radar = dynamic_cast<UI::RadarView*>(game.DeckFull()->Radar());
    ASSERT_NE(nullptr, radar);
    // Taken before any ping, so that the growth checked further down can be put down to the ping's
    // ring.
    const int32_t before = radar->OverlayVertexCount();
    EXPECT_EQ(0, game.DeckRadarPlot().PingCount());

    // A refused ping does not start the waiting time, since the next one is accepted at once. The
    // third is refused although it is at another place, so moving the ping does not get round the
    // wait.
    EXPECT_FALSE(game.DeckPing(-5.0, 4.0, Interaction::RadarPingKind::Info)) << "off the map";
    EXPECT_TRUE(game.DeckPing(10.0, 8.0, Interaction::RadarPingKind::Attack));
    EXPECT_FALSE(game.DeckPing(25.0, 8.0, Interaction::RadarPingKind::Attack)) << "too soon after the last";
    match.Host().Frame();
    ASSERT_EQ(1, game.DeckRadarPlot().PingCount());
    const Interaction::RadarPing ping = game.DeckRadarPlot().GetPing(0);
    // The plot holds fractions of the map, which is 32 by 20 here: 10 / 32 = 0.3125 and 8 / 20 =
    // 0.4.
    EXPECT_NEAR(10.0 / 32.0, ping.U, 1e-6);
    EXPECT_NEAR(8.0 / 20.0, ping.V, 1e-6);
    EXPECT_GT(radar->OverlayVertexCount(), before) << "the ring is drawn";
    // The view rectangle covers the whole map.
    EXPECT_TRUE(game.DeckRadarPlot().HasViewRect());
    EXPECT_FLOAT_EQ(0.0f, game.DeckRadarPlot().ViewU0());
    EXPECT_FLOAT_EQ(1.0f, game.DeckRadarPlot().ViewU1());
    match.Host().RunFor(2.0);
    EXPECT_EQ(0, game.DeckRadarPlot().PingCount()) << "faded";
}

TEST(DeckBinding, ACameoTapProducesAUnitAndTheKeysRingFills)
{
    PlacedMatch match;
    ASSERT_TRUE(match.Start());
    App::GameBootstrap& game = match.Game();
    match.Host().RunFor(0.5);
    UI::DeckView* deck = game.DeckFull();
    ASSERT_NE(nullptr, deck);

    // The army tab, then the first unit the deck offers.
    const Interaction::DeckAction tab = game.DeckTap(Interaction::DeckKey::TabArmy);
    EXPECT_EQ(Interaction::DeckActionKind::SwitchTab, tab.Kind);
    match.Host().Frame();
    EXPECT_TRUE(deck->IsLatched(Interaction::DeckKey::TabArmy));
    int32_t slot = -1;
    // The search ends at the first match because slot is then no longer negative. If nothing fits
    // it stays -1 and the assertion after the loop stops the test before a key is made from it.
    for (int32_t i = 0; i < Interaction::DeckModel::CameoSlots && slot < 0; ++i)
    {
        const Interaction::DeckCameo cameo = game.DeckState().GetCameo(i);
        if (cameo.Shown && cameo.Enabled && !cameo.IsStructure)
        {
            slot = i;
        }
    }
    ASSERT_GE(slot, 0) << "a unit the player can produce";
    const Interaction::DeckAction produce = game.DeckTap(Interaction::DeckLayout::Cameo(slot));
    ASSERT_EQ(Interaction::DeckActionKind::Produce, produce.Kind);
    // The tap gives back a description of the order, and the test submits the command itself from
    // that action's actor and type. It is addressed to the tick after the current one. The badge
    // of 1 checked below counts this single order.
    const RejectReason reason = game.Sink().Submit(GameCommand::Produce(
        "deck-1", Issuer::Player, 1, game.Sim()->Tick() + 1, produce.ActorId, produce.Type));
    EXPECT_EQ(RejectReason::None, reason);

    // The battle queues the unit; the key counts it and its ring fills as it is built.
    match.Host().RunFor(1.0);
    EXPECT_EQ(1, deck->CameoBadge(slot));
    ASSERT_NE(nullptr, deck->CameoBadgeRing(slot));
    bool produced = false;
    // At most 1200 frames of 0.05 s, or 60 s of host time, and the loop ends as soon as the unit
    // appears.
    for (int i = 0; i < 20 * 60 && !produced; ++i)
    {
        match.Host().Frame(0.05f);
        const ISimulationView& battle = *game.Sim();
        // The view lists the events of the latest tick, so they are read after each frame and not
        // once at the end. The type and side are both compared, because an enemy unit of the same
        // type must not count.
        for (int32_t e = 0; e < battle.LastTickEventCount(); ++e)
        {
            const SimEvent event = battle.GetLastTickEvent(e);
            produced = produced || (event.Type == SimEventType::UnitSpawned &&
                                    event.EntityType == produce.Type && event.Side == Side::Player);
        }
    }
    EXPECT_TRUE(produced) << "the tapped unit left its producer";
}

TEST(DeckBinding, AContainedDeckGivesWayToTheRailsPausedPage)
{
    PlacedMatch match;
    ASSERT_TRUE(match.Start());
    App::GameBootstrap& game = match.Game();
    Interaction::CalibrationResult inside;
    inside.Layout = game.Surface()->Layout();
    // Too narrow a deck is refused and the stand-alone radar stands in.
    inside.DeckRect = Interaction::TableRect(0.2, 0.15, 0.5, 0.27);
    game.ConfigureContainedDeck(&inside);
    match.Host().RunFor(0.1);
    EXPECT_FALSE(game.DeckFull()->Node().ActiveSelf());
    ASSERT_NE(nullptr, game.DeckRadar());
    EXPECT_TRUE(game.DeckRadar()->Node().ActiveSelf());

    inside.DeckRect = Interaction::TableRect(0.1, 0.15, 0.9, 0.27);
    game.ConfigureContainedDeck(&inside);
    EXPECT_TRUE(game.HasContainedDeck());
    EXPECT_EQ(nullptr, game.DeckFullLayout()) << "a new contained deck is laid out again";
    match.Host().RunFor(0.3);
    UI::DeckView* deck = game.DeckFull();
    ASSERT_NE(nullptr, deck);
    ASSERT_NE(nullptr, game.DeckFullLayout());
    EXPECT_TRUE(deck->Node().ActiveSelf());
    const Interaction::TableRect rail = game.Surface()->Layout()->RailRect();
    // The deck is a child of the rail root, so its table position is turned into a local one by
    // subtracting the rail's minimum corner.
    EXPECT_NEAR(0.1 - rail.MinU, deck->Node().LocalPosition().x, 1e-6);
    EXPECT_NEAR(0.15 - rail.MinV, deck->Node().LocalPosition().z, 1e-6);
    EXPECT_FALSE(game.Ui().Rail()->Node().ActiveSelf()) << "the deck stands in for the menu pages";

    ASSERT_TRUE(game.RequestPause());
    match.Host().RunFor(0.2);
    EXPECT_FALSE(deck->Node().ActiveSelf());
    EXPECT_TRUE(game.Ui().Rail()->Node().ActiveSelf());
    ASSERT_TRUE(game.RequestResume());
    match.Host().RunFor(0.2);
    EXPECT_TRUE(deck->Node().ActiveSelf());

    // With the deck feature off the placement's deck rectangle is not taken.
    Interaction::InputFeatures::SetDeck(false);
    game.ConfigureContainedDeck(&inside);
    EXPECT_FALSE(game.HasContainedDeck());
    EXPECT_FLOAT_EQ(1.0f, game.ContainedDeskMapScale(*game.Surface()->Layout()));
    Interaction::InputFeatures::SetDeck(true);
}

TEST(DeckBinding, TheDeskMapLiesOnTheBoardWhileWantedAndShowsTheRadar)
{
    PlacedMatch match;
    ASSERT_TRUE(match.Start());
    App::GameBootstrap& game = match.Game();
    // Held by reference, so the desk map's touch rectangle is seen to appear and disappear here
    // without fetching the layout again.
    const Interaction::BoardLayout& layout = *game.Surface()->Layout();
    // The dive step wants the desk map from a dive amount of 0.55 on.
    game.DebugDiveAmount(0.6f, false);
    match.Host().Frame();
    ASSERT_NE(nullptr, game.DeskMap());
    EXPECT_TRUE(game.DeskMapShown());
    EXPECT_EQ(game.BoardRoot(), game.DeskMap()->Node().Parent());
    const DeskRect rect = game.DeskMapTableRect();
    const Platform::Vector3 at = game.DeskMap()->Node().LocalPosition();
    // The rectangle is in table coordinates while the node hangs under the board root, so the
    // board's minimum corner is subtracted from the centre.
    EXPECT_NEAR(rect.CentreU() - layout.BoardMinU(), at.x, 1e-6);
    EXPECT_NEAR(rect.CentreV() - layout.BoardMinV(), at.z, 1e-6);
    const float scale = game.ContainedDeskMapScale(layout);
    EXPECT_FLOAT_EQ(scale, game.DeskMap()->Node().LocalScale().x);
    match.Host().Frame();
    match.Host().Frame();
    EXPECT_GT(game.DeskMap()->Radar()->OverlayVertexCount(), 0) << "the desk map shows the radar picture";
    EXPECT_TRUE(layout.HasDeskMapRect()) << "and takes touches where it is drawn";

    game.DebugDiveAmount(-1.0f, false);
    match.Host().Frame();
    EXPECT_FALSE(game.DeskMapShown());
    EXPECT_FALSE(game.DeskMap()->Node().ActiveSelf());
    match.Host().Frame();
    EXPECT_FALSE(layout.HasDeskMapRect());

    // A contained deck shrinks the desk map to a small board; an uncontained one never does.
    const Interaction::BoardLayout small(0.0, 0.0, 0.2, 0.1);
    Interaction::CalibrationResult inside;
    inside.DeckRect = Interaction::TableRect(0.1, 0.15, 0.9, 0.27);
    game.ConfigureContainedDeck(&inside);
    // The board is 0.2 by 0.1, and its depth is the tighter limit: the scale is 0.1 divided by the
    // map's outer depth. Passing null afterwards withdraws the contained deck, and the same small
    // board then gives 1.
    EXPECT_FLOAT_EQ(0.1f / UI::DeskMapView::OuterSize().y, game.ContainedDeskMapScale(small));
    game.ConfigureContainedDeck(nullptr);
    EXPECT_FLOAT_EQ(1.0f, game.ContainedDeskMapScale(small));
}

TEST(DeckBinding, ASteadyFrameWithTheDeckAndRadarAllocatesNothing)
{
    PlacedMatch match;
    ASSERT_TRUE(match.Start());
    match.Host().RunFor(2.0);
    ASSERT_NE(nullptr, match.Game().DeckFull());
    // Without a visible deck a count of zero would prove nothing about drawing it.
    ASSERT_TRUE(match.Game().DeckFull()->Node().ActiveInHierarchy());
    // This frame runs before counting begins, so one-off allocations on the first frame with a
    // zero time step are left out. The two frames after it are the ones counted.
    match.Host().Frame(0.0f);
    Testing::AllocationScope scope;
    match.Host().Frame(0.0f);
    match.Host().Frame(0.0f);
    EXPECT_EQ(0, scope.Close());
}

} // namespace
} // namespace Duskvane::Tests

namespace Duskvane::Tests
{
namespace
{

TEST(DeckBinding, TheClockworkPlatesComeWithTheTableGameOfTheDefaultProductOnly)
{
    struct Case
    {
        App::ProductKind Product;
        bool Plates;
    };
    for (const Case& c : {Case{App::ProductKind::V3, true}, Case{App::ProductKind::R2, false}})
    {
        PlacedMatch match(0, c.Product);
        ASSERT_TRUE(match.Start());
        match.Host().RunFor(0.2);
        App::GameBootstrap& game = match.Game();
        EXPECT_EQ(c.Plates, game.ClockworkAdornment() != nullptr) << App::ToString(c.Product);
        // Searching the scene as well shows that the game's own pointer and the component agree,
        // so no plates are left in the scene without the game knowing of them.
        EXPECT_EQ(c.Plates, game.Node().GetScene().FindFirst<XR::ClockworkHandAdornment>(true) != nullptr);
        if (c.Plates)
        {
            // The pointer has to be cleared at once, before any frame runs, and the following
            // frame then makes a new adornment. Destroying it is therefore a reset and does not
            // turn the plates off.
            game.DestroyClockworkHandAdornment();
            EXPECT_EQ(nullptr, game.ClockworkAdornment());
            match.Host().Frame();
            EXPECT_NE(nullptr, game.ClockworkAdornment()) << "made again on the next frame";
        }
    }
}

} // namespace
} // namespace Duskvane::Tests
