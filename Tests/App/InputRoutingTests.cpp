// Input routing of the game host over a real headless match: hands posed frame by frame through
// the simulated hand-tracking service, touches through the contact arbiter into the command
// interpreter, orders into the battle, palms panning the viewport, and the view state of every
// frame.

#include "AppTestSupport.h"

#include "App/HandScriptPlayer.h"
#include "Audio/AudioCuePlayer.h"
#include "Contracts/Catalog.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Command/IViewProjection.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/XR/HeadsetRuntime.h"
#include "Presentation/BoardPresenter.h"
#include "Simulation/Battle/Simulation.h"
#include "Support/AllocationScope.h"
#include "UI/ToastView.h"
#include "View/ViewFeatures.h"
#include "View/ViewportOpening.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace Duskvane::Tests
{
namespace
{

using App::HandKey;
using App::ScriptHand;
using Interaction::Vec3d;

// Heights of the fingertip's centre above the table in metres. At TouchM the centre is 4 mm up,
// less than the tip radius of 8 mm, so the fingertip reaches the surface; at HoverM it is far
// clear of it.
constexpr double HoverM = 0.05;
constexpr double TouchM = 0.004;
constexpr double TipRadiusM = 0.008;

// The level test table: U along world X, V along world Z, 0.75 m up; the board 0.6 x 0.4 m.
std::shared_ptr<Interaction::SurfaceCalibration> TableSurface()
{
    // Origin, U, V and normal in world metres. Table point u 0.3, v 0.3 therefore lies at world x
    // 0.0, y 0.75, z 0.6.
    auto frame = std::make_shared<const Interaction::TableFrame>(Vec3d(-0.3, 0.75, 0.3), Vec3d(1, 0, 0),
                                                                 Vec3d(0, 0, 1), Vec3d(0, 1, 0));
    auto layout = std::make_shared<Interaction::BoardLayout>(0.0, 0.1, 0.6, 0.4);
    // NaN with a false flag leaves both measured values unset. The ScreenSizeRequested row further
    // down depends on this surface having no solved calibration.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return std::make_shared<Interaction::SurfaceCalibration>(frame, layout, nan, false, nan, false);
}

// A match on the test table with hands posed by the test every frame: the placement seam
// applies the surface, builds the contact arbiter for the right hand and accepts.
class InputGame
{
public:
    // The callbacks set here capture this, as does the cue handler set in Frame, so an InputGame
    // must stay at its address: a copied or moved one would leave them calling the old object.
    explicit InputGame(App::ProductKind product = App::ProductKind::V3, bool debugBuild = true,
                       bool tutorialDone = true)
        : _game(Options(product, debugBuild)), _tutorialDone(tutorialDone)
    {
        // Set before the first frame, so the game's first placement update already reaches Place.
        // Both callbacks end there, whichever of the two the game uses.
        Game().Seams().Placement.UpdatePlacement = [this] { Place(); };
        Game().Seams().Placement.UpdateCalibration = [this](const Interaction::HandSample&,
                                                            const Interaction::HandSample&) { Place(); };
        // Fills both pose functions before any Frame calls them; calling an empty std::function
        // throws.
        Rest();
    }

    App::GameBootstrap& Game() noexcept { return _game.Game(); }
    TestGame& Host() noexcept { return _game; }
    // Null until Place has run inside a frame, so call this after StartMatch or StartTutorial has
    // succeeded.
    const Interaction::SurfaceCalibration& Surface() const noexcept { return *_surface; }
    double Now() noexcept { return _game.Host().Now(); }

    // Both hands resting high above the table, away from the board.
    void Rest()
    {
        // A height of 1.05 is 0.30 m above the table top, and world z 0.20 is v -0.1, in front of
        // the board. The poses ignore the time, so the hands hold still.
        _right = [](double) { return Pointing(Vec3d(0.10, 1.05, 0.20)); };
        _left = [](double) { return Pointing(Vec3d(-0.10, 1.05, 0.20)); };
    }

    void Frame(float delta = App::HeadlessGame::FrameSeconds)
    {
        // The pose is taken for the time this frame will have once the clock has moved by delta.
        // The hands are posed before the game runs; posed afterwards, the game would see them one
        // frame late.
        const double t = Now() + static_cast<double>(delta);
        Platform::HandTrackingService& service = _game.Host().Headset().Hands();
        App::HandScriptPlayer::Pose(service, ScriptHand::Left, _left(t));
        App::HandScriptPlayer::Pose(service, ScriptHand::Right, _right(t));
        _game.Frame(delta);
        // Every cue asked of the cue player, heard or not, from its first frame on.
        if (!_cuesHeard && Game().CuePlayer() != nullptr)
        {
            // The cue player comes into being during the first frames, so the handler is attached
            // after the first frame that has one. It is a single slot, and assigning it replaces
            // what was there, hence the flag that does it once.
            Game().CuePlayer()->cueRequested = [this](std::string_view cue, Audio::CueHandle handle)
            {
                Cues.emplace_back(cue);
                LastCueHandle = handle;
            };
            _cuesHeard = true;
        }
    }
    void RunFor(double seconds)
    {
        const double until = Now() + seconds;
        // The small margin absorbs rounding in the summed frame times. Without it a run whose last
        // frame ends a hair before the target would take one frame more.
        while (Now() + 1e-9 < until)
        {
            Frame();
        }
    }
    // Needs an InputGame built with tutorialDone false; with true, Place marks the tutorial done
    // before the session moves on. Waits up to 3 seconds of game time, then 0.3 more for the stage
    // to settle.
    bool StartTutorial()
    {
        const double until = Now() + 3.0;
        while ((Game().Session().Stage() != SessionStage::Tutorial || Game().Sim() == nullptr) &&
               Now() < until)
        {
            Frame();
        }
        RunFor(0.3);
        return Game().Session().Stage() == SessionStage::Tutorial && Game().Interpreter() != nullptr;
    }
    // Steps frames until the session is in the match and a battle exists, for at most 3 seconds of
    // game time. On a timeout it returns false, so callers assert the result: later helpers
    // dereference the battle and the interpreter without asking again.
    bool StartMatch()
    {
        const double until = Now() + 3.0;
        while ((Game().Session().Stage() != SessionStage::Match || Game().Sim() == nullptr) && Now() < until)
        {
            Frame();
        }
        RunFor(0.3);
        return Game().Session().Stage() == SessionStage::Match && Game().Interpreter() != nullptr;
    }

    // The world point of a map point as the current view draws it on the table.
    Vec3d WorldOf(LogicalPoint point)
    {
        // Two steps: the interpreter's projection takes the map point in millimetres to table u
        // and v, then the frame takes those to world metres. The answer holds for the view at this
        // moment, so compute it again after a pan, a jump or a change of view.
        const Interaction::IViewProjection& projection = *_game.Host().Game().Interpreter()->Projection();
        const Interaction::TablePoint table = projection.SimToTable(point, 0.0);
        return _surface->Frame()->FromTable(table, 0.0);
    }
    Vec3d WorldOfTable(double u, double v) const { return _surface->Frame()->FromTable(u, v, 0.0); }

    // The right fingertip comes down on the point, rests `seconds` and lifts, optionally sliding
    // to `to` while down.
    void Touch(const Vec3d& at, double seconds, std::optional<Vec3d> to = std::nullopt,
               double stopAfter = -1.0)
    {
        // Times count from this moment: 0.25 s of hovering, 0.03 s coming down, `seconds` on the
        // table, 0.03 s going up. A Tap of 0.12 s is down at 0.28, starts to lift at 0.40, is back
        // at hover height at 0.43, and the run ends at 0.73.
        const double start = Now();
        const Vec3d end = to.value_or(at);
        constexpr double Hover = 0.25;
        constexpr double Drop = 0.03;
        // Captures by value, because the function outlives this call: Frame goes on calling it
        // until another pose is set, which also keeps the finger hovering over the end point after
        // a touch.
        _right = [=](double t)
        {
            const double s = t - start;
            const auto lerp = [](const Vec3d& a, const Vec3d& b, double k) { return a + (b - a) * k; };
            double height = HoverM;
            Vec3d where = at;
            if (s > Hover && s <= Hover + Drop)
            {
                // A straight line between the two heights; halfway down, at 0.265 s, the centre is
                // at 0.05 - 0.046 / 2 = 0.027 m.
                height = HoverM + (TouchM - HoverM) * (s - Hover) / Drop;
            }
            else if (s > Hover + Drop && s <= Hover + Drop + seconds)
            {
                height = TouchM;
                where = lerp(at, end, (s - Hover - Drop) / seconds);
            }
            else if (s > Hover + Drop + seconds)
            {
                where = end;
                // Clamped to 1, so that after the lift the finger stays at hover height instead of
                // rising further.
                const double up = std::fmin((s - Hover - Drop - seconds) / Drop, 1.0);
                height = TouchM + (HoverM - TouchM) * up;
            }
            return Pointing(where + Vec3d(0.0, height, 0.0));
        };
        // With stopAfter the run ends that long after landing, while the finger is still down, so
        // that a test can look into the middle of a drag. Otherwise it covers the lift and 0.3 s
        // for the game to react.
        RunFor(stopAfter >= 0.0 ? Hover + Drop + stopAfter : Hover + Drop + seconds + Drop + 0.3);
    }
    void Tap(const Vec3d& at) { Touch(at, 0.12); }
    // The right fingertip held still at a world point for a few frames.
    void HoverAt(const Vec3d& tip)
    {
        // Takes the tip's own position, height included, whereas Touch takes a point on the table
        // and adds the height itself.
        _right = [=](double) { return Pointing(tip); };
        RunFor(0.1);
    }

    // A flat right palm on the table at (u, v), sliding by (du, dv) over `seconds` after it
    // settled, then resting there.
    void PalmSlide(double u, double v, double du, double dv, double seconds)
    {
        const double start = Now();
        const auto frame = _surface->Frame();
        _right = [=](double t)
        {
            // Stays 0 for the first 0.4 s so that the palm can settle, then grows to 1 over
            // `seconds` and stays there. With 0.5 s and du -0.1, the palm starting at u 0.3 is at
            // u 0.25 after 0.65 s.
            const double k = std::fmin(std::fmax((t - start - 0.4) / seconds, 0.0), 1.0);
            return FlatHand(*frame, u + du * k, v + dv * k);
        };
        RunFor(0.4 + seconds + 0.3);
        // Lifts the hand away and waits, so that the next gesture does not begin with this palm
        // still on the table.
        Rest();
        RunFor(0.4);
    }

    // The toasts shown since the last ClearToasts, from the debug build's "[Toast] " lines; the
    // one still on the table view is marked "!" when it is a warning.
    std::vector<std::string> Toasts()
    {
        std::vector<std::string> out;
        for (const std::string& line : _toastLog.Texts(Platform::LogLevel::Info))
        {
            if (line.starts_with("[Toast] "))
            {
                // Cuts off the 8 characters of "[Toast] ".
                out.push_back(line.substr(8));
            }
        }
        const UI::ToastView* shown = Game().Ui().Toast();
        // The log text does not say whether a toast was a warning; the view does, but for the
        // toast it shows now. Earlier entries therefore stay unmarked, and so does the last one
        // once it has gone from the view.
        if (!out.empty() && shown != nullptr && shown->IsVisible() && shown->IsWarning())
        {
            out.back().insert(0, "!");
        }
        return out;
    }
    void ClearToasts() { _toastLog.Clear(); }
    std::vector<std::string> Cues;
    Audio::CueHandle LastCueHandle;
    // What the board presenter was last told is selected.
    std::vector<int32_t> Selection()
    {
        // The span points into memory owned by the presenter, so the ids are copied and stay
        // comparable after more frames.
        const std::span<const int32_t> ids = Game().Presenter()->SelectedIds();
        return {ids.begin(), ids.end()};
    }

    // Player commands the battle executed: (id, action, accepted).
    std::vector<const ExecutedCommandRecord*> PlayerCommands()
    {
        std::vector<const ExecutedCommandRecord*> out;
        // Sim is typed as the view interface, while the record of executed commands belongs to the
        // concrete Simulation. Without a battle, or with another type behind the interface, the
        // cast gives null and the list is empty.
        const auto* battle = dynamic_cast<const Simulation*>(_game.Host().Game().Sim());
        for (int32_t i = 0; battle != nullptr && i < battle->ExecutedCommandCount(); ++i)
        {
            const ExecutedCommandRecord& record = battle->GetExecutedCommand(i);
            if (!record.FromAi && record.Command->Id().starts_with("p-"))
            {
                // Stores pointers into the battle's own records, not copies. Fetch the list again
                // after running more frames, as the tests do.
                out.push_back(&record);
            }
        }
        return out;
    }

    // Builds the pointing shape around the tip, so a test needs to give the fingertip alone.
    // Static, so that the pose functions can call it without holding the object.
    static HandKey Pointing(const Vec3d& tip)
    {
        HandKey key;
        key.Tracked = true;
        key.Joints = App::HandScript::PointingHand(ScriptHand::Right, {tip.X, tip.Y, tip.Z});
        key.Radius = TipRadiusM;
        return key;
    }

    // An open right hand palm down on the table, fingers pointing away from the player.
    static HandKey FlatHand(const Interaction::TableFrame& frame, double u, double v)
    {
        // The palm's centre is 2 cm above the table, and the other joints are offsets from it: x
        // along U, y along the normal, z along V. The hand thus follows the table frame even if
        // that is turned or raised.
        const Vec3d palm = frame.FromTable(u, v, 0.02);
        const auto at = [&](double x, double y, double z)
        {
            const Vec3d p = palm + frame.U() * x + frame.N() * y + frame.V() * z;
            return App::ScriptVector{p.X, p.Y, p.Z};
        };
        // Offsets count from the palm, so a fingertip 5 mm above the table lies at 5 - 20 = -15
        // mm.
        constexpr double tipY = 0.005 - 0.02;
        HandKey key;
        key.Tracked = true;
        // Positional, in the order of ScriptJoint: reordering that enum would change the hand's
        // shape without a compile error.
        key.Joints = {at(0.0, 0.0, -0.06),    at(0.0, 0.0, 0.0),     at(-0.06, 0.0, 0.02),
                      at(-0.03, 0.0, 0.03),   at(0.03, 0.0, 0.02),   at(-0.03, tipY, 0.11),
                      at(-0.01, tipY, 0.117), at(0.01, tipY, 0.103), at(0.03, tipY, 0.085)};
        key.Radius = TipRadiusM;
        return key;
    }

private:
    static GameOptions Options(App::ProductKind product, bool debugBuild)
    {
        GameOptions options;
        options.Product = product;
        options.Script = nullptr;
        options.TutorialDone = true;
        // Place sends the acceptance itself, once the surface is set.
        options.AcceptCalibration = false;
        options.DebugBuild = debugBuild;
        return options;
    }
    void Place()
    {
        // Runs on every placement or calibration update, so the setup is guarded and done once,
        // while the signal below goes out on each call. The surface comes first, then the contacts
        // and the table view that work on it.
        if (Game().Surface() == nullptr)
        {
            _surface = TableSurface();
            Game().SetSurface(_surface);
            Game().AttachContacts(Interaction::Handedness::Right);
            Game().BoardRoot()->SetActive(true);
            Game().Ui().Place(*_surface->Frame(), *_surface->Layout(), 0.02f, true, 1.0f);
            Game().Ui().SetVisible(true);
        }
        if (_tutorialDone)
        {
            // Comes before the signal, since this mark decides whether the session goes on to the
            // match or to the tutorial.
            Game().Session().MarkTutorialDone();
        }
        Game().Session().Signal(SessionSignal::CalibrationAccepted);
    }

    // Declared before _game, so it is constructed first and destroyed last and also hears what the
    // game logs while it starts.
    Platform::Log::Capture _toastLog;
    TestGame _game;
    bool _tutorialDone = true;
    bool _cuesHeard = false;
    std::shared_ptr<Interaction::SurfaceCalibration> _surface;
    // Pose functions from absolute host time to a hand pose. Frame calls both on every frame, so
    // neither may be empty.
    std::function<HandKey(double)> _right;
    std::function<HandKey(double)> _left;
};

// The first entity of the side whose type passes, in index order, that the view shows.
std::optional<EntityView> FirstShown(InputGame& game, Side side, const std::function<bool(EntityType)>& type)
{
    const ISimulationView& battle = *game.Game().Sim();
    const Interaction::IViewProjection& projection = *game.Game().Interpreter()->Projection();
    for (int32_t i = 0; i < battle.EntityCount(); ++i)
    {
        const EntityView e = battle.GetEntityByIndex(i);
        // Visibility is asked of the interpreter's present projection, the same one WorldOf uses,
        // so an entity found here can be tapped as long as the view stays put.
        if (e.Side == side && type(e.Type) && projection.IsVisible(e.Position))
        {
            return e;
        }
    }
    return std::nullopt;
}

bool IsUnit(EntityType type)
{
    return Catalog::IsUnit(type);
}

TEST(InputRouting, HandsSelectByTapMoveByTapBoxSelectAndAttackWithLatencyRecorded)
{
    InputGame game;
    ASSERT_TRUE(game.StartMatch());
    App::GameBootstrap& host = game.Game();
    ASSERT_NE(nullptr, host.Perf());

    // Tap the miniature of a player unit: it is selected, the presenter told.
    const std::optional<EntityView> unit = FirstShown(game, Side::Player, IsUnit);
    ASSERT_TRUE(unit.has_value()) << "a player unit in the opening view";
    game.Tap(game.WorldOf(unit->Position));
    ASSERT_EQ(1, host.Interpreter()->SelectionCount());
    EXPECT_EQ(unit->Id, host.Interpreter()->GetSelectedId(0));
    EXPECT_EQ(std::vector<int32_t>{unit->Id}, game.Selection());
    EXPECT_EQ(unit->Id, host.Presenter()->PathEntityId()) << "a lone selected unit shows its path";
    EXPECT_NE(game.Cues.end(), std::find(game.Cues.begin(), game.Cues.end(), "ui_select"));

    // Tap open ground three metres to the side: a move order, accepted by the battle.
    const LogicalPoint ground(unit->Position.X + 3000, unit->Position.Z + 1500);
    game.Tap(game.WorldOf(ground));
    // Orders are executed on a battle tick. At 20 ticks a second, 0.3 s leaves room for about six.
    game.RunFor(0.3);
    std::vector<const ExecutedCommandRecord*> commands = game.PlayerCommands();
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ("p-1", commands[0]->Command->Id());
    EXPECT_EQ(CommandAction::Move, commands[0]->Command->Action());
    EXPECT_TRUE(commands[0]->Accepted);
    EXPECT_NE(game.Cues.end(), std::find(game.Cues.begin(), game.Cues.end(), "order_move"));
    // The tap that selected the unit issued no order and added no sample, so the count is 1 and
    // not 2.
    EXPECT_EQ(1, host.Perf()->LatencyCount()) << "lift to acceptance measured";
    // An issued order waits here under its command id until the battle has dealt with it; nothing
    // may be left over once it is accepted.
    EXPECT_TRUE(host.PendingAcks().empty());

    // Box the player's units (drag across empty ground around them): a group selection.
    const Interaction::BoardLayout& layout = *game.Surface().Layout();
    // Both ends of the drag lie 1 cm inside the board's edges, so the finger lands and lifts on
    // the board while the box covers nearly all of it.
    const double u0 = layout.BoardMinU() + 0.01;
    const double v0 = layout.BoardMinV() + 0.01;
    game.Touch(game.WorldOfTable(u0, v0), 0.4,
               game.WorldOfTable(layout.BoardMinU() + layout.BoardSizeU() - 0.01,
                                 layout.BoardMinV() + layout.BoardSizeV() - 0.01));
    const int32_t boxed = host.Interpreter()->SelectionCount();
    EXPECT_GE(boxed, 2) << "the box holds every visible player unit";
    EXPECT_EQ(static_cast<std::size_t>(boxed), game.Selection().size());
    EXPECT_EQ(0, host.Presenter()->PathEntityId()) << "a group shows no single path";

    // Bring an enemy into view and tap it: an attack order with the next player id.
    const ISimulationView& battle = *host.Sim();
    std::optional<EntityView> enemy;
    for (int32_t i = 0; i < battle.EntityCount() && !enemy; ++i)
    {
        const EntityView e = battle.GetEntityByIndex(i);
        if (e.Side == Side::Opponent)
        {
            enemy = e;
        }
    }
    ASSERT_TRUE(enemy.has_value());
    // Entity positions are in millimetres and the viewport works in metres. The first opponent by
    // index will do, visible or not, as the view is moved to it.
    host.Viewport()->JumpTo(enemy->Position.X / 1000.0, enemy->Position.Z / 1000.0, 0.0);
    game.RunFor(0.1);
    // Looked up afresh, because `enemy` is a copy from before the jump and the battle has run on
    // since. The tap needs the place where the target is drawn now.
    const EntityView target = *FirstShown(game, Side::Opponent, [](EntityType) { return true; });
    game.Tap(game.WorldOf(target.Position));
    game.RunFor(0.3);
    commands = game.PlayerCommands();
    // The first order is still in the list, and the box selection added none, so the attack is the
    // second entry.
    ASSERT_EQ(2u, commands.size());
    EXPECT_EQ("p-2", commands[1]->Command->Id());
    EXPECT_EQ(CommandAction::Attack, commands[1]->Command->Action());
    EXPECT_EQ(target.Id, commands[1]->Command->TargetId());
    EXPECT_TRUE(commands[1]->Accepted);
    EXPECT_EQ(2, host.Perf()->LatencyCount());
}

TEST(InputRouting, AFlatPalmPansTheViewportInScreenAndHolo)
{
    InputGame game;
    ASSERT_TRUE(game.StartMatch());
    App::GameBootstrap& host = game.Game();
    ASSERT_NE(nullptr, host.Viewport());

    const double x0 = host.Viewport()->CentreX();
    // Slides the palm 10 cm toward smaller u in half a second. The map follows the hand, so the
    // centre of the view moves the other way.
    game.PalmSlide(0.3, 0.3, -0.1, 0.0, 0.5);
    ASSERT_NE(nullptr, host.PalmPan());
    const double x1 = host.Viewport()->CentreX();
    EXPECT_GT(x1 - x0, 1.0) << "dragging the map left moves the centre right (SCREEN)";
    EXPECT_TRUE(game.PlayerCommands().empty()) << "a palm is no order";

    host.Ladder().Request(View::ViewTarget::Holo, Platform::Time::UnscaledTimeAsDouble());
    // Long enough for the change of view to finish, which the two assertions confirm; a slide
    // during the change would test neither view.
    game.RunFor(1.2);
    ASSERT_EQ(View::ViewTarget::Holo, host.Ladder().Target());
    ASSERT_FALSE(host.Ladder().IsMoving());
    // Measured again after the change of view, so that any shift the change itself caused does not
    // count as panning.
    const double x1Holo = host.Viewport()->CentreX();
    game.PalmSlide(0.3, 0.3, 0.1, 0.0, 0.5);
    EXPECT_GT(x1Holo - host.Viewport()->CentreX(), 1.0) << "HOLO pans too, here back to the left";

    // Standing in DIVE the palm does nothing.
    host.Ladder().Request(View::ViewTarget::Dive, Platform::Time::UnscaledTimeAsDouble());
    game.RunFor(2.0);
    ASSERT_EQ(View::ViewTarget::Dive, host.Ladder().Target());
    const double x2 = host.Viewport()->CentreX();
    const double z2 = host.Viewport()->CentreZ();
    // The same slide that moved the centre by more than a metre in SCREEN, so a centre that stays
    // put here is owed to DIVE.
    game.PalmSlide(0.3, 0.3, -0.1, 0.0, 0.5);
    EXPECT_NEAR(x2, host.Viewport()->CentreX(), 1e-9);
    EXPECT_NEAR(z2, host.Viewport()->CentreZ(), 1e-9);
}

TEST(InputRouting, TheViewStateAdvancesOncePerFrameAndOpensEachBattleOnThePlayerCore)
{
    InputGame game;
    ASSERT_TRUE(game.StartMatch());
    App::GameBootstrap& host = game.Game();

    // Palm and touch input both run every match frame; the view state advances once.
    const int64_t ticks = host.ViewTickCount();
    for (int i = 0; i < 10; ++i)
    {
        game.Frame();
    }
    EXPECT_EQ(ticks + 10, host.ViewTickCount());
    View::ViewFrame frame;
    double lambda = -1.0;
    // Asks for the frame again after the game has already advanced it: the call must hand out the
    // stored frame and leave the tick count alone.
    EXPECT_TRUE(host.TryGetViewStateFrame(frame, lambda));
    EXPECT_EQ(ticks + 10, host.ViewTickCount()) << "a third caller in the same frame changes nothing";
    EXPECT_TRUE(frame.Equals(host.CurrentViewFrame()));
    EXPECT_EQ(0.0, lambda);
    // Starts from a value the view does not have, so the 0.0 read afterwards must have been
    // written by the call.
    double reported = 0.7;
    host.ViewReportLambda(reported);
    EXPECT_EQ(0.0, reported) << "the rendered SCREEN view's lambda";

    // The map's size rules: the mapping, the projections and the viewport all follow the scenario.
    const ScenarioDef& scenario = *host.Sim()->Scenario();
    EXPECT_EQ(scenario.WidthMm(), host.Mapping()->LogicalWidthMm());
    EXPECT_EQ(host.Mapping(), host.ViewProjections()->Mapping());
    EXPECT_EQ(scenario.WidthMm() / 1000.0, host.Viewport()->MapWidthM());
    EXPECT_EQ(scenario.DepthMm() / 1000.0, host.Viewport()->MapDepthM());
    EXPECT_EQ(0.6, host.Viewport()->WindowWidthM());

    // Each battle opens on the player's Core.
    const auto opening = [&]
    {
        const ISimulationView& battle = *host.Sim();
        for (int32_t i = 0; i < battle.EntityCount(); ++i)
        {
            const EntityView e = battle.GetEntityByIndex(i);
            if (e.Side == Side::Player && e.Type == EntityType::Core)
            {
                double x = 0.0;
                double z = 0.0;
                // The Core's position is not compared directly, because the opening centre also
                // depends on the map's size and on how much of it is visible.
                View::ViewportOpening::Centre(e.Position.X / 1000.0, e.Position.Z / 1000.0,
                                              host.Viewport()->MapWidthM(), host.Viewport()->MapDepthM(),
                                              host.Viewport()->VisibleWidth(),
                                              host.Viewport()->VisibleDepth(), x, z);
                return std::pair<double, double>(x, z);
            }
        }
        // Without a Core the expected centre is NaN, which fails every EXPECT_NEAR, so a missing
        // Core cannot pass unnoticed.
        return std::pair<double, double>(NAN, NAN);
    };
    const auto [cx, cz] = opening();
    EXPECT_NEAR(cx, host.Viewport()->CentreX(), 1e-9);
    EXPECT_NEAR(cz, host.Viewport()->CentreZ(), 1e-9);
    // Moves the view well away from the opening, so that finding it there again after the restart
    // means something. The assertion below confirms that the move really happened and was not cut
    // short by the map's edge.
    host.Viewport()->JumpTo(cx + 6.0, cz + 4.0, 0.0);
    game.Frame();
    ASSERT_GT(std::fabs(host.Viewport()->CentreX() - cx), 1.0);
    const int32_t generation = host.Session().Generation();
    ASSERT_TRUE(host.RequestPause());
    ASSERT_TRUE(host.Session().Signal(SessionSignal::RestartConfirmed));
    game.RunFor(0.2);
    // A higher generation shows that a new battle was set up and the old one was not just resumed.
    ASSERT_GT(host.Session().Generation(), generation);
    EXPECT_NEAR(cx, host.Viewport()->CentreX(), 1e-9) << "the new battle opens on the Core again";
    EXPECT_NEAR(cz, host.Viewport()->CentreZ(), 1e-9);
}

TEST(InputRouting, TheTouchRegionFollowsTheViewAndIsSetOnlyOnChange)
{
    InputGame game;
    ASSERT_TRUE(game.StartMatch());
    App::GameBootstrap& host = game.Game();
    const Interaction::BoardLayout& layout = *game.Surface().Layout();
    const double margin = host.Contacts()->Tuning()->RegionMarginM;

    // Counted from here on, because the start of the match may already have set the region once.
    const int32_t sets = host.TouchRegionSetCount();
    EXPECT_LE(sets, 1);
    EXPECT_TRUE(host.Contacts()->TouchRegion().Equals(
        layout.ActiveRegionFor(View::ViewTarget::Screen).Expanded(margin)));
    host.Ladder().Request(View::ViewTarget::Holo, Platform::Time::UnscaledTimeAsDouble());
    game.RunFor(1.2);
    EXPECT_EQ(sets, host.TouchRegionSetCount()) << "SCREEN and HOLO share the region";
    host.Ladder().Request(View::ViewTarget::Dive, Platform::Time::UnscaledTimeAsDouble());
    game.RunFor(2.0);
    // Once for DIVE's region, once more when the desk map beside the board adds its rectangle.
    EXPECT_GT(host.TouchRegionSetCount(), sets);
    EXPECT_LE(host.TouchRegionSetCount(), sets + 2);
    EXPECT_TRUE(layout.HasDeskMapRect());
    EXPECT_TRUE(host.Contacts()->TouchRegion().Equals(
        layout.ActiveRegionFor(View::ViewTarget::Dive).Expanded(margin)));
    // A new baseline after the change to DIVE, as the half second that follows must not add to it.
    const int32_t inDive = host.TouchRegionSetCount();
    game.RunFor(0.5);
    EXPECT_EQ(inDive, host.TouchRegionSetCount()) << "staying in DIVE sets nothing";
}

TEST(InputRouting, PauseAndResumeStopAndRestartTheBattleClock)
{
    InputGame game;
    ASSERT_TRUE(game.StartMatch());
    App::GameBootstrap& host = game.Game();

    ASSERT_TRUE(host.RequestPause());
    EXPECT_EQ(SessionOverlay::Paused, host.Session().Overlay());
    // Read after the pause took effect, so the second that follows must leave it exactly the same.
    const int32_t tick = host.Sim()->Tick();
    game.RunFor(1.0);
    EXPECT_EQ(tick, host.Sim()->Tick()) << "paused: no ticks";
    EXPECT_FALSE(host.RequestPause()) << "a second pause is refused";

    ASSERT_TRUE(host.RequestResume());
    game.RunFor(1.0);
    // One second brings 20 ticks; the tolerance of 2 allows for where the frames fall between
    // ticks at either end.
    EXPECT_NEAR(tick + 20, host.Sim()->Tick(), 2) << "running again at 20 ticks a second";
    EXPECT_FALSE(host.RequestResume()) << "nothing to resume";
}

// Feedback records straight into the handling, one row per kind, with what each must do.
TEST(InputRouting, EachFeedbackKindHasItsEffect)
{
    using Interaction::FeedbackKind;
    using Interaction::InteractionFeedback;

    // Before brings the game into the state a row needs, Fill completes the feedback record, and
    // Check looks at the game straight after HandleFeedback, with no frame in between. An empty
    // Before or Fill is skipped.
    struct Case
    {
        const char* Name;
        std::function<void(InteractionFeedback&)> Fill;
        std::function<void(InputGame&)> Before;
        std::function<void(InputGame&)> Check;
    };
    const auto feedback = [](FeedbackKind kind)
    {
        InteractionFeedback f;
        f.Kind = kind;
        // A fixed time that the OrderIssued row finds again in the pending order.
        f.Time = 1.0;
        return f;
    };
    const auto lastToast = [](InputGame& g)
    {
        // With no toast this gives an empty string, so a row fails on the comparison and does not
        // read past an empty list.
        const std::vector<std::string> toasts = g.Toasts();
        return toasts.empty() ? std::string() : toasts.back();
    };
    const auto lastCue = [](InputGame& g) { return g.Cues.empty() ? std::string() : g.Cues.back(); };
    const std::vector<Case> cases = {
        {"Ambiguous",
         {},
         {},
         [&](InputGame& g)
         {
             EXPECT_EQ("ui_tap", lastCue(g));
             EXPECT_EQ("Choose one of the highlighted targets", lastToast(g));
         }},
        {"Rejected in a battle",
         [](InteractionFeedback& f) { f.Text = "Nothing to order"; },
         {},
         [&](InputGame& g)
         {
             EXPECT_EQ("ui_deny", lastCue(g));
             EXPECT_EQ("!Nothing to order", lastToast(g));
         }},
        {"OrderIssued",
         [](InteractionFeedback& f)
         {
             f.Action = CommandAction::Attack;
             f.CommandId = "p-77";
         },
         {},
         [&](InputGame& g)
         {
             EXPECT_EQ("order_attack", lastCue(g));
             // Asserted, because the next line dereferences the entry found under the same id.
             ASSERT_EQ(1u, g.Game().PendingAcks().count("p-77"));
             EXPECT_EQ(1.0, g.Game().PendingAcks().find("p-77")->second)
                 << "no Up this frame: the record's time";
         }},
        {"HeightAdjust",
         [](InteractionFeedback& f) { f.Value = 2; },
         {},
         [&](InputGame& g)
         {
             EXPECT_EQ(2, g.Surface().HeightAdjustMm());
             EXPECT_EQ("Touch height +2 mm", lastToast(g));
         }},
        {"ViewRequested",
         [](InteractionFeedback& f) { f.Value = static_cast<int32_t>(View::ViewTarget::Holo); },
         {},
         [](InputGame& g) { EXPECT_EQ(View::ViewTarget::Holo, g.Game().Ladder().Target()); }},
        {"ViewRequested the interpreter started",
         [](InteractionFeedback& f)
         {
             // The same request as in the row above except for Count. With Count 1 the interpreter
             // has already started the change, so the host must leave the ladder alone and its
             // target stays at SCREEN.
             f.Value = static_cast<int32_t>(View::ViewTarget::Holo);
             f.Count = 1;
         },
         {},
         [](InputGame& g) { EXPECT_EQ(View::ViewTarget::Screen, g.Game().Ladder().Target()); }},
        {"ViewRequested of no view",
         [](InteractionFeedback& f) { f.Value = 7; },
         {},
         [](InputGame& g) { EXPECT_EQ(View::ViewTarget::Screen, g.Game().Ladder().Target()); }},
        {"ViewportJumpRequested",
         [](InteractionFeedback& f)
         {
             // Millimetres on the map; the viewport reports the same point in metres, so 10000 and
             // 8000 become 10.0 and 8.0.
             f.Position = LogicalPoint(10000, 8000);
             f.Value = 0;
         },
         {},
         [](InputGame& g)
         {
             EXPECT_NEAR(10.0, g.Game().Viewport()->CentreX(), 1e-9);
             EXPECT_NEAR(8.0, g.Game().Viewport()->CentreZ(), 1e-9);
         }},
        {"VantageJumpRequested",
         [](InteractionFeedback& f) { f.Position = LogicalPoint(4000, 5000); },
         {},
         [](InputGame& g)
         {
             EXPECT_EQ(0, g.Game().Blink().Requests()) << "a jump is taken only while DIVE is at rest";
             EXPECT_FALSE(g.Game().Blink().IsRunning());
         }},
        {"DiveStyleRequested",
         {},
         {},
         [&](InputGame& g)
         {
             EXPECT_EQ("DIVE: Blink (comfort)", lastToast(g));
             EXPECT_EQ(View::DiveStyle::Blink, App::DiveRig::PreferredStyle());
             // Read with a default of 0, so a style that was not stored would show up as 0 and
             // fail.
             EXPECT_EQ(1, g.Game().preferences->GetInt(App::DiveRig::StylePrefKey, 0)) << "saved at once";
         }},
        {"PowerTargetingChanged",
         [](InteractionFeedback& f) { f.Value = static_cast<int32_t>(PowerKind::Barrage); },
         {},
         [&](InputGame& g) { EXPECT_EQ("BARRAGE: tap the map to aim", lastToast(g)); }},
        {"PowerTargetingChanged on leaving", {}, {}, [](InputGame& g) { EXPECT_TRUE(g.Toasts().empty()); }},
        {"PauseRequested",
         {},
         {},
         [](InputGame& g)
         {
             EXPECT_EQ(SessionOverlay::Paused, g.Game().Session().Overlay());
             EXPECT_TRUE(g.Game().Clock().IsPaused());
         }},
        {"ResumeRequested",
         {},
         [](InputGame& g) { ASSERT_TRUE(g.Game().RequestPause()); },
         [](InputGame& g)
         {
             EXPECT_EQ(SessionOverlay::None, g.Game().Session().Overlay());
             EXPECT_FALSE(g.Game().Clock().IsPaused());
         }},
        {"RestartRequested",
         {},
         [](InputGame& g) { ASSERT_TRUE(g.Game().RequestPause()); },
         [](InputGame& g)
         {
             EXPECT_EQ(SessionOverlay::None, g.Game().Session().Overlay());
             EXPECT_FALSE(g.Game().Clock().IsPaused());
             // The session moves to the next generation at once, but the battle is built during a
             // frame. After one frame the built generation must have caught up.
             g.Frame();
             EXPECT_EQ(g.Game().Session().Generation(), g.Game().BuiltGeneration());
         }},
        {"RecalibrateRequested",
         {},
         [](InputGame& g) { ASSERT_TRUE(g.Game().RequestPause()); },
         [](InputGame& g)
         {
             EXPECT_EQ(SessionStage::Calibrating, g.Game().Session().Stage());
             EXPECT_FALSE(g.Game().BoardRoot()->ActiveSelf());
             // Recalibrating hides the board and stops the clock, and the battle object stays in
             // memory so that play can go on from it.
             EXPECT_TRUE(g.Game().Clock().IsPaused());
             EXPECT_NE(nullptr, g.Game().Sim()) << "the battle is kept";
         }},
        {"RecalibrateRequested without an overlay",
         {},
         {},
         [](InputGame& g)
         {
             EXPECT_EQ(SessionStage::Match, g.Game().Session().Stage());
             EXPECT_TRUE(g.Game().BoardRoot()->ActiveSelf());
         }},
        {"ScreenSizeRequested without a solved calibration",
         [](InteractionFeedback& f) { f.Value = 40; },
         {},
         [&](InputGame& g) { EXPECT_EQ("!Recalibrate the table first", lastToast(g)); }},
        {"QuitRequested", {}, {}, [](InputGame&) { EXPECT_TRUE(Platform::Application::QuitRequested()); }},
        {"HoldProgress",
         [](InteractionFeedback& f) { f.Value = 300; },
         {},
         [&](InputGame& g)
         {
             EXPECT_EQ("ui_hold_charge", lastCue(g));
             // Uses the handle the cue handler stored with the name, so this asks about the very
             // sound that was requested.
             EXPECT_TRUE(g.Game().CuePlayer()->IsPlaying(g.LastCueHandle)) << "the charge is heard";
         }},
    };
    // Looked up by the row's name with at(), which throws for an unknown one: a new row needs an
    // entry here with exactly the same text.
    const std::map<std::string_view, FeedbackKind> kinds = {
        {"Ambiguous", FeedbackKind::Ambiguous},
        {"Rejected in a battle", FeedbackKind::Rejected},
        {"OrderIssued", FeedbackKind::OrderIssued},
        {"HeightAdjust", FeedbackKind::HeightAdjust},
        {"ViewRequested", FeedbackKind::ViewRequested},
        {"ViewRequested the interpreter started", FeedbackKind::ViewRequested},
        {"ViewRequested of no view", FeedbackKind::ViewRequested},
        {"ViewportJumpRequested", FeedbackKind::ViewportJumpRequested},
        {"VantageJumpRequested", FeedbackKind::VantageJumpRequested},
        {"DiveStyleRequested", FeedbackKind::DiveStyleRequested},
        {"PowerTargetingChanged", FeedbackKind::PowerTargetingChanged},
        {"PowerTargetingChanged on leaving", FeedbackKind::PowerTargetingChanged},
        {"PauseRequested", FeedbackKind::PauseRequested},
        {"ResumeRequested", FeedbackKind::ResumeRequested},
        {"RestartRequested", FeedbackKind::RestartRequested},
        {"RecalibrateRequested", FeedbackKind::RecalibrateRequested},
        {"RecalibrateRequested without an overlay", FeedbackKind::RecalibrateRequested},
        {"ScreenSizeRequested without a solved calibration", FeedbackKind::ScreenSizeRequested},
        {"QuitRequested", FeedbackKind::QuitRequested},
        {"HoldProgress", FeedbackKind::HoldProgress},
    };
    for (const Case& c : cases)
    {
        // Adds the row's name to every failure inside the loop, including those raised in the
        // row's lambdas.
        SCOPED_TRACE(c.Name);
        // A new game for each row, because the rows change the session, the view and the touch
        // height and would otherwise build on one another.
        InputGame game;
        ASSERT_TRUE(game.StartMatch());
        if (c.Before)
        {
            c.Before(game);
        }
        // Cleared after Before and just ahead of the feedback, so that toasts and cues from the
        // start of the match or from pausing are not taken for the row's own.
        game.ClearToasts();
        game.Cues.clear();
        InteractionFeedback f = feedback(kinds.at(c.Name));
        if (c.Fill)
        {
            c.Fill(f);
        }
        game.Game().HandleFeedback(f, Platform::Time::UnscaledTimeAsDouble());
        c.Check(game);
    }
}

TEST(InputRouting, OutsideABattleAPausedRefusalTeachesHowToStart)
{
    InputGame game;
    ASSERT_TRUE(game.StartMatch());
    App::GameBootstrap& host = game.Game();
    Interaction::InteractionFeedback refused;
    refused.Kind = Interaction::FeedbackKind::Rejected;
    refused.Text = "Paused - tap Resume to continue";

    // The same record is sent twice, before and after the match ends. The difference in the
    // outcome therefore comes from the session's stage and not from the text.
    host.HandleFeedback(refused, 0.0);
    EXPECT_EQ("ui_deny", game.Cues.back()) << "inside the battle it is a refusal";
    ASSERT_TRUE(host.Session().Signal(SessionSignal::MatchEnded));
    game.Cues.clear();
    host.HandleFeedback(refused, 0.0);
    EXPECT_EQ("Touch AGAIN on the rail to play again", game.Toasts().back());
    EXPECT_TRUE(game.Cues.empty()) << "no deny cue outside a battle";

    // AGAIN (the rail's resume key in Results) starts a new match.
    Interaction::InteractionFeedback again;
    again.Kind = Interaction::FeedbackKind::ResumeRequested;
    host.HandleFeedback(again, 0.0);
    // The stage changes inside the call; no frame is needed before it can be read.
    EXPECT_EQ(SessionStage::Match, host.Session().Stage());
}

TEST(InputRouting, ALongTouchOnTheBoardTeachesATapAndAShortOneDoesNot)
{
    InputGame game;
    ASSERT_TRUE(game.StartMatch());
    const Interaction::BoardLayout& layout = *game.Surface().Layout();
    // A spot 2 cm inside one corner of the board. No unit is selected, so a tap there gives no
    // order and should bring no toast of its own.
    const Vec3d open =
        game.WorldOfTable(layout.BoardMinU() + 0.02, layout.BoardMinV() + layout.BoardSizeV() - 0.02);
    game.ClearToasts();
    game.Tap(open);
    EXPECT_EQ(std::vector<std::string>{}, game.Toasts());
    // The same spot as the tap, with 0.5 s on the table instead of 0.12 s, so the length of the
    // touch is the one thing that differs.
    game.Touch(open, 0.5);
    ASSERT_FALSE(game.Toasts().empty());
    EXPECT_EQ("Tap briefly - touch, then lift right away", game.Toasts().back());
}

// The centre of a rail key on the interpreter's current page; none when the rail lacks it.
std::optional<Vec3d> RailKey(InputGame& game, Interaction::RailButtonId id)
{
    const Interaction::RailLayout* rail = game.Game().Interpreter()->Rail();
    Interaction::RailButtonLayout key;
    // The null check comes first, so a game without a rail never reaches the lookup. The lookup
    // depends on the interpreter's page: a key found now may be missing after the page changes.
    if (rail == nullptr || !rail->TryGetButton(game.Game().Interpreter()->Page(), id, key))
    {
        return std::nullopt;
    }
    return game.WorldOfTable(key.Center().U, key.Center().V);
}

TEST(InputRouting, APressOnTheHoldKeyThatIsNoHoldTeachesTheHold)
{
    InputGame game(App::ProductKind::R2);
    ASSERT_TRUE(game.StartMatch());
    const std::optional<Vec3d> toggle = RailKey(game, Interaction::RailButtonId::ModeToggle);
    ASSERT_TRUE(toggle.has_value());
    game.ClearToasts();
    // 0.3 s is too short to fill the ring, so the press ends as neither a completed hold nor a
    // change of mode, and the player is told how the key works.
    game.Touch(*toggle, 0.3);
    ASSERT_FALSE(game.Toasts().empty());
    EXPECT_EQ("Hold it until the ring fills, then let go", game.Toasts().back());
}

TEST(InputRouting, TheLateFrameRingsShowOverAControlInTheDetectorsState)
{
    InputGame game;
    ASSERT_TRUE(game.StartMatch());
    // The rail keeps its menu keys while the deck is off.
    game.Game().DebugInputDeck(false);
    game.RunFor(0.1);
    App::GameBootstrap& host = game.Game();
    Platform::SceneNode* root = nullptr;
    const auto ring = [&]() -> Platform::SceneNode*
    {
        // Searches the scene anew on every call and leaves the parent node in root. The check of
        // the left ring below reads root and so relies on ring() having run before it.
        root = host.Node().FindChild("TableContactFeedback");
        return root != nullptr ? root->FindChild("RightContact") : nullptr;
    };

    const Interaction::RailLayout& rail = *host.Interpreter()->Rail();
    // Takes the first key of the current page by index, as any key of the rail will do.
    const Interaction::RailButtonLayout key = rail.GetButton(host.Interpreter()->Page(), 0);
    const Vec3d over = game.WorldOfTable(key.Center().U, key.Center().V);
    game.HoverAt(over + Vec3d(0.0, 0.05, 0.0));
    ASSERT_NE(nullptr, ring());
    EXPECT_TRUE(ring()->ActiveSelf()) << "5 cm over a rail key";
    EXPECT_NEAR(0.75 + 0.004, ring()->Position().y, 1e-4) << "lying just above the table";
    EXPECT_FALSE(root->FindChild("LeftContact")->ActiveSelf()) << "the resting hand shows nothing";

    game.HoverAt(over + Vec3d(0.0, 0.12, 0.0));
    EXPECT_FALSE(ring()->ActiveSelf()) << "12 cm over it";
    const Interaction::BoardLayout& layout = *game.Surface().Layout();
    // The same 5 cm as over the rail key, so the ring is missing because of what lies under the
    // finger and not because of its height.
    game.HoverAt(game.WorldOfTable(layout.BoardMinU() + 0.3, layout.BoardMinV() + 0.2) +
                 Vec3d(0.0, 0.05, 0.0));
    EXPECT_FALSE(ring()->ActiveSelf()) << "the board is no control";
    // Back over the key first: the ring has to be on before hiding the rail can be seen to turn it
    // off.
    game.HoverAt(over + Vec3d(0.0, 0.05, 0.0));
    ASSERT_TRUE(ring()->ActiveSelf());
    host.Ui().SetVisible(false);
    // The rings are updated during a frame, so the change of visibility needs one before it shows.
    game.Frame();
    EXPECT_FALSE(ring()->ActiveSelf()) << "a hidden rail has no keys";
    host.Ui().SetVisible(true);
    game.Frame();
    EXPECT_TRUE(ring()->ActiveSelf());
}

TEST(InputRouting, DebugBuildsLogTheContactsAndTheOrders)
{
    InputGame game;
    ASSERT_TRUE(game.StartMatch());
    const std::optional<EntityView> unit = FirstShown(game, Side::Player, IsUnit);
    ASSERT_TRUE(unit.has_value());
    // Opened after the match has started, so the lines found below come from the two taps.
    Platform::Log::Capture capture;
    game.Tap(game.WorldOf(unit->Position));
    game.Tap(game.WorldOf(LogicalPoint(unit->Position.X + 3000, unit->Position.Z + 1500)));
    // Compares the beginning of a line, because what follows in the contact lines are coordinates
    // that depend on the unit's position.
    const auto has = [&](std::string_view prefix)
    {
        for (const auto& entry : capture.Texts(Platform::LogLevel::Info))
        {
            if (entry.starts_with(prefix))
            {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has("[Contact] Down hand=Right class=None uv="));
    EXPECT_TRUE(has("[Contact] Up hand=Right class=Tap uv="));
    EXPECT_TRUE(has("[Order] OrderIssued"));
}

TEST(InputRouting, FramesOfAHandDraggingAcrossTheBoardAllocateNothing)
{
    // Not a debug build: a debug build writes a log line for contacts and orders, and building
    // those strings would allocate.
    InputGame game(App::ProductKind::V3, false);
    ASSERT_TRUE(game.StartMatch());
    const Interaction::BoardLayout& layout = *game.Surface().Layout();
    // A long drag from open ground near a corner; measured while the finger is down and moving.
    game.Touch(game.WorldOfTable(layout.BoardMinU() + 0.02, layout.BoardMinV() + 0.02), 3.0,
               game.WorldOfTable(layout.BoardMinU() + 0.3, layout.BoardMinV() + 0.3), 1.0);
    ASSERT_TRUE(game.Game().Contacts()->AnyContactDown());
    // Short frames right after a tick, so that no tick falls into the measured ones: what is
    // measured is the input road alone, with the finger still moving.
    const int32_t tick = game.Game().Sim()->Tick();
    // Steps of 4 ms until the tick has just changed. A tick lasts 50 ms, so the four measured
    // frames, 16 ms together, end well before the next one.
    while (game.Game().Sim()->Tick() == tick)
    {
        game.Frame(0.004f);
    }
    const LogicalPoint before = game.Game().Interpreter()->GetBoxCorner(2);
    // Opened after the box corner has been read, so that nothing but the four frames falls into
    // the measurement.
    Testing::AllocationScope scope;
    for (int i = 0; i < 4; ++i)
    {
        game.Frame(0.004f);
    }
    EXPECT_EQ(0, scope.Close());
    // One tick past the remembered one is where the waiting loop ended; any higher and a battle
    // tick would have been measured too.
    EXPECT_EQ(game.Game().Sim()->Tick(), tick + 1);
    ASSERT_TRUE(game.Game().Interpreter()->BoxActive()) << "the drag draws a selection box";
    EXPECT_NE(before, game.Game().Interpreter()->GetBoxCorner(2)) << "and the finger is still moving";
}

TEST(InputRouting, WithoutTheFlattenedViewTheTickOnlyFollowsTheMapping)
{
    InputGame game(App::ProductKind::R2);
    ASSERT_TRUE(game.StartMatch());
    App::GameBootstrap& host = game.Game();
    // This product runs without the flattened view, so there are no view projections and no
    // viewport. Code shared by both products has to allow for null here.
    EXPECT_EQ(nullptr, host.ViewProjections());
    EXPECT_EQ(nullptr, host.Viewport());
    EXPECT_FALSE(host.HasViewFrame());
    EXPECT_EQ(host.Sim()->Scenario()->WidthMm(), host.Mapping()->LogicalWidthMm());
    EXPECT_EQ(host.View().Blend(), host.ViewLambda());
    View::ViewFrame frame;
    double lambda = 0.0;
    EXPECT_FALSE(host.TryGetViewStateFrame(frame, lambda));
    // The smaller product's board taps still select, through the plain mapping.
    const std::optional<EntityView> unit = FirstShown(game, Side::Player, IsUnit);
    ASSERT_TRUE(unit.has_value());
    game.Tap(game.WorldOf(unit->Position));
    EXPECT_TRUE(host.Interpreter()->IsSelected(unit->Id));
}

TEST(InputRouting, TheR2TutorialHighlightsItsUnitAndAdvancesWhenItIsSelectedAndOrdered)
{
    // The last argument keeps Place from marking the tutorial done, so the session enters the
    // tutorial.
    InputGame game(App::ProductKind::R2, true, false);
    ASSERT_TRUE(game.StartTutorial());
    App::GameBootstrap& host = game.Game();
    const auto candidates = [&host]
    {
        const std::span<const int32_t> ids = host.Presenter()->CandidateIds();
        return std::vector<int32_t>(ids.begin(), ids.end());
    };
    ASSERT_NE(nullptr, host.Tutorial());
    ASSERT_EQ(TutorialStep::SelectUnit, host.Tutorial()->Step());

    // The tutorial's unit: the first player Skimmer, offered as the candidate to tap.
    EntityView skimmer;
    const ISimulationView& battle = *host.Sim();
    for (int32_t i = 0; i < battle.EntityCount(); ++i)
    {
        const EntityView e = battle.GetEntityByIndex(i);
        if (e.Side == Side::Player && e.Type == EntityType::Skimmer)
        {
            skimmer = e;
            break;
        }
    }
    // The id stays 0 when the loop finds no Skimmer, which would make the checks after it
    // meaningless.
    ASSERT_NE(0, skimmer.Id);
    EXPECT_EQ(std::vector<int32_t>{skimmer.Id}, candidates());

    Platform::Log::Capture capture;
    game.Tap(game.WorldOf(skimmer.Position));
    EXPECT_EQ(TutorialStep::MoveToBeacon, host.Tutorial()->Step());
    EXPECT_TRUE(candidates().empty()) << "selected, no longer highlighted";
    ASSERT_NE(nullptr, host.Beacon());
    EXPECT_TRUE(host.Beacon()->Visible()) << "the beacon stands at the point to move to";
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Works out where the highlighted map point lies on the board and compares it with the
    // beacon's own local position. Scene positions are floats, hence the wider tolerance of 1e-5.
    ASSERT_TRUE(host.ViewBoardLocal(host.Tutorial()->HighlightPoint(), 0.0, x, y, z));
    EXPECT_NEAR(x, host.Beacon()->Root()->LocalPosition().x, 1e-5);
    EXPECT_NEAR(z, host.Beacon()->Root()->LocalPosition().z, 1e-5);
    EXPECT_NE(nullptr, host.Beacon()->Pillar()) << "the r2 beacon has its pillar";
    // The unit is still selected from the tap before, so a tap on the highlighted ground is its
    // move order. The step advances once the battle has taken the order.
    game.Tap(game.WorldOf(host.Tutorial()->HighlightPoint()));
    game.RunFor(0.3);
    EXPECT_EQ(TutorialStep::RaiseWhileMoving, host.Tutorial()->Step());
    const std::vector<std::string> lines = capture.Texts(Platform::LogLevel::Info);
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "[Tutorial] step MoveToBeacon"));
}

TEST(InputRouting, ViewDevelopmentHooksClampTheirValuesAndTheFallbackFrameUsesThem)
{
    InputGame game;
    ASSERT_TRUE(game.StartMatch());
    App::GameBootstrap& host = game.Game();

    // Values above the range are cut to its end, 2.0, while a negative one clears the override,
    // which then reads as NaN.
    host.DebugViewLambda(3.5);
    EXPECT_EQ(2.0, host.ViewDebugLambda());
    host.DebugViewLambda(-1.0);
    EXPECT_TRUE(std::isnan(host.ViewDebugLambda()));
    // The two values are judged separately: 95 is refused and leaves theta without an override,
    // while 4.5 is taken.
    host.DebugViewTuning(95.0, 4.5);
    EXPECT_TRUE(std::isnan(host.ViewThetaOverride()));
    EXPECT_EQ(4.5, host.ViewLrOverride());

    View::ViewFrame frame;
    ASSERT_TRUE(host.FallbackViewFrame(frame, 0.0, 0.0, 0.0, 0.06));
    // Divides by 2000 to get from millimetres to metres and to the middle in one step: a map 24000
    // mm wide has its middle at 12.
    const double mapX = host.Sim()->Scenario()->WidthMm() / 2000.0;
    EXPECT_NEAR(mapX, frame.CentreX, 1e-9) << "the map's middle";
    EXPECT_EQ(0.6, frame.WindowMaxX);
    // One call covers three cases: a centre X that is used as given, a NaN centre Z that falls
    // back to the map's middle, and a zoom of 9 that is cut to 4.
    host.DebugFallbackViewport(12.0, std::nan(""), 9.0);
    ASSERT_TRUE(host.FallbackViewFrame(frame, 0.0, 0.0, 0.0, 0.06));
    EXPECT_EQ(4.0, frame.Zeta) << "zoom clamped to 4";
    EXPECT_EQ(12.0, frame.CentreX);
    EXPECT_NEAR(host.Sim()->Scenario()->DepthMm() / 2000.0, frame.CentreZ, 1e-9) << "a NaN centre is none";
    EXPECT_TRUE(host.DebugViewState().starts_with("[ViewDebug] flatten=on lambda=0 override=none rise=0 "))
        << host.DebugViewState();
    EXPECT_NE(std::string::npos, host.DebugViewState().find(" applied=view "));
    EXPECT_NE(std::string::npos, host.DebugViewState().find(" source=state scenario=harbour-delta/"));

    EXPECT_FALSE(host.DebugLoadScenario("no-such-map"));
    EXPECT_FALSE(host.DebugLoadScenario("../Gift/gift")) << "only packed scenarios";
    const int32_t generation = host.Session().Generation();
    ASSERT_TRUE(host.DebugLoadScenario("tutorial-delta"));
    // The scenario is accepted at once, but the new battle needs frames to be built before its id
    // can be read.
    game.RunFor(0.2);
    EXPECT_GT(host.Session().Generation(), generation);
    EXPECT_EQ("tutorial-delta", host.Sim()->Scenario()->Id);
    ASSERT_TRUE(host.DebugLoadScenario(""));
    std::string id = "harbour-delta";
    host.ViewOverrideScenario(id);
    EXPECT_EQ("harbour-delta", id);
}

TEST(InputRouting, TheVantageJumpEventReachesItsHandlersUntilTheyUnsubscribe)
{
    InputGame game;
    ASSERT_TRUE(game.StartMatch());
    App::GameBootstrap& host = game.Game();
    EXPECT_EQ(1, host.VantageJumpHandlerCount()) << "the game's own handler from start";
    std::vector<LogicalPoint> seen;
    // Handlers are called inside HandleFeedback, so no frame is needed between sending the jump
    // and looking at the list. The returned id is what removes the handler again.
    const int32_t id = host.AddVantageJumpRequested([&](LogicalPoint p) { seen.push_back(p); });
    Interaction::InteractionFeedback jump;
    jump.Kind = Interaction::FeedbackKind::VantageJumpRequested;
    jump.Position = LogicalPoint(1000, 2000);
    host.HandleFeedback(jump, 0.0);
    host.RemoveVantageJumpRequested(id);
    host.HandleFeedback(jump, 0.0);
    // Two jumps were sent and one was seen: the second came after the handler had been removed.
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(LogicalPoint(1000, 2000), seen[0]);
}

} // namespace
} // namespace Duskvane::Tests
