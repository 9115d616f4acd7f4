#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Static.h"
#include "engine/input/InputAction.h"
#include "foundation/Korvane.h"
#include "weapons/AbstractWeapon.h"

namespace Korvane {

class CharacterReferencesHolder;
class GameControls;

// The weapon driver: turns the Hit action into the weapon calls. A press starts a shot
// (HitStart), holding calls HitHold once after every physics step, releasing calls HitEnd.
// Every virtual is defined in this header and forwards to the driver's own steps, so the
// class has no key function and the character can look the player's slot up without
// linking the weapons library.
class AbstractWeaponController : public Behaviour {
public:
    // The signal source whose activation enables the driver and whose deactivation
    // disables it; expected to be an IActivatableDeactivatable.
    Ref<Component> ActivateDeactivateWith;
    // The weapon in the right hand, and the left copy of an akimbo pair (or none).
    Ref<AbstractWeapon> Weapon;
    Ref<AbstractWeapon> Weapon2;
    // After a new weapon (pair) is set up; the second is null for a single weapon.
    Event<AbstractWeapon*, AbstractWeapon*> OnWeaponSelected;
    // On every accepted press, between the two weapons' HitStart.
    Event<> OnShooted;
    // The shared controls, taken when any driver wakes.
    static inline Static<::Korvane::GameControls*> GameControls{nullptr};

    RoutineHandle _holdRoutine;
    RoutineHandle _delayRoutine;

    void Awake() override { WakeDriver(); }
    void OnDestroy() override { ReleaseDriver(); }
    virtual void AttachFromHolder(CharacterReferencesHolder&) {}
    // Stops listening to Hit; a second call does nothing.
    virtual void DisableWeapon() { StopListening(); }
    // Listens to Hit; a second call adds nothing, so one press fires once however often the
    // driver was enabled.
    virtual void EnableWeapon() { Listen(); }
    // The firing step.
    virtual void HitPressed() { FireStep(); }
    virtual void HitHold() { HoldBoth(); }
    virtual void HitEnd() { EndBoth(); }

    void Activate();
    void Deactivate();
    // The performed handler of Hit.
    void HitPressed(InputAction::CallbackContext&) { HitPressed(); }
    void HitStop();
    bool isListening() const { return _listening; }

protected:
    void WakeDriver();
    void ReleaseDriver();
    void Listen();
    void StopListening();
    void FireStep();
    void HoldBoth();
    void EndBoth();
    // Hold while Hit is in progress, a HitHold now and one after every physics step; the
    // release gives one HitEnd.
    Routine HitHoldCheck();
    static bool HitInProgress();

private:
    Connection _hitPerformed;
    bool _listening = false;
    Connection _activated;
    Connection _deactivated;
    Ref<Component> _source;
};

} // namespace Korvane
