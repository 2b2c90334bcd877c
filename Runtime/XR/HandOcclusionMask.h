#pragma once
// Keeps the player's real hands visible in front of virtual content. Every late frame it builds
// a rough volume of both tracked hands out of spheres (chains along the finger bones and across
// the knuckles, and one palm sphere) straight from the hand-tracking service, and draws it
// twice, instanced, with the pre-pass and the post-pass mask materials.

#include "Platform/Math/Matrix4x4.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderFrame.h"
#include "Platform/Scene/Component.h"
#include "Platform/XR/HandTrackingService.h"
#include "XR/HandServiceLink.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{
class CameraRig;
class Material;
struct TrackingSpace;
} // namespace Duskvane::Platform

namespace Duskvane::XR
{

class HandOcclusionMask : public Platform::Component
{
public:
    static constexpr int32_t MaxInstances = 1000;
    static constexpr int32_t JointCount = 26;
    static constexpr std::string_view PreMaterialName = "DuskvanePassthroughMaskPre";
    static constexpr std::string_view PostMaterialName = "DuskvanePassthroughMaskPost";
    static constexpr std::string_view SphereName = "HandMaskSphere";
    static constexpr std::string_view MissingMaterialsWarning =
        "[HandMask] mask materials missing; real hands will be hidden behind virtual content";

    // A bone chain by the service's 1-based joint ids, walked as consecutive pairs.
    struct Chain
    {
        std::array<int32_t, 6> Ids;
        int32_t Count;
    };
    static constexpr std::array<Chain, 7> Chains{{
        {{1, 3, 4, 5, 6, 0}, 5},       // thumb
        {{1, 7, 8, 9, 10, 11}, 6},     // index
        {{1, 12, 13, 14, 15, 16}, 6},  // middle
        {{1, 17, 18, 19, 20, 21}, 6},  // ring
        {{1, 22, 23, 24, 25, 26}, 6},  // little
        {{8, 13, 18, 23, 0, 0}, 4},    // knuckle row
        {{7, 12, 17, 22, 0, 0}, 4},    // palm row
    }};

    // --- Settings ---------------------------------------------------------------------------
    const Platform::CameraRig* cameraRig = nullptr;
    float inflate = 1.2f;
    float fallbackRadius = 0.009f;
    float palmRadius = 0.032f;

    HandOcclusionMask();
    ~HandOcclusionMask() override;

    void Configure(const Platform::CameraRig* rig) noexcept { cameraRig = rig; }
    // Spheres drawn in the last frame.
    int32_t InstanceCount() const noexcept { return _count; }
    // The materials were found and the sphere built.
    bool IsReady() const noexcept { return _ready; }
    // This frame's instance matrices (the first InstanceCount() of them).
    std::span<const Platform::Matrix4x4> Matrices() const noexcept
    {
        return std::span<const Platform::Matrix4x4>(_matrices).first(static_cast<std::size_t>(_count));
    }
    const Platform::Mesh* SphereMesh() const noexcept { return _sphere.get(); }

    // A sphere of radius 0.5 of `rings` bands from pole to pole and `segments` around.
    static std::unique_ptr<Platform::Mesh> BuildSphere(int32_t rings, int32_t segments);

    // --- Engine hooks -----------------------------------------------------------------------
    void Start() override;
    void LateUpdate() override;

protected:
    void OnDestroy() override { _sphere.reset(); }

private:
    bool Bind();
    void AddHand(const Platform::TrackedHand& hand, const Platform::TrackingSpace* node);
    void AddSegment(int32_t a, int32_t b);
    void AddSphere(Platform::Vector3 centre, float radius);

    std::array<Platform::Matrix4x4, MaxInstances> _matrices{};
    std::array<Platform::Vector3, JointCount> _positions{};
    std::array<float, JointCount> _radii{};
    std::array<bool, JointCount> _valid{};
    int32_t _count = 0;
    HandServiceLink _link; // never subscribed: the hands are read each frame
    std::unique_ptr<Platform::Mesh> _sphere;
    Platform::Material* _pre = nullptr;
    Platform::Material* _post = nullptr;
    Platform::DrawSettings _preParams;
    Platform::DrawSettings _postParams;
    bool _ready = false;
};

} // namespace Duskvane::XR
