#pragma once

#include "engine/core/Quaternion.h"
#include "foundation/Korvane.h"
#include "weapons/projectiles/TargetedMissle.h"

namespace engine {
class Collider;
class Rigidbody;
} // namespace engine

namespace Korvane {

namespace Bots {
class BotRagdollPart;
}

// The firework: flies to a point like the guided missile, or chases a collider, seizes
// the body it reaches (a bot's bone ragdolls its bot), carries it nose up for two seconds
// and then sets its payload off.
class ChristmassMissle : public TargetedMissle {
public:
    static constexpr float kLiftSeconds = 2;
    // The chase ends this close to the target.
    static constexpr float kSeizeDistance = 4;
    // How far from the nose the seized body is held.
    static constexpr float kHoldDistance = 1;

    float _timer = kLiftSeconds;
    bool _fixedRun = false;
    Ref<Collider> _targetCollider;
    Ref<Rigidbody> _targetRb;
    // Chase speed.
    float _speed = 0;
    Ref<Bots::BotRagdollPart> _ragdollPart;
    // Nose straight up.
    Quaternion _upQuat = Quaternion::Euler(-90, 0, 0);

    void Launch(const Vector3& targetPoint, float startSpeed) override;
    void Launch(const Vector3& targetPoint, float startSpeed, const std::any& parameter) override;
    // Chases the collider (the local point is not used), then lifts what it seized.
    void Launch(Collider& targetCollider, const Vector3& targetLocalPosition, float startSpeed) override;

    void FixedUpdate() override;
    void OnDisable() override;

private:
    Routine Chase();
    void Seize();
    void Explode();
};

} // namespace Korvane
