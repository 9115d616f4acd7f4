#pragma once

#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "foundation/Korvane.h"
#include "weapons/projectiles/AbstractTargetedProjectile.h"
#include "weapons/projectiles/MissilePath.h"

namespace engine {
class FeedbackPlayer;
class Template;
} // namespace engine

namespace Korvane {

class Explosible;

// The javelin: rises to a point ahead of it, slowing to rest, waits a moment, then dives
// onto its target with a constant acceleration and lights its explosive.
class TweenProjectile : public AbstractTargetedProjectile {
public:
    static constexpr float kAttackPause = 0.3f;

    const Template* _targetMarkerTemplate = nullptr;
    Ref<Transform> T;
    Ref<FeedbackPlayer> _startPlayer;
    Ref<FeedbackPlayer> _attackStartPlayer;
    float _acceleration = 0;
    // How far ahead the rise goes when the launch names no distance.
    float _preAttackRange = 0;
    Ref<Korvane::Explosible> Explosible;
    Event<> OnHit;

    void Launch(const Vector3& targetPoint, float startSpeed) override;
    // The parameter is the rise distance (a float); anything else uses `_preAttackRange`.
    void Launch(const Vector3& targetPoint, float startSpeed, const std::any& parameter) override;
    // Does nothing: the javelin only flies to points.
    void Launch(Collider& targetCollider, const Vector3& targetLocalPosition, float startSpeed) override;

    void JavelinMove(const Vector3& topPoint, float startSpeed, const Vector3& targetPoint,
                     float acceleration);

    // Rise from rest at `speed` easing out to a stop: twice the distance over the speed.
    static float RiseSeconds(float distance, float speed);
    // Dive from rest at constant `acceleration`.
    static float DiveSeconds(float distance, float acceleration);

    GameObject* targetMarker() const { return _targetMarker.get(); }

    void OnDisable() override;

private:
    void Dive(Vector3 targetPoint, float acceleration);
    Transform* transformOrOwn() { return T ? T.get() : &transform(); }

    MissileMarker _targetMarker;
    Tween _move;
};

} // namespace Korvane
