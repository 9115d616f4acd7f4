#include "character/animation/CharacterAnimation.h"
#include "character/animation/RagdollFallBehaviour.h"
#include "engine/core/Random.h"
#include "engine/ik/Puppet.h"
#include "engine/physics/Collision.h"
#include "tests/character/AnimatedSkin.h"
#include "tests/character/PlayerRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;

namespace {

using Body = CharacterAnimation;

// The player wearing the animated skin, with the locomotion stopped after the skin is in
// place: each test writes the locomotion's flags and velocities itself and steps frames.
class BodyScene : public PlayerRig {
public:
    CharacterAnimation* body = nullptr;
    AnimationPlayer* player = nullptr;

    BodyScene() {
        world.Frames(1);
        character->ChangeSkin(&AnimatedSkin());
        world.Frames(1);
        body = character->characterAnimation();
        player = body ? body->AnimationMixer.get() : nullptr;
        character->SetEnabled(false);
        character->IsGrounded = true;
        character->MoveVelocity = Vector3::zero;
        character->MoveVelocityLocal = Vector3::zero;
    }

    std::string Layer0() const {
        AnimationState* state = player ? player->currentState(0) : nullptr;
        return state ? state->name() : "";
    }
};

class BodyTest : public ::testing::Test, public BodyScene {};

TEST_F(BodyTest, TheBodyStartsRunningAndBothGroundHooksGiveTheStrafeBody) {
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->started());
    EXPECT_TRUE(body->BodyStateMachine.IsIn<Body::RunDirectionalState>());
    EXPECT_EQ(Layer0(), "Mixer");

    // Both ground hooks of the locomotion, and the hooks of the other movement states.
    const struct {
        const char* hook;
        Event<>* event;
        bool (*in)(const CharacterAnimation&);
    } cases[] = {
        {"run", &character->SRun().OnSetupAction,
         [](const CharacterAnimation& a) { return a.BodyStateMachine.IsIn<Body::StrafeState>(); }},
        {"jump", &character->SJump().OnSetupAction,
         [](const CharacterAnimation& a) { return a.BodyStateMachine.IsIn<Body::JumpState>(); }},
        {"strafe", &character->SStrafe().OnSetupAction,
         [](const CharacterAnimation& a) { return a.BodyStateMachine.IsIn<Body::StrafeState>(); }},
        {"airborne", &character->SAirborne().OnSetupAction,
         [](const CharacterAnimation& a) { return a.BodyStateMachine.IsIn<Body::AirborneState>(); }},
        {"railed", &character->SRailed().OnSetupAction,
         [](const CharacterAnimation& a) { return a.BodyStateMachine.IsIn<Body::RailedState>(); }},
    };
    for (const auto& k : cases) {
        body->SetRunDirectional();
        k.event->Invoke();
        EXPECT_TRUE(k.in(*body)) << k.hook;
    }
    // The idle hook has no body state of its own.
    character->SIdle().OnSetupAction.Invoke();
    EXPECT_TRUE(body->BodyStateMachine.IsIn<Body::RailedState>());
}

TEST_F(BodyTest, TheGroundMixerFollowsTheBodySpeedByFixedFractionsPerFrame) {
    character->MoveVelocity = Vector3(0, 0, 8); // twice the mixer's full speed
    world.Frames(1);
    auto& mixer = *body->SRunDirectional()->mixerState;
    EXPECT_NEAR(mixer.parameter(), 0.3f, 1e-5f);
    EXPECT_NEAR(mixer.speed(), 1 + 0.3f * (2 - 1), 1e-5f);
    world.Frames(1, 0.1f); // the fractions do not depend on the frame time
    EXPECT_NEAR(mixer.parameter(), 0.3f + 0.7f * 0.3f, 1e-5f);
}

TEST_F(BodyTest, TheStrafeMixerFollowsTheLocalVelocityAndTheLastTurnOfTheFrame) {
    body->SetStrafe();
    auto& mixer = *body->SStrafe()->mixerState;
    character->MoveVelocityLocal = Vector3(2, 0, 4); // half and full of the strafe speed
    character->OnRotatedInStrafe.Invoke(50);
    character->OnRotatedInStrafe.Invoke(10); // the last one of the frame counts: 10 x 0.3
    world.Frames(1);
    EXPECT_NEAR(mixer.parameter().x, 0.2f * (0.5f + 3), 1e-5f);
    EXPECT_NEAR(mixer.parameter().y, 0.2f * 1, 1e-5f);
    world.Frames(1); // the turn is used once
    EXPECT_NEAR(mixer.parameter().x, 0.7f + 0.2f * (0.5f - 0.7f), 1e-5f);

    // Left, it no longer listens to the turns.
    body->SetJump();
    character->OnRotatedInStrafe.Invoke(10);
    EXPECT_EQ(body->SStrafe()->rotationImpact, 0);
}

TEST_F(BodyTest, OnARailTheLeftHandFollowsTheRailPointAndLetsGoWhenLeaving) {
    auto& railed = character->SRailed();
    railed.LinkPoint = Vector3(0, 2, 0);
    railed.LinkPointForward = Vector3(0, 2, 2);
    body->_pointsLerp = 0.5f;    // the target halfway to the forward point: (0, 2, 1)
    body->_linkPointLerp = 0.5f; // half of the way per frame
    body->SetRailed();
    EXPECT_EQ(Layer0(), "Mixer");
    EXPECT_FLOAT_EQ(body->SRailed()->mixerState->speed(), 0.1f);
    Vector3 start = body->SRailed()->handPoint;
    EXPECT_EQ(start, body->transform().position());
    world.Frames(1);
    Vector3 target(0, 2, 1);
    EXPECT_EQ(body->SRailed()->handPoint, start + (target - start) * 0.5f);
    const IKEffector& hand = body->_bodyIK->effector(BipedEffector::LeftHand);
    EXPECT_EQ(hand.position, body->SRailed()->handPoint);
    EXPECT_EQ(hand.positionWeight, 1);

    // Scaled by the frame time, it moves 0.5 x 0.1 of the way.
    body->_multiplyDeltatime = true;
    Vector3 before = body->SRailed()->handPoint;
    world.Frames(1, 0.1f);
    EXPECT_EQ(body->SRailed()->handPoint, before + (target - before) * 0.05f);

    body->SetStrafe();
    EXPECT_EQ(hand.positionWeight, 0);
}

TEST_F(BodyTest, WithWalkingReplacedRunningGoesStraightToTheHoverIdleWithRootMotionOff) {
    Animator* animator = player->animator();
    animator->SetApplyRootMotion(true);
    character->IsWalkReplaced = true;
    body->SetRunDirectional();
    EXPECT_TRUE(body->BodyStateMachine.IsIn<Body::ContinuesIdleState>());
    EXPECT_FALSE(animator->applyRootMotion());
    EXPECT_EQ(player->currentState(0), body->SHover()->mixerState.get());
    EXPECT_EQ(body->SHover()->mixerState->parameter(), 0) << "standing";

    // It stays off through other body states and a return to running.
    body->SetStrafe();
    world.Frames(3);
    body->SetRunDirectional();
    EXPECT_FALSE(animator->applyRootMotion());
    EXPECT_TRUE(body->BodyStateMachine.IsIn<Body::ContinuesIdleState>());
}

TEST_F(BodyTest, ATakeOffFlipsWhenTheSeededDrawIsBelowOneInFive) {
    RandomSource replay = Random::State();
    int flips = 0;
    constexpr int kJumps = 500;
    for (int i = 0; i < kJumps; ++i) {
        bool expected = replay.Value() < 0.2f;
        body->SetJump();
        ASSERT_EQ(body->SJump()->flipped, expected) << "jump " << i;
        EXPECT_EQ(Layer0(), expected ? "Flip" : "JumpStart") << "jump " << i;
        flips += expected ? 1 : 0;
    }
    EXPECT_GT(flips, kJumps / 5 - 40);
    EXPECT_LT(flips, kJumps / 5 + 40);
}

TEST_F(BodyTest, ALandingOutOfTheFallRunsAtOnceOrUnderControlLocksWaitsFourTenths) {
    // Free to move: the landing clip starts and the body runs in the same frame.
    character->IsGrounded = false;
    character->MoveVelocity = Vector3(0, -8, 0);
    body->SetAirborne();
    world.Frames(1);
    ASSERT_TRUE(body->BodyStateMachine.IsIn<Body::AirborneState>());
    EXPECT_NEAR(body->SAirborne()->mixerState->parameter(), -8 * 0.3f, 1e-5f);
    character->IsGrounded = true;
    character->MoveVelocity = Vector3::zero;
    world.Frames(1);
    EXPECT_TRUE(body->BodyStateMachine.IsIn<Body::RunDirectionalState>());

    // Locked: the landing clip plays, and only once 0.4 s have passed does layer 0 stop and
    // the strafe body begin.
    character->LockControl();
    character->IsGrounded = false;
    body->SetAirborne();
    world.Frames(1, 0.1f);
    character->IsGrounded = true;
    world.Frames(1, 0.1f);
    EXPECT_TRUE(body->BodyStateMachine.IsIn<Body::AirborneState>());
    EXPECT_EQ(Layer0(), "AirborneEnd");
    world.Frames(2, 0.1f); // 0.3 s
    EXPECT_TRUE(body->BodyStateMachine.IsIn<Body::AirborneState>());
    world.Frames(1, 0.1f); // 0.4 s, not past it yet
    EXPECT_TRUE(body->BodyStateMachine.IsIn<Body::AirborneState>());
    world.Frames(1, 0.1f);
    EXPECT_TRUE(body->BodyStateMachine.IsIn<Body::StrafeState>());
    character->UnlockControl();
}

TEST_F(BodyTest, AZeroFrameTimeChangesNeitherTheCopiedValuesNorTheState) {
    character->IsGrounded = false;
    character->MoveVelocity = Vector3(0, -3, 0);
    body->SetAirborne();
    world.Frames(1);
    ASSERT_FLOAT_EQ(body->_jumpVelocity, -3);

    character->IsGrounded = true;
    character->MoveVelocity = Vector3(2, 0, 0);
    character->MoveVelocityLocal = Vector3(2, 0, 0);
    Vector3 at = body->transform().position();
    character->transform().SetPosition(character->transform().position() + Vector3(1, 0, 0));
    world.Frames(3, 0);
    EXPECT_FLOAT_EQ(body->_jumpVelocity, -3);
    EXPECT_FALSE(body->IsGrounded);
    EXPECT_FLOAT_EQ(body->_bodyVelocity, 3);
    EXPECT_EQ(body->_bodyRightVelocityLocal, 0);
    EXPECT_TRUE(body->BodyStateMachine.IsIn<Body::AirborneState>());
    EXPECT_EQ(body->transform().position(), at) << "the smooth follow stands still too";

    world.Frames(1);
    EXPECT_TRUE(body->IsGrounded);
    EXPECT_FLOAT_EQ(body->_bodyVelocity, 2);
    EXPECT_TRUE(body->BodyStateMachine.IsIn<Body::RunDirectionalState>());
}

TEST_F(BodyTest, TheVisualBodyEasesTowardsItsRestPoseUnderTheCharacter) {
    Transform& t = body->transform();
    Vector3 start = t.position();
    character->transform().SetPosition(character->transform().position() + Vector3(1, 0, 0));
    world.Frames(1, 0.02f); // 0.02 x 20: 40 % of the way
    EXPECT_NEAR(t.position().x - start.x, 0.4f, 1e-4f);
    world.Frames(1, 0.1f); // a long frame goes all the way
    EXPECT_NEAR(t.position().x - start.x, 1, 1e-4f);

    body->smoothFollow = false;
    character->transform().SetPosition(character->transform().position() + Vector3(0, 0, 2));
    world.Frames(1, 0.02f);
    EXPECT_NEAR(t.position().z - start.z, 2, 1e-4f);
}

// A teleport nobody announced (a script or a level mechanism setting the body's position): the
// skin does not sweep its kinematic bones after it across the level, it is there at once.
TEST_F(BodyTest, AJumpFartherThanAnyRunSnapsTheBodyAndItsBonesThere) {
    Transform& t = body->transform();
    GameObject& shin = GameObject::Create("Shin", &t);
    shin.transform().SetLocalPosition(Vector3(0, 0.4f, 0));
    shin.AddComponent<SphereCollider>().SetRadius(0.1f);
    Rigidbody& bone = shin.AddComponent<Rigidbody>();
    bone.SetKinematic(true);
    world.Frames(1);
    character->transform().SetPosition(character->transform().position() + Vector3(0, 0, 12));
    world.Frames(1, 0.02f);
    EXPECT_LT((t.position() - t.parent()->TransformPoint(body->localPosition)).Magnitude(), 1e-4f);
    world.FixedSteps(1);
    EXPECT_LT((bone.position() - shin.transform().position()).Magnitude(), 0.1f)
        << "the bone's body is there too";
}

// The fastest strike a bone was told of (what a ragdoll part reads to fall over).
class StrikeRecorder : public Component {
public:
    float fastest = 0;
    void OnCollisionEnter(const Collision& collision) override { Note(collision); }
    void OnCollisionStay(const Collision& collision) override { Note(collision); }

private:
    void Note(const Collision& collision) {
        fastest = std::max(fastest, collision.relativeVelocity.Magnitude());
    }
};

// Moves its object once, in a frame's update, as the game's respawns and put-backs do.
class TeleportOnce : public Component {
public:
    Vector3 by;
    bool pending = false;
    void Update() override {
        if (!pending) return;
        pending = false;
        transform().SetPosition(transform().position() + by);
    }
};

// A body put far away (a respawn, a put-back into the level) takes its skin along in the same
// frame, and the skin's kinematic bones arrive at rest: eased or swept there, they strike what
// lies on the way and at the end at the jump's speed, which knocks the body over.
TEST_F(BodyTest, ATeleportedBodyTakesItsSkinAlongAtOnceAndItsBonesArriveAtRest) {
    Transform& t = body->transform();
    GameObject& bone = GameObject::Create("Bone", &t);
    bone.AddComponent<SphereCollider>().SetRadius(0.3f);
    bone.AddComponent<Rigidbody>().SetKinematic(true);
    auto& strikes = bone.AddComponent<StrikeRecorder>();
    world.Frames(2, 0.02f);
    const Vector3 jump(0, 0, 40);
    GameObject& crate = world.Create("Crate");
    crate.transform().SetPosition(bone.transform().position() + jump);
    crate.AddComponent<SphereCollider>().SetRadius(1);
    crate.AddComponent<Rigidbody>().SetUseGravity(false);

    auto& teleport = character->gameObject().AddComponent<TeleportOnce>();
    teleport.by = jump;
    teleport.pending = true;
    world.Frames(1, 0.02f);
    const Vector3 rest = t.parent()->TransformPoint(body->localPosition);
    EXPECT_NEAR((t.position() - rest).Magnitude(), 0, 1e-4f) << "not eased over the level";
    world.Frames(3, 0.02f);
    EXPECT_LT(strikes.fastest, 20) << "the bone came with the jump as its speed";
}

TEST_F(BodyTest, LeavingAnInteractionRestoresEveryEffectorAsItWasAtStart) {
    // Defaults captured at start: the feet hold their own targets.
    auto& ik = *body->_bodyIK;
    ASSERT_EQ(body->defaultEffectorsData().size(), static_cast<size_t>(kBipedEffectorCount));

    Transform& handle = world.Create("Handle").transform();
    body->ContinuesInteractWith();
    ASSERT_TRUE(body->BodyStateMachine.IsIn<Body::InteractExternal>());
    EXPECT_TRUE(ik.enabled());
    for (int i = 0; i < kBipedEffectorCount; ++i)
        body->SetBodyIKTarget(&handle, static_cast<BipedEffector>(i), 1, 0.5f);

    int exits = 0;
    body->SInteractExternal()->OnExitAction.Add([&] { ++exits; });
    body->SetRunDirectional();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(ik.enabled());
    for (const BodyIKEffectorData& saved : body->defaultEffectorsData()) {
        const IKEffector& e = ik.effector(saved.EffectorKey);
        EXPECT_EQ(e.target.get(), saved.Target.get()) << static_cast<int>(saved.EffectorKey);
        EXPECT_EQ(e.positionWeight, saved.PositionWeight) << static_cast<int>(saved.EffectorKey);
        EXPECT_EQ(e.rotationWeight, saved.RotationWeight) << static_cast<int>(saved.EffectorKey);
        EXPECT_NE(e.target.get(), &handle);
    }
}

TEST_F(BodyTest, RagdollAndDeathDisableTheAnimatorAndTheRagdollsEndGetsUpOnlyOnTheGround) {
    Animator* animator = player->animator();
    ragdoll->Activate();
    EXPECT_TRUE(body->BodyStateMachine.IsIn<Body::DisabledState>());
    EXPECT_FALSE(animator->enabled());

    // Ending in the air: no get-up; movement resumes and its run hook picks the body.
    character->IsGrounded = false;
    ragdoll->Deactivate();
    EXPECT_FALSE(character->IsMovementLocked);
    EXPECT_TRUE(body->BodyStateMachine.IsIn<Body::StrafeState>());

    ragdoll->Activate();
    character->IsGrounded = true;
    ragdoll->Deactivate();
    EXPECT_TRUE(body->BodyStateMachine.IsIn<Body::GetUpState>());
    EXPECT_TRUE(animator->enabled());
    EXPECT_EQ(Layer0(), "GetUpProne");
    world.Seconds(0.6f);
    EXPECT_TRUE(world.log().Contains("Fall exit"));
    EXPECT_TRUE(body->BodyStateMachine.IsIn<Body::RunDirectionalState>());

    health->OnDeath.Invoke();
    EXPECT_TRUE(body->BodyStateMachine.IsIn<Body::DisabledState>());
}

TEST_F(BodyTest, ClipTravelMovesTheCharacterOnlyWhenItAsksForFullRootMotion) {
    ClipPtr walk = TestClip("Travel", 1, true);
    walk->AddPositionKey("Hips", 0, Vector3(0, 0.95f, 0));
    walk->AddPositionKey("Hips", 1, Vector3(0, 0.95f, 2));
    Animator* animator = player->animator();
    animator->SetApplyRootMotion(true);
    player->Play(walk);
    const struct {
        bool full;
        bool moves;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& k : cases) {
        character->FullRootMotion = k.full;
        Vector3 before = character->transform().position();
        world.Frames(10, 0.02f);
        // Horizontal: with the locomotion stopped the body sinks under gravity.
        Vector3 moved = character->transform().position() - before;
        float travelled = std::sqrt(moved.x * moved.x + moved.z * moved.z);
        if (k.moves) {
            EXPECT_NEAR(travelled, 0.4f, 0.05f) << "full root motion";
        } else {
            EXPECT_LT(travelled, 1e-4f) << "root motion dropped";
        }
    }
}

TEST_F(BodyTest, TheJumpLandingClipRunsOnOnlyForAFreeCharacterWithItsMovementLocked) {
    const struct {
        bool locks;
        bool movementLocked;
        bool runs;
    } cases[] = {{false, true, true}, {false, false, false}, {true, true, false}};
    for (const auto& k : cases) {
        if (k.locks) character->LockControl();
        character->IsMovementLocked = k.movementLocked;
        character->IsGrounded = false;
        body->SetJump();
        world.Frames(1);
        character->IsGrounded = true;
        world.Frames(1);
        EXPECT_EQ(Layer0(), "JumpEnd");
        world.Seconds(0.4f);
        EXPECT_EQ(body->BodyStateMachine.IsIn<Body::RunDirectionalState>(), k.runs)
            << k.locks << " " << k.movementLocked;
        if (!k.runs) {
            EXPECT_TRUE(body->BodyStateMachine.IsIn<Body::JumpState>());
        }
        if (k.locks) character->UnlockControl();
    }
    // Falling fast out of a jump is the fall loop.
    character->IsGrounded = false;
    body->SetJump();
    character->MoveVelocity = Vector3(0, -6, 0);
    world.Frames(1);
    EXPECT_TRUE(body->BodyStateMachine.IsIn<Body::AirborneState>());
}

// A state another component adds to the body animation.
class Wave : public State {
public:
    explicit Wave(CharacterAnimation& initializer) : Initializer(initializer) {}
    CharacterAnimation& Initializer;
};

TEST_F(BodyTest, StatesOthersAddAreInstalledAgainOnEveryNewSkin) {
    GameObject& adder = world.Create("Adder");
    body->AddExternalState(adder, [](CharacterAnimation& a) { return std::make_unique<Wave>(a); });
    body->BodyStateMachine.Enter<Wave>();

    // Two skin changes later the newest machine has its own copy, made for it.
    const Template* skins[] = {&PlayerSkin(), &AnimatedSkin()};
    for (const Template* skin : skins) {
        character->ChangeSkin(skin);
        world.Frames(1);
        CharacterAnimation* now = character->characterAnimation();
        ASSERT_NE(now, nullptr);
        ASSERT_NE(now, body);
        ASSERT_TRUE(now->BodyStateMachine.HasState<Wave>());
        EXPECT_EQ(&now->BodyStateMachine.GetState<Wave>()->Initializer, now);
        EXPECT_NO_THROW(now->BodyStateMachine.Enter<Wave>());
        body = now;
    }

    // Once the component that added it is gone, later skins go without it.
    Object::Destroy(adder);
    world.Frames(1);
    character->ChangeSkin(&PlayerSkin());
    world.Frames(1);
    EXPECT_FALSE(character->characterAnimation()->BodyStateMachine.HasState<Wave>());
}

TEST_F(BodyTest, TheRagdollsFallStateIsThereOnTheSkinWornWhenTheRagdollFalls) {
    // A puppet over a bone of its own, with the fall behaviour given the first skin's body.
    GameObject& puppetRoot = world.Create("PuppetRoot");
    Transform& bone = world.Create("Hips", &puppetRoot.transform()).transform();
    bone.SetLocalPosition(Vector3(0, 1, 0));
    GameObject& rigObject = world.Create("Puppet");
    rigObject.SetActive(false);
    auto& puppet = rigObject.AddComponent<Puppet>();
    puppet.targetRoot = Ref<Transform>(&puppetRoot.transform());
    Muscle& muscle = puppet.AddMuscle(bone, -1, 1);
    muscle.rigidbody->SetUseGravity(false);
    rigObject.AddComponent<PuppetBehaviour>().behaviourName = "Idle";
    auto& fall = world.Create("Fall", &rigObject.transform()).AddComponent<RagdollFallBehaviour>();
    fall.behaviourName = "Fall";
    fall._characterAnimation = Ref<CharacterAnimation>(body);
    fall._fallMixer.children = {{TestClip("Writhe", 1, true), 0}, {TestClip("Falling", 1, true), 1}};
    rigObject.SetActive(true);
    world.Frames(1);
    ASSERT_TRUE(body->BodyStateMachine.HasState<RagdollFallBehaviour::Fall>());

    // A weak handle: the new skin's animation may reuse the old one's memory.
    Ref<CharacterAnimation> first(body);
    character->ChangeSkin(&PlayerSkin());
    world.Frames(1);
    character->ChangeSkin(&AnimatedSkin());
    world.Frames(1);
    CharacterAnimation* now = character->characterAnimation();
    ASSERT_FALSE(first) << "the first skin's animation is gone";
    ASSERT_NE(now, nullptr);
    EXPECT_NO_THROW(puppet.SwitchToBehaviour("Fall"));
    EXPECT_TRUE(now->BodyStateMachine.IsIn<RagdollFallBehaviour::Fall>());
    EXPECT_EQ(&fall.SFall()->Initializer, now);
    EXPECT_EQ(now->AnimationMixer->currentState(0), fall.SFall()->mixerState.get());
}

} // namespace
