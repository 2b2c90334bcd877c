#include "DesktopTestSupport.h"

#include <SDL.h>

namespace Duskvane::Tests
{
namespace
{

void PushLeftButton(bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// A click whose press and release both come between two frames still reaches the game, for
// that one frame; a held button stays down until its release has been seen.
TEST_F(DesktopTest, TheLeftButtonReportsAClickQuickerThanAFrame)
{
    window->PumpEvents();
    PushLeftButton(true);
    PushLeftButton(false);
    EXPECT_TRUE(window->PumpEvents().PrimaryButton);
    EXPECT_FALSE(window->PumpEvents().PrimaryButton);

    PushLeftButton(true);
    EXPECT_TRUE(window->PumpEvents().PrimaryButton);
    EXPECT_TRUE(window->PumpEvents().PrimaryButton);
    PushLeftButton(false);
    window->PumpEvents();
    EXPECT_FALSE(window->PumpEvents().PrimaryButton);
}

} // namespace
} // namespace Duskvane::Tests
