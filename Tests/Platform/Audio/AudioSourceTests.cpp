/*
 * Checks how an AudioSource keeps its playing state and settings as scene frames go by; no sound
 * is examined. The fixture puts a source with a one-second clip on a node, and the tests call
 * Play, run frames of a chosen length and read IsPlaying and PlayTime. The position grows by frame
 * time multiplied by pitch, then stops or wraps at the clip's end.
 */
#include "Contracts/Errors.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

// A one-second mono clip at 100 Hz.
std::shared_ptr<const AudioClip> OneSecond()
{
    return std::make_shared<const AudioClip>("tone", 1, 100, std::vector<int16_t>(100, 0));
}

class AudioSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Time::Reset();
        source = scene.CreateNode("Speaker")->AddComponent<AudioSource>();
        source->SetClip(OneSecond());
    }
    void TearDown() override { Time::Reset(); }

    void Frames(int count, float delta)
    {
        for (int i = 0; i < count; ++i)
        {
            scene.RunFrame(delta);
        }
    }

    Scene scene;
    // The component belongs to its node in the scene, so the fixture does not delete it.
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, PlaysThroughOnceAndStopsAtTheEnd)
{
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    Frames(3, 0.25f);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(0.75, source->PlayTime(), 1e-6);
    // 0.25 is exact in binary, so the fourth frame lands on 1.0 without rounding, and reaching the
    // length already counts as the end.
    Frames(1, 0.25f);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(0.0, source->PlayTime());
}

TEST_F(AudioSourceTest, PitchScalesTimeAndALoopWraps)
{
    source->SetLoop(true);
    source->SetPitch(2.0f);
    source->Play();
    Frames(3, 0.25f); // 1.5 s of clip at double speed
    EXPECT_TRUE(source->IsPlaying());
    // 1.5 s wraps at the one-second length to 0.5.
    EXPECT_NEAR(0.5, source->PlayTime(), 1e-6);

    source->SetPitch(0.0f); // held
    Frames(2, 0.25f);
    EXPECT_NEAR(0.5, source->PlayTime(), 1e-6);
}

TEST_F(AudioSourceTest, PlayRestartsStopAndDisableEndIt)
{
    source->Play();
    Frames(1, 0.5f);
    // IsPlaying is true both before and after a restart, so the count is what tells the two plays
    // apart.
    const uint64_t first = source->PlayCount();
    source->Play();
    EXPECT_EQ(0.0, source->PlayTime());
    EXPECT_EQ(first + 1, source->PlayCount());

    source->Stop();
    EXPECT_FALSE(source->IsPlaying());

    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying());
    source->Play(); // not while disabled
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, NothingPlaysWithoutAClipAndAClipChangeStops)
{
    source->Play();
    // A new clip object ends playback even when its content is the same.
    source->SetClip(OneSecond());
    EXPECT_FALSE(source->IsPlaying());

    source->SetClip(nullptr);
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    // A clip without frames has no length to play, so Play leaves the source stopped.
    source->SetClip(std::make_shared<const AudioClip>("empty", 1, 100, std::vector<int16_t>{}));
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    Frames(1, 0.1f);
}

TEST_F(AudioSourceTest, SettingsClampAndRefuseNonFiniteValues)
{
    source->SetVolume(1.5f);
    EXPECT_EQ(1.0f, source->Volume());
    source->SetVolume(-1.0f);
    EXPECT_EQ(0.0f, source->Volume());
    source->SetPitch(10.0f);
    EXPECT_EQ(AudioSource::MaxPitch, source->Pitch());
    source->SetPriority(1000);
    EXPECT_EQ(AudioSource::MaxPriority, source->Priority());
    source->SetSpatialBlend(2.0f);
    EXPECT_EQ(1.0f, source->SpatialBlend());
    source->SetSpread(400.0f);
    EXPECT_EQ(AudioSource::MaxSpread, source->Spread());
    source->SetMaxDistance(5.0f);
    // The minimum pushes the maximum up from 5 to 8, and the later request for 2 is raised to 8,
    // so the range can't turn inside out.
    source->SetMinDistance(8.0f); // the maximum follows
    EXPECT_EQ(8.0f, source->MaxDistance());
    source->SetMaxDistance(2.0f); // never below the minimum
    EXPECT_EQ(8.0f, source->MaxDistance());

    // NaN compares false with everything, so clamping can't place it; such values throw instead,
    // and infinity does too.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(source->SetVolume(nan), ArgumentOutOfRangeError);
    EXPECT_THROW(source->SetPitch(std::numeric_limits<float>::infinity()), ArgumentOutOfRangeError);
    EXPECT_THROW(source->SetMinDistance(nan), ArgumentOutOfRangeError);
    EXPECT_THROW(source->SetDopplerLevel(nan), ArgumentOutOfRangeError);
    // Still the 0 left by the clamped -1: a refused value changes nothing.
    EXPECT_EQ(0.0f, source->Volume());
}

TEST_F(AudioSourceTest, LiveSourcesAreListedUntilDestroyed)
{
    // Compares addresses and does not read through s, so it can be asked about a source that has
    // been destroyed. Looking for one address instead of a count keeps other live sources from
    // mattering.
    const auto listed = [](const AudioSource* s) {
        const auto all = AudioSource::All();
        return std::find(all.begin(), all.end(), s) != all.end();
    };
    AudioSource* second = scene.CreateNode("Other")->AddComponent<AudioSource>();
    EXPECT_TRUE(listed(source));
    EXPECT_TRUE(listed(second));
    EXPECT_NE(source->Serial(), second->Serial());
    scene.Destroy(&second->Node());
    Frames(1, 0.1f);
    EXPECT_FALSE(listed(second));
    EXPECT_TRUE(listed(source));
}

} // namespace
} // namespace Duskvane::Platform
