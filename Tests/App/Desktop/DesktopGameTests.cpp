#include "DesktopGameTestSupport.h"

#include "App/Desktop/DesktopGame.h"
#include "App/Desktop/SimulatedRoom.h"
#include "CommandLine.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Calibration/TablePlacementFlow.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "ResourceRoot.h"
#include "Session/SessionEnums.h"
#include "Support/FileSizeLimit.h"
#include "XR/SceneTableSource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <sys/stat.h>

namespace Duskvane::Tests
{
namespace
{

using Platform::DesktopInput;

constexpr int32_t ShotWidth = 1280;
constexpr int32_t ShotHeight = 720;

// Frames of the desktop game at the fixed step with the pointer resting on the table's centre.
std::vector<std::string> RecordFrames(int frames)
{
    std::vector<std::string> recorded;
    App::DesktopGame game(App::ProductKind::V3);
    DesktopInput input;
    for (int i = 0; i < frames; ++i)
    {
        game.Frame(1.0f / 72.0f, input, ShotWidth, ShotHeight);
        recorded.push_back(Describe(Platform::Graphics::LastFrame()));
        const Platform::Vector3 table = game.HeadCamera().WorldToPixel(App::SimulatedRoom::TableTopCentre);
        input.PointerX = table.x;
        input.PointerY = table.y;
    }
    return recorded;
}

// The game brings its own head camera: the fixture's is dropped.
class DesktopGameTest : public DesktopTest
{
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        scene.reset();
        camera = nullptr;
        // The program's commands read the resources its start-up found.
        Tool::SetUpResources();
    }
};

TEST_F(DesktopGameTest, TheDesktopAndHeadlessBackendsRecordTheSameDrawSubmissions)
{
    backend->SetViewport(ShotWidth, ShotHeight);
    const std::vector<std::string> drawn = RecordFrames(40);
    EXPECT_EQ(backend->PresentedFrames(), 40);
    EXPECT_GT(backend->IssuedDrawCalls(), 8);

    Platform::Graphics::SetBackend(nullptr);
    ResetRendering();
    const std::vector<std::string> recorded = RecordFrames(40);
    ASSERT_EQ(drawn.size(), recorded.size());
    for (std::size_t i = 0; i < drawn.size(); ++i)
    {
        EXPECT_EQ(drawn[i], recorded[i]) << "frame " << i;
    }
}

// The program's own screenshot: the room around, the table's wood where the table is.
TEST_F(DesktopGameTest, TheScreenshotShowsTheTableInTheRoom)
{
    // The window of the run is the program's own.
    Platform::Graphics::SetBackend(nullptr);
    backend.reset();
    window.reset();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("dv-shot-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".png");
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(Tool::Run({"play", "--frames", "12", "--screenshot", file.string()}, out, err), Tool::ExitOk)
        << err.str();
    Picture picture;
    ASSERT_TRUE(ReadPng(file.string(), picture));
    std::filesystem::remove(file);
    ASSERT_EQ(picture.Width, ShotWidth);
    ASSERT_EQ(picture.Height, ShotHeight);

    // Where the table's centre lands, from the same head.
    Platform::Vector3 table;
    {
        ResetRendering();
        App::DesktopGame game(App::ProductKind::V3);
        game.Frame(1.0f / 72.0f, DesktopInput{}, ShotWidth, ShotHeight);
        table = game.HeadCamera().WorldToPixel(App::SimulatedRoom::TableTopCentre);
    }
    ASSERT_GT(table.z, 0.0f);
    const auto wood =
        picture.At(static_cast<int32_t>(table.x), ShotHeight - 1 - static_cast<int32_t>(table.y));
    EXPECT_GT(wood[0], wood[1] + 20) << "the table top is not wood-coloured";
    EXPECT_GT(wood[1], wood[2]);
    // The room behind differs from the table, and the picture is not the clear colour.
    const auto wall = picture.At(ShotWidth / 2, 2);
    EXPECT_GT(std::abs(wall[0] - wood[0]) + std::abs(wall[1] - wood[1]) + std::abs(wall[2] - wood[2]), 40);
    int distinct = 0;
    std::array<int, 3> last{-1, -1, -1};
    for (int32_t x = 0; x < ShotWidth; x += 40)
    {
        const auto p = picture.At(x, ShotHeight / 3);
        distinct += p != last ? 1 : 0;
        last = p;
    }
    EXPECT_GE(distinct, 2);
}

// The screenshot is written as a record is: beside the target and renamed into place, so a disk
// that fills up leaves the old picture whole, and a replaced one keeps its permission bits.
TEST_F(DesktopGameTest, AScreenshotIsWrittenSafelyIntoPlace)
{
    Platform::Graphics::SetBackend(nullptr);
    backend.reset();
    window.reset();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("dv-safe-shot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "shot.png").string();
    std::ofstream(file, std::ios::binary) << "an older picture";
    ASSERT_EQ(0, ::chmod(file.c_str(), 0640));
    const auto names = [&]
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
        {
            found.push_back(entry.path().filename().string());
        }
        return found;
    };
    const auto contents = [&]
    {
        std::ifstream stream(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    };

    std::ostringstream out;
    std::ostringstream err;
    int full = -1;
    {
        const Testing::FileSizeLimit fullDisk(64);
        full = Tool::Run({"play", "--frames", "2", "--screenshot", file}, out, err);
    }
    EXPECT_EQ(Tool::ExitProblems, full);
    EXPECT_EQ(0u, err.str().find("duskvane play: cannot write the screenshot " + file +
                                 ": could not be written in full ("))
        << err.str();
    EXPECT_EQ("an older picture", contents());
    EXPECT_EQ(std::vector<std::string>{"shot.png"}, names());

    std::ostringstream out2;
    std::ostringstream err2;
    ASSERT_EQ(Tool::ExitOk, Tool::Run({"play", "--frames", "2", "--screenshot", file}, out2, err2))
        << err2.str();
    EXPECT_EQ(0u, contents().find("\x89PNG"));
    struct stat info = {};
    ASSERT_EQ(0, ::stat(file.c_str(), &info));
    EXPECT_EQ(0640u, info.st_mode & 0777);
    EXPECT_EQ(std::vector<std::string>{"shot.png"}, names());
    std::filesystem::remove_all(folder);
}

// Without a single shader that compiles the window would show nothing but its clear colour: the
// run says so on one line, after the shaders' own.
TEST_F(DesktopGameTest, AWindowOfOnlyItsClearColourSaysWhyOnce)
{
    Platform::Graphics::SetBackend(nullptr);
    backend.reset();
    window.reset();
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() /
        ("dv-noglsl-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(root);
    std::filesystem::copy(std::string(DUSKVANE_SOURCE_DIR) + "/Resources", root,
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(root / "Shaders" / "GLSL");
    const char* before = std::getenv("DUSKVANE_RESOURCES");
    const std::string kept = before != nullptr ? before : "";
    const std::filesystem::path defaultRoot = Platform::Resources::Default()->Root();
    setenv("DUSKVANE_RESOURCES", root.c_str(), 1);
    Tool::SetUpResources();
    std::ostringstream out;
    std::ostringstream err;
    int status = 0;
    std::vector<std::string> errors;
    {
        const Platform::Log::Capture capture;
        status = Tool::Run({"play", "--frames", "4"}, out, err);
        errors = capture.Texts(Platform::LogLevel::Error);
    }
    if (before != nullptr)
    {
        setenv("DUSKVANE_RESOURCES", kept.c_str(), 1);
    }
    else
    {
        unsetenv("DUSKVANE_RESOURCES");
    }
    Platform::Resources::SetDefaultRoot(defaultRoot);
    std::filesystem::remove_all(root);
    EXPECT_EQ(status, Tool::ExitOk) << err.str();
    const auto blank =
        std::count_if(errors.begin(), errors.end(),
                      [](const std::string& line)
                      { return line.starts_with("[Desktop] the window shows only its clear colour"); });
    EXPECT_EQ(blank, 1);
    ASSERT_FALSE(errors.empty());
    EXPECT_TRUE(errors.front().starts_with("[Render] shader ")) << errors.front();
}

// A placement on the saved table by the pointer hand, as a player would: a flat palm held on
// the table's centre lays the board there.
TEST_F(DesktopGameTest, AFlatPalmHeldOnTheSavedTablePlacesTheBoard)
{
    backend->SetViewport(window->Width(), window->Height());
    App::DesktopGame game(App::ProductKind::V3);
    DesktopInput input;
    const auto frame = [&] { game.Frame(1.0f / 72.0f, input, window->Width(), window->Height()); };
    frame();
    const Platform::Vector3 table = game.HeadCamera().WorldToPixel(App::SimulatedRoom::TableTopCentre);
    input.PointerX = table.x;
    input.PointerY = table.y;
    input.FlatPalm = true;
    const auto placed = [&]
    {
        return game.Game().Placement() != nullptr &&
               game.Game().Placement()->Stage() == Interaction::PlacementStage::Adjust;
    };
    for (int i = 0; i < 72 * 3 && !placed(); ++i)
    {
        input.PrimaryButton = i >= 36;
        frame();
    }
    // Laid on the saved table, waiting for the player's confirmation.
    ASSERT_TRUE(placed()) << "stage " << ToString(game.Game().Session().Stage()) << ", saved tables "
                          << (game.Game().SceneTable() ? game.Game().SceneTable()->Surfaces().size() : 0u)
                          << ", placement "
                          << (game.Game().Placement() ? ToString(game.Game().Placement()->Stage()) : "none");
    input = DesktopInput{};
    for (int i = 0; i < 36; ++i)
    {
        frame();
    }
    EXPECT_GT(backend->IssuedDrawCalls(), 8);
}

// A match drawn in the window: the placement stands in as accepted on a board area of the
// table, then the board presenter's miniatures of both sides are drawn.
TEST_F(DesktopGameTest, AMatchIsDrawnOnTheTable)
{
    backend->SetViewport(window->Width(), window->Height());
    App::DesktopGame game(App::ProductKind::V3,
                          [](App::GameBootstrap& host) {
                              host.Seams().Placement.UpdatePlacement = [&host] { AcceptBoardOnTable(host); };
                          });
    DesktopInput input;
    for (int i = 0; i < 72 * 4 && game.Game().Session().Stage() != SessionStage::Match; ++i)
    {
        game.Frame(1.0f / 72.0f, input, window->Width(), window->Height());
    }
    ASSERT_EQ(game.Game().Session().Stage(), SessionStage::Match);
    for (int i = 0; i < 72; ++i)
    {
        game.Frame(1.0f / 72.0f, input, window->Width(), window->Height());
    }
    ASSERT_NE(game.Game().Presenter(), nullptr);
    // Both sides' miniatures are among the draws (the opponent's once the view is over its
    // Core), and every draw of the frame reached the GPU (no shader of theirs failed).
    const auto count = [](std::string_view suffix)
    {
        int n = 0;
        for (const Platform::DrawSubmission& draw : Platform::Graphics::LastFrame().Submissions())
        {
            n += draw.Mesh && draw.Mesh->Name().ends_with(suffix) ? 1 : 0;
        }
        return n;
    };
    EXPECT_GT(count(".Player"), 0);
    EXPECT_EQ(backend->IssuedDrawCalls(), Platform::Graphics::LastFrame().Count());
    ASSERT_TRUE(JumpViewToCore(game.Game(), Side::Opponent));
    for (int i = 0; i < 12; ++i)
    {
        game.Frame(1.0f / 72.0f, input, window->Width(), window->Height());
    }
    EXPECT_GT(count(".Opponent"), 0);
    EXPECT_EQ(backend->IssuedDrawCalls(), Platform::Graphics::LastFrame().Count());
}

// The headset's keys and the pointer, without a window.
TEST(DesktopGameInput, KeysDriveTheHeadsetAndThePointerDrivesTheRightHand)
{
    Platform::Graphics::Reset();
    App::DesktopGame game(App::ProductKind::V3);
    DesktopInput input;
    game.Frame(1.0f / 72.0f, input, ShotWidth, ShotHeight);
    ASSERT_TRUE(game.Headset().IsMounted());
    ASSERT_TRUE(game.Headset().HasFocus());

    input.ToggleMount = true;
    input.ToggleFocus = true;
    game.Frame(1.0f / 72.0f, input, ShotWidth, ShotHeight);
    EXPECT_FALSE(game.Headset().IsMounted());
    EXPECT_FALSE(game.Headset().HasFocus());
    game.Frame(1.0f / 72.0f, input, ShotWidth, ShotHeight);
    EXPECT_TRUE(game.Headset().IsMounted());
    EXPECT_TRUE(game.Headset().HasFocus());
    input.ToggleMount = false;
    input.ToggleFocus = false;

    // Looking and walking move the head; recentring brings it back.
    const Platform::Vector3 start = game.HeadCamera().Node().Position();
    input.Forward = true;
    input.LookDeltaX = 100.0f;
    game.Frame(0.5f, input, ShotWidth, ShotHeight);
    // Half a second from rest, the pace easing in: several centimetres.
    EXPECT_GT(Platform::Vector3::Distance(game.HeadCamera().Node().Position(), start), 0.05f);
    input = DesktopInput{};
    input.Recenter = true;
    game.Frame(1.0f / 72.0f, input, ShotWidth, ShotHeight);
    EXPECT_LT(Platform::Vector3::Distance(game.HeadCamera().Node().Position(), start), 1e-5f);
}

} // namespace
} // namespace Duskvane::Tests
