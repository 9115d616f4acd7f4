/*
 * Extends the health handlers with static bot events and a countdown that each hit rewinds.
 */
#include "actors/bots/BotHealth.h"

#include "engine/core/Time.h"

namespace Korvane::Bots {

void BotHealth::Awake() {
    Health::Awake();
    OnBotSpawned->Invoke();
}

void BotHealth::DeathHandler() {
    // Read before the base handler runs, because that call may change the flag.
    const bool firstDeathOfLife = !IsDead;
    Health::DeathHandler();
    if (firstDeathOfLife) OnBotDestroyed->Invoke();
}

void BotHealth::TakeDamageHandler() {
    Health::TakeDamageHandler();
    returnMaterialDelay = 0.15f;
    // A hit during the countdown only resets the delay, so one task runs at a time.
    if (!_isTaskProcessing) CountDownHit().Forget(this);
}

Task<> BotHealth::CountDownHit() {
    _isTaskProcessing = true;
    while (returnMaterialDelay > 0) {
        co_await NextFrame{};
        returnMaterialDelay -= Time::deltaTime();
    }
    _isTaskProcessing = false;
}

} // namespace Korvane::Bots
