/*
 * Fires pooled projectiles along the gun's aim. A press or held step that gets through PassGate
 * runs the muzzle step, picks a direction, spawns the copy at the aim pose and launches it. The
 * muzzle functions are static and take the gun as an argument, so they serve guns outside this
 * class hierarchy too. Detach and Destroy belong together: an effect that has left the gun has to
 * be destroyed separately.
 */
#include "weapons/projectiles/AbstractDirectionalProjectileWeapon.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/pool/Pool.h"
#include "weapons/projectiles/AbstractDirectionalProjectile.h"

#include <fmt/format.h>

namespace Korvane {

void ProjectileMuzzle::Detach(Transform* effect) {
    if (effect) effect->SetParent(nullptr, true);
}

void ProjectileMuzzle::Destroy(Transform* effect) {
    if (effect) Object::Destroy(effect->gameObject());
}

void ProjectileMuzzle::Step(AbstractWeapon& gun, FeedbackPlayer* effect, Transform* effectTransform) {
    Transform* aim = gun.AimTransform.get();
    if (!aim) return;
    // The pose is read before OnShoot runs, so a listener that moves the gun does not shift this
    // shot's effect.
    const Vector3 position = aim->position();
    const Quaternion rotation = aim->rotation();
    gun.OnShoot.Invoke(position, rotation);
    if (effectTransform) effectTransform->SetPositionAndRotation(position, rotation);
    if (effect) effect->Play(position);
}

void AbstractDirectionalProjectileWeapon::Start() {
    ProjectileMuzzle::Detach(_onShootFeedbackT.get());
}

void AbstractDirectionalProjectileWeapon::OnDestroy() {
    ProjectileMuzzle::Destroy(_onShootFeedbackT.get());
}

Vector3 AbstractDirectionalProjectileWeapon::SpreadDirection(float spread) const {
    const Vector3 forward = AimTransform->forward();
    if (spread == 0) return forward;
    const float x = Random::Range(-spread, spread);
    const float y = Random::Range(-spread, spread);
    const float z = Random::Range(-spread, spread);
    // The angles turn the vector about the world axes, not the gun's own.
    return Quaternion::Euler(x, y, z) * forward;
}

void AbstractDirectionalProjectileWeapon::Shoot(float spread) {
    Transform* aim = AimTransform.get();
    if (!aim) return;
    // Tested before the muzzle step, so a gun with nothing to fire gives no event and no effect.
    if (!projectile) {
        Log::Error(fmt::format("'{}' has no projectile to fire", gameObject().name()));
        return;
    }
    ProjectileMuzzle::Step(*this, _onShootFeedback.get(), _onShootFeedbackT.get());
    const Vector3 direction = SpreadDirection(spread);
    GameObject& copy = Pool::Spawn(*projectile, aim->position(), aim->rotation());
    auto* flying = copy.GetComponent<AbstractDirectionalProjectile>();
    if (!flying) {
        Log::Error(fmt::format("'{}' is not a directional projectile", projectile->name()));
        Pool::Despawn(copy);
        return;
    }
    flying->Launch(direction, _projectileSpeed);
}

// Lets a shot through and refuses further ones until _shotDelay has passed: with a delay of 0.5, a
// shot at 10.0 blocks everything up to and including 10.5. Because equality is refused, a press
// and a held step at the same time cannot both fire, even with a delay of zero.
bool DefaultProjectileWeapon::PassGate() {
    const float now = static_cast<float>(Time::time());
    if (now <= _shotTime) return false;
    _shotTime = now + _shotDelay;
    return true;
}

void DefaultProjectileWeapon::HitStart() {
    if (PassGate()) Shoot(_spread);
}

void DefaultProjectileWeapon::HitHold() {
    if (PassGate()) Shoot(_spread);
}

} // namespace Korvane
