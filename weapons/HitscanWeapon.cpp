/*
 * Fires through one gate shared by press and hold, so the exact first shot also delays the first
 * spread one.
 */
#include "weapons/HitscanWeapon.h"

#include "engine/core/Time.h"
#include "engine/feedback/FeedbackPlayer.h"

namespace Korvane {

bool HitscanWeapon::PassGate() {
    const float now = static_cast<float>(Time::time());
    // With a delay of 0.5, a shot at 2.0 refuses 2.5 itself and passes anything later.
    if (now <= _shotTime) return false;
    _shotTime = now + _shotDelay;
    return true;
}

void HitscanWeapon::HitStart() {
    if (!PassGate()) return;
    Shoot(0);
    if (FeedbackPlayer* player = OnHitStartPlayer.get()) player->Play();
}

void HitscanWeapon::HitHold() {
    if (!PassGate()) return;
    Shoot(_spread);
}

void HitscanWeapon::HitEnd() {
    if (FeedbackPlayer* player = OnHitStartPlayer.get()) player->Stop();
    if (FeedbackPlayer* player = OnHitEndPlayer.get()) player->Play();
}

} // namespace Korvane
