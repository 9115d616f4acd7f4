/*
 * Puts damaging, healing, spawning and despawning components into small worlds and checks the hit
 * points they take or give. Damage is often read from a CountingHealth, which notes the amount of
 * a call before applying it, so three hits of 10 can be told from one of 30, and a death that
 * bypasses ApplyDamage leaves no entry. Physics tests set a body moving and run fixed steps until
 * it has met the receiver. Timed tests stop a little before and a little after a delay ends, which
 * pins the delay without depending on the exact frame.
 */
#include "engine/pool/Pool.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "health/AttackDamageSourceAbstract.h"
#include "health/CollisionDamage.h"
#include "health/ContactDamage.h"
#include "health/DamageLaser.h"
#include "health/DamageOnTriggerEvent.h"
#include "health/DamageTrigger.h"
#include "health/DeathTrigger.h"
#include "health/DespawnOnDeath.h"
#include "health/HealingSphere.h"
#include "health/HealthSpawner.h"
#include "health/ImpulseDamageReceiver.h"
#include "health/KillOnOtherDeath.h"
#include "tests/health/DamageFixtures.h"
#include "tests/support/FeedbackRecorder.h"
#include "world/triggers/ITriggerObjectEvent.h"

#include <functional>
#include <optional>

namespace Korvane::testing {
namespace {

using engine::testing::FeedbackRecorder;

class Receivers : public PhysicsTest {
protected:
    // A weightless body whose three box colliders sit side by side along z.
    CountingHealth& ThreePartBody(const Vector3& position, const Vector3& velocity) {
        GameObject& root = Object("Body", position);
        // Kept off until the parts, the Rigidbody and the health are all in place. AddHealth puts
        // back the active state it finds, so it does not wake the body early.
        root.SetActive(false);
        for (int i = 0; i < 3; ++i) {
            GameObject& part = Object("Part", Vector3::zero, &root.transform());
            part.transform().SetLocalPosition(Vector3(0, 0, (static_cast<float>(i) - 1) * 0.6f));
            part.AddComponent<BoxCollider>().SetSize(Vector3(0.5f, 0.5f, 0.5f));
        }
        auto& body = root.AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        CountingHealth& health = AddHealth<CountingHealth>(root, 1000);
        root.SetActive(true);
        body.SetVelocity(velocity);
        return health;
    }
    GameObject& Zone(const Vector3& position, const Vector3& size) {
        auto& box = StaticBox("Zone", position, size);
        box.SetTrigger(true);
        return box.gameObject();
    }
};

TEST_F(Receivers, ABodyWithThreeCollidersEnteringADamageTriggerIsHitThreeTimes) {
    Zone(Vector3::zero, Vector3(2, 2, 2)).AddComponent<DamageTrigger>()._damage = 10;
    CountingHealth& body = ThreePartBody(Vector3(-4, 0, 0), Vector3(5, 0, 0));
    // 35 steps of 0.02 s at 5 units a second carry the body from -4 to -0.5. The parts reach the
    // zone's face after 2.75 units, so all three get inside, and each collider counts as an entry
    // of its own.
    world.FixedSteps(35);
    EXPECT_EQ(body.hits, (std::vector<int>{10, 10, 10}));
}

TEST(ContactReceivers, ABodyLandingOnASolidReceiverIsHitOnce) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> add;
        bool invulnerable;
        // Amounts passed to ApplyDamage. The death trigger kills without going through it, so its
        // list stays empty although the body dies.
        std::vector<int> hits;
        bool dead;
    };
    const Case cases[] = {
        {"collision damage",
         [](GameObject& o) { o.AddComponent<CollisionDamage>()._damage = 7; },
         false,
         {7},
         false},
        {"damage trigger as a solid",
         [](GameObject& o) { o.AddComponent<DamageTrigger>(); },
         false,
         {100},
         false},
        {"death trigger, past invulnerability",
         [](GameObject& o) { o.AddComponent<DeathTrigger>(); },
         true,
         {},
         true},
    };
    for (const Case& c : cases) {
        TestWorld world;
        GameObject& block = world.Create("Block");
        block.AddComponent<BoxCollider>().SetSize(Vector3(4, 1, 4));
        c.add(block);
        GameObject& ball = world.Create("Ball");
        ball.transform().SetPosition(Vector3(0, 1.2f, 0));
        ball.AddComponent<SphereCollider>().SetRadius(0.25f);
        ball.AddComponent<Rigidbody>();
        CountingHealth& health = AddHealth<CountingHealth>(ball, 1000);
        health.SetInvul(c.invulnerable);
        // The ball starts 0.45 above the block's top face, lands in about 0.3 s and then rests
        // there for the remainder of the 1.2 s; lying in contact must not add hits.
        world.FixedSteps(60);
        EXPECT_EQ(health.hits, c.hits) << c.name;
        EXPECT_EQ(health.IsDead, c.dead) << c.name;
    }
}

TEST_F(Receivers, ContactDamageHurtsAndPushesTheBodyAway) {
    auto& contact = Zone(Vector3::zero, Vector3(2, 2, 2)).AddComponent<ContactDamage>();
    contact._damage = 5;
    contact._impulse = 50;
    GameObject& ball = Object("Ball", Vector3(-3, 0, 0));
    ball.AddComponent<SphereCollider>().SetRadius(0.25f);
    auto& body = ball.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    CountingHealth& health = AddHealth<CountingHealth>(ball, 100);
    body.SetVelocity(Vector3(3, 0, 0));
    // The ball comes in at 3 units a second and touches the zone after 1.75 units, at about step
    // 30 of 40; the rest is spent inside, where no second hit or push may follow.
    world.FixedSteps(40);
    EXPECT_EQ(health.hits, std::vector<int>{5});
    // 50 N for one step of 0.02 s on 1 kg, away from the centre.
    EXPECT_NEAR(body.velocity().x, 2.0f, 0.05f);
}

TEST(ImpulseDamageReceiver, DamageAboveTheMinimumImpulseFeedbackForEveryKnockCapped) {
    struct Case {
        float impulse;
        std::vector<int> hits;
        std::optional<float> intensity;
    };
    const Case cases[] = {
        {150, {15}, 1.5f},     // 1.8 capped
        {100, {}, 1.2f},       // not above the minimum: no damage, the feedback still plays
        {4, {}, std::nullopt}, // 0.048: too soft even to be heard
    };
    for (const Case& c : cases) {
        TestWorld world;
        FeedbackRecorder recorder;
        GameObject& prop = world.Create("Prop");
        prop.transform().SetPosition(Vector3(1, 2, 3));
        CountingHealth& health = AddHealth<CountingHealth>(prop, 1000);
        auto& player = prop.AddComponent<FeedbackPlayer>();
        auto& receiver = prop.AddComponent<ImpulseDamageReceiver>();
        receiver._helath = Ref<Health>(&health);
        receiver._onHitPlayer = Ref<FeedbackPlayer>(&player);
        receiver.impactPlayerMult = 0.012f;
        // Built by hand and passed straight to the callback, so the impulse is exact and no
        // physics step is involved. No contact point is set, and the feedback is expected at the
        // prop's own position.
        Collision hit;
        hit.impulse = Vector3(0, c.impulse, 0);
        receiver.OnCollisionEnter(hit);
        EXPECT_EQ(health.hits, c.hits) << c.impulse;
        ASSERT_EQ(recorder.Count(FeedbackEventKind::Played), c.intensity ? 1 : 0) << c.impulse;
        if (c.intensity) {
            EXPECT_NEAR(recorder.events()[0].intensity, *c.intensity, 1e-5f) << c.impulse;
            EXPECT_TRUE(VectorNear(recorder.events()[0].position, Vector3(1, 2, 3)));
        }
    }
}

// A signal source of the kind id volumes are.
class FakeTrigger : public Component, public ITriggerObjectEvent {
public:
    Event<GameObject*>& OnTriggered() override { return _event; }
    void Fire() { _event.Invoke(&gameObject()); }

private:
    Event<GameObject*> _event;
};

// Two kinds of receiver share one health and are told apart by their amounts: 3 from the one that
// takes the source on its own object, 5 from the one with a list of sources.
TEST(TriggerEventReceivers, DamageOnEverySignalUntilTheReceiverIsGone) {
    TestWorld world;
    GameObject& target = world.Create("Target");
    CountingHealth& health = AddHealth<CountingHealth>(target, 1000);

    GameObject& volume = world.Create("Volume");
    volume.SetActive(false);
    auto& own = volume.AddComponent<FakeTrigger>();
    auto& single = volume.AddComponent<DamageOnTriggerEvent>(); // Trigger left empty: its own
    single._health = Ref<Health>(&health);
    single._damage = 3;
    volume.SetActive(true);

    GameObject& hub = world.Create("Hub");
    auto& a = world.Create("A").AddComponent<FakeTrigger>();
    auto& b = world.Create("B").AddComponent<FakeTrigger>();
    hub.SetActive(false);
    auto& multi = hub.AddComponent<DamageMultyTriggerEvent>();
    multi.Triggers = {Ref<Object>(&a), Ref<Object>(&b)};
    multi._health = Ref<Health>(&health);
    multi._damage = 5;
    hub.SetActive(true);

    own.Fire();
    a.Fire();
    b.Fire();
    EXPECT_EQ(health.hits, (std::vector<int>{3, 5, 5}));

    // The receiver and one of its sources go in the same frame, so its clean-up has to cope with a
    // source that is going or gone, while its handler on the surviving source still has to come
    // off: one left there would show as a fourth hit.
    Object::Destroy(&multi);
    Object::Destroy(&b.gameObject()); // a source that goes first
    world.Frames(1);
    a.Fire();
    EXPECT_EQ(health.hits.size(), 3u);
}

// The other body's 10 points are used up by exactly 10 damage, and its death is passed on. A
// vulnerable body dies with it. An invulnerable one lives, yet still announces the fast death and
// then a value of 0, in that order, so listeners see a death although IsDead is false.
TEST(KillOnOtherDeath, KillsItsBodyOrOnlyRaisesTheFastDeathWhenInvulnerable) {
    for (bool invulnerable : {false, true}) {
        TestWorld world;
        Health& other = AddHealth(world.Create("Other"), 10);
        GameObject& self = world.Create("Self");
        Health& health = AddHealth(self, 100);
        self.SetActive(false);
        auto& link = self.AddComponent<KillOnOtherDeath>();
        link._otherHealth = Ref<Health>(&other);
        link._selfHealth = Ref<Health>(&health);
        self.SetActive(true);
        health.SetInvul(invulnerable);
        std::vector<std::string> log;
        health.OnFastDeath.Add([&] { log.push_back("FastDeath"); });
        health.OnValueChanged().Add([&](int v) { log.push_back("Value(" + std::to_string(v) + ")"); });
        other.ApplyDamage(10);
        EXPECT_EQ(health.IsDead, !invulnerable);
        if (invulnerable) {
            EXPECT_EQ(log, (std::vector<std::string>{"FastDeath", "Value(0)"}));
        }
    }
}

TEST(DespawnOnDeath, ReturnsTheBodyToThePoolAfterItsDelay) {
    TestWorld world;
    const Template prefab("Dummy", [](GameObject& root) {
        auto& health = root.AddComponent<Health>();
        health.HP = 10;
        auto& despawn = root.AddComponent<DespawnOnDeath>();
        despawn._health = Ref<Health>(&health);
        despawn._delay = 1;
    });
    GameObject& copy = Pool::Spawn(prefab, Vector3::zero, Quaternion::identity);
    copy.GetComponent<Health>()->Kill();
    world.Seconds(0.9f);
    EXPECT_TRUE(Pool::IsSpawned(copy));
    world.Seconds(0.2f);
    EXPECT_FALSE(Pool::IsSpawned(copy));
}

// SetUp leaves the spawner's object switched off, so each test decides when the 1 s spawn delay
// begins. There is a single spawn point, which makes the position of a copy predictable.
class Spawner : public ::testing::Test {
protected:
    TestWorld world;
    Template prefab{"Dummy", [](GameObject& root) { root.AddComponent<Health>().HP = 10; }};
    HealthSpawner* spawner = nullptr;

    void SetUp() override {
        GameObject& point = world.Create("Point");
        point.transform().SetPosition(Vector3(3, 0, 0));
        GameObject& object = world.Create("Spawner");
        object.SetActive(false);
        spawner = &object.AddComponent<HealthSpawner>();
        spawner->_spawnDelay = 1;
        spawner->_respawnDelay = 2;
        spawner->_template = &prefab;
        spawner->_spawnPoints = {Ref<Transform>(&point.transform())};
    }
    // Counts by Health, dead ones included. It equals the number of copies because nothing else in
    // this world has a Health.
    std::vector<Health*> Copies() {
        std::vector<Health*> found;
        world.world().FindObjectsOfType(found);
        return found;
    }
};

// The first copy appears 1 s after enabling, its death starts the 2 s respawn delay, and the
// replacement comes without the dead copy being removed. So the count rises to 2 while one copy is
// alive.
TEST_F(Spawner, KeepsOneCopyAliveAtItsSpawnPoint) {
    spawner->gameObject().SetActive(true);
    world.Seconds(0.9f);
    EXPECT_TRUE(Copies().empty());
    world.Seconds(0.2f);
    ASSERT_EQ(Copies().size(), 1u);
    Health* first = Copies()[0];
    EXPECT_TRUE(VectorNear(first->transform().position(), Vector3(3, 0, 0)));
    first->Kill();
    world.Seconds(1.9f);
    EXPECT_EQ(Copies().size(), 1u) << "the dead copy is left to itself";
    world.Seconds(0.2f);
    EXPECT_EQ(Copies().size(), 2u);
    first->ApplyDamage(5); // dead already: no second respawn
    world.Seconds(3);
    EXPECT_EQ(Copies().size(), 2u);
}

// Disabling does not cancel a spawn already waiting, and enabling starts another, so the quick off
// and on gives two copies when the 1 s delays run out.
TEST_F(Spawner, EachEnableStartsOneMoreSpawnAndACopyOutlivingItsSpawnerIsLeftAlone) {
    spawner->gameObject().SetActive(true);
    spawner->SetEnabled(false);
    spawner->SetEnabled(true);
    world.Seconds(1.1f);
    ASSERT_EQ(Copies().size(), 2u);
    Object::Destroy(&spawner->gameObject());
    world.Frames(1);
    // With its spawner destroyed, the copy's death must bring no replacement, even after more than
    // the 2 s respawn delay.
    Copies()[0]->Kill();
    world.Seconds(3);
    EXPECT_EQ(Copies().size(), 2u);
}

class Healing : public ::testing::Test {
protected:
    TestWorld world;
    CountingHealth* target = nullptr;
    HealingSphere* sphere = nullptr;
    void SetUp() override {
        target = &AddHealth<CountingHealth>(world.Create("Target"), 100);
        // Wounded to 50 of 100 so that healing has room to show; the list is then cleared because
        // the wound itself was recorded.
        target->ApplyDamage(50);
        target->hits.clear();
        GameObject& object = world.Create("Sphere");
        object.SetActive(false);
        sphere = &object.AddComponent<HealingSphere>();
        sphere->_target = Ref<Health>(target);
        sphere->_amountPerSec = 5;
        sphere->_startDelaySec = 2;
    }
};

// The 2 s delay is followed by a full 1 s wait, so heals of 5 fall at 3 s and 4 s. The steps stop
// at 2.9, 3.1 and 4.1 s, clear of those moments.
TEST_F(Healing, HealsEverySecondAfterTheDelayUntilDisabled) {
    sphere->gameObject().SetActive(true);
    world.Seconds(2.9f);
    EXPECT_EQ(target->HP, 50) << "the first heal comes a second after the delay";
    world.Seconds(0.2f);
    EXPECT_EQ(target->HP, 55);
    world.Seconds(1);
    EXPECT_EQ(target->HP, 60);
    sphere->SetEnabled(false);
    world.Seconds(3);
    EXPECT_EQ(target->HP, 60);
}

TEST_F(Healing, ADestroyedSphereHealsOrHurtsOnceAndAGoneTargetStopsIt) {
    struct Case {
        int healOnDestroy;
        int hp;
        std::vector<int> hits;
    };
    // A positive amount raises HP without ApplyDamage, so no hit is recorded. Zero and negative
    // amounts go to ApplyDamage with the sign turned round: -20 becomes a hit of 20, and 0 still
    // arrives as a hit of 0.
    for (const Case& c : {Case{10, 60, {}}, Case{0, 50, {0}}, Case{-20, 30, {20}}}) {
        target->HP = 50;
        target->hits.clear();
        GameObject& object = world.Create("Sphere");
        auto& once = object.AddComponent<HealingSphere>();
        once._target = Ref<Health>(target);
        once._healOnDestroy = c.healOnDestroy;
        Object::Destroy(&object);
        world.Frames(1);
        EXPECT_EQ(target->HP, c.hp) << c.healOnDestroy;
        EXPECT_EQ(target->hits, c.hits) << c.healOnDestroy;
    }
    sphere->gameObject().SetActive(true);
    // From here on target points at an object being destroyed and must not be used. The 4 s run
    // past the first heal, due at 3 s, and destroying the sphere afterwards runs its destroy step
    // with no target; both have to get through quietly.
    Object::Destroy(&target->gameObject());
    world.Seconds(4); // the target is gone: the routine ends, and so does the sphere
    Object::Destroy(&sphere->gameObject());
    world.Frames(1);
}

class Laser : public PhysicsTest {
protected:
    DamageLaser* laser = nullptr;
    ParticleSystem* glow = nullptr;
    ParticleSystem* sparks = nullptr;
    CountingHealth* wall = nullptr;

    void SetUp() override {
        GameObject& target = Object("Wall", Vector3(0, 0, 5));
        target.AddComponent<BoxCollider>().SetSize(Vector3(4, 4, 1));
        wall = &AddHealth<CountingHealth>(target, 1000);

        GameObject& beam = Object("Laser", Vector3::zero);
        beam.SetActive(false);
        beam.AddComponent<LineRenderer>();
        laser = &beam.AddComponent<DamageLaser>();
        laser->MaxLength = 20;
        laser->HitOffset = 0.1f;
        GameObject& glowObject = Object("Glow", Vector3::zero, &beam.transform());
        // Not passed to the laser, which must find this child particle system by itself and start
        // it, since playOnAwake is off.
        glow = &glowObject.AddComponent<ParticleSystem>();
        glow->main.playOnAwake = false;
        GameObject& hit = Object("HitEffect", Vector3::zero, &beam.transform());
        sparks = &hit.AddComponent<ParticleSystem>();
        sparks->main.playOnAwake = false;
        laser->HitEffect = Ref<GameObject>(&hit);
        beam.SetActive(true);
    }
};

TEST_F(Laser, DamagePerSecondHoldsAtAnyFrameRate) {
    // 30 per second: a share below one point per frame is carried, not lost.
    int damaged = 0;
    wall->OnDamaged.Add([&] { ++damaged; });
    // Each rate runs for one second. At 60 frames a share is 0.5 points and at 20 it is 1.5;
    // rounding each share by itself would give 0 or 60 in the first case, where 30 is due.
    for (const int fps : {60, 20, 144, 25}) {
        const int before = wall->HP;
        damaged = 0;
        world.Frames(fps, 1.0f / static_cast<float>(fps));
        EXPECT_NEAR(before - wall->HP, 30, 1) << fps;
        // OnDamaged comes even on frames whose whole-number share is 0, so its listeners get a
        // steady signal.
        EXPECT_GE(damaged, fps - 1) << "every frame still hits: " << fps;
    }
}

TEST_F(Laser, TheBeamEndsAtWhatItHitsOrAtItsFullLength) {
    // Two frames, because the texture scale is set from the length measured the frame before.
    world.Frames(2);
    // The fixture sets no Laser reference, so this is the LineRenderer the component took from its
    // own object.
    LineRenderer& line = *laser->Laser;
    EXPECT_TRUE(VectorNear(line.GetPosition(0), Vector3::zero));
    EXPECT_TRUE(VectorNear(line.GetPosition(1), Vector3(0, 0, 4.5f)));
    EXPECT_TRUE(VectorNear(sparks->transform().position(), Vector3(0, 0, 4.4f)));
    EXPECT_TRUE(glow->isPlaying());
    EXPECT_NEAR(laser->Length.x, 4.5f, 1e-3f);
    EXPECT_NEAR(line.material()->GetTextureScale("_MainTex").x, 4.5f, 1e-3f) << "last frame's length";

    laser->transform().SetRotation(Quaternion::Euler(0, 180, 0));
    sparks->Play();
    world.Frames(1);
    EXPECT_TRUE(VectorNear(line.GetPosition(1), Vector3(0, 0, -20)));
    EXPECT_FALSE(sparks->isEmitting()) << "the hit particles stop on a miss";

    laser->DisablePrepare();
    EXPECT_FALSE(line.enabled());
    world.Frames(1);
    EXPECT_FALSE(line.enabled()) << "hidden until enabled again";
}

TEST(AttackDamageSource, OnceScaledOrEveryFrameUntilStopped) {
    TestWorld world;
    GameObject& target = world.Create("Target");
    target.AddComponent<SphereCollider>().SetRadius(0.25f);
    CountingHealth& health = AddHealth<CountingHealth>(target, 100000);
    GameObject& object = world.Create("Slam");
    object.SetActive(false);
    auto& source = object.AddComponent<AttackDamageSourceSphere>();
    source._radius = 2;
    source._damage = 40;
    object.SetActive(true);
    world.FixedSteps(1);

    // Three forms of one blow: the set damage of 40, half of it as 20, and an explicit 7 that
    // takes the place of the 40.
    source.ProcessDamage();
    source.ProcessDamageScaled(0.5f);
    source.ProcessDamage(7);
    EXPECT_EQ(health.hits, (std::vector<int>{40, 20, 7}));

    // Per second, whatever the frame rate: each frame's fraction of a point is carried.
    for (const auto& [damage, fps] : {std::pair{30, 60}, std::pair{120, 60}, std::pair{30, 144}}) {
        health.hits.clear();
        source._damage = damage;
        source.AutoProcessDamageStart();
        world.Frames(fps, 1.0f / static_cast<float>(fps));
        source.AutoProcessDamageStop();
        // Five frames after the stop would add five hits if it were ignored, which the upper bound
        // of one extra hit rules out.
        world.Frames(5);
        // Hits are counted per frame and not per point: 30 a second at 144 frames is about 0.21
        // points each, so many frames must still pass a hit of 0.
        ASSERT_GE(health.hits.size(), static_cast<size_t>(fps)) << damage;
        EXPECT_LE(health.hits.size(), static_cast<size_t>(fps) + 1) << damage;
        int total = 0;
        for (int hit : health.hits)
            total += hit;
        // One share per frame the source ran (the start's own frame included).
        const float expected =
            static_cast<float>(damage) * static_cast<float>(health.hits.size()) / static_cast<float>(fps);
        // With 61 hits at 60 frames and 30 a second, 30.5 points are due; whole-number hits cannot
        // add up to that, hence the margin of one point.
        EXPECT_NEAR(static_cast<float>(total), expected, 1.0f) << damage << " at " << fps;
    }
}

} // namespace
} // namespace Korvane::testing
