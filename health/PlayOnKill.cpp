/*
 * Plays a feedback at each OnDeath of the Health found on enable; a missing player makes it
 * silent.
 */
#include "health/PlayOnKill.h"

#include "engine/feedback/FeedbackPlayer.h"
#include "health/Health.h"

namespace Korvane {

void PlayOnKill::OnEnable() {
    Health* health = _health.get();
    if (!health) return;
    _subscription = Subscription(health->OnDeath, health->OnDeath.Add(this, [this] { Play(); }), health);
}

void PlayOnKill::Play() {
    if (_player) _player->Play();
}

} // namespace Korvane
