/*
 * Sets off a timed series of explosions whenever OnUltimatePlay is raised while the component is
 * enabled. Each play starts its own Blasts task, so overlapping plays run separate series.
 */
#include "weapons/ultimates/GreenSawUltimate.h"

#include "engine/async/Waits.h"
#include "engine/core/Transform.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "health/ExplosionService.h"

namespace Korvane {

void GreenSawUltimate::OnEnable() {
    _play = OnUltimatePlay.Add(this, [this] { PlayAOE(); });
}

void GreenSawUltimate::OnDisable() {
    OnUltimatePlay.Remove(_play);
}

void GreenSawUltimate::PlayAOE() {
    Blasts().Forget(this);
}

Task<> GreenSawUltimate::Blasts() {
    Transform* point = _damagePoint.get();
    // The direction is read once here, while Blast reads the position each time: the blasts follow
    // a moving point but keep pushing the original way.
    Vector3 impulse = point ? point->forward() * _impulse : Vector3::zero;
    co_await Delay(2000);
    Blast(impulse);
    co_await Delay(1000);
    Blast(impulse);
    co_await Delay(1000);
    Blast(impulse);
}

void GreenSawUltimate::Blast(const Vector3& impulse) {
    Transform* point = _damagePoint.get();
    // The point may have gone during a delay; the explosion and its feedback are then both
    // skipped.
    if (!point) return;
    ExplosionService::ExplodeInPostitonNoFalloff(point->position(), _damageRadius, _layerMask, impulse,
                                                 kDamage);
    if (FeedbackPlayer* player = _impulsePlayer.get()) player->Play();
}

} // namespace Korvane
