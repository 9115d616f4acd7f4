#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "foundation/Korvane.h"

#include <vector>

namespace Korvane {

class Health;

// Keeps a damageable template alive: spawns a copy at a random spawn point a while after
// it is enabled, and another a while after each copy dies. Each enable starts one more
// spawn (nothing sets _botHealth, which would turn the spawner off).
class HealthSpawner : public Behaviour {
public:
    float _spawnDelay = 0;
    float _respawnDelay = 0;
    const Template* _template = nullptr;
    Ref<Health> _botHealth;
    std::vector<Ref<Transform>> _spawnPoints;

    void OnEnable() override;

private:
    Routine SpawnAfter(float seconds);
    void Spawn();
};

} // namespace Korvane
