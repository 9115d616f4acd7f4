/*
 * Tests the spawn points and the teleport that moves a character's body to them, including the
 * time the body is held kinematic afterwards. Spawns and Teleporter build the two sides, and a
 * test that needs a spawn point at the start must call Spawns first, because the teleporter looks
 * for point 0 when it starts.
 */
#include "character/PlayerTP.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <set>

using namespace engine;
using namespace Korvane;
using engine::testing::TestWorld;

namespace {
// Points lie at x = 10, 20, 30 and so on, never at the origin, so a body that was not moved cannot
// pass for one at point 0. The points are added before the object is enabled, which makes it the
// current instance.
CharSpawnPoints& Spawns(TestWorld& world, int count) {
    GameObject& object = world.Create("spawns");
    object.SetActive(false);
    auto& spawns = object.AddComponent<CharSpawnPoints>();
    for (int i = 0; i < count; ++i) {
        Transform& point = world.Create("point", &object.transform()).transform();
        point.SetPosition(Vector3(10.0f * (i + 1), 0, 0));
        spawns._points.emplace_back(&point);
    }
    object.SetActive(true);
    return spawns;
}

PlayerTP& Teleporter(TestWorld& world, Rigidbody*& body) {
    GameObject& character = world.Create("character");
    body = &character.AddComponent<Rigidbody>();
    // Without gravity the body does not fall, so its position shows the teleport alone.
    body->SetUseGravity(false);
    GameObject& object = world.Create("tp");
    object.SetActive(false);
    auto& tp = object.AddComponent<PlayerTP>();
    tp._controllerRB = Ref<Rigidbody>(body);
    object.SetActive(true);
    return tp;
}
} // namespace

TEST(CharSpawnPointsTest, RandomPointsReachEveryIndexAndTheLastSetEnabledWins) {
    TestWorld world;
    auto& first = Spawns(world, 3);
    std::set<Transform*> seen;
    // With three equally likely points, 200 draws miss a given one with a chance of (2/3)^200,
    // about 10^-35.
    for (int i = 0; i < 200; ++i)
        seen.insert(CharSpawnPoints::GetRandomPoint());
    EXPECT_EQ(seen.size(), 3u) << "the last index is reachable";
    EXPECT_EQ(CharSpawnPoints::GetZeroPoint(), first._points[0].get());
    auto& second = Spawns(world, 1);
    EXPECT_EQ(CharSpawnPoints::CurrentInstance(), &second);
    first.EnableThis();
    EXPECT_EQ(CharSpawnPoints::CurrentInstance(), &first);
}

TEST(PlayerTPTest, StartPlacesTheBodyAtPointZeroKinematicForASecond) {
    TestWorld world;
    Spawns(world, 2);
    Rigidbody* body = nullptr;
    Teleporter(world, body);
    body->SetVelocity(Vector3(0, 0, 3));
    world.FixedSteps(2);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_NEAR(body->position().x, 10.0f, 1e-4f);
    // The two waits bracket the hold: 0.8 s falls short of the second, and 1.1 s in total is past
    // it.
    world.Seconds(0.8f);
    EXPECT_TRUE(body->isKinematic()) << "held still at the point";
    world.Seconds(0.3f);
    EXPECT_FALSE(body->isKinematic()) << "dynamic again after the second";
}

TEST(PlayerTPTest, ASeatTeleportKeepsTheBodyKinematic) {
    TestWorld world;
    Rigidbody* body = nullptr;
    auto& tp = Teleporter(world, body);
    Transform& seat = world.Create("seat").transform();
    seat.SetPosition(Vector3(0, 2, 5));
    // The flag marks a seat: the body is not released after a second, which the two-second wait
    // proves.
    tp.Telepotr(&seat, true);
    world.Seconds(2.0f);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_NEAR(body->position().z, 5.0f, 1e-4f);
}

TEST(PlayerTPTest, WithoutSpawnPointsTheRespawnGoesOnInPlace) {
    TestWorld world;
    Rigidbody* body = nullptr;
    auto& tp = Teleporter(world, body);
    world.Frames(1); // the start looks for point 0
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "no spawn point"));
    tp.RandomTP();
    // Long enough to outlast the one-second hold.
    world.Seconds(1.2f);
    EXPECT_FALSE(body->isKinematic()) << "the respawn finishes instead of hanging";
    EXPECT_NEAR(body->position().x, 0.0f, 1e-4f);
}
