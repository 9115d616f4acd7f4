/*
 * Keeps bots coming through one endless routine, started on enable and stopped on disable. The
 * routine makes a first batch, then compares the shared BotLimiter count with the minimum after
 * each wait, and SpawnBot picks a random template and spawn point for the pool.
 */
#include "actors/bots/BotAutospawner.h"

#include "actors/bots/BotLimiter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/pool/Pool.h"
#include "foundation/time/GlobalFreezer.h"
#include "foundation/time/TimersHelper.h"

#include <algorithm>

namespace Korvane::Bots {

void BotAutospawner::OnEnable() {
    StartRoutine(Autospawn());
}

void BotAutospawner::OnDisable() {
    StopAllRoutines();
}

Routine BotAutospawner::Autospawn() {
    co_await TimersHelper::Wait3;
    // With a minimum of 5 this makes 4 calls in a row, looking at neither the count nor the
    // freeze.
    for (int i = 0; i < _minimumBots - 1; ++i)
        SpawnBot();
    for (;;) {
        co_await TimersHelper::Wait5;
        // A turn skipped because of a freeze is not made up: the next check comes after another
        // full wait.
        if (BotLimiter::CurrentBotsCount.get() < _minimumBots && !GlobalFreezer::IsFreezed()) SpawnBot();
    }
}

void BotAutospawner::SpawnBot() {
    if (BotTemplates.empty() || _spawnPoints.empty()) {
        Log::Warning(gameObject().name() + ": the autospawner has no bot template or no spawn point");
        return;
    }
    const Template* bot =
        BotTemplates[static_cast<size_t>(Random::Range(0, static_cast<int>(BotTemplates.size())))];
    Transform* point =
        _spawnPoints[static_cast<size_t>(Random::Range(0, static_cast<int>(_spawnPoints.size())))].get();
    if (!bot || !point) return;
    Pool::Spawn(*bot, point->position(), point->rotation());
}

void BotAutospawner::DecreaseShockBot() {
    _shockBotsCount = std::max(0, _shockBotsCount - 1);
}

} // namespace Korvane::Bots
