/*
 * Checks how rigid bodies move under the fixed step: free fall, forces and torques, kinematic
 * motion, teleports, interpolation, sleep, frozen axes, explosions and compound shapes. The tests
 * build bodies through the fixture, advance the world by steps, frames or seconds, and compare
 * velocity and pose with values worked out for a step of 0.02 s. Some changes can be read back at
 * once and others show after the next step, so the order of writing, stepping and reading is part
 * of what is tested. Gravity is switched off in many tests to leave just the effect under test.
 */
#include "tests/support/PhysicsFixture.h"

#include <cmath>

namespace engine::testing {
namespace {

using Rigidbodies = PhysicsTest;

TEST_F(Rigidbodies, BodyDroppedOneMetreLandsAfterFreeFallTimeWithinOneStep) {
    Ground();
    // Bottom of the ball 1 m above the ground.
    Rigidbody& ball = DynamicSphere("Ball", Vector3(0, 1.5f, 0));
    auto& recorder = ball.gameObject().AddComponent<ContactRecorder>();
    float lowest = 10.0f;
    // Fifty steps are one second, more than twice the fall time. The lowest height is taken after
    // each step because a ball that sank in could be pushed out again before the end.
    for (int i = 0; i < 50; ++i) {
        world.FixedSteps(1);
        lowest = std::min(lowest, ball.position().y);
    }
    const auto* landing = recorder.First("CollisionEnter");
    ASSERT_NE(landing, nullptr);
    const float expected = std::sqrt(2.0f / 9.81f); // 0.4515 s
    // Contacts are found step by step, so the landing may be noticed up to one step away from the
    // exact time.
    EXPECT_NEAR(landing->time, expected, Time::fixedDeltaTime());
    // It stops at the surface instead of sinking in.
    EXPECT_GT(lowest, 0.5f - 0.01f);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.01f);
}

TEST_F(Rigidbodies, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float expectedSpeed; // after one step, 10 units along x on a 2 kg body
    };
    // Force and Acceleration act over the step of 0.02 s, Impulse and VelocityChange in full.
    // Force and Impulse are divided by the mass of 2. The speeds are therefore 0.1, 0.2, 5 and 10.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    std::vector<Rigidbody*> bodies;
    for (size_t i = 0; i < std::size(cases); ++i) {
        Rigidbody& body = DynamicBox("Body", Vector3(i * 10.0f, 5, 0), Vector3::one, 2.0f);
        body.SetUseGravity(false);
        bodies.push_back(&body);
    }
    world.FixedSteps(1);
    for (size_t i = 0; i < std::size(cases); ++i)
        bodies[i]->AddForce(Vector3(10, 0, 0), cases[i].mode);
    world.FixedSteps(1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(static_cast<int>(cases[i].mode));
        EXPECT_NEAR(bodies[i]->velocity().x, cases[i].expectedSpeed, 1e-4f);
        EXPECT_NEAR(bodies[i]->velocity().y, 0.0f, 1e-6f);
    }
}

TEST_F(Rigidbodies, ForcesAddedOutsideThePhysicsPhaseAccumulateIntoTheNextStepOnly) {
    Rigidbody& body = DynamicBox("Body", Vector3(0, 5, 0));
    body.SetUseGravity(false);
    world.FixedSteps(1);
    body.AddForce(Vector3(1, 0, 0));
    body.AddForce(Vector3(1, 0, 0));
    world.FixedSteps(1);
    // Two forces of 1 on a body of mass 1 add up to 2 * 0.02 = 0.04. The unchanged speed after one
    // more step shows that the sum was cleared once used.
    EXPECT_NEAR(body.velocity().x, 2.0f * 0.02f, 1e-5f);
    world.FixedSteps(1);
    EXPECT_NEAR(body.velocity().x, 2.0f * 0.02f, 1e-5f);
}

TEST_F(Rigidbodies, TorqueModesSpinTheBody) {
    Rigidbody& body = DynamicSphere("Ball", Vector3(0, 5, 0), 0.5f, 2.0f);
    body.SetUseGravity(false);
    // Without this, angular drag would take a little off the spin in the step at the end.
    body.SetAngularDrag(0);
    world.FixedSteps(1);
    // Solid sphere: I = 2/5 m r^2 = 0.2.
    body.AddTorque(Vector3(0, 0.2f, 0), ForceMode::Impulse);
    // An impulse of 0.2 over an inertia of 0.2 gives 1 rad/s, and it is readable before any step.
    // VelocityChange then adds its 2 without regard to inertia.
    EXPECT_NEAR(body.angularVelocity().y, 1.0f, 1e-4f);
    body.AddTorque(Vector3(0, 2, 0), ForceMode::VelocityChange);
    EXPECT_NEAR(body.angularVelocity().y, 3.0f, 1e-4f);
    body.AddTorque(Vector3(0, 20, 0));
    world.FixedSteps(1);
    // A plain torque waits for the step: 20 / 0.2 = 100 rad/s², times 0.02 s adds 2, for a total
    // of 5. That stays below the default cap of 7, which would otherwise hide the result.
    EXPECT_NEAR(body.angularVelocity().y, 3.0f + 20.0f / 0.2f * 0.02f, 1e-3f);
}

TEST_F(Rigidbodies, AngularSpeedIsCappedByMaxAngularVelocity) {
    Rigidbody& body = DynamicSphere("Ball", Vector3(0, 5, 0));
    body.SetUseGravity(false);
    body.SetAngularVelocity(Vector3(0, 50, 0));
    world.FixedSteps(1);
    // 7 is the limit a body has until it is given another. The cap must be raised before 50 rad/s
    // can survive a step.
    EXPECT_NEAR(body.angularVelocity().Magnitude(), 7.0f, 1e-3f);
    body.SetMaxAngularVelocity(60);
    body.SetAngularVelocity(Vector3(0, 50, 0));
    world.FixedSteps(1);
    // One step of angular drag at 0.05 leaves 50 * 0.999 = 49.95.
    EXPECT_NEAR(body.angularVelocity().Magnitude(), 50.0f * (1.0f - 0.05f * 0.02f), 0.1f);
}

TEST_F(Rigidbodies, KinematicBodiesIgnoreForcesAndFollowTheirTransform) {
    Rigidbody& platform = DynamicBox("Platform", Vector3(0, 0, 0), Vector3(4, 0.5f, 4), 1.0f);
    platform.SetKinematic(true);
    // The platform is 0.5 high with its top at 0.25, so a crate centred at 0.75 starts just
    // resting on it.
    Rigidbody& crate = DynamicBox("Crate", Vector3(0, 0.75f, 0), Vector3(1, 1, 1), 1.0f);
    world.FixedSteps(5);
    for (ForceMode mode :
         {ForceMode::Force, ForceMode::Acceleration, ForceMode::Impulse, ForceMode::VelocityChange}) {
        platform.AddForce(Vector3(100, 0, 0), mode);
        platform.AddTorque(Vector3(100, 0, 0), mode);
    }
    world.FixedSteps(2);
    EXPECT_EQ(platform.velocity(), Vector3::zero);
    EXPECT_NEAR(platform.position().x, 0.0f, 1e-6f);
    // Raise it by moving its transform: the crate rides up with it.
    for (int i = 0; i < 50; ++i) {
        // 0.02 per step of 0.02 s is a climb of 1 m/s. After 50 steps the platform is at 1 and the
        // crate at 0.75 + 1 = 1.75.
        platform.transform().SetPosition(Vector3(0, 0.02f * (i + 1), 0));
        world.FixedSteps(1);
    }
    EXPECT_NEAR(platform.position().y, 1.0f, 1e-5f);
    EXPECT_NEAR(crate.position().y, 1.75f, 0.03f);
}

TEST_F(Rigidbodies, LastVelocityStaysReadableWhileKinematicAndResumesAfter) {
    Rigidbody& body = DynamicBox("Body", Vector3(0, 5, 0));
    body.SetUseGravity(false);
    body.SetVelocity(Vector3(3, 0, 0));
    world.FixedSteps(5);
    body.SetKinematic(true);
    EXPECT_NEAR(body.velocity().x, 3.0f, 1e-4f);
    float frozenAt = body.position().x;
    world.FixedSteps(10);
    EXPECT_NEAR(body.position().x, frozenAt, 1e-5f);
    // The stored velocity still reads 3 although the body stands still, and it is what the body
    // moves on with once it is dynamic again.
    EXPECT_NEAR(body.velocity().x, 3.0f, 1e-4f);
    body.SetKinematic(false);
    world.FixedSteps(10);
    // Ten steps are 0.2 s, so 3 m/s carries it 0.6 on from where it was frozen. The time spent
    // kinematic adds nothing.
    EXPECT_NEAR(body.position().x, frozenAt + 3.0f * 0.2f, 1e-3f);
}

TEST_F(Rigidbodies, WritingADynamicBodysTransformTeleportsItAndKeepsItsVelocity) {
    Rigidbody& body = DynamicBox("Body", Vector3(0, 5, 0));
    body.SetUseGravity(false);
    body.SetVelocity(Vector3(1, 0, 0));
    world.FixedSteps(1);
    body.transform().SetPosition(Vector3(20, 5, 0));
    world.FixedSteps(1);
    // The step takes in the new transform first and then moves the body by 1 m/s * 0.02 s. 20.02
    // thus shows both the teleport and the kept velocity.
    EXPECT_NEAR(body.position().x, 20.02f, 1e-4f);
    EXPECT_NEAR(body.velocity().x, 1.0f, 1e-4f);
    // Setting the body's own position moves the transform at once.
    body.SetPosition(Vector3(-3, 2, 1));
    // Read without a step in between, unlike the transform write above, which reaches the body at
    // the next step.
    EXPECT_EQ(body.transform().position(), Vector3(-3, 2, 1));
}

TEST_F(Rigidbodies, ATeleportedBodyBringsTheKinematicBodiesUnderItAlongWithoutSweeping) {
    // A capsule with an animated limb under it, set down 20 m away with a loose box where the
    // limb lands: the limb arrives with the body, it does not strike the box at the jump's speed.
    Rigidbody& body = DynamicBox("Body", Vector3(0, 1, 0), Vector3(0.5f, 1, 0.5f));
    body.SetUseGravity(false);
    GameObject& limb = Object("Limb", Vector3(0.6f, 1, 0), &body.transform());
    limb.AddComponent<BoxCollider>().SetSize(Vector3(0.4f, 0.4f, 0.4f));
    limb.AddComponent<Rigidbody>().SetKinematic(true);
    // After the jump the limb spans x from 20.4 to 20.8 and the box starts at 20.65, so they
    // overlap by 0.15. The body itself ends at 20.25 and does not touch the box.
    Rigidbody& box = DynamicBox("Box", Vector3(20.9f, 1, 0), Vector3(0.5f, 0.5f, 0.5f));
    box.SetUseGravity(false);
    world.FixedSteps(5);
    // Added after the settling steps, so the first entry it holds belongs to the teleport.
    auto& recorder = box.gameObject().AddComponent<ContactRecorder>();
    body.SetPosition(Vector3(20, 1, 0));
    float fastest = 0;
    for (int i = 0; i < 5; ++i) {
        world.FixedSteps(1);
        fastest = std::max(fastest, box.velocity().Magnitude());
    }
    EXPECT_TRUE(VectorNear(limb.transform().position(), Vector3(20.6f, 1, 0), 1e-3f));
    ASSERT_NE(recorder.First("CollisionEnter"), nullptr) << "the limb lands in the box";
    // Covering 20 m in one step would be 1000 m/s. A limit of 20 leaves room for the push out of
    // the overlap but not for a sweep.
    EXPECT_LT(recorder.First("CollisionEnter")->relativeVelocity.Magnitude(), 20.0f);
    EXPECT_LT(fastest, 20.0f) << "pushed out of the limb, not thrown";
}

TEST_F(Rigidbodies, MovePositionCarriesAKinematicBodyThroughTheStepWithVelocity) {
    Rigidbody& pusher = DynamicBox("Pusher", Vector3(0, 0.5f, 0), Vector3(1, 1, 1));
    pusher.SetKinematic(true);
    // A radius of 0.49 leaves a gap of 0.01 to the pusher's side at x = 0.5, so the ball gets its
    // speed from the moves and not from an overlap at the start.
    Rigidbody& ball = DynamicSphere("Ball", Vector3(1.0f, 0.5f, 0), 0.49f);
    ball.SetUseGravity(false);
    world.FixedSteps(1);
    for (int i = 1; i <= 10; ++i) {
        pusher.MovePosition(Vector3(0.05f * i, 0.5f, 0));
        world.FixedSteps(1);
    }
    // The transform has arrived at the last target, 10 * 0.05 = 0.5, without lagging behind the
    // body.
    EXPECT_NEAR(pusher.transform().position().x, 0.5f, 1e-5f);
    // Pushed along at (at least) the pusher's 2.5 m/s.
    EXPECT_GT(ball.velocity().x, 2.0f);
}

TEST_F(Rigidbodies, InterpolatedBodiesShowThePoseBlendedBetweenTheLastTwoSteps) {
    Rigidbody& body = DynamicBox("Body", Vector3(0, 5, 0));
    body.SetUseGravity(false);
    body.SetInterpolation(true);
    body.SetVelocity(Vector3(10, 0, 0));
    world.Frames(1, 0.02f);
    // 0.03 s: one more step is owed, with half a step left over.
    world.Frames(1, 0.03f);
    float physics = body.position().x;
    // A step covers 10 * 0.02 = 0.2 m. With half a step left over, the transform shows the
    // midpoint of the last two poses, 0.1 m behind the simulated body.
    EXPECT_NEAR(body.transform().position().x, physics - 0.5f * 0.2f, 1e-4f);
    // A plain body shows the simulated pose.
    body.SetInterpolation(false);
    world.Frames(1, 0.02f);
    EXPECT_NEAR(body.transform().position().x, body.position().x, 1e-5f);
}

// A frame without a step still writes the interpolated poses; a plain body that game code
// moved in that time must keep its new pose for the next step to read, not get its old
// simulated one back.
TEST_F(Rigidbodies, TransformWritesBetweenStepsSurviveTheInterpolationOfOthers) {
    Rigidbody& smooth = DynamicBox("Smooth", Vector3(0, 5, 0));
    smooth.SetUseGravity(false);
    smooth.SetInterpolation(true);
    smooth.SetVelocity(Vector3(1, 0, 0));
    Rigidbody& plain = DynamicBox("Plain", Vector3(5, 5, 0));
    plain.SetUseGravity(false);
    // Exactly one step, which leaves no time over, so the 0.01 s frame below runs none and the one
    // after it completes the next.
    world.Frames(1, 0.02f);
    plain.transform().SetPosition(Vector3(5, 5, 8));
    world.Frames(1, 0.01f); // no step owed yet
    EXPECT_NEAR(plain.transform().position().z, 8.0f, 1e-5f);
    world.Frames(1, 0.01f);
    // The second half frame brings the owed step, which must read the moved transform. Had the old
    // pose been written back, both checks would find z = 0.
    EXPECT_NEAR(plain.position().z, 8.0f, 1e-4f);
    EXPECT_NEAR(plain.transform().position().z, 8.0f, 1e-4f);
}

TEST_F(Rigidbodies, RestingBodiesFallAsleepAndWakeWhenTouchedOrWhenTheirSupportGoes) {
    BoxCollider& ground = Ground();
    Rigidbody& crate = DynamicBox("Crate", Vector3(0, 0.5f, 0));
    world.Seconds(2.0f);
    EXPECT_TRUE(crate.IsSleeping());
    // The body is put to sleep again before each new cause, so that every check of waking tests
    // one thing: the call, the impulse, then the lost support.
    crate.WakeUp();
    EXPECT_FALSE(crate.IsSleeping());
    world.Seconds(2.0f);
    ASSERT_TRUE(crate.IsSleeping());
    crate.AddForce(Vector3(0, 1, 0), ForceMode::Impulse);
    EXPECT_FALSE(crate.IsSleeping());
    world.Seconds(2.0f);
    ASSERT_TRUE(crate.IsSleeping());
    ground.SetEnabled(false);
    // Updating velocity before position, ten steps drop the crate by 9.81 * 0.0004 * 55, about
    // 0.22, to 0.28. The margin is small: nine steps would leave it near 0.32, above the limit
    // below.
    world.FixedSteps(10);
    EXPECT_FALSE(crate.IsSleeping());
    EXPECT_LT(crate.position().y, 0.3f);
}

TEST_F(Rigidbodies, FrozenAxesDoNotMove) {
    Rigidbody& body = DynamicBox("Body", Vector3(0, 5, 0));
    body.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    // The push acts half a metre above the centre and would tip a free box. Gravity is left on as
    // well, so the y check has something to resist.
    body.AddForceAtPosition(Vector3(5, 0, 0), Vector3(0, 5.5f, 0), ForceMode::Impulse);
    world.FixedSteps(20);
    EXPECT_NEAR(body.position().y, 5.0f, 1e-5f);
    // 5 m/s over 0.4 s is about 2 m, so the free axis still moves while the others are held.
    EXPECT_GT(body.position().x, 1.0f);
    EXPECT_EQ(body.angularVelocity(), Vector3::zero);
    EXPECT_TRUE(body.rotation() == Quaternion::identity);
}

TEST_F(Rigidbodies, ExplosionForceFallsOffLinearlyToZeroAtTheRadius) {
    // Speed is 10 * (1 - surfaceDistance / 10), so 2.5 gives 7.5, and from 10 on it is zero rather
    // than negative. Measured to the centre, 0.5 farther, the same ball would get 7.
    struct Case {
        float surfaceDistance; // from the centre to the nearest point of the ball
        float expectedSpeed;
    };
    // Force 10 as a velocity change, radius 10.
    const Case cases[] = {{0.0f, 10.0f}, {2.5f, 7.5f},  {5.0f, 5.0f},
                          {9.5f, 0.5f},  {10.0f, 0.0f}, {12.0f, 0.0f}};
    // One direction for each case, matched by index. It spreads the balls around the centre so
    // that they do not overlap, and serves as the expected direction of flight.
    const Vector3 directions[] = {Vector3::right,
                                  Vector3::left,
                                  Vector3::forward,
                                  Vector3::back,
                                  Vector3(1, 0, 1).Normalized(),
                                  Vector3(-1, 0, 1).Normalized()};
    std::vector<Rigidbody*> balls;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A ball of radius 0.5 whose nearest point lies surfaceDistance away.
        Vector3 centre = directions[i] * (cases[i].surfaceDistance + 0.5f) + Vector3(0, 20, 0);
        Rigidbody& ball = DynamicSphere("Ball", centre);
        ball.SetUseGravity(false);
        balls.push_back(&ball);
    }
    world.FixedSteps(1);
    for (Rigidbody* ball : balls)
        ball->AddExplosionForce(10, Vector3(0, 20, 0), 10, 0, ForceMode::VelocityChange);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].surfaceDistance);
        Vector3 velocity = balls[i]->velocity();
        EXPECT_NEAR(velocity.Magnitude(), cases[i].expectedSpeed, 1e-3f);
        // A ball out of reach has no velocity and so no direction to compare.
        if (cases[i].expectedSpeed > 0) {
            EXPECT_NEAR(Vector3::Dot(velocity.Normalized(), directions[i]), 1.0f, 1e-4f);
            // Pushed through its centre of mass: no spin.
            EXPECT_LT(balls[i]->angularVelocity().Magnitude(), 1e-4f);
        }
    }
}

TEST_F(Rigidbodies, ExplosionUpwardsModifierLiftsTheDirection) {
    Rigidbody& ball = DynamicSphere("Ball", Vector3(3, 0, 0));
    ball.SetUseGravity(false);
    world.FixedSteps(1);
    // The modifier of 3 moves the source of the push from the origin to (0, -3, 0). The direction
    // to the ball is then (3, 3, 0), whose normalised y is sqrt(0.5), while the strength stays at
    // 10.
    ball.AddExplosionForce(10, Vector3::zero, 0, 3, ForceMode::VelocityChange);
    // Radius 0: no falloff. Direction from (0, -3, 0) to the ball's centre.
    EXPECT_NEAR(ball.velocity().Magnitude(), 10.0f, 1e-3f);
    EXPECT_NEAR(ball.velocity().Normalized().y, std::sqrt(0.5f), 1e-3f);
}

TEST_F(Rigidbodies, ACompoundBodyOfThreeChildCollidersHasOneBodyAndItsCentreOfMass) {
    Ground();
    GameObject& root = Object("Compound", Vector3(0, 3, 0));
    const Vector3 offsets[] = {Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)};
    std::vector<BoxCollider*> parts;
    for (const Vector3& offset : offsets) {
        GameObject& part = Object("Part", Vector3::zero, &root.transform());
        part.transform().SetLocalPosition(offset);
        parts.push_back(&part.AddComponent<BoxCollider>());
    }
    // The body is added after its child colliders, so it has to gather shapes that already exist.
    auto& body = root.AddComponent<Rigidbody>();
    body.SetMass(3);
    auto& recorder = root.AddComponent<ContactRecorder>();
    world.FixedSteps(1);
    for (BoxCollider* part : parts)
        EXPECT_EQ(part->attachedRigidbody(), &body);
    // Three equal boxes at (-1, 0), (1, 0) and (0, 1) average to x = 0 and y = 1/3.
    EXPECT_EQ(body.centerOfMass(), Vector3(0, 1.0f / 3.0f, 0));
    // The parts do not become bodies of their own, and the ground is not counted either.
    EXPECT_EQ(world.world().System<PhysicsWorld>().bodyCount(), 1);
    world.Seconds(3.0f);
    // Lands flat on the two lower parts and stays there.
    EXPECT_NEAR(body.position().y, 0.5f, 0.02f);
    EXPECT_TRUE(body.rotation() == Quaternion::identity ||
                Quaternion::Angle(body.rotation(), Quaternion::identity) < 1);
    // One entry for each lower part. The top part starts a whole box height above the ground and
    // does not reach it.
    EXPECT_EQ(recorder.Count("CollisionEnter", "Ground"), 2);
    // A ray finds the part, reports the body and the body's transform.
    RaycastHit hit;
    // At x = 1 the ray passes beside the top part, which ends at x = 0.5, and meets the second
    // part.
    ASSERT_TRUE(Physics::Raycast(Vector3(1, 10, 0), Vector3::down, hit));
    EXPECT_EQ(hit.collider.get(), parts[1]);
    EXPECT_EQ(hit.rigidbody.get(), &body);
    EXPECT_EQ(hit.transform.get(), &root.transform());
}

TEST_F(Rigidbodies, CollidersLeaveAndJoinBodiesWhenTheHierarchyChanges) {
    GameObject& holder = Object("Holder", Vector3(0, 5, 0));
    auto& body = holder.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    GameObject& part = Object("Part", Vector3(0, 5, 0), &holder.transform());
    auto& box = part.AddComponent<BoxCollider>();
    world.FixedSteps(1);
    EXPECT_EQ(box.attachedRigidbody(), &body);
    part.transform().SetParent(nullptr);
    // The owner of a collider is checked after a step here, once for leaving and once for joining
    // again.
    world.FixedSteps(1);
    EXPECT_EQ(box.attachedRigidbody(), nullptr);
    part.transform().SetParent(&holder.transform());
    world.FixedSteps(1);
    EXPECT_EQ(box.attachedRigidbody(), &body);
    body.SetEnabled(false);
    world.FixedSteps(1);
    // Disabling the body frees its colliders even though the hierarchy has not changed.
    EXPECT_EQ(box.attachedRigidbody(), nullptr);
}

TEST_F(Rigidbodies, TheTransformsScaleScalesShapesAlsoWhenItChanges) {
    GameObject& object = Object("Ball", Vector3::zero);
    object.transform().SetLocalScale(Vector3(2, 2, 2));
    object.AddComponent<SphereCollider>().SetRadius(0.5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 10, 0), Vector3::down, hit));
    // Scale 2 makes the radius 1, so the ray from y = 10 travels 9. This is seen without a step,
    // as the scale was set before the collider was added.
    EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
    object.transform().SetLocalScale(Vector3(0.2f, 0.2f, 0.2f));
    // The later change is read after a step: 0.5 * 0.2 is a radius of 0.1, which leaves 9.9.
    world.FixedSteps(1);
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 10, 0), Vector3::down, hit));
    EXPECT_NEAR(hit.distance, 9.9f, 1e-4f);
}

} // namespace
} // namespace engine::testing
