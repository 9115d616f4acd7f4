#include "tests/engine/anim/AnimTestRig.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::Rig;
using engine::testing::TestWorld;

namespace {

// Takes the animator's motion and keeps it (the character moves its own body).
class MotionTaker : public Component {
public:
    Vector3 travelled;
    float turned = 0;
    int calls = 0;
    void OnAnimatorMove() override {
        Animator* animator = GetComponent<Animator>();
        travelled += animator->deltaPosition();
        float angle;
        Vector3 axis;
        animator->deltaRotation().ToAngleAxis(angle, axis);
        turned += axis.y < 0 ? -angle : (angle > 180 ? angle - 360 : angle);
        ++calls;
    }
};

// One metre forward per second (1 s loop), also turning 90 degrees per loop, and bobbing.
ClipPtr Walk() {
    auto clip = AnimationClip::Create("WalkForward");
    clip->AddPositionKey("Hips", 0, Vector3(0, 1, 0));
    clip->AddPositionKey("Hips", 0.5f, Vector3(0, 0.9f, 0.5f));
    clip->AddPositionKey("Hips", 1, Vector3(0, 1, 1));
    clip->AddRotationKey("Hips", 0, Vector3(0, 0, 0));
    clip->AddRotationKey("Hips", 1, Vector3(0, 90, 0));
    clip->SetLooping(true);
    return clip;
}

} // namespace

TEST(RootMotionTest, MovesTheRootOnlyWhenNoComponentTakesIt) {
    struct Case {
        bool apply;
        bool taker;
    };
    for (Case c : {Case{true, false}, Case{true, true}, Case{false, false}}) {
        TestWorld world;
        Rig rig = Rig::Make(world);
        MotionTaker* taker = c.taker ? &rig.body.AddComponent<MotionTaker>() : nullptr;
        rig.animator.SetApplyRootMotion(c.apply);
        auto clip = Walk();
        // Straight travel only for this table; the turn is covered below.
        clip->Track("Hips").rotation.clear();
        rig.player.Play(clip);
        world.Seconds(2.5f);
        Vector3 body = rig.body.transform().position();
        std::string label = std::string(c.apply ? "apply" : "off") + (c.taker ? " taken" : "");
        if (c.apply && !c.taker) {
            EXPECT_NEAR(body.z, 2.5f, 1e-3f) << label;
            EXPECT_NEAR(rig.hips.localPosition().z, 0, 1e-5f) << label; // in place
        } else {
            EXPECT_NEAR(body.z, 0, 1e-6f) << label;
        }
        if (taker) {
            EXPECT_NEAR(taker->travelled.z, 2.5f, 1e-3f) << label;
            EXPECT_GT(taker->calls, 100) << label;
        }
        if (!c.apply) {
            EXPECT_NEAR(rig.hips.localPosition().z, 0.5f, 1e-3f) << label; // as keyed
        }
        EXPECT_NEAR(rig.hips.localPosition().y, 0.9f, 1e-3f) << label; // the bob stays in the pose
    }
}

TEST(RootMotionTest, TurnsWithTheRootAndSumsWholeLoops) {
    TestWorld world;
    Rig rig = Rig::Make(world);
    MotionTaker& taker = rig.body.AddComponent<MotionTaker>();
    rig.animator.SetApplyRootMotion(true);
    rig.player.Play(Walk());
    world.Seconds(1.5f);
    EXPECT_NEAR(taker.turned, 135, 0.05f);
    // In place: the hips keep their starting heading.
    EXPECT_NEAR(Quaternion::Angle(rig.hips.localRotation(), Quaternion::identity), 0, 0.05f);
    // A single step of 2.25 loops reports all of it.
    taker.travelled = Vector3::zero;
    rig.player.SetEvaluateByFrame(false);
    rig.player.Evaluate(2.25f);
    EXPECT_NEAR(taker.travelled.Magnitude(), 2.25f, 0.02f);
}
