// The game as heard: a scripted headless run mixed by OpenAL Soft into the test program's wave
// file, and the samples measured.

#include "../../Platform/Desktop/WaveOutput.h"
#include "../AppTestSupport.h"

#include "Audio/AudioCuePlayer.h"
#include "Interaction/Command/CommandInterpreter.h"
#include "Interaction/Command/InteractionFeedback.h"
#include "Platform/Desktop/OpenAlAudio.h"
#include "Platform/Scene/Time.h"
#include "View/ViewTarget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace Duskvane::Tests
{
namespace
{

using Clock = std::chrono::steady_clock;
using Platform::Testing::WaveOutput;
using Platform::Testing::WaveRecording;

TEST(DesktopAudio, ARecordedRunIsSilentUntilItsFirstSoundAndHeardWhileCuesAndTheAmbiencePlay)
{
    GameOptions options;
    options.AcceptCalibration = false;
    TestGame game(options);
    App::GameBootstrap& host = game.Game();

    double placedAt = -1.0;
    double cueAt = -1.0;
    {
        auto audio = std::make_unique<Platform::OpenAlAudio>();
        ASSERT_TRUE(audio->IsAudible()) << "the wave-file output is configured for the test program";
        const Clock::time_point opened = Clock::now();
        const auto wall = [&opened] { return std::chrono::duration<double>(Clock::now() - opened).count(); };
        // Frames at the display rate, paced by the wall clock, since the device mixes in real time.
        const auto frame = [&]
        {
            const double due = game.Host().Now() + App::HeadlessGame::FrameSeconds;
            while (wall() < due)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            game.Frame();
            audio->Update(host.Head());
        };
        const auto runUntil = [&](double t)
        {
            while (wall() < t)
            {
                frame();
            }
        };

        // A second of the game waiting for its table: nothing sounds.
        runUntil(1.0);
        ASSERT_EQ(SessionStage::Calibrating, game.Stage());
        ASSERT_EQ(38, host.CuePlayer()->CueCount());
        host.Session().MarkTutorialDone();
        host.ApplyCalibration(SolvedTable(1.0, 0.6));
        placedAt = wall(); // the ambience fades in from here
        runUntil(placedAt + 1.0);
        ASSERT_EQ(SessionStage::Match, game.Stage());

        // A confirmation, then the view rises.
        host.PlayUi("ui_confirm");
        audio->Update(host.Head());
        cueAt = wall();
        runUntil(cueAt + 0.5);
        Interaction::InteractionFeedback holo;
        holo.Kind = Interaction::FeedbackKind::ViewRequested;
        holo.Value = static_cast<int32_t>(View::ViewTarget::Holo);
        host.HandleFeedback(holo, Platform::Time::UnscaledTimeAsDouble());
        runUntil(cueAt + 1.5);
    } // closing the device finishes the file

    const WaveRecording heard = WaveOutput::Read();
    ASSERT_EQ(2, heard.Channels);
    ASSERT_EQ(WaveOutput::Frequency, heard.Frequency);
    ASSERT_GT(static_cast<double>(heard.Frames()) / heard.Frequency, cueAt + 1.0)
        << "the whole run was written";

    // Silent before the first sound (the placement's ambience), within the device's mixing step.
    EXPECT_LE(heard.PeakBetween(0.0, placedAt - 0.1), 4);
    // The sea bed alone while it fades in, then louder with the confirmation on top.
    const double bed = heard.RmsBetween(placedAt + 0.6, placedAt + 0.95);
    EXPECT_GT(bed, 0.001) << "the ambience is heard";
    const double cue = heard.RmsBetween(cueAt + 0.02, cueAt + 0.15);
    EXPECT_GT(cue, 2.0 * bed) << "the cue is heard over the ambience";
    EXPECT_GT(heard.RmsBetween(cueAt + 0.55, cueAt + 1.2), bed) << "the view's rise and the fuller sea";
}

} // namespace
} // namespace Duskvane::Tests
