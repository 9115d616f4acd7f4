/*
 * Checks that animations step less often the farther they are from the camera, for a throttle that
 * drives an Animator and for one that drives an AnimationPlayer. The manager turns the distance of
 * each registered throttle into a Rate, the seconds between steps. The throttle gathers frame time
 * until it reaches that rate, plays it as one step and keeps the animated component off in
 * between. The parameterised tests read the clip time of a box in front of a camera; the last two
 * check the manager's formula, its refresh interval and its registration.
 */
#include "foundation/render/AnimatorCulling.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/AnimationState.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "foundation/time/GlobalFreezer.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace Korvane {
namespace {

// Frames of 1/32 s and a near interval of 4 frames: both exact in binary.
constexpr float kDt = 1.0f / 32.0f;
constexpr float kNear = 0.125f;
constexpr float kFar = 0.5f;

enum class Kind { Animator, Mixer };

// Lets a test raise both events by hand, to drive a throttle's CounterActivate.
class SignalSource final : public Component, public IActivatableDeactivatable {
public:
    void Activate() override { _onActivate.Invoke(); }
    void Deactivate() override { _onDeactivate.Invoke(); }
    Event<>& OnActivate() override { return _onActivate; }
    Event<>& OnDeactivate() override { return _onDeactivate; }

private:
    Event<> _onActivate;
    Event<> _onDeactivate;
};

// A camera at the origin looking along +Z with the manager on it, and an animated box.
class ThrottleTest : public ::testing::TestWithParam<Kind> {
protected:
    ThrottleTest() {
        GameObject& cameraObject = world.Create("Camera");
        cameraObject.SetTag(Camera::kMainCameraTag);
        cameraObject.AddComponent<Camera>();
        manager = &cameraObject.AddComponent<AnimatorCullingManager>();
        // Each setting pairs a distance with a frame time: up to 10 units a step is due every
        // 0.125 s, and well beyond 50 units every 0.5 s.
        manager->_settingClose = {10, kNear};
        manager->_settingFar = {50, kFar};
        clip = AnimationClip::Create("Walk");
        clip->AddPositionKey("", 0, Vector3(0, 0, 0));
        // The clip lasts 100 s, far longer than the few seconds a test runs, so its end cannot
        // disturb the measured times.
        clip->AddPositionKey("", 100, Vector3(0, 0, 100));
    }

    // Builds the animated cube with the requested kind of throttle. It also points player and
    // state at the new body, so a second call in the same test would redirect both. The throttle's
    // fields are set after it is added, and no frame may run before that is done.
    AbstractAnimatorCulling& Body(const Vector3& position, Kind kind) {
        GameObject& body = CreatePrimitive(PrimitiveType::Cube, "Body");
        body.transform().SetPosition(position);
        player = &body.AddComponent<AnimationPlayer>();
        state = &player->Play(clip);
        AbstractAnimatorCulling* culling;
        if (kind == Kind::Animator) {
            auto& c = body.AddComponent<AnimatorCulling>();
            c._currentAnimator = body.GetComponent<Animator>();
            culling = &c;
        } else {
            auto& c = body.AddComponent<AnimatorCullingMixer>();
            c._currentAnimator = player;
            culling = &c;
        }
        culling->_refRenderer = body.GetComponent<MeshRenderer>();
        return *culling;
    }

    // Is the animated component on at the moment (between frames it must be off)?
    bool AnimatedEnabled(Kind kind) const {
        // The two kinds switch different components: the animator that belongs to the player, or
        // the player itself.
        return kind == Kind::Animator ? player->animator()->enabled() : player->enabled();
    }

    engine::testing::TestWorld world;
    AnimatorCullingManager* manager = nullptr;
    ClipPtr clip;
    AnimationPlayer* player = nullptr;
    AnimationState* state = nullptr;
};

TEST_P(ThrottleTest, StepsOncePerRateAndNotWhileFrozen) {
    Kind kind = GetParam();
    AbstractAnimatorCulling& culling = Body(Vector3(0, 0, 5), kind);
    // Nothing is visible before the first frame has drawn. (The engine's animator is
    // still on in that frame and plays it normally.)
    world.Frames(1, kDt);
    EXPECT_FLOAT_EQ(culling.Rate, kNear);

    std::vector<int> stepFrames;
    // Read after the first frame, so whatever that frame played is left out of the step count.
    float last = state->time();
    for (int frame = 1; frame <= 12; ++frame) {
        world.Frames(1, kDt);
        EXPECT_FALSE(AnimatedEnabled(kind)) << "frame " << frame;
        if (state->time() != last) {
            stepFrames.push_back(frame);
            EXPECT_FLOAT_EQ(state->time() - last, kNear) << "one step covers the gathered time";
            last = state->time();
        }
    }
    // Four frames of 1/32 s gather 0.125 s, so a step falls on each fourth frame. The exact binary
    // values keep rounding from shifting a step by a frame.
    EXPECT_EQ(stepFrames, (std::vector<int>{4, 8, 12}));
    EXPECT_FLOAT_EQ(culling.distance(), 5.0f);
    if (kind == Kind::Animator) {
        // The animator has to cover 0.125 s within a single frame of 0.03125 s, hence a speed of
        // 4.
        EXPECT_FLOAT_EQ(player->animator()->speed(), kNear / kDt);
    }

    // Frozen frames neither step nor gather time.
    world.Frames(2, kDt);
    GlobalFreezer::FreezeShortcutS();
    world.Frames(10, kDt);
    EXPECT_FLOAT_EQ(state->time(), last);
    GlobalFreezer::UnfreezeS();
    // This is the third gathered frame, 3/32 s with the two from before the freeze, and still
    // short of 4/32 s. The next one completes the step.
    world.Frames(1, kDt);
    EXPECT_FLOAT_EQ(state->time(), last);
    world.Frames(1, kDt);
    EXPECT_FLOAT_EQ(state->time(), last + kNear) << "the two frames before the freeze still count";
}

TEST_P(ThrottleTest, OffScreenBodyNeitherStepsNorMeasures) {
    Kind kind = GetParam();
    AbstractAnimatorCulling& culling = Body(Vector3(0, 0, 5), kind);
    // The distance is measured only while the body is drawn, so it needs a drawn frame behind it
    // before it can read 5.
    world.Frames(2, kDt);
    ASSERT_FLOAT_EQ(culling.distance(), 5.0f);
    culling.transform().SetPosition(Vector3(0, 0, -30)); // behind the camera
    world.Frames(1, kDt);                                // the frame that notices it is no longer drawn
    float time = state->time();
    // Long enough for 24 steps at the near rate, or six at the far one, if the body were still
    // stepping.
    world.Seconds(3, kDt);
    EXPECT_EQ(state->time(), time);
    // The old value stands although the body is now 30 units away.
    EXPECT_FLOAT_EQ(culling.distance(), 5.0f);
    EXPECT_FALSE(AnimatedEnabled(kind));
}

TEST_P(ThrottleTest, ZeroRateKeepsTheAnimatedComponentOff) {
    Kind kind = GetParam();
    AbstractAnimatorCulling& culling = Body(Vector3(0, 0, 5), kind);
    // Set before the first frame, so the first rate handed out is already 0. That means no steps
    // at all, not a step on each frame.
    manager->_settingClose.frameTime = 0;
    world.Frames(1, kDt);
    float time = state->time();
    world.Seconds(2, kDt);
    EXPECT_EQ(culling.Rate, 0.0f);
    EXPECT_EQ(state->time(), time);
    EXPECT_FALSE(AnimatedEnabled(kind));
}

TEST_P(ThrottleTest, CounterActivationSwitchesTheThrottleOffAndOn) {
    Kind kind = GetParam();
    AbstractAnimatorCulling& culling = Body(Vector3(0, 0, 5), kind);
    SignalSource& source = world.Create("Source").AddComponent<SignalSource>();
    culling.CounterActivate = &source;
    world.Frames(1, kDt);
    EXPECT_EQ(manager->registeredCount(), 1);

    // The sense is reversed: activating the source disables the throttle and takes it off the
    // manager's list, and deactivating the source brings it back.
    source.Activate();
    EXPECT_FALSE(culling.enabled());
    EXPECT_EQ(manager->registeredCount(), 0);
    source.Deactivate();
    EXPECT_TRUE(culling.enabled());
    EXPECT_EQ(manager->registeredCount(), 1);

    // The source outlives the throttle, so the throttle must remove its handlers, or a later event
    // would call into a destroyed component.
    Object::Destroy(culling);
    world.Frames(1, kDt);
    EXPECT_TRUE(source.OnActivate().Empty());
    EXPECT_TRUE(source.OnDeactivate().Empty());
}

// Runs each ThrottleTest once per kind, and the lambda gives the runs readable names in place of
// an index.
INSTANTIATE_TEST_SUITE_P(BothKinds, ThrottleTest, ::testing::Values(Kind::Animator, Kind::Mixer),
                         [](const auto& info) {
                             return info.param == Kind::Animator ? "Animator" : "Mixer";
                         });

TEST(AnimatorCullingManagerTest, RateFromDistance) {
    engine::testing::TestWorld world;
    auto& manager = world.Create("Manager").AddComponent<AnimatorCullingManager>();
    manager._settingClose = {10, 1.0f / 30};
    manager._settingFar = {50, 1.0f / 5};
    // At 30 the share is (30 - 10) / 50 = 0.4, which gives 0.0333 + 0.4 * 0.1667 = 0.1. At 50 it
    // is 0.8, giving about 0.167, so the rate has not yet reached the 0.2 that applies at 60.
    struct Case {
        float distance;
        float rate;
    } cases[] = {
        {5, 1.0f / 30},
        {10, 1.0f / 30},
        // divided by the far distance, not the band's width
        {30, 1.0f / 30 + (20.0f / 50) * (1.0f / 5 - 1.0f / 30)},
        {50, 1.0f / 30 + (40.0f / 50) * (1.0f / 5 - 1.0f / 30)},
        {60, 1.0f / 5},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(manager.RateFor(c.distance), c.rate) << c.distance;
}

TEST(AnimatorCullingManagerTest, RatesOncePerSecondAndSixtyWhenDisabled) {
    engine::testing::TestWorld world;
    auto& manager = world.Create("Manager").AddComponent<AnimatorCullingManager>();
    manager._settingClose = {10, 0.1f};
    manager._settingFar = {50, 0.5f};
    auto& a = world.Create("A").AddComponent<AnimatorCulling>();
    auto& b = world.Create("B").AddComponent<AnimatorCulling>();
    world.Frames(1, kDt);
    EXPECT_EQ(manager.registeredCount(), 2);
    EXPECT_EQ(AnimatorCullingManager::Instance(), &manager);

    // Off screen, so the distances come from here only; the rates follow within a second.
    a.SetDistance(60);
    b.SetDistance(5);
    // A second is 32 of these frames. After 31 the new distance must not have reached the rate
    // yet, and two frames later it must have.
    world.Frames(31, kDt);
    EXPECT_NE(a.Rate, 0.5f);
    world.Frames(2, kDt);
    EXPECT_FLOAT_EQ(a.Rate, 0.5f);
    EXPECT_FLOAT_EQ(b.Rate, 0.1f);

    b.SetEnabled(false);
    EXPECT_EQ(manager.registeredCount(), 1);
    manager.SetEnabled(false);
    // Without the manager no distance is rated any more, so the throttle that is still registered
    // leaves its slow 0.5 s for 1/60 s.
    EXPECT_FLOAT_EQ(a.Rate, 1.0f / 60);
    EXPECT_FLOAT_EQ(b.Rate, 0.1f) << "an unregistered throttle keeps its rate";
}

} // namespace
} // namespace Korvane
