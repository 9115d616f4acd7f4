/*
 * Tests small camera, rendering and physics components, each in a world of its own. A test wires
 * up a component by setting its fields directly, advances frames, seconds or physics steps, and
 * then reads the result from the object or system that the component controls. The kind of step
 * matters: some effects wait for a physics step, some for a number of frames and some for elapsed
 * time. Several tests keep a reference to live settings or results, so later checks see changes
 * without fetching them again.
 */
#include "engine/camera/PositionComposer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Slider.h"
#include "foundation/camera/FlyingCamera.h"
#include "foundation/camera/VirtualCameraAccess.h"
#include "foundation/physics/DropRigidbody.h"
#include "foundation/physics/SpherecastNearest.h"
#include "foundation/render/RenderFeatureToggler.h"
#include "foundation/render/RenderScaleController.h"
#include "foundation/render/PPController.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace engine {
namespace {

// Compares each axis separately, so a failure shows which one is off.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(VirtualCameraAccessTest, OffsetHeightAndResetOverOneSecond) {
    testing::TestWorld world;
    GameObject& object = world.Create("VirtualCamera");
    auto& camera = object.AddComponent<VirtualCamera>();
    auto& composer = object.AddComponent<PositionComposer>();
    composer.targetOffset = Vector3(1, 2, 3);
    auto& access = object.AddComponent<VirtualCameraAccess>();
    access._virtualCamera = &camera;
    access._transposer = &composer;
    // This is the offset that a reset goes back to. It equals the composer's starting offset, so
    // the last check expects the original values again.
    access._bodyOffset = Vector3(1, 2, 3);

    access.SetOffsetY(5);
    // Halfway through, y only has to lie between 2 and 5. The shape of the curve is left open, and
    // just the end value is checked closely.
    world.Seconds(0.5f);
    EXPECT_GT(composer.targetOffset.y, 2);
    EXPECT_LT(composer.targetOffset.y, 5);
    // This makes 1.1 s in total, a little past the one-second transition, so rounding in the time
    // steps cannot leave it unfinished. X and z must not have moved.
    world.Seconds(0.6f);
    ExpectNear(composer.targetOffset, Vector3(1, 5, 3));
    access.ResetBodyOffset();
    world.Seconds(1.1f);
    ExpectNear(composer.targetOffset, Vector3(1, 2, 3));
}

TEST(RenderScaleControllerTest, SliderDrivesTheRenderScale) {
    testing::TestWorld world;
    GameObject& object = world.Create("Settings");
    auto& slider = object.AddComponent<Slider>();
    slider.SetMinValue(0.25f);
    auto& controller = object.AddComponent<RenderScaleController>();
    controller.renderScaleSlider = &slider;
    // Gives the controller a frame to start listening to the slider before the value changes.
    world.Frames(1);
    slider.SetValue(0.5f);
    EXPECT_FLOAT_EQ(world.world().System<RenderSystem>().renderScale(), 0.5f);
    // The slider outlives the controller here. Its next change must not reach the render scale,
    // which stays at 0.5 although the slider moves to 0.75.
    Object::Destroy(controller);
    world.Frames(1);
    slider.SetValue(0.75f);
    EXPECT_FLOAT_EQ(world.world().System<RenderSystem>().renderScale(), 0.5f) << "no listener left";
}

TEST(RenderFeatureTogglerTest, FirstInstanceWins) {
    testing::TestWorld world;
    auto& first = world.Create("Features").AddComponent<RenderFeatureToggler>();
    EXPECT_TRUE(first.renderFeatures.empty());
    GameObject& second = world.Create("Features2");
    // The second instance destroys its whole object while being added: no frame runs before the
    // check, and the first one stays registered.
    second.AddComponent<RenderFeatureToggler>();
    EXPECT_EQ(RenderFeatureToggler::Instance(), &first);
    EXPECT_TRUE(second.IsDestroyed());
}

// The scene's switches reach the renderer: each toggle by its feature's name, the
// post-processing switch tone mapping and anti-aliasing together.
TEST(RenderFeatureTogglerTest, TogglesAndPostProcessingSwitchTheRenderersFeatures) {
    testing::TestWorld world;
    auto& features = world.Create("Features").AddComponent<RenderFeatureToggler>();
    for (const char* name : {"Shadows", "Fog"})
        features.renderFeatures.push_back(RenderFeatureToggle{name});
    auto& pp = world.Create("PP").AddComponent<PPController>();
    // A reference to the renderer's own settings, so the checks below see each switch as soon as
    // it is made.
    const RenderFeatures& now = world.world().System<RenderSystem>().settings().features;
    EXPECT_TRUE(features.SetActive("Shadows", false));
    EXPECT_TRUE(features.SetActive("Fog", false));
    EXPECT_FALSE(features.SetActive("ToneMapping", false)) << "not held by this toggler";
    pp.SetPostProcessing(false);
    EXPECT_FALSE(now.shadows);
    EXPECT_FALSE(now.fog);
    EXPECT_FALSE(now.toneMapping);
    EXPECT_FALSE(now.antiAliasing);
    pp.SetPostProcessing(true);
    EXPECT_TRUE(features.SetActive("Shadows", true));
    EXPECT_TRUE(now.toneMapping && now.antiAliasing && now.shadows);
    // This toggle belongs to no toggler. A name that the renderer does not know gives false and a
    // warning in the log, not a failure.
    EXPECT_FALSE(RenderFeatureToggle{"Bloom"}.SetActive(true));
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "no render feature called 'Bloom'"));
}

TEST(SpherecastNearestTest, CollectsTheCollidersAroundIt) {
    testing::TestWorld world;
    auto& near = world.Create("Near").AddComponent<SphereCollider>();
    near.transform().SetPosition(Vector3(1, 0, 0));
    auto& far = world.Create("Far").AddComponent<SphereCollider>();
    far.transform().SetPosition(Vector3(10, 0, 0));
    auto& probe = world.Create("Probe").AddComponent<SpherecastNearest>();
    // The probe stays at the origin. The near collider's centre is 1 away, inside the radius,
    // while the far one is 10 away and well outside it.
    probe.radius = 2;
    world.FixedSteps(1);
    world.Frames(1);
    // A reference to the probe's own list, so the checks after the move and after the destruction
    // read its current content.
    const auto& found = probe.colliders();
    EXPECT_NE(std::find(found.begin(), found.end(), &near), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), &far), found.end());

    // Moved away, the query finds nothing and the old entry stays; destroyed, it reads empty
    // instead of pointing at freed memory.
    probe.transform().SetPosition(Vector3(0, 50, 0));
    world.Frames(1);
    ASSERT_EQ(found[0], &near);
    Object::Destroy(&near.gameObject());
    world.Frames(1);
    EXPECT_EQ(found[0].get(), nullptr);
}

TEST(DropRigidbodyTest, PlacesTheCopyAfterAStepAndLetsItFallTwoFramesLater) {
    testing::TestWorld world;
    Template crate("Crate", [](GameObject& root) {
        // The copies start kinematic, so they hang where they are placed until the dropper
        // releases them. That makes the two stages of the drop visible to the test.
        root.AddComponent<BoxCollider>();
        root.AddComponent<Rigidbody>().SetKinematic(true);
    });
    Transform& spot = world.Create("Spot").transform();
    spot.SetPosition(Vector3(0, 3, 0));
    spot.SetRotation(Quaternion::Euler(0, 45, 0));
    auto& drop = world.Create("Dropper").AddComponent<DropRigidbody>();
    drop._rb = crate;
    drop.targetPos = &spot;

    // This call only starts the drop. The copy appears with the next physics step, so it must not
    // be looked for straight away.
    drop.Detach();
    EXPECT_EQ(drop.lastCopy(), nullptr) << "nothing before the physics step";
    world.FixedSteps(1);
    Rigidbody* copy = drop.lastCopy();
    ASSERT_NE(copy, nullptr);
    ExpectNear(copy->transform().position(), Vector3(0, 3, 0));
    // Compares the angle between the rotations and not their components, because a quaternion and
    // its negative describe the same rotation.
    EXPECT_NEAR(Quaternion::Angle(copy->transform().rotation(), spot.rotation()), 0, 1e-2f);
    EXPECT_TRUE(copy->isKinematic());
    // One frame more than the two the release needs. Before these frames the copy was still
    // kinematic.
    world.Frames(3);
    EXPECT_FALSE(copy->isKinematic());
}

TEST(FlyingCameraTest, MovesAlongTheMainCameraViewWithoutFrameTime) {
    testing::TestWorld world;
    GameObject& main = world.Create("Main");
    main.SetTag(Camera::kMainCameraTag);
    main.AddComponent<Camera>();
    // The main camera is turned while the flyer keeps its default rotation, so movement along +X
    // shows that the main camera's view sets the direction.
    main.transform().SetRotation(Quaternion::Euler(0, 90, 0)); // looking along +X
    GameObject& flyer = world.Create("Flyer");
    flyer.AddComponent<FlyingCamera>();
    world.input().Move("<Gamepad>/leftStick", Vector2(0, 1));
    // The two frames differ in length fifty times over while the stick stays pushed forward. A
    // total of 2 matches one unit for each frame, whereas movement scaled by time would come
    // almost entirely from the first.
    world.Frames(1, 0.5f);
    world.Frames(1, 0.01f);
    EXPECT_NEAR(flyer.transform().position().x, 2, 0.05f);
    EXPECT_NEAR(flyer.transform().position().z, 0, 0.05f);
}

} // namespace
} // namespace engine
