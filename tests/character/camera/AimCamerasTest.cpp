/*
 * Checks how look input becomes a view direction, how the camera rig picks its live camera, and
 * how the zoom camera and the look point's body are switched by events. The first scene puts an
 * aim controller on a child of a character, so the view in the world is the body's turn plus the
 * child's own. The second scene builds a rig with chosen child cameras under a player. Components
 * are mostly set up on inactive objects, since enabling is what connects them. Event counts are
 * compared before and after disabling or destroying to prove that handlers are removed.
 */
#include "character/animation/PlayerAimController.h"
#include "character/animation/WeaponAnimationSystem.h"
#include "character/camera/AimCameraRig.h"
#include "character/camera/CameraLookPoint.h"
#include "character/camera/SetBodyToCamera.h"
#include "character/camera/ViewToggler.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/InputAxisController.h"
#include "engine/camera/ThirdPersonAim.h"
#include "engine/camera/ThirdPersonFollow.h"
#include "engine/camera/VirtualCamera.h"
#include "foundation/objects/Signals.h"
#include "tests/character/CharacterFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace Korvane::testing {
namespace {

using Mode = PlayerAimController::CouplingMode;

// An activation source the test can fire by hand. Its event is reachable from outside, so the
// number of listeners can be counted.
class Source : public Component, public IActivatable {
public:
    void Activate() override { _activate.Invoke(); }
    Event<>& OnActivate() override { return _activate; }

private:
    Event<> _activate;
};

// Angles a full turn apart mean the same direction but differ as numbers; wrapping them first lets
// a plain difference be compared.
float Wrap(float angle) {
    return CharacterThirdPerson::NormalizeAngle(angle);
}

// A character without a body (it turns its transform) whose aim core carries the aim
// controller.
class AimScene : public CharacterScene {
public:
    CharacterThirdPerson* c = nullptr;
    PlayerAimController* aim = nullptr;
    // The transform the look axes turn. It is a child of the character, so a turn of the body
    // carries it along unless the axes make up for it.
    Transform* core = nullptr;

    // The object stays inactive until the character reference and the mode are set, because the
    // controller hooks into the character when it is enabled. Call this once per scene, before any
    // other member is used.
    void Build(Mode mode, bool withBody = false) {
        Ground();
        MainCamera();
        c = &Character(Vector3(0, 1, 0), withBody);
        GameObject& object = world.Create("AimCore", &c->transform());
        object.SetActive(false);
        core = &object.transform();
        c->_aimCoreT = Ref<Transform>(core);
        aim = &object.AddComponent<PlayerAimController>();
        aim->_characterController = Ref<CharacterThirdPerson>(c);
        aim->PlayerRotation = mode;
        object.SetActive(true);
    }
    // The view direction as the player sees it: the body's yaw plus the local yaw of the core.
    float WorldYaw() const { return Wrap(core->eulerAngles().y); }
};

class AimCameraTest : public ::testing::Test, public AimScene {};

TEST(AimController, TheAxesTurnTheAimCoreAndTheModeDecidesTheStrafing) {
    // Both coupled modes strafe even though no movement input is given here; only the decoupled
    // mode leaves strafing off.
    const struct {
        Mode mode;
        bool strafing;
    } cases[] = {{Mode::Coupled, true}, {Mode::CoupledWhenMoving, true}, {Mode::Decoupled, false}};
    for (const auto& k : cases) {
        AimScene scene;
        scene.Build(k.mode);
        // The axes are written directly instead of through input, and one fixed step carries them
        // over: the vertical axis becomes the pitch and the horizontal one the yaw of the core.
        scene.aim->HorizontalLook.value = 30;
        scene.aim->VerticalLook.value = 10;
        scene.world.FixedSteps(1);
        SCOPED_TRACE(static_cast<int>(k.mode));
        EXPECT_EQ(scene.c->IsStrafing(), k.strafing);
        EXPECT_EQ(scene.core->localRotation(), Quaternion::Euler(10, 30, 0));
    }
}

TEST_F(AimCameraTest, InStrafeTheBodyTurnsUnderAViewThatKeepsItsWorldDirection) {
    Build(Mode::Coupled);
    aim->HorizontalLook.value = 40;
    world.FixedSteps(20);
    ASSERT_TRUE(c->IsStrafing());
    // Without input the body settles at its strafe offset from the view.
    EXPECT_GT(std::fabs(Wrap(Yaw(*c))), 1.0f);
    EXPECT_NEAR(WorldYaw(), 40, 1e-2f);
    // The axis has to follow the core's new local yaw. With the body at 15 degrees, for example, a
    // view at 40 needs an axis of 25; an axis left at 40 would swing the view on the next step.
    EXPECT_NEAR(aim->HorizontalLook.value, Wrap(core->localEulerAngles().y), 1e-2f);
}

TEST(AimController, DecoupledTheBodyTurnsToItsMovementAndTheViewStaysPut) {
    // The same expectations must hold whether the character turns its transform or a rigid body.
    const struct {
        const char* view;
        bool body;
    } cases[] = {{"no body", false}, {"a rigid body", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.view);
        AimScene scene;
        scene.Build(Mode::Decoupled, k.body);
        // Sideways input while the view looks along +Z, so the body starts turning to the right;
        // ten steps take it past 30 degrees.
        scene.c->InputMovement = Vector2(1, 0);
        scene.world.FixedSteps(10);
        ASSERT_FALSE(scene.c->IsStrafing());
        float bodyYaw = Wrap(AimScene::Yaw(*scene.c));
        EXPECT_GT(bodyYaw, 30.0f);
        EXPECT_NEAR(scene.WorldYaw(), 0, 1e-2f);
        // A body turned by some angle needs the opposite angle on the axis for the two to add up
        // to a view at 0.
        EXPECT_NEAR(scene.aim->HorizontalLook.value, -bodyYaw, 1e-2f);
        EXPECT_NEAR(scene.aim->VerticalLook.value, 0, 1e-2f);
        // The next step starts from the axes: the view is still where it was.
        scene.c->InputMovement = Vector2::zero;
        scene.world.FixedSteps(3);
        EXPECT_NEAR(scene.WorldYaw(), 0, 1e-2f);
    }
}

TEST_F(AimCameraTest, SetLookDirectionReadsTheDirectionRelativeToTheCharacter) {
    Build(Mode::Decoupled);
    // Facing +X is a world yaw of 90, which is subtracted from each direction's own yaw. World -Z
    // has a yaw of 180 and so reads as 90, and +X itself reads as 0. Positive pitch looks down.
    c->transform().SetEulerAngles(Vector3(0, 90, 0));
    const struct {
        Vector3 direction;
        float yaw;
        float pitch;
    } cases[] = {
        {Vector3(1, 0, 0), 0, 0},
        {Vector3(0, 0, -1), 90, 0}, // the character faces +X: -Z is its right
        {Vector3(1, -1, 0), 0, 45},
        {Vector3(0.001f, -1, 0), 0, 70}, // straight down stops at the pitch range
        {Vector3(-1, 0, 0.001f), 180, 0},
    };
    for (const auto& k : cases) {
        aim->SetLookDirection(k.direction);
        SCOPED_TRACE(::testing::Message() << k.direction.x << " " << k.direction.y << " " << k.direction.z);
        // The last direction is 0.06 degrees off straight behind and may come out near -180
        // instead of 180. Wrapping the difference accepts both, where comparing the raw values
        // would fail by a full turn.
        EXPECT_NEAR(std::fabs(Wrap(aim->HorizontalLook.value - k.yaw)), 0, 0.2f);
        EXPECT_NEAR(aim->VerticalLook.value, k.pitch, 0.2f);
    }
}

TEST_F(AimCameraTest, TheCharacterHooksAreHeldOnlyWhileEnabled) {
    Build(Mode::Decoupled);
    // Only differences from these counts are checked, so other listeners on the same events do not
    // matter as long as their number stays the same.
    size_t pre = c->OnPreUpdate.Count();
    size_t turned = c->OnRotatedInStrafe.Count();
    aim->SetEnabled(false);
    EXPECT_EQ(c->OnPreUpdate.Count(), pre - 1);
    EXPECT_EQ(c->OnPostUpdate.Count(), pre - 1);
    EXPECT_EQ(c->OnRotatedInStrafe.Count(), turned - 1);
    // With the hooks gone, a changed axis must not reach the core, which still has the rotation it
    // was created with.
    aim->HorizontalLook.value = 50;
    world.FixedSteps(1);
    EXPECT_EQ(core->localRotation(), Quaternion::identity);

    aim->SetEnabled(true);
    aim->OnEnable(); // a second call never doubles them
    EXPECT_EQ(c->OnPreUpdate.Count(), pre);
    // The hooks must go with the destroyed object. The fixed steps at the end have no expectation:
    // the character only has to keep running without its aim core.
    Object::Destroy(core->gameObject());
    world.Frames(1);
    EXPECT_EQ(c->OnPreUpdate.Count(), pre - 1);
    world.FixedSteps(2);
}

TEST_F(AimCameraTest, TheLookAxesReadTheMouseAndTheRightStickByDefault) {
    world.input();
    Ground();
    MainCamera();
    c = &Character(Vector3(0, 1, 0), false);
    // The input controller wakes before the look axes exist.
    auto& controller = c->gameObject().AddComponent<InputAxisController>();
    GameObject& object = world.Create("AimCore", &c->transform());
    aim = &object.AddComponent<PlayerAimController>();
    ASSERT_NE(controller.GetController("Horizontal Look"), nullptr);
    ASSERT_NE(controller.GetController("Vertical Look"), nullptr);

    // One unit of mouse movement counts as 0.1 degrees, so 50 becomes 5, and the vertical axis is
    // inverted, so 20 becomes -2.
    world.input().MouseDelta(Vector2(50, 20));
    world.Frames(1);
    EXPECT_NEAR(aim->HorizontalLook.value, 5, 1e-3f);
    EXPECT_NEAR(aim->VerticalLook.value, -2, 1e-3f) << "the mouse going up looks up";
    world.Frames(1);
    EXPECT_NEAR(aim->HorizontalLook.value, 5, 1e-3f) << "a delta counts once";

    world.input().Move("<Gamepad>/rightStick", Vector2(1, 0));
    world.Frames(30);
    // Unlike the mouse, a held stick adds up over time: full deflection gives 180 degrees a second
    // sideways and 120 up or down, on top of what the mouse left on the axis.
    EXPECT_NEAR(aim->HorizontalLook.value, 5 + 180 * 30 * engine::testing::TestWorld::kFrame, 0.5f);
    // Replaces the earlier stick position, so the horizontal input ends here. Pulling the stick
    // down raises the vertical axis.
    world.input().Move("<Gamepad>/rightStick", Vector2(0, -1));
    world.Frames(30);
    EXPECT_NEAR(aim->VerticalLook.value, -2 + 120 * 30 * engine::testing::TestWorld::kFrame, 0.5f);
}

// ---------------------------------------------------------------------------------
// The aim camera rig

class RigScene : public CharacterScene {
public:
    AimCameraRig* rig = nullptr;
    // Stays null when Build is called without a controller.
    PlayerAimController* aim = nullptr;

    // Needs Build first, as the camera is hung below the rig. What makes a child an aim camera is
    // an aim stage with noise cancellation, so the last argument has no effect when the stage is
    // left out.
    VirtualCamera& Child(const char* name, bool aimStage, bool cancelNoise) {
        GameObject& object = world.Create(name, &rig->transform());
        auto& camera = object.AddComponent<VirtualCamera>();
        object.AddComponent<ThirdPersonFollow>();
        if (aimStage) object.AddComponent<ThirdPersonAim>().noiseCancellation = cancelNoise;
        return camera;
    }
    // Leaves the rig's object inactive. The caller adds the child cameras and any input first and
    // then activates it, so that the rig finds them all when it starts. The controller sits on a
    // child of the followed player, not on the player itself.
    void Build(bool withController) {
        world.Create("Main Camera").AddComponent<Camera>().gameObject().AddComponent<CameraBrain>();
        GameObject& player = world.Create("Player");
        GameObject& core = world.Create("AimCore", &player.transform());
        if (withController) aim = &core.AddComponent<PlayerAimController>();
        GameObject& object = world.Create("AimRig");
        object.SetActive(false);
        rig = &object.AddComponent<AimCameraRig>();
        rig->SetFollow(&player.transform());
    }
};

class RigTest : public ::testing::Test, public RigScene {};

TEST_F(RigTest, TheAimAxisSwitchesCamerasAndTheCoupling) {
    Build(true);
    VirtualCamera& noCancel = Child("NoCancellation", true, false);
    VirtualCamera& aimCamera = Child("Aim", true, true);
    // Would also qualify as a free camera, but the rig is expected to take the child created
    // before it.
    Child("Spare", false, false);
    float held = 0;
    auto& input = rig->gameObject().AddComponent<InputAxisController>();
    rig->gameObject().SetActive(true);
    // The input reads the local variable by reference, so assigning to it later acts as pressing
    // or releasing the aim button. The rig has to be active first, as its Aim axis must be known
    // to the controller by now.
    ASSERT_TRUE(input.SetInput("Aim", [&] { return held; }));

    world.Frames(1);
    EXPECT_EQ(rig->AimCamera.get(), &aimCamera);
    EXPECT_EQ(rig->FreeCamera.get(), &noCancel) << "an aim stage without noise cancellation is a free camera";
    EXPECT_EQ(rig->AimController.get(), aim);
    EXPECT_EQ(world.log().Count(LogLevel::Error), 0);
    EXPECT_EQ(rig->liveChild(), &noCancel);
    EXPECT_EQ(aim->PlayerRotation, Mode::Decoupled);

    held = 1;
    world.Frames(1);
    EXPECT_TRUE(rig->IsAiming());
    EXPECT_EQ(rig->liveChild(), &aimCamera);
    EXPECT_EQ(aim->PlayerRotation, Mode::Coupled);

    // A mode set by hand holds until the next switch.
    aim->PlayerRotation = Mode::CoupledWhenMoving;
    world.Frames(1);
    EXPECT_EQ(aim->PlayerRotation, Mode::CoupledWhenMoving);

    // Not zero on purpose: an axis value of 0.4 already counts as released.
    held = 0.4f;
    world.Frames(1);
    EXPECT_FALSE(rig->IsAiming());
    EXPECT_EQ(rig->liveChild(), &noCancel);
    EXPECT_EQ(aim->PlayerRotation, Mode::Decoupled);
}

TEST(AimCameraRig, AMissingCameraOrControllerIsReportedByName) {
    // Each row lists the exact messages expected for one combination of missing parts; with no
    // camera at all, both cameras are reported.
    const struct {
        const char* view;
        bool controller;
        bool aimCamera;
        bool freeCamera;
        std::vector<std::string> missing;
    } cases[] = {
        {"only a free camera", true, false, true, {"no aim camera"}},
        {"an aim camera whose target has no controller", false, true, true, {"no aim controller"}},
        {"only an aim camera", true, true, false, {"no free camera"}},
        {"no camera at all", true, false, false, {"no aim camera", "no free camera"}},
    };
    for (const auto& k : cases) {
        RigScene scene;
        scene.Build(k.controller);
        if (k.freeCamera) scene.Child("Free", false, false);
        if (k.aimCamera) scene.Child("Aim", true, true);
        scene.rig->gameObject().SetActive(true);
        // Two frames run but the error count must equal the number of missing parts, so a report
        // repeated on each frame would fail.
        scene.world.Frames(2);
        EXPECT_EQ(scene.world.log().Count(LogLevel::Error), static_cast<int>(k.missing.size())) << k.view;
        for (const std::string& text : k.missing)
            EXPECT_TRUE(scene.world.log().Contains(LogLevel::Error, text)) << k.view << ": " << text;
    }
}

TEST(AimCameraRig, ItsFollowCamerasPullInFrontOfWallsButNotOfIgnoredObjects) {
    const struct {
        const char* tag;
        bool pulledIn;
    } cases[] = {{"Untagged", true}, {"Player", false}};
    for (const auto& k : cases) {
        RigScene scene;
        scene.Build(true);
        VirtualCamera& free = scene.Child("Free", false, false);
        scene.Child("Aim", true, true);
        auto& follow = *free.GetComponent<ThirdPersonFollow>();
        // Without damping the distance is reached at once, and three frames are enough to compare
        // it exactly.
        follow.damping = Vector3::zero;
        follow.cameraDistance = 4;
        follow.avoidObstacles.enabled = true;
        follow.avoidObstacles.ignoreTag = "Player";
        GameObject& wall = scene.world.Create("Wall");
        wall.SetTag(k.tag);
        // The player is at the origin and the camera wants to be 4 m behind it. The wall is 0.2 m
        // thick around z = -2.1, so its near face is at -2.0 and a pulled in camera must end up
        // closer than 2 m.
        wall.transform().SetPosition(Vector3(0, 0, -2.1f));
        wall.AddComponent<BoxCollider>().SetSize(Vector3(10, 10, 0.2f));
        scene.rig->gameObject().SetActive(true);
        // Without a query the follow camera would find no obstacle, and the row with the ignored
        // tag would pass for the wrong reason.
        ASSERT_TRUE(ThirdPersonFollow::defaultObstacleQuery());

        scene.world.Frames(3);
        ASSERT_EQ(scene.rig->liveChild(), &free);
        if (k.pulledIn)
            EXPECT_LT(follow.currentDistance(), 2.0f) << k.tag;
        else
            EXPECT_FLOAT_EQ(follow.currentDistance(), 4.0f) << k.tag;
    }
}

// ---------------------------------------------------------------------------------
// The zoom switch and the body claim

TEST_F(CharacterTest, TheZoomCameraFollowsAimingOnlyWhileTheTogglerIsEnabled) {
    auto& zoom = world.Create("Zoom").AddComponent<VirtualCamera>();
    // Starts switched off, so that the first toggle event has a visible effect.
    zoom.SetEnabled(false);
    GameObject& object = world.Create("ViewToggler");
    object.SetActive(false);
    auto& toggler = object.AddComponent<ViewToggler>();
    toggler._3rdPersonCamZoom = Ref<VirtualCameraBase>(&zoom);
    object.SetActive(true);
    // The event is static and shared by all aim layers. The test raises it itself, so no weapon
    // animation is needed.
    Event<bool>& toggled = WeaponAnimationSystem::OnAimToggled;

    toggled.Invoke(true);
    EXPECT_TRUE(zoom.enabled());
    toggled.Invoke(false);
    EXPECT_FALSE(zoom.enabled());

    toggler.SetEnabled(false);
    // Being empty also shows that the toggler was the only listener, which makes the later counts
    // exact.
    EXPECT_TRUE(toggled.Empty());
    toggled.Invoke(true);
    EXPECT_FALSE(zoom.enabled());

    toggler.SetEnabled(true);
    EXPECT_EQ(toggled.Count(), 1u);
    // Destruction takes effect with the next frame, and only then must the handler be gone. The
    // last event therefore leaves the zoom camera off.
    Object::Destroy(object);
    world.Frames(1);
    EXPECT_TRUE(toggled.Empty());
    toggled.Invoke(true);
    EXPECT_FALSE(zoom.enabled());
}

TEST_F(CharacterTest, TheLastBodyToClaimTheLookPointWinsAndADisabledOneNoLongerListens) {
    auto& source = world.Create("Seat").AddComponent<Source>();
    GameObject& player = world.Create("Player");
    // Added to an active object, so it is enabled right away and claims the look point with its
    // default lock angle.
    auto& onPlayer = player.AddComponent<SetBodyToCamera>();
    EXPECT_EQ(CameraLookPoint::Body(), &player.transform());
    EXPECT_EQ(CameraLookPoint::LockAngle(), 110);

    GameObject& titan = world.Create("Titan");
    titan.SetActive(false);
    auto& onTitan = titan.AddComponent<SetBodyToCamera>();
    // This one must wait for its source instead of claiming on enabling. The object is inactive
    // while the fields are set, because both are needed at the moment it is enabled.
    onTitan._setOnEnable = false;
    onTitan._lockAngle = 80;
    onTitan.ActivateWith = Ref<Object>(&source);
    titan.SetActive(true);
    EXPECT_EQ(CameraLookPoint::Body(), &player.transform()) << "not claimed on enabling";

    source.Activate();
    EXPECT_EQ(CameraLookPoint::Body(), &titan.transform());
    EXPECT_EQ(CameraLookPoint::LockAngle(), 80);

    // Enabling again never doubles the handler; disabling drops it.
    for (int i = 0; i < 3; ++i) {
        onTitan.SetEnabled(false);
        onTitan.SetEnabled(true);
    }
    EXPECT_EQ(source.OnActivate().Count(), 1u);
    // Switching the component off and on claims the look point again, which takes it back from the
    // titan without any event.
    onPlayer.SetEnabled(false);
    onPlayer.SetEnabled(true);
    EXPECT_EQ(CameraLookPoint::Body(), &player.transform());
    onTitan.SetEnabled(false);
    // Fired while the titan's component is disabled: the player would lose its claim here if the
    // handler were still attached.
    source.Activate();
    EXPECT_EQ(CameraLookPoint::Body(), &player.transform());

    // Enabled once more, so that there is a handler for the destruction to remove.
    onTitan.SetEnabled(true);
    Object::Destroy(titan);
    world.Frames(1);
    EXPECT_TRUE(source.OnActivate().Empty());
    source.Activate();
    EXPECT_EQ(CameraLookPoint::Body(), &player.transform());
}

} // namespace
} // namespace Korvane::testing
