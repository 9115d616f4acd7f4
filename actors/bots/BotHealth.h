#pragma once

#include "engine/core/Static.h"
#include "engine/render/Material.h"
#include "health/Health.h"

#include <vector>

namespace Korvane::Bots {

// A bot's hit points. OnBotSpawned is raised once per bot object (when it first wakes,
// not on a reuse from the pool); OnBotDestroyed on the first death of each life only,
// so that later hits of a body already dead count nothing.
class BotHealth : public Health {
public:
    static inline Static<Event<>> OnBotSpawned;
    static inline Static<Event<>> OnBotDestroyed;

    MaterialPtr _damageMaterial;
    MaterialPtr _defaultMaterial;
    std::vector<MaterialPtr> _defaultMaterials;
    // The hit countdown: it drives no visible change yet.
    float returnMaterialDelay = 0;
    bool _isTaskProcessing = false;

    void Awake() override;
    void TakeDamageHandler() override;
    void DeathHandler() override;

private:
    Task<> CountDownHit();
};

} // namespace Korvane::Bots
