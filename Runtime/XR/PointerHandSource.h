#pragma once
// A development hand source: a synthetic right hand driven by the pointer device. The pointer's
// ray through the view camera meets a virtual table plane; the index fingertip hovers above the
// hit point while the primary button is up and presses down onto the plane while it is held,
// and the rest of the hand is laid out around the fingertip as a flat palm or a pointing hand.
// The left hand is never seen.

#include "Interaction/Contact/HandPoseSample.h"
#include "Interaction/Contact/IHandPoseSource.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Scene/Component.h"
#include "Platform/Scene/SceneRef.h"

#include <cstdint>
#include <string>

namespace Duskvane::Platform
{
class Camera;
}

namespace Duskvane::XR
{

class PointerHandSource : public Platform::Component, public Interaction::IHandPoseSource
{
public:
    enum class SyntheticHandPose : uint8_t
    {
        FlatPalm = 0,
        Point = 1,
    };

    // The hand's layout on the table, (across, along) in metres: across to the right of the
    // hand, along away from the wrist.
    static constexpr Platform::Vector2 IndexTipL{-0.025f, 0.175f};
    static constexpr Platform::Vector2 WristL{0.0f, 0.0f};
    static constexpr Platform::Vector2 PalmL{0.004f, 0.05f};
    static constexpr Platform::Vector2 IndexProximalL{-0.022f, 0.09f};
    static constexpr Platform::Vector2 LittleProximalL{0.034f, 0.078f};
    static constexpr Platform::Vector2 MiddleTipL{-0.002f, 0.185f};
    static constexpr Platform::Vector2 RingTipL{0.02f, 0.172f};
    static constexpr Platform::Vector2 LittleTipL{0.04f, 0.145f};
    static constexpr Platform::Vector2 ThumbTipL{-0.075f, 0.09f};
    // Not a joint: how far the middle, ring and little tips curl back in the pointing shape.
    static constexpr Platform::Vector2 CurlPullBackL{0.0f, -0.06f};

    // --- Settings ---------------------------------------------------------------------------
    // The camera whose screen the pointer moves over (null: the main camera, taken on the first
    // frame).
    Platform::SceneRef<Platform::Camera> viewCamera;
    Platform::Vector3 tablePoint{0.0f, 0.75f, 0.45f};
    Platform::Vector3 tableNormal{0.0f, 1.0f, 0.0f};
    // Fingertip height above the plane with the button held; also the fingertip radius.
    float pressedJointHeight = 0.007f;
    float hoverJointHeight = 0.037f;
    SyntheticHandPose pose = SyntheticHandPose::FlatPalm;
    float palmLift = 0.008f;
    float curlLift = 0.03f;
    float palmRadius = 0.032f;

    PointerHandSource() = default;

    void SetCamera(Platform::Camera* camera) { viewCamera = camera; }

    // --- IHandPoseSource ----------------------------------------------------------------------
    std::string ProviderName() const override { return "PointerSynthetic"; }
    bool IsSynthetic() const override { return true; }
    // A view camera is set.
    bool IsAvailable() const override;
    Interaction::HandPoseSample Left() const override { return {}; }
    Interaction::HandPoseSample Right() const override { return _right; }

    // --- Engine-driven step -----------------------------------------------------------------
    // Every frame: rebuilds the right-hand sample from the pointer.
    void Update() override;

    // --- The synthetic hand -------------------------------------------------------------------
    // Completes a sample whose index tip is set: the other joints around it on the plane of
    // normal n, oriented along the view's forward direction, with the radii, back normal and
    // pinch distance.
    static void BuildFlatHand(Interaction::HandPoseSample& sample, Platform::Vector3 n, Platform::Vector3 viewForward,
                              SyntheticHandPose shape, float palmLift, float curlLift, float palmRadius) noexcept;
    // origin + across * layout.x + along * layout.y.
    static Platform::Vector3 At(Platform::Vector3 origin, Platform::Vector3 across, Platform::Vector3 along,
                                Platform::Vector2 layout) noexcept;
    // The pointer's screen position and button; false without a pointer device.
    static bool TryGetPointer(Platform::Vector2& position, bool& pressed) noexcept;

private:
    Interaction::HandPoseSample _right;
};

} // namespace Duskvane::XR
