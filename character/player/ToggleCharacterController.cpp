/*
 * Switches the character off and on in two layers: its controls (input components, quick bar,
 * on-screen controls) and its objects (the body's and the follow camera's). DisableCharacterInput
 * takes only the controls and leaves the character in the world; DisableCharacter takes both.
 * Boarding goes through DisableCharacterAndActivate, and EnableCharacter with a target is the way
 * back. The static EnableCharacterS forms pass the call to the current instance and do nothing
 * without one.
 */
#include "character/player/ToggleCharacterController.h"

#include "character/player/CharacterInput.h"
#include "character/player/CurrentPlayerInstance.h"
#include "character/player/PlayerTP.h"
#include "engine/camera/VirtualCameraBase.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/objects/Signals.h"
#include "health/Health.h"
#include "interface/controls/UIDefaultControls.h"
#include "interface/inventory/FastSelectorPanel.h"

#include <vector>

namespace Korvane {

void ToggleCharacterController::Awake() {
    _instance.KeepLast(*this);
}

Transform* ToggleCharacterController::GetCharacterCameraT() {
    ToggleCharacterController* toggle = Instance();
    return toggle && toggle->_vCam ? &toggle->_vCam->transform() : nullptr;
}

void ToggleCharacterController::EnableCharacterS(Transform* target) {
    if (ToggleCharacterController* toggle = Instance()) toggle->EnableCharacter(target);
}

void ToggleCharacterController::EnableCharacterS() {
    if (ToggleCharacterController* toggle = Instance()) toggle->EnableCharacter();
}

void ToggleCharacterController::SetQuickBarAndControls(bool shown) {
    if (FastSelectorPanel* bar = FastSelectorPanel::Instance()) bar->gameObject().SetActive(shown);
    UIDefaultControls::SetEnabled(shown);
}

void ToggleCharacterController::SetInputs(bool enabled) {
    if (_userController) _userController->SetEnabled(enabled);
    if (_charInput) _charInput->SetEnabled(enabled);
}

void ToggleCharacterController::SetCharacterObjects(bool active) {
    if (_charRigidbody) _charRigidbody->gameObject().SetActive(active);
    if (_vCam) _vCam->gameObject().SetActive(active);
}

void ToggleCharacterController::DisableCharacterInput() {
    SetQuickBarAndControls(false);
    SetInputs(false);
}

void ToggleCharacterController::EnableCharacterInput() {
    SetInputs(true);
    SetQuickBarAndControls(true);
}

void ToggleCharacterController::DisableCharacter() {
    DisableCharacterInput();
    SetCharacterObjects(false);
}

void ToggleCharacterController::EnableCharacter(Transform* target) {
    EnableCharacterInput();
    // The marker is added anew at each call. On waking it removes the one before it, even one on
    // this same body, so markers do not pile up.
    if (Rigidbody* body = _charRigidbody.get()) {
        body->gameObject().SetActive(true);
        // The marker comes back to the character from the titan.
        body->gameObject().AddComponent<CurrentPlayerInstance>();
    }
    // A null target is ignored by Telepotr: the character then comes back where its body was left.
    if (_playerTP) _playerTP->Telepotr(target, false);
    if (_vCam) _vCam->gameObject().SetActive(true);
}

// Unlike the form with a target, this neither moves the body nor adds a marker, so the marker
// stays on whichever body has it.
void ToggleCharacterController::EnableCharacter() {
    EnableCharacterInput();
    SetCharacterObjects(true);
}

void ToggleCharacterController::DisableCharacterAndActivate(GameObject* activatable) {
    // A dead player boards nothing: its body lies where it fell (and may have rolled onto a
    // pad) until the respawn, which stands the character up, not a titan.
    Health* health = _charRigidbody ? _charRigidbody->GetComponentInParent<Health>() : nullptr;
    // Tested before anything is switched off, so a refused boarding changes nothing. A body with
    // no health above it counts as alive.
    if (health && health->IsDead) return;
    DisableCharacter();
    // The character is already off here, whether or not there is something to activate.
    if (!activatable) return;
    std::vector<Component*> components;
    activatable->GetComponents(components);
    for (Component* component : components) {
        // The components are searched by interface, and only the first match is activated; later
        // ones on the same object are not called.
        if (auto* target = dynamic_cast<IActivatable*>(component)) {
            target->Activate();
            return;
        }
    }
}

} // namespace Korvane
