#include "character/locomotion/CharacterRagdollController.h"
#include "engine/core/Time.h"
#include "tests/character/PlayerRig.h"

#include <string>
#include <vector>

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;

namespace {

class PlayerRagdoll : public ::testing::Test, public PlayerRig {
protected:
    std::vector<std::string> events;

    PlayerRagdoll() {
        ragdoll->OnActivate().Add([this] { events.push_back("activate"); });
        ragdoll->OnDeactivate().Add([this] { events.push_back("deactivate"); });
        world.FixedSteps(5); // the skin is on and its bones are initialised
    }

    bool BonesKinematic() const { return hips() && hips()->isKinematic(); }

    // Steps frames of 0.02 s (one physics step each) until `done`, at most `limit` seconds;
    // returns the seconds it took.
    template <class Done>
    float StepUntil(Done done, float limit = 10) {
        float start = Time::time();
        while (!done() && Time::time() - start < limit)
            world.FixedSteps(1);
        return Time::time() - start;
    }
};

TEST_F(PlayerRagdoll, TheNewSkinsBonesAreAttachedAndInitialised) {
    ASSERT_NE(character->currentSkin(), nullptr);
    ASSERT_NE(hipsPart(), nullptr);
    EXPECT_EQ(hipsPart()->ragdollController(), ragdoll);
    EXPECT_TRUE(ragdoll->isInited());
    EXPECT_TRUE(BonesKinematic());
    auto* holder = character->currentSkin()->GetComponent<CharacterReferencesHolder>();
    EXPECT_EQ(ragdoll->Hips(), holder->Hips.get());
    EXPECT_EQ(ragdollCamera->follow(), holder->Spine.get()) << "the ragdoll camera follows the spine";
}

// A skin put on while the body lies goes limp with it, so a death that follows still ends in
// a body at rest (and a respawn) instead of a ragdoll on over stiff bones.
TEST_F(PlayerRagdoll, ASkinChangedWhileLyingGoesLimpToo) {
    ASSERT_TRUE(ragdoll->StartRagdoll());
    world.FixedSteps(10);
    ASSERT_FALSE(BonesKinematic());
    Rigidbody* oldHips = hips();
    character->ChangeSkin(&OtherPlayerSkin());
    world.FixedSteps(3);
    ASSERT_TRUE(ragdoll->IsActive);
    ASSERT_NE(hips(), oldHips) << "the new skin's bones";
    EXPECT_FALSE(BonesKinematic()) << "the new skin's bones are limp";
    EXPECT_EQ(hips()->transform().parent(), nullptr) << "out of the skin's hierarchy, as a fall takes them";
    health->Kill();
    EXPECT_LT(StepUntil([&] { return ragdoll->CanExit; }, 15), 15) << "the body comes to rest";
}

TEST_F(PlayerRagdoll, StartingLocksAndDisablesTheCharacterThenHandsTheCapsulesMotionToTheBones) {
    character->rigidbody()->SetVelocity(Vector3(2, 0, 0));
    ASSERT_TRUE(ragdoll->StartRagdoll());
    EXPECT_FALSE(ragdoll->CanExit);
    EXPECT_EQ(character->controlLocks(), 1);
    EXPECT_TRUE(character->StateMachine.IsIn<CharacterThirdPerson::DisabledState>());
    EXPECT_TRUE(character->IsMovementLocked);
    EXPECT_FALSE(BonesKinematic());
    EXPECT_EQ(hips()->transform().parent(), nullptr) << "the hips leave the skin";
    EXPECT_FALSE(ragdollCamera->enabled()) << "the camera waits for the next physics step";
    EXPECT_FALSE(ragdoll->isDragging());

    world.FixedSteps(1);
    EXPECT_TRUE(ragdollCamera->enabled());
    EXPECT_TRUE(ragdoll->isDragging());
    EXPECT_GT(hips()->velocity().x, 1.0f) << "the bones carry the capsule's speed";
}

TEST_F(PlayerRagdoll, TheCapsuleIsDraggedAlongWithTheLyingHips) {
    ASSERT_TRUE(ragdoll->StartRagdoll());
    world.FixedSteps(1);
    hips()->SetPosition(Vector3(3, 0.2f, 0));
    hips()->SetVelocity(Vector3::zero);
    world.Seconds(2, 0.02f);
    Vector3 capsule = character->rigidbody()->position();
    EXPECT_NEAR(capsule.x, hips()->position().x, 0.1f);
    EXPECT_NEAR(capsule.z, hips()->position().z, 0.1f);
}

TEST_F(PlayerRagdoll, TheStopGoesInStagesAndEndsWithKinematicBones) {
    ASSERT_TRUE(ragdoll->StartRagdoll());
    world.Seconds(1, 0.02f);
    events.clear();

    ragdoll->StopRagdoll();
    EXPECT_FALSE(ragdoll->IsActive) << "at once";
    EXPECT_FALSE(ragdollCamera->enabled()) << "at once";
    EXPECT_FALSE(BonesKinematic());

    // 300 ms later the capsule is put at the hips and the drag stops.
    float moved = StepUntil([&] { return !ragdoll->isDragging(); });
    EXPECT_GE(moved, 0.3f - 1e-4f);
    EXPECT_LE(moved, 0.3f + 0.021f);
    EXPECT_LT(Vector3::Distance(character->rigidbody()->position(), hips()->position()), 1e-3f);
    EXPECT_FALSE(BonesKinematic());
    EXPECT_TRUE(events.empty());

    // Then a frame, a physics step and one more frame.
    float end = StepUntil([&] { return BonesKinematic(); });
    EXPECT_GE(end, 0.04f - 1e-4f);
    EXPECT_LE(end, 0.06f + 1e-4f);
    EXPECT_EQ(events, (std::vector<std::string>{"deactivate"}));
    EXPECT_EQ(character->controlLocks(), 0);
    EXPECT_EQ(hips()->transform().parent(),
              character->currentSkin()->GetComponent<CharacterReferencesHolder>()->Root.get());
}

TEST_F(PlayerRagdoll, ARestartDuringTheStopKeepsTheRagdollAndTheNextStopFreesTheCharacter) {
    // Restarted in each wait of the staged stop: the 300 ms, the frame after the capsule was
    // put back, the physics step, and the last frame.
    const struct {
        const char* during;
        float seconds;      // after the stop, or
        int framesAfterPut; // frames after the capsule was put back (-1: use seconds)
    } cases[] = {
        {"the 300 ms", 0.1f, -1}, {"the first frame", 0, 0}, {"the step", 0, 1}, {"the last frame", 0, 2}};
    for (const auto& k : cases) {
        ASSERT_TRUE(ragdoll->StartRagdoll()) << k.during;
        world.Seconds(0.5f, 0.02f);
        events.clear();
        ragdoll->StopRagdoll();
        if (k.framesAfterPut < 0) {
            world.Seconds(k.seconds, 0.02f);
        } else {
            StepUntil([&] { return !ragdoll->isDragging(); });
            world.FixedSteps(k.framesAfterPut);
        }
        ASSERT_FALSE(BonesKinematic()) << k.during;
        ASSERT_TRUE(ragdoll->StartRagdoll()) << k.during;
        world.Seconds(1, 0.02f);
        EXPECT_TRUE(ragdoll->IsActive) << k.during;
        EXPECT_FALSE(BonesKinematic()) << "the old stop ended without stopping the new ragdoll: " << k.during;
        EXPECT_TRUE(ragdollCamera->enabled()) << k.during;
        EXPECT_TRUE(ragdoll->isDragging()) << k.during;
        EXPECT_EQ(character->controlLocks(), 1) << "one lock for both starts: " << k.during;

        ragdoll->StopRagdoll();
        world.Seconds(1, 0.02f);
        EXPECT_TRUE(BonesKinematic()) << k.during;
        EXPECT_TRUE(character->IsControllable()) << k.during;
        EXPECT_EQ(events, (std::vector<std::string>{"activate", "deactivate"})) << k.during;
        character->TryActivate();
        world.FixedSteps(5);
    }
}

TEST_F(PlayerRagdoll, JumpWhileLyingStartsTheStopAndASecondPressDoesNothingMore) {
    ASSERT_TRUE(ragdoll->StartRagdoll());
    world.Seconds(1, 0.02f);
    events.clear();
    StateTrace trace(*character);
    world.input().Press("<Keyboard>/space");
    world.FixedSteps(1);
    EXPECT_FALSE(ragdoll->IsActive);
    world.input().Release("<Keyboard>/space");
    world.FixedSteps(3);
    world.input().Press("<Keyboard>/space");
    world.FixedSteps(1);
    world.Seconds(1, 0.02f);
    EXPECT_EQ(events, (std::vector<std::string>{"deactivate"}));
    EXPECT_EQ(trace.Joined(), "") << "no jump from the ground while disabled";
    EXPECT_TRUE(character->StateMachine.IsIn<CharacterThirdPerson::DisabledState>());
}

TEST_F(PlayerRagdoll, TheSettleCheckEndsAStillRagdollEvenWhenGrabbed) {
    int forced = 0;
    ragdoll->OnForcedRagdollEnd.Add([&] { ++forced; });
    ASSERT_TRUE(ragdoll->StartRagdoll());
    ragdoll->Grab(true);
    // The first check, 5 s in, finds the capsule far from where the ragdoll started (it fell
    // with the hips); the next one, a second later, finds it still.
    world.Seconds(4.9f, 0.02f);
    EXPECT_TRUE(ragdoll->IsActive);
    world.Seconds(0.2f, 0.02f);
    EXPECT_TRUE(ragdoll->IsActive);
    EXPECT_FALSE(ragdoll->CanExit);
    world.Seconds(1.0f, 0.02f);
    EXPECT_TRUE(ragdoll->CanExit);
    EXPECT_EQ(forced, 1);
    EXPECT_FALSE(ragdoll->IsActive) << "the check runs the staged stop";

    // Standing still afterwards, the check keeps running once a second.
    world.Seconds(2.1f, 0.02f);
    EXPECT_EQ(forced, 3);
    ragdoll->StartRagdoll();
    EXPECT_FALSE(ragdoll->CanExit) << "every start clears it";
}

TEST_F(PlayerRagdoll, ADeadBodyStaysDown) {
    ASSERT_TRUE(ragdoll->StartRagdoll());
    health->IsDead = true;
    world.Seconds(7, 0.02f);
    EXPECT_TRUE(ragdoll->CanExit);
    EXPECT_FALSE(ragdoll->IsActive) << "the stop's first stage still runs";
    EXPECT_FALSE(BonesKinematic()) << "but a dead body's bones stay limp";
    EXPECT_EQ(character->controlLocks(), 1);
}

TEST_F(PlayerRagdoll, AStrikeStartsWithTheCameraAndTheDragAtOnce) {
    GameObject& striker = world.Create("Striker");
    auto& body = striker.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    ASSERT_TRUE(ragdoll->StartRagdoll(&body, Vector3(0, 0, 6)));
    EXPECT_TRUE(ragdollCamera->enabled());
    EXPECT_TRUE(ragdoll->isDragging());
    EXPECT_FALSE(ragdoll->CanExit);
    EXPECT_FALSE(ragdoll->StartRagdoll(&body, Vector3(0, 0, 6))) << "already on";
}

} // namespace
