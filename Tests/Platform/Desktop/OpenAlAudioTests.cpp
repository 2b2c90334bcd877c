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
    std::vector<int16_t> samples(800);
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        samples[i] = static_cast<int16_t>((i % 20 < 10) ? 2000 : -2000);
    }
    return std::make_shared<const AudioClip>("beep", 1, 8000, std::move(samples));
}

TEST(OpenAlAudioTest, WithoutADeviceItLogsOnceAndStaysSilent)
{
    Scene scene;
    AudioSource* source = scene.CreateNode("Speaker")->AddComponent<AudioSource>();
    source->SetClip(Beep());
    source->SetLoop(true);

    Log::Capture capture;
    OpenAlAudio audio("Duskvane: no such output device");
    EXPECT_FALSE(audio.IsAudible());
    source->Play();
    for (int frame = 0; frame < 3; ++frame)
    {
        scene.RunFrame(0.1f);
        audio.Update(&source->Node());
    }
    EXPECT_EQ(0u, audio.VoiceCount());
    EXPECT_TRUE(source->IsPlaying()); // the source keeps its own clock
    const std::vector<LogLine> lines = capture.Lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(LogLevel::Warning, lines[0].Level);
    EXPECT_EQ("[Audio] no audio device (the device cannot be opened): audio is silent", lines[0].Text);
}

// On the default device, when there is one, a playing source gets a voice that goes with it.
TEST(OpenAlAudioTest, OnTheDefaultDeviceAVoiceFollowsItsSource)
{
    Log::Capture capture;
    Scene scene;
    OpenAlAudio audio;
    if (!audio.IsAudible())
    {
        EXPECT_EQ(1u, capture.Lines().size());
        GTEST_SKIP() << "no audio device on this machine";
    }
    SceneNode* head = scene.CreateNode("Head");
    SceneNode* speaker = scene.CreateNode("Speaker");
    speaker->SetPosition({1.0f, 0.0f, 2.0f});
    AudioSource* source = speaker->AddComponent<AudioSource>();
    source->SetClip(Beep());
    source->SetSpatialBlend(1.0f);
    source->SetVolume(0.0f);
    source->Play();
    audio.Update(head);
    EXPECT_EQ(1u, audio.VoiceCount());
    scene.Destroy(speaker);
    audio.Update(head);
    EXPECT_EQ(0u, audio.VoiceCount());
    EXPECT_TRUE(capture.Lines().empty());
}

} // namespace
} // namespace Duskvane::Platform
