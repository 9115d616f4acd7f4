/*
 * Pins down two rules of rigid bodies: a requested move beats a direct transform write made in the
 * same step, and drag removes a fixed share of the velocity per step. Both tests loop over their
 * cases in one world, so a case destroys its body and runs a frame before the next one begins.
 */
#include "tests/support/PhysicsFixture.h"

#include <cmath>
#include <string>

using namespace engine;
using engine::testing::VectorNear;

namespace {
class BodyRules : public engine::testing::PhysicsTest {};
} // namespace

TEST_F(BodyRules, MovePositionWinsOverATransformWriteOfTheSameStep) {
    // kinematic or dynamic | the transform written before or after the move
    for (bool kinematic : {true, false}) {
        for (bool writeFirst : {true, false}) {
            SCOPED_TRACE(std::string(kinematic ? "kinematic" : "dynamic") +
                         (writeFirst ? ", write first" : ", move first"));
            Rigidbody& body = DynamicBox("Body", Vector3(0, 5, 0));
            body.SetKinematic(kinematic);
            body.SetUseGravity(false);
            // Settles the body at its start, so both writes below fall between the same two steps.
            world.FixedSteps(1);
            if (writeFirst) body.transform().SetPosition(Vector3(-3, 5, 0));
            body.MovePosition(Vector3(2, 5, 0));
            if (!writeFirst) body.transform().SetPosition(Vector3(-3, 5, 0));
            world.FixedSteps(1);
            EXPECT_TRUE(VectorNear(body.position(), Vector3(2, 5, 0)));
            EXPECT_TRUE(VectorNear(body.transform().position(), Vector3(2, 5, 0)));
            Object::Destroy(body.gameObject());
            world.Frames(1);
        }
    }
}

TEST_F(BodyRules, DragTakesDragTimesTheStepOfTheVelocityEachStep) {
    // drag (1/s) | steps
    const struct {
        float drag;
        int steps;
    } cases[] = {{0.0f, 5}, {1.0f, 1}, {5.0f, 10}, {10.0f, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drag);
        Rigidbody& body = DynamicSphere("Ball", Vector3(0, 50, 0));
        body.SetUseGravity(false);
        body.SetDrag(c.drag);
        body.SetVelocity(Vector3(10, 0, 0));
        world.FixedSteps(c.steps);
        const float dt = Time::fixedDeltaTime();
        // The loss compounds: with a 0.02 s step, drag 5 keeps 0.9 of the speed per step, so 10
        // m/s falls to about 3.49 after 10 steps.
        const float expected = 10.0f * std::pow(1.0f - c.drag * dt, static_cast<float>(c.steps));
        EXPECT_NEAR(body.velocity().x, expected, 1e-3f);
        Object::Destroy(body.gameObject());
        world.Frames(1);
    }
}
