#include "App/Desktop/PlacementScript.h"

#include "App/Desktop/DesktopGame.h"
#include "App/Desktop/SimulatedRoom.h"
#include "App/PlacementView.h"
#include "Interaction/Calibration/TablePlacementFlow.h"
#include "Platform/Render/Camera.h"
#include "Session/SessionEnums.h"

namespace Duskvane::App
{

namespace
{

constexpr int32_t FramesPerSecond = 72;
// How far the pointer moves per frame while the right button looks around, pixels.
constexpr float LookStepPixels = 12.0f;
// Kept clear of the window's edge when looking for the card's button, pixels.
constexpr float EdgeMargin = 24.0f;

} // namespace

bool PlacementScript::Fail(const std::string& why)
{
    _failure = why;
    _input = Platform::DesktopInput{};
    return false;
}

bool PlacementScript::StepUntil(int32_t maxFrames, const std::function<bool()>& done, const Step& step)
{
    for (int32_t i = 0; i < maxFrames; ++i)
    {
        if (done())
        {
            return true;
        }
        step(_input);
        ++_frames;
        // Look deltas are motion since the last frame: spent once they are stepped.
        _input.LookDeltaX = 0.0f;
        _input.LookDeltaY = 0.0f;
    }
    return done();
}

bool PlacementScript::Run(DesktopGame& game, int32_t width, int32_t height, const Step& step, Press press)
{
    _failure.clear();
    _input = Platform::DesktopInput{};
    GameBootstrap& host = game.Game();
    const Platform::Camera& camera = game.HeadCamera();
    const auto pointAt = [&](Platform::Vector3 world) {
        const Platform::Vector3 pixel = camera.WorldToPixel(world);
        _input.PointerX = pixel.x;
        _input.PointerY = pixel.y;
        return pixel.z > 0.0f && pixel.x >= EdgeMargin && pixel.x <= static_cast<float>(width) - EdgeMargin &&
               pixel.y >= EdgeMargin && pixel.y <= static_cast<float>(height) - EdgeMargin;
    };
    const auto stage = [&] {
        return host.Placement() != nullptr ? host.Placement()->Stage() : Interaction::PlacementStage::Choose;
    };

    // The card waits for hands and the saved table's query first.
    if (!StepUntil(FramesPerSecond * 3, [&] { return host.Placement() != nullptr; }, step))
    {
        return Fail("the placement did not begin (stage " + ToString(host.Session().Stage()) + ")");
    }
    // A flat palm on the table's centre, then pressed onto it and held there.
    if (!pointAt(SimulatedRoom::TableTopCentre))
    {
        return Fail("the table's centre is not in view");
    }
    _input.FlatPalm = true;
    StepUntil(FramesPerSecond / 2, [] { return false; }, step);
    _input.PrimaryButton = true;
    if (!StepUntil(FramesPerSecond * 3, [&] { return stage() == Interaction::PlacementStage::Adjust; }, step))
    {
        return Fail("the palm on the saved table laid no play area (placement stage " + ToString(stage()) + ")");
    }
    _input.PrimaryButton = false;
    _input.FlatPalm = false;
    StepUntil(FramesPerSecond / 4, [] { return false; }, step);

    // Looking up (the right button dragged upwards) until the card's CONFIRM is in view.
    const PlacementView* card = host.PlacementPanel();
    if (card == nullptr)
    {
        return Fail("no placement card");
    }
    const auto confirm = [&] { return card->GetActionPosition(Interaction::PlacementAction::Confirm); };
    float lookedUp = 0.0f;
    _input.LookButton = true;
    const bool inView = StepUntil(
        FramesPerSecond * 2,
        [&] {
            if (pointAt(confirm()))
            {
                return true;
            }
            _input.LookDeltaY = -LookStepPixels;
            lookedUp += LookStepPixels;
            return false;
        },
        step);
    _input.LookButton = false;
    if (!inView)
    {
        return Fail("the card's CONFIRM never came into view");
    }
    // Resting on the button, then pressed.
    if (!StepUntil(FramesPerSecond,
                   [&] {
                       pointAt(confirm());
                       return host.Placement()->PointerAction() == Interaction::PlacementAction::Confirm;
                   },
                   step))
    {
        return Fail("the pointer does not reach the card's CONFIRM");
    }
    if (press == Press::Click)
    {
        // Down and up within one frame: the quickest click there is.
        _input.PrimaryButton = true;
        StepUntil(1, [] { return false; }, step);
        _input.PrimaryButton = false;
    }
    else
    {
        _input.Pinch = true;
        StepUntil(FramesPerSecond / 4, [] { return false; }, step);
        _input.Pinch = false;
    }
    if (!StepUntil(FramesPerSecond, [&] { return host.Session().Stage() != SessionStage::Calibrating; }, step))
    {
        return Fail("CONFIRM did not place the board: " +
                    (host.Placement() != nullptr ? host.Placement()->Message() : std::string("no placement")));
    }
    // Back down at the board, the pointer resting on its centre.
    _input.LookButton = true;
    StepUntil(
        FramesPerSecond * 2,
        [&] {
            if (lookedUp <= 0.0f)
            {
                return true;
            }
            const float pixels = lookedUp < LookStepPixels ? lookedUp : LookStepPixels;
            _input.LookDeltaY = pixels;
            lookedUp -= pixels;
            return false;
        },
        step);
    _input.LookButton = false;
    pointAt(SimulatedRoom::TableTopCentre);
    return true;
}

} // namespace Duskvane::App
