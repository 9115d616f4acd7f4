/*
 * Presses simulated keys and pad buttons and checks what reaches the character and the ragdoll.
 * Each test steps the world after a press, since input takes effect as the world advances, and
 * switches the component off and on to show which links depend on it being enabled.
 */
#include "character/player/CharacterInput.h"
#include "tests/character/PlayerRig.h"

#include <vector>

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;

namespace {

class PlayerInput : public ::testing::Test, public PlayerRig {
protected:
    // Five steps let the character settle on the ground, which the jump test requires.
    PlayerInput() { world.FixedSteps(5); }
};

TEST_F(PlayerInput, MoveFeedsTheCharacterAndADisabledInputFreezesTheLastValue) {
    world.input().Press("<Keyboard>/w");
    world.input().Press("<Keyboard>/d");
    world.FixedSteps(1);
    // Two keys at right angles give a vector of length 1, so each part is 1/√2, about 0.7071.
    EXPECT_NEAR(character->InputMovement.x, 0.70710677f, 1e-5f);
    EXPECT_NEAR(character->InputMovement.y, 0.70710677f, 1e-5f);

    // Switched off before the keys are released, so the release goes unnoticed until the input is
    // enabled again.
    input->SetEnabled(false);
    world.input().Release("<Keyboard>/w");
    world.input().Release("<Keyboard>/d");
    world.FixedSteps(2);
    EXPECT_NEAR(character->InputMovement.y, 0.70710677f, 1e-5f) << "frozen while the input is off";

    input->SetEnabled(true);
    world.FixedSteps(1);
    EXPECT_EQ(character->InputMovement, Vector2::zero);
}

TEST_F(PlayerInput, JumpIsBoundWhileTheInputIsEnabled) {
    ASSERT_TRUE(character->IsGrounded);
    input->SetEnabled(false);
    world.input().Press("<Keyboard>/space");
    world.FixedSteps(1);
    EXPECT_FALSE(character->StateMachine.IsIn<CharacterThirdPerson::JumpState>());
    // Released before enabling, so the jump below can come only from the new press on the gamepad.
    world.input().Release("<Keyboard>/space");
    world.FixedSteps(1);

    input->SetEnabled(true);
    world.input().Press("<Gamepad>/buttonSouth");
    world.FixedSteps(1);
    EXPECT_TRUE(character->StateMachine.IsIn<CharacterThirdPerson::JumpState>());
}

TEST_F(PlayerInput, TheRagdollActionTogglesAtTheNextPhysicsStep) {
    // Frames of 0.015 s after whole steps: the first owes no step, the second owes one.
    world.input().Press("<Keyboard>/z");
    world.Frames(1, 0.015f);
    EXPECT_FALSE(ragdoll->IsActive) << "no physics step yet";
    world.Frames(1, 0.015f);
    EXPECT_TRUE(ragdoll->IsActive);
    EXPECT_TRUE(character->StateMachine.IsIn<CharacterThirdPerson::DisabledState>());
    EXPECT_FALSE(character->StateMachine.TransitionsEnabled);

    world.input().Release("<Keyboard>/z");
    // The key has to be up for a while, so that the next press counts as a new one.
    world.FixedSteps(10);
    world.input().Press("<Keyboard>/z");
    world.FixedSteps(1);
    EXPECT_FALSE(ragdoll->IsActive) << "pressed again: the staged stop begins";

    // Switched off, the input neither toggles nor follows the ragdoll's activation.
    input->SetEnabled(false);
    world.input().Release("<Keyboard>/z");
    world.Seconds(1, 0.02f);
    // The input is off and does not bring the character back when the ragdoll ends, so the test
    // does it by hand.
    character->TryActivate();
    world.input().Press("<Keyboard>/z");
    world.FixedSteps(2);
    EXPECT_FALSE(ragdoll->IsActive);
    ragdoll->StartRagdoll();
    EXPECT_FALSE(character->StateMachine.IsIn<CharacterThirdPerson::DisabledState>());
}

TEST_F(PlayerInput, TheNewestInputIsThePlayerAndTheOlderGoes) {
    EXPECT_EQ(CharacterInput::Player(), input);
    int initialized = 0;
    CharacterInput::OnInitialized->Add([&] { ++initialized; });
    GameObject& other = world.Create("Other");
    auto& second = other.AddComponent<CharacterInput>();
    // No frame has run, so adding the component is enough to make it the player.
    EXPECT_EQ(CharacterInput::Player(), &second);
    EXPECT_EQ(initialized, 1);
    EXPECT_TRUE(rig->IsDestroyed()) << "the older one's object is destroyed";
}

} // namespace
