#pragma once

#include "foundation/Korvane.h"
#include "weapons/AbstractWeapon.h"

namespace engine {
class FeedbackPlayer;
class Template;
} // namespace engine

namespace Korvane {

// The muzzle part every projectile shot shares: OnShoot at the aim pose and the muzzle
// effect moved there and played. The effect's transform leaves the gun when it starts, so
// a burst stays where it was fired.
struct ProjectileMuzzle {
    static void Detach(Transform* effect);
    static void Destroy(Transform* effect);
    static void Step(AbstractWeapon& gun, FeedbackPlayer* effect, Transform* effectTransform);
};

// A gun that spawns a pooled projectile at the muzzle and launches it along the aim
// (rockets, grenades, thrown charges).
class AbstractDirectionalProjectileWeapon : public AbstractWeapon {
public:
    float _projectileSpeed = 0;
    // What each shot spawns; its copy must carry an AbstractDirectionalProjectile.
    const Template* projectile = nullptr;
    Ref<FeedbackPlayer> _onShootFeedback;
    Ref<Transform> _onShootFeedbackT;

    // One projectile along the aim, or spread by up to `spread` degrees per axis.
    virtual void Shoot(float spread);

    // The aim forward turned by three angles drawn in [-spread, spread]; 0 draws nothing.
    Vector3 SpreadDirection(float spread) const;

    void Start() override;
    void OnDestroy() override;
};

// Fires through the fire gate on a press and on every held step past the shot delay; the
// first shot of a press is already spread.
class DefaultProjectileWeapon : public AbstractDirectionalProjectileWeapon {
public:
    float _spread = 0;
    float _shotDelay = 0;
    float _shotTime = 0;

    void HitStart() override;
    void HitHold() override;

    bool PassGate();
};

} // namespace Korvane
