/*
 * Exercises the teleport that places the player's body at a point, holds it kinematic for a second
 * and then releases it, unless the caller asked for it to stay held. Points come from the spawn
 * set enabled last, and the component makes a teleport to point 0 of its own when it starts. Tests
 * that are not about that first teleport let it pass before they measure. The later tests overlap
 * teleports, ride a titan and drag a skin along, to show that the latest request decides where the
 * body is and whether it is held.
 */
#include "character/player/PlayerTP.h"
#include "actors/titans/TitanController.h"
#include "character/player/CharSpawnPoints.h"
#include "interface/ads/EnableAdsByTimer.h"
#include "tests/character/AnimatedSkin.h"
#include "tests/character/PlayerRig.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <set>

using namespace engine;
using namespace Korvane;
using engine::testing::TestWorld;

namespace {
// Builds a set whose points lie at x = 10, 20, 30 and so on, so a position tells which point was
// used. The object stays inactive until the points are in, because the set becomes the current
// instance when it is enabled.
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

// Returns a teleporter that has not started yet: its start runs in the first frames the test lets
// pass. It sits on an object apart from the body, so deactivating the character does not
// deactivate the teleporter.
PlayerTP& Teleporter(TestWorld& world, Rigidbody*& body) {
    GameObject& character = world.Create("character");
    body = &character.AddComponent<Rigidbody>();
    // With gravity on, a released body would fall and the position checks would no longer measure
    // the teleport alone.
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
    // If the draws are even, the chance that 200 of them miss a given one of three points is
    // (2/3)^200, far below anything a test run would meet. A draw outside the set, such as null,
    // would make the count larger than 3.
    for (int i = 0; i < 200; ++i)
        seen.insert(CharSpawnPoints::GetRandomPoint());
    EXPECT_EQ(seen.size(), 3u) << "the last index is reachable";
    EXPECT_EQ(CharSpawnPoints::GetZeroPoint(), first._points[0].get());
    auto& second = Spawns(world, 1);
    EXPECT_EQ(CharSpawnPoints::CurrentInstance(), &second);
    // Takes the role back for a set that was already active, without switching its object off and
    // on.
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
    // With the two steps before it this is still inside the second; the 0.3 s that follow carry
    // the time past 1.1 s.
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
    tp.Telepotr(&seat, true);
    // Twice the usual hold, so a release after a second would have shown by now.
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
    // Finds no point either. The body must keep its place at x = 0 and still end up dynamic, or
    // the player would be left frozen.
    tp.RandomTP();
    world.Seconds(1.2f);
    EXPECT_FALSE(body->isKinematic()) << "the respawn finishes instead of hanging";
    EXPECT_NEAR(body->position().x, 0.0f, 1e-4f);
}

TEST(PlayerTPTest, TheManualRespawnPullsTheAdBreakForwardBelowThirtySeconds) {
    const struct {
        int currentTimer;
        bool opens;
    } cases[] = {{0, true}, {29, true}, {30, false}};
    // The limit is strict: 29 seconds left still opens the break, 30 does not.
    for (const auto& k : cases) {
        TestWorld world;
        Spawns(world, 2);
        Rigidbody* body = nullptr;
        auto& tp = Teleporter(world, body);
        GameObject& adBreak = world.Create("CoffeeBreak");
        adBreak.SetActive(false);
        auto& pacer = world.Create("Pacer").AddComponent<EnableAdsByTimer>();
        pacer._adBreakObject = Ref<GameObject>(&adBreak);
        pacer._delay = 120;
        // The pacer gets its first frame before the timer is overwritten, so its start-up cannot
        // replace the value of the case.
        world.Frames(1);
        pacer.CurrentTimer = k.currentTimer;

        tp.RandomTPWithAds();
        // The ad break waits for the second to pass: nothing at 0.9 s, and the outcome is read at
        // 1.1 s.
        world.Seconds(0.9f);
        EXPECT_EQ(pacer.adViewsCounter(), 0) << "not before a second has passed: " << k.currentTimer;
        world.Seconds(0.2f);
        EXPECT_EQ(pacer.adViewsCounter(), k.opens ? 1 : 0) << k.currentTimer;
        EXPECT_EQ(adBreak.activeSelf(), k.opens) << k.currentTimer;
        EXPECT_GE(body->position().x, 10.0f - 1e-4f) << "the player was moved to a spawn point";
    }
}

TEST(PlayerTPTest, ARandomTeleportWhileRidingATitanMovesTheTitan) {
    TestWorld world;
    auto& spawns = Spawns(world, 1);
    Rigidbody* body = nullptr;
    auto& tp = Teleporter(world, body);
    world.Seconds(1.2f); // the start's own teleport to point 0 is over
    GameObject& titanObject = world.Create("Titan");
    auto& titanBody = titanObject.AddComponent<Rigidbody>();
    titanBody.SetUseGravity(false);
    titanObject.AddComponent<TitanController>()._rigidbody = Ref<Rigidbody>(&titanBody);
    // Adding the component is enough to make it the last titan, which the teleport relies on to
    // find the body to move.
    ASSERT_EQ(TitanController::LastTitan(), titanObject.GetComponent<TitanController>());

    body->SetPosition(Vector3(0, 0, -5));
    body->gameObject().SetActive(false); // the character is hidden while riding
    // Moved only after the start's teleport, so arriving at (7, 7) can come from the call below
    // and not from the earlier trip to x = 10.
    spawns._points[0]->SetPosition(Vector3(7, 0, 7));
    tp.RandomTP();
    world.FixedSteps(2);
    EXPECT_NEAR(titanBody.position().x, 7.0f, 1e-4f);
    EXPECT_NEAR(titanBody.position().z, 7.0f, 1e-4f);
    EXPECT_NEAR(body->position().z, -5.0f, 1e-4f) << "the hidden character stays where it was";
}

TEST(PlayerTPTest, TwoTeleportsWithinASecondEndAtTheLaterPointReleasedByTheLaterOne) {
    TestWorld world;
    Rigidbody* body = nullptr;
    auto& tp = Teleporter(world, body);
    world.Seconds(0.1f);
    Transform& first = world.Create("first").transform();
    first.SetPosition(Vector3(5, 0, 0));
    Transform& second = world.Create("second").transform();
    second.SetPosition(Vector3(0, 0, 8));
    tp.Telepotr(&first, false);
    world.Seconds(0.5f);
    tp.Telepotr(&second, false);
    // Now 1.1 s after the first teleport but 0.6 s after the second. The first one's release has
    // fallen due, so a body still kinematic shows that it was dropped.
    world.Seconds(0.6f);
    EXPECT_NEAR(body->position().z, 8.0f, 1e-4f) << "the later point wins";
    EXPECT_TRUE(body->isKinematic()) << "the earlier routine's end leaves the later teleport's body alone";
    world.Seconds(0.6f);
    EXPECT_FALSE(body->isKinematic()) << "released when the later one's second is up";
}

TEST(PlayerTPTest, TheLatestTeleportOwnsTheKinematicState) {
    // The two flags are passed as the keep-kinematic argument of the first and second teleport;
    // the last adds a third one that does not keep the body held.
    struct Case {
        const char* name;
        bool firstKeeps, secondKeeps, thirdPlain;
        bool kinematicAtEnd;
    };
    const Case cases[] = {
        {"a seat after a plain teleport stays held", false, true, false, true},
        {"a plain teleport after a seat releases", true, false, false, false},
        {"a later plain teleport releases a seat that followed a plain one", false, true, true, false},
    };
    for (const Case& c : cases) {
        TestWorld world;
        Rigidbody* body = nullptr;
        auto& tp = Teleporter(world, body);
        world.Seconds(1.5f); // the start-up teleport is over
        Transform& point = world.Create("point").transform();
        point.SetPosition(Vector3(0, 0, 4));
        tp.Telepotr(&point, c.firstKeeps);
        // Shorter than the hold, so the second teleport arrives while a plain first one is still
        // waiting to release the body, 0.6 s later.
        world.Seconds(0.4f);
        tp.Telepotr(&point, c.secondKeeps);
        // Long enough for the releases of both teleports to have fallen due. In the third case the
        // body is still held here, 1.9 s after the first call, and only the third call frees it.
        world.Seconds(1.5f);
        if (c.thirdPlain) {
            EXPECT_TRUE(body->isKinematic()) << c.name;
            tp.Telepotr(&point, false);
            world.Seconds(1.5f);
        }
        EXPECT_EQ(body->isKinematic(), c.kinematicAtEnd) << c.name;
    }
}

// The body's skin eases after the body as it moves; across a teleport it must not: it would
// sweep its kinematic bones over the level at hundreds of m/s behind the body, and what they
// met on the way (here a crate) took a strike at that speed, which hurt the player and threw
// the ragdoll off at it.
TEST(PlayerTPTest, TheSkinAndItsBonesArriveWithTheBodyStrikingNothingOnTheWay) {
    Korvane::testing::PlayerRig rig;
    rig.world.Frames(1);
    rig.character->ChangeSkin(&Korvane::testing::AnimatedSkin());
    rig.world.Frames(1);
    CharacterAnimation* skin = rig.character->characterAnimation();
    ASSERT_NE(skin, nullptr);
    // Without the easing the skin would have nothing to lag with, and the test would pass without
    // proving anything.
    ASSERT_TRUE(skin->smoothFollow);
    GameObject& shin = GameObject::Create("Shin", &skin->transform());
    shin.SetLayer(Korvane::testing::kBoneLayer);
    shin.transform().SetLocalPosition(Vector3(0, 0.4f, 0));
    shin.AddComponent<SphereCollider>().SetRadius(0.25f);
    Rigidbody& bone = shin.AddComponent<Rigidbody>();
    bone.SetKinematic(true);
    GameObject& teleporter = rig.world.Create("tp");
    teleporter.SetActive(false);
    auto& tp = teleporter.AddComponent<PlayerTP>();
    tp._controllerRB = Ref<Rigidbody>(rig.character->rigidbody());
    teleporter.SetActive(true);
    rig.world.Seconds(1.5f); // settled after the start's own teleport
    const Vector3 from = bone.position();
    // A crate across the way, a long one, so that no glide steps over it.
    GameObject& crate = rig.world.Create("Crate");
    crate.transform().SetPosition(from + Vector3(0, 0, 8));
    // Reaches from 2 to 14 units ahead of the bone on a way of 20, so the bone, with its radius of
    // 0.25, touches it neither at the start nor at the end.
    crate.AddComponent<BoxCollider>().SetSize(Vector3(2, 0.6f, 12));
    Rigidbody& crateBody = crate.AddComponent<Rigidbody>();
    crateBody.SetUseGravity(false);
    Transform& point = rig.world.Create("point").transform();
    point.SetPosition(rig.character->rigidbody()->position() + Vector3(0, 0, 20));

    tp.Telepotr(&point, false);
    rig.world.FixedSteps(1);
    float farthest = 0, crateMoved = 0;
    const Vector3 crateAt = crateBody.position();
    for (int frame = 0; frame < 30; ++frame) {
        rig.world.Frames(1);
        // The largest distance over all 30 frames counts, not the last one: an easing skin would
        // catch up in the end and hide the sweep.
        farthest = std::max(farthest, (bone.position() - (from + Vector3(0, 0, 20))).Magnitude());
        crateMoved = std::max(crateMoved, (crateBody.position() - crateAt).Magnitude());
    }
    EXPECT_LT(farthest, 0.05f) << "the bone is at its place beside the body from the teleport on";
    EXPECT_LT(crateMoved, 0.01f) << "the crate on the way is not struck";
    EXPECT_EQ(rig.health->HP, 100);
    EXPECT_FALSE(rig.ragdoll->IsActive);
}
