/*
 * Checks the player that blends two looping ambience beds, sea and wide, by a view value and fades
 * them in and out. The fixture writes short loops into a temporary resource root, puts the player
 * on a scene node and initialises it. Tests then set the view and the active flag, run frames to
 * let time pass, and read volume and playing state from the two sources. The clock and the playing
 * flag are global, so the fixture sets them up for each test.
 */
#include "Audio/AmbiencePlayer.h"
#include "AudioTestSupport.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Duskvane::Audio
{
namespace
{

using Platform::AudioSource;
using Testing::MakeClip;

class AmbiencePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Time::Reset();
        Platform::Application::SetPlaying(true);
    }
    // The playing flag outlives the fixture, so it is cleared for whatever test runs next.
    void TearDown() override { Platform::Application::SetPlaying(false); }

    // An ambience player over a resource root holding the named loops.
    AmbiencePlayer* Make(const std::vector<std::string>& loops)
    {
        for (const std::string& loop : loops)
        {
            _root.Add("Ambience", *MakeClip(loop, 2.0));
        }
        auto* ambience = _scene.CreateNode("Ambience")->AddComponent<AmbiencePlayer>();
        // The resources must be in place before Initialize, which looks up the loops and warns of
        // missing ones.
        ambience->resources = std::make_shared<const Platform::Resources>(_root.Root());
        ambience->Initialize();
        return ambience;
    }
    void RunFor(double seconds, float step = 0.05f)
    {
        // The small margin keeps rounding in the summed time from adding a frame: 0.6 s at the
        // default step runs 12 frames.
        for (double t = 0.0; t < seconds - 1e-6; t += step)
        {
            _scene.RunFrame(step);
        }
    }

private:
    // Declared before the scene, so it is destroyed after it and outlasts the players that were
    // given its root.
    Testing::TempResources _root{"ambience"};
    Platform::Scene _scene;
};

TEST_F(AmbiencePlayerTest, MakesALoopingSourceForEachBed)
{
    // Capturing starts before Make, because warnings about loops come during Initialize.
    Platform::Log::Capture capture;
    AmbiencePlayer* ambience = Make({"sea_loop", "dive_loop"});
    EXPECT_TRUE(capture.Lines().empty());
    const AudioSource* sea = ambience->SeaSource();
    const AudioSource* wide = ambience->WideSource();
    ASSERT_NE(nullptr, sea);
    ASSERT_NE(nullptr, wide);
    EXPECT_EQ("sea_loop", sea->Clip()->Name());
    EXPECT_EQ("dive_loop", wide->Clip()->Name());
    // Both beds start stopped and at zero volume; activating the player is what makes them heard.
    for (const AudioSource* source : {sea, wide})
    {
        EXPECT_TRUE(source->Loop());
        EXPECT_FALSE(source->IsPlaying());
        EXPECT_EQ(0.0f, source->Volume());
        EXPECT_EQ(0.0f, source->DopplerLevel());
        EXPECT_EQ(200, source->Priority());
        EXPECT_EQ(&ambience->Node(), &source->Node());
    }
    // The sea bed is partly placed in the room and falls off between 0.6 and 6; the wide bed has
    // no position at all.
    EXPECT_FLOAT_EQ(0.55f, sea->SpatialBlend());
    EXPECT_EQ(Platform::AudioRolloff::Linear, sea->Rolloff());
    EXPECT_FLOAT_EQ(0.6f, sea->MinDistance());
    EXPECT_FLOAT_EQ(6.0f, sea->MaxDistance());
    EXPECT_EQ(0.0f, wide->SpatialBlend());
    EXPECT_EQ(1.0f, ambience->SeaMix());
    EXPECT_EQ(0.0f, ambience->WideMix());
}

TEST_F(AmbiencePlayerTest, FadesInOverTheFadeTimeAndMixesByTheView)
{
    AmbiencePlayer* ambience = Make({"sea_loop", "dive_loop"});
    RunFor(1.0);
    EXPECT_FALSE(ambience->SeaSource()->IsPlaying()) << "silent until the table is placed";

    ambience->SetView(0.0);
    ambience->SetActive(true);
    RunFor(0.6);
    // Half the fade after 0.6 s puts the full fade at 1.2 s.
    EXPECT_NEAR(0.5f, ambience->Fade(), 1e-4f);
    // 0.07875 is 0.45 * 0.35 * 0.5: at view 0 the sea bed stays well below the 0.45 that the mix
    // further down starts from, and the fade halves it.
    EXPECT_NEAR(0.07875f, ambience->SeaSource()->Volume(), 1e-5f);
    EXPECT_TRUE(ambience->SeaSource()->IsPlaying());
    EXPECT_FALSE(ambience->WideSource()->IsPlaying());

    // Given up half way, the fade turns back from where it is.
    ambience->SetActive(false);
    // 0.3 s is a quarter of the full fade, so the value falls from 0.5 to 0.25 and does not jump
    // to either end.
    RunFor(0.3);
    EXPECT_NEAR(0.25f, ambience->Fade(), 1e-4f);
    ambience->SetActive(true);
    // The remaining 0.75 needs 0.9 s. The longer run shows that the fade stops at exactly 1.
    RunFor(2.0);
    EXPECT_EQ(1.0f, ambience->Fade());

    ambience->SetView(2.0);
    // A single frame is enough, because the mix follows the view at once and only the fade takes
    // time.
    RunFor(0.05);
    EXPECT_FALSE(ambience->SeaSource()->IsPlaying()) << "silent beds are stopped";
    EXPECT_TRUE(ambience->WideSource()->IsPlaying());
    EXPECT_NEAR(0.55f, ambience->WideSource()->Volume(), 1e-6f);

    ambience->SetView(1.5);
    RunFor(0.05);
    // View 1.5 is halfway between sea and wide. Each bed is scaled by the square root of one half,
    // about 0.707, so that their squares add up to one: 0.45 gives about 0.318 and 0.55 about
    // 0.389.
    EXPECT_NEAR(0.45f * std::sqrt(0.5f), ambience->SeaSource()->Volume(), 1e-5f);
    EXPECT_NEAR(0.55f * std::sqrt(0.5f), ambience->WideSource()->Volume(), 1e-5f);
    EXPECT_TRUE(ambience->SeaSource()->IsPlaying()) << "audible again, started again";

    ambience->SetActive(false);
    // Just over the 1.2 s that a full fade takes.
    RunFor(1.25);
    EXPECT_EQ(0.0f, ambience->Fade());
    EXPECT_FALSE(ambience->SeaSource()->IsPlaying());
    EXPECT_FALSE(ambience->WideSource()->IsPlaying());
}

TEST_F(AmbiencePlayerTest, AMissingLoopIsWarnedAndItsBedStaysSilent)
{
    {
        Platform::Log::Capture capture;
        AmbiencePlayer* ambience = Make({"sea_loop"});
        // Stops the test when the count is wrong, since the next checks index the first line.
        ASSERT_EQ(1u, capture.Lines().size());
        EXPECT_EQ(Platform::LogLevel::Warning, capture.Lines()[0].Level);
        EXPECT_EQ("[Ambience] dive_loop missing (DIVE keeps the sea bed silent instead)",
                  capture.Lines()[0].Text);
        EXPECT_EQ(nullptr, ambience->WideSource());
        ambience->SetView(1.0);
        ambience->SetActive(true);
        RunFor(1.5);
        EXPECT_TRUE(ambience->SeaSource()->IsPlaying()) << "the other bed still plays";
        EXPECT_TRUE(ambience->Enabled());
    }
    // The capture above ended with its block, so this one holds only the lines of the second
    // player.
    Platform::Log::Capture capture;
    Platform::Scene scene;
    auto* none = scene.CreateNode("Ambience")->AddComponent<AmbiencePlayer>();
    none->resources = std::make_shared<const Platform::Resources>(std::filesystem::temp_directory_path() /
                                                                  "duskvane-audio-no-such-root");
    none->Initialize();
    const std::vector<Platform::LogLine> lines = capture.Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("[Ambience] sea_loop missing", lines[0].Text);
    EXPECT_FALSE(none->Enabled()) << "with neither bed there is nothing to do";
}

} // namespace
} // namespace Duskvane::Audio
