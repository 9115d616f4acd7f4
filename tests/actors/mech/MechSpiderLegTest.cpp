/*
 * Drives the legs of a walking machine over flat ground and checks when each foot plants, steps
 * and stomps. SetUp places the body 1.5 m up, AddLeg hangs a three-bone IK leg from it, and the
 * tests then move the body by hand while the world runs frames. Each leg reports its stomps
 * through onStomp into stompTimes and stepOrder, which the tests share and clear once the first
 * settling stomp is past. Timing is therefore measured in simulated frames, not real time.
 */
#include "actors/mech/MechSpiderLeg.h"
#include "actors/mech/MechSpider.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ik/ChainIK.h"
#include "health/Health.h"
#include "tests/support/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace engine;
using engine::testing::PhysicsTest;
using engine::testing::VectorNear;

constexpr int kVictimLayer = 9;

// A body 1.5 m over flat ground with legs of three bones hanging from it, each foot
// reaching the ground beside the body.
class MechLegTest : public PhysicsTest {
protected:
    MechSpider* spider = nullptr;
    std::vector<MechSpiderLeg*> legs;
    std::vector<float> stompTimes;
    std::vector<int> stepOrder;

    void SetUp() override {
        Ground();
        GameObject& root = Object("Spider", Vector3(0, 1.5f, 0));
        spider = &root.AddComponent<MechSpider>();
        spider->raycastHeight = 2;
        spider->raycastDistance = 1;
        // The ground rays see layer 0 alone, so a victim on layer 9 cannot be taken for ground and
        // lift the foot.
        spider->raycastLayers = 1 << 0;
    }

    MechSpiderLeg& AddLeg(float side, bool predict = true) {
        Transform& body = spider->transform();
        GameObject& leg = world.Create("Leg", &body);
        // The leg stays inactive until its bones, spider and masks are set. Components enable when
        // it is switched on at the end, and they then find all their references filled.
        leg.SetActive(false);
        leg.transform().SetPosition(body.position() + Vector3(side * 0.3f, 0, 0));
        GameObject& knee = world.Create("Knee", &leg.transform());
        knee.transform().SetPosition(body.position() + Vector3(side * 0.9f, 0.3f, 0));
        GameObject& end = world.Create("Foot", &knee.transform());
        // The foot is placed in world space, while hip and knee are placed relative to the body.
        // The body must therefore be at x = 0 here, or the leg starts out with a different
        // stretch.
        end.transform().SetPosition(Vector3(side * 1.2f, 0.15f, 0));
        auto& chain = leg.AddComponent<ChainIK>();
        chain.SetBones({&leg.transform(), &knee.transform(), &end.transform()});
        auto& mechLeg = leg.AddComponent<MechSpiderLeg>();
        mechLeg.mechSpider = Ref<MechSpider>(spider);
        mechLeg._stepDamage = 10;
        // The stomp's mask holds the victim layer alone, so the ground under the foot is not among
        // the things it can hurt.
        mechLeg._hitLayers = 1 << kVictimLayer;
        if (!predict) mechLeg.velocityPrediction = 0;
        // Taken before the push_back below, so it equals the leg's place in legs: the first leg
        // added writes 0 into stepOrder, the second 1. The callback captures it by value because
        // the local is gone by the time a stomp fires.
        const int index = static_cast<int>(legs.size());
        mechLeg.onStomp.Add([this, index](Vector3) {
            stompTimes.push_back(Time::time());
            stepOrder.push_back(index);
        });
        legs.push_back(&mechLeg);
        leg.SetActive(true);
        return mechLeg;
    }

    // Links both ways, because each leg has to know the other to wait for it.
    void Pair(MechSpiderLeg& a, MechSpiderLeg& b) {
        a.unSync = Ref<MechSpiderLeg>(&b);
        b.unSync = Ref<MechSpiderLeg>(&a);
    }

    // Moves the body along x at `speed` for `seconds`.
    void Walk(float speed, float seconds) {
        // The body moves before each frame runs, so the legs see the new position in that same
        // frame. At 2 m/s and 60 frames a second each move is about 3.3 cm.
        const float dt = engine::testing::TestWorld::kFrame;
        for (float t = 0; t < seconds; t += dt) {
            Transform& body = spider->transform();
            body.SetPosition(body.position() + Vector3(speed * dt, 0, 0));
            world.Frames(1);
        }
    }
};

TEST_F(MechLegTest, SettlesWithAStompThatHurtsWhatStandsUnderTheFoot) {
    GameObject& victim = Object("Victim", Vector3(1.2f, 0.1f, 0));
    victim.SetLayer(kVictimLayer);
    victim.AddComponent<BoxCollider>().SetSize(Vector3(0.2f, 0.2f, 0.2f));
    auto& health = victim.AddComponent<Korvane::Health>();
    health.TotalHP = health.HP = 100;

    // Read before AddLeg, which ends by activating the leg, so the delay is counted from the
    // moment the leg is enabled.
    float enabledAt = Time::time();
    MechSpiderLeg& leg = AddLeg(1);
    // The stomp is due 0.3 s after enabling. The checks sit on both sides of it, at 0.25 s and at
    // 0.35 s.
    world.Seconds(0.25f);
    EXPECT_TRUE(stompTimes.empty());
    EXPECT_EQ(health.HP, 100);
    world.Seconds(0.1f);
    ASSERT_EQ(stompTimes.size(), 1u);
    EXPECT_NEAR(stompTimes[0] - enabledAt, 0.3f, 0.02f);
    EXPECT_LT(health.HP, 100);
    EXPECT_TRUE(VectorNear(leg.position(), Vector3(1.2f, 0.15f, 0), 0.02f));
    // Standing again half the minimum delay after the stomp.
    world.Seconds(0.12f);
    EXPECT_FALSE(leg.IsStepping());
}

TEST_F(MechLegTest, FootStaysPlantedUntilTheBodyHasCarriedTheRestPositionFarEnough) {
    // The step distance is maxOffset times a jitter drawn from 0.9 to 1.2: a shift below
    // 0.9 never steps, one above 1.2 always does.
    struct Case {
        float shift;
        bool steps;
    };
    for (Case c : {Case{0.5f, false}, Case{0.85f, false}, Case{1.25f, true}}) {
        SCOPED_TRACE(c.shift);
        // With prediction off the foot lands at its rest position and not ahead of it, so the
        // landing can be compared with planted plus the plain shift.
        MechSpiderLeg& leg = AddLeg(1, false);
        world.Seconds(0.6f);
        const Vector3 planted = leg.position();
        // Drops the settling stomp, leaving those caused by the shift to be counted.
        stompTimes.clear();
        Transform& body = spider->transform();
        body.SetPosition(body.position() + Vector3(c.shift, 0, 0));
        world.Seconds(1.0f);
        if (c.steps) {
            ASSERT_EQ(stompTimes.size(), 1u);
            EXPECT_TRUE(VectorNear(leg.position(), planted + Vector3(c.shift, 0, 0), 0.02f));
        } else {
            EXPECT_TRUE(stompTimes.empty());
            EXPECT_TRUE(VectorNear(leg.position(), planted, 1e-3f));
        }
        // The old leg remains a child of the body, so it is switched off before the next case.
        // Otherwise it would step along and add its own stomps to the shared lists.
        leg.gameObject().SetActive(false);
        legs.clear();
        body.SetPosition(Vector3(0, 1.5f, 0));
    }
}

TEST_F(MechLegTest, PairedLegsStepInTurnAndNeverTogether) {
    MechSpiderLeg& left = AddLeg(-1);
    MechSpiderLeg& right = AddLeg(1);
    Pair(left, right);
    world.Seconds(0.6f);
    stepOrder.clear();
    const float dt = engine::testing::TestWorld::kFrame;
    int both = 0;
    for (float t = 0; t < 4; t += dt) {
        // Walking for one frame's length runs the loop once, so both legs can be inspected after
        // every frame. Over 4 s at 2 m/s the body covers about 8 m.
        Walk(2, dt);
        // A leg counts as in the air while its stepProgress is below 1, so a frame in which one
        // leg has just completed its step is not an overlap.
        both += left.IsStepping() && right.IsStepping() && left.stepProgress < 1 && right.stepProgress < 1;
    }
    EXPECT_EQ(both, 0);
    // Guards the loop below, which would pass without comparing anything if fewer than two steps
    // had been taken.
    ASSERT_GE(stepOrder.size(), 6u);
    for (size_t i = 1; i < stepOrder.size(); ++i)
        EXPECT_NE(stepOrder[i], stepOrder[i - 1]) << "step " << i;
    // The feet kept up with the body.
    EXPECT_LT(std::abs(right.position().x - (spider->transform().position().x + 1.2f)), 1.5f);
}

TEST_F(MechLegTest, AFootIsAlignedOnlyOnceGroundHasBeenFound) {
    MechSpiderLeg& leg = *[&] {
        GameObject& root = spider->gameObject();
        (void)root;
        return &AddLeg(1);
    }();
    // Switched off and on again around the assignment, so that the leg is enabled anew with its
    // foot already set.
    leg.gameObject().SetActive(false);
    Transform* end = leg.ik->points().back().transform.get();
    leg.foot = Ref<Transform>(end);
    leg.gameObject().SetActive(true);
    for (int frame = 0; frame < 60; ++frame) {
        world.Frames(1);
        Quaternion r = end->rotation();
        // Checked from the very first frame, since aligning to a ground normal that has not been
        // found yet could give a NaN rotation. ASSERT stops at the first bad frame, as later ones
        // would mostly repeat it.
        ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.w))
            << "frame " << frame;
    }
    EXPECT_TRUE(VectorNear(end->rotation() * leg.footUpAxis, Vector3::up, 0.05f));
}

} // namespace
