/*
 * Checks how the main camera is chosen, which camera settings are refused, and how pixels and
 * world points map to each other. Every test makes its cameras as components of nodes in its own
 * scene. Camera::Main is asked again after each change, so the choice has to follow marking,
 * enabling, node activity and destruction at once. The mapping test sends pixels out as rays and
 * brings a point on one of them back.
 */
#include "Platform/Render/Camera.h"

#include "Contracts/Errors.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Scene/Scene.h"

#include <gtest/gtest.h>

namespace Duskvane::Tests
{
namespace
{

using namespace Platform;

// Takes the actual value first and the expected one second.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Camera, MainIsTheFirstMarkedActiveEnabledCamera)
{
    Scene scene;
    EXPECT_EQ(Camera::Main(), nullptr);
    auto* other = scene.CreateNode("Other")->AddComponent<Camera>();
    auto* eye = scene.CreateNode("CentreEye")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), nullptr) << "no camera is marked main";
    eye->SetIsMain(true);
    EXPECT_EQ(Camera::Main(), eye);
    other->SetIsMain(true);
    // With both marked, the choice falls on the camera that was created first, although it was
    // marked second.
    EXPECT_EQ(Camera::Main(), other);
    other->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), eye);
    // An inactive node rules its camera out just as disabling the component does.
    eye->Node().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    // Made eligible again first, so that the empty result below is due to the destruction and not
    // to the inactive node.
    eye->Node().SetActive(true);
    scene.Destroy(&eye->Node());
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST(Camera, ClearAndPlanesReadBackAndAreChecked)
{
    Scene scene;
    auto* camera = scene.CreateNode("Eye")->AddComponent<Camera>();
    camera->SetClear(CameraClear::SolidColor);
    camera->SetClearColor(Color(0, 0, 0, 0));
    camera->SetFarPlane(1500);
    camera->SetNearPlane(0.05f);
    EXPECT_EQ(camera->Clear(), CameraClear::SolidColor);
    EXPECT_EQ(camera->ClearColor(), Color(0, 0, 0, 0));
    EXPECT_EQ(camera->NearPlane(), 0.05f);
    EXPECT_EQ(camera->FarPlane(), 1500.0f);
    EXPECT_THROW(camera->SetNearPlane(0), ArgumentOutOfRangeError);
    // The near plane must stay in front of the far plane, which is at 1500 here.
    EXPECT_THROW(camera->SetNearPlane(2000), ArgumentOutOfRangeError);
    // The same rule from the other side: 0.01 lies nearer than the near plane at 0.05.
    EXPECT_THROW(camera->SetFarPlane(0.01f), ArgumentOutOfRangeError);
    // At 180 degrees the half angle is 90, whose tangent has no finite value to project with.
    EXPECT_THROW(camera->SetVerticalFov(180), ArgumentOutOfRangeError);
    EXPECT_THROW(camera->SetScreenSize(0, 10), ArgumentOutOfRangeError);
    EXPECT_EQ(ToString(CameraClear::DepthOnly), "DepthOnly");
}

TEST(Camera, ScreenPointsAndWorldPointsMapBothWays)
{
    Scene scene;
    SceneNode* node = scene.CreateNode("Eye");
    // Off the origin and turned, so that a mix-up of camera space and world space would show in
    // the results.
    node->SetPose({1, 1.6f, -2}, Quaternion::AngleAxis(30, Vector3::Up()));
    auto* camera = node->AddComponent<Camera>();
    camera->SetScreenSize(1000, 500);
    camera->SetVerticalFov(90);
    camera->SetNearPlane(0.1f);

    // The centre pixel looks straight ahead, from the near plane.
    const Ray centre = camera->RayThroughPixel({500, 250, 0});
    ExpectNear(centre.direction, camera->Forward());
    ExpectNear(centre.origin, camera->Position() + camera->Forward() * 0.1f);

    // With a 90 degree vertical field the top edge is 45 degrees up.
    const Ray top = camera->RayThroughPixel({500, 500, 0});
    // Both vectors have length 1, so their dot product is the sine of 45 degrees, about 0.7071.
    // The top edge is y = 500, so pixel rows count upwards.
    EXPECT_NEAR(Vector3::Dot(top.direction, node->Up()), std::sqrt(0.5f), 1e-5f);

    // A point along any ray lands back on its pixel, at its depth.
    const Vector3 pixel(123, 456, 0);
    const Ray ray = camera->RayThroughPixel(pixel);
    // Any distance beyond the near plane would do, since all points of the ray share one pixel.
    const Vector3 world = ray.GetPoint(7.0f);
    const Vector3 back = camera->WorldToPixel(world);
    EXPECT_NEAR(back.x, pixel.x, 1e-2f);
    EXPECT_NEAR(back.y, pixel.y, 1e-2f);
    EXPECT_GT(back.z, 0.0f);
    // The sign of z is what tells points behind the camera from those in front.
    EXPECT_LT(camera->WorldToPixel(camera->Position() - camera->Forward()).z, 0.0f) << "behind the camera";
}

} // namespace
} // namespace Duskvane::Tests
