// The game heard headless: the audio sources it plays, recorded frame by frame over a whole
// harbour-delta match.

#include "AppTestSupport.h"

#include "Audio/AmbiencePlayer.h"
#include "Audio/AudioCuePlayer.h"
#include "Interaction/Command/CommandInterpreter.h"
#include "Interaction/Command/InteractionFeedback.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Scene/Time.h"
#include "View/ViewTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Interaction::RailButtonId;
using Platform::AudioSource;

// Every start of every audio source, seen after each frame.
class SourceRecorder
{
public:
    struct Start
    {
        double Time;
        std::string Clip;
    };

    void Observe(double now)
    {
        for (const AudioSource* source : AudioSource::All())
        {
            uint64_t& seen = _playCounts[source->Serial()];
            if (source->PlayCount() > seen && source->Clip() != nullptr)
            {
                Starts.push_back({now, source->Clip()->Name()});
            }
            seen = source->PlayCount();
        }
    }
    bool Heard(std::string_view clip) const
    {
        return std::any_of(Starts.begin(), Starts.end(), [clip](const Start& s) { return s.Clip == clip; });
    }
    double FirstTime(std::string_view clip) const
    {
        for (const Start& s : Starts)
        {
            if (s.Clip == clip)
            {
                return s.Time;
            }
        }
        return -1.0;
    }

    std::vector<Start> Starts;

private:
    std::map<uint64_t, uint64_t> _playCounts;
};

// The packed scenarios with a short harbour-delta, and the packed sounds.
class AudioResources : public ResourceFixture
{
public:
    explicit AudioResources(int32_t timeoutTicks)
    {
        SetTimeout("harbour-delta", timeoutTicks);
        for (const char* folder : {"Sfx", "Ambience"})
        {
            std::filesystem::copy(RepositoryResourceRoot() / folder, Root() / folder);
        }
    }
};

TEST(GameAudio, AWholeHarbourDeltaMatchSoundsItsTapsItsModeChangesAndAnAmbienceFollowingTheView)
{
    // The relay opens at 2 minutes; the match times out a little later.
    const AudioResources resources(20 * 125);
    GameOptions options;
    options.Resources = resources.Resources();
    options.AcceptCalibration = false;
    TestGame game(options);
    App::GameBootstrap& host = game.Game();
    SourceRecorder recorder;
    const auto frame = [&](float delta = App::HeadlessGame::FrameSeconds)
    {
        game.Frame(delta);
        recorder.Observe(game.Host().Now());
    };
    while (game.Stage() != SessionStage::Calibrating && game.Host().Now() < 2.0)
    {
        frame();
    }
    ASSERT_EQ(SessionStage::Calibrating, game.Stage());
    ASSERT_NE(nullptr, host.CuePlayer());
    ASSERT_NE(nullptr, host.Ambience());
    EXPECT_EQ(38, host.CuePlayer()->CueCount());
    EXPECT_TRUE(recorder.Starts.empty()) << "silent before the table: " << recorder.Starts.front().Clip;

    host.Session().MarkTutorialDone();
    host.ApplyCalibration(SolvedTable(1.0, 0.6));
    const double placed = game.Host().Now();
    while ((game.Stage() != SessionStage::Match || host.Sim() == nullptr) && game.Host().Now() < placed + 2.0)
    {
        frame();
    }
    ASSERT_EQ(SessionStage::Match, game.Stage());

    // The player's script: a rail tap, up to HOLO, into DIVE, back down to SCREEN.
    const AudioSource* sea = host.Ambience()->SeaSource();
    const AudioSource* wide = host.Ambience()->WideSource();
    ASSERT_NE(nullptr, sea);
    ASSERT_NE(nullptr, wide);
    // What a view key of the rail asks for.
    const auto view = [&](View::ViewTarget target)
    {
        Interaction::InteractionFeedback request;
        request.Kind = Interaction::FeedbackKind::ViewRequested;
        request.Value = static_cast<int32_t>(target);
        host.HandleFeedback(request, Platform::Time::UnscaledTimeAsDouble());
    };
    struct Level
    {
        double Time;
        float Sea;
        bool SeaPlaying;
        float Wide;
        bool WidePlaying;
    };
    std::vector<Level> levels;
    const double start = game.Host().Now();
    bool tapped = false;
    bool raised = false;
    bool dived = false;
    bool flattened = false;
    while (game.Stage() == SessionStage::Match && game.Host().Now() < start + 200.0)
    {
        const double t = game.Host().Now() - start;
        if (!tapped && t > 2.0)
        {
            // A deck key pressed and let go, as the interpreter reports a touch on it.
            host.Interpreter()->PressedDeckKey = Interaction::DeckKey::TabArmy;
            host.SyncDeckPressed();
            host.Interpreter()->PressedDeckKey = Interaction::DeckKey::None;
            host.SyncDeckPressed();
            tapped = true;
        }
        if (!raised && t > 3.0)
        {
            view(View::ViewTarget::Holo);
            raised = true;
        }
        if (!dived && t > 8.0)
        {
            view(View::ViewTarget::Dive);
            dived = true;
        }
        if (!flattened && t > 14.0)
        {
            view(View::ViewTarget::Screen);
            flattened = true;
        }
        // The scripted part at the display rate, the rest of the match a tick per frame.
        frame(t < 25.0 ? App::HeadlessGame::FrameSeconds : 0.05f);
        levels.push_back(
            {game.Host().Now() - start, sea->Volume(), sea->IsPlaying(), wide->Volume(), wide->IsPlaying()});
    }
    EXPECT_NE(SessionStage::Match, game.Stage()) << "the match ran to its end";

    // The interface and the view were heard, in the order they happened.
    EXPECT_TRUE(recorder.Heard("ui_tap"));
    EXPECT_TRUE(recorder.Heard("mode_raise"));
    EXPECT_TRUE(recorder.Heard("mode_flatten"));
    EXPECT_GT(recorder.FirstTime("ui_tap"), placed);
    EXPECT_LT(recorder.FirstTime("mode_raise"), recorder.FirstTime("mode_flatten"));
    EXPECT_TRUE(recorder.Heard("sea_loop"));

    // The ambience: the sea murmurs in SCREEN, is full in HOLO, gives way to the wide bed in
    // DIVE, and murmurs again back in SCREEN.
    const auto at = [&levels](double t)
    { return *std::find_if(levels.begin(), levels.end(), [t](const Level& l) { return l.Time >= t; }); };
    EXPECT_NEAR(0.45f * 0.35f, at(2.5).Sea, 1e-4f);
    EXPECT_FALSE(at(2.5).WidePlaying);
    EXPECT_NEAR(0.45f, at(7.5).Sea, 1e-4f);
    EXPECT_FALSE(at(7.5).WidePlaying);
    EXPECT_FALSE(at(13.5).SeaPlaying) << "fully dived";
    EXPECT_NEAR(0.55f, at(13.5).Wide, 1e-4f);
    EXPECT_NEAR(0.45f * 0.35f, at(22.0).Sea, 1e-4f);
    EXPECT_FALSE(at(22.0).WidePlaying);
}

} // namespace
} // namespace Duskvane::Tests
