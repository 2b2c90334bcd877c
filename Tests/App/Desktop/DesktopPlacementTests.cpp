#include "DesktopGameTestSupport.h"

#include "App/Desktop/DesktopGame.h"
#include "App/Desktop/PlacementScript.h"
#include "App/GameBootstrap.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Platform/Desktop/Screenshot.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Preferences.h"
#include "Presentation/Palette.h"
#include "Session/SessionEnums.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace Duskvane::Tests
{
namespace
{

constexpr int32_t ShotWidth = 1280;
constexpr int32_t ShotHeight = 720;
constexpr float Step = 1.0f / 72.0f;
// Frames of the match after it starts, and how many of the last ones both backends must agree on.
constexpr int MatchFrames = 72;
constexpr int ComparedFrames = 24;

// A piece seen on the picture: where it stands, in window pixels from the bottom-left, and on
// which of the two pictures (the opening view over the player's Core, or the view moved over the
// opponent's).
struct SeenPiece
{
    bool Player = false;
    Platform::Vector3 Pixel;
    bool OpponentView = false;
};

struct PlayedMatch
{
    bool Placed = false;
    std::string Failure;
    SessionStage Stage = SessionStage::Boot;
    bool HasBattle = false;
    std::vector<std::string> LastFrames;
    // The board's centre and its half size across, window pixels.
    Platform::Vector3 BoardCentre;
    float BoardHalfWidth = 0.0f;
    std::vector<SeenPiece> Pieces;
};

std::string TempPng(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            (std::string("dv-") + name + "-" +
             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".png"))
        .string();
}

// Frames after the view moved over the opponent's Core.
constexpr int OpponentViewFrames = 12;

// A returning player (the tutorial done) lays the board on the saved table with the pointer,
// as the README tells them to, and the match runs on. `shot` (drawn runs only) is written with
// the window's first frame as `backdrop`, the match's last frame in the opening view as `shot`,
// and, once the view was moved over the opponent's Core, as `opponentShot`.
PlayedMatch PlaceAndPlay(Platform::DesktopWindow* window, const std::string& backdrop,
                         const std::string& shot, const std::string& opponentShot)
{
    PlayedMatch played;
    // The program's own resources, the piece kit's meshes among them.
    Platform::Resources::SetDefaultRoot(DesktopResources()->Root());
    Platform::Preferences preferences{std::filesystem::path()};
    preferences.SetInt(App::GameBootstrap::TutorialDonePref, 1);
    App::DesktopGame game(App::ProductKind::V3,
                          [&](App::GameBootstrap& host)
                          {
                              host.resources = DesktopResources();
                              host.preferences = &preferences;
                          });
    std::vector<uint8_t> pixels;
    std::string error;
    const auto save = [&](const std::string& file)
    {
        if (window != nullptr)
        {
            window->ReadPixels(pixels);
            EXPECT_TRUE(Platform::WritePng(file, pixels, window->Width(), window->Height(), error)) << error;
        }
    };
    const auto frame = [&](const Platform::DesktopInput& input)
    {
        game.Frame(Step, input, ShotWidth, ShotHeight);
        if (game.FrameCount() == 1)
        {
            save(backdrop);
        }
    };
    App::PlacementScript script;
    played.Placed = script.Run(game, ShotWidth, ShotHeight, frame);
    played.Failure = script.Failure();
    for (int i = 0; i < 72 * 3 && game.Game().Sim() == nullptr; ++i)
    {
        frame(script.Input());
    }
    for (int i = 0; i < MatchFrames; ++i)
    {
        frame(script.Input());
        if (i >= MatchFrames - ComparedFrames)
        {
            played.LastFrames.push_back(Describe(Platform::Graphics::LastFrame()));
        }
    }
    save(shot);
    // The pieces where the last frame drew them: each piece's origin carried through the view's
    // fold into the picture.
    const auto collect = [&](bool opponentView)
    {
        for (const Platform::DrawSubmission& draw : Platform::Graphics::LastFrame().Submissions())
        {
            // The kit's pieces and the built-in miniatures name their side in either case.
            std::string name = draw.Mesh ? draw.Mesh->Name() : std::string();
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            const bool player = name.ends_with(".player");
            if (player || name.ends_with(".opponent"))
            {
                const Platform::Vector3 at(draw.ObjectToWorld.m[12], draw.ObjectToWorld.m[13],
                                           draw.ObjectToWorld.m[14]);
                played.Pieces.push_back(
                    {player, game.HeadCamera().WorldToPixel(ViewedWorldPoint(at)), opponentView});
            }
        }
    };
    collect(false);
    played.Stage = game.Game().Session().Stage();
    played.HasBattle = game.Game().Sim() != nullptr;
    if (game.Game().Surface() != nullptr && game.Game().BoardRoot() != nullptr)
    {
        const Interaction::BoardLayout& layout = *game.Game().Surface()->Layout();
        const Platform::SceneNode& board = *game.Game().BoardRoot();
        const auto u = static_cast<float>(layout.BoardSizeU());
        const auto v = static_cast<float>(layout.BoardSizeV());
        const Platform::Camera& head = game.HeadCamera();
        played.BoardCentre = head.WorldToPixel(board.TransformPoint({0.5f * u, 0.0f, 0.5f * v}));
        const Platform::Vector3 right = head.WorldToPixel(board.TransformPoint({u, 0.0f, 0.5f * v}));
        played.BoardHalfWidth = std::fabs(right.x - played.BoardCentre.x);
    }
    if (JumpViewToCore(game.Game(), Side::Opponent))
    {
        for (int i = 0; i < OpponentViewFrames; ++i)
        {
            frame(script.Input());
        }
        save(opponentShot);
        collect(true);
    }
    return played;
}

class DesktopPlacementTest : public GameWindowTest
{
};

// The whole way a player gets a battle on the table in the window: the palm on the saved
// table, CONFIRM pinched on the card, then the match drawn: the board's terrain where the wood
// was, both sides' miniatures in their colours, and the same submissions as the headless
// backend records for the same frames.
TEST_F(DesktopPlacementTest, APointerPlacedBoardShowsTheTerrainAndBothSidesInTheirColours)
{
    const std::string backdropFile = TempPng("backdrop");
    const std::string shotFile = TempPng("match");
    const std::string opponentFile = TempPng("match-opponent");
    const PlayedMatch drawn = PlaceAndPlay(window.get(), backdropFile, shotFile, opponentFile);
    ASSERT_TRUE(drawn.Placed) << drawn.Failure;
    ASSERT_EQ(drawn.Stage, SessionStage::Match);
    ASSERT_TRUE(drawn.HasBattle);
    EXPECT_GT(backend->IssuedDrawCalls(), 0);

    Picture backdrop;
    Picture shot;
    Picture opponentShot;
    ASSERT_TRUE(ReadPng(backdropFile, backdrop));
    ASSERT_TRUE(ReadPng(shotFile, shot));
    ASSERT_TRUE(ReadPng(opponentFile, opponentShot)) << "the view moved over the opponent's Core";
    ASSERT_EQ(shot.Width, ShotWidth);
    ASSERT_EQ(shot.Height, ShotHeight);
    // Kept for a look when the picture is wrong.
    bool keep = false;
    const auto at = [&](const Picture& picture, float x, float y)
    {
        const int32_t px = std::clamp(static_cast<int32_t>(x), 0, ShotWidth - 1);
        const int32_t py = std::clamp(ShotHeight - 1 - static_cast<int32_t>(y), 0, ShotHeight - 1);
        return picture.At(px, py);
    };

    // The board's middle (half its width and depth around its centre) is no longer the table.
    ASSERT_GT(drawn.BoardCentre.z, 0.0f);
    ASSERT_GT(drawn.BoardHalfWidth, 40.0f);
    int changed = 0;
    int sampled = 0;
    const float half = 0.5f * drawn.BoardHalfWidth;
    for (float dy = -0.5f * half; dy <= 0.5f * half; dy += 4.0f)
    {
        for (float dx = -half; dx <= half; dx += 4.0f)
        {
            const auto before = at(backdrop, drawn.BoardCentre.x + dx, drawn.BoardCentre.y + dy);
            const auto after = at(shot, drawn.BoardCentre.x + dx, drawn.BoardCentre.y + dy);
            const int difference = std::abs(before[0] - after[0]) + std::abs(before[1] - after[1]) +
                                   std::abs(before[2] - after[2]);
            changed += difference > 30 ? 1 : 0;
            ++sampled;
        }
    }
    EXPECT_GT(changed * 10, sampled * 8)
        << changed << " of " << sampled << " board pixels differ from the backdrop";
    keep |= changed * 10 <= sampled * 8;

    // Each side's colour where its miniatures stand, on at least half of them: the player's in the
    // opening view, the opponent's once the view moved over its Core.
    std::array<int, 2> pieces{};
    std::array<int, 2> coloured{};
    for (const SeenPiece& piece : drawn.Pieces)
    {
        if (piece.OpponentView == piece.Player)
        {
            continue;
        }
        const Picture& picture = piece.OpponentView ? opponentShot : shot;
        const Platform::Color team = piece.Player ? Presentation::Palette::Teal : Presentation::Palette::Rust;
        int hits = 0;
        for (float dy = -8.0f; dy <= 14.0f; dy += 1.0f)
        {
            for (float dx = -10.0f; dx <= 10.0f; dx += 1.0f)
            {
                hits += OfTeam(at(picture, piece.Pixel.x + dx, piece.Pixel.y + dy), team) ? 1 : 0;
            }
        }
        const std::size_t side = piece.Player ? 0 : 1;
        ++pieces[side];
        coloured[side] += hits >= 3 ? 1 : 0;
    }
    for (std::size_t side = 0; side < 2; ++side)
    {
        const char* name = side == 0 ? "player" : "opponent";
        EXPECT_GT(pieces[side], 0) << "no " << name << " miniature drawn";
        EXPECT_GE(coloured[side] * 2, pieces[side]) << coloured[side] << " of " << pieces[side] << " " << name
                                                    << " miniatures show the team's colour";
        keep |= pieces[side] == 0 || coloured[side] * 2 < pieces[side];
    }
    // And nowhere on the room before the placement.
    int teamBefore = 0;
    for (int32_t y = 0; y < ShotHeight; y += 3)
    {
        for (int32_t x = 0; x < ShotWidth; x += 3)
        {
            const auto pixel = backdrop.At(x, y);
            teamBefore += OfTeam(pixel, Presentation::Palette::Rust) ? 1 : 0;
        }
    }
    EXPECT_LT(teamBefore, 10) << "the room itself has the opponent's colour";

    if (keep)
    {
        ADD_FAILURE() << "pictures kept: " << backdropFile << ", " << shotFile << ", " << opponentFile;
    }
    else
    {
        std::filesystem::remove(backdropFile);
        std::filesystem::remove(shotFile);
        std::filesystem::remove(opponentFile);
    }

    // The same frames recorded headless.
    Platform::Graphics::SetBackend(nullptr);
    ResetRendering();
    const PlayedMatch recorded = PlaceAndPlay(nullptr, {}, {}, {});
    ASSERT_TRUE(recorded.Placed) << recorded.Failure;
    ASSERT_EQ(drawn.LastFrames.size(), recorded.LastFrames.size());
    for (std::size_t i = 0; i < drawn.LastFrames.size(); ++i)
    {
        EXPECT_EQ(drawn.LastFrames[i], recorded.LastFrames[i])
            << "match frame " << MatchFrames - ComparedFrames + i;
    }
}

} // namespace
} // namespace Duskvane::Tests
