/*
 * Checks how ExplosionService turns a blast into damage, pushes and bot reactions. A test places
 * colliders around a centre, calls one of the overloads, and reads the hits recorded by
 * CountingHealth and the velocities of the bodies. Bodies that belong to no target are pushed at
 * once, while a target's bodies are gathered so that it takes one hit and one averaged push per
 * call. Death handlers can start another blast inside the first, so each call needs its own
 * working state. Random outcomes are fixed by seeding just before the blast.
 */
#include "health/ExplosionCaster.h"
#include "health/ExplosionService.h"
#include "health/RagdollController.h"
#include "health/RagdollPart.h"
#include "tests/health/DamageFixtures.h"

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

namespace Korvane::testing {
namespace {

// A weightless ball of 1 kg in the current world.
Rigidbody& MakeBall(std::string_view name, const Vector3& position, Transform* parent = nullptr) {
    // Created without the fixture's helper, so that tests with a world of their own can use it
    // too.
    GameObject& object = GameObject::Create(name, parent);
    object.transform().SetPosition(position);
    object.AddComponent<SphereCollider>().SetRadius(0.25f);
    auto& body = object.AddComponent<Rigidbody>();
    // With no gravity and 1 kg, the velocity after a blast equals the impulse it received.
    body.SetUseGravity(false);
    return body;
}

// Scene helpers for tests that play out in a single world. The table tests that need a new world
// for each row use plain TEST and build it themselves.
class AreaDamage : public PhysicsTest {
protected:
    // A target without a body: a small static sphere with a Health.
    CountingHealth& StaticTarget(std::string_view name, const Vector3& position, int hp = 1000,
                                 Transform* parent = nullptr) {
        // Having no Rigidbody, such a target is measured at its transform.
        GameObject& object = Object(name, position, parent);
        object.AddComponent<SphereCollider>().SetRadius(0.25f);
        return AddHealth<CountingHealth>(object, hp);
    }
    // A weightless ball of 1 kg.
    Rigidbody& Ball(std::string_view name, const Vector3& position, Transform* parent = nullptr) {
        return MakeBall(name, position, parent);
    }
};

TEST(FalloffDamage, FullAtTheCentreHalfAtTheRadiusNothingFromTwiceIt) {
    struct Case {
        int damage;
        float radius, distance;
        int expected;
        const char* why;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The ordinary rows follow damage * (1 - distance / (2 * radius)): 100 at distance 5 of radius
    // 10 gives 100 * (1 - 0.25) = 75. The others guard the conversion back to int. INT_MAX becomes
    // 2147483648 as a float, one more than an int can hold. 1e9 / 1e-30 is 1e39, above the largest
    // float of about 3.4e38, hence infinite. A zero radius and a NaN distance leave nothing
    // meaningful to convert and must come out as 0.
    const Case cases[] = {
        {100, 10, 0, 100, "centre"},
        {100, 10, 5, 75, "between"},
        {100, 10, 10, 50, "radius"},
        {100, 4, 1, 87, "truncated toward zero (87.5)"},
        {100, 10, 20, 0, "twice the radius"},
        {100, 10, 30, 0, "beyond twice the radius: no heal"},
        {INT_MAX, 1, 0, INT_MAX, "the largest damage stays the largest"},
        {1000000000, 1e-30f, 0, INT_MAX, "an infinite result is the largest damage, not a heal"},
        {100, 0, 0, 0, "no radius at all: nothing"},
        {100, 10, nan, 0, "an unmeasurable distance: nothing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExplosionService::FalloffDamage(c.damage, c.radius, c.distance), c.expected) << c.why;
}

TEST_F(AreaDamage, FalloffByDistanceAndNeverAHeal) {
    // Colliders without a body are measured at their transform; the far ones are long
    // boxes reaching into the blast.
    CountingHealth& centre = StaticTarget("Centre", Vector3::zero);
    CountingHealth& rim = StaticTarget("Rim", Vector3(0, 0, 4));
    GameObject& twice = Object("Twice", Vector3(8, 0, 0));
    // The box spans x from 3 to 13, so it reaches into the radius of 4 while its transform lies at
    // 8, exactly twice the radius.
    twice.AddComponent<BoxCollider>().SetSize(Vector3(10, 1, 1));
    CountingHealth& atTwice = AddHealth<CountingHealth>(twice, 1000);
    GameObject& beyond = Object("Beyond", Vector3(-12, 0, 0));
    // Spans x from -21 to -3. Its transform is three radii away, where the unclamped formula would
    // give 100 * (1 - 12 / 8) = -50, a heal.
    beyond.AddComponent<BoxCollider>().SetSize(Vector3(18, 1, 1));
    CountingHealth& atBeyond = AddHealth<CountingHealth>(beyond, 1000);
    int damagedBeyond = 0;
    atBeyond.OnDamaged.Add([&] { ++damagedBeyond; });

    ExplosionService::ExplodeInPostiton(Vector3::zero, 4, -1, 0, 100);

    struct Row {
        CountingHealth* target;
        int hit, hp;
    };
    const Row rows[] = {{&centre, 100, 900}, {&rim, 50, 950}, {&atTwice, 0, 1000}, {&atBeyond, 0, 1000}};
    for (const Row& r : rows) {
        // The whole list is compared, so an extra hit fails as well as a wrong amount, and the two
        // far targets must have recorded one hit of 0.
        EXPECT_EQ(r.target->hits, std::vector<int>{r.hit}) << r.target->gameObject().name();
        EXPECT_EQ(r.target->HP, r.hp) << r.target->gameObject().name();
    }
    EXPECT_EQ(damagedBeyond, 1) << "a hit of 0 is still a hit";
}

TEST_F(AreaDamage, ATargetHitThroughSeveralCollidersTakesTheLargestDamageOnce) {
    // The root lies outside the blast and has no collider, so the damage can come only from the
    // parts at distances 1, 2 and 3. These give 87.5, 75 and 62.5 before truncation.
    GameObject& root = Object("Crate", Vector3(10, 0, 0));
    CountingHealth& crate = AddHealth<CountingHealth>(root, 1000);
    for (int i = 1; i <= 3; ++i) {
        GameObject& part = Object("Part", Vector3(static_cast<float>(i), 0, 0), &root.transform());
        part.AddComponent<SphereCollider>().SetRadius(0.25f);
    }
    ExplosionService::ExplodeInPostiton(Vector3::zero, 4, -1, 0, 100);
    EXPECT_EQ(crate.hits, std::vector<int>{87}) << "87, 75 and 62 give the largest, not their sum";
}

TEST_F(AreaDamage, ATargetsBodiesArePushedWithTheAverageOfTheirPushes) {
    GameObject& root = Object("Robot", Vector3::zero);
    CountingHealth& robot = AddHealth<CountingHealth>(root, 1000);
    const Vector3 offsets[] = {Vector3(2, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 2)};
    std::vector<Rigidbody*> parts;
    // As children of the robot the three balls count as bodies of one target. Their distance of 2
    // is the same, but each lies on a different axis, so averaging changes both the direction and
    // the size of the push.
    for (const Vector3& offset : offsets)
        parts.push_back(&Ball("Part", offset, &root.transform()));
    // A body whose Health sits only on a child is no target: it is pushed at once, with
    // its own push, before any target is dealt with.
    Rigidbody& loose = Ball("Loose", Vector3(-3, 0, 0));
    CountingHealth& childHealth =
        AddHealth<CountingHealth>(Object("Child", Vector3(-3, 0, 0), &loose.transform()), 50);
    // Captured at the moment the robot's health changes. If loose bodies were pushed after the
    // targets, this would still be zero.
    Vector3 looseWhenRobotWasHit;
    robot.OnValueChanged().Add([&](int) { looseWhenRobotWasHit = loose.velocity(); });
    // A body at the very centre has no direction to go.
    Rigidbody& still = Ball("Still", Vector3::zero);
    CountingHealth& stillHealth = AddHealth<CountingHealth>(still.gameObject(), 1000);

    ExplosionService::ExplodeInPostiton(Vector3::zero, 5, -1, 30, 100);

    // The three pushes are 30 long, one along each axis: (30, 30, 30) / 3 = (10, 10, 10), about
    // 17.3 long.
    const Vector3 average = Vector3(10, 10, 10);
    for (Rigidbody* part : parts)
        EXPECT_TRUE(VectorNear(part->velocity(), average)) << "averaged, at most 30 long";
    EXPECT_EQ(robot.hits.size(), 1u);
    EXPECT_TRUE(VectorNear(looseWhenRobotWasHit, Vector3(-30, 0, 0)));
    EXPECT_TRUE(childHealth.hits.empty());
    EXPECT_TRUE(VectorNear(still.velocity(), Vector3::zero));
    EXPECT_EQ(stillHealth.hits, std::vector<int>{100});
}

TEST_F(AreaDamage, ATargetWithMoreBodiesThanItListsPushesThemAll) {
    GameObject& root = Object("Swarm", Vector3::zero);
    CountingHealth& swarm = AddHealth<CountingHealth>(root, 1000);
    std::vector<Rigidbody*> parts;
    // Four more than the per-target limit, so some bodies do not fit the list but must still count
    // in the average and receive it.
    const int count = ExplosionService::BodiesPerTarget + 4;
    for (int i = 0; i < count; ++i) {
        const float angle = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(count);
        // The height of 1 keeps the average from being zero; on a flat ring the pushes would
        // cancel and a forgotten body would look the same as a pushed one.
        parts.push_back(
            &Ball("Part", Vector3(2 * std::cos(angle), 1, 2 * std::sin(angle)), &root.transform()));
    }
    ExplosionService::ExplodeInPostiton(Vector3::zero, 5, -1, 10, 100);
    // Every radial push is (2 cos, 1, 2 sin) / sqrt(5) * 10; around the ring only the
    // upward part is left.
    const Vector3 average(0, 10 / std::sqrt(5.0f), 0);
    for (size_t i = 0; i < parts.size(); ++i)
        EXPECT_TRUE(VectorNear(parts[i]->velocity(), average)) << "body " << i;
    EXPECT_EQ(swarm.hits.size(), 1u);
}

TEST_F(AreaDamage, EveryPushOfTheForceModeOverloadUsesItsMode) {
    Rigidbody& loose = Ball("Loose", Vector3(2, 0, 0));
    // A mass other than 1 separates the modes: a velocity change ignores it, an impulse is divided
    // by it.
    loose.SetMass(2);
    Rigidbody& target = Ball("Target", Vector3(-2, 0, 0));
    target.SetMass(2);
    AddHealth(target.gameObject(), 1000);
    ExplosionService::ExplodeInPostiton(Vector3::zero, 5, -1, 6, 0, ForceMode::VelocityChange);
    EXPECT_TRUE(VectorNear(loose.velocity(), Vector3(6, 0, 0))) << "pushed at once";
    EXPECT_TRUE(VectorNear(target.velocity(), Vector3(-6, 0, 0))) << "pushed as a target";
    // An impulse of 6 on 2 kg adds 3 to the 6 already there, which makes 9.
    ExplosionService::ExplodeInPostiton(Vector3::zero, 5, -1, 6, 0);
    EXPECT_TRUE(VectorNear(loose.velocity(), Vector3(9, 0, 0))) << "the impulse overload divides by the mass";
}

enum class Overload { Plain, WithOwner, NoFalloff, NoFalloffVector, ForceMode };

// Passes the same force of 5 whichever overload is chosen, so differences between table rows come
// from the overload, the roll and the hit points. The vector form has a fixed upward push instead
// of a radial one.
void Blast(Overload overload, const Vector3& center, float radius, int damage, GameObject* owner = nullptr) {
    switch (overload) {
    case Overload::Plain:
        ExplosionService::ExplodeInPostiton(center, radius, -1, 5, damage);
        break;
    case Overload::WithOwner:
        ExplosionService::ExplodeInPostitonWithOwner(center, radius, -1, 5, damage, owner);
        break;
    case Overload::NoFalloff:
        ExplosionService::ExplodeInPostitonNoFalloff(center, radius, -1, 5, damage);
        break;
    case Overload::NoFalloffVector:
        ExplosionService::ExplodeInPostitonNoFalloff(center, radius, -1, Vector3(0, 5, 0), damage);
        break;
    case Overload::ForceMode:
        ExplosionService::ExplodeInPostiton(center, radius, -1, 5, damage, ForceMode::Impulse);
        break;
    }
}

TEST(AreaDamageBots, RagdollAndBreakApartByOverloadRollAndLethality) {
    struct Case {
        const char* name;
        Overload overload;
        bool highRoll;
        int hp; // the blast deals 100 at the centre
        int ragdolls;
        bool explodes;
    };
    // The plain and owner overloads break a bot apart on a high roll even if it survives, and do
    // not ragdoll it. The no-falloff ones do neither, even when the hit is lethal. The force mode
    // one ragdolls whatever the roll, but breaks apart only when the roll is high and the hit
    // kills: 100 damage leaves 101 hit points at 1 and takes 100 to exactly 0.
    const Case cases[] = {
        {"plain, high roll, survived", Overload::Plain, true, 500, 0, true},
        {"plain, low roll", Overload::Plain, false, 50, 0, false},
        {"with owner, high roll", Overload::WithOwner, true, 500, 0, true},
        {"no falloff, high roll", Overload::NoFalloff, true, 50, 0, false},
        {"no falloff vector, high roll", Overload::NoFalloffVector, true, 50, 0, false},
        {"force mode, low roll, lethal", Overload::ForceMode, false, 50, 1, false},
        {"force mode, high roll, survived", Overload::ForceMode, true, 101, 1, false},
        {"force mode, high roll, exactly lethal", Overload::ForceMode, true, 100, 1, true},
    };
    for (const Case& c : cases) {
        // A new world for each row keeps the bots of earlier rows out of the blast.
        TestWorld local;
        GameObject& object = local.Create("Bot");
        object.AddComponent<SphereCollider>().SetRadius(0.25f);
        auto& bot = object.AddComponent<RecordingBot>();
        CountingHealth& health = AddHealth<CountingHealth>(object, c.hp);
        const Vector3 center(0, 0, 0);
        // Seeded after the setup and directly before the blast, so that the bot's roll is the
        // first number drawn.
        Random::InitState(SeedForFirstRoll(c.highRoll));
        Blast(c.overload, center, 3, 100);
        EXPECT_EQ(bot.ragdolls, c.ragdolls) << c.name;
        EXPECT_EQ(bot.explosions.size(), c.explodes ? 1u : 0u) << c.name;
        if (c.explodes) {
            EXPECT_TRUE(VectorNear(bot.explosions[0], center)) << c.name;
        }
        // The bot stands at the centre, where falloff takes nothing away, so the hit is 100 for
        // each overload.
        EXPECT_EQ(health.hits, std::vector<int>{100}) << c.name;
    }
}

TEST_F(AreaDamage, EveryTargetTakesItsOwnRollBotOrNot) {
    // The first target met draws first even though it is no bot.
    uint32_t seed = 1;
    // Looks for a seed whose first draw is at least 70 and whose second is below it. The && keeps
    // the draws in that order. If the crate did not draw, the bot would get the high number and
    // break apart.
    for (;; ++seed) {
        RandomSource source(seed);
        if (source.Range(0, 100) >= 70 && source.Range(0, 100) < 70) break;
    }
    StaticTarget("Crate", Vector3::zero);
    GameObject& object = Object("Bot", Vector3(5, 0, 0)); // met second: outside the first query's reach
    object.AddComponent<SphereCollider>().SetRadius(0.25f);
    auto& bot = object.AddComponent<RecordingBot>();
    AddHealth(object, 1000);
    Random::InitState(seed);
    // Two separate blasts fix the order of the draws. With a radius of 1, neither reaches the
    // target of the other, 5 units away.
    ExplosionService::ExplodeInPostiton(Vector3::zero, 1, -1, 0, 10);
    ExplosionService::ExplodeInPostiton(Vector3(5, 0, 0), 1, -1, 0, 10);
    EXPECT_TRUE(bot.explosions.empty()) << "the crate's high roll was not handed to the bot";
}

TEST(AreaDamageBones, BonesCountForTheirControllersHealthOnlyInForceMode) {
    struct Case {
        const char* name;
        bool forceMode, withController;
        size_t hits;
        Vector3 push;
    };
    // Only force mode follows a bone to its controller's health. There, a bone without a
    // controller is skipped entirely, neither hit nor pushed. The impulse overload pushes the bone
    // as an ordinary loose body and does not damage the distant Health.
    const Case cases[] = {
        {"force mode, bone of a body", true, true, 1, Vector3(5, 0, 0)},
        {"force mode, bone of no body", true, false, 0, Vector3::zero},
        {"impulse overload, bone of a body", false, true, 0, Vector3(5, 0, 0)},
    };
    for (const Case& c : cases) {
        TestWorld world;
        // The bone lies out of its body's hierarchy, as a ragdolled hips bone does.
        GameObject& body = world.Create("Body");
        // Far outside the radius of 3 and without a collider, so a hit on this Health can have
        // come only through the bone.
        body.transform().SetPosition(Vector3(20, 0, 0));
        CountingHealth& health = AddHealth<CountingHealth>(body, 1000);
        auto& controller = body.AddComponent<RagdollController>();
        controller.Health = Ref<Health>(&health);
        Rigidbody& bone = MakeBall("Hips", Vector3(2, 0, 0));
        auto& part = bone.gameObject().AddComponent<RagdollPart>();
        part._rigidbody = Ref<Rigidbody>(&bone);
        // Init is what ties the part to its controller. Without it the part still has its body but
        // belongs to nobody.
        if (c.withController) part.Init(controller);

        if (c.forceMode) {
            ExplosionService::ExplodeInPostiton(Vector3::zero, 3, -1, 5, 100, ForceMode::Impulse);
        } else {
            ExplosionService::ExplodeInPostiton(Vector3::zero, 3, -1, 5, 100);
        }
        EXPECT_EQ(health.hits.size(), c.hits) << c.name;
        EXPECT_TRUE(VectorNear(bone.velocity(), c.push)) << c.name;
    }
}

TEST_F(AreaDamage, ANestedBlastFromADeathDamagesAndPushesEachTargetOncePerCall) {
    // An explosive in the blast dies and goes off at once, reaching barrels the first
    // blast does not: more targets than the first call has, so that a shared buffer
    // would show whatever the first call's position in its list.
    const Vector3 fusePosition(2.5f, 0, 0);
    // At distance 2.5 of radius 3 the blast deals 20 * (1 - 2.5 / 6), truncated to 11, just enough
    // to kill 10 hit points.
    CountingHealth& fuse = StaticTarget("Fuse", fusePosition, 10);
    int fuseDeaths = 0;
    fuse.OnDeath.Add([&] {
        ++fuseDeaths;
        // The handler runs while the outer call is still working through its targets, so one blast
        // is counted as active.
        EXPECT_EQ(ExplosionService::depth(), 1);
        // The nested blast hits the fuse again. OnDeath must not fire a second time, or this
        // handler would keep calling itself.
        ExplosionService::ExplodeInPostiton(fusePosition, 2.25f, -1, 8, 20);
    });
    std::vector<CountingHealth*> barrels;
    // The barrels stand at most about 2.05 from the fuse, within 2.25, but at least 4 from the
    // first centre, whose radius of 3 does not reach their surface.
    for (int i = 0; i < 8; ++i)
        barrels.push_back(&StaticTarget("Barrel", Vector3(4, 0, -1.4f + 0.4f * static_cast<float>(i))));
    // About 3.2 from the fuse, as are the post and the loose ball, so the nested blast misses
    // them. A second hit here would mean that the two calls had mixed their lists.
    CountingHealth& wall = StaticTarget("Wall", Vector3(0, 0, 2));
    CountingHealth& post = StaticTarget("Post", Vector3(0, 0, -2));
    Rigidbody& crate = Ball("Crate", Vector3(-2, 0, 0));
    CountingHealth& crateHealth = AddHealth<CountingHealth>(crate.gameObject(), 1000);
    Rigidbody& loose = Ball("Loose", Vector3(0, 2, 0));

    ExplosionService::ExplodeInPostiton(Vector3::zero, 3, -1, 8, 20);

    EXPECT_EQ(fuseDeaths, 1);
    EXPECT_EQ(fuse.hits.size(), 2u) << "once by each call";
    for (CountingHealth* target : {&wall, &post, &crateHealth})
        EXPECT_EQ(target->hits.size(), 1u) << target->gameObject().name();
    for (CountingHealth* barrel : barrels)
        EXPECT_EQ(barrel->hits.size(), 1u);
    // One push of 8 along the line from the first centre. A repeat by the outer call after the
    // nested one returned would show as 16.
    EXPECT_TRUE(VectorNear(crate.velocity(), Vector3(-8, 0, 0)));
    EXPECT_TRUE(VectorNear(loose.velocity(), Vector3(0, 8, 0)));
    EXPECT_EQ(ExplosionService::depth(), 0);
}

TEST_F(AreaDamage, ATargetDestroyedByAnEarlierOnesDeathIsLeftAloneByThisCallAndTheNestedOne) {
    // Each of two bodies' deaths destroys the other and sets off a second blast on the
    // spot. Whichever the call reaches first, the other is gone before its turn: neither
    // this call nor the nested one may damage or push it.
    CountingHealth* healths[2];
    Rigidbody* bodies[2];
    for (int i = 0; i < 2; ++i) {
        bodies[i] = &Ball("Pair", Vector3(i == 0 ? -1.0f : 1.0f, 0, 0));
        // At distance 1 of radius 3 the hit is 100 * (1 - 1 / 6), truncated to 83, so whichever
        // body is reached first dies.
        healths[i] = &AddHealth<CountingHealth>(bodies[i]->gameObject(), 10);
    }
    int deaths = 0;
    for (int i = 0; i < 2; ++i) {
        CountingHealth* other = healths[1 - i];
        // other is captured by value because it ends with the loop pass, while deaths lives until
        // after the blast and can be taken by reference.
        healths[i]->OnDeath.Add([&deaths, other] {
            ++deaths;
            // Comes before the nested blast, so that the nested call too meets a target that is
            // already destroyed.
            Object::Destroy(&other->gameObject());
            ExplosionService::ExplodeInPostiton(Vector3::zero, 3, -1, 8, 100);
        });
    }

    ExplosionService::ExplodeInPostiton(Vector3::zero, 3, -1, 8, 100);

    EXPECT_EQ(deaths, 1);
    // The order in which the two are reached is not fixed, so the survivor is identified by its
    // hits. The one destroyed first must have none.
    const int first = healths[0]->hits.empty() ? 1 : 0;
    EXPECT_EQ(healths[first]->hits.size(), 2u) << "once by each call";
    EXPECT_TRUE(healths[1 - first]->hits.empty());
    EXPECT_TRUE(bodies[1 - first]->IsDestroyed());
    // Each call pushes it outward by 8, the nested one from inside the death handler and the outer
    // one after it: 16 in all, away from the centre on its own side.
    EXPECT_TRUE(VectorNear(bodies[first]->velocity(), Vector3(first == 0 ? -16.0f : 16.0f, 0, 0)))
        << "pushed once by each call";
}

TEST_F(AreaDamage, InfiniteDamageKillsInsteadOfHealing) {
    CountingHealth& target = StaticTarget("Target", Vector3::zero, 1000);
    ExplosionService::ExplodeInPostiton(Vector3::zero, 1, -1, 0, INT_MAX);
    // The full amount must arrive as a positive number: one that wrapped to negative on the way
    // would raise the hit points instead of lowering them.
    EXPECT_EQ(target.hits, std::vector<int>{INT_MAX});
    EXPECT_TRUE(target.IsDead);
    EXPECT_LE(target.HP, 0);
}

TEST_F(AreaDamage, AnOwnedBlastRecordsItsAttackerAfterTheDamage) {
    CountingHealth& target = StaticTarget("Target", Vector3(1, 0, 0));
    // Placed far outside the blast, so the owner appears only as the source and not as a target.
    GameObject& owner = Object("Owner", Vector3(30, 0, 0));
    std::vector<std::string> order;
    // Both handlers append to one list, which makes the order of the two events visible.
    target.OnDamaged.Add([&] { order.push_back("Damaged"); });
    target.OnDamagedSource.Add([&](GameObject* source) { order.push_back("Source:" + source->name()); });
    const Vector3 center(0, 0, 0);
    ExplosionService::ExplodeInPostitonWithOwner(center, 3, -1, 0, 10, &owner);
    EXPECT_EQ(order, (std::vector<std::string>{"Damaged", "Source:Owner"}));
    EXPECT_EQ(target.DamageSource.get(), &owner);
    // The recorded point is the centre of the blast, not the place where the owner stands.
    EXPECT_TRUE(VectorNear(target.DamageSourcePoint, center));
}

TEST_F(AreaDamage, TheVectorOverloadGivesEveryBodyTheSameImpulse) {
    GameObject& root = Object("Robot", Vector3::zero);
    AddHealth(root, 1000);
    // A and B lie on opposite sides of the centre, where radial pushes would cancel in the
    // average. A fixed vector averages to itself, so the target's bodies end up with the same 7 as
    // the loose one.
    Rigidbody& a = Ball("A", Vector3(1, 0, 0), &root.transform());
    Rigidbody& b = Ball("B", Vector3(-1, 0, 0), &root.transform());
    Rigidbody& loose = Ball("Loose", Vector3(0, 0, 1));
    ExplosionService::ExplodeInPostitonNoFalloff(Vector3::zero, 3, -1, Vector3(0, 7, 0), 0);
    for (Rigidbody* body : {&a, &b, &loose})
        EXPECT_TRUE(VectorNear(body->velocity(), Vector3(0, 7, 0)));
}

TEST_F(AreaDamage, TheLayerMaskChoosesTheTargetsAndACasterBlastsWhereItStands) {
    CountingHealth& inside = StaticTarget("Inside", Vector3(10, 0, 0));
    // Only 1 away with a radius of 2, so nothing but its layer can keep it out.
    CountingHealth& masked = StaticTarget("Masked", Vector3(10, 0, 1));
    masked.gameObject().SetLayer(8);
    GameObject& casterObject = Object("Caster", Vector3(10, 0, 0));
    auto& caster = casterObject.AddComponent<ExplosionCaster>();
    caster._radius = 2;
    caster._damage = 40;
    // Inverting the bit of layer 8 leaves the other layers selected.
    caster._layerMask = ~LayerMask::Layer(8).value;
    caster.Activate();
    // The caster stands on this target, so the distance is 0 and the full 40 arrives.
    EXPECT_EQ(inside.hits, std::vector<int>{40});
    EXPECT_TRUE(masked.hits.empty());
}

} // namespace
} // namespace Korvane::testing
