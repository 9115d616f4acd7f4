#pragma once

#include "engine/physics/Physics.h"
#include "foundation/Korvane.h"
#include "weapons/AbstractWeapon.h"

#include <any>

namespace engine {
class FeedbackPlayer;
class Template;
} // namespace engine

namespace Korvane {

class AbstractTargetedProjectile;

// A gun that launches its projectile at a point, or at a point fixed on a collider
// (guided missiles; the firework gun is the player's).
class AbstractTargetedProjectileWeapon : public AbstractWeapon {
public:
    float _projectileSpeed = 0;
    // What each shot spawns; its copy must carry an AbstractTargetedProjectile.
    const Template* _projectile = nullptr;
    Ref<FeedbackPlayer> _onShootFeedback;
    Ref<Transform> _onShootFeedbackT;

    virtual void Shoot(const Vector3& targetPosition);
    // `targetPosition` is in the local space of the hit's transform.
    virtual void Shoot(Collider& targetCollider, const Vector3& targetPosition);
    virtual void Shoot(const Vector3& targetPosition, const Template* projectile);
    virtual void ShootParam(const Vector3& targetPosition, const Template* projectile, const std::any& param);
    virtual void Shoot(Collider& targetCollider, const Vector3& targetLocalPosition,
                       const Template* projectile);

    void Start() override;
    void OnDestroy() override;

protected:
    // The muzzle step and a spawned copy at the aim pose (none when it cannot fire).
    AbstractTargetedProjectile* Spawn(const Template* projectile);
};

// The firework gun: one seizing missile per press at what the aim meets.
class ChristmassGun : public AbstractTargetedProjectileWeapon {
public:
    static constexpr float kRange = 200;
    static constexpr float kMissDistance = 100;

    float _shotDelay = 0;
    float _shotTime = 0;

    void HitStart() override;
    // Only keeps the gate shut while held: one missile per press.
    void HitHold() override;

    bool PassGate();
};

} // namespace Korvane
