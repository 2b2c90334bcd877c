#pragma once
// The production hand source: a scene component bound to the headset's hand-tracking service.
// On each regular per-frame update of the service it reads all 26 joints of each hand, carries
// nine of them into world space through the camera rig's tracking space, derives the back
// normal and the pinch distance, and adds the runtime's aim ray of that hand with its
// system-gesture and menu flags. It binds to the first running service by itself, and lets go
// (both samples empty) when that service stops or the component is disabled.

#include "Interaction/Contact/HandPoseSample.h"
#include "Interaction/Contact/IHandPoseSource.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Scene/Component.h"
#include "Platform/XR/HandTrackingService.h"
#include "XR/HandServiceLink.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{
class AimDevice;
class CameraRig;
struct TrackingSpace;
} // namespace Duskvane::Platform

namespace Duskvane::XR
{

class TrackedHandPoseSource : public Platform::Component, public Interaction::IHandPoseSource
{
public:
    // The service's joints by 0-based index, and the nine that reach the sample.
    static constexpr int32_t JointCount = 26;
    static constexpr int32_t WristIx = 0;
    static constexpr int32_t PalmIx = 1;
    static constexpr int32_t ThumbTipIx = 5;
    static constexpr int32_t IndexProximalIx = 7;
    static constexpr int32_t LittleProximalIx = 22;
    static constexpr int32_t IndexTipIx = 10;
    static constexpr int32_t MiddleTipIx = 15;
    static constexpr int32_t RingTipIx = 20;
    static constexpr int32_t LittleTipIx = 25;

    static constexpr std::string_view Provider = "Duskvane.HandTracking 1.0";

    TrackedHandPoseSource();
    ~TrackedHandPoseSource() override;

    // --- Set-up ---------------------------------------------------------------------------
    // The rig whose tracking space carries joints into the world (null: tracking space is
    // taken as world space). The rig must outlive its use here.
    void SetCameraRig(const Platform::CameraRig* rig) noexcept { cameraRig = rig; }
    const Platform::CameraRig* CameraRig() const noexcept { return cameraRig; }

    // --- IHandPoseSource ------------------------------------------------------------------
    std::string ProviderName() const override { return std::string(Provider); }
    bool IsSynthetic() const override { return false; }
    // A hand-tracking service is bound and running.
    bool IsAvailable() const override;
    Interaction::HandPoseSample Left() const override { return _left; }
    Interaction::HandPoseSample Right() const override { return _right; }

    // --- Engine-driven steps ----------------------------------------------------------------
    // Every frame: keeps the source bound to a running service.
    void Update() override;
    // The service's hands-updated event: only the regular per-frame update refreshes the
    // samples.
    void OnUpdatedHands(Platform::HandTrackingService& service, uint32_t successFlags,
                        Platform::HandsUpdateType updateType);
    // Lets go of the service and empties both samples (the convention lines stay written).
    void Unbind();

    // --- The pieces of one sample ------------------------------------------------------------
    // One hand's sample at this frame, its aim ray from the runtime's aim device of that hand.
    Interaction::HandPoseSample Sample(const Platform::TrackedHand& hand, const Platform::TrackingSpace* node,
                                       bool isLeft);
    // Fills the aim fields from the device (none, not added or not enabled: left false and zero).
    static void ReadAim(Interaction::HandPoseSample& sample, const Platform::TrackingSpace* node,
                        const Platform::AimDevice* aim) noexcept;
    // The aim ray in world space, when the flags say it is valid and unsuppressed, the tracked
    // button is pressed and the pose is finite with a unit rotation; origin and direction are
    // zero otherwise.
    static bool TryTransformAimPose(bool tracked, uint32_t flags, Platform::Vector3 position,
                                    Platform::Quaternion rotation, const Platform::TrackingSpace* node,
                                    Platform::Vector3& origin, Platform::Vector3& direction) noexcept;
    // Writes the hand's axis-convention line once it is held flat enough to tell palm down from
    // palm up; answers whether it wrote it.
    bool LogConventionOnce(const Interaction::HandPoseSample& sample) const;

protected:
    void OnDisable() override { Unbind(); }
    void OnDestroy() override { Unbind(); }

private:
    const Platform::TrackingSpace* TrackingNode() const noexcept;

    const Platform::CameraRig* cameraRig = nullptr;

    // Refilled for each hand; sized once.
    std::array<Platform::Vector3, JointCount> _positions{};
    std::array<Platform::Quaternion, JointCount> _rotations{};
    std::array<float, JointCount> _radii{};
    std::array<bool, JointCount> _valid{};
    std::array<bool, JointCount> _hasRadius{};

    HandServiceLink _link;
    bool _conventionLoggedL = false;
    bool _conventionLoggedR = false;

    Interaction::HandPoseSample _left;
    Interaction::HandPoseSample _right;
};

} // namespace Duskvane::XR
