// The SCREEN view as a player meets it in the window: after the placement the board shows the
// flattened, zoomed map of the view frame inside the play area's outline, a click where a
// miniature is drawn selects it and a click on open ground sends it, and a palm pan moves the
// picture under the hand.

#include "DesktopGameTestSupport.h"

#include "App/Desktop/DesktopGame.h"
#include "App/Desktop/PlacementScript.h"
#include "App/GameBootstrap.h"
#include "Contracts/Catalog.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Platform/Desktop/Screenshot.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Preferences.h"
#include "Presentation/BoardPresenter.h"
#include "Presentation/EntityVisual.h"
#include "Session/SessionEnums.h"
#include "Simulation/Battle/Simulation.h"
#include "View/MapViewport.h"
#include "View/ViewCulling.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

TEST_F(DesktopViewTest, TheScreenPictureIsTheViewFramesMapInsideThePlayAreaAndTakesClicksWhereItDrawsPieces)
{
    StartGame();
    Frame();
    const Picture backdrop = Shoot("backdrop");
    Place();
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 72 * 3 && Host().Sim() == nullptr; ++i)
    {
        Frame();
    }
    ASSERT_NE(Host().Sim(), nullptr);
    Frames(72);
    App::GameBootstrap& host = Host();
    ASSERT_TRUE(host.ViewFlattenActive()) << host.DebugViewState();
    const Picture opening = Shoot("opening");

    // The picture is the view state's frame: zoomed in on the player's side of the map, so that
    // the opponent's Core lies outside it and none of the opponent's miniatures is drawn.
    const View::ViewFrame& frame = host.RenderedViewFrame();
    EXPECT_TRUE(frame.Equals(host.CurrentViewFrame()) || frame.CentreX == host.CurrentViewFrame().CentreX);
    double minX = 0.0;
    double minZ = 0.0;
    double maxX = 0.0;
    double maxZ = 0.0;
    View::ViewCulling::VisibleLogicalRect(frame, minX, minZ, maxX, maxZ);
    const double mapWidth = host.Sim()->Scenario()->WidthMm() / 1000.0;
    EXPECT_LT(maxX - minX, 0.8 * mapWidth) << "zoomed, not the whole map";
    int opponentDraws = 0;
    for (const Platform::DrawSubmission& draw : Platform::Graphics::LastFrame().Submissions())
    {
        opponentDraws += draw.Mesh && draw.Mesh->Name().ends_with(".Opponent") ? 1 : 0;
    }
    EXPECT_EQ(opponentDraws, 0);

    // The screen's bezel frames the picture: just inside each edge the map is drawn where the
    // table was; on the band just outside the sides and the far edge the bezel is drawn; well
    // beyond the sides the table shows as before.
    const Interaction::BoardLayout& layout = *host.Surface()->Layout();
    const double sizeU = layout.BoardSizeU();
    const double sizeV = layout.BoardSizeV();
    const double insetU = 0.012;
    const double bandU = 0.006;
    const double beyondU = 0.06;
    int inside = 0;
    int insideChanged = 0;
    int band = 0;
    int bandChanged = 0;
    int beyond = 0;
    int beyondKept = 0;
    for (int i = 1; i < 20; ++i)
    {
        const double t = i / 20.0;
        const Platform::Vector3 in[] = {DrawnTable(insetU, t * sizeV), DrawnTable(sizeU - insetU, t * sizeV),
                                        DrawnTable(t * sizeU, insetU), DrawnTable(t * sizeU, sizeV - insetU)};
        for (const Platform::Vector3& p : in)
        {
            ++inside;
            insideChanged += Difference(At(opening, p.x, p.y), At(backdrop, p.x, p.y)) > 30 ? 1 : 0;
        }
        const Platform::Vector3 onBand[] = {DrawnTable(-bandU, t * sizeV),
                                            DrawnTable(sizeU + bandU, t * sizeV),
                                            DrawnTable(t * sizeU, sizeV + bandU)};
        for (const Platform::Vector3& p : onBand)
        {
            ++band;
            bandChanged += Difference(At(opening, p.x, p.y), At(backdrop, p.x, p.y)) > 30 ? 1 : 0;
        }
        const Platform::Vector3 out[] = {DrawnTable(-beyondU, t * sizeV),
                                         DrawnTable(sizeU + beyondU, t * sizeV)};
        for (const Platform::Vector3& p : out)
        {
            ++beyond;
            beyondKept += Difference(At(opening, p.x, p.y), At(backdrop, p.x, p.y)) <= 30 ? 1 : 0;
        }
    }
    EXPECT_GE(insideChanged * 10, inside * 9)
        << insideChanged << " of " << inside << " points inside the edges";
    EXPECT_GE(bandChanged * 10, band * 9) << bandChanged << " of " << band << " points on the bezel";
    EXPECT_GE(beyondKept * 10, beyond * 9) << beyondKept << " of " << beyond << " points beyond the sides";

    // The room above the table is what it was before the placement (less the card that was
    // floating there): the view folds the map, not the world around it. Raised to HOLO the relief
    // stands inside the play area: the room still looks the same (no curtain or wall of the
    // terrain stands up into it), and the picture is back to SCREEN after.
    const auto roomKept = [&](const Picture& picture)
    {
        int points = 0;
        int kept = 0;
        for (int32_t y = 20; y < 400; y += 20)
        {
            for (int32_t x = 20; x < GameShotWidth; x += 40)
            {
                if (x > 420 && x < 860 && y < 310)
                {
                    continue;
                }
                const float px = static_cast<float>(x);
                const float py = static_cast<float>(GameShotHeight - y);
                ++points;
                kept += Difference(At(picture, px, py), At(backdrop, px, py)) <= 30 ? 1 : 0;
            }
        }
        return static_cast<double>(kept) / points;
    };
    EXPECT_GE(roomKept(opening), 0.9) << "the room above the table in SCREEN";
    ASSERT_TRUE(host.Ladder().Request(View::ViewTarget::Holo, Platform::Time::UnscaledTimeAsDouble()));
    Frames(144);
    ASSERT_EQ(host.RenderedViewLambda(), 1.0);
    EXPECT_GE(roomKept(Shoot("holo")), 0.9) << "the room above the table in HOLO";
    ASSERT_TRUE(host.Ladder().Request(View::ViewTarget::Screen, Platform::Time::UnscaledTimeAsDouble()));
    Frames(144);
    ASSERT_EQ(host.RenderedViewLambda(), 0.0);

    // A click where one of the player's units is drawn selects it.
    std::optional<EntityView> unit;
    Platform::Vector3 unitPixel;
    float bestDistance = 1e9f;
    const Platform::Vector3 centre = DrawnTable(0.5 * sizeU, 0.5 * sizeV);
    for (int32_t i = 0; i < host.Sim()->EntityCount(); ++i)
    {
        const EntityView e = host.Sim()->GetEntityByIndex(i);
        if (e.Side != Side::Player || !Catalog::IsUnit(e.Type))
        {
            continue;
        }
        const std::optional<Platform::Vector3> pixel = DrawnEntity(e.Id);
        if (!pixel.has_value())
        {
            continue;
        }
        const float distance = std::hypot(pixel->x - centre.x, pixel->y - centre.y);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            unit = e;
            unitPixel = *pixel;
        }
    }
    ASSERT_TRUE(unit.has_value()) << "a player unit drawn";
    ClickAt(unitPixel);
    ASSERT_EQ(host.Interpreter()->SelectionCount(), 1) << "click at " << unitPixel.x << "," << unitPixel.y;
    EXPECT_EQ(host.Interpreter()->GetSelectedId(0), unit->Id);

    // A click on open ground to its right sends it there.
    ClickAt(unitPixel + Platform::Vector3(70.0f, 10.0f, 0.0f));
    const auto* battle = dynamic_cast<const Simulation*>(host.Sim());
    ASSERT_NE(battle, nullptr);
    std::optional<LogicalPoint> destination;
    for (int32_t i = 0; i < battle->ExecutedCommandCount(); ++i)
    {
        const ExecutedCommandRecord& record = battle->GetExecutedCommand(i);
        if (!record.FromAi && record.Accepted && record.Command->Action() == CommandAction::Move)
        {
            destination = record.Command->Destination();
        }
    }
    ASSERT_TRUE(destination.has_value()) << "a move order";
    EXPECT_GT(destination->X, unit->Position.X + 1000) << "to the right of the unit, as clicked";

    // A palm laid on the picture and slid to the left drags the map with it.
    const Picture beforePan = Shoot("before-pan");
    const std::optional<Platform::Vector3> corePixelBefore = [&]() -> std::optional<Platform::Vector3>
    {
        for (int32_t i = 0; i < host.Sim()->EntityCount(); ++i)
        {
            const EntityView e = host.Sim()->GetEntityByIndex(i);
            if (e.Side == Side::Player && e.Type == EntityType::Core)
            {
                return DrawnEntity(e.Id);
            }
        }
        return std::nullopt;
    }();
    ASSERT_TRUE(corePixelBefore.has_value());
    const double centreXBefore = host.Viewport()->CentreX();
    constexpr float Drag = 180.0f;
    input.PointerX = centre.x + 0.5f * Drag;
    input.PointerY = centre.y;
    input.FlatPalm = true;
    Frames(24);
    for (int i = 1; i <= 36; ++i)
    {
        input.PointerX = centre.x + 0.5f * Drag - Drag * static_cast<float>(i) / 36.0f;
        Frame();
    }
    Frames(12);
    input.FlatPalm = false;
    Frames(72);
    const Picture afterPan = Shoot("after-pan");
    EXPECT_GT(host.Viewport()->CentreX(), centreXBefore + 1.0) << "the view moved toward the map's right";
    int32_t corePixelShift = 0;
    for (int32_t i = 0; i < host.Sim()->EntityCount(); ++i)
    {
        const EntityView e = host.Sim()->GetEntityByIndex(i);
        if (e.Side == Side::Player && e.Type == EntityType::Core)
        {
            const std::optional<Platform::Vector3> after = DrawnEntity(e.Id);
            ASSERT_TRUE(after.has_value());
            corePixelShift = static_cast<int32_t>(after->x - corePixelBefore->x);
        }
    }
    EXPECT_LT(corePixelShift, static_cast<int32_t>(-0.6f * Drag))
        << "the Core's picture went left with the hand";
    EXPECT_GT(corePixelShift, static_cast<int32_t>(-2.5f * Drag));
    int changed = 0;
    int sampled = 0;
    for (int i = 1; i < 16; ++i)
    {
        for (int j = 1; j < 10; ++j)
        {
            const Platform::Vector3 p = DrawnTable(sizeU * i / 16.0, sizeV * j / 10.0);
            changed += Difference(At(beforePan, p.x, p.y), At(afterPan, p.x, p.y)) > 30 ? 1 : 0;
            ++sampled;
        }
    }
    EXPECT_GT(changed * 3, sampled) << changed << " of " << sampled << " picture points changed with the pan";
}

} // namespace
} // namespace Duskvane::Tests
