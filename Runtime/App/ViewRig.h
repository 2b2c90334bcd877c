#pragma once
// The engine side of the flattened views: while a view is on it holds the view camera's near
// plane and the map's world root placement, and gives both back when the view goes off or the
// rig goes away (with the view's shader globals and a debug-toggled screen-flatten switch).

#include "Platform/Scene/Component.h"
#include "Platform/Scene/SceneRef.h"

#include <limits>
#include <optional>

namespace Duskvane::Platform
{
class Camera;
class SceneNode;
} // namespace Duskvane::Platform

namespace Duskvane::View
{
struct ViewFrame;
}

namespace Duskvane::App
{

class ViewRig final : public Platform::Component
{
public:
    // Below this lambda the picture is still mostly flat.
    static constexpr double NearSwitchLambda = 0.5;
    // Below these the world root is left as it is.
    static constexpr float PositionEpsilonSq = 1e-10f;
    static constexpr float ScaleEpsilonSq = 1e-10f;
    static constexpr float IdentityW = 0.999999f;

    // The screen-flatten switch as it was when the view first ran; set back when the rig is
    // destroyed, undoing a debug toggle.
    std::optional<bool> FlagAtSessionStart;

    // --- The camera ---------------------------------------------------------------------------
    // Adopts a camera, first giving the previous one its own near plane back.
    void Configure(Platform::Camera* camera);
    // The camera gets its own near plane back; the next SetLambda records it afresh.
    void Restore();
    // 0.05 m below lambda 0.5, else (and for NaN) 0.02 m.
    static float NearPlaneFor(double lambda) noexcept;
    // Sets the near plane of the view at this lambda, writing only when it changed.
    void SetLambda(double lambda);
    // The rig's camera, else the main camera (then adopted); null when there is none.
    Platform::Camera* ResolveCamera();
    Platform::Camera* ViewCamera() const noexcept { return _camera.Get(); }
    // NaN while nothing was set.
    float AppliedNearPlane() const noexcept { return _appliedNear; }
    float OriginalNearPlane() const noexcept { return _originalNear; }

    // --- The world root ------------------------------------------------------------------------
    // Places the world root from the frame's world matrix (translation and uniform scale, no
    // rotation), writing each part only when it moved past its threshold.
    void PlaceWorld(Platform::SceneNode* world, const View::ViewFrame& frame);
    // The world root last placed goes back to the plain table view and is forgotten.
    void RestoreWorld();
    Platform::SceneNode* PlacedWorld() const noexcept { return _world.Get(); }

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    Platform::SceneRef<Platform::Camera> _camera;
    float _originalNear = std::numeric_limits<float>::quiet_NaN();
    float _appliedNear = std::numeric_limits<float>::quiet_NaN();
    Platform::SceneRef<Platform::SceneNode> _world;
};

} // namespace Duskvane::App
