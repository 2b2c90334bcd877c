/*
 * Checks the text a probe makes from a hand sample and when it counts and logs. A scripted source
 * returns samples set by the test; the probe takes it from its own node or through SetSource, and
 * each scene frame lets it read both hands. The debug-build flag is set before the probe is added,
 * because outside debug builds the probe must end up disabled and silent.
 */
#include "XR/HandTipProbe.h"

#include "Platform/Scene/Scene.h"
#include "Platform/Services/Log.h"
#include "XRTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Duskvane::XR
{
namespace
{

using Interaction::HandPoseSample;
using Interaction::SampleVector3;

// A hand source that hands out what the test sets.
class ScriptedSource : public Platform::Component, public Interaction::IHandPoseSource
{
public:
    std::string ProviderName() const override { return "Scripted"; }
    bool IsSynthetic() const override { return true; }
    bool IsAvailable() const override { return true; }
    HandPoseSample Left() const override { return left; }
    HandPoseSample Right() const override { return right; }

    HandPoseSample left;
    HandPoseSample right;
};

// Palm, back normal and pinch distance are filled in even when palm is false, so a test can tell
// that HasPalmPose, not the values, decides what is printed.
HandPoseSample Tracked(bool palm)
{
    HandPoseSample s;
    s.Tracked = true;
    s.HighFidelity = true;
    s.HasRadius = true;
    s.IndexTipRadius = 0.0085f;
    s.IndexTip = SampleVector3(0.1f, 0.75f, -0.25f);
    s.HasPalmPose = palm;
    s.Palm = SampleVector3(0.12f, 0.78f, -0.35f);
    s.BackNormal = SampleVector3(0.0f, 1.0f, 0.0f);
    s.PinchDistance = 0.0986f;
    return s;
}

TEST(HandTipProbeDescribe, EachKindOfSampleHasItsText)
{
    EXPECT_EQ(HandTipProbe::Describe(HandPoseSample{}), "untracked");
    // Lengths are stored in metres and printed in millimetres: 0.0085 becomes 8.5mm and 0.0986
    // becomes 98.6mm. Positions have three decimals, the normal two.
    EXPECT_EQ(HandTipProbe::Describe(Tracked(true)), "tip=(0.100, 0.750, -0.250) r=8.5mm hiFi=True "
                                                     "palm=(0.120, 0.780, -0.350) back=(0.00, 1.00, 0.00) pinch=98.6mm");
    HandPoseSample noRadius = Tracked(false);
    noRadius.HasRadius = false;
    noRadius.HighFidelity = false;
    // Without a palm pose the back and pinch parts disappear as well, although the sample still
    // holds both values.
    EXPECT_EQ(HandTipProbe::Describe(noRadius), "tip=(0.100, 0.750, -0.250) r=n/a hiFi=False palm=n/a");
}

class HandTipProbeTest : public Tests::XRTest
{
protected:
    Platform::Scene scene;
    Platform::Log::Capture capture;
};

TEST_F(HandTipProbeTest, LogsTheSourceOnItsNodeTwiceASecondInDebugBuilds)
{
    Platform::Application::SetDebugBuild(true);
    Platform::SceneNode* node = scene.CreateNode("Hands");
    auto* source = node->AddComponent<ScriptedSource>();
    source->right = Tracked(false);
    auto* probe = node->AddComponent<HandTipProbe>();
    for (int frame = 0; frame < 40; ++frame) // 40 frames of 1/60 s: lines at 0, 0.5
    {
        scene.RunFrame(1.0f / 60.0f);
    }
    // Frames counts every frame with a source, not just the logged ones, and each hand has its own
    // tracked count.
    EXPECT_EQ(probe->Frames(), 40);
    EXPECT_EQ(probe->RightTrackedFrames(), 40);
    EXPECT_EQ(probe->LeftTrackedFrames(), 0);
    const std::vector<std::string> lines = capture.Texts(Platform::LogLevel::Info);
    ASSERT_EQ(lines.size(), 2u);
    // The first line already says frames=1, so a frame is counted before its line is written.
    EXPECT_EQ(lines[0], "[HandProbe] provider=Scripted available=True synthetic=True frames=1 | L untracked "
                        "trackedFrames=0 | R tip=(0.100, 0.750, -0.250) r=8.5mm hiFi=True palm=n/a trackedFrames=1");
    // Thirty more frames of 1/60 s make the half second, so the second line comes on frame 31. The
    // next would need frame 61, past the 40 run here.
    EXPECT_NE(lines[1].find("frames=31 |"), std::string::npos);
}

TEST_F(HandTipProbeTest, OffOutsideDebugBuilds)
{
    Platform::Application::SetDebugBuild(false);
    Platform::SceneNode* node = scene.CreateNode("Hands");
    node->AddComponent<ScriptedSource>();
    auto* probe = node->AddComponent<HandTipProbe>();
    scene.RunFrame(0.1f);
    EXPECT_FALSE(probe->Enabled());
    // No line of any level is allowed, so switching off must itself be silent.
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(HandTipProbeTest, ProbesTheSourceItIsGiven)
{
    Platform::Application::SetDebugBuild(true);
    auto* elsewhere = scene.CreateNode("Other")->AddComponent<ScriptedSource>();
    elsewhere->left = Tracked(true);
    auto* probe = scene.CreateNode("Probe")->AddComponent<HandTipProbe>();
    scene.RunFrame(0.1f);
    EXPECT_EQ(probe->Frames(), 0); // nothing on its own node
    // Counting starts with the next frame; the frame run without a source is not made up for.
    probe->SetSource(elsewhere);
    scene.RunFrame(0.1f);
    EXPECT_EQ(probe->LeftTrackedFrames(), 1);
    // Destroying the node takes the source with it while the probe still has it set, so the probe
    // must notice the loss before reading from it. The elsewhere pointer must not be used after
    // this.
    scene.Destroy(&elsewhere->Node());
    scene.RunFrame(0.1f);
    EXPECT_EQ(probe->Frames(), 1); // the source is gone: nothing more is counted
}

} // namespace
} // namespace Duskvane::XR
