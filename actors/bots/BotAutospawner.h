#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Transform.h"
#include "foundation/Korvane.h"

#include <vector>

namespace engine {
class Template;
}

namespace Korvane::Bots {

// Fills the level from the pool 3 s after it starts (one short of the minimum) and adds
// one bot every 5 s while fewer than the minimum are counted and the world is not frozen.
class BotAutospawner : public Behaviour {
public:
    int _minimumBots = 5;
    std::vector<const Template*> BotTemplates;
    std::vector<Ref<Transform>> _spawnPoints;
    int _shockBotsCount = 0;

    void OnEnable() override;
    // A disabled autospawner stops for good, until it is enabled again.
    void OnDisable() override;
    void SpawnBot();
    void DecreaseShockBot();

private:
    Routine Autospawn();
};

} // namespace Korvane::Bots
