// DIVE in the window: the same moment of a placed match seen in SCREEN, HOLO and DIVE, the sky
// drawn around the player in DIVE and the room given back on the way out.

#include "DesktopGameTestSupport.h"

#include "App/CommandPost.h"
#include "App/DiveEnvironment.h"
#include "App/DiveRig.h"
#include "App/GameBootstrap.h"
#include "Interaction/Command/CommandInterpreter.h"
#include "Interaction/Command/InteractionFeedback.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Scene/Time.h"
#include "View/ViewLadder.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

class DesktopDiveGameTest : public DesktopViewTest
{
protected:
    // A view key as the rail's answers a committed touch, then the ladder's travel and cooldown.
    bool GoTo(View::ViewTarget view, double lambda)
    {
        std::vector<Interaction::InteractionFeedback> feedback;
        Host().Interpreter()->RequestViewKey(view, Platform::Time::UnscaledTimeAsDouble(), &feedback);
        for (const Interaction::InteractionFeedback& f : feedback)
        {
            Host().HandleFeedback(f, Platform::Time::UnscaledTimeAsDouble());
        }
        for (int i = 0; i < 72 * 4; ++i)
        {
            Frame();
            if (Host().Ladder().Lambda() == lambda && !Host().Ladder().IsMoving())
            {
                Frames(static_cast<int>(View::ViewLadder::CooldownSeconds * 72.0) + 4);
                return true;
            }
        }
        return false;
    }

    // How far two pictures lie apart over a coarse grid (sum of channel differences per point).
    static double Apart(const Picture& a, const Picture& b)
    {
        double sum = 0.0;
        int n = 0;
        for (int32_t y = 8; y < a.Height; y += 32)
        {
            for (int32_t x = 8; x < a.Width; x += 32)
            {
                const auto p = a.At(x, y);
                const auto q = b.At(x, y);
                sum += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
                ++n;
            }
        }
        return sum / n;
    }
};

TEST_F(DesktopDiveGameTest, DiveDrawsTheSkyAroundThePlayerAndGivesTheRoomBack)
{
    StartBattle();
    ASSERT_FALSE(HasFatalFailure());
    Frames(72);
    App::GameBootstrap& host = Host();
    Platform::Camera* camera = &game->HeadCamera();
    const Platform::CameraClear clear = camera->Clear();
    const Platform::Color background = camera->ClearColor();
    const float far = camera->FarPlane();
    // The battle stands still, so the three views show the same moment.
    host.Clock().Pause();
    const Picture screen = Shoot("screen");

    ASSERT_TRUE(GoTo(View::ViewTarget::Holo, 1.0));
    const Picture holo = Shoot("holo");
    ASSERT_TRUE(GoTo(View::ViewTarget::Dive, 2.0));
    ASSERT_TRUE(host.DiveAtRest()) << host.DiveStatus();
    const Picture dive = Shoot("dive");

    // Every draw of the DIVE frame reached the GPU: the sky's, desk window's and veil's shaders
    // are there, and the sky covers the room.
    App::DiveEnvironment& environment = *host.DiveEnvironmentComponent();
    EXPECT_TRUE(environment.IsActive());
    EXPECT_EQ(backend->IssuedDrawCalls(), Platform::Graphics::LastFrame().Count());
    EXPECT_EQ(1, Platform::Graphics::LastFrame().CountDrawsOf(environment.Triangle()));
    EXPECT_GT(Apart(dive, screen), 30.0) << "DIVE looks like the room";
    EXPECT_GT(Apart(dive, holo), 30.0);
    EXPECT_GT(Apart(holo, screen), 2.0) << "the miniatures rose";
    EXPECT_TRUE(host.Rig()->Post()->Visible());
    // Above the horizon the warm dusk sky shows, not the room's grey wall.
    const std::array<int, 3> sky = dive.At(dive.Width / 2, dive.Height / 18);
    EXPECT_GT(sky[0], 180) << "the sky, not the room";
    EXPECT_GT(sky[0], sky[2] + 30) << "warm";

    // Back to SCREEN: the camera is the room's again and the picture the one it was.
    ASSERT_TRUE(GoTo(View::ViewTarget::Screen, 0.0));
    const Picture back = Shoot("back");
    EXPECT_FALSE(environment.IsActive());
    EXPECT_EQ(clear, camera->Clear());
    EXPECT_EQ(background, camera->ClearColor());
    EXPECT_EQ(far, camera->FarPlane());
    EXPECT_LT(Apart(back, screen), 2.0) << "the same SCREEN picture";
}

} // namespace
} // namespace Duskvane::Tests
