/*
 * Plays a feedback at each OnDamaged of the Health found on enable; with no Health there it
 * subscribes to nothing.
 */
#include "health/OnTakeDamagePlayer.h"

#include "engine/feedback/FeedbackPlayer.h"
#include "health/Health.h"

namespace Korvane {

void OnTakeDamagePlayer::OnEnable() {
    Health* health = _health.get();
    if (!health) return;
    _subscription = Subscription(health->OnDamaged, health->OnDamaged.Add(this, [this] { Play(); }), health);
}

void OnTakeDamagePlayer::Play() {
    if (_player) _player->Play();
}

} // namespace Korvane
