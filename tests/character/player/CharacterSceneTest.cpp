#include "engine/core/Time.h"
#include "tests/character/PlayerRig.h"

#include <algorithm>
#include <string>

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;

namespace {

// The whole player (rig, ragdoll, input, skin) on a floor, driven by the keyboard for ten
// simulated seconds at 60 frames a second with an interpolated body: it stands at its hover
// height, runs under Move at the implant's speed, jumps, lands and stops, and its capsule
// never reaches the floor.
TEST(CharacterScene, StandsRunsJumpsAndLandsOnTheFloorForTenSeconds) {
    Tuning tuning;
    tuning.speed = 4;
    PlayerRig scene(tuning, Vector3(0, 1.2f, 0));
    CharacterController& c = *scene.character;
    Rigidbody& body = *c.rigidbody();
    body.SetInterpolation(true);
    StateTrace trace(c);

    float lowest = 1e9f, highest = -1e9f;
    auto run = [&](float seconds) {
        const float until = Time::time() + seconds;
        while (Time::time() < until - 1e-4f) {
            scene.world.Frames(1);
            lowest = std::min(lowest, body.position().y);
            highest = std::max(highest, body.position().y);
        }
    };

    // Standing: the spring holds it a few centimetres under the hover height (g / k).
    run(1.5f);
    const float rest = tuning.hoverHeight - 9.81f / tuning.hoverSpring;
    EXPECT_NEAR(body.position().y, rest, 0.01f);
    EXPECT_TRUE(c.IsGrounded);
    EXPECT_TRUE(c.StateMachine.IsIn<CharacterThirdPerson::IdleState>());

    // Running forward, along the camera's view.
    scene.world.input().Press("<Keyboard>/w");
    run(2.5f);
    EXPECT_TRUE(c.StateMachine.IsIn<CharacterThirdPerson::RunState>());
    EXPECT_NEAR(body.velocity().z, tuning.speed, 0.05f);
    EXPECT_NEAR(body.velocity().x, 0, 0.05f);
    EXPECT_NEAR(body.position().y, rest, 0.02f);
    const float zBeforeJump = body.position().z;

    // A jump while running: up, over, down, and back to running.
    trace.Clear();
    lowest = 1e9f;
    highest = -1e9f;
    scene.world.input().Press("<Keyboard>/space");
    run(0.1f);
    scene.world.input().Release("<Keyboard>/space");
    run(2.4f);
    EXPECT_EQ(trace.entered().front(), "Jump");
    EXPECT_NE(std::find(trace.entered().begin(), trace.entered().end(), "Run"), trace.entered().end())
        << trace.Joined();
    EXPECT_GT(highest, rest + 1.0f) << "a jump of 5 m/s rises over a metre";
    EXPECT_TRUE(c.IsGrounded);
    EXPECT_TRUE(c.StateMachine.IsIn<CharacterThirdPerson::RunState>());
    EXPECT_GT(body.position().z, zBeforeJump + 5) << "air control keeps it going";
    EXPECT_NEAR(body.position().y, rest, 0.02f);

    // Letting go: it brakes to a stand.
    scene.world.input().Release("<Keyboard>/w");
    run(3.5f);
    EXPECT_TRUE(c.StateMachine.IsIn<CharacterThirdPerson::IdleState>());
    EXPECT_LT(CharacterThirdPerson::TopDownLength(body.velocity()), 0.01f);
    EXPECT_NEAR(body.position().y, rest, 0.01f);
    EXPECT_FALSE(scene.ragdoll->IsActive) << "a landing from a normal jump is soft";

    EXPECT_NEAR(Time::time(), 10, 0.05f);
}

TEST(CharacterScene, TheCapsuleNeverReachesTheFloor) {
    Tuning tuning;
    PlayerRig scene(tuning, Vector3(0, 1.2f, 0));
    Rigidbody& body = *scene.character->rigidbody();
    float lowest = 1e9f;
    // Jumping again and again while running diagonally.
    scene.world.input().Press("<Keyboard>/w");
    scene.world.input().Press("<Keyboard>/d");
    for (int frame = 0; frame < 600; ++frame) {
        if (frame % 90 == 30) scene.world.input().Press("<Keyboard>/space");
        if (frame % 90 == 40) scene.world.input().Release("<Keyboard>/space");
        scene.world.Frames(1);
        lowest = std::min(lowest, body.position().y);
    }
    // The capsule's bottom is 0.3 m under the body's position.
    EXPECT_GT(lowest - 0.3f, 0.05f);
    EXPECT_FALSE(scene.ragdoll->IsActive);
}

} // namespace
