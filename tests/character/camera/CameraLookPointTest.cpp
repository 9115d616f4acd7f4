/*
 * Checks what the look point publishes about the spot being looked at, where it puts its two aim
 * targets, and how opening an item picker shifts it and the camera side. The ray starts at the
 * camera and its result arrives one frame after it was scheduled, so the tests run at least two
 * frames after changing the scene. With no hit, the view point comes from the look point's own
 * transform instead, which is why LookScene can turn the two apart. The published values are
 * static and are read without a reference to the component.
 */
#include "character/camera/CameraLookPoint.h"
#include "character/camera/SetBodyToCamera.h"
#include "character/camera/SetCameraSide.h"
#include "engine/camera/ThirdPersonFollow.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/objects/Signals.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Korvane::testing {
namespace {

using namespace engine;

// An item picker stand-in: opening raises OnActivate, closing OnDeactivate.
class Picker : public Component, public IActivatableDeactivatable {
public:
    void Activate() override { _open.Invoke(); }
    void Deactivate() override { _close.Invoke(); }
    Event<>& OnActivate() override { return _open; }
    Event<>& OnDeactivate() override { return _close; }

private:
    // Private, but handed out by reference, so the test can count the listeners left on each
    // event.
    Event<> _open;
    Event<> _close;
};

// Compares each component on its own, so a failure shows which axis is off; the tolerance applies
// per axis, not to the distance.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A camera at the origin looking along +Z, the look point on its own object beside it, and
// the two aim targets.
class LookScene {
public:
    engine::testing::TestWorld world;
    Camera* camera = nullptr;
    CameraLookPoint* look = nullptr;
    // This target stops following the view point when the view leaves the lock angle of the body;
    // the other one follows it at any angle.
    Transform* target = nullptr;
    Transform* targetNoLock = nullptr;

    // The rotation applies to the look point only, while the camera keeps looking along +Z. The
    // object is activated last, once the camera and both targets are set.
    explicit LookScene(const Vector3& lookEuler = Vector3::zero) {
        camera = &world.Create("Main Camera").AddComponent<Camera>();
        target = &world.Create("AimTarget").transform();
        targetNoLock = &world.Create("AimTargetNoLock").transform();
        GameObject& object = world.Create("LookPoint");
        object.SetActive(false);
        object.transform().SetEulerAngles(lookEuler);
        look = &object.AddComponent<CameraLookPoint>();
        look->_camera = Ref<Camera>(camera);
        look->_targetObject = Ref<Transform>(target);
        look->_targetObjectNoLock = Ref<Transform>(targetNoLock);
        object.SetActive(true);
    }

    // A wall across the view whose near face is `distance` ahead of the camera.
    Collider& Wall(float distance, bool trigger = false) {
        GameObject& object = world.Create("Wall " + std::to_string(distance));
        // The box is 0.1 m thick and placed by its centre, so half of that is added: a wall at 5
        // is centred on 5.05 and its near face is exactly at 5.
        object.transform().SetPosition(Vector3(0, 0, distance + 0.05f));
        auto& box = object.AddComponent<BoxCollider>();
        box.SetSize(Vector3(4, 4, 0.1f));
        box.SetTrigger(trigger);
        return box;
    }
};

TEST(CameraLookPoint, PublishesTheNearestHitAtLeastThreeMetresAwayOneFrameLate) {
    const struct {
        const char* view;
        std::vector<float> walls;
        float trigger;   // distance of a trigger wall, 0 for none
        float published; // distance of the published hit, 0 for none
    } cases[] = {
        {"hits at 1 and 5 m publish the 5 m one", {1, 5}, 0, 5},
        {"hits at 1 and 2 m publish the first", {1, 2}, 0, 1},
        {"the nearest of the far ones wins", {1, 4, 7}, 0, 4},
        {"a single hit beyond 3 m", {6}, 0, 6},
        {"a trigger is looked through", {8}, 4, 8},
    };
    for (const auto& k : cases) {
        LookScene scene;
        std::vector<Collider*> walls;
        for (float d : k.walls)
            walls.push_back(&scene.Wall(d));
        if (k.trigger > 0) scene.Wall(k.trigger, true);

        // The first frame only schedules the ray: nothing is known yet.
        scene.world.Frames(1);
        EXPECT_FALSE(CameraLookPoint::LookAtCollider.get()) << k.view;

        // The second frame collects the ray scheduled in the first.
        scene.world.Frames(1);
        Collider* expected = nullptr;
        // Finds the wall by its listed distance. The distances are copied unchanged from the
        // table, so comparing the floats for equality works.
        for (size_t i = 0; i < walls.size(); ++i)
            if (k.walls[i] == k.published) expected = walls[i];
        EXPECT_EQ(CameraLookPoint::LookAtCollider.get().get(), expected) << k.view;
        ExpectNear(CameraLookPoint::ViewPoint, Vector3(0, 0, k.published), 1e-3f, k.view);
        // The near face looks back at the camera, so its normal points along -Z.
        ExpectNear(CameraLookPoint::ViewPointNormal, Vector3(0, 0, -1), 1e-3f, k.view);
        ExpectNear(scene.target->position(), Vector3(0, 0, k.published), 1e-3f, k.view);
        ExpectNear(scene.targetNoLock->position(), Vector3(0, 0, k.published), 1e-3f, k.view);
    }
}

TEST(CameraLookPoint, WithoutAHitTheViewPointIs120MetresAheadOfItsOwnTransform) {
    // The look point's object faces +X while the camera looks along +Z into empty space.
    LookScene scene(Vector3(0, 90, 0));
    // Ahead of the camera but to the side of the look point. That it is hit shows that the ray
    // follows the camera, not the object's own direction.
    Collider& wall = scene.Wall(5);
    scene.world.Frames(2);
    ASSERT_TRUE(CameraLookPoint::LookAtCollider.get());

    wall.gameObject().SetActive(false);
    // Again two frames: the first may still deliver a ray from before the wall went, the second
    // brings the empty result.
    scene.world.Frames(2);
    EXPECT_FALSE(CameraLookPoint::LookAtCollider.get());
    ExpectNear(CameraLookPoint::ViewPoint, Vector3(120, 0, 0), 1e-3f, "view point");
    EXPECT_EQ(CameraLookPoint::ViewPointNormal.get(), Vector3::zero);
    ExpectNear(scene.targetNoLock->position(), Vector3(120, 0, 0), 1e-3f, "free target");
}

TEST(CameraLookPoint, LookingPastTheLockAngleLetsTheLockedTargetDriftAheadOfTheBody) {
    // One degree on either side of the lock angle of 110, plus a turn to the left to show that the
    // size of the angle counts and not its sign.
    const struct {
        float angle;
        bool locked;
    } cases[] = {{111, true}, {109, false}, {-111, true}};
    for (const auto& k : cases) {
        std::string view = "view turned " + std::to_string(k.angle) + " degrees";
        LookScene scene(Vector3(0, k.angle, 0));
        GameObject& body = scene.world.Create("Body");
        body.transform().SetPosition(Vector3(0, 0, 1));
        body.AddComponent<SetBodyToCamera>(); // claims the body with 110 degrees when enabled
        ASSERT_EQ(CameraLookPoint::Body(), &body.transform());
        ASSERT_EQ(CameraLookPoint::LockAngle(), 110);

        const int frames = 10;
        scene.world.Frames(frames);
        float rad = k.angle * Mathf::Deg2Rad;
        // There is no wall in this scene, so the view point is the fallback 120 m along the turned
        // look direction.
        Vector3 view3 = Vector3(std::sin(rad), 0, std::cos(rad)) * 120;
        ExpectNear(scene.targetNoLock->position(), view3, 1e-2f, view + ": free target");
        if (k.locked) {
            // 1 % of the remaining way each frame towards 200 m ahead of the body.
            Vector3 ahead(0, 0, 201);
            // The target starts at the origin and each frame leaves 99 % of the way. After ten
            // frames 0.99 to the tenth, about 0.904, is left, so the target has covered 0.096 of
            // 201 m and stands near z = 19.2. The 201 is the body's own z of 1 plus 200.
            float left = std::pow(0.99f, static_cast<float>(frames));
            ExpectNear(scene.target->position(), ahead * (1 - left), 1e-2f, view + ": locked target");
        } else {
            ExpectNear(scene.target->position(), view3, 1e-2f, view + ": locked target");
        }
    }
}

TEST(CameraLookPoint, ThePickerMovesTheLookPointAndBothCameraSidesAndBackWhileEnabled) {
    engine::testing::TestWorld world;
    auto& picker = world.Create("Picker").AddComponent<Picker>();

    GameObject& canvasObject = CreateUIObject("Canvas");
    auto& canvas = canvasObject.AddComponent<Canvas>();
    GameObject& markerObject = CreateUIObject("Marker", &canvasObject.transform());
    auto& marker = *markerObject.GetComponent<RectTransform>();

    auto& freeFollow = world.Create("Free").AddComponent<ThirdPersonFollow>();
    // The two cameras start with different sides so that the checks can tell whose value serves as
    // the default.
    freeFollow.cameraSide = 1;
    auto& zoomFollow = world.Create("Zoom").AddComponent<ThirdPersonFollow>();
    zoomFollow.cameraSide = 0.8f;

    GameObject& object = world.Create("LookPoint");
    object.SetActive(false);
    auto& look = object.AddComponent<CameraLookPoint>();
    look._camera = Ref<Camera>(&world.Create("Main Camera").AddComponent<Camera>());
    look._centerMarker = Ref<RectTransform>(&marker);
    look._mainCanvas = Ref<Canvas>(&canvas);
    look._lookPointRight = Vector3(0.7f, 0.5f, 0);
    // The look point and the camera side listen to the same picker independently, each with its
    // own handlers.
    look.InventoryActivatableDeactivatable = Ref<Object>(&picker);
    auto& side = object.AddComponent<SetCameraSide>();
    side.InventoryActivatableDeactivatable = Ref<Object>(&picker);
    side._freeCamera = Ref<ThirdPersonFollow>(&freeFollow);
    side._zoomedCamera = Ref<ThirdPersonFollow>(&zoomFollow);
    side._inventoryOpenSide = 0.2f;
    object.SetActive(true);
    // The default is taken from the free camera, not from the zoomed one with its 0.8. Closing the
    // picker therefore brings both cameras to 1.
    EXPECT_EQ(side.defaultSide(), 1);
    Rect rect = canvas.rectTransform().rect();
    ASSERT_GT(rect.width, 0);

    picker.Activate();
    // The move takes half a second. At 0.25 s the look point is midway between 0.5 and 0.7, and
    // the marker has moved by the same 0.1 as a share of the canvas width.
    world.Seconds(0.25f);
    // Half the time of an in-out ease is half the way.
    EXPECT_NEAR(look.lookPoint().x, 0.6f, 1e-3f);
    EXPECT_NEAR(marker.anchoredPosition().x, 0.1f * rect.width, 0.05f);
    EXPECT_GT(freeFollow.cameraSide, 0.2f);
    EXPECT_LT(freeFollow.cameraSide, 1.0f);
    // Together 0.55 s, a little past the end, so the final values can be checked closely. The
    // marker's 0.2 is the offset of 0.7 from the centre at 0.5.
    world.Seconds(0.3f);
    EXPECT_NEAR(look.lookPoint().x, 0.7f, 1e-5f);
    EXPECT_NEAR(marker.anchoredPosition().x, 0.2f * rect.width, 0.05f);
    EXPECT_NEAR(marker.anchoredPosition().y, 0, 1e-3f);
    EXPECT_FLOAT_EQ(freeFollow.cameraSide, 0.2f);
    EXPECT_FLOAT_EQ(zoomFollow.cameraSide, 0.2f);

    picker.Deactivate();
    world.Seconds(0.55f);
    EXPECT_NEAR(look.lookPoint().x, 0.5f, 1e-5f);
    EXPECT_NEAR(marker.anchoredPosition().x, 0, 0.05f);
    EXPECT_FLOAT_EQ(freeFollow.cameraSide, 1.0f);
    EXPECT_FLOAT_EQ(zoomFollow.cameraSide, 1.0f);

    // Disabled components no longer listen; destroyed ones leave nothing behind.
    look.SetEnabled(false);
    side.SetEnabled(false);
    EXPECT_TRUE(picker.OnActivate().Empty());
    EXPECT_TRUE(picker.OnDeactivate().Empty());
    // Nobody listens any more, so even after a full move time the look point and the camera side
    // are where closing the picker left them.
    picker.Activate();
    world.Seconds(0.55f);
    EXPECT_NEAR(look.lookPoint().x, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(freeFollow.cameraSide, 1.0f);

    look.SetEnabled(true);
    side.SetEnabled(true);
    // One handler each for the look point and the camera side; more would mean that enabling again
    // had doubled them.
    EXPECT_EQ(picker.OnActivate().Count(), 2u);
    Object::Destroy(object);
    world.Frames(1);
    EXPECT_TRUE(picker.OnActivate().Empty());
    // Opened with the listeners destroyed. Nothing is checked afterwards: the time of a whole move
    // only has to pass without touching the destroyed objects.
    picker.Activate();
    world.Seconds(0.55f);
}

} // namespace
} // namespace Korvane::testing
