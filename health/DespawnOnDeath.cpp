/*
 * Subscribes to the body's death on Awake; _delay is read when the death fires, so later changes
 * to it still count.
 */
#include "health/DespawnOnDeath.h"

#include "engine/core/GameObject.h"
#include "engine/pool/Pool.h"
#include "health/Health.h"

namespace Korvane {

void DespawnOnDeath::Awake() {
    Health* health = _health.get();
    if (!health) return;
    _subscription = Subscription(
        health->OnDeath, health->OnDeath.Add(this, [this] { Pool::Despawn(gameObject(), _delay); }), health);
}

} // namespace Korvane
