/*
 * Ties a Health's two death events to one feedback sequence: subscribes on enable, drops both on
 * disable, and switches one entry on or off before each play.
 */
#include "health/OnDeathPlayer.h"

#include "engine/core/Log.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "health/Health.h"

namespace Korvane {

void OnDeathPlayer::OnEnable() {
    Health* health = _health.get();
    if (!health) return;
    _onDeath = Subscription(health->OnDeath, health->OnDeath.Add(this, [this] { OnDeath(); }), health);
    _onFastDeath =
        Subscription(health->OnFastDeath, health->OnFastDeath.Add(this, [this] { OnFastDeath(); }), health);
}

void OnDeathPlayer::OnDisable() {
    _onDeath.Reset();
    _onFastDeath.Reset();
}

void OnDeathPlayer::OnDeath() {
    Log::Info("OnDeathPlayer");
    FeedbackPlayer* player = _player.get();
    if (!player || player->isPlaying()) return;
    SetSkippableActive(true);
    player->Play();
}

// Unlike OnDeath this has no isPlaying check, so a fast death calls Play even while the sequence
// runs.
void OnDeathPlayer::OnFastDeath() {
    FeedbackPlayer* player = _player.get();
    if (!player) return;
    SetSkippableActive(false);
    player->Play();
}

void OnDeathPlayer::SetSkippableActive(bool active) {
    // With the default of -1 both deaths play the same entries.
    if (_skipablePause < 0) return;
    if (FeedbackEntry* entry = _player ? _player->entry(_skipablePause) : nullptr) entry->active = active;
}

} // namespace Korvane
