/*
 * Filters trigger contacts down to the character and passes them on to the subclass. ProcessEnter
 * and ProcessExit run the same Accepts test, raise the public event and then call the handler,
 * which may report, interact at once or start a countdown.
 */
#include "world/triggers/AbstractCharacterTrigger.h"

#include "character/player/CharacterController.h"
#include "engine/core/GameObject.h"
#include "foundation/data/AnalyticsSender.h"
#include "world/triggers/IInteractable.h"

namespace Korvane {

bool AbstractCharacterTrigger::Accepts(const Collider& other) const {
    if (other.isTrigger()) return false;
    if (other.gameObject().layer() != kCharacterLayer) return false;
    if (_onlyCharacter && !other.GetComponentInParent<CharacterController>()) return false;
    return true;
}

void AbstractCharacterTrigger::ProcessEnter(Collider& other) {
    if (!Accepts(other)) return;
    OnTriggerEntered.Invoke();
    OnTriggerEnterHandler();
}

void AbstractCharacterTrigger::ProcessExit(Collider& other) {
    if (!Accepts(other)) return;
    OnTriggerExited.Invoke();
    OnTriggerExitHandler();
}

void CharacterTriggerAnalytics::OnTriggerEnterHandler() {
    if (!_isReady) return;
    Network::AnalyticsSender::SendEvent("Trigger_" + _analMessage);
    // Cleared before the cooldown starts, so further entries send nothing until Cooldown sets it
    // again.
    _isReady = false;
    StartRoutine(Cooldown());
}

Routine CharacterTriggerAnalytics::Cooldown() {
    co_await *_wfsDelay;
    _isReady = true;
}

namespace {
void InteractWith(const Ref<Object>& target) {
    // A null or unsuitable target gives a null cast and is skipped.
    if (auto* interactable = dynamic_cast<IInteractable*>(target.get())) interactable->Interact();
}
} // namespace

void TriggerInteraction::OnTriggerEnterHandler() {
    InteractWith(_targetInteractable);
}

void TriggerInteractionDelayed::OnTriggerEnterHandler() {
    // A second entry, such as another collider of the same body, restarts the countdown rather
    // than running two.
    if (_routine) StopRoutine(_routine);
    _routine = StartRoutine(Interaction());
}

void TriggerInteractionDelayed::OnTriggerExitHandler() {
    if (_routine) StopRoutine(_routine);
}

Routine TriggerInteractionDelayed::Interaction() {
    OnInteractionStart.Invoke(_delay);
    co_await *_delaySec;
    InteractWith(_targetInteractable);
}

} // namespace Korvane
