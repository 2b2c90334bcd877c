// The desktop host's controls as a player uses them, without a window: the card's buttons
// pressed by a click or by the pinch key, and quick clicks on the board selecting and ordering.

#include "DesktopGameTestSupport.h"

#include "App/AppMath.h"
#include "App/Desktop/DesktopGame.h"
#include "App/Desktop/PlacementScript.h"
#include "App/Desktop/SimulatedRoom.h"
#include "App/GameBootstrap.h"
#include "App/PlacementView.h"
#include "Contracts/Catalog.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Calibration/TablePlacementFlow.h"
#include "Interaction/Command/IViewProjection.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Interaction/Rail/RailLayout.h"
#include "Platform/Render/Camera.h"
#include "Platform/Services/Preferences.h"
#include "Session/SessionEnums.h"
#include "Simulation/Battle/Simulation.h"

#include <cmath>
#include <optional>
#include <string>

namespace Duskvane::Tests
{
namespace
{

constexpr int32_t ShotWidth = 1280;
constexpr int32_t ShotHeight = 720;
constexpr float Step = 1.0f / 72.0f;

// A returning player's desktop game (the tutorial done) on the headless backend.
class ControlsGame
{
public:
    ControlsGame()
    {
        Platform::Graphics::Reset();
        Platform::Resources::SetDefaultRoot(DesktopResources()->Root());
        _preferences.SetInt(App::GameBootstrap::TutorialDonePref, 1);
        _game.emplace(App::ProductKind::V3,
                      [this](App::GameBootstrap& host)
                      {
                          host.resources = DesktopResources();
                          host.preferences = &_preferences;
                      });
    }

    App::DesktopGame& Game() { return *_game; }
    App::GameBootstrap& Host() { return _game->Game(); }
    void Frame(const Platform::DesktopInput& input) { _game->Frame(Step, input, ShotWidth, ShotHeight); }
    void Frames(int count, const Platform::DesktopInput& input)
    {
        for (int i = 0; i < count; ++i)
        {
            Frame(input);
        }
    }

    bool Place(App::PlacementScript::Press press, std::string& failure)
    {
        App::PlacementScript script;
        const bool placed = script.Run(
            *_game, ShotWidth, ShotHeight, [this](const Platform::DesktopInput& input) { Frame(input); },
            press);
        failure = script.Failure();
        _input = script.Input();
        return placed;
    }

    // A click quicker than a frame with the pointer on the map point as the touch mapping sees it,
    // then half a second of rest.
    void ClickOn(LogicalPoint point)
    {
        const Interaction::IViewProjection& projection = *Host().Interpreter()->Projection();
        const Interaction::Vec3d world =
            Host().Surface()->Frame()->FromTable(projection.SimToTable(point, 0.0), 0.0);
        const Platform::Vector3 pixel = Game().HeadCamera().WorldToPixel(App::AppMath::ToVector3(world));
        ClickAt(pixel, 36);
    }

    // A click quicker than a frame on a table point of the placed surface, then half a second.
    void ClickOnTable(double u, double v)
    {
        const Interaction::Vec3d world = Host().Surface()->Frame()->FromTable(u, v, 0.0);
        const Platform::Vector3 pixel = Game().HeadCamera().WorldToPixel(App::AppMath::ToVector3(world));
        ClickAt(pixel, 36);
    }

    // The pointer on a button of the placement card, then a quick click there.
    void ClickCard(Interaction::PlacementAction action)
    {
        const App::PlacementView* card = Host().PlacementPanel();
        if (card == nullptr)
        {
            return;
        }
        const Platform::Vector3 pixel = Game().HeadCamera().WorldToPixel(card->GetActionPosition(action));
        ClickAt(pixel, 24);
    }

    // The pointer rests on a window pixel for a third of a second, clicks quicker than a frame
    // and rests `restFrames` more.
    void ClickAt(Platform::Vector3 pixel, int restFrames)
    {
        _input.PointerX = pixel.x;
        _input.PointerY = pixel.y;
        Frames(24, _input);
        _input.PrimaryButton = true;
        Frame(_input);
        _input.PrimaryButton = false;
        Frames(restFrames, _input);
    }

    // The pointer resting on a point of the room's table for `seconds`, the hand pointing (the
    // button up: the fingertip hovers) or laid flat with Shift.
    void RestOnTable(Platform::Vector3 point, bool palm, double seconds)
    {
        const Platform::Vector3 pixel = Game().HeadCamera().WorldToPixel(point);
        _input.PointerX = pixel.x;
        _input.PointerY = pixel.y;
        _input.FlatPalm = palm;
        Frames(static_cast<int>(seconds * 72.0), _input);
        _input.FlatPalm = false;
    }

    // R pressed for one frame, then a moment for the game to ask for the table again.
    void Recentre()
    {
        _input.Recenter = true;
        Frame(_input);
        _input.Recenter = false;
        Frames(12, _input);
    }

    Platform::DesktopInput& Input() { return _input; }

private:
    Platform::Preferences _preferences{std::filesystem::path()};
    std::optional<App::DesktopGame> _game;
    Platform::DesktopInput _input;
};

// The first player unit the touch mapping shows.
std::optional<EntityView> PlayerUnitInView(const App::GameBootstrap& host)
{
    for (int32_t i = 0; host.Sim() != nullptr && i < host.Sim()->EntityCount(); ++i)
    {
        const EntityView e = host.Sim()->GetEntityByIndex(i);
        if (e.Side == Side::Player && Catalog::IsUnit(e.Type) &&
            host.Interpreter()->Projection()->IsVisible(e.Position))
        {
            return e;
        }
    }
    return std::nullopt;
}

// A new player sees what to do without looking around first: the card and the table's top.
TEST(DesktopControls, TheStartViewShowsThePlacementCardAndTheTable)
{
    ControlsGame game;
    for (int i = 0; i < 72 && game.Host().PlacementPanel() == nullptr; ++i)
    {
        game.Frame(game.Input());
    }
    game.Frames(2, game.Input());
    const App::PlacementView* card = game.Host().PlacementPanel();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->Visible());
    const auto inView = [&](Platform::Vector3 world)
    {
        const Platform::Vector3 p = game.Game().HeadCamera().WorldToPixel(world);
        return p.z > 0.0f && p.x > 0.0f && p.x < ShotWidth && p.y > 0.0f && p.y < ShotHeight;
    };
    for (int32_t action = 1; action <= App::PlacementView::ButtonCount; ++action)
    {
        EXPECT_TRUE(inView(card->GetActionPosition(static_cast<Interaction::PlacementAction>(action))))
            << action;
    }
    EXPECT_TRUE(inView(App::SimulatedRoom::TableTopCentre));
}

TEST(DesktopControls, TheCardsConfirmIsPressedByAClickOrByThePinchKey)
{
    for (const auto press : {App::PlacementScript::Press::Click, App::PlacementScript::Press::Pinch})
    {
        SCOPED_TRACE(press == App::PlacementScript::Press::Click ? "click" : "pinch");
        ControlsGame game;
        std::string failure;
        ASSERT_TRUE(game.Place(press, failure)) << failure;
        EXPECT_EQ(game.Host().Session().Stage(), SessionStage::Match);
        EXPECT_NE(game.Host().Surface(), nullptr);
    }
}

TEST(DesktopControls, AQuickClickSelectsAUnitAndTheNextOneOrdersItToMove)
{
    ControlsGame game;
    std::string failure;
    ASSERT_TRUE(game.Place(App::PlacementScript::Press::Click, failure)) << failure;
    game.Frames(72, game.Input());
    App::GameBootstrap& host = game.Host();
    ASSERT_NE(host.Sim(), nullptr);
    ASSERT_NE(host.Interpreter(), nullptr);

    const std::optional<EntityView> unit = PlayerUnitInView(host);
    ASSERT_TRUE(unit.has_value()) << "a player unit in view";
    game.ClickOn(unit->Position);
    ASSERT_EQ(host.Interpreter()->SelectionCount(), 1);
    EXPECT_EQ(host.Interpreter()->GetSelectedId(0), unit->Id);

    game.ClickOn(LogicalPoint(unit->Position.X + 3000, unit->Position.Z + 1500));
    const auto* battle = dynamic_cast<const Simulation*>(host.Sim());
    ASSERT_NE(battle, nullptr);
    int moves = 0;
    for (int32_t i = 0; i < battle->ExecutedCommandCount(); ++i)
    {
        const ExecutedCommandRecord& record = battle->GetExecutedCommand(i);
        moves += !record.FromAi && record.Accepted && record.Command->Action() == CommandAction::Move ? 1 : 0;
    }
    EXPECT_EQ(moves, 1);
}

// F takes the focus away and gives it back: the battle stays paused until RESUME is clicked on the
// rail along the near edge.
TEST(DesktopControls, AfterAFocusLossAClickOnTheRailsResumeKeyResumesTheBattle)
{
    ControlsGame game;
    std::string failure;
    ASSERT_TRUE(game.Place(App::PlacementScript::Press::Click, failure)) << failure;
    game.Frames(36, game.Input());
    for (int i = 0; i < 2; ++i)
    {
        game.Input().ToggleFocus = true;
        game.Frame(game.Input());
        game.Input().ToggleFocus = false;
        game.Frames(12, game.Input());
    }
    App::GameBootstrap& host = game.Host();
    ASSERT_EQ(host.Session().Overlay(), SessionOverlay::Paused);
    const Interaction::RailLayout* rail = host.Interpreter()->Rail();
    ASSERT_NE(rail, nullptr);
    Interaction::RailButtonLayout resume;
    ASSERT_TRUE(rail->TryGetButton(host.Interpreter()->Page(), Interaction::RailButtonId::Resume, resume));
    game.ClickOnTable(resume.Center().U, resume.Center().V);
    EXPECT_EQ(host.Session().Overlay(), SessionOverlay::None);
}

// The pointer resting on the table previews the play area, from a pointing hand hovering there
// or from the Shift palm; either way the board lies on the wood and takes the fingertip's
// touches.
TEST(DesktopControls, ABoardPreviewedFromAHoveringHandOrTheShiftPalmTakesTouches)
{
    for (const bool palm : {false, true})
    {
        SCOPED_TRACE(palm ? "Shift palm" : "hovering pointer");
        ControlsGame game;
        Platform::DesktopInput input;
        game.Frame(input);
        const Platform::Vector3 table =
            game.Game().HeadCamera().WorldToPixel(App::SimulatedRoom::TableTopCentre);
        input.PointerX = table.x;
        input.PointerY = table.y;
        input.FlatPalm = palm;
        game.Frames(144, input);
        const App::PlacementView* card = game.Host().PlacementPanel();
        ASSERT_NE(card, nullptr);
        const Platform::Vector3 confirm = game.Game().HeadCamera().WorldToPixel(
            card->GetActionPosition(Interaction::PlacementAction::Confirm));
        game.Input().PointerX = confirm.x;
        game.Input().PointerY = confirm.y;
        game.Frames(24, game.Input());
        game.Input().PrimaryButton = true;
        game.Frame(game.Input());
        game.Input().PrimaryButton = false;
        game.Frames(144, game.Input());
        ASSERT_EQ(game.Host().Session().Stage(), SessionStage::Match);
        const double height = game.Host().Surface()->Frame()->Origin().Y;
        EXPECT_NEAR(height, App::SimulatedRoom::TableTopCentre.y, 0.002) << "the board lies on the wood";
        const std::optional<EntityView> unit = PlayerUnitInView(game.Host());
        ASSERT_TRUE(unit.has_value());
        game.ClickOn(unit->Position);
        EXPECT_EQ(game.Host().Interpreter()->SelectionCount(), 1) << "board at " << height;
    }
}

// Walking and leaning go at a pace that keeps the table in view: after a quick tap of any
// movement key the head has moved a few centimetres, and after a second's hold the table's
// centre is still inside the window, at the game's 72 Hz and at a slow window's 12 Hz.
TEST(DesktopControls, WalkingAndLeaningKeepTheTableInView)
{
    struct Key
    {
        const char* Name;
        bool Platform::DesktopInput::*Held;
    };
    const Key keys[] = {
        {"W", &Platform::DesktopInput::Forward}, {"S", &Platform::DesktopInput::Back},
        {"A", &Platform::DesktopInput::Left},    {"D", &Platform::DesktopInput::Right},
        {"Q", &Platform::DesktopInput::Down},    {"E", &Platform::DesktopInput::Up},
    };
    for (const Key& key : keys)
    {
        for (const int hz : {72, 12})
        {
            SCOPED_TRACE(std::string(key.Name) + " at " + std::to_string(hz) + " Hz");
            ControlsGame game;
            Platform::DesktopInput input;
            const auto frames = [&](double seconds)
            {
                for (int i = 0; i < static_cast<int>(std::lround(seconds * hz)); ++i)
                {
                    game.Game().Frame(1.0f / static_cast<float>(hz), input, ShotWidth, ShotHeight);
                }
            };
            const auto head = [&] { return game.Game().HeadCamera().Node().Position(); };
            const auto tableInView = [&]
            {
                const Platform::Vector3 p =
                    game.Game().HeadCamera().WorldToPixel(App::SimulatedRoom::TableTopCentre);
                return p.z > 0.0f && p.x >= 0.0f && p.x <= ShotWidth && p.y >= 0.0f && p.y <= ShotHeight;
            };
            frames(0.5);
            ASSERT_TRUE(tableInView());

            const Platform::Vector3 rest = head();
            input.*key.Held = true;
            frames(0.25);
            input.*key.Held = false;
            frames(0.5);
            const float tapped = Platform::Vector3::Distance(head(), rest);
            EXPECT_GE(tapped, 0.01f) << "a tap moves the head";
            EXPECT_LE(tapped, 0.05f) << "a tap moves the head a few centimetres";
            EXPECT_TRUE(tableInView()) << "after a tap";

            const Platform::Vector3 before = head();
            input.*key.Held = true;
            frames(1.0);
            input.*key.Held = false;
            frames(0.1);
            EXPECT_GE(Platform::Vector3::Distance(head(), before), 0.15f) << "a second's hold walks";
            EXPECT_TRUE(tableInView()) << "after a second's hold";
        }
    }
}

// Whether every corner of a table rectangle of the placed layout lies on the room's table top.
bool OnTheTableTop(const Interaction::TableFrame& frame, const Interaction::TableRect& rect)
{
    const Platform::Vector3 centre = App::SimulatedRoom::TableTopCentre;
    const Platform::Vector2 half = App::SimulatedRoom::TableTopSize * 0.5f;
    for (const double u : {rect.MinU, rect.MaxU})
    {
        for (const double v : {rect.MinV, rect.MaxV})
        {
            const Interaction::Vec3d p = frame.FromTable(u, v, 0.0);
            if (std::fabs(p.X - centre.x) > half.x || std::fabs(p.Z - centre.z) > half.y ||
                std::fabs(p.Y - centre.y) > 1e-4)
            {
                return false;
            }
        }
    }
    return true;
}

// A board laid on the saved table lies on its top and inside its outline, centred on the spot
// the pointer rests on as far as the table allows, whatever the hand did before: the pointing
// hand hovering above the wood, or, after R, a board that stood off the wood (a manual one laid
// with a hovering fingertip) or one laid from the hovering hand.
TEST(DesktopControls, ABoardLaidOnTheSavedTableLiesOnItsTopInsideItsOutline)
{
    enum class Before : uint8_t
    {
        Nothing,
        HoveredPreview,
        HoveredManualCorners,
    };
    struct Case
    {
        const char* Name;
        Before Earlier;
        bool Palm;
        Platform::Vector3 Rest;
        // The board's origin, its near-left corner: the 0.926 x 0.638 m preview centred on the
        // rest point, kept 1 cm inside the 1.2 x 0.8 m table.
        Interaction::Vec3d Origin;
    };
    const Platform::Vector3 centre = App::SimulatedRoom::TableTopCentre;
    const Platform::Vector3 nearLeftEdge(-0.45f, centre.y, centre.z);
    const Interaction::Vec3d centred(-0.463, 0.75, 0.231);
    const Case cases[] = {
        {"hovering over the centre", Before::Nothing, false, centre, centred},
        {"hovering near the left edge", Before::Nothing, false, nearLeftEdge, {-0.59, 0.75, 0.231}},
        {"Shift palm on the centre", Before::Nothing, true, centre, centred},
        {"hovering after R from a hovered preview's board", Before::HoveredPreview, false, centre, centred},
        {"hovering after R from a board of hovered corners", Before::HoveredManualCorners, false, centre,
         centred},
        {"Shift palm after R from a board of hovered corners", Before::HoveredManualCorners, true, centre,
         centred},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ControlsGame game;
        App::GameBootstrap& host = game.Host();
        game.Frames(72, game.Input());
        if (c.Earlier == Before::HoveredPreview)
        {
            game.RestOnTable(centre, false, 4.0);
            game.ClickCard(Interaction::PlacementAction::Confirm);
        }
        else if (c.Earlier == Before::HoveredManualCorners)
        {
            game.ClickCard(Interaction::PlacementAction::Manual);
            for (const Platform::Vector3 corner :
                 {Platform::Vector3(-0.45f, 0.75f, 0.25f), Platform::Vector3(0.45f, 0.75f, 0.25f),
                  Platform::Vector3(0.45f, 0.75f, 0.85f), Platform::Vector3(-0.45f, 0.75f, 0.85f)})
            {
                game.RestOnTable(corner, false, 1.4);
                game.RestOnTable(centre, false, 0.4);
            }
            game.ClickCard(Interaction::PlacementAction::Confirm);
            ASSERT_NE(host.Surface(), nullptr);
            ASSERT_GT(host.Surface()->Frame()->Origin().Y, centre.y + 0.01)
                << "the earlier board stands off the wood";
        }
        if (c.Earlier != Before::Nothing)
        {
            ASSERT_EQ(host.Session().Stage(), SessionStage::Match) << "the earlier board was placed";
            game.Recentre();
            ASSERT_EQ(host.Session().Stage(), SessionStage::Calibrating);
        }

        game.RestOnTable(c.Rest, c.Palm, 4.0);
        ASSERT_NE(host.Placement(), nullptr);
        ASSERT_EQ(host.Placement()->Stage(), Interaction::PlacementStage::Adjust)
            << host.Placement()->Message();
        ASSERT_TRUE(host.Placement()->SceneBound());
        game.ClickCard(Interaction::PlacementAction::Confirm);
        ASSERT_EQ(host.Session().Stage(), SessionStage::Match) << host.Placement()->Message();

        const Interaction::TableFrame& frame = *host.Surface()->Frame();
        const Interaction::BoardLayout& layout = *host.Surface()->Layout();
        EXPECT_NEAR(frame.Origin().X, c.Origin.X, 1e-4);
        EXPECT_NEAR(frame.Origin().Y, c.Origin.Y, 1e-4) << "the board lies on the table's top";
        EXPECT_NEAR(frame.Origin().Z, c.Origin.Z, 1e-4);
        EXPECT_NEAR(frame.N().Y, 1.0, 1e-6);
        EXPECT_TRUE(OnTheTableTop(frame, layout.ActiveRect())) << "the play area";
        EXPECT_TRUE(OnTheTableTop(frame, layout.BoardRect())) << "the board";
        EXPECT_TRUE(OnTheTableTop(frame, layout.RailRect())) << "the rail";
        if (layout.HasDeckRect())
        {
            EXPECT_TRUE(OnTheTableTop(frame, layout.DeckRect())) << "the deck";
        }
    }
}

} // namespace
} // namespace Duskvane::Tests
