#pragma once

#include "engine/async/Behaviour.h"
#include "engine/async/Waits.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"
#include "foundation/Korvane.h"

#include <vector>

namespace engine {
class Template;
}

namespace Korvane::Bots {

// Replaces dead bots with new buildable bots: it counts every bot that wakes and every
// death, and while the count is below the target it makes one new bot a second.
class PopulationController : public Behaviour {
public:
    std::vector<Ref<Transform>> _spawnPoints;
    // Templates of bots the building tool can place.
    std::vector<const Template*> _spawnable;
    int _targetPopulation = 0;
    int _populationCounter = 0;
    Seconds _spawnInterval{1};

    void Awake() override;
    void OnDestroy() override;
    void BotSpawned();
    void BotDestroyed();

private:
    Routine Refill();

    Connection _onSpawned, _onDestroyed;
};

} // namespace Korvane::Bots
