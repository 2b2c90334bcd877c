/*
 * Keeps a list of the living cameras, from which the main one is picked, and converts between
 * world points and pixels. Constructors and destructors maintain the list without a lock, so they
 * must not overlap with Main on another thread. Both mappings read the node's pose at the time of
 * the call and use the same field of view and aspect, which makes them inverses of each other for
 * points in front of the camera.
 */
#include "Platform/Render/Camera.h"

#include "Contracts/Errors.h"
#include "Platform/Math/MathFunctions.h"
#include "Platform/Scene/SceneNode.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

std::vector<Camera*>& Cameras()
{
    // Created on first use, so a camera built during static initialisation still finds a
    // constructed list. The pointers are not owned.
    static std::vector<Camera*> cameras;
    return cameras;
}

} // namespace

std::string ToString(CameraClear value)
{
    switch (value)
    {
    case CameraClear::Sky:
        return "Sky";
    case CameraClear::SolidColor:
        return "SolidColor";
    case CameraClear::DepthOnly:
        return "DepthOnly";
    case CameraClear::Nothing:
        return "Nothing";
    }
    return std::to_string(static_cast<int>(value));
}

Camera::Camera()
{
    Cameras().push_back(this);
}

Camera::~Camera()
{
    std::vector<Camera*>& cameras = Cameras();
    // remove keeps the order of the remaining cameras, which Main relies on.
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

Camera* Camera::Main() noexcept
{
    for (Camera* camera : Cameras())
    {
        // Several cameras may be marked at once; a disabled one is passed over in favour of the
        // next.
        if (camera->_isMain && camera->IsActiveAndEnabled())
        {
            return camera;
        }
    }
    return nullptr;
}

void Camera::SetNearPlane(float distance)
{
    // The negated comparisons also reject NaN. The limit is the current far plane, so moving both
    // planes beyond it means setting the far one first.
    if (!(distance > 0.0f) || !(distance < _far))
    {
        throw ArgumentOutOfRangeError("near", "the near plane must lie between 0 and the far plane");
    }
    _near = distance;
}

void Camera::SetFarPlane(float distance)
{
    // Infinity would pass the first comparison, hence the separate finite test.
    if (!(distance > _near) || !std::isfinite(distance))
    {
        throw ArgumentOutOfRangeError("far", "the far plane must lie beyond the near plane");
    }
    _far = distance;
}

void Camera::SetVerticalFov(float degrees)
{
    if (!(degrees > 0.0f && degrees < 180.0f))
    {
        throw ArgumentOutOfRangeError("degrees", "the field of view must lie between 0 and 180 degrees");
    }
    _fieldOfView = degrees;
}

void Camera::SetScreenSize(int32_t width, int32_t height)
{
    if (width < 1)
    {
        throw ArgumentOutOfRangeError("width", "the screen needs at least one pixel");
    }
    if (height < 1)
    {
        throw ArgumentOutOfRangeError("height", "the screen needs at least one pixel");
    }
    _pixelWidth = width;
    _pixelHeight = height;
}

Vector3 Camera::Position() const noexcept
{
    return Node().Position();
}

Vector3 Camera::Forward() const noexcept
{
    return Node().Forward();
}

Ray Camera::RayThroughPixel(Vector3 screenPoint) const noexcept
{
    const float tanHalf = std::tan(0.5f * _fieldOfView * DegToRad);
    const float ndcX = 2.0f * screenPoint.x / static_cast<float>(_pixelWidth) - 1.0f;
    const float ndcY = 2.0f * screenPoint.y / static_cast<float>(_pixelHeight) - 1.0f;
    // At depth 1 the view is tanHalf high on either side of the axis, about 0.577 for 60 degrees.
    // Pixel 0 maps to -1, the middle to 0 and the full width to 1 before this scaling.
    const Vector3 local(ndcX * tanHalf * Aspect(), ndcY * tanHalf, 1.0f);
    const Quaternion rotation = Node().Rotation();
    const Vector3 direction = rotation.Rotate(local);
    // The direction still has a view depth of 1 here, so multiplying by _near lands on the near
    // plane; Ray normalises it only afterwards.
    return Ray(Node().Position() + direction * _near, direction);
}

Vector3 Camera::WorldToPixel(Vector3 worldPoint) const noexcept
{
    const Vector3 local = Node().Rotation().Inverse().Rotate(worldPoint - Node().Position());
    const float tanHalf = std::tan(0.5f * _fieldOfView * DegToRad);
    const float depth = local.z;
    // Meaningful only for a positive depth: behind the camera the sign flips both coordinates, and
    // at depth 0 this divides by zero. Callers need to check the returned z.
    const float ndcX = local.x / (depth * tanHalf * Aspect());
    const float ndcY = local.y / (depth * tanHalf);
    return {(ndcX + 1.0f) * 0.5f * static_cast<float>(_pixelWidth),
            (ndcY + 1.0f) * 0.5f * static_cast<float>(_pixelHeight), depth};
}

} // namespace Duskvane::Platform
