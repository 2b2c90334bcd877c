/*
 * Checks that the view callbacks of the host's board seam reach the presenter that draws the
 * tutorial's battle, and that the host's height adapter stays bound to that presenter's terrain
 * field. The fixture replaces the placement step with one that installs a fixed table and signals
 * accepted calibration, and the tests then run on to the Tutorial stage, where the board is built.
 * From there they compare pointers and sampled heights across seam, presenter and adapter. The
 * later tests swap the seam's terrain callback and call BindViewHeights so that the host picks the
 * change up.
 */
#include "AppTestSupport.h"

#include "App/HeightFieldAdapter.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/BoardPresenter.h"
#include "Presentation/Terrain/TerrainField.h"
#include "Presentation/View/ViewUniforms.h"
#include "View/ViewFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace Duskvane::Tests
{
namespace
{

// A game whose table is placed at once, so that the tutorial's battle is built and drawn.
class BoardPresenterViewSeamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The library is reached through static calls, so the source set here would outlast the
        // test if TearDown did not reset it.
        Platform::ShaderLibrary::SetSource(std::make_shared<Platform::Resources>(RepositoryResourceRoot()));
        GameOptions options;
        // The acceptance signal comes from the placement callback below instead.
        options.AcceptCalibration = false;
        game = std::make_unique<TestGame>(options);
        App::GameBootstrap& host = game->Game();
        // The lambda keeps a reference to the host that game owns, so it must not run after game
        // is reset.
        host.Seams().Placement.UpdatePlacement = [&host] {
            auto frame = std::make_shared<const Interaction::TableFrame>(
                Interaction::Vec3d(-0.3, 0.75, 0.3), Interaction::Vec3d(1, 0, 0), Interaction::Vec3d(0, 0, 1),
                Interaction::Vec3d(0, 1, 0));
            auto layout = std::make_shared<Interaction::BoardLayout>(0.0, 0.1, 0.6, 0.4);
            // Both numbers go in as NaN beside a false flag, so neither carries a usable value.
            const double nan = std::numeric_limits<double>::quiet_NaN();
            host.SetSurface(std::make_shared<Interaction::SurfaceCalibration>(frame, layout, nan, false, nan, false));
            // Surface and active board root come before the signal, so whatever reacts to the
            // acceptance finds both in place.
            host.BoardRoot()->SetActive(true);
            host.Session().Signal(SessionSignal::CalibrationAccepted);
        };
        // The board is still unbuilt after this frame; the first test relies on that for its "no
        // board yet" checks.
        game->Frame();
    }
    void TearDown() override
    {
        // The game goes first, while the shader library it was created with is still set up.
        game.reset();
        Platform::ShaderLibrary::Reset();
    }
    // Frames into the tutorial until its battle is drawn.
    void RunToTheBattle()
    {
        ASSERT_TRUE(game->RunUntil(SessionStage::Tutorial, 2.0));
        // Reaching the stage is not enough: one more frame passes before the presenter is expected
        // to be initialized.
        game->Frame();
        ASSERT_TRUE(game->Game().Presenter()->Initialized());
    }

    std::unique_ptr<TestGame> game;
};

TEST_F(BoardPresenterViewSeamTest, TheBoardSeamsViewMembersReachThePresenterOfTheBattle)
{
    App::GameBootstrap& host = game->Game();
    App::BoardPresenterSeam& seam = host.Seams().Board;
    // A callback left unset fails here by name instead of at its first call.
    ASSERT_TRUE(seam.SetViewFinger && seam.ViewHeights && seam.TerrainHeights && seam.SetTableRoot);
    Presentation::BoardPresenter* presenter = host.Presenter();
    ASSERT_NE(nullptr, presenter);

    double plainL = 1.0;
    double minL = 1.0;
    double maxL = 1.0;
    double tallestM = 1.0;
    EXPECT_FALSE(seam.ViewHeights(plainL, minL, maxL, tallestM)) << "no board yet";
    EXPECT_EQ(nullptr, seam.TerrainHeights());

    RunToTheBattle();
    ASSERT_TRUE(seam.ViewHeights(plainL, minL, maxL, tallestM));
    double p = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    double tallest = 0.0;
    ASSERT_TRUE(presenter->TryGetViewHeights(p, lo, hi, tallest));
    EXPECT_EQ(p, plainL);
    EXPECT_EQ(hi, maxL);
    EXPECT_EQ(tallest, tallestM);

    // The battle's layered terrain is the view's height field from the battle's build on.
    const std::shared_ptr<const Presentation::TerrainField> terrain = seam.TerrainHeights();
    ASSERT_NE(nullptr, terrain);
    EXPECT_EQ(presenter->GroundField(), terrain);
    const Presentation::TerrainField& field = *terrain;
    const App::HeightFieldAdapter& heights = host.ViewHeightField();
    EXPECT_EQ(terrain.get(), heights.Field());
    EXPECT_EQ(field.GroundY(), heights.PlainHeight());
    // The maximum never drops below the plain: a field whose top lies under its ground level still
    // reports the ground level.
    EXPECT_EQ(std::fmax(field.MaxHeight(), field.GroundY()), heights.MaxHeight());
    EXPECT_EQ(field.SurfaceHeightAt(6.5, 4.25), heights.HeightAt(6.5, 4.25));

    // The callback takes no argument; the host supplies its own board root.
    seam.SetTableRoot();
    EXPECT_EQ(host.BoardRoot(), presenter->TableRoot());

    // The seam takes doubles and the presenter stores floats, hence the float comparisons.
    seam.SetViewFinger(0.12, 0.0, 0.31);
    ASSERT_TRUE(presenter->FingerBoardSet());
    EXPECT_FLOAT_EQ(0.12f, presenter->FingerBoard().x);
    EXPECT_FLOAT_EQ(0.31f, presenter->FingerBoard().z);
    seam.SetViewFinger(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.31);
    EXPECT_FALSE(presenter->FingerBoardSet()) << "a lost finger is no point";
    // The NaN call left no finger, so one is set again to give ClearFingerCursor something to
    // clear.
    seam.SetViewFinger(0.12, 0.0, 0.31);
    seam.ClearFingerCursor();
    EXPECT_FALSE(presenter->FingerBoardSet()) << "clearing the cursor forgets the finger's board point";

    // Switching the view off leaves the shaders an unflattened, unclipped board.
    Presentation::ViewUniforms::Apply(View::ViewFrame::CreateDefault(), host.BoardRoot());
    // Confirmed first, so that the false after ViewOff shows a real change.
    ASSERT_TRUE(Presentation::ViewUniforms::IsViewApplied());
    host.ViewOff();
    EXPECT_FALSE(Presentation::ViewUniforms::IsViewApplied());
}

TEST_F(BoardPresenterViewSeamTest, TheViewHeightsKeepTheirFieldReadableWhileBound)
{
    RunToTheBattle();
    App::GameBootstrap& host = game->Game();
    std::shared_ptr<const Presentation::TerrainField> field = host.Presenter()->GroundField();
    ASSERT_NE(nullptr, field);
    const double surface = field->SurfaceHeightAt(3.0, 3.0);

    // A second adapter, separate from the host's, which will end up as the field's last owner.
    App::HeightFieldAdapter heights;
    EXPECT_EQ(0.0, heights.MaxHeight()) << "nothing bound reads as a flat zero";
    heights.BindTerrain(field);
    // A weak pointer does not keep the field alive, so once the local pointer is reset it tells
    // whether the adapter shares ownership.
    const std::weak_ptr<const Presentation::TerrainField> watched = field;
    field.reset();
    // The host's own heights let the field go (bound flat), so only ours holds it.
    host.Seams().Board.TerrainHeights = [] { return std::shared_ptr<const Presentation::TerrainField>(); };
    host.BindViewHeights();
    ASSERT_EQ(nullptr, host.ViewHeightField().Field());
    host.Presenter()->Release();
    ASSERT_FALSE(watched.expired()) << "a released board leaves the bound field readable";
    EXPECT_EQ(surface, heights.HeightAt(3.0, 3.0));
    heights.BindTerrain(nullptr);
    EXPECT_EQ(0.0, heights.HeightAt(3.0, 3.0));
}

TEST_F(BoardPresenterViewSeamTest, ANewBoardBringsANewFieldAndTheViewHeightsFollowIt)
{
    RunToTheBattle();
    App::GameBootstrap& host = game->Game();
    const App::HeightFieldAdapter& heights = host.ViewHeightField();
    std::shared_ptr<const Presentation::TerrainField> first = host.Presenter()->GroundField();
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(first.get(), heights.Field());
    const std::weak_ptr<const Presentation::TerrainField> firstWatched = first;
    // Dropped because this pointer alone would keep the old field from expiring below.
    first.reset();

    // Another battle on another map: its board is built anew, with a field of its own.
    const int32_t generation = host.Session().Generation();
    ASSERT_TRUE(host.DebugLoadScenario("harbour-delta"));
    game->RunFor(0.2);
    // A higher generation shows that a new battle replaced the old one, so the presenter is not
    // being read too early.
    ASSERT_GT(host.Session().Generation(), generation);
    const std::shared_ptr<const Presentation::TerrainField> second = host.Presenter()->GroundField();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(second.get(), heights.Field()) << "the view's heights are bound to the new field";
    EXPECT_TRUE(firstWatched.expired()) << "the old board's field is let go";
    EXPECT_EQ(second->GroundY(), heights.PlainHeight());
    EXPECT_EQ(second->SurfaceHeightAt(9.0, 5.5), heights.HeightAt(9.0, 5.5));

    // A board without a terrain field: a flat plain at the presenter's heights, on every bind.
    App::BoardPresenterSeam& seam = host.Seams().Board;
    // The seam is held by reference, so assignments to it change the host; this copy lets the real
    // callback be put back.
    auto terrain = seam.TerrainHeights;
    seam.TerrainHeights = [] { return std::shared_ptr<const Presentation::TerrainField>(); };
    host.BindViewHeights();
    double plainL = 0.0;
    double minL = 0.0;
    double maxL = 0.0;
    double tallestM = 0.0;
    ASSERT_TRUE(seam.ViewHeights(plainL, minL, maxL, tallestM));
    EXPECT_EQ(nullptr, heights.Field());
    EXPECT_EQ(plainL, heights.PlainHeight());
    EXPECT_EQ(std::fmax(maxL, plainL), heights.MaxHeight());
    EXPECT_EQ(plainL, heights.HeightAt(9.0, 5.5));

    // The field back: bound again, though it is the one bound before the plain.
    seam.TerrainHeights = terrain;
    host.BindViewHeights();
    // A bind that skipped a field it had already seen would leave the adapter flat here.
    EXPECT_EQ(second.get(), heights.Field());
}

} // namespace
} // namespace Duskvane::Tests
