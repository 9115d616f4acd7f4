#include "tests/support/PhysicsFixture.h"

#include <vector>

namespace engine::testing {
namespace {

using Sleep = PhysicsTest;

TEST_F(Sleep, ACrateRestsBesideARestlessNeighbourItDoesNotTouchAndWakesWhenTouched) {
    Ground();
    Rigidbody& still = DynamicBox("Still", Vector3(0, 0.5f, 0));
    // 5 cm apart: their padded bounds overlap, their shapes do not.
    Rigidbody& pushed = DynamicBox("Pushed", Vector3(1.05f, 0.5f, 0));
    world.FixedSteps(1);
    const Vector3 rest = still.position();
    for (int i = 0; i < 150; ++i) {
        // Shoved back and forth along the gap, never toward the still crate.
        const float direction = (i / 25) % 2 == 0 ? 1.0f : -1.0f;
        pushed.AddForce(Vector3(0, 0, 8.0f * direction));
        world.FixedSteps(1);
    }
    EXPECT_FALSE(pushed.IsSleeping());
    EXPECT_TRUE(still.IsSleeping());
    EXPECT_TRUE(VectorNear(still.position(), rest, 0.01f));

    // Shoved into it, the restless crate wakes it and moves it.
    for (int i = 0; i < 40 && still.IsSleeping(); ++i) {
        pushed.AddForce(Vector3(-40.0f, 0, 0));
        world.FixedSteps(1);
    }
    EXPECT_FALSE(still.IsSleeping());
    world.FixedSteps(20);
    EXPECT_LT(still.position().x, rest.x - 0.05f);
}

TEST_F(Sleep, AChainLyingStillSleepsAndStaysAwakeWhilePushed) {
    Ground();
    // Three jointed capsules lying end to end along X.
    std::vector<Rigidbody*> links;
    Rigidbody* previous = nullptr;
    for (int i = 0; i < 3; ++i) {
        GameObject& link = Object("Link", Vector3(0.25f + i * 0.5f, 0.1f, 0));
        auto& capsule = link.AddComponent<CapsuleCollider>();
        capsule.SetDirection(0);
        capsule.SetRadius(0.1f);
        capsule.SetHeight(0.5f);
        auto& body = link.AddComponent<Rigidbody>();
        body.SetMass(2.0f);
        if (previous) {
            auto& joint = link.AddComponent<CharacterJoint>();
            joint.SetAnchor(Vector3(-0.25f, 0, 0));
            joint.SetConnectedBody(previous);
            joint.SetTwistLimits(-20, 20);
            joint.SetSwing1Limit(40);
            joint.SetSwing2Limit(40);
        }
        links.push_back(&body);
        previous = &body;
    }
    world.Seconds(3.0f);
    for (Rigidbody* link : links)
        EXPECT_TRUE(link->IsSleeping());

    // A push too weak to slide it still wakes it every step, and it stays awake: the
    // rule that lets a still heap rest counts again from each wake.
    for (int i = 0; i < 60; ++i) {
        links[1]->AddForce(Vector3(0, 0, 1.0f));
        world.FixedSteps(1);
        ASSERT_FALSE(links[1]->IsSleeping()) << "step " << i;
    }
    world.Seconds(3.0f);
    for (Rigidbody* link : links)
        EXPECT_TRUE(link->IsSleeping());
}

// Content sets its layers up again whenever it builds another instance (a bot for the pool,
// mid-game): a matrix left as it was, or changed for layers nobody here is on, lets the
// resting crate sleep on; a change that takes its support away wakes it and it falls.
TEST_F(Sleep, ARestingCrateSleepsThroughMatrixChangesThatDoNotConcernIt) {
    BoxCollider& ground = Ground();
    ground.gameObject().SetLayer(8);
    Rigidbody& crate = DynamicBox("Crate", Vector3(0, 0.5f, 0));
    crate.gameObject().SetLayer(9);
    Physics::IgnoreLayerCollision(8, 10);
    world.Seconds(2.0f);
    ASSERT_TRUE(crate.IsSleeping());
    const Vector3 rest = crate.position();

    Physics::IgnoreLayerCollision(8, 10);       // as it already was
    Physics::IgnoreLayerCollision(8, 9, false); // as it already was
    Physics::IgnoreLayerCollision(20, 21);      // layers nobody is on
    world.FixedSteps(5);
    EXPECT_TRUE(crate.IsSleeping());
    EXPECT_TRUE(VectorNear(crate.position(), rest, 1e-5f));

    Physics::IgnoreLayerCollision(8, 9);
    world.FixedSteps(10);
    EXPECT_FALSE(crate.IsSleeping());
    EXPECT_LT(crate.position().y, 0.3f);
}

} // namespace
} // namespace engine::testing
