/*
 * Runs a player on the shared rig and checks what comes out: state and layer weights, times, the
 * pitch of bones, curve values, raised events and resumed awaits. Time moves only when the world
 * runs frames or a test calls Evaluate, so expected values are worked out from the number of 1/60
 * s steps. Where clips hold constant poses, a bone's pitch shows the blend directly. Tests that
 * loop over a case table with a fresh world per case do so because weights and times would carry
 * over from one case to the next.
 */
#include "engine/anim/AnimatedFloat.h"
#include "engine/anim/MixerState.h"
#include "engine/anim/Transitions.h"
#include "engine/async/Task.h"
#include "tests/engine/anim/AnimTestRig.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::PitchOf;
using engine::testing::Pose;
using engine::testing::Rig;
using engine::testing::TestWorld;

namespace {

constexpr float kFrame = TestWorld::kFrame;

// The world is declared before the rig because members are initialised in declaration order and
// Make() needs it. Both clips take Pose()'s defaults, so they loop and last one second, and they
// turn the same bone in opposite directions.
class AnimationPlayerTest : public ::testing::Test {
protected:
    TestWorld world;
    Rig rig = Rig::Make(world);
    ClipPtr up = Pose("Up", 60, {"Spine"});
    ClipPtr down = Pose("Down", -60, {"Spine"});
};

// The coroutine keeps references, not copies, so the counter must still exist when the wait ends.
// The count rises as soon as the state lets its waiter go, for whatever reason that happens.
Task<> AwaitState(AnimationState& state, int& resumed) {
    co_await state;
    ++resumed;
}

} // namespace

TEST_F(AnimationPlayerTest, CrossFadeMovesWeightsAlongTheFade) {
    AnimationState& first = rig.player.Play(up);
    world.Frames(1);
    AnimationState& second = rig.player.Play(down, 0.3f);
    for (int frame = 1; frame <= 18; ++frame) {
        world.Frames(1);
        // A 0.3 s fade spans 18 frames. At frame 9 this is 9 / 60 / 0.3 = 0.5, which puts the
        // spine at 60 - 60 = 0 degrees.
        float expected = frame * kFrame / 0.3f;
        ASSERT_NEAR(second.weight(), expected, 1e-4f) << "frame " << frame;
        ASSERT_NEAR(first.weight(), 1 - expected, 1e-4f) << "frame " << frame;
        // The spine turns from +60 to -60 degrees with the weights.
        ASSERT_NEAR(PitchOf(rig.spine), 60 - 120 * expected, 0.05f) << "frame " << frame;
    }
    // One frame beyond the fade the weights must be exactly 1 and 0, not just near, and the
    // outgoing state must have stopped.
    world.Frames(1);
    EXPECT_EQ(second.weight(), 1);
    EXPECT_EQ(first.weight(), 0);
    EXPECT_FALSE(first.isPlaying());
}

TEST_F(AnimationPlayerTest, FadingASilentLayerFadesTheLayerItself) {
    AnimationLayer& layer = rig.player.Layer(1);
    ASSERT_EQ(layer.weight(), 0);
    AnimationState& state = rig.player.Play(down, 0.3f, FadeMode::FixedSpeed, 1);
    // The layer starts at weight 0, so the state takes full weight at once and the layer's own
    // weight climbs instead. Fading both would multiply two ramps and make the pose lag behind the
    // fade.
    EXPECT_EQ(state.weight(), 1);
    for (int frame = 1; frame <= 18; ++frame) {
        world.Frames(1);
        ASSERT_NEAR(layer.weight(), frame * kFrame / 0.3f, 1e-4f) << "frame " << frame;
    }
    // Layer 1 over a rest pose: the spine goes from rest (0) to -60.
    EXPECT_NEAR(PitchOf(rig.spine), -60, 0.05f);
    layer.StartFade(0, 0.2f);
    // Six frames are 0.1 s, half of the 0.2 s fade from 1 to 0.
    world.Frames(6);
    EXPECT_NEAR(layer.weight(), 0.5f, 1e-4f);
}

TEST_F(AnimationPlayerTest, FadeModesTimeAFadeFromAPartialWeight) {
    struct Case {
        FadeMode mode;
        int framesToFull; // 1/60 s frames
    };
    // Both cases fade `down` from weight 0.5 with a 0.3 s setting. FixedSpeed treats 0.3 s as the
    // time for the full range, so the remaining half takes 0.15 s or 9 frames; FixedDuration
    // spends the whole 0.3 s, 18 frames, on it.
    for (Case c : {Case{FadeMode::FixedSpeed, 9}, Case{FadeMode::FixedDuration, 18}}) {
        TestWorld local;
        Rig r = Rig::Make(local);
        r.player.Play(up);
        local.Frames(1);
        AnimationState& state = r.player.Play(down, 0.3f);
        local.Frames(9); // half way in
        // No frame runs between this call and the next Play, so both states still stand at 0.5
        // when the measured fade begins.
        r.player.Play(up, 0.3f);
        AnimationState& back = *r.player.FindState(up);
        ASSERT_NEAR(back.weight(), 0.5f, 1e-4f);
        r.player.Play(down, 0.3f, c.mode);
        // Stopping one frame short catches a fade that ends too early; the next frame catches one
        // that ends too late.
        local.Frames(c.framesToFull - 1);
        EXPECT_LT(state.weight(), 1) << static_cast<int>(c.mode);
        local.Frames(1);
        EXPECT_NEAR(state.weight(), 1, 1e-4f) << static_cast<int>(c.mode);
    }
}

TEST_F(AnimationPlayerTest, LinearMixerHalfwayWeighsBothClipsOneHalf) {
    LinearMixerTransition transition;
    transition.children = {{up, 0}, {down, 1}};
    auto mixer = transition.CreateState();
    rig.player.Play(mixer);
    struct Case {
        float parameter, upWeight;
    };
    // The clips sit at 0 and 1, so 0.25 gives `up` a weight of 0.75 and a pitch of 45 - 15 = 30
    // degrees. Parameters beyond the ends, -1 and 2, clamp to the nearest clip.
    for (Case c : {Case{0.5f, 0.5f}, Case{0.25f, 0.75f}, Case{-1, 1}, Case{2, 0}}) {
        mixer->SetParameter(c.parameter);
        world.Frames(1);
        EXPECT_NEAR(mixer->childWeight(0), c.upWeight, 1e-5f) << c.parameter;
        EXPECT_NEAR(mixer->childWeight(1), 1 - c.upWeight, 1e-5f) << c.parameter;
        EXPECT_NEAR(PitchOf(rig.spine), 60 * c.upWeight - 60 * (1 - c.upWeight), 0.05f) << c.parameter;
    }
}

TEST_F(AnimationPlayerTest, MixerChildrenKeepStepAndTheMixerLengthFollowsTheWeights) {
    ClipPtr walk = Pose("Walk", 10, {"Spine"}, 1.0f);
    ClipPtr run = Pose("Run", 20, {"Spine"}, 0.5f);
    auto mixer = std::make_shared<LinearMixerState>();
    mixer->Add(walk, 0);
    mixer->Add(run, 1);
    mixer->SetParameter(0.5f);
    rig.player.Play(mixer);
    // Half of 1 s plus half of 0.5 s is 0.75 s. The mixer's normalized time advances against this
    // blended length, not against either child's.
    EXPECT_NEAR(mixer->length(), 0.75f, 1e-5f);
    world.Frames(9); // 0.15 s = 0.2 rounds
    EXPECT_NEAR(mixer->normalizedTime(), 0.2f, 1e-4f);
}

TEST_F(AnimationPlayerTest, TwoDimensionalMixerAtAClipsPointWeighsItOne) {
    MixerTransition2D transition;
    Vector2 points[] = {{0, 0}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    // Clips A to E hold 0, 10, 20, 30 and 40 degrees, so the spine's pitch tells which child is in
    // charge.
    for (int i = 0; i < 5; ++i)
        transition.children.push_back(
            {Pose(std::string(1, static_cast<char>('A' + i)), 10.0f * i, {"Spine"}), points[i]});
    auto mixer = transition.CreateState();
    rig.player.Play(mixer);
    for (int i = 0; i < 5; ++i) {
        mixer->SetParameter(points[i]);
        world.Frames(1);
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(mixer->childWeight(j), i == j ? 1.0f : 0.0f, 1e-6f) << i << " " << j;
        EXPECT_NEAR(PitchOf(rig.spine), 10.0f * i, 0.05f);
    }
    // Half way to the right: centre and right share it, the weights sum to one.
    mixer->SetParameter(Vector2(0.5f, 0));
    float sum = 0;
    for (int j = 0; j < 5; ++j)
        sum += mixer->childWeight(j);
    EXPECT_NEAR(sum, 1, 1e-5f);
    EXPECT_NEAR(mixer->childWeight(0), mixer->childWeight(3), 1e-5f);
    // Children 1 and 2 lie at (0, 1) and (0, -1), mirrored about the line to the parameter, so
    // neither may get more than the other.
    EXPECT_NEAR(mixer->childWeight(1), mixer->childWeight(2), 1e-5f);
}

TEST_F(AnimationPlayerTest, EndCallbackRunsOncePerLoopOrOnceAtTheEnd) {
    struct Case {
        bool loop;
        float seconds;
        int ends;
    };
    // The clip lasts 0.5 s: 1.6 s holds three whole loops, 0.45 s holds none, and without looping
    // the end comes once however long the wait.
    for (Case c : {Case{true, 1.6f, 3}, Case{true, 0.45f, 0}, Case{false, 2.0f, 1}, Case{false, 0.45f, 0}}) {
        TestWorld local;
        Rig r = Rig::Make(local);
        ClipPtr clip = Pose("Half", 30, {"Spine"}, 0.5f, c.loop);
        int ends = 0;
        r.player.Play(clip).SetOnEnd([&] { ++ends; });
        local.Seconds(c.seconds);
        EXPECT_EQ(ends, c.ends) << "loop " << c.loop << " for " << c.seconds << " s";
    }
}

TEST_F(AnimationPlayerTest, AnAwaitedStateFinishesWhenReplacedStoppedOrEnded) {
    ClipPtr once = Pose("Once", 10, {"Spine"}, 0.5f, false);
    int replaced = 0, stopped = 0, ended = 0, looping = 0;

    AwaitState(rig.player.Play(up), replaced).Forget();
    world.Frames(3);
    EXPECT_EQ(replaced, 0); // a looping state runs on
    rig.player.Play(down, 0.3f);
    EXPECT_EQ(replaced, 1); // at once, not at the end of the fade

    // `down` is still playing, so this waits on a looping state that stays on layer 0 for the rest
    // of the test. The plays on layers 1 and 2 must not release it, as a replacement counts only
    // within its own layer.
    AwaitState(rig.player.Play(down), looping).Forget();
    AwaitState(rig.player.Play(once, 0, FadeMode::FixedSpeed, 1), ended).Forget();
    // The two waits straddle the clip's 0.5 s end: 0.4 s is too short, 0.6 s is past it.
    world.Seconds(0.4f);
    EXPECT_EQ(ended, 0);
    world.Seconds(0.2f);
    EXPECT_EQ(ended, 1);

    AwaitState(rig.player.Play(once, 0, FadeMode::FixedSpeed, 2), stopped).Forget();
    rig.player.Layer(2).Stop();
    // Stopping the layer resumes the waiter inside the call; no frame runs in between.
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(looping, 0);
    Object::Destroy(rig.player);
    world.Frames(1);
    EXPECT_EQ(looping, 1); // nobody waits on a player that is gone
}

TEST_F(AnimationPlayerTest, ReplayingContinuesAStillPlayingStateAndRestartsAFadedOne) {
    ClipPtr once = Pose("Once", 10, {"Spine"}, 1.0f, false);
    AnimationState& state = rig.player.Play(once);
    world.Frames(30);
    // The state is still playing after 30 frames, so a second Play leaves its time at 0.5 s
    // instead of jumping back.
    rig.player.Play(once, 0.3f);
    EXPECT_NEAR(state.time(), 0.5f, 1e-4f);
    rig.player.Play(up, 0.3f);
    // These 0.5 s outlast the 0.3 s fade, so the state has reached weight 0 and the next Play
    // starts it from 0. The same reference is read again, so the player must reuse its state for a
    // clip.
    world.Frames(30); // faded out
    rig.player.Play(once, 0.3f);
    EXPECT_EQ(state.time(), 0);
}

TEST_F(AnimationPlayerTest, AnimatedFloatFollowsTheWeightedCurves) {
    // A constant curve makes the outgoing share independent of that clip's time, so the expected
    // value needs only the second state's time.
    up->Curve("FootFall") = AnimationCurve::Constant(0, 1, 1.0f);
    down->Curve("FootFall") = AnimationCurve::Linear(0, 0, 1, 0.5f);
    AnimatedFloat footFall(rig.player, "FootFall");
    AnimatedFloat missing(rig.player, "Nothing");
    rig.player.Play(up);
    world.Frames(1);
    EXPECT_FLOAT_EQ(footFall.Value(), 1);
    AnimationState& second = rig.player.Play(down, 0.3f);
    for (int frame = 1; frame <= 20; ++frame) {
        world.Frames(1);
        float w = second.weight();
        // At frame 9, with w = 0.5 and a time of 0.15 s, this is 0.5 + 0.5 * 0.075 = 0.5375.
        float expected = (1 - w) * 1.0f + w * 0.5f * second.time();
        ASSERT_NEAR(footFall.Value(), expected, 1e-4f) << "frame " << frame;
    }
    EXPECT_EQ(missing.Value(), 0);
    // A second layer adds its own share, scaled by the layer weight.
    ClipPtr aim = Pose("Aim", 0, {"Head"});
    aim->Curve("FootFall") = AnimationCurve::Constant(0, 1, 0.25f);
    rig.player.Play(aim, 0, FadeMode::FixedSpeed, 1);
    // Set after Play, because playing on a silent layer raises the layer to full weight.
    rig.player.Layer(1).SetWeight(0.5f);
    world.Frames(1);
    // The fade is over, so layer 0 gives the `down` curve alone, 0.5 times its time; layer 1 adds
    // 0.5 * 0.25 = 0.125.
    EXPECT_NEAR(footFall.Value(), 0.5f * second.time() + 0.125f, 1e-4f);
    Object::Destroy(rig.player);
    // The reader outlives its player here and must yield 0 at once, before another frame runs.
    EXPECT_EQ(footFall.Value(), 0);
}

TEST_F(AnimationPlayerTest, LayerMaskKeepsLayerOneOffTheLegs) {
    ClipPtr walk = Pose("Walk", 30, {"Spine", "LeftLeg", "RightLeg"});
    ClipPtr wave = Pose("Wave", -45, {"Spine", "LeftLeg", "RightLeg"});
    // `wave` has keys for both legs too, so only the mask keeps them at the 30 degrees from layer
    // 0. The spine passes the mask, and at full layer weight it takes -45 outright.
    rig.player.Layer(1).SetMask(AvatarMask::Of({"Spine"}));
    rig.player.Play(walk);
    rig.player.Play(wave, 0, FadeMode::FixedSpeed, 1);
    world.Frames(2);
    EXPECT_NEAR(PitchOf(rig.leftLeg), 30, 0.01f);
    EXPECT_NEAR(PitchOf(rig.rightLeg), 30, 0.01f);
    EXPECT_NEAR(PitchOf(rig.spine), -45, 0.01f);
}

TEST(AvatarMaskTest, MatchesByPathSuffixWithDescendantsAndExclusions) {
    AvatarMask mask;
    // An entry covers its descendants unless the second argument is false. So excluding Head that
    // way leaves Head/Eye allowed through Hips/Spine, while including LeftLeg that way leaves its
    // Foot out.
    mask.Include("Hips/Spine").Exclude("Head", false).Include("LeftLeg", false);
    struct Case {
        const char* path;
        bool allowed;
    };
    for (Case c : {Case{"Root/Hips/Spine", true}, Case{"Root/Hips/Spine/Chest/Arm", true},
                   Case{"Root/Hips/Spine/Head", false}, Case{"Root/Hips/Spine/Head/Eye", true},
                   Case{"Root/Hips/LeftLeg", true}, Case{"Root/Hips/LeftLeg/Foot", false},
                   Case{"Root/Hips", false}, Case{"Root/Hips/MySpine", false}}) {
        EXPECT_EQ(mask.Allows(c.path), c.allowed) << c.path;
    }
}

TEST_F(AnimationPlayerTest, EvaluationByHandAtFrameStepsEqualsEvaluationByFrames) {
    Rig manual = Rig::Make(world, "Manual");
    // From here on the world's frames leave this player alone; it moves only through the Evaluate
    // call in the loop.
    manual.player.SetEvaluateByFrame(false);
    ClipPtr step = Pose("Step", 20, {"Spine", "LeftLeg"}, 0.7f);
    step->AddRotationKey("LeftLeg", 0.35f, Vector3(-40, 0, 0));
    step->AddEvent(0.2f, "Step", 1.5f);
    step->Curve("FootFall") = AnimationCurve::Linear(0, 0, 0.7f, 1);
    int byFrame = 0, byHand = 0;
    // The comparison adds 1 only when the argument arrived intact, so a raise with a wrong value
    // goes uncounted.
    rig.player.Events("Step").Add([&](float argument) { byFrame += argument == 1.5f; });
    manual.player.Events("Step").Add([&](float argument) { byHand += argument == 1.5f; });
    AnimatedFloat frameCurve(rig.player, "FootFall"), handCurve(manual.player, "FootFall");

    for (Rig* r : {&rig, &manual})
        r->player.Play(step);
    for (int frame = 0; frame < 150; ++frame) {
        if (frame == 40) {
            for (Rig* r : {&rig, &manual})
                r->player.Play(down, 0.3f);
        }
        if (frame == 80) {
            for (Rig* r : {&rig, &manual})
                r->player.Play(step, 0.25f, FadeMode::FixedDuration);
        }
        world.Frames(1);
        // Called after the world's frame, so both rigs have taken the same number of equal steps
        // when they are compared.
        manual.player.Evaluate(kFrame);
        ASSERT_TRUE(rig.spine.localRotation() == manual.spine.localRotation()) << "frame " << frame;
        ASSERT_TRUE(rig.leftLeg.localRotation() == manual.leftLeg.localRotation()) << "frame " << frame;
        ASSERT_FLOAT_EQ(frameCurve.Value(), handCurve.Value()) << "frame " << frame;
    }
    EXPECT_EQ(byFrame, byHand);
    // `step` passes its event at 0.2 s once before the switch at frame 40. It restarts at frame 80
    // and has 70 frames, about 1.17 s, left, which passes the event at 0.2 s and, one 0.7 s loop
    // later, at 0.9 s: three raises at least.
    EXPECT_GT(byFrame, 2);
}

TEST_F(AnimationPlayerTest, NamedEventsCarryTheirArgumentAndAMixerRaisesOnlyItsHeaviestChild) {
    ClipPtr walk = Pose("Walk", 10, {"Spine"}, 1.0f);
    ClipPtr run = Pose("Run", 20, {"Spine"}, 1.0f);
    walk->AddEvent(0.5f, "PlayStep", 0.25f);
    run->AddEvent(0.5f, "PlayStep", 1.0f);
    std::vector<float> steps;
    rig.player.Events("PlayStep").Add([&](float cooldown) { steps.push_back(cooldown); });
    auto mixer = std::make_shared<LinearMixerState>();
    mixer->Add(walk, 0);
    mixer->Add(run, 1);
    // `run` weighs 0.7 against 0.3 for `walk`, so its argument 1.0 is the one heard. In 2.2 s the
    // 1 s loop passes 0.5 s twice, hence two entries and no 0.25 among them.
    mixer->SetParameter(0.7f);
    rig.player.Play(mixer);
    world.Seconds(2.2f);
    EXPECT_EQ(steps, (std::vector<float>{1.0f, 1.0f}));
}

TEST_F(AnimationPlayerTest, DisabledAnimatorFreezesAndSpeedScalesTime) {
    AnimationState& state = rig.player.Play(up);
    rig.animator.SetSpeed(2);
    world.Frames(6);
    // Six frames are 0.1 s, doubled by the speed.
    EXPECT_NEAR(state.time(), 0.2f, 1e-4f);
    rig.animator.SetEnabled(false);
    // Clears the pose by hand, so any write by the disabled animator would show up as a turned
    // spine.
    rig.spine.SetLocalRotation(Quaternion::identity);
    world.Frames(6);
    EXPECT_NEAR(state.time(), 0.2f, 1e-4f);
    EXPECT_TRUE(rig.spine.localRotation() == Quaternion::identity);
    // A hand-driven step still works (the throttles advance a disabled player).
    rig.player.Evaluate(0.1f);
    // The step is taken as given, not scaled by the animator's speed: 0.2 + 0.1 = 0.3, not 0.4.
    EXPECT_NEAR(state.time(), 0.3f, 1e-4f);
    EXPECT_NEAR(PitchOf(rig.spine), 60, 0.01f);
}

TEST_F(AnimationPlayerTest, RebindFindsBonesThatWereReplaced) {
    rig.player.Play(up);
    world.Frames(1);
    Object::Destroy(rig.spine.gameObject());
    world.Frames(1);
    // The new bone has the same name and parent as the destroyed one, yet it stays at rest: bones
    // are looked up when binding, not on every frame, so a replacement needs Rebind().
    Transform& spine = world.Create("Spine", &rig.hips).transform();
    world.Frames(1);
    EXPECT_TRUE(spine.localRotation() == Quaternion::identity);
    rig.animator.Rebind();
    world.Frames(1);
    EXPECT_NEAR(PitchOf(spine), 60, 0.01f);
}
