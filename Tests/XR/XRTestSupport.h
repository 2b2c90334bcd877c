#pragma once
// What the hand and room tests share: a clean engine clock and application state per test, and
// hands laid out joint by joint in tracking space for the simulated hand-tracking service.

#include "Platform/Render/Graphics.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Resources.h"
#include "Platform/XR/HandTrackingService.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Duskvane::Tests
{

using HandJoints = std::array<Platform::HandJoint, Platform::TrackedHand::JointCount>;

inline std::shared_ptr<const Platform::Resources> RepositoryResources()
{
    return std::make_shared<Platform::Resources>(std::string(DUSKVANE_SOURCE_DIR) + "/Resources");
}

// Fresh clock, application flags, frames and loaded resources around each test.
class XRTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll()
    {
        Platform::Time::Reset();
        Platform::Application::Reset();
        Platform::Graphics::Reset();
        Platform::RenderResources::UnloadAll();
        Platform::ShaderLibrary::Reset();
        Platform::ShaderLibrary::SetSource(RepositoryResources());
        Platform::Resources::SetDefaultRoot(std::string(DUSKVANE_SOURCE_DIR) + "/Resources");
    }
};

// A hand held flat and palm down in tracking space, fingers along +Z from the wrist at `wrist`,
// thumb toward the body's middle (+X for the left hand, -X for the right), every joint posed with
// the identity rotation and a radius of 0.008 m (the palm 0.02 m); the index tip carries the
// high-fidelity flag. Palm up turns the hand over about its forward axis.
inline HandJoints FlatHand(bool left, Platform::Vector3 wrist = {}, bool palmUp = false)
{
    using Platform::Vector3;
    // Five joints of one finger, (across toward the thumb, 0, along), metacarpal first.
    const auto finger = [](float across, float baseAlong, float length)
    {
        std::array<Vector3, 5> joints{};
        for (int i = 0; i < 5; ++i)
        {
            joints[static_cast<std::size_t>(i)] =
                Vector3(across, 0.0f, baseAlong + length * static_cast<float>(i) / 4.0f);
        }
        return joints;
    };
    std::array<Vector3, Platform::TrackedHand::JointCount> layout{};
    layout[0] = Vector3(0.0f, 0.0f, 0.0f); // wrist
    layout[1] = Vector3(0.0f, 0.0f, 0.05f); // palm
    const auto thumb = finger(0.045f, 0.02f, 0.08f);
    for (int i = 1; i < 5; ++i)
    {
        layout[static_cast<std::size_t>(1 + i)] = thumb[static_cast<std::size_t>(i)]; // 2..5
    }
    const std::array<float, 4> across{0.02f, 0.0f, -0.015f, -0.03f};
    const std::array<float, 4> lengths{0.15f, 0.16f, 0.15f, 0.12f};
    for (std::size_t f = 0; f < 4; ++f)
    {
        const auto joints = finger(across[f], 0.03f, lengths[f]);
        for (std::size_t i = 0; i < 5; ++i)
        {
            layout[6 + f * 5 + i] = joints[i];
        }
    }
    HandJoints hand{};
    for (std::size_t i = 0; i < hand.size(); ++i)
    {
        Vector3 p = layout[i];
        p.x = left ? p.x : -p.x; // the thumb is on the inside of each hand
        if (palmUp)
        {
            p.x = -p.x;
            p.y = -p.y;
        }
        hand[i].HasPose = true;
        hand[i].pose = Platform::Pose(wrist + p, Platform::Quaternion::Identity());
        hand[i].HasRadius = true;
        hand[i].Radius = i == 1 ? 0.02f : 0.008f;
    }
    hand[static_cast<std::size_t>(Platform::ToIndex(Platform::HandJointId::IndexTip))].Flags =
        Platform::HandJoint::HighFidelityPose;
    return hand;
}

inline void ExpectNear(Platform::Vector3 actual, Platform::Vector3 expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace Duskvane::Tests
