// The real camera's projections (the component lives with the renderer).
#include "engine/render/Camera.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class CameraProjection : public ::testing::Test {
protected:
    CameraProjection() {
        GameObject& object = world.Create("Main Camera");
        // Camera::main finds cameras by this tag.
        object.SetTag(Camera::kMainCameraTag);
        camera = &object.AddComponent<Camera>();
        // Turned about two axes and away from the origin, so a swapped axis or a missing offset
        // changes the results.
        object.transform().SetPositionAndRotation(Vector3(3, 2, -5), Quaternion::Euler(20, 35, 0));
    }
    testing::TestWorld world;
    Camera* camera;
};

TEST_F(CameraProjection, TheRayThroughTheScreenCentreIsTheCamerasForward) {
    Ray ray = camera->ScreenPointToRay(Vector2(Screen::width() * 0.5f, Screen::height() * 0.5f));
    EXPECT_EQ(ray.direction, camera->transform().forward());
    // It starts on the near plane.
    EXPECT_EQ(ray.origin,
              camera->transform().position() + camera->transform().forward() * camera->nearClipPlane());
    EXPECT_EQ(camera->ViewportPointToRay(Vector2(0.5f, 0.5f)).direction, camera->transform().forward());

    camera->SetOrthographic(true);
    Ray side = camera->ViewportPointToRay(Vector2(1, 0.5f));
    // Orthographic rays all run parallel to the camera's forward; only their origins differ.
    EXPECT_EQ(side.direction, camera->transform().forward());
    // The right edge is half the view's width from the centre, which is the orthographic size
    // times the aspect ratio. The earlier perspective ray began at the centre of the same near
    // plane, so it serves as the reference.
    EXPECT_NEAR(Vector3::Distance(side.origin, ray.origin), camera->orthographicSize() * camera->aspect(),
                1e-3f);
}

TEST_F(CameraProjection, ScreenEdgesAreHalfTheFieldOfViewAway) {
    Ray top = camera->ViewportPointToRay(Vector2(0.5f, 1));
    // The field of view is measured vertically, so the top edge is half of it away from forward.
    EXPECT_NEAR(Vector3::Angle(top.direction, camera->transform().forward()), camera->fieldOfView() * 0.5f,
                1e-3f);
    Ray upper = camera->ViewportPointToRay(Vector2(0.5f, 0.75f));
    // Up on the screen is up for the camera.
    EXPECT_GT(Vector3::Dot(upper.direction, camera->transform().up()), 0);
    Ray right = camera->ViewportPointToRay(Vector2(0.9f, 0.5f));
    EXPECT_GT(Vector3::Dot(right.direction, camera->transform().right()), 0);
}

TEST_F(CameraProjection, WorldAndScreenPointsRoundTrip) {
    const Vector3 points[] = {Vector3(3, 2, 5), Vector3(0, 0, 0), Vector3(10, -4, 30),
                              Vector3(2.5f, 2.1f, -4.2f)};
    for (const Vector3& world : points) {
        Vector3 screen = camera->WorldToScreenPoint(world);
        // The z of a screen point is its depth in front of the camera. The way back needs it, as x
        // and y alone only fix a ray.
        EXPECT_GT(screen.z, 0);
        Vector3 back = camera->ScreenToWorldPoint(screen);
        EXPECT_NEAR(Vector3::Distance(back, world), 0, 1e-3f) << world.x << "," << world.y << "," << world.z;
        Ray ray = camera->ScreenPointToRay(screen);
        Vector3 toPoint = (world - ray.origin).Normalized();
        // Both directions have unit length, so a dot product of 1 means that the ray runs through
        // the point.
        EXPECT_NEAR(Vector3::Dot(toPoint, ray.direction), 1, 1e-5f);
    }
    Vector3 ahead = camera->transform().position() + camera->transform().forward() * 7;
    Vector3 centre = camera->WorldToScreenPoint(ahead);
    EXPECT_NEAR(centre.x, Screen::width() * 0.5f, 1e-2f);
    EXPECT_NEAR(centre.y, Screen::height() * 0.5f, 1e-2f);
    // Depth is measured along forward, so a point 7 units ahead gives 7 whatever the camera's
    // rotation.
    EXPECT_NEAR(centre.z, 7, 1e-4f);
}

TEST_F(CameraProjection, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), camera);
    auto& other = world.Create("Other").AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), camera);
    camera->SetEnabled(false);
    // An enabled camera without the tag doesn't stand in for the disabled one.
    EXPECT_EQ(Camera::main(), nullptr);
    other.gameObject().SetTag(Camera::kMainCameraTag);
    EXPECT_EQ(Camera::main(), &other);
    // Two cameras exist, but the disabled one isn't listed.
    EXPECT_EQ(Camera::allCameras().size(), 1u);
}

TEST_F(CameraProjection, FieldOfViewStaysInItsRange) {
    // The angle is clamped to 1 to 179 degrees.
    camera->SetFieldOfView(0);
    EXPECT_EQ(camera->fieldOfView(), 1);
    camera->SetFieldOfView(500);
    EXPECT_EQ(camera->fieldOfView(), 179);
    // Not a number has no nearest limit, so the setter keeps the last valid value.
    camera->SetFieldOfView(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(camera->fieldOfView(), 179);
}

} // namespace
} // namespace engine
