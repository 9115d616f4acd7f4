/*
 * Runs a skin's body state machine: Start installs the ground state and the states that were
 * waiting, and Update then steps the machine on frames in which time passes. The component wakes
 * first and is enabled when it is given its character. States handed over later go straight to the
 * machine.
 */
#include "character/CharacterAnimation.h"

#include "character/CharacterController.h"
#include "engine/core/Time.h"

namespace Korvane {

void CharacterAnimation::Awake() {
    _instance = Ref<CharacterAnimation>(this);
}

void CharacterAnimation::SetupCharacterControllerChild(CharacterController& controller) {
    _characterController = Ref<CharacterController>(&controller);
    SetEnabled(true);
}

void CharacterAnimation::Start() {
    BodyStateMachine.AddState<RunDirectionalState>(*this);
    for (auto& state : ExternalStates)
        BodyStateMachine.AddState(std::move(state));
    ExternalStates.clear();
    // Set before the first Enter, so a state added from there on goes to the machine and not to
    // the emptied list.
    _installed = true;
    BodyStateMachine.Enter<RunDirectionalState>();
}

void CharacterAnimation::AddExternalState(std::unique_ptr<State> state) {
    if (!state) return;
    if (_installed) {
        BodyStateMachine.AddState(std::move(state));
    } else {
        ExternalStates.push_back(std::move(state));
    }
}

void CharacterAnimation::SetRunDirectional() {
    if (_installed) BodyStateMachine.Enter<RunDirectionalState>();
}

void CharacterAnimation::Update() {
    if (Time::deltaTime() == 0) return;
    BodyStateMachine.Run();
}

} // namespace Korvane
