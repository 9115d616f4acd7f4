#pragma once

#include "engine/core/Event.h"
#include "engine/core/Quaternion.h"
#include "foundation/Korvane.h"
#include "foundation/objects/Signals.h"
#include "weapons/projectiles/AbstractTargetedProjectile.h"
#include "weapons/projectiles/MissilePath.h"

namespace engine {
class Collider;
class Rigidbody;
class FeedbackPlayer;
class Template;
} // namespace engine

namespace Korvane {

// A guided missile that flies a smooth curve to a marked point and sets its payload off
// there. It pauses while the world is frozen; a tool taking hold of it stops it.
class TargetedMissle : public AbstractTargetedProjectile {
public:
    const Template* _targetMarkerTemplate = nullptr;
    Ref<Transform> T;
    // Held kinematic while enabled: the missile moves by its transform.
    Ref<Rigidbody> _rb;
    Ref<FeedbackPlayer> _startPlayer;
    Ref<FeedbackPlayer> _hitPlayer;
    MissilePath _trajectory;
    Ref<IActivatable> Activatable;
    Event<> OnHit;

    void Launch(const Vector3& targetPoint, float startSpeed) override;
    void Launch(const Vector3& targetPoint, float startSpeed, const std::any& parameter) override;
    // Does nothing: this missile only flies to points.
    void Launch(Collider& targetCollider, const Vector3& targetLocalPosition, float startSpeed) override;

    // Ends the flight or chase where it is: no further movement, hit or payload (a lift
    // already under way runs on).
    virtual void StopMovement();

    GameObject* targetMarker() const { return _targetMarker.get(); }
    bool isFlying() const { return _flight.running(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    // Spawns the marker (when `needMarker`, a missing template logs and fires nothing) and
    // starts the path flight.
    void StartFlight(const Vector3& targetPoint, float startSpeed, bool needMarker);
    // The end of a flight: the hit feedback, the payload and the marker back.
    void Finish();
    Transform* transformOrOwn() { return T ? T.get() : &transform(); }

    MissileMarker _targetMarker;
    RoutineHandle _flight;

private:
    Routine Flight();
};

} // namespace Korvane
