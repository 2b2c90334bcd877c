// The table UI's objects around a placed board: where the rail, the status wall with its HUD, card
// and toast, and the deck toast stand for wide and narrow boards, when the rail is rebuilt, and
// which toast the game writes to.

#include "App/AppMath.h"
#include "App/TableUi.h"

#include "Platform/Math/Quaternion.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "UI/HudView.h"
#include "UI/RailView.h"
#include "UI/ToastView.h"
#include "UI/TutorialCardView.h"
#include "UI/UiMaterials.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Duskvane::Tests
{
namespace
{

using App::TableUi;
using Interaction::BoardLayout;
using Interaction::TableFrame;
using Interaction::Vec3d;
using Platform::Vector3;

// A level table 0.75 m up with U along x and V along z.
TableFrame Level()
{
    // The origin is away from zero on all three axes, so a placement that left it out would miss
    // its expected position.
    return TableFrame(Vec3d(-0.5, 0.75, 0.3), Vec3d(1, 0, 0), Vec3d(0, 0, 1), Vec3d(0, 1, 0));
}

// Compares in metres to within a hundredth of a millimetre, and names the object so that a failing
// axis can be traced to it.
void ExpectNear(Vector3 expected, Vector3 actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5) << what;
}

// Gives each test a fresh scene with the table UI already built but not yet placed.
class TableUiTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The UI materials are shared between tests, so they are cleared before anything is built
        // with them.
        UI::UiMaterials::Reset();
        ui.Build(scene);
    }
    void TearDown() override
    {
        // The reverse of the set-up: the objects go first, then the materials they draw with, and
        // the renderer's own tear-down last.
        scene.Unload();
        UI::UiMaterials::Reset();
        RenderTest::TearDown();
    }

    Platform::Scene scene;
    // Declared after the scene, so it is destroyed before the scene in which its nodes were
    // created.
    TableUi ui;
};

TEST_F(TableUiTest, BuildsItsObjectsOnceAndHidesThemUntilPlaced)
{
    ASSERT_NE(nullptr, ui.RailRoot());
    ASSERT_NE(nullptr, ui.StatusRoot());
    EXPECT_EQ("TableRail", ui.RailRoot()->Name());
    EXPECT_EQ("StatusWall", ui.StatusRoot()->Name());
    EXPECT_EQ(ui.RailRoot(), ui.Rail()->Node().Parent());
    EXPECT_EQ("RailView", ui.Rail()->Node().Name());
    EXPECT_EQ(ui.RailRoot(), ui.DeckToast()->Node().Parent());
    EXPECT_EQ("DeckToastView", ui.DeckToast()->Node().Name());
    // The three views on the wall must hang from the wall's root, since moving or tilting that
    // root is what carries them along.
    for (const auto& [node, name] :
         {std::pair{&ui.Hud()->Node(), "HudView"}, std::pair{&ui.Card()->Node(), "TutorialCardView"},
          std::pair{&ui.WallToast()->Node(), "ToastView"}})
    {
        EXPECT_EQ(ui.StatusRoot(), node->Parent()) << name;
        EXPECT_EQ(name, node->Name());
    }
    EXPECT_FALSE(ui.RailRoot()->ActiveSelf());
    EXPECT_FALSE(ui.StatusRoot()->ActiveSelf());
    EXPECT_FALSE(ui.IsPlaced());
    // A width of -1 marks a rail that has not been placed. It equals no real width, so the first
    // placement always builds the rail.
    EXPECT_EQ(-1.0f, ui.RailWidth());

    Platform::SceneNode* rail = ui.RailRoot();
    ui.Build(scene);
    // The same pointer proves that the objects were kept. Building anew would leave callers with
    // nodes that are no longer in use.
    EXPECT_EQ(rail, ui.RailRoot()) << "a second build changes nothing";
    // Visibility is separate from placement: the roots can be switched on although nothing has
    // been placed yet.
    ui.SetVisible(true);
    EXPECT_TRUE(ui.RailRoot()->ActiveSelf());
    EXPECT_TRUE(ui.StatusRoot()->ActiveSelf());
}

TEST_F(TableUiTest, PlacesTheRailAtItsRectangleAndTheWallBehindTheBoard)
{
    const TableFrame frame = Level();
    const BoardLayout layout(0.05, 0.08, 0.9, 0.5);
    // The third argument raises the wall along its slope. It is 0 here, so that the foot can be
    // checked by itself first.
    ui.Place(frame, layout, 0.0f, false, 1.0f);
    ASSERT_TRUE(ui.IsPlaced());

    const Platform::Pose railPose = App::AppMath::RailPose(frame, layout);
    ExpectNear(railPose.position, ui.RailRoot()->Position(), "rail root");
    EXPECT_FLOAT_EQ(static_cast<float>(layout.RailRect().SizeU()), ui.RailWidth());
    EXPECT_FLOAT_EQ(static_cast<float>(layout.RailRect().SizeV()), ui.RailDepth());
    EXPECT_TRUE(ui.Rail()->IsInitialized());
    // The rail view was built for this very width, not just placed at the right spot.
    EXPECT_FLOAT_EQ(ui.RailWidth(), ui.Rail()->RailWidth());

    // The wall's foot: 2 cm up and 1.5 cm beyond the far edge; its z axis tilted 62 degrees up.
    const Platform::Pose board = App::AppMath::BoardPose(frame, layout);
    // The board's pose lies on its near edge, so the far edge is its depth of 0.5 further along z,
    // and the foot stands at 0.515.
    ExpectNear(board.position + Vector3(0.0f, 0.02f, 0.5f + 0.015f), ui.StatusRoot()->Position(),
               "wall foot");
    // The wall's own z axis runs up its slope. At 62 degrees it rises about 0.883 and goes back
    // about 0.469 for each unit of length.
    const Vector3 up = ui.StatusRoot()->Rotation() * Vector3(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(std::sin(62.0 * 3.14159265358979 / 180.0), up.y, 1e-5);
    EXPECT_NEAR(std::cos(62.0 * 3.14159265358979 / 180.0), up.z, 1e-5);

    // Raised along the wall in the default product.
    ui.Place(frame, layout, 0.02f, false, 1.0f);
    // The 2 cm follow the slope and are not straight up: the foot rises by about 1.77 cm and moves
    // back by about 0.94 cm.
    ExpectNear(board.position + Vector3(0.0f, 0.02f, 0.515f) + up * 0.02f, ui.StatusRoot()->Position(),
               "raised");

    EXPECT_TRUE(ui.Hud()->IsInitialized());
    for (const Platform::SceneNode* node : {&ui.Hud()->Node(), &ui.Card()->Node(), &ui.WallToast()->Node()})
    {
        ExpectNear(Vector3(1.35f, 1.35f, 1.35f), node->LocalScale(), node->Name().c_str());
    }
}

TEST_F(TableUiTest, AWideWallHasOneRowAndANarrowOneStacksTheCardTheHudAndTheToast)
{
    // The views report their size unscaled, and the wall shows them at 1.35, so sizes are
    // multiplied before they are laid side by side.
    const float cardW = ui.Card()->Size().x * 1.35f;
    const float cardD = ui.Card()->Size().y * 1.35f;
    const float toastD = ui.WallToast()->Size().y;
    const float hudW = 0.13f * 1.35f;
    const float hudD = 0.075f * 1.35f;
    // The least width for one row: the card, the HUD and a gap of 1 cm.
    const float wide = cardW + hudW + 0.01f;
    struct Case
    {
        const char* Name;
        float BoardU;
        Vector3 Hud;
        Vector3 Card;
        float RowTop;
    };
    // The first and the last case differ by a millimetre and fix the limit, which itself still
    // counts as wide. The card is placed by its centre, the HUD by its left corner, hence half a
    // width for one and a whole width for the other.
    const Case cases[] = {
        {"exactly wide enough",
         wide,
         {wide - hudW, 0, 0},
         {cardW / 2, 0, cardD / 2},
         std::fmax(cardD, hudD) + 0.01f},
        {"wide", 0.9f, {0.9f - hudW, 0, 0}, {cardW / 2, 0, cardD / 2}, std::fmax(cardD, hudD) + 0.01f},
        {"narrow",
         wide - 0.001f,
         {(wide - 0.001f - hudW) / 2, 0, cardD + 0.01f},
         {(wide - 0.001f) / 2, 0, cardD / 2},
         cardD + hudD + 0.02f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ui.Place(Level(), BoardLayout(0.05, 0.08, c.BoardU, 0.5), 0.0f, false, 1.0f);
        ExpectNear(c.Hud, ui.Hud()->Node().LocalPosition(), "hud");
        ExpectNear(c.Card, ui.Card()->Node().LocalPosition(), "card");
        // The toast stands above the tallest thing below it. In one row that is the deeper of card
        // and HUD plus 1 cm; stacked, it is both depths plus a gap of 1 cm after each.
        ExpectNear(Vector3(c.BoardU / 2, 0, toastD * 1.35f / 2 + c.RowTop),
                   ui.WallToast()->Node().LocalPosition(), "wall toast");
    }
}

TEST_F(TableUiTest, TheRailIsRebuiltOnlyWhenItsSizeReallyChanged)
{
    const TableFrame frame = Level();
    ui.Place(frame, BoardLayout(0.05, 0.08, 0.9, 0.5), 0.0f, false, 1.0f);
    // The number of pooled keys would show a rail that was built again on top of the old one.
    const int32_t pool = ui.Rail()->PoolCount();
    const float width = ui.RailWidth();

    // Moving the board without resizing it keeps the rail; a resize builds it for the new size.
    ui.Place(frame, BoardLayout(0.10, 0.08, 0.9, 0.5), 0.0f, false, 1.0f);
    EXPECT_FLOAT_EQ(width, ui.Rail()->RailWidth());
    EXPECT_EQ(pool, ui.Rail()->PoolCount());
    ui.Place(frame, BoardLayout(0.05, 0.08, 0.7, 0.5), 0.0f, false, 1.0f);
    EXPECT_FLOAT_EQ(0.7f, ui.Rail()->RailWidth());
    // The width is the same as in the placement before, so only the fifth argument, the rail's
    // depth, can cause this rebuild. Comparing widths alone would miss it.
    ui.Place(frame, BoardLayout(0.05, 0.08, 0.7, 0.5, 0.08), 0.0f, false, 1.0f);
    EXPECT_FLOAT_EQ(0.08f, ui.Rail()->RailDepth()) << "a deeper rail";
}

TEST_F(TableUiTest, TheDeckToastLiesBeyondTheRailOrBeyondAFartherDeskMap)
{
    const BoardLayout layout(0.05, 0.08, 0.9, 0.5);
    const float railD = static_cast<float>(layout.RailRect().SizeV());
    const float e = ui.DeckToast()->Size().y;
    const double railMinV = layout.RailRect().MinV;
    float asked = -1.0f;
    // Answers in table coordinates, while the toast is placed from the rail's near edge. Adding
    // railMinV makes the foot come out at railD + 0.05 in the rail's frame.
    ui.DeskMapToastFootV = [&](const BoardLayout&, float scale) -> std::optional<double>
    {
        // Notes the scale passed in. It starts at -1, so a callback that was never asked shows up
        // below.
        asked = scale;
        return railMinV + railD + 0.05;
    };
    struct Case
    {
        const char* Name;
        bool Clear;
        float FootZ;
    };
    // The same map answers in both cases. With the flag off the toast keeps its own gap of 1.2 cm
    // beyond the rail, and with it on the farther foot wins.
    const Case cases[] = {
        {"without the default product the map is ignored", false, railD + 0.012f},
        {"the desk map lies farther", true, railD + 0.05f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ui.Place(Level(), layout, 0.0f, c.Clear, 0.8f);
        // The foot is the near edge of the toast, and the node sits at its middle, hence half its
        // depth more. The tilt does not shorten that half.
        ExpectNear(Vector3(ui.RailWidth() / 2, 0.012f, c.FootZ + e / 2),
                   ui.DeckToast()->Node().LocalPosition(), "deck toast");
        const Vector3 face = ui.DeckToast()->Node().LocalRotation() * Vector3(0.0f, 1.0f, 0.0f);
        EXPECT_NEAR(std::cos(50.0 * 3.14159265358979 / 180.0), face.y, 1e-5) << "tilted 50 degrees";
    }
    EXPECT_FLOAT_EQ(0.8f, asked) << "the desk map is asked at the placement's scale";

    // A desk map nearer than the rail's own gap does not pull the toast in.
    ui.DeskMapToastFootV = [&](const BoardLayout&, float) -> std::optional<double> { return railMinV; };
    ui.Place(Level(), layout, 0.0f, true, 1.0f);
    EXPECT_NEAR(railD + 0.012f + e / 2, ui.DeckToast()->Node().LocalPosition().z, 1e-5);
    // Without a value there is no map to clear, and the rail's own gap applies again.
    ui.DeskMapToastFootV = [](const BoardLayout&, float) -> std::optional<double> { return std::nullopt; };
    ui.Place(Level(), layout, 0.0f, true, 1.0f);
    EXPECT_NEAR(railD + 0.012f + e / 2, ui.DeckToast()->Node().LocalPosition().z, 1e-5) << "no desk map";
}

TEST_F(TableUiTest, RoutingToastsHidesTheOneNoLongerUsed)
{
    ui.Place(Level(), BoardLayout(0.05, 0.08, 0.9, 0.5), 0.0f, false, 1.0f);
    ui.SetVisible(true);
    // Messages go to the wall until the routing is changed. Callers write through Toast() and need
    // not know which of the two they reach.
    EXPECT_EQ(ui.WallToast(), ui.Toast());
    ui.Toast()->Show("On the wall", false, 3.0f);
    ASSERT_TRUE(ui.WallToast()->IsVisible());

    ui.RouteToastsToDeck(true);
    EXPECT_TRUE(ui.ToastsOnDeck());
    EXPECT_EQ(ui.DeckToast(), ui.Toast());
    EXPECT_FALSE(ui.WallToast()->IsVisible()) << "switching to the deck hides the wall's message";
    ui.Toast()->Show("Before the rail", true, 3.0f);
    ASSERT_TRUE(ui.DeckToast()->IsVisible());
    // Hiding belongs to a change of route. If it ran on each call, repeating the same route would
    // wipe a message still being read.
    ui.RouteToastsToDeck(true);
    EXPECT_TRUE(ui.DeckToast()->IsVisible()) << "the same routing again changes nothing";

    ui.RouteToastsToDeck(false);
    EXPECT_EQ(ui.WallToast(), ui.Toast());
    // The way back follows the same rule: the message left on the deck is hidden and not moved to
    // the wall.
    EXPECT_FALSE(ui.DeckToast()->IsVisible());
}

TEST(TableUi, TablePointsInTheRailsFrame)
{
    const BoardLayout layout(0.05, 0.08, 0.9, 0.5);
    float x = 0.0f;
    float z = 0.0f;
    // Needs no placed UI, only the layout. The rail's minimum is taken off each coordinate, so a
    // point 0.25 along and 0.03 in comes back as just that.
    TableUi::TableToRailLocal(layout, layout.RailRect().MinU + 0.25, layout.RailRect().MinV + 0.03, x, z);
    EXPECT_FLOAT_EQ(0.25f, x);
    EXPECT_FLOAT_EQ(0.03f, z);
}

} // namespace
} // namespace Duskvane::Tests
