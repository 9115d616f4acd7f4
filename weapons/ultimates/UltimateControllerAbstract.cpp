/*
 * Connects the Ultimate input action to PlayUlt while the controller is activated, and fills or
 * clears the shared ultimate slot. A source component can drive Activate and Deactivate, and
 * _listening makes sure the input handler is held at most once. The slot and its two events are
 * static, so they do not depend on which controller is listening.
 */
#include "weapons/ultimates/UltimateControllerAbstract.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "foundation/objects/Signals.h"
#include "weapons/ultimates/Ultimate.h"

namespace Korvane {

void UltimateControllerAbstract::Wake() {
    _gameControls = GameControlsRef::Current();
}

void UltimateControllerAbstract::Start() {
    if (auto* source = dynamic_cast<IActivatableDeactivatable*>(ActivateDeactivateWith.get())) {
        // Remembered so that OnDestroy unsubscribes from this same source even if the public field
        // changes later.
        _source = ActivateDeactivateWith;
        _activated = source->OnActivate().Add(this, [this] { Activate(); });
        _deactivated = source->OnDeactivate().Add(this, [this] { Deactivate(); });
        Component* component = ActivateDeactivateWith.get();
        // With an inactive source _activateOnAwake is ignored, and activation waits for the
        // source's event.
        if (component && !component->isActiveAndEnabled()) return;
    }
    if (_activateOnAwake) Activate();
}

void UltimateControllerAbstract::OnDestroy() {
    if (auto* source = dynamic_cast<IActivatableDeactivatable*>(_source.get())) {
        source->OnActivate().Remove(_activated);
        source->OnDeactivate().Remove(_deactivated);
    }
    StopListening();
}

void UltimateControllerAbstract::Activate() {
    Log::Info("ult activate " + gameObject().name());
    SetEnabled(true);
    GameControls* controls = _gameControls.get();
    // Wake must have filled _gameControls. Without controls the component is enabled but does not
    // listen, and a later Activate tries again.
    if (_listening || !controls) return;
    _performed = controls->Player().Ultimate().performed.Add(
        this, [this](InputAction::CallbackContext&) { PlayUlt(); });
    _listening = true;
}

void UltimateControllerAbstract::Deactivate() {
    Log::Info("ult deactivate " + gameObject().name());
    StopListening();
    SetEnabled(false);
}

void UltimateControllerAbstract::StopListening() {
    // Makes repeated calls harmless, such as Deactivate followed by OnDestroy.
    if (!_listening) return;
    if (GameControls* controls = _gameControls.get())
        controls->Player().Ultimate().performed.Remove(_performed);
    _performed = {};
    _listening = false;
}

void UltimateControllerAbstract::SetUltimate(::Korvane::Ultimate& ultimate) {
    Log::Info("ult set " + gameObject().name());
    // The slot is written before the event is raised, so handlers that read it see the new
    // ultimate.
    Ultimate = Ref<::Korvane::Ultimate>(&ultimate);
    OnUltimateSet->Invoke();
}

void UltimateControllerAbstract::RemoveUltimate() {
    Ultimate = Ref<::Korvane::Ultimate>();
    OnUltimateRemove->Invoke();
}

} // namespace Korvane
