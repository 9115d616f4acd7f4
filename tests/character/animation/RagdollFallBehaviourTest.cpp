/*
 * Sets a one-muscle puppet above a ground box and switches it to the fall behaviour, then checks
 * what this does to the muscle and to the body animation. The behaviour adds its own state to the
 * animation's state machine during Build; switching the puppet to "Fall" enters that state, and
 * time then moves the clip blend, the mapping weight and the end conditions. Each test has to call
 * Build first, with the hips height it needs, because the pointers are null until then.
 */
#include "character/animation/RagdollFallBehaviour.h"
#include "character/animation/CharacterAnimation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/ik/Puppet.h"
#include "engine/physics/Collider.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace Korvane;
using engine::testing::TestWorld;

namespace {

// Used for both the ground box and the behaviour's raycast mask; if the two differed, the ray
// would not find the ground.
constexpr int kGroundLayer = 3;

// A one-muscle puppet over an animated hips bone, with a default behaviour that is active
// first and the fall behaviour beside it; the body animation of the skin takes the fall.
class FallScene {
public:
    TestWorld world;
    Transform* targetRoot = nullptr;
    Transform* hipsBone = nullptr;
    Puppet* puppet = nullptr;
    RagdollFallBehaviour* fall = nullptr;
    CharacterAnimation* animation = nullptr;
    ClipPtr writhe = AnimationClip::Create("Writhe");
    ClipPtr falling = AnimationClip::Create("Falling");

    void Build(float hipsHeight) {
        GameObject& ground = world.Create("Ground");
        ground.SetLayer(kGroundLayer);
        // The box is 1 high and centred at -0.5, so its top lies at y = 0 and hipsHeight is the
        // height above the ground.
        ground.transform().SetPosition(Vector3(0, -0.5f, 0));
        ground.AddComponent<BoxCollider>().SetSize(Vector3(50, 1, 50));

        GameObject& character = world.Create("Character");
        targetRoot = &character.transform();
        hipsBone = &world.Create("Hips", targetRoot).transform();
        hipsBone->SetLocalPosition(Vector3(0, hipsHeight, 0));
        GameObject& skin = world.Create("Skin", targetRoot);
        skin.SetActive(false);
        auto& player = skin.AddComponent<AnimationPlayer>();
        animation = &skin.AddComponent<CharacterAnimation>();
        animation->AnimationMixer = Ref<AnimationPlayer>(&player);
        skin.SetActive(true);

        writhe->SetLength(1);
        falling->SetLength(1);
        GameObject& rig = world.Create("Puppet");
        // Kept inactive until the target, the muscle and both behaviours are in place, so the
        // puppet does not start half built.
        rig.SetActive(false);
        puppet = &rig.AddComponent<Puppet>();
        puppet->targetRoot = Ref<Transform>(targetRoot);
        Muscle& muscle = puppet->AddMuscle(*hipsBone, -1, 1);
        muscle.rigidbody->gameObject().AddComponent<SphereCollider>().SetRadius(0.1f);
        // Without gravity the muscle keeps its height, so a test decides by itself how high and
        // how fast the body is.
        muscle.rigidbody->SetUseGravity(false);
        rig.AddComponent<PuppetBehaviour>().behaviourName = "Idle";
        GameObject& behaviour = world.Create("Fall", &rig.transform());
        fall = &behaviour.AddComponent<RagdollFallBehaviour>();
        fall->behaviourName = "Fall";
        fall->_characterAnimation = Ref<CharacterAnimation>(animation);
        fall->raycastLayers = LayerMask::Layer(kGroundLayer);
        // Blend 0 is pure writhing and blend 1 pure falling.
        fall->_fallMixer.children = {{writhe, 0}, {falling, 1}};
        fall->_fallMixer.fadeDuration = 0;
        rig.SetActive(true);
        animation->SetEnabled(true);
        // The tests count on these frames: by their end the animation has started and the fall
        // state has been added to it.
        world.Frames(2);
    }
    Muscle& muscle() { return puppet->muscles().front(); }
};

class FallTest : public ::testing::Test, public FallScene {};

TEST_F(FallTest, TheFallStateJoinsTheBodyAnimationAndActivationPlaysIt) {
    Build(1);
    EXPECT_TRUE(world.log().Contains("AddFall"));
    ASSERT_NE(fall->SFall(), nullptr);
    ASSERT_TRUE(animation->started());
    EXPECT_TRUE(animation->BodyStateMachine.IsIn<CharacterAnimation::RunDirectionalState>());

    // Starts away from 0 and 1 so the ramp can be measured: at one per second, 0.2 becomes 0.7
    // after half a second and is then capped at 1.
    muscle().mappingWeightMlp = 0.2f;
    // A speed the animation does not have, so the check below shows that the switch replaced it
    // with the mapped velocity.
    muscle().rigidbody->SetVelocity(Vector3(3, 0, 0));
    puppet->SwitchToBehaviour("Fall");
    EXPECT_TRUE(world.log().Contains("SetFall"));
    EXPECT_TRUE(animation->BodyStateMachine.IsIn<RagdollFallBehaviour::Fall>());
    ASSERT_NE(fall->SFall()->mixerState, nullptr);
    EXPECT_EQ(animation->AnimationMixer->currentState(0), fall->SFall()->mixerState.get());
    EXPECT_EQ(muscle().pinWeightMlp, 0);
    EXPECT_EQ(muscle().rigidbody->velocity(), muscle().mappedVelocity)
        << "the animation's motion carries over";

    // Over a second the mapping comes in and the pins stay out.
    world.Seconds(0.5f, 0.02f);
    EXPECT_NEAR(muscle().mappingWeightMlp, 0.7f, 0.03f);
    world.Seconds(1, 0.02f);
    EXPECT_EQ(muscle().mappingWeightMlp, 1);
    EXPECT_EQ(muscle().pinWeightMlp, 0);
}

TEST(FallBlend, HighUpOrRisingTheBlendGoesToFallingAndNearTheGroundToWrithing) {
    const struct {
        const char* what;
        float height;
        float upwardSpeed;
        float blendAfterTwoTenths; // 3 per second toward the target
    } cases[] = {
        {"above the writhe height", 6, 0, 0.6f},
        {"low but rising fast", 1, 2, 0.6f},
        {"low and still", 1, 0, 0},
        {"low and rising slowly", 1, 0.5f, 0},
    };
    for (const auto& k : cases) {
        // A new scene for each case, as the blend builds up over time and would carry over.
        FallScene scene;
        scene.Build(k.height);
        scene.puppet->SwitchToBehaviour("Fall");
        // Set after the switch, which overwrites the muscle's velocity with the mapped one.
        scene.muscle().rigidbody->SetVelocity(Vector3(0, k.upwardSpeed, 0));
        // Ten steps of 0.02 s make 0.2 s, and 3 x 0.2 = 0.6. Rising at 2 the body climbs only 0.4
        // in that time, so it is the speed that drives that case. The velocity is written again
        // after every step to hold it constant against the simulation.
        for (int i = 0; i < 10; ++i) {
            scene.world.FixedSteps(1);
            scene.muscle().rigidbody->SetVelocity(Vector3(0, k.upwardSpeed, 0));
        }
        EXPECT_NEAR(scene.fall->fallBlend(), k.blendAfterTwoTenths, 1e-4f) << k.what;
    }
}

TEST_F(FallTest, TheEndEventFiresOnceWhenAllowedAfterTheMinimumTimeOnceTheBodyIsStill) {
    // At 0.1, the radius of the muscle's collider, the body just touches the ground, and with
    // gravity off it lies still.
    Build(0.1f);
    int ended = 0;
    fall->onEnd.onTrigger.AddListener([&] { ++ended; });
    fall->canEnd = true;
    puppet->SwitchToBehaviour("Fall");
    world.Seconds(1.4f, 0.02f);
    EXPECT_EQ(ended, 0) << "not before the minimum time";
    world.Seconds(0.2f, 0.02f);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(fall->endTriggered);
    world.Seconds(1, 0.02f);
    EXPECT_EQ(ended, 1) << "once";

    // Moving, it waits; a reactivation arms it again.
    fall->OnReactivate();
    muscle().rigidbody->SetVelocity(Vector3(1, 0, 0));
    world.Seconds(0.2f, 0.02f);
    EXPECT_FALSE(fall->endTriggered);
    // The timer was restarted as well: only about 0.2 s have passed since, whereas carried on it
    // would stand near 2.8.
    EXPECT_LT(fall->timer, 0.3f);
}

TEST_F(FallTest, TheEndOfTheFallMixerReturnsTheBodyToRunning) {
    Build(1);
    // Both clips last 1 s, so normalized time 1 is reached after a second and the 1.2 s below run
    // past it.
    fall->_fallMixer.endNormalizedTime = 1;
    puppet->SwitchToBehaviour("Fall");
    ASSERT_TRUE(animation->BodyStateMachine.IsIn<RagdollFallBehaviour::Fall>());
    world.Seconds(1.2f, 0.02f);
    EXPECT_TRUE(world.log().Contains("Fall exit"));
    EXPECT_TRUE(animation->BodyStateMachine.IsIn<CharacterAnimation::RunDirectionalState>());
}

TEST_F(FallTest, AllLayersAreWarnedAboutAndReconnectedMusclesResetTheirMultipliers) {
    Build(1);
    fall->raycastLayers = LayerMask::Everything();
    puppet->SwitchToBehaviour("Fall");
    // Three steps but a single warning: it is not repeated on every raycast.
    world.FixedSteps(3);
    EXPECT_EQ(world.log().Count(LogLevel::Warning), 1);
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "no layers to raycast to"));

    Muscle& m = muscle();
    // Values that differ from the expected ones, so each reset shows.
    m.muscleWeightMlp = m.mappingWeightMlp = m.muscleDamperMlp = m.maxForceMlp = 0.3f;
    m.pinWeightMlp = 0.7f;
    fall->OnMuscleReconnected(m);
    EXPECT_EQ(m.muscleWeightMlp, 1);
    EXPECT_EQ(m.mappingWeightMlp, 1);
    EXPECT_EQ(m.muscleDamperMlp, 1);
    EXPECT_EQ(m.maxForceMlp, 1);
    EXPECT_EQ(m.pinWeightMlp, 0);
    // Raised again so that the zero below comes from OnResurrect and not from the reconnection
    // before it.
    m.pinWeightMlp = 0.5f;
    fall->OnResurrect();
    EXPECT_EQ(m.pinWeightMlp, 0);
}

} // namespace
