/*
 * Each entry reported by the trigger closes the collider and starts a routine that opens it again
 * after the wait.
 */
#include "world/triggers/TriggerCooldown.h"

#include "foundation/time/TimersHelper.h"

namespace Korvane {

void TriggerCooldown::OnEnable() {
    AbstractCharacterTrigger* trigger = _trigger.get();
    if (!trigger) return;
    _subscription = Subscription(trigger->OnTriggerEntered,
                                 trigger->OnTriggerEntered.Add(this, [this] { StartCooldown(); }), trigger);
}

void TriggerCooldown::StartCooldown() {
    if (_collider) _collider->SetEnabled(false);
    StartRoutine(Cooldown());
}

Routine TriggerCooldown::Cooldown() {
    // Only a negative delay picks the shared wait; 0 goes to the other branch as a wait of zero
    // seconds.
    if (delay < 0) {
        co_await TimersHelper::Wait1;
    } else {
        co_await Seconds(delay);
    }
    if (_collider) _collider->SetEnabled(true);
}

} // namespace Korvane
