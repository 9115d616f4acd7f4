/*
 * Feeds the footstep detector made-up curve values, a looping clip and several body velocities,
 * and reads from a feedback recorder which step was played. The fixture holds one body and one
 * walk and one run player for the whole test, while Fresh puts a new detector on a new skin
 * object. Steps calls the detector directly, one value per frame, so those tests advance no world
 * time; the clip test goes through the animation player and real frames instead.
 */
#include "character/animation/FootfallStepFeedback.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/FeedbackRecorder.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace Korvane;
using engine::testing::FeedbackRecorder;
using engine::testing::TestWorld;

namespace {

class Footfall : public ::testing::Test {
protected:
    TestWorld world;
    FeedbackRecorder recorder;
    Rigidbody* body = nullptr;
    AnimationPlayer* player = nullptr;
    FeedbackPlayer* walk = nullptr;
    FeedbackPlayer* run = nullptr;
    FootfallStepFeedback* feedback = nullptr;

    Footfall() {
        GameObject& character = world.Create("Character");
        body = &character.AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        walk = &world.Create("Walk").AddComponent<FeedbackPlayer>();
        run = &world.Create("Run").AddComponent<FeedbackPlayer>();
        Fresh();
    }

    // A new detector on a new skin object, with the same body and players.
    void Fresh() {
        GameObject& skin = world.Create("Skin", &body->transform());
        // The references are filled in while the skin is inactive, so the detector first becomes
        // active with all four set.
        skin.SetActive(false);
        player = &skin.AddComponent<AnimationPlayer>();
        feedback = &skin.AddComponent<FootfallStepFeedback>();
        feedback->_animationMixer = Ref<AnimationPlayer>(player);
        feedback->_walkPlayer = Ref<FeedbackPlayer>(walk);
        feedback->_runPlayer = Ref<FeedbackPlayer>(run);
        feedback->_mainRigidbody = Ref<Rigidbody>(body);
        skin.SetActive(true);
    }

    // The step each frame played: "walk", "run" or "-".
    std::string Steps(const std::vector<float>& curve) {
        std::string out;
        for (float v : curve) {
            // Cleared before each value, so the counts below belong to this one Step call.
            recorder.Clear();
            feedback->Step(v);
            std::string step = recorder.Count(FeedbackEventKind::Played, "Run")    ? "run"
                               : recorder.Count(FeedbackEventKind::Played, "Walk") ? "walk"
                                                                                   : "-";
            out += (out.empty() ? "" : " ") + step;
        }
        return out;
    }
};

TEST_F(Footfall, OneStepPlaysPerRiseOfTheCurveAboveTheThreshold) {
    const struct {
        const char* what;
        std::vector<float> curve;
        const char* steps;
    } cases[] = {
        {"each rise from below plays once", {0, 0.5f, 0.5f, 0.5f, 0, 0.3f}, "- walk - - - walk"},
        {"a curve that starts high is not armed", {0.5f, 0.5f, 0, 0.5f}, "- - - walk"},
        {"a curve hovering exactly at the threshold neither plays nor re-arms",
         {0, 0.5f, 0.01f, 0.01f, 0.5f},
         "- walk - - -"},
        {"exactly at the threshold is no footfall", {0, 0.01f, 0.0101f}, "- - walk"},
        {"the frame after a step only clears it, so a one-frame dip does not re-arm",
         {0, 0.5f, 0, 0.5f, 0, 0.5f},
         "- walk - - - walk"},
    };
    for (const auto& k : cases) {
        // The step state must not leak between cases: the second ends on a step, so the third's
        // opening 0 would only clear that step, and its 0.5 would not play.
        Fresh();
        EXPECT_EQ(Steps(k.curve), k.steps) << k.what;
    }
}

TEST_F(Footfall, TheSkinsClipsDriveItThroughTheirFootFallCurve) {
    // Two footfalls a second: the curve rises from 0 at 0 s and 0.5 s of a looping 1 s clip.
    auto clip = AnimationClip::Create("Walk");
    clip->SetLooping(true);
    clip->SetLength(1);
    AnimationCurve& curve = clip->Curve("FootFall");
    for (auto [t, v] : {std::pair{0.0f, 0.0f}, {0.25f, 1.0f}, {0.5f, 0.0f}, {0.75f, 1.0f}, {1.0f, 0.0f}})
        curve.AddKey(t, v);
    player->Play(clip);
    // The curve starts to rise at 0, 0.5, 1 and 1.5 s, which gives four steps; the fifth rise
    // would begin at 2 s.
    world.Seconds(1.9f, 0.02f);
    EXPECT_EQ(recorder.Count(FeedbackEventKind::Played, "Walk"), 4);
    EXPECT_EQ(recorder.Count(FeedbackEventKind::Played, "Run"), 0);
}

TEST_F(Footfall, TheBodysSpeedChoosesBetweenTheWalkAndTheRunStep) {
    // A first 0 arms the detector; without it the first case's 0.5 would count as a curve that
    // starts high.
    ASSERT_EQ(Steps({0}), "-");
    const struct {
        Vector3 velocity;
        // The whole velocity counts: (0.4, 0.3, 0.1) has length 0.51 and runs though no axis
        // exceeds 0.5, and falling straight down runs too. Exactly 0.5 still walks.
        const char* step;
    } cases[] = {
        {{0, 0, 0.3f}, "walk"}, {{0, 0, 0.5f}, "walk"}, {{0.4f, 0.3f, 0.1f}, "run"}, {{0, -2, 0}, "run"}};
    for (const auto& k : cases) {
        body->SetVelocity(k.velocity);
        // The first 0.5 plays, the second clears the step, and the 0 arms the detector again for
        // the next case.
        EXPECT_EQ(Steps({0.5f, 0.5f, 0}), std::string(k.step) + " - -")
            << k.velocity.x << "," << k.velocity.y;
    }
}

} // namespace
