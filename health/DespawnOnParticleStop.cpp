/*
 * Subscribes on Awake to the stop signal of the particle system on its own object; without such a
 * system it never despawns itself.
 */
#include "health/DespawnOnParticleStop.h"

#include "engine/core/GameObject.h"
#include "engine/pool/Pool.h"
#include "engine/render/ParticleSystem.h"

namespace Korvane {

void DespawnOnParticleStop::Awake() {
    ParticleSystem* system = GetComponent<ParticleSystem>();
    if (!system) return;
    _subscription = Subscription(
        system->stopped, system->stopped.Add(this, [this](ParticleSystem&) { Pool::Despawn(gameObject()); }),
        system);
}

} // namespace Korvane
