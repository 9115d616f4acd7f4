/*
 * Drives the player's locomotion through a small simulated physics world and checks the numbers it
 * produces: camera-relative input, the hover spring, ground detection, state changes, turning,
 * jumping, landing and disabling. A test builds ground, camera and character, writes input,
 * position or velocity straight into them, advances the world by frames or fixed steps, then reads
 * back velocity, flags, events or the trace of entered states. Step counts are part of the
 * expectations, because input takes a frame to become a direction and the state machine needs
 * separate steps for successive transitions. Tables that need untouched physics for each row build
 * a new CharacterScene per row, since a second living controller destroys itself.
 */
#include "character/locomotion/CharacterThirdPerson.h"
#include "health/RagdollController.h"
#include "tests/character/CharacterFixture.h"

#include <cmath>

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;

namespace {

using Locomotion = CharacterTest;

// Heading 0 is +Z and grows toward +X, so sine goes to x and cosine to y: 90 gives (1, 0), which
// is plain "right". The result matches a world heading only while the camera has no yaw, as in the
// turning test that uses it.
Vector2 InputToward(float headingDegrees) {
    float r = headingDegrees * Mathf::Deg2Rad;
    return Vector2(std::sin(r), std::cos(r));
}

// ---------------------------------------------------------------------------------
// Input relative to the camera

TEST_F(Locomotion, MoveInputFollowsTheCameraFlattenedOntoTheGround) {
    Ground();
    Camera& camera = MainCamera();
    auto& c = Character(Vector3(0, 1, 0), false);
    const struct {
        const char* view;
        Vector3 cameraEuler;
        Vector2 input;
        // At a pitch of 45 only cos 45 = 0.71 of the camera's forward lies on the ground, yet 1 is
        // expected, so the flattened axis gets its length back. The input's own length is kept,
        // hence 0.5 stays 0.5. Looking straight down, forward has no ground part left to stretch
        // and must give zero, while the right axis is unaffected.
        Vector3 expected;
    } cases[] = {
        {"level, forward", {0, 0, 0}, {0, 1}, {0, 0, 1}},
        {"level, right", {0, 0, 0}, {1, 0}, {1, 0, 0}},
        {"turned right, forward", {0, 90, 0}, {0, 1}, {1, 0, 0}},
        {"tilted down 45, forward keeps full length", {45, 0, 0}, {0, 1}, {0, 0, 1}},
        {"half input stays half", {0, 0, 0}, {0, 0.5f}, {0, 0, 0.5f}},
        {"straight down, forward gives nothing", {90, 0, 0}, {0, 1}, {0, 0, 0}},
        {"straight down, sideways still moves", {90, 0, 0}, {1, 0}, {1, 0, 0}},
    };
    for (const auto& k : cases) {
        camera.transform().SetEulerAngles(k.cameraEuler);
        c.InputMovement = k.input;
        // The direction is worked out during the frame, so the camera angle and the input both
        // have to be in place before it.
        world.Frames(1);
        EXPECT_EQ(c.InputMoveDirection, k.expected) << k.view;
        EXPECT_NEAR(c.InputMoveDirection.y, 0, 1e-6f) << k.view;
    }
}

TEST_F(Locomotion, WithoutACameraInputFollowsTheWorldAxesAndTheWakeSaysSo) {
    Ground();
    // Created before any camera exists, so the warning has to come from the character's own wake.
    auto& c = Character(Vector3(0, 1, 0), false);
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "no main camera"));
    c.InputMovement = Vector2(1, 1);
    world.Frames(1);
    // The diagonal keeps its length of 1.41: the direction is not clamped to one.
    EXPECT_EQ(c.InputMoveDirection, Vector3(1, 0, 1));

    // A camera made later is picked up.
    MainCamera(Vector3(0, 180, 0));
    world.Frames(1);
    // The stored (1, 1) was not written again; only the axes it is measured against changed, and a
    // half turn negates both of them.
    EXPECT_EQ(c.InputMoveDirection, Vector3(-1, 0, -1));
}

TEST_F(Locomotion, LockedMovementDropsTheStoredInput) {
    Ground();
    MainCamera();
    auto& c = Character(Vector3(0, 1, 0), false);
    c.InputMovement = Vector2(0, 1);
    c.IsMovementLocked = true;
    world.Frames(1);
    // The lock wipes the input itself and not just the direction derived from it, so nothing old
    // is left to act on when the lock is lifted.
    EXPECT_EQ(c.InputMovement, Vector2::zero);
    EXPECT_EQ(c.InputMoveDirection, Vector3::zero);
}

// ---------------------------------------------------------------------------------
// The hover spring

TEST(LocomotionSpring, TheSpringPullsTowardTheHoverHeightAndDampsTheRelativeVerticalSpeed) {
    // Spring 10, damper 2, 1 kg, no gravity: one step changes the vertical speed by
    // -s * 0.02 with s = (d - 1) * 10 - (v - p) * 2, v and p measured along world down.
    const struct {
        const char* what;
        float height;
        float velocityY;
        float platformVelocityY; // NaN: static ground
        // At 0.8 m, s = (0.8 - 1) * 10 = -2, and -(-2) * 0.02 = 0.04 upward. Falling at 1 m/s at
        // the right height gives v = 1 along down, so s = -1 * 2 = -2 and again 0.04. A ground
        // rising at 1 m/s has p = -1, which gives the same s for a character at rest.
        float expectedDeltaY;
    } cases[] = {
        {"below the hover height it pushes up", 0.8f, 0, NAN, 0.04f},
        {"above it, within reach, it pulls down", 1.05f, 0, NAN, -0.01f},
        {"at the height it holds", 1.0f, 0, NAN, 0},
        {"falling is damped", 1.0f, -1, NAN, 0.04f},
        {"rising is damped", 1.0f, 1, NAN, -0.04f},
        {"beyond the reach nothing acts", 1.2f, 0, NAN, 0},
        {"falling with the ground under it: no relative speed, no force", 1.0f, -1, -1, 0},
        {"a ground rising under it pushes it up", 1.0f, 0, 1, 0.04f},
    };
    Tuning tuning;
    tuning.hoverSpring = 10;
    tuning.hoverDamper = 2;
    for (const auto& k : cases) {
        // Each row needs its own world: a character left over from the row before would make the
        // new one a duplicate, and its platform would still be under the ray.
        CharacterScene scene;
        scene.MainCamera();
        Rigidbody* platform = nullptr;
        // NaN compares unequal even to itself, so the marker has to be tested with isnan.
        if (std::isnan(k.platformVelocityY)) {
            scene.Ground();
        } else {
            GameObject& p = scene.world.Create("Platform");
            // Half of the 1 m box height below zero puts its top at y = 0, so the character's
            // height is also its distance to the ground.
            p.transform().SetPosition(Vector3(0, -0.5f, 0));
            p.AddComponent<BoxCollider>().SetSize(Vector3(4, 1, 4));
            platform = &p.AddComponent<Rigidbody>();
            platform->SetUseGravity(false);
            platform->SetVelocity(Vector3(0, k.platformVelocityY, 0));
        }
        auto& c = scene.Character(Vector3(0, k.height, 0), true, tuning);
        // Without gravity the spring is the only vertical force, and the whole change of speed can
        // be compared with the formula.
        c.rigidbody()->SetUseGravity(false);
        c.rigidbody()->SetVelocity(Vector3(0, k.velocityY, 0));
        scene.world.FixedSteps(1);
        EXPECT_NEAR(c.rigidbody()->velocity().y - k.velocityY, k.expectedDeltaY, 1e-5f) << k.what;
        if (platform) {
            // The ground gets a tenth of the spring, the other way.
            EXPECT_NEAR(platform->velocity().y - k.platformVelocityY, -0.1f * k.expectedDeltaY, 1e-6f)
                << k.what;
        }
    }
}

TEST_F(Locomotion, AGroundBodyIsPushedDownWithATenthOfTheSpringAtTheHitPoint) {
    // The platform's centre is 1 m to the side of the hover ray, so the push also turns it.
    GameObject& p = world.Create("Platform");
    // The box is 4 m wide and so spans x from -1 to 3; the hover ray at x = 0 still hits it, 1 m
    // off its centre.
    p.transform().SetPosition(Vector3(1, -0.5f, 0));
    p.AddComponent<BoxCollider>().SetSize(Vector3(4, 1, 4));
    auto& platform = p.AddComponent<Rigidbody>();
    platform.SetUseGravity(false);
    Tuning tuning;
    tuning.hoverSpring = 10;
    tuning.hoverDamper = 2;
    auto& c = Character(Vector3(0, 0.8f, 0), true, tuning);
    c.rigidbody()->SetUseGravity(false);
    world.FixedSteps(1);

    // s = -2: the character gets 2 N up, the platform 0.2 N down at (0, 0, 0).
    EXPECT_NEAR(c.rigidbody()->velocity().y, 0.04f, 1e-5f);
    // 0.2 N on 1 kg for 0.02 s gives 0.004 m/s.
    EXPECT_NEAR(platform.velocity().y, -0.004f, 1e-6f);
    // Torque (0, 0, 0.2) N m about the centre of mass over an inertia of 17/12 kg m^2.
    Vector3 spin = platform.angularVelocity();
    // The inertia of a 1 kg box about z is (4 * 4 + 1 * 1) / 12 = 17/12, so one step adds about
    // 0.0028 rad/s. Only the size is compared; the direction of the spin is left open.
    EXPECT_NEAR(std::fabs(spin.z), 0.2f / (17.0f / 12.0f) * 0.02f, 2e-5f);
    EXPECT_NEAR(spin.x, 0, 1e-6f);
    EXPECT_NEAR(spin.y, 0, 1e-6f);
}

TEST_F(Locomotion, StandingOnAMovingBodyCarriesItsHorizontalVelocity) {
    GameObject& p = world.Create("Platform");
    p.transform().SetPosition(Vector3(0, -0.5f, 0));
    p.AddComponent<BoxCollider>().SetSize(Vector3(20, 1, 20));
    auto& platform = p.AddComponent<Rigidbody>();
    platform.SetUseGravity(false);
    // Heavy enough that whatever the character pushes back hardly changes the 2 m/s it is measured
    // against.
    platform.SetMass(1000);
    platform.SetVelocity(Vector3(2, 0, 0));
    MainCamera();
    auto& c = Character(Vector3(0, 1, 0), true);
    c.rigidbody()->SetUseGravity(false);
    // Idle without input steers toward the platform: 0.4 of the way per step.
    world.FixedSteps(1);
    // 0 + 0.4 * (2 - 0) = 0.8, then 0.8 + 0.4 * (2 - 0.8) = 1.28. The gap shrinks to 0.6 of itself
    // in each step, so after 30 more steps it is far below the tolerance.
    EXPECT_NEAR(c.rigidbody()->velocity().x, 0.8f, 1e-4f);
    world.FixedSteps(1);
    EXPECT_NEAR(c.rigidbody()->velocity().x, 1.28f, 1e-4f);
    world.FixedSteps(30);
    EXPECT_NEAR(c.rigidbody()->velocity().x, 2.0f, 1e-2f);
}

TEST_F(Locomotion, TheReachItselfIsNotGroundAndTheGraceLastsAThirdOfASecondOfSteps) {
    Ground();
    MainCamera();
    auto& c = Character(Vector3(0, 1.0f, 0), false);
    int lost = 0;
    c.OnLoseGround.Add([&] { ++lost; });
    world.FixedSteps(3);
    ASSERT_TRUE(c.IsGrounded);

    // Idle's reach is hoverHeight + 0.1; the ray goes 0.05 further.
    const float reach = 1.0f + 0.1f;
    c.transform().SetPosition(Vector3(0, reach, 0));
    RaycastHit probe;
    ASSERT_TRUE(Physics::Raycast(c.transform().position(), Vector3::down, probe, 2.0f));
    // Exact equality matters: the ground test is a strict "shorter than", and a hit one rounding
    // error shorter would count as ground and never start the grace.
    ASSERT_EQ(probe.distance, reach) << "the test needs the ground at exactly the reach";

    int steps = 0;
    // The bound of 100 ends the loop if the ground is never lost; the step count checked below
    // then fails instead of the test hanging.
    while (c.IsGrounded && steps < 100) {
        world.FixedSteps(1);
        ++steps;
        EXPECT_TRUE(c.IsNearGround) << "the hit at the reach is still near the ground";
    }
    // 0.3 s of 0.02 s steps count down first (one more when the float sum lands a hair above 0).
    EXPECT_GE(steps, 16);
    EXPECT_LE(steps, 17);
    EXPECT_EQ(lost, 1);
    world.FixedSteps(20);
    EXPECT_EQ(lost, 1) << "the ground is lost once";
}

TEST_F(Locomotion, GroundIsAHitShorterThanTheReachAndNearGroundAnyHitOfTheRay) {
    Ground();
    MainCamera();
    const struct {
        // With a reach of 1.1 and a ray of 1.15 the heights fall on both sides of each limit: 1.09
        // is ground, 1.12 is hit by the ray but out of reach, and 1.3 is not hit.
        float height;
        bool grounded;
        bool near;
    } cases[] = {{0.5f, true, true}, {1.09f, true, true}, {1.12f, false, true}, {1.3f, false, false}};
    for (const auto& k : cases) {
        auto& c = Character(Vector3(0, k.height, 0), false, {}, "Player " + std::to_string(k.height));
        // With no grace time the flag shows this step's own test and not ground remembered from
        // before.
        c._coyoteTime = 0;
        world.FixedSteps(1);
        EXPECT_EQ(c.IsGrounded, k.grounded) << k.height;
        EXPECT_EQ(c.IsNearGround, k.near) << k.height;
        Object::Destroy(c.gameObject());
        // The frame lets the destruction finish before the next row creates its character, which
        // would otherwise find a living instance and destroy itself.
        world.Frames(1);
    }
}

// ---------------------------------------------------------------------------------
// Automatic transitions

TEST_F(Locomotion, StandingWithInputInStrafeModeRunsForOneFrameThenStrafes) {
    Ground();
    MainCamera();
    auto& c = Character(Vector3(0, 1, 0), false);
    world.FixedSteps(2);
    // The trace starts after the settling steps, so it holds only the states entered because of
    // the changes below.
    StateTrace trace(c);
    c.SetStrafeMode(true);
    c.InputMovement = Vector2(0, 1);
    world.FixedSteps(1);
    EXPECT_EQ(trace.Joined(), "Run");
    world.FixedSteps(1);
    EXPECT_EQ(trace.Joined(), "Run Strafe");
    world.FixedSteps(5);
    EXPECT_EQ(trace.Joined(), "Run Strafe");

    // Strafe covers standing still in strafe mode: it never goes to Idle.
    c.InputMovement = Vector2::zero;
    world.FixedSteps(30);
    EXPECT_TRUE(c.StateMachine.IsIn<CharacterThirdPerson::StrafeState>());
    c.SetStrafeMode(false);
    // Leaving takes two steps, one transition each: strafe mode off leads to Run, and Run without
    // input leads to Idle.
    world.FixedSteps(1);
    world.FixedSteps(1);
    EXPECT_EQ(trace.Joined(), "Run Strafe Run Idle");
}

TEST_F(Locomotion, LosingTheGroundInStrafeModeGoesThroughStrafeFirst) {
    Ground();
    MainCamera();
    auto& c = Character(Vector3(0, 1, 0), false);
    c._coyoteTime = 0;
    c.InputMovement = Vector2(0, 1);
    world.FixedSteps(3);
    ASSERT_TRUE(c.StateMachine.IsIn<CharacterThirdPerson::RunState>());
    StateTrace trace(c);

    c.SetStrafeMode(true);
    // From here both changes are due in the same step, strafe mode and lost ground. Strafe wins,
    // and Airborne has to wait for the following step.
    c.transform().SetPosition(Vector3(0, 10, 0));
    world.FixedSteps(1);
    EXPECT_FALSE(c.IsGrounded);
    EXPECT_EQ(trace.Joined(), "Strafe");
    world.FixedSteps(1);
    EXPECT_EQ(trace.Joined(), "Strafe Airborne");
}

TEST_F(Locomotion, StrafeModeChangesAreReportedOnce) {
    Ground();
    auto& c = Character(Vector3(0, 1, 0), false);
    int changes = 0;
    c.OnMoveModeChanged.Add([&] { ++changes; });
    c.SetStrafeMode(true);
    c.SetStrafeMode(true);
    c.SetStrafeMode(false);
    // Three calls but two changes: setting the mode it already has is not reported.
    EXPECT_EQ(changes, 2);
}

// ---------------------------------------------------------------------------------
// Turning

TEST_F(Locomotion, TheTurnRateCurveIsReadAtThePlainDifferenceOfTheTwoReadings) {
    Ground();
    MainCamera();
    auto& c = Character(Vector3(0, 1, 0), false);
    // Full rate up to 180, a quarter beyond: a real curve is authored flat beyond 180.
    c._turningMultiplier = AnimationCurve({{0, 1}, {180, 1}, {181, 0.25f}, {540, 0.25f}});
    // The skin is a child of the character, so its local z angle is the lean alone, without the
    // body's yaw.
    GameObject& skin = world.Create("Skin", &c.transform());
    c.SkinT = Ref<Transform>(&skin.transform());
    const struct {
        float yaw;
        float heading;
        // From 350 to 30 the readings differ by 320, where the curve gives 0.25, so the step is
        // 7.2 * 0.25 = 1.8 and the yaw becomes 351.8. The turn itself still goes the short way
        // round.
        float expectedYaw; // 360 deg/s * 0.02 s = 7.2 deg at full rate
    } cases[] = {
        {10, 50, 17.2f},
        {50, 10, 42.8f},
        // 40 degrees the short way, but the readings are 350 and 30: 320 apart.
        {350, 30, 351.8f},
        {2, -2, 358.0f}, // within the rate: the heading is taken as it is
    };
    for (const auto& k : cases) {
        c.transform().SetEulerAngles(Vector3(0, k.yaw, 0));
        skin.transform().SetLocalEulerAngles(Vector3::zero);
        c.InputMovement = InputToward(k.heading);
        world.FixedSteps(1); // the frame works out the direction
        // The first step may already have turned the body and tilted the skin, so both are put
        // back and the second step is measured from the exact starting yaw.
        c.transform().SetEulerAngles(Vector3(0, k.yaw, 0));
        skin.transform().SetLocalEulerAngles(Vector3::zero);
        world.FixedSteps(1);
        // Compared as an angle difference, so that -2 and 358 count as the same yaw.
        EXPECT_NEAR(Mathf::DeltaAngle(Yaw(c), k.expectedYaw), 0, 1e-3f) << k.yaw << " -> " << k.heading;
        // The skin leans against the turn by a fifth of this step's yaw change.
        float turned = Mathf::DeltaAngle(k.yaw, Yaw(c));
        // A full step of 7.2 degrees leans the skin by -1.44, and the slowed step of 1.8 by -0.36.
        EXPECT_NEAR(Mathf::DeltaAngle(0, skin.transform().localEulerAngles().z), -0.2f * turned, 1e-3f);
    }
}

TEST_F(Locomotion, StrafeTurningFollowsTheAimAndSettlesOffsetWithoutInput) {
    Ground();
    MainCamera();
    auto& c = Character(Vector3(0, 1, 0), false);
    // Created without a parent, so it does not turn with the body and its yaw is still 30 in the
    // second half of the test.
    GameObject& aim = world.Create("AimCore");
    c._aimCoreT = Ref<Transform>(&aim.transform());
    std::vector<float> turns;
    c.OnRotatedInStrafe.Add([&](float a) { turns.push_back(a); });
    c.SetStrafeMode(true);
    world.FixedSteps(2);
    ASSERT_TRUE(c.StateMachine.IsIn<CharacterThirdPerson::StrafeState>());

    // With input the body snaps to the aim's yaw.
    aim.transform().SetEulerAngles(Vector3(0, 30, 0));
    c.InputMovement = Vector2(0, 1);
    world.FixedSteps(1);
    // The step after an input change can still act on the old direction. Its report is dropped and
    // the next one is measured.
    turns.clear();
    world.FixedSteps(1);
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_NEAR(turns[0], 30, 1e-4f);

    // Without input a fifth of (aim + StrafeRotation) per step.
    c.InputMovement = Vector2::zero;
    world.FixedSteps(1);
    turns.clear();
    world.FixedSteps(1);
    ASSERT_EQ(turns.size(), 1u);
    // 30 - 45 = -15, a fifth of which is -3 degrees for this step.
    EXPECT_NEAR(turns[0], (30 - 45) * 0.2f, 1e-4f);
}

// ---------------------------------------------------------------------------------
// Moving

TEST_F(Locomotion, RunningSettlesAtTheImplantSpeedAlongTheFacing) {
    Ground();
    MainCamera();
    Tuning tuning;
    tuning.speed = 4;
    auto& c = Character(Vector3(0, 1, 0), true, tuning);
    world.FixedSteps(10);
    c.InputMovement = Vector2(1, 0);
    // Three seconds leave time for the quarter turn as well as the speeding up; until the facing
    // settles, the velocity still has a z part.
    world.Seconds(3, 0.02f);
    Vector3 v = c.rigidbody()->velocity();
    EXPECT_NEAR(CharacterThirdPerson::TopDownLength(v), 4, 0.05f);
    EXPECT_NEAR(v.z, 0, 0.05f);
    EXPECT_NEAR(Yaw(c), 90, 0.5f);
    // The scaled speed is the actual speed over the implant's, here 4 / 4.
    EXPECT_NEAR(c.GetScaledSpeed(), 1, 0.02f);
    EXPECT_TRUE(c.IsMoving);
    EXPECT_NEAR(c.MoveVelocityLocal.z, 4, 0.05f) << "in the character's axes it runs forward";
}

TEST_F(Locomotion, ScaledSpeedOfAnImplantWithoutSpeedIsZero) {
    Ground();
    Tuning tuning;
    tuning.speed = 0;
    auto& c = Character(Vector3(0, 1, 0), true, tuning);
    c.rigidbody()->SetVelocity(Vector3(1, 0, 1));
    // The body is moving, so a plain division by the implant's zero speed would give infinity; the
    // method has to answer 0.
    EXPECT_EQ(c.GetScaledSpeed(), 0);
}

TEST_F(Locomotion, WithoutAnImplantTheDefaultNumbersApply) {
    Ground();
    auto& c = Character(Vector3(0, 1, 0), false);
    // Only the implant is removed, the legs controller stays. Each getter below has to fall back
    // to its own constant.
    c._legsController->Implant = nullptr;
    EXPECT_EQ(c.speed(), 3);
    EXPECT_EQ(c.strafeSpeed(), 3);
    EXPECT_EQ(c.JumpPower(), 5);
    EXPECT_EQ(c.hoverHeight(), 1);
    EXPECT_EQ(c.hoverSpring(), 1);
    EXPECT_EQ(c.hoverDamper(), 1);
    EXPECT_EQ(c.turnSpeedDegPerSec(), 180);
}

TEST_F(Locomotion, TurnToFacesATargetOverAThirdOfASecondKeepingPitchAndRoll) {
    MainCamera();
    auto& c = Character(Vector3(0, 20, 0), false);
    c.StateMachine.Enter<CharacterThirdPerson::DisabledState>(); // nothing else turns it
    GameObject& target = world.Create("Target");
    // The target is also 20 m below the character, but only the horizontal part of the direction
    // counts: +X, a yaw of 90.
    target.transform().SetPosition(Vector3(5, 0, 0));
    c.TurnTo(target.transform());
    world.Seconds(0.15f, 0.01f);
    // About halfway through the turn. The wide bounds show that it is under way without fixing the
    // shape of its easing.
    EXPECT_GT(Yaw(c), 5);
    EXPECT_LT(Yaw(c), 85);
    world.Seconds(0.2f, 0.01f);
    EXPECT_NEAR(Yaw(c), 90, 1e-3f);
    // This overload takes Euler angles and not a point to look at, so the yaw wanted is 180.
    c.TurnTo(Vector3(0, 180, 0));
    world.Seconds(0.35f, 0.01f);
    EXPECT_NEAR(Yaw(c), 180, 1e-3f);
}

TEST(LocomotionAngles, NormalizeAngleWrapsIntoHalfTurns) {
    const struct {
        float in, out;
    } cases[] = {{0, 0}, {190, -170}, {-190, 170}, {540, 180}, {-725, -5}, {180, 180}, {INFINITY, 0}};
    for (const auto& k : cases)
        EXPECT_NEAR(CharacterThirdPerson::NormalizeAngle(k.in), k.out, 1e-4f) << k.in;
}

// ---------------------------------------------------------------------------------
// Jumping and landing

// 1 kg without gravity, below the jump's hover height (hoverHeight - 0.2) so that any
// spring step shows as upward speed; a jump power of 0 keeps the body where it is.
CharacterThirdPerson& Floating(CharacterScene& scene) {
    scene.Ground();
    scene.MainCamera();
    Tuning tuning;
    tuning.jumpPower = 0;
    tuning.hoverSpring = 10;
    // No damping, so the speeds the tests set do not add a force of their own.
    tuning.hoverDamper = 0;
    auto& c = scene.Character(Vector3(0, 0.7f, 0), true, tuning);
    c.rigidbody()->SetUseGravity(false);
    // This step grounds the character, which Jump requires. It also leaves some upward speed from
    // the spring, which the jump then overwrites.
    scene.world.FixedSteps(1);
    // The scene owns the character, so the reference must not outlive it.
    return c;
}

using Jumping = CharacterTest;

TEST_F(Jumping, TwentyStepsFlyFreeOfTheSpringAndTheFifthGroundedStepRuns) {
    auto& c = Floating(*this);
    ASSERT_TRUE(c.IsGrounded);
    c.Jump();
    ASSERT_TRUE(c.StateMachine.IsIn<CharacterThirdPerson::JumpState>());
    EXPECT_FALSE(c.IsGrounded);
    EXPECT_EQ(c.rigidbody()->velocity(), Vector3::zero) << "the jump sets the whole velocity";
    // With no jump power the body stays at 0.7 m, within reach of the ground the whole time. Only
    // the count of steps since the jump can keep IsGrounded false here.
    for (int step = 1; step <= 20; ++step) {
        world.FixedSteps(1);
        EXPECT_FALSE(c.IsGrounded) << step;
        EXPECT_EQ(c.rigidbody()->velocity().y, 0) << "no spring in step " << step;
    }
    // Steps 21 to 24 are the first four grounded steps; the step after this loop is the fifth.
    for (int step = 21; step <= 24; ++step) {
        world.FixedSteps(1);
        EXPECT_TRUE(c.IsGrounded) << step;
        EXPECT_TRUE(c.StateMachine.IsIn<CharacterThirdPerson::JumpState>()) << step;
    }
    EXPECT_GT(c.rigidbody()->velocity().y, 0) << "the spring works from step 21";
    StateTrace trace(c);
    world.FixedSteps(1);
    EXPECT_EQ(trace.entered().front(), "Run") << "the fifth grounded step";
}

TEST(JumpingFall, FallingFasterThanFiveMetresASecondTurnsTheJumpIntoAFall) {
    const struct {
        float velocityY;
        bool airborne;
    } cases[] = {{-5.0f, false}, {-5.01f, true}};
    // The limit is strict: exactly 5 m/s still counts as a jump.
    for (const auto& k : cases) {
        CharacterScene scene;
        auto& c = Floating(scene);
        c.Jump();
        // Set after Jump, which replaces the whole velocity.
        c.rigidbody()->SetVelocity(Vector3(0, k.velocityY, 0));
        scene.world.FixedSteps(1); // the step reads the velocity of the step before
        EXPECT_TRUE(c.StateMachine.IsIn<CharacterThirdPerson::JumpState>());
        scene.world.FixedSteps(1);
        EXPECT_EQ(c.StateMachine.IsIn<CharacterThirdPerson::AirborneState>(), k.airborne) << k.velocityY;
    }
}

TEST_F(Jumping, AJumpDropsTheHorizontalSpeed) {
    Ground();
    MainCamera();
    auto& c = Character(Vector3(0, 1, 0), true);
    world.FixedSteps(5);
    c.rigidbody()->SetVelocity(Vector3(3, 0, 2));
    c.Jump();
    // The 5 is the jump power; x and z come out as zero instead of keeping 3 and 2.
    EXPECT_EQ(c.rigidbody()->velocity(), Vector3(0, 5, 0));
}

TEST_F(Jumping, JumpIsRefusedInTheAirWhileJumpingAndWhileDisabled) {
    Ground();
    MainCamera();
    auto& c = Character(Vector3(0, 1, 0), false);
    world.FixedSteps(2);
    StateTrace trace(c);
    c.Jump();
    c.Jump();
    EXPECT_EQ(trace.Joined(), "Jump") << "not again while jumping";

    c.transform().SetPosition(Vector3(0, 20, 0));
    c._coyoteTime = 0;
    // Entered by hand, because the jump just started would otherwise hold its own state for many
    // more steps.
    c.StateMachine.Enter<CharacterThirdPerson::AirborneState>();
    world.FixedSteps(1);
    // Removes the jump and the forced Airborne entry, so an empty trace means the call below
    // entered nothing.
    trace.Clear();
    c.Jump();
    EXPECT_EQ(trace.Joined(), "") << "no jump in the air";

    c.SetDisabledState();
    // Set by hand so that the refusal can only come from the disabled state and not from missing
    // ground.
    c.IsGrounded = true;
    c.Jump();
    EXPECT_TRUE(c.StateMachine.IsIn<CharacterThirdPerson::DisabledState>());
}

TEST(JumpingLanding, TheLandingSpeedDecidesBetweenRagdollWaitingAndRunning) {
    // At 0.9 m the fall's reach (hoverHeight - 0.4 + 0.3) is not met but the ray sees the ground.
    const struct {
        // The rows show the outcomes and only bracket the limits: ragdoll starts somewhere between
        // 11 and 12 m/s, and running is possible again somewhere between 8 and 5.
        float fall;
        const char* state; // what the step entered
        bool ragdolled;
    } cases[] = {{-12, "Disabled", true},
                 {-11, "Airborne", false},
                 {-8, "Airborne", false},
                 {-5, "Run", false},
                 {-4, "Run", false}};
    for (const auto& k : cases) {
        CharacterScene scene;
        scene.Ground();
        scene.MainCamera();
        GameObject& r = scene.world.Create("Ragdoll");
        auto& ragdoll = r.AddComponent<RagdollController>();
        auto& c = scene.Character(Vector3(0, 0.9f, 0), false);
        c._ragdollController = Ref<RagdollController>(&ragdoll);
        scene.world.Frames(2); // the ragdoll's one-frame initialisation
        c.StateMachine.Enter<CharacterThirdPerson::AirborneState>();
        // Started after the forced Airborne entry, so an empty trace below means the character
        // stayed in the air.
        StateTrace trace(c);
        // The landing check reads this stored velocity, so a fall speed can be set without an
        // actual fall.
        c.MoveVelocity = Vector3(0, k.fall, 0);
        scene.world.FixedSteps(1);
        EXPECT_TRUE(c.IsNearGround) << k.fall;
        // Disabled is asked for first and so is reported whatever else the step entered on the
        // way.
        std::string state = c.StateMachine.IsIn<CharacterThirdPerson::DisabledState>() ? "Disabled"
                            : trace.entered().empty()                                  ? "Airborne"
                                                      : trace.entered().front();
        EXPECT_EQ(state, k.state) << k.fall;
        EXPECT_EQ(ragdoll.IsActive, k.ragdolled) << k.fall;
    }
}

TEST_F(Jumping, JumpWhileRagdolledOnlyStopsTheRagdoll) {
    Ground();
    MainCamera();
    GameObject& r = world.Create("Ragdoll");
    auto& ragdoll = r.AddComponent<RagdollController>();
    auto& c = Character(Vector3(0, 1, 0), false);
    c._ragdollController = Ref<RagdollController>(&ragdoll);
    // Grounds the character and gives the ragdoll its initialising frame before it is started.
    world.FixedSteps(2);
    ASSERT_TRUE(c.IsGrounded);
    // Started directly and not by a hard landing, so the character is not in the disabled state,
    // where the second press would be refused too.
    ASSERT_TRUE(ragdoll.StartRagdoll());
    StateTrace trace(c);
    c.Jump();
    EXPECT_FALSE(ragdoll.IsActive);
    EXPECT_EQ(trace.Joined(), "") << "no jump on the way";
    c.Jump();
    EXPECT_EQ(trace.Joined(), "Jump") << "the next press jumps";
}

// ---------------------------------------------------------------------------------
// Disabling and resuming

TEST_F(Locomotion, DisabledStateLocksInputStopsTransitionsAndTryActivateResumesRunning) {
    Ground();
    MainCamera();
    auto& c = Character(Vector3(0, 1, 0), false);
    GameObject& hard = world.Create("Hard", &c.transform());
    auto& hardCollider = hard.AddComponent<SphereCollider>();
    // Starts switched off, so the test can see the disabled state switch it on and the resume
    // switch it off again.
    hardCollider.SetEnabled(false);
    c._hardCollider = Ref<Collider>(&hardCollider);
    world.FixedSteps(2);

    c.TryActivate();
    // TryActivate acts only once the character has been disabled; before that it must not push an
    // idle character into Run.
    EXPECT_TRUE(c.StateMachine.IsIn<CharacterThirdPerson::IdleState>()) << "never disabled yet: nothing";

    c.SetDisabledState();
    EXPECT_TRUE(c.IsMovementLocked);
    EXPECT_FALSE(c.StateMachine.TransitionsEnabled);
    EXPECT_TRUE(hardCollider.enabled());
    // High above the ground, where an active character would turn Airborne; staying Disabled shows
    // that the transitions are really off.
    c.transform().SetPosition(Vector3(0, 30, 0));
    world.FixedSteps(30);
    EXPECT_TRUE(c.StateMachine.IsIn<CharacterThirdPerson::DisabledState>()) << "no transition, no hover";

    StateTrace trace(c);
    c.TryActivate();
    c.TryActivate(); // a respawn calls it twice: Run is entered again
    EXPECT_EQ(trace.Joined(), "Run Run");
    EXPECT_FALSE(c.IsMovementLocked);
    EXPECT_TRUE(c.StateMachine.TransitionsEnabled);
    EXPECT_FALSE(hardCollider.enabled());
    // Twenty steps are enough even if the whole ground grace of 16 or 17 steps has to run out
    // before Airborne.
    world.FixedSteps(20);
    EXPECT_TRUE(c.StateMachine.IsIn<CharacterThirdPerson::AirborneState>()) << "transitions are back";
}

TEST_F(Locomotion, ASecondControllerDestroysItsOwnObject) {
    Ground();
    auto& first = Character(Vector3(0, 1, 0), false, {}, "First");
    auto& second = Character(Vector3(5, 1, 0), false, {}, "Second");
    EXPECT_EQ(CharacterThirdPerson::Instance(), &first);
    // The duplicate is already marked destroyed when creation returns, with no frame in between,
    // and the first one stays the instance.
    EXPECT_TRUE(second.gameObject().IsDestroyed());
    EXPECT_FALSE(second.IsStatesInstalled) << "a duplicate's wake returns before it sets anything up";
    // The destruction gets time to run its course, which must not clear the instance that belongs
    // to the first character.
    world.Frames(2);
    EXPECT_EQ(CharacterThirdPerson::Instance(), &first);
    EXPECT_TRUE(first.IsStatesInstalled);
}

} // namespace
