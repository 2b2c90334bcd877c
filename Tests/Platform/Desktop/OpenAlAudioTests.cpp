/*
 * Checks how the OpenAL output gives playing AudioSource components their device voices. Each test
 * builds a scene, puts the Beep clip on a source, calls Play and then Update with a listener node.
 * Voice counts and voice states are read after an Update, because that call is what carries a
 * source's changes to the device. The first test names a device that cannot be opened, while the
 * other two use the default one.
 */
#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Desktop/OpenAlAudio.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

std::shared_ptr<const AudioClip> Beep()
{
    // 800 mono samples at 8000 Hz last 0.1 s.
    std::vector<int16_t> samples(800);
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        // Ten samples up and ten down make a period of 20, so the square wave sounds at 8000 / 20
        // = 400 Hz.
        samples[i] = static_cast<int16_t>((i % 20 < 10) ? 2000 : -2000);
    }
    return std::make_shared<const AudioClip>("beep", 1, 8000, std::move(samples));
}

TEST(OpenAlAudioTest, WithoutADeviceItLogsOnceAndStaysSilent)
{
    Scene scene;
    AudioSource* source = scene.CreateNode("Speaker")->AddComponent<AudioSource>();
    source->SetClip(Beep());
    // The three frames below run 0.3 s against a clip of 0.1 s, so looping keeps the source from
    // reaching its end before IsPlaying is checked.
    source->SetLoop(true);

    // The capture has to exist before the audio object, whose constructor may already log.
    Log::Capture capture;
    OpenAlAudio audio("Duskvane: no such output device");
    EXPECT_FALSE(audio.IsAudible());
    source->Play();
    // Several updates show that the warning is not repeated per frame.
    for (int frame = 0; frame < 3; ++frame)
    {
        scene.RunFrame(0.1f);
        audio.Update(&source->Node());
    }
    EXPECT_EQ(0u, audio.VoiceCount());
    EXPECT_TRUE(source->IsPlaying()); // the source keeps its own clock
    const std::vector<LogLine> lines = capture.Lines();
    // An assertion, because lines[0] below needs an element to read.
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(LogLevel::Warning, lines[0].Level);
    EXPECT_EQ("[Audio] no audio device (the device cannot be opened): audio is silent", lines[0].Text);
}

// On the default device (the test program's wave-file writer) a playing source gets a voice
// that carries its settings and goes with it.
TEST(OpenAlAudioTest, OnTheDefaultDeviceAVoiceFollowsItsSource)
{
    Log::Capture capture;
    Scene scene;
    OpenAlAudio audio;
    if (!audio.IsAudible())
    {
        // Even when the test is skipped, the missing device must have been reported exactly once.
        EXPECT_EQ(1u, capture.Lines().size());
        GTEST_SKIP() << "no audio device on this machine";
    }
    SceneNode* head = scene.CreateNode("Head");
    SceneNode* speaker = scene.CreateNode("Speaker");
    speaker->SetPosition({1.0f, 0.0f, 2.0f});
    AudioSource* source = speaker->AddComponent<AudioSource>();
    source->SetClip(Beep());
    source->SetSpatialBlend(1.0f);
    // Zero volume keeps the test silent, yet the source must still count as a voice.
    source->SetVolume(0.0f);
    source->Play();
    audio.Update(head);
    EXPECT_EQ(1u, audio.VoiceCount());
    // Destroying the node takes the source with it, so from here on only the voice count is asked
    // for and the source pointer is left alone.
    scene.Destroy(speaker);
    audio.Update(head);
    EXPECT_EQ(0u, audio.VoiceCount());
    EXPECT_TRUE(capture.Lines().empty());
}

// Every setting of a source that OpenAL has a counterpart for reaches the device, and follows
// later changes.
TEST(OpenAlAudioTest, TheDeviceVoiceCarriesTheSourcesSettings)
{
    Scene scene;
    OpenAlAudio audio;
    ASSERT_TRUE(audio.IsAudible()) << "the wave-file output is configured for the test program";
    SceneNode* head = scene.CreateNode("Head");
    SceneNode* speaker = scene.CreateNode("Speaker");
    speaker->SetPosition({1.0f, 0.5f, 2.0f});
    AudioSource* source = speaker->AddComponent<AudioSource>();
    source->SetClip(Beep());
    source->SetVolume(0.4f);
    source->SetPitch(1.25f);
    source->SetLoop(true);
    // A partial blend still places the voice in the world: Relative stays false and the position
    // is that of the speaker node.
    source->SetSpatialBlend(0.6f);
    source->SetRolloff(AudioRolloff::Linear);
    source->SetMinDistance(0.6f);
    source->SetMaxDistance(6.0f);
    source->Play();
    audio.Update(head);

    OpenAlAudio::VoiceState state;
    // The state is worth comparing only if a voice was found for the source, hence the assertion.
    ASSERT_TRUE(audio.TryReadVoice(*source, state));
    EXPECT_TRUE(state.Playing);
    EXPECT_TRUE(state.Looping);
    EXPECT_FALSE(state.Relative);
    EXPECT_FLOAT_EQ(0.4f, state.Gain);
    EXPECT_FLOAT_EQ(1.25f, state.Pitch);
    EXPECT_FLOAT_EQ(0.6f, state.ReferenceDistance);
    EXPECT_FLOAT_EQ(6.0f, state.MaxDistance);
    EXPECT_EQ("linear", state.DistanceModel);
    EXPECT_FLOAT_EQ(1.0f, state.Position.x);
    EXPECT_FLOAT_EQ(0.5f, state.Position.y);
    EXPECT_FLOAT_EQ(2.0f, state.Position.z);

    // Flat, logarithmic, quieter, one-shot: the voice follows on the next update.
    source->SetSpatialBlend(0.0f);
    source->SetRolloff(AudioRolloff::Logarithmic);
    source->SetVolume(0.1f);
    source->SetLoop(false);
    source->SetMinDistance(3.0f);
    source->SetMaxDistance(60.0f);
    audio.Update(head);
    ASSERT_TRUE(audio.TryReadVoice(*source, state));
    EXPECT_TRUE(state.Relative) << "a flat source plays at the listener";
    // The speaker still stands at x = 1, so the zero shows that the node's position is no longer
    // used.
    EXPECT_FLOAT_EQ(0.0f, state.Position.x);
    EXPECT_FLOAT_EQ(0.1f, state.Gain);
    EXPECT_FALSE(state.Looping);
    EXPECT_EQ("inverse", state.DistanceModel);
    EXPECT_FLOAT_EQ(1.0f, state.RolloffFactor);
    EXPECT_FLOAT_EQ(3.0f, state.ReferenceDistance);
    EXPECT_FLOAT_EQ(60.0f, state.MaxDistance);

    source->Stop();
    audio.Update(head);
    // Stopping does not drop the voice in this update; it can still be read and merely reports
    // that it is not playing.
    ASSERT_TRUE(audio.TryReadVoice(*source, state));
    EXPECT_FALSE(state.Playing);
}

} // namespace
} // namespace Duskvane::Platform
