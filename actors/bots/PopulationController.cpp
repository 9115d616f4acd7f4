/*
 * Keeps a running balance of bots from the static spawn and death events, and refills it one bot
 * at a time. A death starts the refill routine when the balance falls below target; waking bots
 * raise it again.
 */
#include "actors/bots/PopulationController.h"

#include "actors/bots/BotHealth.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace Korvane::Bots {

void PopulationController::Awake() {
    _onSpawned = BotHealth::OnBotSpawned->Add(this, [this] { BotSpawned(); });
    _onDestroyed = BotHealth::OnBotDestroyed->Add(this, [this] { BotDestroyed(); });
}

void PopulationController::OnDestroy() {
    BotHealth::OnBotSpawned->Remove(_onSpawned);
    BotHealth::OnBotDestroyed->Remove(_onDestroyed);
}

void PopulationController::BotSpawned() {
    ++_populationCounter;
}

void PopulationController::BotDestroyed() {
    --_populationCounter;
    // The count drops even while this object is inactive, but no refill starts then.
    if (_populationCounter < _targetPopulation && gameObject().activeInHierarchy()) StartRoutine(Refill());
}

Routine PopulationController::Refill() {
    while (_populationCounter < _targetPopulation) {
        if (_spawnable.empty() || _spawnPoints.empty()) {
            Log::Warning(gameObject().name() +
                         ": the population controller has no bot template or no spawn point");
            co_return;
        }
        const Template* bot =
            _spawnable[static_cast<size_t>(Random::Range(0, static_cast<int>(_spawnable.size())))];
        Transform* point =
            _spawnPoints[static_cast<size_t>(Random::Range(0, static_cast<int>(_spawnPoints.size())))].get();
        if (!bot || !point) co_return;
        // The counter is not touched here: the new bot's spawn event raises it. With a target of
        // 5, one death leaves 4, one bot is made, and the loop ends after the wait at 5.
        World::Current().Instantiate(*bot, point->position(), Quaternion::identity);
        co_await _spawnInterval;
    }
}

} // namespace Korvane::Bots
