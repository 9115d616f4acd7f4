/*
 * Fires projectiles at a point or at a spot on a collider. The short Shoot overloads fill in the
 * gun's own _projectile and pass on to the longer ones, which get their copy from Spawn and launch
 * it only if there is one. ChristmassGun chooses between the two kinds of target with a raycast on
 * each press that passes its gate.
 */
#include "weapons/projectiles/AbstractTargetedProjectileWeapon.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/pool/Pool.h"
#include "weapons/projectiles/AbstractDirectionalProjectileWeapon.h"
#include "weapons/projectiles/AbstractTargetedProjectile.h"

#include <fmt/format.h>

namespace Korvane {

void AbstractTargetedProjectileWeapon::Start() {
    ProjectileMuzzle::Detach(_onShootFeedbackT.get());
}

void AbstractTargetedProjectileWeapon::OnDestroy() {
    ProjectileMuzzle::Destroy(_onShootFeedbackT.get());
}

// Returns null without an aim, without a projectile, or when the copy lacks the needed component.
// The first two leave before the muzzle step; in the last case OnShoot and the effect have already
// run, and the copy goes back to the pool.
AbstractTargetedProjectile* AbstractTargetedProjectileWeapon::Spawn(const Template* projectile) {
    Transform* aim = AimTransform.get();
    if (!aim) return nullptr;
    if (!projectile) {
        Log::Error(fmt::format("'{}' has no projectile to fire", gameObject().name()));
        return nullptr;
    }
    ProjectileMuzzle::Step(*this, _onShootFeedback.get(), _onShootFeedbackT.get());
    GameObject& copy = Pool::Spawn(*projectile, aim->position(), aim->rotation());
    auto* flying = copy.GetComponent<AbstractTargetedProjectile>();
    if (!flying) {
        Log::Error(fmt::format("'{}' is not a targeted projectile", projectile->name()));
        Pool::Despawn(copy);
    }
    return flying;
}

void AbstractTargetedProjectileWeapon::Shoot(const Vector3& targetPosition) {
    Shoot(targetPosition, _projectile);
}

void AbstractTargetedProjectileWeapon::Shoot(Collider& targetCollider, const Vector3& targetPosition) {
    Shoot(targetCollider, targetPosition, _projectile);
}

void AbstractTargetedProjectileWeapon::Shoot(const Vector3& targetPosition, const Template* projectile) {
    if (AbstractTargetedProjectile* flying = Spawn(projectile))
        flying->Launch(targetPosition, _projectileSpeed);
}

void AbstractTargetedProjectileWeapon::ShootParam(const Vector3& targetPosition, const Template* projectile,
                                                  const std::any& param) {
    if (AbstractTargetedProjectile* flying = Spawn(projectile))
        flying->Launch(targetPosition, _projectileSpeed, param);
}

void AbstractTargetedProjectileWeapon::Shoot(Collider& targetCollider, const Vector3& targetLocalPosition,
                                             const Template* projectile) {
    // A plain reference cannot show that its object is gone, so the target is held as a Ref across
    // the spawn and tested afterwards.
    Ref<Collider> target(&targetCollider);
    AbstractTargetedProjectile* flying = Spawn(projectile);
    // The spawn's wake-up may have cost the target its life.
    if (flying && target) flying->Launch(*target, targetLocalPosition, _projectileSpeed);
}

// _shotTime is the last moment at which a shot is still refused, so passing the gate at 5.0 with a
// delay of 1 shuts it through 6.0.
bool ChristmassGun::PassGate() {
    const float now = static_cast<float>(Time::time());
    if (now <= _shotTime) return false;
    _shotTime = now + _shotDelay;
    return true;
}

void ChristmassGun::HitStart() {
    if (!PassGate()) return;
    Transform* aim = AimTransform.get();
    if (!aim) return;
    const Vector3 origin = aim->position();
    const Vector3 direction = aim->forward().Normalized();
    RaycastHit hit;
    if (Physics::Raycast(origin, direction, hit, kRange, _layerMask.value)) {
        Collider* collider = hit.collider.get();
        Transform* frame = hit.transform.get();
        if (collider && frame) {
            // The hit point is stored relative to the hit transform, so it stays on the same spot
            // when the target moves.
            Shoot(*collider, frame->InverseTransformPoint(hit.point));
            return;
        }
    }
    // Also reached when the ray hit something whose collider or transform is no longer there. The
    // direction has unit length, so the point lies 100 m out, although the ray reaches 200 m.
    Shoot(origin + direction * kMissDistance);
}

// A held step that passes the gate fires nothing but moves _shotTime on. A new press may therefore
// have to wait after letting go: with a delay of 1 and the last passing step at 7.0, until after
// 8.0.
void ChristmassGun::HitHold() {
    PassGate();
}

} // namespace Korvane
