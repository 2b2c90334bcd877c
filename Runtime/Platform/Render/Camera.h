#pragma once
// A perspective camera on a scene node: it looks along the node's forward axis (+Z) with the
// node's up, clears the screen as set, sees between its near and far planes under a vertical
// field of view, and maps between world points and screen pixels (origin at the bottom-left
// corner, x right, y up) of a screen of ScreenWidth x ScreenHeight.

#include "Platform/Math/Color.h"
#include "Platform/Math/Ray.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Scene/Component.h"

#include <cstdint>
#include <string>

namespace Duskvane::Platform
{

enum class CameraClear : uint8_t
{
    Sky = 0,
    SolidColor = 1,
    DepthOnly = 2,
    Nothing = 3,
};

std::string ToString(CameraClear value);

class Camera : public Component
{
public:
    Camera();
    ~Camera() override;

    // The first camera, in creation order, marked as the main one and active and enabled; null
    // when there is none.
    static Camera* Main() noexcept;
    bool IsMain() const noexcept { return _isMain; }
    void SetIsMain(bool main) noexcept { _isMain = main; }

    // --- Clearing --------------------------------------------------------------------------
    CameraClear Clear() const noexcept { return _clear; }
    void SetClear(CameraClear clear) noexcept { _clear = clear; }
    Color ClearColor() const noexcept { return _background; }
    void SetClearColor(Color color) noexcept { _background = color; }

    // --- Projection --------------------------------------------------------------------------
    // Distances along the view axis in metres; the near plane is kept above 0 and the far one
    // beyond it (values that break that are ArgumentOutOfRangeError "near" / "far").
    float NearPlane() const noexcept { return _near; }
    void SetNearPlane(float distance);
    float FarPlane() const noexcept { return _far; }
    void SetFarPlane(float distance);
    // Vertical field of view in degrees, (0, 180) (ArgumentOutOfRangeError "degrees").
    float VerticalFov() const noexcept { return _fieldOfView; }
    void SetVerticalFov(float degrees);
    // The screen in pixels (each at least 1; ArgumentOutOfRangeError "width" / "height").
    int32_t ScreenWidth() const noexcept { return _pixelWidth; }
    int32_t ScreenHeight() const noexcept { return _pixelHeight; }
    void SetScreenSize(int32_t width, int32_t height);
    float Aspect() const noexcept
    {
        return static_cast<float>(_pixelWidth) / static_cast<float>(_pixelHeight);
    }

    // --- Pose (the node's) -----------------------------------------------------------------
    Vector3 Position() const noexcept;
    Vector3 Forward() const noexcept;

    // --- Mapping ---------------------------------------------------------------------------
    // The ray from the near plane through the pixel (screenPoint.x, screenPoint.y); z is ignored.
    Ray RayThroughPixel(Vector3 screenPoint) const noexcept;
    // The pixel a world point lands on, with z its distance in front of the camera along the
    // view axis (negative behind it).
    Vector3 WorldToPixel(Vector3 worldPoint) const noexcept;

private:
    bool _isMain = false;
    CameraClear _clear = CameraClear::Sky;
    Color _background{0.19f, 0.3f, 0.47f, 0.0f};
    float _near = 0.3f;
    float _far = 1000.0f;
    float _fieldOfView = 60.0f;
    int32_t _pixelWidth = 1920;
    int32_t _pixelHeight = 1080;
};

} // namespace Duskvane::Platform
