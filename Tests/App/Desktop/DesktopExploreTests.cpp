/*
 * Plays a game without a visible window up to an accepted placement, then prints where its
 * entities and a grid of map points land on a 1280 by 720 picture. Scripted pointer and palm input
 * drives the game frame by frame; afterwards each map position goes through the view projection,
 * the table frame and the head camera to a pixel. It asserts nothing: its result is the printed
 * text.
 */
#include "DesktopGameTestSupport.h"
#include "App/AppMath.h"
#include "App/Desktop/DesktopGame.h"
#include "App/PlacementView.h"
#include "App/GameBootstrap.h"
#include "Contracts/Catalog.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Command/IViewProjection.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Platform/Render/Camera.h"
#include "Platform/Services/Preferences.h"
#include "Session/SessionEnums.h"
#include <iostream>
namespace Duskvane::Tests {
namespace {
TEST(DesktopExplore, Where)
{
    Platform::Graphics::Reset();
    Platform::Resources::SetDefaultRoot(DesktopResources()->Root());
    Platform::Preferences preferences{std::filesystem::path()};
    preferences.SetInt(App::GameBootstrap::TutorialDonePref, 1);
    App::DesktopGame game(App::ProductKind::V3, [&](App::GameBootstrap& host) { host.preferences = &preferences; host.resources = DesktopResources(); });
    Platform::DesktopInput input;
    const auto frame = [&] { game.Frame(1.0f / 72.0f, input, 1280, 720); };
    // Pointer pixels count up from the bottom edge, so a point 560 below the top is entered as 720
    // - 560 = 160.
    input.PointerX = 640; input.PointerY = 720 - 560;
    for (int i = 0; i < 20; ++i) frame();
    input.FlatPalm = true;
    // 144 frames of 1/72 s hold the palm flat for two seconds.
    for (int i = 0; i < 144; ++i) frame();
    input = Platform::DesktopInput{};
    auto& host = game.Game();
    input.PointerX = 768; input.PointerY = 720 - 245;
    for (int i = 0; i < 20; ++i) frame();
    // The button is down for exactly one frame, which makes a click; the 20 frames before it let
    // the pointer settle.
    input.PrimaryButton = true; frame(); input.PrimaryButton = false;
    for (int i = 0; i < 144; ++i) frame();
    std::cout << "stage " << ToString(host.Session().Stage()) << "\n";
    const auto& projection = *host.Interpreter()->Projection();
    // The battle and the surface must exist by now, since both are dereferenced from here on.
    for (int32_t i = 0; i < host.Sim()->EntityCount(); ++i) {
        const EntityView e = host.Sim()->GetEntityByIndex(i);
        const auto world = host.Surface()->Frame()->FromTable(projection.SimToTable(e.Position, 0.0), 0.0);
        const auto px = game.HeadCamera().WorldToPixel(App::AppMath::ToVector3(world));
        std::cout << "entity " << e.Id << " side " << static_cast<int>(e.Side) << " type " << static_cast<int>(e.Type) << " unit " << Catalog::IsUnit(e.Type) << " visible " << projection.IsVisible(e.Position) << " px " << px.x << " " << 720 - px.y << " sim " << e.Position.X << "," << e.Position.Z << "\n";
    }
    // Five by five points, 8000 apart in x and 5000 in z; positions are thousandths of a metre, so
    // 8 m and 5 m.
    for (int z = 0; z <= 20000; z += 5000) for (int x = 0; x <= 32000; x += 8000) {
        const auto world = host.Surface()->Frame()->FromTable(projection.SimToTable(LogicalPoint(x, z), 0.0), 0.0);
        const auto px = game.HeadCamera().WorldToPixel(App::AppMath::ToVector3(world));
        std::cout << "grid " << x << "," << z << " visible " << projection.IsVisible(LogicalPoint(x, z)) << " px " << px.x << " " << 720 - px.y << "\n";
    }
}
}
}
