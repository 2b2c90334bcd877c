// The table UI as a player meets it in the window: once the board is placed the screen's bezel
// powers on around the picture, the rail's keys lie along the near edge with their labels and
// take clicks (PAUSE, RESUME, and AGAIN after the battle), the HUD on the status wall shows the
// battle's numbers as they change, a toast unfolds and folds away, and the ticker shows alerts.

#include "DesktopGameTestSupport.h"

#include "App/AppMath.h"
#include "App/Desktop/PlacementScript.h"
#include "App/HudModel.h"
#include "App/ScreenFrame.h"
#include "App/TickerModel.h"
#include "App/TickerView.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Interaction/Rail/RailLayout.h"
#include "Platform/Scene/Time.h"
#include "Platform/Text/TextLabel.h"
#include "Session/SessionEnums.h"
#include "UI/HudView.h"
#include "UI/RailView.h"
#include "UI/ToastView.h"

#include <algorithm>
#include <string>

namespace Duskvane::Tests
{
namespace
{

using Interaction::RailButtonId;

class DesktopTableUiTest : public DesktopViewTest
{
protected:
    Platform::Vector3 DrawnNode(const Platform::SceneNode& node)
    {
        return game->HeadCamera().WorldToPixel(node.Position());
    }

    const UI::RailView::Key* Shown(RailButtonId id)
    {
        return Host().Ui().Rail()->FindShown(static_cast<int32_t>(id));
    }

    // A press on a key held for a seventh of a second (still a tap), read back while it is down, then rest.
    void PressKey(RailButtonId id, bool& travelled)
    {
        Interaction::RailButtonLayout key;
        ASSERT_TRUE(Host().Interpreter()->Rail()->TryGetButton(Host().Interpreter()->Page(), id, key));
        const Platform::Vector3 pixel = DrawnOnTable(key.Center().U, key.Center().V);
        input.PointerX = pixel.x;
        input.PointerY = pixel.y;
        Frames(24);
        input.PrimaryButton = true;
        travelled = false;
        for (int i = 0; i < 10; ++i)
        {
            Frame();
            const UI::RailView::Key* shown = Shown(id);
            travelled = travelled || (shown != nullptr && shown->Pressed && shown->Travel < -0.0005f);
        }
        input.PrimaryButton = false;
        Frames(36);
    }
};

TEST_F(DesktopTableUiTest, TheTableUiIsDrawnAroundTheBoardAndItsKeysDoWhatTheySay)
{
    StartGame();
    Frame();
    const Picture backdrop = Shoot("ui-backdrop");
    Place();
    ASSERT_FALSE(HasFatalFailure());
    App::GameBootstrap& host = Host();
    // The rail keeps its menu keys while the deck is off (the deck has a test of its own).
    host.DebugInputDeck(false);
    const Interaction::BoardLayout& layout = *host.Surface()->Layout();

    // The screen frame powers on over one second: dark at first, the picture through after it.
    ASSERT_NE(nullptr, host.ScreenFrame());
    Frames(7);
    EXPECT_TRUE(host.ScreenFrame()->IsPoweringOn());
    const Picture poweringOn = Shoot("ui-power-on");
    for (int i = 0; i < 72 * 3 && host.Sim() == nullptr; ++i)
    {
        Frame();
    }
    Frames(90);
    EXPECT_FALSE(host.ScreenFrame()->IsPoweringOn());
    EXPECT_EQ(1.0f, host.ScreenFrame()->Power01());
    const Picture placed = Shoot("ui-placed");
    const Platform::Vector3 middle = DrawnOnTable(layout.BoardCenter().U, layout.BoardCenter().V);
    EXPECT_GT(Changed(placed, poweringOn, middle, 40, 20), 400) << "the shutter opened on the picture";

    // The bezel's band just outside the picture's far and side edges is drawn over the table.
    int bezel = 0;
    for (int i = 1; i < 10; ++i)
    {
        const double u = layout.BoardMinU() + layout.BoardSizeU() * i / 10.0;
        bezel +=
            Changed(placed, backdrop, DrawnOnTable(u, layout.BoardMaxV() + 0.006, 0.004), 1, 1) > 0 ? 1 : 0;
    }
    EXPECT_GE(bezel, 8) << "the bezel along the far edge";

    // The rail's keys are drawn on the rail, each with its label.
    ASSERT_GT(host.Ui().Rail()->ButtonCount(), 3);
    int keysDrawn = 0;
    for (int i = 0; i < host.Interpreter()->Rail()->GetButtonCount(host.Interpreter()->Page()); ++i)
    {
        const Interaction::RailButtonLayout key =
            host.Interpreter()->Rail()->GetButton(host.Interpreter()->Page(), i);
        keysDrawn +=
            Changed(placed, backdrop, DrawnOnTable(key.Center().U, key.Center().V, 0.007), 3, 2) >= 20 ? 1
                                                                                                       : 0;
    }
    EXPECT_EQ(host.Interpreter()->Rail()->GetButtonCount(host.Interpreter()->Page()), keysDrawn);
    const UI::RailView::Key* pause = Shown(RailButtonId::Pause);
    ASSERT_NE(nullptr, pause);
    ASSERT_NE(nullptr, pause->Label);
    EXPECT_EQ("PAUSE", pause->Label->Text());
    const Platform::Vector3 pauseLabel = DrawnNode(pause->Label->Node());
    pause->Label->Node().SetActive(false);
    Frame();
    const Picture unlabelled = Shoot("ui-unlabelled");
    pause->Label->Node().SetActive(true);
    Frame();
    EXPECT_GT(Changed(placed, unlabelled, pauseLabel, 24, 6), 15) << "the label's letters are drawn";

    // The HUD on the wall: its numbers are the battle's and the picture follows them.
    const UI::HudView& hud = *host.Ui().Hud();
    const App::HudModel model = App::HudModel::From(host.Sim());
    EXPECT_EQ(std::to_string(model.Alloy), hud.AlloyValueText()->Text());
    EXPECT_EQ(std::to_string(model.UnitsUsed) + "/12", hud.UnitsValueText()->Text());
    const Platform::Vector3 alloyAt = DrawnNode(hud.AlloyValueText()->Node());
    const Platform::Vector3 timeAt = DrawnNode(hud.TimeValueText()->Node());
    EXPECT_GT(Changed(placed, backdrop, alloyAt, 20, 8), 40) << "the HUD plaque stands on the wall";
    const std::string timeBefore = hud.TimeValueText()->Text();
    Frames(72 * 2);
    const Picture later = Shoot("ui-later");
    EXPECT_NE(timeBefore, hud.TimeValueText()->Text()) << "the clock runs";
    EXPECT_GT(Changed(placed, later, timeAt, 20, 8), 4) << "the drawn clock changed";

    // A toast unfolds on the wall and folds away.
    host.ShowToast("Hello from the wall");
    Frames(36);
    const Picture toasted = Shoot("ui-toast");
    const UI::ToastView& toast = *host.Ui().Toast();
    ASSERT_TRUE(toast.IsVisible());
    const Platform::Vector3 toastAt = DrawnNode(*toast.Content());
    EXPECT_GT(Changed(toasted, later, toastAt, 30, 6), 60) << "the toast is drawn";
    Frames(72 * 3);
    EXPECT_FALSE(toast.IsVisible());
    const Picture folded = Shoot("ui-toast-gone");
    EXPECT_LT(Changed(folded, later, toastAt, 30, 6), 20) << "and it folded away";

    // The ticker on the screen frame shows an alert as it comes.
    host.Ticker().Push("Relay contested", AlertSeverity::Warning, Platform::Time::UnscaledTimeAsDouble());
    Frames(36);
    const Picture ticker = Shoot("ui-ticker");
    ASSERT_NE(nullptr, host.TickerViewComponent());
    const Platform::TextLabel* line = host.TickerViewComponent()->LineText(0);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ("Relay contested", line->Text());
    // The line starts at the strip's left: look along its first few centimetres.
    const Platform::Vector3 tickerAt = game->HeadCamera().WorldToPixel(line->Node().TransformPoint(
        {-0.5f * (host.TickerViewComponent()->Width() - 0.016f) + 0.03f, 0.0f, 0.0f}));
    EXPECT_GT(Changed(ticker, folded, tickerAt, 14, 3), 8) << "the ticker line is drawn";

    // PAUSE pauses with the key travelling down; RESUME goes on.
    bool travelled = false;
    PressKey(RailButtonId::Pause, travelled);
    EXPECT_TRUE(travelled) << "the key went down while pressed";
    EXPECT_EQ(SessionOverlay::Paused, host.Session().Overlay());
    ASSERT_NE(nullptr, Shown(RailButtonId::Resume));
    EXPECT_EQ("RESUME", Shown(RailButtonId::Resume)->Label->Text());
    const Picture paused = Shoot("ui-paused");
    PressKey(RailButtonId::Resume, travelled);
    EXPECT_EQ(SessionOverlay::None, host.Session().Overlay());

    // After the battle, AGAIN starts the next one.
    const int32_t generation = host.Session().Generation();
    ASSERT_TRUE(host.Session().Signal(SessionSignal::MatchEnded));
    Frames(12);
    ASSERT_NE(nullptr, Shown(RailButtonId::Resume));
    EXPECT_EQ("AGAIN", Shown(RailButtonId::Resume)->Label->Text());
    const Picture results = Shoot("ui-results");
    PressKey(RailButtonId::Resume, travelled);
    EXPECT_EQ(SessionStage::Match, host.Session().Stage());
    EXPECT_GT(host.Session().Generation(), generation);
}

} // namespace
} // namespace Duskvane::Tests
