/*
 * Plays one hit effect where each of the weapon's rays ends, ignoring where it began. Awake
 * detaches the effect from its parent, so OnDestroy has to destroy its object separately.
 */
#include "weapons/LaserShootVFX.h"

#include "engine/core/GameObject.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "weapons/AbstractHitscan.h"

namespace Korvane {

void LaserShootVFX::Awake() {
    if (FeedbackPlayer* player = _shootPlayer.get()) player->transform().SetParent(nullptr, true);
    if (AbstractHitscan* weapon = _hitscanWeapon.get()) {
        _subscribed = _hitscanWeapon;
        _cast = weapon->OnTracerCasted().Add(this, [this](Vector3 from, Vector3 to) { CastLaser(from, to); });
    }
}

void LaserShootVFX::OnDestroy() {
    // Uses the weapon Awake subscribed to, even if _hitscanWeapon has been changed since.
    if (AbstractHitscan* weapon = _subscribed.get()) weapon->OnTracerCasted().Remove(_cast);
    if (FeedbackPlayer* player = _shootPlayer.get()) Object::Destroy(player->gameObject());
}

void LaserShootVFX::CastLaser(const Vector3&, const Vector3& to) {
    if (FeedbackPlayer* player = _shootPlayer.get()) player->Play(to, 1.0f);
}

} // namespace Korvane
