#include "AppTestSupport.h"

#include "App/LayeredTerrainHeights.h"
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

#include <limits>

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
        Platform::ShaderLibrary::SetSource(std::make_shared<Platform::Resources>(RepositoryResourceRoot()));
        GameOptions options;
        options.AcceptCalibration = false;
        game = std::make_unique<TestGame>(options);
        App::GameBootstrap& host = game->Game();
        host.Seams().Placement.UpdatePlacement = [&host] {
            auto frame = std::make_shared<const Interaction::TableFrame>(
                Interaction::Vec3d(-0.3, 0.75, 0.3), Interaction::Vec3d(1, 0, 0), Interaction::Vec3d(0, 0, 1),
                Interaction::Vec3d(0, 1, 0));
            auto layout = std::make_shared<Interaction::BoardLayout>(0.0, 0.1, 0.6, 0.4);
            const double nan = std::numeric_limits<double>::quiet_NaN();
            host.SetSurface(std::make_shared<Interaction::SurfaceCalibration>(frame, layout, nan, false, nan, false));
            host.BoardRoot()->SetActive(true);
            host.Session().Signal(SessionSignal::CalibrationAccepted);
        };
        game->Frame();
    }
    void TearDown() override
    {
        game.reset();
        Platform::ShaderLibrary::Reset();
    }
    // Frames into the tutorial until its battle is drawn.
    void RunToTheBattle()
    {
        ASSERT_TRUE(game->RunUntil(SessionStage::Tutorial, 2.0));
        game->Frame();
        ASSERT_TRUE(game->Game().Presenter()->Initialized());
    }

    std::unique_ptr<TestGame> game;
};

TEST_F(BoardPresenterViewSeamTest, TheBoardSeamsViewMembersReachThePresenterOfTheBattle)
{
    App::GameBootstrap& host = game->Game();
    App::BoardPresenterSeam& seam = host.Seams().Board;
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
    const App::TerrainFieldHeights* terrain = seam.TerrainHeights();
    ASSERT_NE(nullptr, terrain);
    const Presentation::TerrainField& field = *presenter->GroundField();
    EXPECT_EQ(terrain, host.ViewHeightField().Field());
    EXPECT_EQ(field.WidthM(), terrain->WidthM());
    EXPECT_EQ(field.MaxHeight(), terrain->MaxHeight());
    EXPECT_EQ(field.SurfaceHeightAt(6.5, 4.25), terrain->SurfaceHeightAt(6.5, 4.25));
    EXPECT_EQ(field.SurfaceHeightAt(6.5, 4.25), host.ViewHeightField().HeightAt(6.5, 4.25));

    seam.SetTableRoot();
    EXPECT_EQ(host.BoardRoot(), presenter->TableRoot());

    seam.SetViewFinger(0.12, 0.0, 0.31);
    ASSERT_TRUE(presenter->FingerBoardSet());
    EXPECT_FLOAT_EQ(0.12f, presenter->FingerBoard().x);
    EXPECT_FLOAT_EQ(0.31f, presenter->FingerBoard().z);
    seam.SetViewFinger(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.31);
    EXPECT_FALSE(presenter->FingerBoardSet()) << "a lost finger is no point";
    seam.SetViewFinger(0.12, 0.0, 0.31);
    seam.ClearFingerCursor();
    EXPECT_FALSE(presenter->FingerBoardSet()) << "clearing the cursor forgets the finger's board point";

    // Switching the view off leaves the shaders an unflattened, unclipped board.
    Presentation::ViewUniforms::Apply(View::ViewFrame::CreateDefault(), host.BoardRoot());
    ASSERT_TRUE(Presentation::ViewUniforms::IsViewApplied());
    host.ViewOff();
    EXPECT_FALSE(Presentation::ViewUniforms::IsViewApplied());
}

TEST_F(BoardPresenterViewSeamTest, TheTerrainHeightsFollowAFieldAndKeepItWhileFollowed)
{
    RunToTheBattle();
    std::shared_ptr<const Presentation::TerrainField> field = game->Game().Presenter()->GroundField();
    ASSERT_NE(nullptr, field);
    const double width = field->WidthM();
    const double surface = field->SurfaceHeightAt(3.0, 3.0);

    App::LayeredTerrainHeights heights;
    EXPECT_EQ(0.0, heights.MaxHeight()) << "nothing followed reads as a flat zero";
    EXPECT_TRUE(heights.Follow(field));
    EXPECT_FALSE(heights.Follow(field)) << "the same field again";
    const std::weak_ptr<const Presentation::TerrainField> watched = field;
    field.reset();
    game->Game().Presenter()->Release();
    ASSERT_FALSE(watched.expired()) << "a released board leaves the followed field readable";
    EXPECT_EQ(width, heights.WidthM());
    EXPECT_EQ(surface, heights.SurfaceHeightAt(3.0, 3.0));
    EXPECT_TRUE(heights.Follow(nullptr));
    EXPECT_EQ(0.0, heights.SurfaceHeightAt(3.0, 3.0));
}

} // namespace
} // namespace Duskvane::Tests
