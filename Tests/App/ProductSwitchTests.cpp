/*
 * Checks the product variant switch, the hand and table conversions, and the look-up of the unlit
 * shader. The variant and the shader look-up are static state shared by the whole process, so
 * their tests put that state into a known condition before reading it. The switch test applies a
 * kind and then reads flags that live in view, session and input code. The conversion tests pass
 * hand-made values through static functions and need no set-up.
 */
#include "App/AppMath.h"
#include "App/AppShaders.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Services/Log.h"
#include "App/ProductSwitch.h"
#include "Interaction/Command/InputFeatures.h"
#include "Session/SessionFlow.h"
#include "View/ViewFeatures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Duskvane::Tests
{
namespace
{

using App::ProductKind;
using App::ProductSwitch;

// V3 comes twice because one pass over each kind would not show that a flag cleared by R2 can be
// raised again. The last pass leaves the process on V3.
TEST(ProductSwitch, EveryFlagFollowsTheVariant)
{
    for (const ProductKind kind : {ProductKind::V3, ProductKind::R2, ProductKind::V3})
    {
        ProductSwitch::Apply(kind);
        const bool on = kind == ProductKind::V3;
        EXPECT_EQ(kind, ProductSwitch::Current());
        EXPECT_EQ(on, View::ViewFeatures::ScreenFlatten());
        EXPECT_EQ(on, View::ViewFeatures::ViewKeys());
        EXPECT_EQ(on, View::ViewFeatures::PalmPan());
        EXPECT_EQ(on, SessionFlow::V3Scenarios());
        EXPECT_EQ(on, SessionFlow::V3FullRules());
        EXPECT_EQ(on, Interaction::InputFeatures::Deck());
        EXPECT_EQ(on ? "[Product] v3 flatten=on keys=on palm=on scenarios=v3 deck=on rules=v3"
                     : "[Product] r2 flatten=off keys=off palm=off scenarios=r2 deck=off rules=r2",
                  ProductSwitch::Line());
    }
    EXPECT_EQ("V3", App::ToString(ProductKind::V3));
    // A value with no enumerator prints as its number.
    EXPECT_EQ("7", App::ToString(static_cast<ProductKind>(7)));
}

TEST(AppMath, RadiiWithoutDataAreNaN)
{
    Interaction::HandPoseSample sample;
    sample.Tracked = true;
    sample.HasPalmPose = true;
    // With this flag false the index tip reads as NaN although 0.009 is a usable radius. The
    // middle tip's 0.008 still passes under the same flag, while the palm's 0 and the thumb's -1
    // have no positive value to give.
    sample.HasRadius = false;
    sample.IndexTipRadius = 0.009f;
    sample.PalmRadius = 0.0f;
    sample.ThumbTipRadius = -1.0f;
    sample.MiddleTipRadius = 0.008f;
    EXPECT_TRUE(std::isnan(App::AppMath::ToHandSample(sample, Interaction::Handedness::Right).TipRadius));
    const Interaction::HandPose pose = App::AppMath::ToHandPose(sample, Interaction::Handedness::Right);
    EXPECT_TRUE(std::isnan(pose.IndexTipRadius));
    EXPECT_TRUE(std::isnan(pose.PalmRadius));
    EXPECT_TRUE(std::isnan(pose.ThumbTipRadius));
    // The tolerance covers 0.008 being stored as a float and compared as a double; 0.5 below is
    // exact in both.
    EXPECT_NEAR(0.008, pose.MiddleTipRadius, 1e-7);
    EXPECT_TRUE(std::isnan(App::AppMath::RadiusOrNaN(0.0f)));
    EXPECT_DOUBLE_EQ(0.5, App::AppMath::RadiusOrNaN(0.5f));
}

TEST(AppMath, BoardAndRailPosesStandOnTheTableLookingAlongV)
{
    // A table turned a quarter about the vertical: U along -z, V along +x.
    const Interaction::TableFrame frame({1.0, 0.7, 2.0}, {0.0, 0.0, -1.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0});
    // The board's corner is the table origin plus 0.1 along U and 0.2 along V: (1.0 + 0.2, 0.7,
    // 2.0 - 0.1) = (1.2, 0.7, 1.9).
    const Interaction::BoardLayout layout(0.1, 0.2, 0.6, 0.4);
    const Platform::Pose board = App::AppMath::BoardPose(frame, layout);
    EXPECT_NEAR(1.2f, board.position.x, 1e-6f);
    EXPECT_NEAR(0.7f, board.position.y, 1e-6f);
    EXPECT_NEAR(1.9f, board.position.z, 1e-6f);
    // Rotated axes are compared rather than quaternion components, because a quaternion and its
    // negative are the same rotation.
    const Platform::Vector3 forward = board.rotation.Rotate(Platform::Vector3::Forward());
    const Platform::Vector3 up = board.rotation.Rotate(Platform::Vector3::Up());
    EXPECT_NEAR(1.0f, forward.x, 1e-6f);
    EXPECT_NEAR(1.0f, up.y, 1e-6f);
    const Platform::Pose rail = App::AppMath::RailPose(frame, layout);
    const Interaction::TableRect railRect = layout.RailRect();
    EXPECT_NEAR(static_cast<float>(1.0 + railRect.MinV), rail.position.x, 1e-6f);
    EXPECT_NEAR(static_cast<float>(2.0 - railRect.MinU), rail.position.z, 1e-6f);
    EXPECT_EQ("1.0000,0.7000,-2.5000", App::AppMath::F3({1.0, 0.7, -2.5}));
}

} // namespace
} // namespace Duskvane::Tests

namespace Duskvane::Tests
{
namespace
{

TEST(AppShaders, TheUnlitShaderIsLookedUpUntilFound)
{
    Platform::Log::Capture log;
    // Emptied first, so that a shader found earlier in the process cannot answer for the removed
    // one.
    App::AppShaders::Reset();
    Platform::ShaderLibrary::Remove(Platform::ShaderLibrary::UnlitShaderName);
    EXPECT_EQ(nullptr, App::AppShaders::Unlit());
    EXPECT_EQ(nullptr, App::AppShaders::Unlit());
    const auto errors = log.Texts(Platform::LogLevel::Error);
    ASSERT_EQ(2u, errors.size()) << "every failed look-up says so";
    EXPECT_EQ("[Duskvane] The unlit shader 'Builtin/Unlit' is missing from the build", errors[0]);

    // Only the library is restored here. AppShaders is not reset, so finding the shader now shows
    // that the earlier null was not kept.
    Platform::ShaderLibrary::Reset();
    const auto found = App::AppShaders::Unlit();
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(found, App::AppShaders::Unlit());
    EXPECT_EQ(2u, log.Texts(Platform::LogLevel::Error).size());
}

} // namespace
} // namespace Duskvane::Tests
