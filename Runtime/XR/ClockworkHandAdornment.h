#pragma once
// A cosmetic clockwork plate on the back of each tracked hand while a battle is on the table.
// Each plate is a small vertex-coloured mesh read from a JSON text resource and rigidly attached
// to the hand's middle-finger metacarpal joint as the hand-tracking service reports it. A plate
// shows only while its hand is fresh, fully tracked, real and not in a system gesture, and only
// when the joint's axes agree with the hand's back normal, so that it is never drawn flipped or
// sideways. Any problem with the resources turns the feature off for good with one warning.

#include "Interaction/Contact/HandPoseSample.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Scene/Component.h"
#include "Platform/Scene/SceneRef.h"
#include "Platform/XR/HandTrackingService.h"
#include "Platform/XR/Pose.h"
#include "XR/HandServiceLink.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{
class Material;
class MeshRenderer;
struct TrackingSpace;
} // namespace Duskvane::Platform

namespace Duskvane::XR
{

class ClockworkHandAdornment : public Platform::Component
{
public:
    // The oldest hand data that may still show a plate, in seconds.
    static constexpr double FreshSeconds = 0.15;
    static constexpr float MaxDepthBiasM = 0.012f;
    static constexpr int32_t MaxPositionNumbers = 60000;

    static constexpr std::string_view ShaderName = "ClockworkHand/ClockworkHandVertex";
    static constexpr std::string_view MaterialName = "ClockworkHandVertex";
    static constexpr std::string_view DepthBiasProperty = "_DepthBiasM";
    static constexpr std::string_view PlateResourcePrefix = "ClockworkHand/clockwork_plate_";
    static constexpr std::string_view LeftLabel = "ClockworkPlate.Left";
    static constexpr std::string_view RightLabel = "ClockworkPlate.Right";

    // The warning and its reasons.
    static constexpr std::string_view DisabledWarning = "[ClockworkHand] cosmetic disabled: ";
    static constexpr std::string_view ShaderMissing = "Clockwork hand shader missing";
    static constexpr std::string_view PlateDataMissing = "Clockwork plate data missing";
    static constexpr std::string_view InvalidStreams = "Invalid clockwork mesh streams";
    static constexpr std::string_view NonfiniteMesh = "Nonfinite clockwork mesh";
    static constexpr std::string_view InvalidIndex = "Invalid clockwork mesh index";

    // One plate file as the JSON mapper fills it; absent keys leave their defaults. Numbers are
    // read wide so that a value past single precision is found by the finiteness check.
    struct MeshData
    {
        int32_t version = 0;
        std::vector<double> positions; // x, y, z per vertex, metres in the joint's frame
        std::vector<double> normals;   // x, y, z per vertex
        std::vector<double> colors;    // r, g, b, a per vertex
        std::vector<int64_t> triangles;
    };

    ClockworkHandAdornment();
    ~ClockworkHandAdornment() override;

    // --- Orchestration -----------------------------------------------------------------------
    // The tracking-space node (null: tracking space is world space; it must outlive its use
    // here) and the plate's depth bias in metres, 0 .. 0.012 (not finite or negative: 0).
    void Configure(const Platform::TrackingSpace* trackingSpace, float depthBiasM);
    float DepthBiasM() const noexcept { return _depthBiasM; }
    // The per-frame entry: loads once, binds to the hand-tracking service, and shows or hides
    // each plate.
    void UpdateVisuals(bool permitted, const Interaction::HandPoseSample& left,
                       const Interaction::HandPoseSample& right, double now);
    void Hide();
    bool LeftVisible() const noexcept;
    bool RightVisible() const noexcept;
    // Loading failed; the feature stays off.
    bool Failed() const noexcept { return _failed; }
    bool Loaded() const noexcept { return _loaded; }

    // --- Pieces ------------------------------------------------------------------------------
    static bool CanShow(bool permitted, bool tracked, bool synthetic, bool suppressed, double age) noexcept;
    // The plate mesh of one file, named by the label; raises InvalidOperationError with one of
    // the three mesh reasons for a malformed file.
    static std::unique_ptr<Platform::Mesh> DecodeMesh(std::string_view json, std::string_view label);
    // A joint pose in tracking space carried into the world, with the tracking space's uniform
    // scale; false for a non-finite pose, a rotation that is not unit within 0.001 or a scale
    // that is not positive and uniform within 1e-4.
    static bool TryWorldPose(const Platform::Pose& pose, const Platform::TrackingSpace* node,
                             Platform::Vector3& position, Platform::Quaternion& rotation, float& scale) noexcept;
    // The joint's forward axis points at the distal point and its up axis out of the back of the
    // hand.
    static bool MatchesJointConvention(Platform::Vector3 jointPosition, Platform::Quaternion jointRotation,
                                       Platform::Vector3 distalPoint, Platform::Vector3 backNormal) noexcept;

    // --- Engine-driven steps -----------------------------------------------------------------
    void OnHands(Platform::HandTrackingService& service, uint32_t successFlags,
                 Platform::HandsUpdateType updateType);
    // Hides both plates unless UpdateVisuals ran in this frame.
    void LateUpdate() override;

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool Load();
    void Bind();
    void Unbind();
    void SampleHand(std::size_t hand, const Platform::TrackedHand& tracked, bool updated);
    void UpdateHand(std::size_t hand, const Interaction::HandPoseSample& sample, double now);
    void DestroyPlates();

    std::array<Platform::Pose, 2> _poses{};
    std::array<Platform::Vector3, 2> _proximalPositions{};
    std::array<bool, 2> _valid{};
    std::array<double, 2> _sampleTime{-std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity()};
    std::array<Platform::SceneRef<Platform::MeshRenderer>, 2> _renderers;
    std::array<std::unique_ptr<Platform::Mesh>, 2> _meshes;
    HandServiceLink _link;
    const Platform::TrackingSpace* _trackingSpace = nullptr;
    std::unique_ptr<Platform::Material> _material;
    bool _loaded = false;
    bool _failed = false;
    float _depthBiasM = 0.0f;
    int32_t _lastRequestFrame = -1;
};

} // namespace Duskvane::XR
