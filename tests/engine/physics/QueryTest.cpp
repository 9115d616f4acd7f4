/*
 * Checks what the static physics queries report for rays, sphere sweeps, line tests and overlaps
 * against boxes, spheres, capsules and a mesh. Most tests place colliders at round coordinates, so
 * that the expected distance, point and normal follow from simple arithmetic, and compare the
 * filled hit with them. Others pin the rules around a query: layer masks, triggers, buffer limits,
 * the calling thread and the moment at which a moved transform becomes visible. Some tests change
 * global physics settings on the way, so the order of their calls matters. The final test counts
 * debug lines through a small recorder.
 */
#include "tests/support/PhysicsFixture.h"

#include <cmath>
#include <limits>
#include <thread>

namespace engine::testing {
namespace {

using Queries = PhysicsTest;

// A wall whose near face is at z = 4.5.
BoxCollider& Wall(PhysicsTest& test) {
    (void)test;
    GameObject& wall = GameObject::Create("Wall");
    wall.transform().SetPosition(Vector3(0, 0, 5));
    auto& box = wall.AddComponent<BoxCollider>();
    // Centre 5 minus half the depth of 1 gives the near face at 4.5. The face covers x and y from
    // -2 to 2, so rays starting at x = 10 or -10 pass it by.
    box.SetSize(Vector3(4, 4, 1));
    return box;
}

TEST_F(Queries, ARayStartingInsideAColliderDoesNotReportIt) {
    Wall(*this);
    auto& box = StaticBox("Box", Vector3::zero, Vector3(2, 2, 2));
    auto& sphere = StaticSphere("Sphere", Vector3(10, 0, 0), 1.0f);
    auto& capsule = Object("Capsule", Vector3(-10, 0, 0)).AddComponent<CapsuleCollider>();
    // Each start lies within one shape: the centres of the box and the sphere, and a point half a
    // unit above the capsule's middle.
    const Vector3 starts[] = {Vector3::zero, Vector3(10, 0, 0), Vector3(-10, 0.5f, 0)};
    for (const Vector3& start : starts) {
        SCOPED_TRACE(start.x);
        RaycastHit hit;
        bool found = Physics::Raycast(start, Vector3::forward, hit, 100);
        // Only the wall in front is hit (for the side starts: nothing at all).
        if (start.x == 0) {
            ASSERT_TRUE(found);
            EXPECT_EQ(hit.collider->gameObject().name(), "Wall");
            EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
        } else {
            EXPECT_FALSE(found);
        }
        // The list query has to follow the same rule as the single ray: one hit for the start in
        // front of the wall, none for the side starts.
        EXPECT_EQ(Physics::RaycastAll(start, Vector3::forward, 100).size(), found ? 1u : 0u);
    }
    // From outside each is hit on its surface, with the surface normal.
    struct Case {
        Vector3 origin;
        Collider* expected;
        float distance;
    };
    // Box and sphere have their near surface at z = -1 and the capsule, left at its default size,
    // at z = -0.5. From z = -5 that makes 4, 4 and 4.5.
    const Case outside[] = {{Vector3(0, 0, -5), &box, 4.0f},
                            {Vector3(10, 0, -5), &sphere, 4.0f},
                            {Vector3(-10, 0, -5), &capsule, 4.5f}};
    for (const Case& c : outside) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, Vector3::forward, hit, 100));
        EXPECT_EQ(hit.collider.get(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_EQ(hit.normal, Vector3::back);
        EXPECT_EQ(hit.point, c.origin + Vector3::forward * c.distance);
        EXPECT_EQ(hit.transform.get(), &c.expected->transform());
        // These colliders stand alone without a body, so the hit names a collider and a transform
        // but no rigidbody.
        EXPECT_EQ(hit.rigidbody.get(), nullptr);
    }
}

TEST_F(Queries, TriggerRuleDecidesWhetherTriggersAreHit) {
    auto& trigger = StaticBox("Trigger", Vector3(0, 0, 3), Vector3(2, 2, 1));
    trigger.SetTrigger(true);
    // The trigger spans z from 2.5 to 3.5 and the solid box from 5.5 to 6.5. A ray meets the
    // trigger first, so a hit on the solid proves that the trigger was skipped.
    StaticBox("Solid", Vector3(0, 0, 6), Vector3(2, 2, 1));
    struct Case {
        bool global;
        QueryTriggerInteraction rule;
        const char* expected;
    };
    // The global setting counts just for UseGlobal. Ignore and Collide override it, which is why
    // the second and the last row go against the flag.
    const Case cases[] = {
        {true, QueryTriggerInteraction::UseGlobal, "Trigger"},
        {true, QueryTriggerInteraction::Ignore, "Solid"},
        {true, QueryTriggerInteraction::Collide, "Trigger"},
        {false, QueryTriggerInteraction::UseGlobal, "Solid"},
        {false, QueryTriggerInteraction::Collide, "Trigger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Physics::SetQueriesHitTriggers(c.global);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, 100, -1, c.rule));
        EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
        ASSERT_TRUE(Physics::SphereCast(Vector3::zero, 0.25f, Vector3::forward, hit, 100, -1, c.rule));
        EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
        // This small sphere lies wholly within the trigger and ends at z = 3.2, well short of the
        // solid box, so the count is 1 exactly when triggers are included.
        std::vector<Collider*> found = Physics::OverlapSphere(Vector3(0, 0, 3), 0.2f, -1, c.rule);
        EXPECT_EQ(found.size(), std::string(c.expected) == "Trigger" ? 1u : 0u);
    }
}

TEST_F(Queries, NonAllocHitsAreSortedByDistanceAndTruncatedToTheNearest) {
    // The boxes are created out of order, so a sorted result cannot come from creation order.
    // Their near faces are at 2.5, 5.5, 8.5 and 11.5.
    for (float z : {9.0f, 3.0f, 6.0f, 12.0f})
        StaticBox("Box", Vector3(0, 0, z), Vector3(1, 1, 1));
    std::vector<RaycastHit> buffer(8);
    ASSERT_EQ(Physics::RaycastNonAlloc(Vector3::zero, Vector3::forward, buffer, 100), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(buffer[static_cast<size_t>(i)].distance, 2.5f + 3.0f * i, 1e-4f);
    std::vector<RaycastHit> small(2);
    // With room for two, the buffer must hold the nearest two. Keeping the first two created would
    // give the boxes at 9 and 3 instead.
    ASSERT_EQ(Physics::RaycastNonAlloc(Vector3::zero, Vector3::forward, small, 100), 2);
    EXPECT_NEAR(small[0].distance, 2.5f, 1e-4f);
    EXPECT_NEAR(small[1].distance, 5.5f, 1e-4f);
    // The distance limit applies before the buffer.
    EXPECT_EQ(Physics::RaycastNonAlloc(Vector3::zero, Vector3::forward, buffer, 6), 2);
    ASSERT_EQ(Physics::SphereCastNonAlloc(Vector3::zero, 0.5f, Vector3::forward, small, 100), 2);
    // A sweep stops when its centre is one radius short of the face: 2.5 - 0.5 = 2, and 5.5 - 0.5
    // = 5 for the next box.
    EXPECT_NEAR(small[0].distance, 2.0f, 1e-4f);
    EXPECT_NEAR(small[1].distance, 5.0f, 1e-4f);
}

TEST_F(Queries, AMissLeavesTheHitZeroed) {
    StaticBox("Box", Vector3(0, 0, 5), Vector3(1, 1, 1));
    RaycastHit hit;
    // This ray fills the hit first. The zeros checked after the miss are then the work of the
    // failed query and not just the initial state. The later blocks refill it for the same reason.
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, 100));
    EXPECT_FALSE(Physics::Raycast(Vector3::zero, Vector3::back, hit, 100));
    EXPECT_EQ(hit.collider.get(), nullptr);
    EXPECT_EQ(hit.transform.get(), nullptr);
    EXPECT_EQ(hit.point, Vector3::zero);
    EXPECT_EQ(hit.normal, Vector3::zero);
    EXPECT_EQ(hit.distance, 0.0f);
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, 100));
    EXPECT_FALSE(Physics::SphereCast(Vector3::zero, 0.5f, Vector3::up, hit, 100));
    EXPECT_EQ(hit.collider.get(), nullptr);
    EXPECT_EQ(hit.distance, 0.0f);
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, 100));
    // The segment ends at z = 4, short of the near face at 4.5. The one to 4.6 below ends just
    // inside the box and so hits.
    EXPECT_FALSE(Physics::Linecast(Vector3::zero, Vector3(0, 0, 4), hit));
    EXPECT_EQ(hit.collider.get(), nullptr);
    EXPECT_TRUE(Physics::Linecast(Vector3::zero, Vector3(0, 0, 4.6f), hit));
}

TEST_F(Queries, UnboundedRaysKeepTheirPrecisionAndBadInputFindsNothing) {
    StaticBox("Far", Vector3(0, 0, 300.5f), Vector3(1, 1, 1));
    // This box is off the ray's path but stretches the scene to 4000 units, and the hit at 300
    // must still be accurate to 0.001.
    StaticBox("Other", Vector3(-4000, 0, 0), Vector3(1, 1, 1));
    RaycastHit hit;
    // Neither infinity nor the largest float gives a usable end point, and near 1e9 neighbouring
    // floats are 64 apart. The distance must still come out as 300.
    for (float distance : {Physics::kInfinity, std::numeric_limits<float>::max(), 1e9f}) {
        ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, distance));
        EXPECT_NEAR(hit.distance, 300.0f, 1e-3f);
    }
    // A zero direction, a NaN origin, a negative length and a negative radius all count as a plain
    // miss.
    EXPECT_FALSE(Physics::Raycast(Vector3::zero, Vector3::zero, hit, 100));
    EXPECT_FALSE(Physics::Raycast(Vector3(NAN, 0, 0), Vector3::forward, hit, 100));
    EXPECT_FALSE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, -1));
    EXPECT_FALSE(Physics::SphereCast(Vector3::zero, -1, Vector3::forward, hit, 100));
    // Not normalised: still a direction.
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3(0, 0, 7), hit, Physics::kInfinity));
    // Distance is in world units, not in multiples of the direction given: the latter would yield
    // 300 / 7, about 42.9.
    EXPECT_NEAR(hit.distance, 300.0f, 1e-3f);
}

TEST_F(Queries, OverlapOverItsBufferSizeReturnsTheBufferSize) {
    for (int i = 0; i < 10; ++i)
        StaticSphere("Ball", Vector3(i * 0.3f, 0, 0), 0.1f);
    // The slots start as null, so the loop below can tell that the query wrote all four of them.
    std::vector<Collider*> four(4, nullptr), many(16, nullptr);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3(1.5f, 0, 0), 5, four), 4);
    for (Collider* collider : four)
        EXPECT_NE(collider, nullptr);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3(1.5f, 0, 0), 5, many), 10);
    // The ball at the origin has radius 0.1, so the two spheres touch up to a centre distance of
    // 0.6. 0.599 is just within it, 0.61 just beyond, and the other balls are farther away.
    EXPECT_TRUE(Physics::CheckSphere(Vector3(0, 0.599f, 0), 0.5f));
    EXPECT_FALSE(Physics::CheckSphere(Vector3(0, 0.61f, 0), 0.5f));
    // The box sits midway between the balls at x = 0.3 and 0.6 and reaches into both. Their
    // neighbours end at 0.1 and begin at 0.8, clear of it.
    EXPECT_EQ(Physics::OverlapBoxNonAlloc(Vector3(0.45f, 0, 0), Vector3(0.2f, 0.2f, 0.2f), many), 2);
    EXPECT_EQ(Physics::OverlapBoxNonAlloc(Vector3(1.5f, 0, 0), Vector3(5, 1, 1), four), 4);
}

TEST_F(Queries, OverlapHitsNameTheCollidersInTheSameOrderWithTheirBodiesAndPositions) {
    StaticSphere("Static", Vector3(1, 0, 0), 0.2f);
    DynamicSphere("Ball", Vector3(-1, 0.5f, 0), 0.3f);
    // A body of two shapes whose centre of mass lies off its transform, and a trigger
    // child that follows it on a collision object of its own.
    GameObject& crate = Object("Crate", Vector3(0, 0, 1.5f));
    crate.AddComponent<Rigidbody>();
    Object("Heavy", Vector3(0.5f, 0, 1.5f), &crate.transform()).AddComponent<BoxCollider>();
    GameObject& light = Object("Light", Vector3(-0.5f, 0, 1.5f), &crate.transform());
    light.AddComponent<SphereCollider>().SetRadius(0.2f);
    GameObject& sensor = Object("Sensor", Vector3(0, 0.5f, 1.5f), &crate.transform());
    sensor.AddComponent<SphereCollider>().SetTrigger(true);
    SphereCollider& gone = StaticSphere("Gone", Vector3(0, -1, 0), 0.2f);
    world.FixedSteps(3);
    // Destroyed this frame: still in the world until the frame ends, but no longer found.
    Object::Destroy(&gone.gameObject());

    std::vector<Collider*> colliders(16, nullptr);
    std::vector<OverlapHit> hits(16);
    const int count = Physics::OverlapSphereNonAlloc(Vector3::zero, 4, colliders);
    // The five are Static, Ball, Heavy, Light and Sensor. The trigger is counted here, and Gone is
    // left out although it is still in the world.
    ASSERT_EQ(count, 5);
    ASSERT_EQ(Physics::OverlapSphereNonAlloc(Vector3::zero, 4, hits), count);
    for (int i = 0; i < count; ++i) {
        const OverlapHit& hit = hits[static_cast<size_t>(i)];
        // Both overloads must visit colliders in the same order, or results of one could not be
        // matched to the other by index.
        ASSERT_EQ(hit.collider, colliders[static_cast<size_t>(i)]);
        EXPECT_NE(hit.collider->gameObject().name(), "Gone");
        EXPECT_EQ(hit.body, hit.collider->attachedRigidbody()) << hit.collider->gameObject().name();
        // Compared with == per component, so the hit must carry exactly what position() returns.
        // For the crate this differs from the centre of mass. A collider without a body reports
        // zero.
        const Vector3 expected = hit.body ? hit.body->position() : Vector3::zero;
        EXPECT_TRUE(hit.bodyPosition.x == expected.x && hit.bodyPosition.y == expected.y &&
                    hit.bodyPosition.z == expected.z)
            << hit.collider->gameObject().name();
    }
    // A short buffer must receive the beginning of that same order, not some other pair.
    std::vector<OverlapHit> two(2);
    ASSERT_EQ(Physics::OverlapSphereNonAlloc(Vector3::zero, 4, two), 2);
    EXPECT_EQ(two[0].collider, colliders[0]);
    EXPECT_EQ(two[1].collider, colliders[1]);
}

TEST_F(Queries, SphereCastDistanceIsHowFarTheCentreTravelled) {
    // Each shape's near surface is at z = -1 on the line x = offset.
    auto& box = StaticBox("Box", Vector3(0, 0, 0), Vector3(2, 2, 2));
    auto& sphere = StaticSphere("Sphere", Vector3(10, 0, 0), 1.0f);
    GameObject& capsuleObject = Object("Capsule", Vector3(20, 0, 0));
    auto& capsule = capsuleObject.AddComponent<CapsuleCollider>();
    capsule.SetRadius(1.0f);
    capsule.SetHeight(4.0f);
    struct Case {
        Collider* target;
        float x;
    };
    for (const Case& c : {Case{&box, 0.0f}, Case{&sphere, 10.0f}, Case{&capsule, 20.0f}}) {
        SCOPED_TRACE(c.x);
        RaycastHit hit;
        ASSERT_TRUE(Physics::SphereCast(Vector3(c.x, 0, -5), 0.5f, Vector3::forward, hit, 100));
        EXPECT_EQ(hit.collider.get(), c.target);
        // The centre starts 4 units from the surface at z = -1 and stops one radius early, at 3.5.
        // The hit point is on the surface, not at the sphere's centre.
        EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
        EXPECT_EQ(hit.point, Vector3(c.x, 0, -1));
        EXPECT_EQ(hit.normal, Vector3::back);
    }
    // A box edge is met by the rounded sweep, not the box grown square.
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast(Vector3(1.3f, 1.3f, -5), 0.5f, Vector3::forward, hit, 100));
    // The path runs 0.3 outside the box in both x and y. Contact with the corner (1, 1, -1) comes
    // when the centre is 0.5 from it, so the remaining z gap is sqrt(0.25 - 0.18), about 0.265,
    // and the distance about 3.735. A box grown square would give 3.5.
    float reach = std::sqrt(0.25f - 2 * 0.3f * 0.3f);
    EXPECT_NEAR(hit.distance, 4.0f - reach, 1e-4f);
    EXPECT_EQ(hit.point, Vector3(1, 1, -1));
    // A sweep that starts touching a collider skips it.
    EXPECT_FALSE(Physics::SphereCast(Vector3(0, 1.4f, 0), 0.5f, Vector3::up, hit, 100));
}

TEST_F(Queries, LayerMasksSelectWhatQueriesSee) {
    auto& near = StaticBox("Near", Vector3(0, 0, 3), Vector3(1, 1, 1));
    near.gameObject().SetLayer(3);
    StaticBox("Far", Vector3(0, 0, 6), Vector3(1, 1, 1));
    RaycastHit hit;
    // With layer 3 masked out, the ray has to pass through the nearer box and report the one
    // behind it.
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, 100, ~LayerMask::Layer(3)));
    EXPECT_EQ(hit.collider->gameObject().name(), "Far");
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, 100, LayerMask::Layer(3)));
    EXPECT_EQ(hit.collider->gameObject().name(), "Near");
    EXPECT_FALSE(Physics::Raycast(Vector3::zero, Vector3::forward, 100, LayerMask::Of({4, 5})));
    // A layer set this frame counts at once.
    near.gameObject().SetLayer(4);
    EXPECT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, 100, LayerMask::Of({4, 5})));
}

TEST_F(Queries, MeshCollidersAreOneSidedForRays) {
    // A 10 x 10 floor facing up (front faces wind so that (v1 - v0) x (v2 - v0) points up).
    std::vector<Vector3> vertices = {Vector3(-5, 0, -5), Vector3(-5, 0, 5), Vector3(5, 0, 5),
                                     Vector3(5, 0, -5)};
    // For the first triangle the edges from v0 are (0, 0, 10) and (10, 0, 10), with cross product
    // (0, 100, 0), which points up. The second one winds the same way. Swapping two indices would
    // turn a face over and break the rays below.
    std::vector<int> indices = {0, 1, 2, 0, 2, 3};
    auto& mesh = Object("Floor", Vector3(0, 1, 0)).AddComponent<MeshCollider>();
    mesh.SetMesh(vertices, indices);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(1, 5, 1), Vector3::down, hit, 100));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_EQ(hit.normal, Vector3::up);
    EXPECT_GE(hit.triangleIndex, 0);
    // From below the ray meets the back of the face and misses. Once backface hits are switched on
    // it hits, with the normal turned towards the ray.
    EXPECT_FALSE(Physics::Raycast(Vector3(1, -5, 1), Vector3::up, hit, 100));
    Physics::SetQueriesHitBackfaces(true);
    ASSERT_TRUE(Physics::Raycast(Vector3(1, -5, 1), Vector3::up, hit, 100));
    EXPECT_EQ(hit.normal, Vector3::down);
    // Sweeps, overlaps and bodies see the surface too.
    ASSERT_TRUE(Physics::SphereCast(Vector3(2, 5, 2), 0.5f, Vector3::down, hit, 100));
    // The floor is at y = 1, so the centre travels from 5 to 1.5. The crate further down rests at
    // the same 1.5, half its height above the floor.
    EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
    EXPECT_TRUE(Physics::CheckSphere(Vector3(0, 1.4f, 0), 0.5f));
    Rigidbody& crate = DynamicBox("Crate", Vector3(0, 3, 0));
    world.Seconds(2);
    EXPECT_NEAR(crate.position().y, 1.5f, 0.03f);
    EXPECT_EQ(mesh.ClosestPoint(Vector3(2, 7, -1)), Vector3(2, 1, -1));
}

TEST_F(Queries, ClosestPointAndBoundsFollowTheShape) {
    auto& box = StaticBox("Box", Vector3(1, 0, 0), Vector3(2, 2, 2));
    box.transform().SetEulerAngles(Vector3(0, 45, 0));
    // A point within the shape comes back unchanged. The next one, above the box, drops to the top
    // face at y = 1.
    EXPECT_EQ(box.ClosestPoint(Vector3(1, 0.5f, 0)), Vector3(1, 0.5f, 0));
    EXPECT_EQ(box.ClosestPoint(Vector3(1, 5, 0)), Vector3(1, 1, 0));
    Bounds bounds = box.bounds();
    // Turned by 45 degrees about y, the 2 x 2 base reaches out by half its diagonal, sqrt(2),
    // while the height keeps its extent of 1.
    EXPECT_NEAR(bounds.extents.x, std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(bounds.extents.y, 1.0f, 1e-4f);
    auto& capsule = Object("Capsule", Vector3(0, 10, 0)).AddComponent<CapsuleCollider>();
    // Direction 2 lays the capsule along z, so it reaches from z = -1 to 1 and has a radius of 0.5
    // across.
    capsule.SetDirection(2);
    EXPECT_EQ(capsule.ClosestPoint(Vector3(0, 10, 5)), Vector3(0, 10, 1));
    // z = 0.25 is within the straight middle part, so the nearest point lies straight out to the
    // side at the radius and keeps its z.
    EXPECT_EQ(capsule.ClosestPoint(Vector3(3, 10, 0.25f)), Vector3(0.5f, 10, 0.25f));
    EXPECT_EQ(capsule.bounds().size(), Vector3(1, 1, 2));
}

TEST_F(Queries, QueriesFromAnotherThreadAreRefused) {
    StaticBox("Box", Vector3(0, 0, 5), Vector3(1, 1, 1));
    // Starts as true, so that a false afterwards can come only from the refused query. It is read
    // after join(), when the other thread has finished writing.
    bool found = true;
    std::thread other([&] { found = Physics::Raycast(Vector3::zero, Vector3::forward, 100); });
    other.join();
    EXPECT_FALSE(found);
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "main thread"));
    EXPECT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, 100));
}

TEST_F(Queries, QueriesSeeGameCodeMovesAfterTheNextStepOrASync) {
    auto& box = StaticBox("Box", Vector3(0, 0, 5), Vector3(1, 1, 1));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, 100));
    box.transform().SetPosition(Vector3(0, 0, 8));
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, 100));
    // The transform is already at z = 8, but the query still sees the old face at 4.5. After the
    // explicit sync below it is found at 7.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, 100));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
    box.transform().SetPosition(Vector3(0, 0, 3));
    // Auto sync is switched on after the move, and the next query still picks that move up: 3 -
    // 0.5 = 2.5.
    Physics::SetAutoSyncTransforms(true);
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, 100));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
}

// Counts the lines it is sent and ignores where they go, as the test compares nothing but amounts.
struct LineRecorder : IPhysicsDebugDraw {
    int lines = 0;
    void DrawLine(const Vector3&, const Vector3&, const Color&) override { ++lines; }
};

TEST_F(Queries, DebugDrawSendsLinesOnlyWhenAsked) {
    Ground();
    DynamicBox("Crate", Vector3(0, 0.5f, 0));
    LineRecorder recorder;
    world.FixedSteps(2);
    EXPECT_EQ(recorder.lines, 0);
    Physics::DrawDebug(recorder, DebugDrawColliders);
    // Two boxes with twelve edges each make at least 24 lines.
    EXPECT_GE(recorder.lines, 24);
    int colliders = recorder.lines;
    recorder.lines = 0;
    Physics::SetDebugDraw(&recorder, DebugDrawColliders | DebugDrawContacts);
    world.Frames(1);
    // The crate rests on the ground, so contact lines come on top of the collider lines drawn
    // before.
    EXPECT_GT(recorder.lines, colliders);
    // The recorder is a local variable, so it has to be unregistered before the test returns.
    // Otherwise physics would keep a pointer to a dead object.
    Physics::SetDebugDraw(nullptr);
    recorder.lines = 0;
    world.Frames(1);
    EXPECT_EQ(recorder.lines, 0);
}

} // namespace
} // namespace engine::testing
