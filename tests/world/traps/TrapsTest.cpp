// The traps and physics props: the saw on the player and on bots, the mace's swing, the
// trampoline's throw, the fan, the joint target and the moved object, the black hole, the
// drives and the link visuals.
#include "actors/bots/BotBehaviour.h"
#include "actors/bots/BotHealth.h"
#include "actors/bots/BotRagdollController.h"
#include "actors/bots/BotRagdollPart.h"
#include "content/Bots.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/pool/Pool.h"
#include "engine/pool/PoolSystem.h"
#include "tests/content/GameSession.h"
#include "tests/support/PhysicsFixture.h"
#include "world/traps/BlackHole.h"
#include "world/traps/BodyDrives.h"
#include "world/traps/SignalMovers.h"
#include "world/traps/SpringConnector.h"
#include "world/traps/Trampoline.h"
#include "world/traps/TrapBulava.h"
#include "world/traps/TrapSaw.h"
#include "world/triggers/TriggerActivatable.h"

#include <vector>

using namespace engine;
using namespace Korvane;
using content::testing::GameSession;
using engine::testing::TestWorld;
using engine::testing::VectorNear;

namespace {

// A body without gravity and its box, placed at `at`.
Rigidbody& Body(TestWorld& w, const Vector3& at, bool kinematic = false) {
    // With gravity off, a velocity that a test finds on the body comes from what the test set or
    // from the part under test.
    GameObject& object = w.Create("Body");
    object.transform().SetPosition(at);
    object.AddComponent<BoxCollider>().SetSize(Vector3(0.4f, 0.4f, 0.4f));
    auto& body = object.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.SetKinematic(kinematic);
    return body;
}

// Spawns from the content template, so the session must be booted first. It also advances the game
// by half a second, which lets the bot start up but moves everything else on too, including bots
// spawned earlier.
Bots::BotBehaviour& WalkingBot(GameSession& g, const Vector3& at) {
    auto* bot = Pool::Spawn<Bots::BotBehaviour>(*Template::Find(content::kBotGrey), at, Quaternion::identity);
    g.Run(0.5f);
    return *bot;
}

// Inactive parts are included in the search. The index must be below the number of parts the bot
// has.
Bots::BotRagdollPart& PartOf(Bots::BotBehaviour& bot, size_t index) {
    std::vector<Bots::BotRagdollPart*> parts;
    bot.GetComponentsInChildren(parts, true);
    EXPECT_GT(parts.size(), index);
    return *parts[index];
}

TEST(TrapSaw, HurtsThePlayerOnEveryEntryUntilABotHitClosesItForAFifthOfASecond) {
    GameSession g;
    g.Boot();
    g.Run(0.5f);
    GameObject& sawObject = g.world.Create("TestSaw");
    // The saw gets no collider, so contacts come only from the direct calls below and the damage
    // can be counted exactly.
    sawObject.transform().SetPosition(Vector3(0, 1, 40 + 20));
    auto& saw = sawObject.AddComponent<TrapSaw>();
    saw._damage = 7;
    Collider& player = *g.character->GetComponent<Collider>();
    const int hp = g.health->HP;
    saw.OnTriggerEnter(player);
    saw.OnTriggerEnter(player);
    EXPECT_EQ(g.health->HP, hp - 14) << "hurting the player starts no pause";

    Bots::BotBehaviour& first = WalkingBot(g, Vector3(-8, 0, 40));
    Bots::BotBehaviour& second = WalkingBot(g, Vector3(8, 0, 44));
    // Placed relative to where the bot is now, since it may have moved after spawning. The blade
    // is 3 m towards +x, so a pull shows as positive x velocity and a push as negative.
    saw.transform().SetPosition(first.transform().position() + Vector3(3, 1, 0));
    Bots::BotRagdollPart& part = PartOf(first, 0);
    const int botHp = first.BotHealth()->HP;
    saw.OnTriggerEnter(*part.GetComponent<Collider>());
    EXPECT_TRUE(first._ragdoll->IsActive) << "the bone's bot is knocked over";
    EXPECT_EQ(first.BotHealth()->HP, botHp - 7);
    // Read before another physics step runs, so this is the velocity the hit itself gave the bone.
    const Vector3 v = part.rigidbody()->velocity();
    EXPECT_GT(v.y, 2) << "thrown up";
    EXPECT_GT(v.x, 2) << "and pulled towards the blade, not pushed away";
    // The bot hit, unlike the player hits above, starts the closure. One delay serves all
    // contacts, so both calls below must have no effect.
    EXPECT_FLOAT_EQ(saw.delay, TrapSaw::kClosure);

    saw.OnTriggerEnter(*PartOf(second, 0).GetComponent<Collider>());
    saw.OnTriggerEnter(player);
    EXPECT_FALSE(second._ragdoll->IsActive) << "closed for the second bot";
    EXPECT_EQ(g.health->HP, hp - 14) << "and for the player";
    // A little longer than the closure of a fifth of a second. The next entry hurts again, which
    // makes three player hits of 7, 21 in all.
    g.Run(0.25f);
    saw.OnTriggerEnter(player);
    EXPECT_EQ(g.health->HP, hp - 21) << "open again";
}

TEST(TrapSaw, IgnoresContactsWithoutHealthOrABot) {
    TestWorld w;
    GameObject& object = w.Create("Saw");
    auto& saw = object.AddComponent<TrapSaw>();
    saw._damage = 5;
    // This contact has a body and a collider but neither health nor a ragdoll part. It must
    // neither start the closure nor be thrown.
    Rigidbody& prop = Body(w, Vector3::zero);
    saw.OnTriggerEnter(*prop.GetComponent<Collider>());
    EXPECT_FLOAT_EQ(saw.delay, 0);
    EXPECT_TRUE(VectorNear(prop.velocity(), Vector3::zero, 1e-4f));
}

TEST(TrapSaw, LeavesACharacterWithoutHitPointsAlone) {
    GameSession g;
    g.Boot();
    GameObject& object = g.world.Create("TestSaw");
    auto& saw = object.AddComponent<TrapSaw>();
    saw._damage = 5;
    Object::Destroy(g.health);
    g.Run(0.1f);
    // Confirms that the health is really gone. A delay of 0 also follows an ordinary player hit,
    // so without this check the test could pass without reaching the case it is about.
    ASSERT_EQ(g.character->GetComponentInParent<Health>(), nullptr);
    saw.OnTriggerEnter(*g.character->GetComponent<Collider>());
    EXPECT_FLOAT_EQ(saw.delay, 0) << "no bot, no closure";
}

TEST(TrapBulava, SwingsTowardsThirtyTurnsBackAtFortyFiveAndAgainAtOneThirtyFive) {
    TestWorld w;
    GameObject& object = w.Create("Mace");
    GameObject& sawObject = w.Create("MaceSaw", &object.transform());
    auto& saw = sawObject.AddComponent<TrapSaw>();
    auto& mace = object.AddComponent<Building::TrapBulava>();
    mace._trapSaw = Ref<TrapSaw>(&saw);
    EXPECT_FLOAT_EQ(mace.rotation, 90);
    float previous = mace.rotation;
    // The cap ends the loop if the mace never turns, and the assertion after it then reports the
    // failure in place of a hang.
    int frames = 0;
    while (!mace.isRight && frames++ < 600) {
        w.Frames(1);
        EXPECT_LE(mace.rotation, previous);
        previous = mace.rotation;
    }
    ASSERT_TRUE(mace.isRight);
    // The turn comes on the first frame at or below 45, so the angle may overshoot by one frame's
    // step; the lower bound of 40 leaves room for that.
    EXPECT_LE(mace.rotation, 45);
    EXPECT_GT(mace.rotation, 40) << "it turns at 45, well before the 30 it aims at";
    // The saw's extra force follows the swing: 6 along the mace's forward after this turn, and 6
    // the other way after the next.
    EXPECT_TRUE(VectorNear(saw.additionForce, object.transform().forward() * 6, 1e-4f));
    // Reset because the first loop used up part of the same counter.
    frames = 0;
    while (mace.isRight && frames++ < 600)
        w.Frames(1);
    ASSERT_FALSE(mace.isRight);
    // The far turning point mirrors the near one around the starting angle: 90 - 45 and 90 + 45.
    // Here too the angle may overshoot by a frame's step.
    EXPECT_GE(mace.rotation, 135);
    EXPECT_LT(mace.rotation, 140);
    EXPECT_TRUE(VectorNear(saw.additionForce, object.transform().forward() * -6, 1e-4f));
}

TEST(Trampoline, ThrowsBackAtLeastTheJumpSpeedAndMirrorsFasterFallsAlongItsUp) {
    // Speeds are measured along the pad's up. A falling body leaves with the larger of its own
    // speed and 5: -3 becomes 5, -8 becomes 8 and -5 becomes 5. A body already rising at 2 is left
    // alone, neither mirrored nor raised to 5.
    struct Case {
        const char* what;
        Vector3 padEuler;
        float along; // incoming speed along the pad's up
        float leaves;
    };
    for (const Case& c :
         {Case{"slow fall", Vector3::zero, -3, 5}, Case{"fast fall", Vector3::zero, -8, 8},
          Case{"at the jump speed", Vector3::zero, -5, 5}, Case{"rising through", Vector3::zero, 2, 2},
          Case{"tilted pad", Vector3(0, 0, 30), -3, 5}}) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        GameObject& pad = w.Create("Pad");
        pad.transform().SetRotation(Quaternion::Euler(c.padEuler));
        auto& trampoline = pad.AddComponent<Trampoline>();
        const Vector3 up = pad.transform().up();
        Rigidbody& body = Body(w, Vector3(0, 1, 0));
        // The sideways part runs along the pad's forward, at right angles to its up, so the two
        // can be checked apart. On the pad tilted by 30 degrees, up is about (-0.5, 0.87, 0), and
        // a throw along the world's up would miss the expected speed.
        body.SetVelocity(up * c.along + pad.transform().forward() * 1.5f);
        trampoline.OnTriggerEnter(*body.GetComponent<Collider>());
        EXPECT_NEAR(Vector3::Dot(body.velocity(), up), c.leaves, 1e-3f);
        EXPECT_NEAR(Vector3::Dot(body.velocity(), pad.transform().forward()), 1.5f, 1e-3f) << "only along up";
    }
}

TEST(PhysichPushTrigger, AcceleratesTheDynamicBodiesInsideAlongItsOwnAxes) {
    TestWorld w;
    GameObject& fan = w.Create("Fan");
    fan.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    auto& push = fan.AddComponent<PhysichPushTrigger>();
    push._force = Vector3(0, 0, 10); // local forward: world +x once turned
    Rigidbody& inside = Body(w, Vector3(0, 0, 0));
    Rigidbody& pinned = Body(w, Vector3(0, 0, 2), true);
    Rigidbody& gone = Body(w, Vector3(0, 0, -2));
    // Four entries for three bodies: the first is entered twice and the pinned one is kinematic,
    // which leaves two in the list.
    for (Rigidbody* body : {&inside, &inside, &pinned, &gone})
        push.OnTriggerEnter(*body->GetComponent<Collider>());
    EXPECT_EQ(push._bodies.size(), 2u) << "kinematic and listed bodies are not added";
    // Destroyed without an exit call, so the fan has to notice by itself that a listed body is
    // gone.
    Object::Destroy(&gone.gameObject());
    w.Seconds(1);
    EXPECT_EQ(push._bodies.size(), 1u) << "a destroyed body leaves the list";
    // An acceleration of 10 held for one second gives a speed of about 10. It appears on world x
    // because the fan's 90 degree turn carries its forward there, and z stays at zero.
    EXPECT_NEAR(inside.velocity().x, 10, 0.5f);
    EXPECT_NEAR(inside.velocity().z, 0, 1e-3f);
    push.OnTriggerExit(*inside.GetComponent<Collider>());
    const float speed = inside.velocity().x;
    w.Seconds(0.5f);
    // The tolerance leaves room for drag; half a second of further pushing would add about 5.
    EXPECT_NEAR(inside.velocity().x, speed, 0.05f) << "no push once it left";
}

TEST(SetJointTargetPosOnTrigger, AnActivatedDefaultFallsBackAfterItsDelayAndSignalsReactivate) {
    TestWorld w;
    Rigidbody& body = Body(w, Vector3::zero);
    auto& joint = body.gameObject().AddComponent<ConfigurableJoint>();
    GameObject& object = w.Create("Target");
    // Kept inactive while its components are added and wired, so that they wake with their fields
    // already set. The fall-back delay counts from that waking.
    object.SetActive(false);
    auto& signal = object.AddComponent<TriggerActivatableSimple>();
    auto& target = object.AddComponent<SetJointTargetPosOnTrigger>();
    target.Trigger = Ref<Object>(&signal);
    target._joint = Ref<ConfigurableJoint>(&joint);
    target._activatedPosition = Vector3(0, 2, 0);
    // Starts in the activated state, which is why the joint has its target before a signal has
    // arrived.
    target._defaultState = true;
    object.SetActive(true);
    EXPECT_TRUE(VectorNear(joint.targetPosition(), Vector3(0, 2, 0), 1e-5f));
    w.Seconds(0.4f);
    target.SetActivated(); // already on: the pending fall-back is kept
    EXPECT_TRUE(target._currentState);
    // This makes 0.6 s since waking, past the 500 ms. Had the repeated activation restarted the
    // delay, the fall-back would come only at 0.9 s and the next check would fail.
    w.Seconds(0.2f);
    EXPECT_FALSE(target._currentState) << "500 ms after waking";
    EXPECT_TRUE(VectorNear(joint.targetPosition(), Vector3::zero, 1e-5f));
    // Goes through the wired trigger and not through the target's own method, so it also checks
    // the subscription.
    signal.OnActivate().Invoke();
    EXPECT_TRUE(target._currentState);
    EXPECT_TRUE(VectorNear(joint.targetPosition(), Vector3(0, 2, 0), 1e-5f));
}

TEST(MoveObjectOnTrigger, MovesOutAndBackOnceRaisingEachStepAndIgnoresSignalsMeanwhile) {
    TestWorld w;
    GameObject& moving = w.Create("Door");
    GameObject& object = w.Create("Mover");
    auto& mover = object.AddComponent<MoveObjectOnTrigger>();
    mover._movingObject = Ref<Transform>(&moving.transform());
    mover._activatedPos = Vector3(0, 3, 0);
    mover._activationDuration = 0.5f;
    mover._deactivationDuration = 0.5f;
    int steps = 0;
    mover.OnInvoke().Add([&] { ++steps; });
    mover.ActivateShortcut();
    w.Seconds(0.3f);
    // Sent at 0.3 s, while the half-second move out is still running.
    mover.ActivateShortcut();
    w.Seconds(0.3f);
    // At 0.6 s the way out is complete and the object still rests at the far end, so the way back
    // has not visibly begun.
    EXPECT_TRUE(VectorNear(moving.transform().localPosition(), Vector3(0, 3, 0), 1e-3f));
    EXPECT_GT(steps, 10);
    w.Seconds(1);
    EXPECT_TRUE(VectorNear(moving.transform().localPosition(), Vector3::zero, 1e-3f));
    EXPECT_FALSE(mover._isActivated);
    // By now, 1.6 s after the start, the round trip is over. Had the second signal been queued,
    // another trip would raise more steps in the following second.
    const int oneTrip = steps;
    w.Seconds(1);
    EXPECT_EQ(steps, oneTrip) << "the second signal during the move started nothing";
}

TEST(BlackHole, PullsBodiesInRangeForItsLifeThenBlastsAtOneAndAHalfRadiiAndGoesBack) {
    TestWorld w;
    // The negative impulse pulls towards the centre, and the positive explosion impulse throws
    // outwards. The lifetime is left at its default of 3 seconds.
    Template::Register("TestBlackHole", [](GameObject& root) {
        auto& hole = root.AddComponent<BlackHole>();
        hole._radius = 4;
        hole._impulse = -0.05f;
        hole._explosionImpulse = 10;
    });
    Rigidbody& near = Body(w, Vector3(2, 0, 0));
    // 5 m away is outside the pull radius of 4 but inside the blast radius of 1.5 * 4 = 6, so this
    // body should feel only the blast.
    Rigidbody& outer = Body(w, Vector3(0, 0, 5));
    GameObject& hole = Pool::Spawn(*Template::Find("TestBlackHole"), Vector3::zero, Quaternion::identity);
    w.Seconds(1);
    EXPECT_LT(near.velocity().x, -0.1f) << "pulled towards the centre";
    EXPECT_TRUE(VectorNear(outer.velocity(), Vector3::zero, 1e-4f)) << "outside the radius";
    // Taken out of the simulation, so the body already in motion cannot disturb the outer one.
    near.gameObject().SetActive(false);
    // Brings the total to 3.1 s, just past the 3 s life, so the blast has happened but the object
    // has not gone back yet.
    w.Seconds(2.1f);
    EXPECT_GT(outer.velocity().z, 1) << "the final blast reaches 1.5 radii, outwards";
    EXPECT_TRUE(hole.activeSelf());
    const float after = outer.velocity().z;
    w.Seconds(0.5f);
    EXPECT_NEAR(outer.velocity().z, after, 1e-3f) << "it blasts once";
    // Now 4.2 s in all. The return is due a second after the blast, at about 4 s.
    w.Seconds(0.6f);
    EXPECT_FALSE(hole.activeSelf()) << "back in the pool a second after the blast";

    // A second spawn lives its full time again.
    GameObject& again = Pool::Spawn(*Template::Find("TestBlackHole"), Vector3::zero, Quaternion::identity);
    // The pool may hand out the object used before, so the lifetime and the death flag have to be
    // reset on spawning and not only when the object is first created.
    EXPECT_FLOAT_EQ(again.GetComponent<BlackHole>()->_lifeTime, 3);
    EXPECT_FALSE(again.GetComponent<BlackHole>()->_isDeathPlaying);
}

TEST(RotateRigidbody, HoldsTheAngularVelocityInTheParentsAxesOrTheWorldsWithout) {
    struct Case {
        const char* what;
        bool parented;
        Vector3 expected;
    };
    // The driver's parent decides the axes, not the body, which has no parent in either row. A
    // parent turned 90 degrees about y carries the local (0, 0, 2) to (2, 0, 0) in the world.
    for (const Case& c :
         {Case{"no parent", false, Vector3(0, 0, 2)}, Case{"parent turned", true, Vector3(2, 0, 0)}}) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        Rigidbody& body = Body(w, Vector3::zero);
        GameObject& driver = w.Create("Driver");
        if (c.parented) {
            GameObject& parent = w.Create("Parent");
            parent.transform().SetRotation(Quaternion::Euler(0, 90, 0));
            driver.transform().SetParent(&parent.transform());
        }
        auto& drive = driver.AddComponent<RotateRigidbody>();
        drive._rb = Ref<Rigidbody>(&body);
        drive._angularVelocity = Vector3(0, 0, 2);
        w.FixedSteps(2);
        EXPECT_TRUE(VectorNear(body.angularVelocity(), c.expected, 0.01f)) << "the step's angular drag aside";
    }
}

TEST(SpringConnector, SitsBetweenItsPointsAndStretchesAlongTheProjection) {
    // The rows fit a blend on each axis, from the base scale towards length / default length,
    // weighted by the projection. At length 4 and default 2 the ratio is 2, so half a projection
    // takes y from 1 to 1.5. A full projection replaces the base scale and does not multiply it:
    // at length 1, x goes from 2 to 0.5, not to 1.
    struct Case {
        Vector3 projection;
        float length;
        Vector3 expected;
    };
    for (const Case& c :
         {Case{Vector3(0, 1, 0), 4, Vector3(2, 2, 3)}, Case{Vector3(1, 0, 1), 1, Vector3(0.5f, 1, 0.5f)},
          Case{Vector3(0, 0.5f, 0), 4, Vector3(2, 1.5f, 3)}})
        EXPECT_TRUE(VectorNear(SpringConnector::StretchedScale(Vector3(2, 1, 3), c.projection, c.length, 2),
                               c.expected, 1e-5f));

    TestWorld w;
    GameObject& a = w.Create("A");
    GameObject& b = w.Create("B");
    a.transform().SetPosition(Vector3(0, 0, 0));
    b.transform().SetPosition(Vector3(0, 0, 6));
    GameObject& link = w.Create("Link");
    auto& spring = link.AddComponent<SpringConnector>();
    spring._linkPoint1 = Ref<Transform>(&a.transform());
    spring._linkPoint2 = Ref<Transform>(&b.transform());
    // The points are 6 m apart, twice this length, so the stretched axis should double while the
    // link sits halfway at z = 3. No projection is set here, and the expected scale shows that y
    // is stretched by default.
    spring._defaultLength = 3;
    w.Frames(1);
    EXPECT_TRUE(VectorNear(link.transform().position(), Vector3(0, 0, 3), 1e-4f));
    EXPECT_TRUE(VectorNear(link.transform().forward(), Vector3(0, 0, 1), 1e-4f));
    EXPECT_TRUE(VectorNear(link.transform().localScale(), Vector3(1, 2, 1), 1e-4f));
}

} // namespace
