#pragma once
// What the game-host tests share: a resource root of their own (the packed scenarios, some
// changed or left out), a run of the headless game with the placement seam standing in for the
// table placement, and the usual hand scripts.

#include "App/GameBootstrap.h"
#include "App/HandScript.h"
#include "App/HeadlessGame.h"
#include "App/ProductSwitch.h"
#include "Interaction/Calibration/CalibrationResult.h"
#include "Interaction/Calibration/TablePlacementDraft.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Scene/Application.h"
#include "Platform/Services/Preferences.h"
#include "Platform/Services/Resources.h"
#include "UI/BezelMesh.h"
#include "UI/UiMaterials.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace Duskvane::Tests
{

inline std::filesystem::path RepositoryResourceRoot()
{
    return std::filesystem::path(DUSKVANE_SOURCE_DIR) / "Resources";
}

inline std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

inline void WriteWholeFile(const std::filesystem::path& path, std::string_view text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A temporary resource root holding copies of the packed scenarios; removed with the object.
class ResourceFixture
{
public:
    ResourceFixture()
    {
        static int counter = 0;
        _root = std::filesystem::temp_directory_path() /
                ("duskvane-app-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root / "Scenarios");
        for (const auto& entry : std::filesystem::directory_iterator(RepositoryResourceRoot() / "Scenarios"))
        {
            std::filesystem::copy_file(entry.path(), _root / "Scenarios" / entry.path().filename());
        }
    }
    ~ResourceFixture() { std::filesystem::remove_all(_root); }
    ResourceFixture(const ResourceFixture&) = delete;
    ResourceFixture& operator=(const ResourceFixture&) = delete;

    const std::filesystem::path& Root() const noexcept { return _root; }
    std::shared_ptr<const Platform::Resources> Resources() const
    {
        return std::make_shared<Platform::Resources>(_root);
    }
    std::filesystem::path ScenarioFile(std::string_view id) const
    {
        return _root / "Scenarios" / (std::string(id) + ".json");
    }
    std::string Scenario(std::string_view id) const { return ReadWholeFile(ScenarioFile(id)); }
    void WriteScenario(std::string_view id, std::string_view text) const
    {
        WriteWholeFile(ScenarioFile(id), text);
    }
    void RemoveScenario(std::string_view id) const { std::filesystem::remove(ScenarioFile(id)); }
    // Replaces the scenario's "timeout_ticks" value.
    void SetTimeout(std::string_view id, int ticks) const
    {
        std::string text = Scenario(id);
        const std::size_t key = text.find("\"timeout_ticks\"");
        const std::size_t start = text.find_first_of("0123456789", key);
        const std::size_t end = text.find_first_not_of("0123456789", start);
        text.replace(start, end - start, std::to_string(ticks));
        WriteScenario(id, text);
    }
    void Write(std::string_view relative, std::string_view text) const
    {
        WriteWholeFile(_root / relative, text);
    }

private:
    std::filesystem::path _root;
};

// Both hands in view from the first frame to the end of any test.
inline const App::HandScript& BothHandsScript()
{
    static const App::HandScript script = App::HandScript::Parse("duskvane-hands 1\n"
                                                                 "0 right tracked tip 0.10 0.85 0.40\n"
                                                                 "0 left tracked tip -0.10 0.85 0.40\n");
    return script;
}

// A clear area of width x depth metres, 0.75 m up and 0.4 m in front of the head, solved into a
// calibration as the four-corner placement would.
inline Interaction::CalibrationResult SolvedTable(double width, double depth)
{
    Interaction::TablePlacementDraft draft;
    EXPECT_TRUE(draft.BeginManual(Interaction::Vec3d(1, 0, 0), Interaction::Vec3d(0, 0, 1)));
    EXPECT_TRUE(draft.AddSurfaceCorner({-width / 2, 0.75, 0.4}));
    EXPECT_TRUE(draft.AddSurfaceCorner({width / 2, 0.75, 0.4}));
    EXPECT_TRUE(draft.AddSurfaceCorner({-width / 2, 0.75, 0.4 + depth}));
    EXPECT_TRUE(draft.AddSurfaceCorner({width / 2, 0.75, 0.4 + depth}));
    std::shared_ptr<Interaction::CalibrationResult> result;
    Interaction::CalibrationTuning tuning;
    tuning.V3ScreenSizes = true;
    tuning.AllowCompactV3 = true;
    EXPECT_TRUE(draft.TryBuild(&tuning, Interaction::Handedness::Right, 0.009, result)) << draft.Error();
    return result != nullptr ? *result : Interaction::CalibrationResult{};
}

// How a test game is set up before its first frame.
struct GameOptions
{
    App::ProductKind Product = App::ProductKind::V3;
    const App::HandScript* Script = &BothHandsScript();
    std::shared_ptr<const Platform::Resources> Resources;
    // Skips the tutorial, so that the calibration leads straight to the match.
    bool TutorialDone = false;
    // The placement seam accepts at once (else the game waits in Calibrating).
    bool AcceptCalibration = true;
    Duskvane::Difficulty Difficulty = Duskvane::Difficulty::Novice;
    bool DebugBuild = false;
};

// The game host with its seams filled as a test needs them; owns a preference store of its own.
class TestGame
{
public:
    explicit TestGame(const GameOptions& options = {})
        : _preferences((UseRepositoryResources(), std::filesystem::path())),
          _game(options.Product, options.Script,
                [this, options](App::GameBootstrap& game)
                {
                    game.preferences = &_preferences;
                    game.resources = options.Resources != nullptr
                                         ? options.Resources
                                         : std::make_shared<Platform::Resources>(RepositoryResourceRoot());
                    game.difficulty = options.Difficulty;
                    Platform::Application::SetDebugBuild(options.DebugBuild);
                    if (options.AcceptCalibration)
                    {
                        game.Seams().Placement.UpdatePlacement = [&game, done = options.TutorialDone]
                        {
                            if (done)
                            {
                                game.Session().MarkTutorialDone();
                            }
                            game.Session().Signal(SessionSignal::CalibrationAccepted);
                        };
                        game.Seams().Placement.UpdateCalibration =
                            [&game, done = options.TutorialDone](const Interaction::HandSample&,
                                                                 const Interaction::HandSample&)
                        {
                            if (done)
                            {
                                game.Session().MarkTutorialDone();
                            }
                            game.Session().Signal(SessionSignal::CalibrationAccepted);
                        };
                    }
                })
    {
    }

    App::HeadlessGame& Host() noexcept { return _game; }
    App::GameBootstrap& Game() noexcept { return _game.Game(); }
    SessionStage Stage() noexcept { return Game().Session().Stage(); }
    void Frame(float delta = App::HeadlessGame::FrameSeconds) { _game.Frame(delta); }
    void RunFor(double seconds) { _game.RunFor(seconds); }
    // Frames until the stage is reached or `seconds` passed; true when reached.
    bool RunUntil(SessionStage stage, double seconds)
    {
        const double until = _game.Now() + seconds;
        while (Stage() != stage && _game.Now() < until)
        {
            Frame();
        }
        return Stage() == stage;
    }
    Platform::Preferences& Preferences() noexcept { return _preferences; }

private:
    // The program's packed resources are the default ones, as in the game: the UI kit's shaders
    // and authored pieces are read from there, afresh for each game.
    static void UseRepositoryResources()
    {
        Platform::Resources::SetDefaultRoot(RepositoryResourceRoot());
        Platform::ShaderLibrary::Reset();
        UI::UiMaterials::Reset();
        UI::BezelMesh::ForgetPieces();
    }

    Platform::Preferences _preferences;
    App::HeadlessGame _game;
};

} // namespace Duskvane::Tests
