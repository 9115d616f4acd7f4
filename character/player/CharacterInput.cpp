/*
 * Passes player input to the character. Update copies the move value into InputMovement, while
 * jump and ragdoll presses arrive through callbacks bound in OnEnable and removed in OnDisable.
 * Awake has to run first, because binding and polling both read _gameControls. Activation of the
 * ragdoll also puts the character into its disabled state.
 */
#include "character/player/CharacterInput.h"

#include "character/player/CharacterController.h"
#include "engine/async/Task.h"
#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "foundation/input/InputProvider.h"
#include "health/RagdollController.h"

namespace Korvane {

namespace {

// Takes the Ref by value and tests it after the wait, since the ragdoll may be gone by the next
// fixed step.
Task<> ToggleAtNextStep(Ref<RagdollController> ragdoll) {
    co_await NextFixedStep();
    if (ragdoll) ragdoll->ToggleRagdoll();
}

} // namespace

void CharacterInput::Awake() {
    // The newest instance wins, and the earlier one loses its whole object, not just this
    // component.
    if (CharacterInput* previous = _player.KeepLast(*this)) Object::Destroy(previous->gameObject());
    _gameControls = GameControlsRef::Current();
    OnInitialized->Invoke();
}

void CharacterInput::Start() {
    if (Camera* camera = Camera::main()) cam = Ref<Transform>(&camera->transform());
}

void CharacterInput::OnEnable() {
    // Dropping earlier bindings first keeps a repeated enable from handling one press twice.
    Unbind();
    GameControls* controls = _gameControls->get();
    if (!controls || controls->disposed()) return;
    auto player = controls->Player();
    _jump = player.Jump().performed.Add(this, [this](InputAction::CallbackContext&) {
        if (CharacterController* character = characterController()) character->Jump();
    });
    _ragdoll = player.Ragdoll().performed.Add(this, [this](InputAction::CallbackContext&) { Ragdoll(); });
    if (RagdollController* ragdoll = _ragdollController.get()) {
        Event<>& activate = ragdoll->OnActivate();
        _disableOnRagdoll =
            Subscription(activate,
                         activate.Add(this,
                                      [this] {
                                          if (CharacterController* character = characterController())
                                              character->SetDisabledState();
                                      }),
                         ragdoll);
    }
}

void CharacterInput::OnDisable() {
    Unbind();
}

void CharacterInput::Unbind() {
    GameControls* controls = _gameControls->get();
    // Disposed controls are not touched, but the connections below are cleared either way.
    if (controls && !controls->disposed()) {
        auto player = controls->Player();
        player.Jump().performed.Remove(_jump);
        player.Ragdoll().performed.Remove(_ragdoll);
    }
    _jump = Connection{};
    _ragdoll = Connection{};
    _disableOnRagdoll.Reset();
}

void CharacterInput::Update() {
    GameControls* controls = _gameControls->get();
    CharacterController* character = characterController();
    if (!controls || controls->disposed() || !character) return;
    character->InputMovement = controls->Player().Move().ReadValue<Vector2>();
}

void CharacterInput::Ragdoll() {
    ToggleAtNextStep(_ragdollController).Forget(this);
}

} // namespace Korvane
