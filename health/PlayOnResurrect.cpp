/*
 * Plays a feedback at each OnReset of the Health found on enable; a missing player makes it
 * silent.
 */
#include "health/PlayOnResurrect.h"

#include "engine/feedback/FeedbackPlayer.h"
#include "health/Health.h"

namespace Korvane {

void PlayOnResurrect::OnEnable() {
    Health* health = _health.get();
    if (!health) return;
    _subscription = Subscription(health->OnReset, health->OnReset.Add(this, [this] { Play(); }), health);
}

void PlayOnResurrect::Play() {
    if (_player) _player->Play();
}

} // namespace Korvane
