#pragma once

#include "engine/async/Behaviour.h"
#include "foundation/Korvane.h"
#include "weapons/AbstractHitscan.h"
#include "weapons/projectiles/AbstractTargetedProjectileWeapon.h"

namespace engine {
class AimIK;
}
class LerpFollower;

namespace Korvane {

class LaserBeamVisual;

// Guns that turn themselves toward a target with an aim solver and fire without a player.
// Scene events (volumes, animations) call the public entry points; nothing else gives them a
// target.

// One SetTarget, one shot: the gun swings onto the target, fires _shotDelay after the target
// was set, flashes its laser, lowers its aim 0.2 s later and drops the target.
class AIAimHitscanGun : public AbstractHitscan {
public:
    static constexpr float kMixDuration = 0.4f;
    static constexpr float kLaserShowSeconds = 0.2f;
    static constexpr float kLaserFadeSeconds = 1;

    Ref<AimIK> _aimIK;
    Ref<Transform> _target;
    float _shotDelay = 1;
    Ref<::LerpFollower> _targetFollower;
    float _nextShotTime = 0;
    Ref<LaserBeamVisual> _laser;
    RoutineHandle _disableLaserRoutine;

    void SetTarget(Transform* target);
    void LateUpdate() override;
    void UpdateGun();
    void ClearTargetStart();
    void ClearTarget();

private:
    Routine DisableLaser();
};

// Fires its projectile at the held target every _shotDelay (the first after half of it),
// never while the world is frozen, until something clears the target.
class AIAimProjectileGun : public AbstractTargetedProjectileWeapon {
public:
    static constexpr float kMixDuration = 0.4f;

    Ref<AimIK> _aimIK;
    Ref<Transform> _target;
    float _shotDelay = 2;
    float _nextShotTime = 0;
    bool IsAutoFire = true;

    void SetTarget(Transform* target) { SetTarget(target, kMixDuration); }
    void SetTarget(Transform* target, float mixDurarion);
    using AbstractTargetedProjectileWeapon::Shoot;
    void Shoot();
    void Shoot(const Template* projectile);
    void Update() override;
    void UpdateGun();
    void ClearTargetStart();
    void ClearTarget();
};

} // namespace Korvane
