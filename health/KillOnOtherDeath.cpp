/*
 * Subscribes to the other body's OnDeath on waking and answers with Kill, which goes through
 * ApplyDamage, so invulnerability still applies.
 */
#include "health/KillOnOtherDeath.h"

#include "health/Health.h"

namespace Korvane {

void KillOnOtherDeath::Awake() {
    Health* other = _otherHealth.get();
    if (!other) return;
    _subscription = Subscription(other->OnDeath,
                                 other->OnDeath.Add(this,
                                                    [this] {
                                                        // Checked when the event fires, since the own body
                                                        // may be gone by then.
                                                        if (_selfHealth) _selfHealth->Kill();
                                                    }),
                                 other);
}

} // namespace Korvane
