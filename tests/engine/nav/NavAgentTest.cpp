/*
 * Walks agents over a navigation mesh built from the scene's colliders and checks paths, arrival,
 * warping and steering. The usual level is a floor split by a wall with one gap, so path length
 * alone tells whether the wall is in the mesh: about 10 straight across, over 15 around. An agent
 * without a body moves its transform, while one on a Rigidbody steers the body's velocity.
 * Colliders are placed before a path is asked for, and the world is then stepped to make the
 * agents move.
 */
#include "engine/nav/NavAgent.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using testing::TestWorld;

// The sum of the axis distances is never less than the straight-line distance, so a limit on it is
// the stricter check.
float Manhattan(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

// Leaves height out, so settling or following the ground does not count as walking speed.
float FlatSpeed(const Vector3& v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

class NavAgentTest : public ::testing::Test {
protected:
    // A 20 x 20 floor (top at 0) and a wall along x = 0 from z = -10 to z = 6, as colliders.
    void BuildLevel(int wallLayer = 0) {
        GameObject& floor = world.Create("Floor");
        floor.transform().SetPosition({0, -0.1f, 0});
        floor.AddComponent<BoxCollider>().SetSize({20, 0.2f, 20});
        GameObject& wall = world.Create("Wall");
        wall.SetLayer(wallLayer);
        // Centred at -2 and 16 long, the wall ends at z = 6. The floor ends at z = 10, which
        // leaves a gap 4 wide as the only way across.
        wall.transform().SetPosition({0, 1, -2});
        wall.AddComponent<BoxCollider>().SetSize({0.2f, 2, 16});
    }
    // Has no Rigidbody, so the agent has to move the transform itself.
    NavAgent& Walker(const Vector3& at) {
        GameObject& walker = world.Create("Walker");
        walker.transform().SetPosition(at);
        return walker.AddComponent<NavAgent>();
    }
    TestWorld world;
};

TEST_F(NavAgentTest, AnAgentWalksAroundTheWallAndReachesItsDestination) {
    BuildLevel();
    NavAgent& agent = Walker({-5, 0, 0});
    int reached = 0;
    agent.onReachedEnd.Add([&](NavAgent&) { ++reached; });
    Vector3 goal(5, 0, 0);
    ASSERT_TRUE(agent.SetDestination(goal));
    EXPECT_TRUE(agent.hasPath());
    // Around the wall's end at (0, 6) the way is at least 2 * sqrt(25 + 36), about 15.6, against
    // 10 straight through.
    EXPECT_GT(agent.remainingDistance(), 15.0f);

    bool crossedTheWall = false;
    float topSpeed = 0;
    // Ends on arrival, and the cap of 600 frames makes a stuck agent fail the test instead of
    // hanging it.
    for (int frame = 0; frame < 60 * 10 && !agent.reachedEnd(); ++frame) {
        Vector3 before = agent.transform().position();
        world.Frames(1);
        Vector3 after = agent.transform().position();
        // A change of sign in x means the agent passed the wall's plane during this frame, which
        // is allowed only from z = 6 on. The flag stays set once a bad crossing is seen.
        crossedTheWall |= (before.x < 0) != (after.x < 0) && after.z < 6;
        // Measured from how far the agent really moved, not from a speed it reports.
        topSpeed = std::max(topSpeed, FlatSpeed(after - before) / TestWorld::kFrame);
    }
    EXPECT_TRUE(agent.reachedEnd());
    EXPECT_EQ(reached, 1);
    EXPECT_FALSE(crossedTheWall);
    EXPECT_LE(Manhattan(agent.transform().position(), goal), 0.4f);
    EXPECT_NEAR(topSpeed, agent.speed, 0.05f);
    EXPECT_NEAR(agent.transform().position().y, 0.0f, 0.15f);
    // It stays there and reports once.
    world.Seconds(1);
    EXPECT_EQ(reached, 1);
    EXPECT_LE(Manhattan(agent.transform().position(), goal), 0.4f);
    EXPECT_EQ(agent.destination(), goal);
}

TEST_F(NavAgentTest, WarpClearsThePath) {
    BuildLevel();
    NavAgent& agent = Walker({-5, 0, 0});
    agent.SetDestination({5, 0, 0});
    world.Seconds(0.5f);
    ASSERT_TRUE(agent.hasPath());
    EXPECT_TRUE(agent.Warp({-3, 1, -7}));
    EXPECT_FALSE(agent.hasPath());
    EXPECT_FALSE(agent.reachedEnd());
    EXPECT_NEAR(agent.remainingDistance(), 0.0f, 1e-6f);
    Vector3 warped = agent.transform().position();
    EXPECT_NEAR(warped.x, -3, 1e-3f);
    EXPECT_NEAR(warped.z, -7, 1e-3f);
    EXPECT_NEAR(warped.y, 0, 0.15f); // onto the mesh
    // The old destination can still be read, so this second of stepping shows that the agent does
    // not set off for it again.
    world.Seconds(1);
    EXPECT_EQ(agent.transform().position(), warped);
    EXPECT_EQ(agent.destination(), Vector3(5, 0, 0)); // still readable

    // Far from any mesh: moved all the same, and reported.
    EXPECT_FALSE(agent.Warp({50, 0, 50}));
    EXPECT_EQ(agent.transform().position(), Vector3(50, 0, 50));
}

TEST_F(NavAgentTest, AnAgentOnADynamicBodySteersTheBodysHorizontalVelocity) {
    BuildLevel();
    GameObject& bot = world.Create("Bot");
    bot.transform().SetPosition({-5, 1, -5});
    auto& capsule = bot.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.3f);
    capsule.SetHeight(2);
    auto& body = bot.AddComponent<Rigidbody>();
    // Keeps the capsule upright. Otherwise pushing it along the floor could tip it over.
    body.SetFreezeRotation(true);
    auto& agent = bot.AddComponent<NavAgent>();
    agent.speed = 2.5f;
    world.FixedSteps(25); // settle on the floor
    // The goal is on the same side of the wall, so the way runs straight along z and x should
    // hardly change. It is 13 long, or 5.2 s at speed 2.5, which fits in the 7 s stepped below.
    ASSERT_TRUE(agent.SetDestination({-5, 0, 8}));

    world.Seconds(1.0f);
    Vector3 v = body.velocity();
    EXPECT_NEAR(FlatSpeed(v), agent.speed, 0.15f * agent.speed);
    EXPECT_NEAR(v.y, 0.0f, 0.2f);
    EXPECT_GT(v.z, 0.0f);
    EXPECT_NEAR(bot.transform().position().x, -5, 0.2f);

    world.Seconds(6.0f);
    EXPECT_TRUE(agent.reachedEnd());
    EXPECT_LE(Manhattan(bot.transform().position(), {-5, 0, 8}), 0.4f + 1.0f); // the body's centre is 1 m up
    // Arriving is not enough: the body must also have been slowed, not left to coast past the
    // goal.
    EXPECT_LT(FlatSpeed(body.velocity()), 0.3f);
}

TEST_F(NavAgentTest, TheMeshComesFromStaticCollidersOnWalkableLayers) {
    // Puts the wall on a layer of its own, so that it can be left out later while the floor stays
    // in.
    BuildLevel(5);
    // Neither a trigger nor a body's collider is level geometry.
    GameObject& volume = world.Create("Volume");
    volume.AddComponent<BoxCollider>().SetSize({4, 4, 4});
    volume.GetComponent<BoxCollider>()->SetTrigger(true);
    GameObject& crate = world.Create("Crate");
    crate.transform().SetPosition({5, 0.5f, 5});
    crate.AddComponent<BoxCollider>();
    crate.AddComponent<Rigidbody>();

    NavigationSystem& nav = NavigationSystem::Get();
    NavMeshGeometry geometry =
        NavigationSystem::GatherStaticColliders(world.world(), LayerMask::Everything());
    // A box has 6 faces of 2 triangles, so two boxes make 24. The trigger or the crate would add
    // 12 more.
    EXPECT_EQ(geometry.triangleCount(), 24); // the floor and the wall
    // Nothing has asked for a build up to here, so the mesh has to be made on demand for this
    // query.
    NavPath around = nav.CalculatePath({-5, 0, 0}, {5, 0, 0});
    EXPECT_EQ(around.status, NavPathStatus::Complete);
    EXPECT_GT(around.length(), 15.0f);

    // The wall's layer left out of the walkable layers: the way is straight.
    nav.walkableLayers = LayerMask::Layer(0);
    ASSERT_TRUE(nav.BuildFromScene());
    EXPECT_NEAR(nav.CalculatePath({-5, 0, 0}, {5, 0, 0}).length(), 10.0f, 0.1f);

    Vector3 p;
    // The point is random, so the test checks that a complete path leads to it, not where it lies.
    ASSERT_TRUE(NavAgent::RandomReachablePoint({-5, 0, -5}, 2, p));
    EXPECT_EQ(nav.CalculatePath({-5, 0, -5}, p).status, NavPathStatus::Complete);
}

TEST_F(NavAgentTest, LoadingASceneRebuildsTheMeshFromItsColliders) {
    // Used by both scenes, so the wall is their only difference. The walled scene captures it by
    // value and holds no reference to this local.
    auto floor = [] {
        GameObject& f = GameObject::Create("Floor");
        f.transform().SetPosition({0, -0.1f, 0});
        f.AddComponent<BoxCollider>().SetSize({20, 0.2f, 20});
    };
    SceneRegistry::Register("nav-walled", [floor] {
        floor();
        GameObject& wall = GameObject::Create("Wall");
        wall.transform().SetPosition({0, 1, -2});
        wall.AddComponent<BoxCollider>().SetSize({0.2f, 2, 16});
    });
    SceneRegistry::Register("nav-open", floor);
    NavigationSystem& nav = NavigationSystem::Get();

    world.world().LoadScene("nav-walled");
    world.Frames(1);
    EXPECT_GT(nav.CalculatePath({-5, 0, 0}, {5, 0, 0}).length(), 15.0f);
    uint64_t built = nav.version();
    world.Frames(3);
    // Asks for the mesh directly, so that a needless rebuild on access would also show in the
    // version.
    nav.mesh();
    EXPECT_EQ(nav.version(), built); // nothing changed, nothing rebuilt

    world.world().LoadScene("nav-open");
    world.Frames(1);
    EXPECT_NEAR(nav.CalculatePath({-5, 0, 0}, {5, 0, 0}).length(), 10.0f, 0.1f);
    EXPECT_GT(nav.version(), built);
}

TEST_F(NavAgentTest, ADisabledOrStillAgentDoesNotMove) {
    BuildLevel();
    NavAgent& agent = Walker({-5, 0, -5});
    agent.SetEnabled(false);
    agent.SetDestination({-5, 0, 5}); // kept for later
    world.Seconds(1);
    EXPECT_EQ(agent.transform().position(), Vector3(-5, 0, -5));
    agent.SetEnabled(true);
    // The destination set while disabled becomes a path on enabling, without a second
    // SetDestination.
    EXPECT_TRUE(agent.hasPath());
    agent.speed = 0; // looking around
    world.Seconds(1);
    EXPECT_NEAR(agent.transform().position().z, -5, 1e-3f);
    agent.speed = 3;
    agent.stoppingDistance = 2;
    world.Seconds(6);
    EXPECT_TRUE(agent.reachedEnd());
    // The goal at z = 5 less the stopping distance of 2 gives 3. From -5 that is 8 units, under 3
    // s at speed 3, so the 6 s are ample.
    EXPECT_NEAR(agent.transform().position().z, 3, 0.1f);
}

} // namespace
} // namespace engine
