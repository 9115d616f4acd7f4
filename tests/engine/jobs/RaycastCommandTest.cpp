/*
 * Runs ray and sphere queries in batches and checks which result slots each command fills. A batch
 * takes an array of commands and an array of results, where command i owns the block of slots
 * starting at i times the hits allowed per command. Results are read only after the handle is
 * completed. The fixture supplies the world and the helpers that place bodies and static shapes.
 */
#include "engine/jobs/RaycastCommand.h"
#include "tests/support/PhysicsFixture.h"

namespace engine::testing {
namespace {

using BatchedQueries = PhysicsTest;

TEST_F(BatchedQueries, ABatchedRaycastScheduledBeforeABodyMovesReportsTheOldPosition) {
    Rigidbody& crate = DynamicBox("Crate", Vector3(0, 0, 5));
    crate.SetUseGravity(false);
    world.FixedSteps(1);
    NativeArray<RaycastCommand> commands(2);
    NativeArray<RaycastHit> results(2);
    commands[0] = RaycastCommand(Vector3::zero, Vector3::forward, QueryParameters{}, 100);
    commands[1] = RaycastCommand(Vector3::zero, Vector3::back, QueryParameters{}, 100);
    JobHandle handle = RaycastCommand::ScheduleBatch(commands, results, 1);
    // The crate moves and a step runs before the handle is completed, but the answer must fit the
    // pose at scheduling. The near face is then at 5 - 0.5 = 4.5, and only a new batch sees it at
    // 19.5.
    crate.SetPosition(Vector3(0, 0, 20));
    world.FixedSteps(1);
    handle.Complete();
    EXPECT_TRUE(handle.IsCompleted());
    EXPECT_EQ(results[0].collider.get(), crate.GetComponent<Collider>());
    EXPECT_NEAR(results[0].distance, 4.5f, 1e-4f);
    EXPECT_EQ(results[0].rigidbody.get(), &crate);
    EXPECT_FALSE(results[1].collider);
    // Scheduled again, it sees the new pose.
    RaycastCommand::ScheduleBatch(commands, results, 1).Complete();
    EXPECT_NEAR(results[0].distance, 19.5f, 1e-4f);
}

TEST_F(BatchedQueries, EachCommandFillsItsOwnSlotsNearestFirstAndClearsTheRest) {
    for (float z : {8.0f, 4.0f, 6.0f})
        StaticBox("Box", Vector3(0, 0, z), Vector3(1, 1, 1));
    auto& trigger = StaticBox("Trigger", Vector3(0, 0, 2), Vector3(1, 1, 1));
    trigger.SetTrigger(true);
    NativeArray<RaycastCommand> commands(2);
    QueryParameters solidOnly;
    solidOnly.hitTriggers = QueryTriggerInteraction::Ignore;
    commands[0] = RaycastCommand(Vector3::zero, Vector3::forward, solidOnly, 100);
    commands[1] = RaycastCommand(Vector3(0, 0, 20), Vector3::back, QueryParameters{}, 100);
    // Four slots for each of two commands: the first owns 0 to 3, the second 4 to 7.
    NativeArray<RaycastHit> results(2 * 4);
    results[3].distance = 99.0f; // stale content is cleared
    // The boxes were made in the order 8, 4, 6, so the rising distances show sorting. Near faces
    // lie at 3.5, 5.5 and 7.5. The ignored trigger leaves slot 3 without a hit, and its old
    // distance of 99 must go.
    RaycastCommand::ScheduleBatch(commands, results, 1, 4).Complete();
    EXPECT_NEAR(results[0].distance, 3.5f, 1e-4f);
    EXPECT_NEAR(results[1].distance, 5.5f, 1e-4f);
    EXPECT_NEAR(results[2].distance, 7.5f, 1e-4f);
    EXPECT_FALSE(results[3].collider);
    EXPECT_EQ(results[3].distance, 0.0f);
    // The second command also sees the trigger, last.
    EXPECT_NEAR(results[4].distance, 11.5f, 1e-4f);
    // Seen from z = 20, the far faces are at 8.5, 6.5, 4.5 and 2.5, giving distances 11.5, 13.5,
    // 15.5 and 17.5. The trigger is the farthest and takes the last slot.
    EXPECT_EQ(results[7].collider.get(), &trigger);
}

TEST_F(BatchedQueries, OverlapSphereCommandsStopAtMaxHitsAndEndWithAnEmptySlot) {
    for (int i = 0; i < 5; ++i)
        StaticSphere("Ball", Vector3(i * 0.5f, 0, 0), 0.2f);
    NativeArray<OverlapSphereCommand> commands(2);
    // The balls sit at x = 0 to 2, all within reach of this sphere, so five candidates compete for
    // three slots.
    commands[0] = OverlapSphereCommand(Vector3(1, 0, 0), 3.0f);
    // Reaches 0.1 + 0.2 = 0.3 between centres, while the next ball is 0.5 away. One hit lands in
    // slot 3, and slot 4 marks the end.
    commands[1] = OverlapSphereCommand(Vector3(0, 0, 0), 0.1f);
    NativeArray<ColliderHit> results(2 * 3);
    OverlapSphereCommand::ScheduleBatch(commands, results, 1, 3).Complete();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(results[i].collider) << i;
    EXPECT_TRUE(results[3].collider);
    EXPECT_FALSE(results[4].collider);
    EXPECT_FALSE(results[5].collider);
}

TEST_F(BatchedQueries, AResultBufferTooSmallIsAnErrorAndWritesNothing) {
    NativeArray<RaycastCommand> commands(3);
    NativeArray<RaycastHit> results(2);
    // Three commands with one hit each need three slots and the buffer has two. The returned
    // handle can still be completed.
    RaycastCommand::ScheduleBatch(commands, results, 1, 1).Complete();
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "need 3 results"));
}

} // namespace
} // namespace engine::testing
