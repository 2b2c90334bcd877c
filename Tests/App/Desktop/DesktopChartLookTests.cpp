#include "../AppTestSupport.h"
#include "App/Desktop/DesktopGame.h"
#include "DesktopGameTestSupport.h"
#include "Platform/Desktop/Screenshot.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Services/Resources.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::DesktopInput;

class DesktopChartLookTest : public GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        Platform::Resources::SetDefaultRoot(std::string(DUSKVANE_SOURCE_DIR) + "/Resources");
    }
};

// The smaller product's match in the window: the painted chart, its relief, sea and scenery
// are drawn under the miniatures, and every draw reaches the GPU.
TEST_F(DesktopChartLookTest, TheSmallerProductsMatchIsDrawnOnThePaintedChart)
{
    backend->SetViewport(window->Width(), window->Height());
    // The smaller product places its board by the three-point calibration: a solved table on the
    // room's table top stands in for the three touches, applied as the calibration applies it.
    App::DesktopGame game(App::ProductKind::R2,
                          [](App::GameBootstrap& host)
                          {
                              host.Seams().Placement.UpdateCalibration = [&host](const auto&, const auto&)
                              {
                                  host.Session().MarkTutorialDone();
                                  host.ApplyCalibration(SolvedTable(1.0, 0.6));
                              };
                          });
    DesktopInput input;
    for (int i = 0; i < 72 * 4 && game.Game().Session().Stage() != SessionStage::Match; ++i)
        game.Frame(1.0f / 72.0f, input, window->Width(), window->Height());
    ASSERT_EQ(game.Game().Session().Stage(), SessionStage::Match);
    for (int i = 0; i < 72; ++i)
        game.Frame(1.0f / 72.0f, input, window->Width(), window->Height());
    const auto count = [](std::string_view name)
    {
        int n = 0;
        for (const Platform::DrawSubmission& draw : Platform::Graphics::LastFrame().Submissions())
            n += draw.Mesh && draw.Mesh->Name() == name ? 1 : 0;
        return n;
    };
    EXPECT_EQ(1, count("Duskvane.ChartRelief"));
    EXPECT_EQ(1, count("Duskvane.ChartSea"));
    EXPECT_EQ(1, count("Duskvane.Scenery"));
    EXPECT_EQ(backend->IssuedDrawCalls(), Platform::Graphics::LastFrame().Count());
    // A picture to look at by hand.
    if (const char* shot = std::getenv("DUSKVANE_CHART_SHOT"); shot != nullptr && *shot != '\0')
    {
        std::vector<uint8_t> rgba;
        window->ReadPixels(rgba);
        std::string error;
        EXPECT_TRUE(Platform::WritePng(shot, rgba, window->Width(), window->Height(), error)) << error;
    }
}

} // namespace
} // namespace Duskvane::Tests
