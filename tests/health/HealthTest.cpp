/*
 * Checks how a health turns hits, heals, kills and resets into HP, flags and an ordered stream of
 * events, with and without armor in front of it. Most tests set up a body, attach a Recorder only
 * once setup is over so that the setup's own events stay out, act on the health and compare the
 * log as text. A health publishes thousandths of its maximum, not HP, so 100 HP hit for 40 reports
 * 600, while armor publishes plain points. The TestWorld comes first in each scope because the
 * bodies live in it and its clock runs the timed invulnerability.
 */
#include "health/HealthWithArmor.h"
#include "tests/support/TestWorld.h"

#include <climits>
#include <gtest/gtest.h>

using namespace engine;
using namespace Korvane;
using engine::testing::TestWorld;

namespace {

// Records every event of a health (and its armor) as text, in order.
struct Recorder {
    // Both Attach overloads write into this one log, which is what makes the order between armor
    // and health events visible. The handlers capture the recorder's address, so it must stay in
    // place for as long as events are raised.
    std::vector<std::string> log;
    void Attach(Health& h) {
        h.OnDamaged.Add([this] { log.push_back("Damaged"); });
        h.OnHealed.Add([this] { log.push_back("Healed"); });
        h.OnDeath.Add([this] { log.push_back("Death"); });
        h.OnFastDeath.Add([this] { log.push_back("FastDeath"); });
        h.OnReset.Add([this] { log.push_back("Reset"); });
        h.OnValueChanged().Add([this](int v) { log.push_back("Value(" + std::to_string(v) + ")"); });
    }
    void Attach(Armor& a) {
        a.OnValueChanged().Add([this](int v) { log.push_back("Armor(" + std::to_string(v) + ")"); });
    }
};

// The body stays inactive while HP is written, so the first enable finds the configured value and
// takes it as the maximum: 50 written here becomes a TotalHP of 50. Setting HP after activation
// would leave the maximum as it was.
template <class T = Health>
T& MakeHealth(TestWorld& world, int hp) {
    GameObject& body = world.Create("body");
    body.SetActive(false);
    auto& health = body.AddComponent<T>();
    health.HP = hp;
    body.SetActive(true);
    return health;
}

} // namespace

TEST(HealthTest, EventOrderOfEachCase) {
    struct Case {
        const char* name;
        std::function<void(Health&)> act;
        std::vector<std::string> expected;
    };
    // Note the asymmetries the rows pin down. A surviving hit publishes its value on both sides of
    // Damaged, a lethal one publishes once and raises Death instead. Negative damage counts as a
    // hit: it raises Damaged, not Healed, and 100 + 20 = 120 HP is published uncapped as 1200.
    const Case cases[] = {
        {"surviving hit", [](Health& h) { h.ApplyDamage(40); }, {"Value(600)", "Damaged", "Value(600)"}},
        {"lethal hit", [](Health& h) { h.ApplyDamage(140); }, {"Value(-400)", "Death"}},
        {"second lethal hit",
         [](Health& h) {
             // The first hit lands on exactly 0, which already is death. The second takes HP to
             // -10 and publishes -100, but a dead body raises neither Damaged nor Death again.
             h.ApplyDamage(100);
             h.ApplyDamage(10);
         },
         {"Value(0)", "Death", "Value(-100)"}},
        // The lethal thousandths are far out of range and saturate; 0 follows.
        {"Kill", [](Health& h) { h.Kill(); }, {"FastDeath", "Value(-2147483648)", "Death", "Value(0)"}},
        {"KillNow", [](Health& h) { h.KillNow(); }, {"FastDeath", "Value(0)", "Death"}},
        {"ResetHP",
         [](Health& h) {
             // 70 of 100 HP are left, hence 700 around Damaged. The reset then publishes the full
             // 1000 before it raises Reset.
             h.ApplyDamage(30);
             h.ResetHP();
         },
         {"Value(700)", "Damaged", "Value(700)", "Value(1000)", "Reset"}},
        {"Heal",
         [](Health& h) {
             // 50 + 80 would be 130, but Heal stops at the maximum, so 1000 is published. Healed
             // comes before the value here, unlike the damage path, where the value comes first.
             h.ApplyDamage(50);
             h.Heal(80);
         },
         {"Value(500)", "Damaged", "Value(500)", "Healed", "Value(1000)"}},
        {"negative damage heals past the maximum",
         [](Health& h) { h.ApplyDamage(-20); },
         {"Value(1200)", "Damaged", "Value(1200)"}},
    };
    // A new world and body for each row keep damage and handlers from leaking into the next one.
    for (const Case& c : cases) {
        TestWorld world;
        Health& health = MakeHealth(world, 100);
        Recorder recorder;
        recorder.Attach(health);
        c.act(health);
        EXPECT_EQ(recorder.log, c.expected) << c.name;
    }
}

TEST(HealthTest, EnableResetsAPooledBodyAndAZeroMaximumNever) {
    TestWorld world;
    Health& health = MakeHealth(world, 50);
    EXPECT_EQ(health.TotalHP, 50);
    // 50 - 60 leaves -10 HP. The recorder is attached after this death, so its log holds only what
    // the reactivation raises.
    health.ApplyDamage(60);
    EXPECT_TRUE(health.IsDead);
    Recorder recorder;
    recorder.Attach(health);
    health.gameObject().SetActive(false);
    health.gameObject().SetActive(true);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"Value(1000)", "Reset"}));
    EXPECT_FALSE(health.IsDead);
    EXPECT_EQ(health.HP, 50);

    // With a maximum of 0 there is nothing to divide by, so 0 is published. The hit still kills,
    // and switching the body off and on adds no Reset to the log.
    Health& none = MakeHealth(world, 0);
    Recorder zero;
    zero.Attach(none);
    none.ApplyDamage(5);
    none.gameObject().SetActive(false);
    none.gameObject().SetActive(true);
    EXPECT_EQ(zero.log, (std::vector<std::string>{"Value(0)", "Death"})) << "a maximum of 0 publishes 0";
}

TEST(HealthTest, ThousandthsTruncateTowardZero) {
    struct Case {
        int total, damage, expected;
    };
    // The value is (total - damage) * 1000 / total. For 3 and 2 that is 333.33, published as 333;
    // for 7 and 1 it is 857.14, published as 857; 100 and 140 give -400, since overkill is not
    // clamped to 0.
    const Case cases[] = {{100, 140, -400}, {3, 2, 333}, {7, 1, 857}, {100, 100, 0}};
    for (const Case& c : cases) {
        TestWorld world;
        Health& health = MakeHealth(world, c.total);
        // No row expects INT_MIN, so a health that published nothing would fail the comparison.
        // The handler keeps the last value because a surviving hit publishes twice.
        int last = INT_MIN;
        health.OnValueChanged().Add([&](int v) { last = v; });
        health.ApplyDamage(c.damage);
        EXPECT_EQ(last, c.expected) << c.total << " - " << c.damage;
    }
}

TEST(HealthTest, InvulnerabilityAgainstHitsKillAndKillNow) {
    TestWorld world;
    Health& health = MakeHealth(world, 100);
    // The bool argument switches the flag directly; the float one used further down starts a timed
    // wait.
    health.SetInvul(true);
    Recorder recorder;
    recorder.Attach(health);
    health.ApplyDamage(50);
    EXPECT_TRUE(recorder.log.empty());
    // Kill on an invulnerable body still raises FastDeath and publishes 0, yet HP and IsDead stay
    // untouched. Listeners must not take that 0 for a death. KillNow below does get through.
    health.Kill();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"FastDeath", "Value(0)"}));
    EXPECT_EQ(health.HP, 100);
    EXPECT_FALSE(health.IsDead);
    health.KillNow();
    EXPECT_TRUE(health.IsDead);
    EXPECT_LE(health.HP, 0);
}

TEST(HealthTest, KillingNeverOverflows) {
    TestWorld world;
    Health& health = MakeHealth(world, 100);
    health.ApplyDamage(500); // already far below zero
    // HP is at -400 here, so subtracting a huge amount could pass INT_MIN and wrap to a large
    // positive number. Both ways of killing have to stop at INT_MIN.
    health.KillNow();
    EXPECT_EQ(health.HP, INT_MIN) << "saturates instead of wrapping to a huge heal";
    health.Kill();
    EXPECT_EQ(health.HP, INT_MIN);
    health.Heal(10);
    EXPECT_LE(health.HP, 0) << "healing a dead body does not resurrect it";
    EXPECT_TRUE(health.IsDead);
}

TEST(HealthTest, OverlappingTimedInvulnerability) {
    TestWorld world;
    Health& health = MakeHealth(world, 100);
    // The waits run side by side and the later call does not replace the longer one. The checks
    // sit at 1.9 and 2.1 seconds, so the flag drops with the 2 second wait although the first
    // still has about 8 seconds to go.
    health.SetInvul(10.0f);
    health.SetInvul(2.0f);
    world.Seconds(1.9f);
    EXPECT_TRUE(health.IsInvul);
    world.Seconds(0.2f);
    EXPECT_FALSE(health.IsInvul) << "each call clears the flag when its own wait ends";
}

TEST(HealthTest, TimedInvulnerabilityEndsAtItsDeadlineAcrossDeactivation) {
    TestWorld world;
    Health& health = MakeHealth(world, 100);
    // Time spent inactive counts towards the deadline. Here 0.5 + 3 = 3.5 seconds have passed at
    // re-enabling, beyond the 2 asked for.
    health.SetInvul(2.0f);
    world.Seconds(0.5f);
    health.gameObject().SetActive(false);
    world.Seconds(3.0f);
    health.gameObject().SetActive(true);
    EXPECT_FALSE(health.IsInvul) << "re-enabled after the deadline";

    health.SetInvul(2.0f);
    world.Seconds(0.5f);
    health.gameObject().SetActive(false);
    world.Seconds(0.5f);
    health.gameObject().SetActive(true);
    EXPECT_TRUE(health.IsInvul) << "re-enabled before the deadline: the wait resumes";
    // 0.5 active, 0.5 inactive and 0.9 active seconds make 1.9, just short of the deadline; the
    // next 0.2 cross it.
    world.Seconds(0.9f);
    EXPECT_TRUE(health.IsInvul);
    world.Seconds(0.2f);
    EXPECT_FALSE(health.IsInvul);
}

TEST(HealthWithArmorTest, ArmorAbsorbsFirst) {
    struct Case {
        int damage;
        int armorAfter, hpAfter;
        std::vector<std::string> expected;
    };
    // A hit of 20 is swallowed whole and the health raises nothing. A hit of exactly 30 empties
    // the armor and still passes a remainder of 0 on, so the health reports Damaged at full HP. Of
    // 50, the remaining 20 reach the HP.
    const Case cases[] = {
        {20, 10, 100, {"Armor(10)"}},
        {30, 0, 100, {"Armor(0)", "Value(1000)", "Damaged", "Value(1000)"}},
        {50, 0, 80, {"Armor(0)", "Value(800)", "Damaged", "Value(800)"}},
    };
    for (const Case& c : cases) {
        TestWorld world;
        GameObject& body = world.Create("body");
        body.SetActive(false);
        auto& armor = body.AddComponent<Armor>();
        armor.MaxValue = 30;
        auto& health = body.AddComponent<HealthWithArmor>();
        health.HP = 100;
        // The armor is linked and its maximum set before activation, because the reset on enabling
        // fills it. Linked later, it would miss that first fill.
        health._armor = Ref<Armor>(&armor);
        body.SetActive(true); // reset fills the armor
        ASSERT_EQ(armor.Value(), 30);
        Recorder recorder;
        recorder.Attach(health);
        recorder.Attach(armor);
        health.ApplyDamage(c.damage);
        EXPECT_EQ(armor.Value(), c.armorAfter) << c.damage;
        EXPECT_EQ(health.HP, c.hpAfter) << c.damage;
        EXPECT_EQ(recorder.log, c.expected) << c.damage;
    }
}

// The plain health serves as the reference, so no event list is written out. Both start the
// compared hit at 60 HP, which covers a heal to 80, no change, a survivable hit to 30 and a lethal
// one to -90.
TEST(HealthWithArmorTest, WithoutArmorItTakesEveryHitAsAPlainHealth) {
    // Negative damage (a heal by a hit) once read through the missing armor.
    for (int damage : {-20, 0, 30, 150}) {
        TestWorld world;
        Health& plain = MakeHealth(world, 100);
        plain.ApplyDamage(40);
        HealthWithArmor& armored = MakeHealth<HealthWithArmor>(world, 100);
        armored.ApplyDamage(40);
        Recorder expected, actual;
        expected.Attach(plain);
        actual.Attach(armored);
        plain.ApplyDamage(damage);
        armored.ApplyDamage(damage);
        EXPECT_EQ(armored.HP, plain.HP) << damage;
        EXPECT_EQ(actual.log, expected.log) << damage;
    }
}

TEST(HealthWithArmorTest, HealSurplusGoesIntoArmorAlsoThroughAPlainHealth) {
    TestWorld world;
    GameObject& body = world.Create("body");
    body.SetActive(false);
    auto& armor = body.AddComponent<Armor>();
    armor.MaxValue = 50;
    auto& health = body.AddComponent<HealthWithArmor>();
    health.HP = 100;
    health._armor = Ref<Armor>(&armor);
    body.SetActive(true);
    health.ApplyDamage(70); // armor 50 -> 0, HP 80
    // Healing through the base type proves that the call is dispatched to the armored version. 80
    // + 35 exceeds the maximum by 15, and that surplus goes into the empty armor.
    Health& plain = health;
    plain.Heal(35);
    EXPECT_EQ(health.HP, 100);
    EXPECT_EQ(armor.Value(), 15);

    // AddArmor moves the ceiling and the value together. 50 - 80 stops at 0, so the following 20
    // counts up from 0 and not from -30.
    health.AddArmor(-80);
    EXPECT_EQ(armor.MaxValue, 0) << "the ceiling never goes negative";
    EXPECT_EQ(armor.Value(), 0);
    health.AddArmor(20);
    EXPECT_EQ(armor.MaxValue, 20);
    EXPECT_EQ(armor.Value(), 20);
}

TEST(HealthTest, DamageSourceIsAWeakReference) {
    TestWorld world;
    Health& health = MakeHealth(world, 100);
    GameObject& shooter = world.Create("shooter");
    // Written by the handler during the call itself, so it can be checked without letting a frame
    // pass.
    GameObject* raised = nullptr;
    health.OnDamagedSource.Add([&](GameObject* source) { raised = source; });
    health.SetDamageSource(&shooter, Vector3(1, 2, 3));
    EXPECT_EQ(raised, &shooter);
    EXPECT_EQ(health.DamageSource.get(), &shooter);
    // No frame passes before the check: the stored reference must read as empty as soon as the
    // shooter is destroyed.
    Object::Destroy(shooter);
    EXPECT_FALSE(health.DamageSource);
}
