#include "health/HealthSpawner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "health/Health.h"

#include <memory>

namespace Korvane {

void HealthSpawner::OnEnable() {
    if (_botHealth) return;
    StartRoutine(SpawnAfter(_spawnDelay));
}

Routine HealthSpawner::SpawnAfter(float seconds) {
    co_await engine::Seconds(seconds);
    Spawn();
}

void HealthSpawner::Spawn() {
    if (!_template || _spawnPoints.empty()) return;
    Transform* point =
        _spawnPoints[static_cast<size_t>(Random::Range(0, static_cast<int>(_spawnPoints.size())))];
    if (!point) return;
    GameObject& copy = World::Current().Instantiate(*_template, point->position(), point->rotation());
    copy.SetActive(true);
    Health* health = copy.GetComponent<Health>();
    if (!health) return;
    // One shot: the handler removes itself before the respawn waits. Bound to the
    // spawner, so a copy that dies after the spawner is gone calls nothing.
    auto connection = std::make_shared<Connection>();
    Ref<Health> dead(health);
    *connection = health->OnDeath.Add(this, [this, connection, dead] {
        if (dead) dead->OnDeath.Remove(*connection);
        if (gameObject().activeInHierarchy()) StartRoutine(SpawnAfter(_respawnDelay));
    });
}

} // namespace Korvane
