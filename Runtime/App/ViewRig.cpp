/*
 * Borrows two pieces of scene state for a view: a camera's near plane and the placement of a world
 * root. SetLambda records the camera's own near plane before its first write, and Restore puts it
 * back, so the two work as a pair around each period of use. PlaceWorld copies a frame's matrix
 * onto the root, and RestoreWorld returns that root to the identity placement. Both setters
 * compare with the live values first, so repeated calls with the same input write nothing.
 */
#include "App/ViewRig.h"

#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/View/ViewUniforms.h"
#include "View/ViewDepthLayers.h"
#include "View/ViewFeatures.h"
#include "View/ViewFrame.h"
#include "View/ViewMat4.h"

#include <cmath>
#include <limits>

namespace Duskvane::App
{

namespace
{

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

// --- The camera --------------------------------------------------------------------------------

void ViewRig::Configure(Platform::Camera* camera)
{
    if (camera == _camera.Get())
    {
        return;
    }
    // Restore acts on the camera still held, so it has to run before the new one is stored.
    Restore();
    _camera = camera;
}

void ViewRig::Restore()
{
    Platform::Camera* camera = _camera.Get();
    if (camera != nullptr && !std::isnan(_originalNear))
    {
        camera->SetNearPlane(_originalNear);
    }
    // NaN means that nothing is recorded. Both values are cleared even when the camera is gone, so
    // that they aren't carried over to another one.
    _originalNear = NaN;
    _appliedNear = NaN;
}

float ViewRig::NearPlaneFor(double lambda) noexcept
{
    // NaN compares false and so takes the raised views' plane.
    return lambda < NearSwitchLambda ? static_cast<float>(View::ViewDepthLayers::ScreenNearPlaneM)
                                     : static_cast<float>(View::ViewDepthLayers::HoloNearPlaneM);
}

void ViewRig::SetLambda(double lambda)
{
    Platform::Camera* camera = ResolveCamera();
    if (camera == nullptr)
    {
        return;
    }
    // Recorded once per period of use; reading it again after a write would take the rig's own
    // plane for the original.
    if (std::isnan(_originalNear))
    {
        _originalNear = camera->NearPlane();
    }
    const float nearPlane = NearPlaneFor(lambda);
    // Something else may have moved the plane since the last write: the camera's own value counts.
    if (nearPlane != _appliedNear || nearPlane != camera->NearPlane())
    {
        camera->SetNearPlane(nearPlane);
        _appliedNear = nearPlane;
    }
}

Platform::Camera* ViewRig::ResolveCamera()
{
    if (Platform::Camera* camera = _camera.Get())
    {
        return camera;
    }
    Platform::Camera* main = Platform::Camera::Main();
    if (main != nullptr)
    {
        _camera = main;
    }
    return main;
}

// --- The world root ------------------------------------------------------------------------------

void ViewRig::PlaceWorld(Platform::SceneNode* world, const View::ViewFrame& frame)
{
    if (world == nullptr)
    {
        return;
    }
    _world = world;
    const View::ViewMat4 m = frame.WorldMatrix();
    const Platform::Vector3 position(static_cast<float>(m.M03), static_cast<float>(m.M13), static_cast<float>(m.M23));
    const Platform::Vector3 moved = world->LocalPosition() - position;
    // The limit is on the squared distance, so it stands for 0.00001 units: a shift of 0.000005 is
    // skipped. The comparison is with the node's actual position, so small shifts add up until
    // they are written.
    if (Platform::Vector3::Dot(moved, moved) >= PositionEpsilonSq)
    {
        world->SetLocalPosition(position);
    }
    // A w of 0.999999 is a turn of about 0.16 degrees; anything further from identity is reset,
    // and so is a NaN.
    if (!(world->LocalRotation().w > IdentityW))
    {
        world->SetLocalRotation(Platform::Quaternion::Identity());
    }
    // The scale is uniform, so one diagonal element of the matrix serves for all three axes.
    const float s = static_cast<float>(m.M00);
    const Platform::Vector3 scale(s, s, s);
    const Platform::Vector3 grown = world->LocalScale() - scale;
    if (Platform::Vector3::Dot(grown, grown) >= ScaleEpsilonSq)
    {
        world->SetLocalScale(scale);
    }
}

void ViewRig::RestoreWorld()
{
    Platform::SceneNode* world = _world.Get();
    if (world != nullptr)
    {
        // Unlike the near plane, the earlier placement isn't recorded; fixed identity values are
        // written instead.
        world->SetLocalPosition(Platform::Vector3::Zero());
        world->SetLocalRotation(Platform::Quaternion::Identity());
        world->SetLocalScale(Platform::Vector3::One());
    }
    _world.Reset();
}

// --- Engine hooks ------------------------------------------------------------------------------------

void ViewRig::OnDisable()
{
    Restore();
}

void ViewRig::OnDestroy()
{
    // Harmless if OnDisable has already restored the plane, since the recorded value is then NaN.
    Restore();
    // The shader globals and the flatten switch are shared state that would outlast this
    // component, so they are reset here.
    Presentation::ViewUniforms::ApplyIdentity();
    Presentation::ViewUniforms::SetD24Emulation(false);
    if (FlagAtSessionStart.has_value())
    {
        View::ViewFeatures::SetScreenFlatten(*FlagAtSessionStart);
    }
}

} // namespace Duskvane::App
