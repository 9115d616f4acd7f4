/*
 * Flies a missile along a precomputed curve by moving its transform once a frame, then raises the
 * hit event and sets off the payload. A point launch goes through StartFlight, which spawns the
 * marker, builds the path and starts the Flight routine; Flight calls Finish once progress reaches
 * 1. StopMovement ends it early without a hit.
 */
#include "weapons/projectiles/TargetedMissle.h"

#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "foundation/time/GlobalFreezer.h"
#include "world/triggers/ToolgunInteraction.h"

namespace Korvane {

void TargetedMissle::Awake() {
    // The call is virtual, so a subclass's own StopMovement runs here too.
    if (auto* interaction = gameObject().GetComponent<ToolgunInteraction>())
        interaction->OnInvoke().Add(this, [this] { StopMovement(); });
}

void TargetedMissle::OnEnable() {
    if (Rigidbody* rb = _rb.get()) {
        rb->SetAngularVelocity(Vector3::zero);
        rb->SetVelocity(Vector3::zero);
        rb->SetKinematic(true);
    }
}

void TargetedMissle::OnDisable() {
    if (FeedbackPlayer* player = _startPlayer.get()) player->Stop();
    if (FeedbackPlayer* player = _hitPlayer.get()) player->Reset();
    _targetMarker.Return();
}

void TargetedMissle::Launch(const Vector3& targetPoint, float startSpeed) {
    StartFlight(targetPoint, startSpeed, true);
}

void TargetedMissle::Launch(const Vector3& targetPoint, float startSpeed, const std::any&) {
    StartFlight(targetPoint, startSpeed, true);
}

void TargetedMissle::Launch(Collider&, const Vector3&, float) {}

void TargetedMissle::StartFlight(const Vector3& targetPoint, float startSpeed, bool needMarker) {
    if (needMarker && !_targetMarkerTemplate) {
        Log::Error("A guided missile has no target marker template; it does not fly");
        Pool::Despawn(gameObject());
        return;
    }
    // A second launch replaces the flight under way; otherwise two routines would move the same
    // transform and each would finish.
    StopRoutine(_flight);
    _targetMarker.Spawn(_targetMarkerTemplate, targetPoint);
    Transform* t = transformOrOwn();
    _trajectory = MissilePath::Build(t->position(), t->forward(), startSpeed, targetPoint);
    if (FeedbackPlayer* player = _startPlayer.get()) player->Play();
    _flight = StartRoutine(Flight());
}

Routine TargetedMissle::Flight() {
    float progress = 0;
    while (progress < 1) {
        co_await NextFrame{};
        if (GlobalFreezer::IsFreezed()) continue;
        // A speed of 20 with 60 m of path length gives a rate of 1/3, so about 3 seconds of
        // flight. Frozen frames add nothing, and the flight resumes from the same point on the
        // curve.
        progress += _trajectory.rate * Time::deltaTime();
        // Not clamped: the last step may carry the missile a little past the target.
        if (Transform* t = transformOrOwn()) t->SetPosition(_trajectory.At(progress));
    }
    Finish();
}

void TargetedMissle::Finish() {
    if (FeedbackPlayer* player = _startPlayer.get()) player->Stop();
    // An OnHit listener or the payload may destroy this missile, so the Ref is tested after each
    // of them before any member is touched again.
    Ref<TargetedMissle> self(this);
    OnHit.Invoke();
    if (!self) return;
    if (FeedbackPlayer* player = _hitPlayer.get()) player->Play();
    if (IActivatable* payload = Activatable.get()) payload->Activate();
    if (!self) return;
    _targetMarker.Return();
}

void TargetedMissle::StopMovement() {
    StopRoutine(_flight);
    if (FeedbackPlayer* player = _startPlayer.get()) player->Stop();
    _targetMarker.Return();
}

} // namespace Korvane
