/*
 * Fires by casting twice along the aim: a ray decides whether there is a shot at all, then a
 * sphere sweep gives the distance at which the pooled object appears. HitStart spends the delay
 * gate first and plays its feedback whether or not anything was spawned.
 */
#include "weapons/projectiles/SpawnInPointGun.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/pool/Pool.h"

#include <fmt/format.h>

namespace Korvane {

bool SpawnInPointGun::PassGate() {
    const float now = static_cast<float>(Time::time());
    // A shot at 10 s with a delay of 0.5 blocks calls up to and including 10.5.
    if (now <= _shotTime) return false;
    _shotTime = now + _shotDelay;
    return true;
}

void SpawnInPointGun::HitStart() {
    if (!PassGate()) return;
    SpawnShot();
    if (FeedbackPlayer* player = OnHitStartPlayer.get()) player->Play();
}

bool SpawnInPointGun::SpawnShot() {
    Transform* aim = AimTransform.get();
    if (!aim) return false;
    if (!_spawnInPoint) {
        Log::Error(fmt::format("'{}' has nothing to spawn", gameObject().name()));
        return false;
    }
    const Vector3 origin = aim->position();
    const Vector3 direction = aim->forward().Normalized();
    if (!Physics::Raycast(origin, direction, _hit, kRange, _layerMask.value, QueryTriggerInteraction::Ignore))
        return false;
    const Vector3 sweepStart = _hit.distance > kNearDistance ? origin + direction * kFarStart : origin;
    // Its result counts hit or miss: a miss reads as distance 0.
    _hit = RaycastHit{};
    Physics::SphereCast(sweepStart, _spherecastRadius, direction, _hit, kRange, _layerMask.value,
                        QueryTriggerInteraction::Ignore);
    // The distance counts from sweepStart but is applied from origin, so a far spawn falls
    // kFarStart short: a flat wall met head-on at 20 m with radius 1 gives 20 - 3 - 1 = 16 m.
    const Vector3 at = origin + direction * _hit.distance;
    Pool::Spawn(*_spawnInPoint, at, Quaternion::identity);
    OnTracerCasted().Invoke(origin, at);
    return true;
}

} // namespace Korvane
