/*
 * Covers the titan's life outside its attacks: parked, boarded, hovering, running, jumping,
 * slamming and left again. Boarding goes through the toggle, which hands over from the player and
 * activates the titan; Deactivate or the exit key reverses it, after which the camera and the
 * boarding volume change back on a delay. The tests read the state machine, the rigidbody and the
 * exit button, and place their waits just before and just after each delay. Times count 1/60 s
 * frames or 0.02 s fixed steps.
 */
#include "tests/actors/titans/TitanFixture.h"

#include "health/Health.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;

namespace {

using Titan = TitanController;

class Titans : public ::testing::Test, public TitanScene {};

// A still target with hit points, standing `distance` ahead of the titan on the ground.
Health& Dummy(TitanScene& scene, const Vector3& at) {
    GameObject& object = scene.world.Create("Dummy");
    object.SetActive(false);
    object.transform().SetPosition(at);
    // `at` is the middle of the box, so callers pass a height of 0.9, half of 1.8, to rest its
    // base on the ground.
    object.AddComponent<BoxCollider>().SetSize(Vector3(0.5f, 1.8f, 0.5f));
    auto& health = object.AddComponent<Health>();
    // Far more than one slam can deal, so the loss can be read as an exact amount and the dummy
    // survives.
    health.HP = 100000;
    object.SetActive(true);
    return health;
}

} // namespace

TEST_F(Titans, ParkedTheyStandKinematicOnTheGroundWithTheComponentOff) {
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(titan->enabled());
    // The fixture builds the titan 1 m up, so a height of zero shows that it was moved down.
    EXPECT_NEAR(Height(), 0, 1e-3f) << "put on the ground";
    EXPECT_TRUE(titan->StateMachine.IsIn<Titan::DisabledState>());
    EXPECT_EQ(Titan::LastTitan(), titan) << "enabled once as the level loaded";
}

TEST_F(Titans, BoardingAndLeavingHandControlAndTheCameraOverAndBackAtTheExitPoint) {
    // Called directly and not through Board, which also runs a fixed step. The checks below thus
    // hold as soon as the call returns.
    toggle->DisableCharacterAndActivate(titanObject);
    EXPECT_EQ(CurrentPlayerInstance::Instance(), titanObject->GetComponent<CurrentPlayerInstance>());
    EXPECT_EQ(CurrentPlayerInstance::ControllerRigidbody(), body);
    EXPECT_FALSE(character->gameObject().activeSelf());
    EXPECT_TRUE(titanCamera->activeSelf());
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(titan->enabled());
    EXPECT_TRUE(titan->StateMachine.IsIn<Titan::RunState>());
    EXPECT_TRUE(ExitShown());
    Wait(1.2f);
    EXPECT_NEAR(titanObject->transform().localScale().x, 0.78f, 1e-3f);

    // One frame and no more, where Tap would run a second one after the release. The parked state
    // is checked before further time can pass.
    world.input().Press("<Keyboard>/j");
    world.Frames(1);
    world.input().Release("<Keyboard>/j");
    // Parked: kinematic, idle, its component off, the volume closed; the player is back.
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(titan->enabled());
    EXPECT_TRUE(titan->StateMachine.IsIn<Titan::IdleState>());
    EXPECT_FALSE(ExitShown());
    EXPECT_FALSE(volume->enabled()) << "the cooldown runs";
    EXPECT_EQ(CurrentPlayerInstance::Instance(), character->GetComponent<CurrentPlayerInstance>());
    EXPECT_TRUE(character->gameObject().activeSelf());
    EXPECT_NEAR(Height(), 0, 0.05f) << "put back on the ground";
    world.FixedSteps(2);
    // The exit point rides on the titan, which is still growing back to full size.
    EXPECT_LT(Vector3::Distance(character->rigidbody()->position(), exitPoint->position()), 0.3f);

    // About 0.85 s after leaving, just short of the second that the camera stays. The 0.3 s
    // further down takes it past that point.
    Wait(0.8f);
    EXPECT_TRUE(titanCamera->activeSelf()) << "the camera stays a second";
    EXPECT_NEAR(titanObject->transform().localScale().x, 1, 1e-3f);
    Wait(0.3f);
    EXPECT_FALSE(titanCamera->activeSelf());
    EXPECT_TRUE(volume->enabled()) << "the volume takes the player again after its cooldown";
}

TEST_F(Titans, BoardingAgainWithinTheSecondKeepsTheCameraOn) {
    Board();
    Wait(0.5f);
    titan->Deactivate();
    Wait(0.5f);
    titan->Activate();
    // The first exit's one-second delay runs out 0.5 s into this wait. If boarding again did not
    // cancel it, it would switch the camera off under the new rider.
    Wait(1.5f);
    EXPECT_TRUE(titanCamera->activeSelf());
}

TEST_F(Titans, RiddenTheyHoverAtTheGroundHeight) {
    Board();
    Wait(3);
    EXPECT_NEAR(Height(), titan->_defaultHeight, 0.1f);
    EXPECT_TRUE(titan->IsGrounded());
    EXPECT_TRUE(titan->StateMachine.IsIn<Titan::IdleState>()) << "no input: run gives way to idle";
}

TEST_F(Titans, LosingTheGroundForLessThanTheCoyoteTimeKeepsThemGrounded) {
    Board();
    Wait(2);
    // Takes away the only floor without moving the titan, so the ground check starts failing from
    // the next step.
    ground->SetEnabled(false);
    world.FixedSteps(12); // 0.24 s
    EXPECT_TRUE(titan->IsGrounded());
    EXPECT_TRUE(ExitShown());
    // 18 steps of 0.02 s make 0.36 s without ground.
    world.FixedSteps(6); // past 0.3 s
    EXPECT_FALSE(titan->IsGrounded());
    EXPECT_FALSE(ExitShown());
}

TEST(TitanSteering, RunsAndTurnsRelativeToTheCameraAndWalksBackwardsWhenPulledBack) {
    struct Case {
        const char* key;
        // The facing expected at the end, in degrees, while direction is the expected way of
        // travel. For S the two differ: the titan moves back but faces 0, so it walks backwards
        // instead of turning round.
        float yaw;
        Vector3 direction;
    };
    // The camera looks along +Z; the titan starts facing east.
    for (const Case& c : {Case{"<Keyboard>/w", 0, Vector3::forward}, Case{"<Keyboard>/s", 0, Vector3::back},
                          Case{"<Keyboard>/a", 270, Vector3::left}}) {
        // A new scene for each key, so neither the held key nor the reached facing carries over.
        // The longest turn, from 90 to 270 degrees at 360 degrees a second, takes half a second of
        // the two waited below.
        TitanScene scene(TitanOptions{.yaw = 90});
        scene.Board();
        scene.Wait(1);
        scene.world.input().Press(c.key);
        scene.Wait(2);
        const float yaw = scene.body->rotation().eulerAngles().y;
        // Yaw wraps, so a facing just left of zero reads as nearly 360. DeltaAngle turns 359.5
        // against 0 into half a degree.
        EXPECT_NEAR(Mathf::DeltaAngle(yaw, c.yaw), 0, 1) << c.key;
        Vector3 v = scene.body->velocity();
        // The hover spring moves the body up and down, which is no part of the running speed. The
        // 4.5 below is three quarters of the set Speed of 6.
        v.y = 0;
        EXPECT_GT(Vector3::Dot(v, c.direction), 4.5f) << c.key;
        EXPECT_TRUE(scene.titan->StateMachine.IsIn<Titan::RunState>()) << c.key;
    }
}

TEST_F(Titans, JumpRisesIntoTheHigherHoverAndAJumpInTheAirSlamsOnLanding) {
    // The titan is still parked at height zero and faces +Z here, so the offsets are heights above
    // the ground and distances straight ahead.
    Health& near = Dummy(*this, titanObject->transform().position() + Vector3(0, 0.9f, 3));
    Health& far = Dummy(*this, titanObject->transform().position() + Vector3(0, 0.9f, 25));
    // Fixes the take-off at half a second. With the two frames of the tap, the checks below fall
    // at about 0.48 s and 0.58 s.
    titan->SJump()->_exitDelayTotal = 0.5f;
    Board();
    Wait(1);
    Tap("<Keyboard>/space");
    EXPECT_TRUE(titan->StateMachine.IsIn<Titan::JumpState>());
    EXPECT_FALSE(ExitShown());
    Wait(0.45f);
    EXPECT_TRUE(titan->StateMachine.IsIn<Titan::JumpState>()) << "the take-off lasts its clip";
    Wait(0.1f);
    EXPECT_TRUE(titan->StateMachine.IsIn<Titan::HoverState>());
    Wait(3);
    EXPECT_NEAR(Height(), titan->_hoverHeight, 0.3f);
    EXPECT_FALSE(ExitShown()) << "no exit in the air";
    EXPECT_EQ(near.HP, 100000);

    Tap("<Keyboard>/space");
    EXPECT_TRUE(titan->StateMachine.IsIn<Titan::FallState>());
    // Gives the slam 300 frames, 5 s, to land. If it does not, the loop ends and the state check
    // below fails instead of the test hanging.
    for (int i = 0; i < 300 && titan->StateMachine.IsIn<Titan::FallState>(); ++i)
        world.Frames(1);
    EXPECT_TRUE(titan->StateMachine.IsIn<Titan::RunState>() || titan->StateMachine.IsIn<Titan::IdleState>());
    // 3000 at the centre, falling to half at the 10 m radius; the dummy stands 3 m away.
    EXPECT_LT(near.HP, 100000 - 2000);
    // With an even fall-off the loss would be 3000 x (1 - 0.5 x 3/10) = 2550. The bounds of 2000
    // and 3000 leave room for the point from which the distance is measured.
    EXPECT_GT(near.HP, 100000 - 3000);
    EXPECT_EQ(far.HP, 100000) << "out of reach";
    EXPECT_TRUE(ExitShown());
}

TEST_F(Titans, JumpIsIgnoredWhileMovementIsLocked) {
    Board();
    titan->LockMovement();
    Tap("<Keyboard>/space");
    EXPECT_FALSE(titan->StateMachine.IsIn<Titan::JumpState>());
    EXPECT_TRUE(world.log().Contains("LockMovement"));
}

TEST_F(Titans, HoldingHitTurnsTheTitanTowardTheView) {
    Board();
    Wait(0.5f);
    titanObject->transform().SetRotation(Quaternion::Euler(0, 120, 0));
    // The physics body is turned along with the transform, so the two agree before the next step.
    // Turning back 120 degrees at 360 a second takes a third of the second waited.
    body->SetRotation(Quaternion::Euler(0, 120, 0));
    world.input().Press("<Keyboard>/leftCtrl");
    Wait(1);
    EXPECT_NEAR(Mathf::DeltaAngle(body->rotation().eulerAngles().y, 0), 0, 1);
    world.input().Release("<Keyboard>/leftCtrl");
}

TEST_F(Titans, LeavingWithHitHeldStopsTurningTheParkedTitan) {
    Board();
    Wait(0.5f);
    world.input().Press("<Keyboard>/leftCtrl");
    Wait(0.2f);
    titan->Deactivate();
    // Turned away from the view after leaving, with the key still down. At 360 degrees a second a
    // titan that kept turning would be back at zero within a quarter of a second, well inside the
    // wait.
    titanObject->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    Wait(1);
    EXPECT_NEAR(Mathf::DeltaAngle(titanObject->transform().eulerAngles().y, 90), 0, 0.1f);
    world.input().Release("<Keyboard>/leftCtrl");
}
