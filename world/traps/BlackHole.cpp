/*
 * Drives two area effects through ExplosionService: one acts on each physics step until its
 * lifetime runs out and then blasts once, the other fires on request. Both go back to the pool if
 * it spawned them and are destroyed otherwise. OnSpawn resets the lifetime and the death flag so
 * that a pooled object can run again.
 */
#include "world/traps/BlackHole.h"

#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/PoolSystem.h"
#include "health/ExplosionService.h"

namespace Korvane {

namespace {
// A copy placed without the pool goes the same second later.
Task<> DestroyLater(Ref<GameObject> object, float seconds) {
    co_await Seconds(seconds);
    // The object may already be gone when the wait ends.
    if (object) Object::Destroy(object.get());
}
} // namespace

void BlackHole::Awake() {
    _t = Ref<Transform>(&transform());
}

void BlackHole::OnSpawn() {
    _isDeathPlaying = false;
    _lifeTime = _lifeTimeMax;
    if (_mainPlayer) _mainPlayer->Play();
}

void BlackHole::FixedUpdate() {
    const Vector3 centre = transform().position();
    if (_lifeTime > 0) {
        // Impulse and damage apply per physics step, not per second: at a 0.02 s step, a 2 s life
        // means about 100 calls.
        ExplosionService::ExplodeInPostiton(centre, _radius, _layerMask, _impulse, _damage,
                                            ForceMode::VelocityChange);
        _lifeTime -= Time::fixedDeltaTime();
        return;
    }
    // Physics steps go on during the despawn delay, and this flag keeps them from repeating the
    // blast.
    if (_isDeathPlaying) return;
    _isDeathPlaying = true;
    ExplosionService::ExplodeInPostiton(centre, _radius * kBlastRadiusFactor, _layerMask, _explosionImpulse,
                                        _explosionDamage, ForceMode::VelocityChange);
    PoolSystem& pool = PoolSystem::Current();
    if (pool.IsSpawned(gameObject()))
        pool.Despawn(gameObject(), kDespawnDelay);
    else
        DestroyLater(Ref<GameObject>(&gameObject()), kDespawnDelay).Forget();
}

void AOENoFallOff::ExplodeNow() {
    if (!enabled()) return;
    ExplosionService::ExplodeInPostitonNoFalloff(transform().position(), _radius, _layerMask, _impulse,
                                                 _damage);
    if (_despawnAfterActivate) Despawn();
}

void AOENoFallOff::Despawn() {
    PoolSystem& pool = PoolSystem::Current();
    if (pool.IsSpawned(gameObject()))
        pool.Despawn(gameObject(), 0);
    else
        Object::Destroy(gameObject());
}

} // namespace Korvane
