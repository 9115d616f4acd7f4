/*
 * Connects the shared Hit action to the one or two held weapons. The activation source switches
 * the subscription on and off, a press runs the firing step, and that step starts a routine that
 * holds until the button is up and then ends the shot. The routine goes through the virtual
 * HitHold and HitEnd, so a subclass can replace either. WakeDriver has to run before Listen,
 * because it supplies the controls.
 */
#include "weapons/AbstractWeaponController.h"

#include "engine/async/Waits.h"
#include "engine/core/Log.h"
#include "foundation/input/InputProvider.h"
#include "foundation/objects/Signals.h"

namespace Korvane {

void AbstractWeaponController::WakeDriver() {
    GameControls = &InputProvider::GameControls();
    auto* source = dynamic_cast<IActivatableDeactivatable*>(ActivateDeactivateWith.get());
    if (!source) {
        if (ActivateDeactivateWith)
            Log::Warning("Weapon driver: its activation source is not activatable and deactivatable");
        return;
    }
    // Keeps the object that was really subscribed to, so ReleaseDriver removes the handlers from
    // it even if ActivateDeactivateWith is changed later.
    _source = ActivateDeactivateWith;
    _activated = source->OnActivate().Add(this, [this] { Activate(); });
    _deactivated = source->OnDeactivate().Add(this, [this] { Deactivate(); });
}

void AbstractWeaponController::ReleaseDriver() {
    if (auto* source = dynamic_cast<IActivatableDeactivatable*>(_source.get())) {
        source->OnActivate().Remove(_activated);
        source->OnDeactivate().Remove(_deactivated);
    }
    _source = {};
    StopListening();
}

void AbstractWeaponController::Activate() {
    SetEnabled(true);
    EnableWeapon();
}

void AbstractWeaponController::Deactivate() {
    DisableWeapon();
    SetEnabled(false);
}

void AbstractWeaponController::Listen() {
    if (_listening || !GameControls.get()) return;
    _hitPerformed = GameControls.get()->Player().Hit().performed.Add(
        this, [this](InputAction::CallbackContext& context) { HitPressed(context); });
    _listening = true;
}

void AbstractWeaponController::StopListening() {
    if (!_listening) return;
    // The shared controls may already be gone when the world shuts down.
    ::Korvane::GameControls* controls = GameControls.get();
    // HasGameControls is asked before GameControls() is called, and the kept pointer is
    // dereferenced only when it equals the live instance. Otherwise the connection is simply
    // dropped.
    if (controls && InputProvider::HasGameControls() && controls == &InputProvider::GameControls())
        controls->Player().Hit().performed.Remove(_hitPerformed);
    _hitPerformed = {};
    _listening = false;
}

bool AbstractWeaponController::HitInProgress() {
    ::Korvane::GameControls* controls = GameControls.get();
    return controls && controls->Player().Hit().IsInProgress();
}

void AbstractWeaponController::FireStep() {
    AbstractWeapon* weapon = Weapon.get();
    if (!weapon) return;
    weapon->HitStart();
    OnShooted.Invoke();
    if (AbstractWeapon* second = Weapon2.get()) second->HitStart();
    // A press during a running hold replaces its routine, so two loops do not both call HitHold.
    if (_holdRoutine) StopRoutine(_holdRoutine);
    _holdRoutine = StartRoutine(HitHoldCheck());
}

void AbstractWeaponController::HoldBoth() {
    if (AbstractWeapon* weapon = Weapon.get()) weapon->HitHold();
    if (AbstractWeapon* second = Weapon2.get()) second->HitHold();
}

void AbstractWeaponController::EndBoth() {
    if (AbstractWeapon* weapon = Weapon.get()) weapon->HitEnd();
    if (AbstractWeapon* second = Weapon2.get()) second->HitEnd();
}

// With the routine stopped first, its closing HitEnd does not follow; the weapons are ended
// directly here.
void AbstractWeaponController::HitStop() {
    if (_holdRoutine) StopRoutine(_holdRoutine);
    if (AbstractWeapon* weapon = Weapon.get()) weapon->HitIterrupt();
    if (AbstractWeapon* second = Weapon2.get()) second->HitEnd();
}

Routine AbstractWeaponController::HitHoldCheck() {
    while (HitInProgress()) {
        HitHold();
        co_await FixedStep{};
    }
    HitEnd();
}

} // namespace Korvane
