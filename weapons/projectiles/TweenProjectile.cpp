/*
 * Moves a javelin in two chained tweens, a slowing rise and an accelerating dive, then lights its
 * explosive. The point launches only choose the rise distance and hand over to JavelinMove, whose
 * completion callback starts Dive. Both stages share _move, so killing it in OnDisable stops
 * whichever is running.
 */
#include "weapons/projectiles/TweenProjectile.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/tween/Tweens.h"
#include "weapons/projectiles/Explosible.h"

#include <cmath>

namespace Korvane {

// OutQuad starts at twice its average speed, so doubling the time makes the javelin leave at the
// given speed: 20 m at 10 m/s takes 4 s.
float TweenProjectile::RiseSeconds(float distance, float speed) {
    // A javelin launched without speed jumps to the top instead of dividing by zero.
    return speed > 0 ? distance * 2 / speed : 0;
}

// Solves distance = acceleration * t * t / 2 for t, the motion InQuad follows: 20 m at 10 m/s²
// takes 2 s. Without acceleration the dive takes no time.
float TweenProjectile::DiveSeconds(float distance, float acceleration) {
    return acceleration > 0 ? std::sqrt(2 * distance / acceleration) : 0;
}

void TweenProjectile::Launch(const Vector3& targetPoint, float startSpeed) {
    Transform* t = transformOrOwn();
    JavelinMove(t->position() + t->forward() * _preAttackRange, startSpeed, targetPoint, _acceleration);
}

void TweenProjectile::Launch(const Vector3& targetPoint, float startSpeed, const std::any& parameter) {
    float range = _preAttackRange;
    // any_cast matches the exact type, so an int or a double also falls back to the javelin's own
    // range.
    if (const float* given = std::any_cast<float>(&parameter)) {
        range = *given;
    } else {
        Log::Warning("A javelin launch parameter is not a rise distance; the javelin's own is used");
    }
    Transform* t = transformOrOwn();
    JavelinMove(t->position() + t->forward() * range, startSpeed, targetPoint, _acceleration);
}

void TweenProjectile::Launch(Collider&, const Vector3&, float) {}

void TweenProjectile::JavelinMove(const Vector3& topPoint, float startSpeed, const Vector3& targetPoint,
                                  float acceleration) {
    if (FeedbackPlayer* player = _startPlayer.get()) player->Play();
    if (_targetMarkerTemplate) _targetMarker.Spawn(_targetMarkerTemplate, targetPoint);
    Transform* t = transformOrOwn();
    // A relaunch drops the earlier tween first, so that two never move the same transform.
    _move.Kill();
    const float rise = RiseSeconds(Vector3::Distance(t->position(), topPoint), startSpeed);
    Ref<TweenProjectile> self(this);
    _move =
        Tweens::Move(*t, topPoint, rise).SetEase(Ease::OutQuad).OnComplete([self, targetPoint, acceleration] {
            if (TweenProjectile* javelin = self.get()) javelin->Dive(targetPoint, acceleration);
        });
}

// The target is taken by value because the caller's copy lives in the rise tween's callback, which
// assigning _move may destroy.
void TweenProjectile::Dive(Vector3 targetPoint, float acceleration) {
    if (FeedbackPlayer* player = _attackStartPlayer.get()) player->Play();
    Transform* t = transformOrOwn();
    const Vector3 toTarget = targetPoint - t->position();
    // A target at the javelin's own position gives no direction to face, so the rotation is kept.
    if (toTarget.Magnitude() > 0.00001f) t->SetRotation(Quaternion::LookRotation(toTarget.Normalized()));
    const float dive = DiveSeconds(toTarget.Magnitude(), acceleration);
    Ref<TweenProjectile> self(this);
    _move =
        Tweens::Move(*t, targetPoint, dive).SetEase(Ease::InQuad).SetDelay(kAttackPause).OnComplete([self] {
            TweenProjectile* javelin = self.get();
            if (!javelin) return;
            javelin->OnHit.Invoke();
            // The listener may have destroyed the javelin, and the raw pointer would not show it;
            // the Ref is tested again here and after the explosive.
            if (!self) return;
            if (Korvane::Explosible* explosive = javelin->Explosible.get()) explosive->ExplodeWithDelay();
            if (self) javelin->_targetMarker.Return();
        });
}

void TweenProjectile::OnDisable() {
    _move.Kill();
    _targetMarker.Return();
}

} // namespace Korvane
