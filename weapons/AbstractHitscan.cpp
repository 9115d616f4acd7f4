/*
 * Fires rays and turns what they meet into tracers, events, damage and pushes. Shoot schedules one
 * ray as a job, and the next Update completes it and passes the nearest result to ApplyHit;
 * ShootFragments casts its rays at once and handles them through ApplyFragmentHit. The job path
 * shares a one-command buffer, a hit buffer, the job handle and a flag for a result still to be
 * read. Awake must create the buffers before a shot, and OnDestroy finishes the job before freeing
 * them.
 */
#include "weapons/AbstractHitscan.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/ik/HitReaction.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "health/Health.h"
#include "health/HealthWithArmor.h"
#include "health/RagdollPart.h"
#include "weapons/CharacterWeaponController.h"

namespace Korvane {

void AbstractHitscan::Awake() {
    _raycastParameters.layerMask = _layerMask.value;
    _raycastParameters.hitTriggers = QueryTriggerInteraction::Ignore;
    _raycastParameters.hitMultipleFaces = false;
    _raycastParameters.hitBackfaces = false;
    // Persistent, because the job may run on past the frame that scheduled it and the buffers are
    // reused for each shot.
    _raycastCommands = NativeArray<RaycastCommand>(1, Allocator::Persistent);
    _raycastHits = NativeArray<RaycastHit>(_hitsLimit, Allocator::Persistent);
}

void AbstractHitscan::Start() {
    if (FeedbackPlayer* muzzle = _onShootFeedback.get()) {
        _onShootFeedbackT = Ref<Transform>(&muzzle->transform());
        // Detached with its world placement kept, so the effect doesn't move with the gun while it
        // plays. PlayFeedbacks therefore puts it at the muzzle before each shot, and OnDestroy has
        // to destroy it separately.
        muzzle->transform().SetParent(nullptr, true);
    }
}

void AbstractHitscan::OnDestroy() {
    if (FeedbackPlayer* muzzle = _onShootFeedback.get()) Object::Destroy(muzzle->gameObject());
    for (FeedbackPlayer* player : {OnHitStartPlayer.get(), OnHitEndPlayer.get()}) {
        if (!player) continue;
        player->Stop();
        Object::Destroy(player->gameObject());
    }
    // The job writes into these buffers, so it must end before they are freed.
    _jobHandle.Complete();
    _raycastCommands.Dispose();
    _raycastHits.Dispose();
}

void AbstractHitscan::PlayFeedbacks() {
    Transform* aim = AimTransform.get();
    if (!aim) return;
    const Vector3 position = aim->position();
    const Quaternion rotation = aim->rotation();
    OnShoot.Invoke(position, rotation);
    if (Transform* muzzleT = _onShootFeedbackT.get()) {
        muzzleT->SetPosition(position);
        muzzleT->SetRotation(rotation);
    }
    if (FeedbackPlayer* muzzle = _onShootFeedback.get()) muzzle->Play();
}

// Three independent angles in degrees, each within plus or minus `spread`, turn the aim's forward
// direction. AimTransform is not tested here: Shoot and ShootFragments return early without one.
Vector3 AbstractHitscan::DrawnDirection(float spread) const {
    const float x = Random::Range(-spread, spread);
    const float y = Random::Range(-spread, spread);
    const float z = Random::Range(-spread, spread);
    return Quaternion::Euler(x, y, z) * AimTransform->forward();
}

Vector3 AbstractHitscan::SpreadDirection(float spread) const {
    // Without spread the ray follows the aim exactly and no random numbers are drawn.
    if (spread == 0) return AimTransform->forward();
    return DrawnDirection(spread);
}

void AbstractHitscan::Shoot(float spread) {
    Transform* aim = AimTransform.get();
    if (!aim) return;
    PlayFeedbacks();
    StartNewRaycast(aim->position(), SpreadDirection(spread));
    haveUnprocessedHit = true;
}

void AbstractHitscan::StartNewRaycast(const Vector3& startPos, const Vector3& targetDirection) {
    // The buffers don't exist before Awake or after OnDestroy.
    if (!_raycastCommands.IsCreated()) return;
    // A ray still pending is completed and its result dropped: only the later one counts.
    _jobHandle.Complete();
    _raycastCommands[0] = RaycastCommand(startPos, targetDirection, _raycastParameters, Physics::kInfinity);
    _jobHandle = RaycastCommand::ScheduleBatch(_raycastCommands, _raycastHits, 1, _hitsLimit);
}

void AbstractHitscan::Update() {
    if (!haveUnprocessedHit) return;
    // Cleared before the hit is handled, so a shot fired by one of the listeners sets it again and
    // is read in the next Update.
    haveUnprocessedHit = false;
    Transform* aim = AimTransform.get();
    if (!aim || !_raycastHits.IsCreated()) return;
    // The tracer starts where the muzzle is now, while the ray left from where it was when Shoot
    // ran.
    const Vector3 start = aim->position();
    _jobHandle.Complete();
    // Only the first slot is read, whatever _hitsLimit is. An empty collider there means the ray
    // met nothing.
    const RaycastHit hit = _raycastHits[0];
    if (hit.collider) {
        ApplyHit(hit, start);
    } else {
        OnTracerCasted().Invoke(start, start + aim->forward() * kMissTracerLength);
    }
}

void AbstractHitscan::ApplyHit(const RaycastHit& hit, const Vector3& start) {
    OnTracerCasted().Invoke(start, hit.point);
    OnHit.Invoke(hit);
    Collider* collider = hit.collider.get();
    if (!collider) return; // a listener destroyed it
    const Vector3 forward = AimTransform ? AimTransform->forward() : Vector3::forward;
    // A collider with a rigidbody is handled here alone: a ragdoll part takes the damage, the body
    // takes the push, and the Health lookup below is not reached.
    if (Rigidbody* body = hit.rigidbody.get()) {
        if (auto* part = body->gameObject().GetComponent<RagdollPart>())
            part->ApplyDamage(_damage, &gameObject(), start);
        // Fetched again because the damage may have destroyed the body. Kinematic bodies don't
        // respond to forces.
        if (Rigidbody* still = hit.rigidbody.get(); still && !still->isKinematic())
            still->AddForceAtPosition(forward * _impulse, hit.point, ForceMode::Impulse);
        return;
    }
    Health* health = collider->GetComponentInParent<Health>();
    if (!health) return;
    const float multiplier = CharacterWeaponController::DamageMultiplier();
    if (auto* scale = collider->GetComponent<DamageScale>()) {
        // Fractions are cut off after the whole product: a scale of 1.5, damage 15 and a
        // multiplier of 1 give 22.5, applied as 22.
        health->ApplyDamage(TruncToInt(static_cast<double>(scale->Scale) * _damage * multiplier));
        health->DamageCritPoint(hit.point, hit.normal, &collider->transform());
    } else {
        health->ApplyDamage(TruncToInt(static_cast<double>(multiplier) * _damage));
        health->DamagePoint(hit.point, hit.normal, &collider->transform());
    }
    health->SetDamageSource(&gameObject(), start);
}

// Hits are resolved before this returns, with no job involved. The feedback plays once for the
// whole volley, and each fragment that hits a Health deals its own damage: four hits at 5 without
// a DamageScale apply 5 four times.
void AbstractHitscan::ShootFragments(float spread, int fragments) {
    Transform* aim = AimTransform.get();
    if (!aim) return;
    const Vector3 source = aim->position();
    PlayFeedbacks();
    for (int i = 0; i < fragments; ++i) {
        const Vector3 direction = DrawnDirection(spread);
        RaycastHit hit;
        if (Physics::Raycast(source, direction, hit, kFragmentRange, _layerMask.value)) {
            ApplyFragmentHit(hit, source);
        } else {
            OnTracerCasted().Invoke(source, source + direction * kMissTracerLength);
        }
    }
}

// Unlike ApplyHit, this leaves out the controller's damage multiplier, and a collider can take
// damage, a hit reaction and a push from the same fragment.
void AbstractHitscan::ApplyFragmentHit(const RaycastHit& hit, const Vector3& source) {
    OnTracerCasted().Invoke(source, hit.point);
    OnHit.Invoke(hit);
    Collider* collider = hit.collider.get();
    if (!collider) return;
    // Tells after the damage whether the collider still exists; if it was destroyed, the reaction
    // and push are skipped.
    Ref<Collider> keep(collider);
    if (Health* health = collider->GetComponentInParent<Health>()) {
        if (auto* scale = collider->GetComponent<DamageScale>()) {
            health->ApplyDamage(TruncToInt(static_cast<double>(scale->Scale) * _damage));
            health->DamageCritPoint(hit.point, hit.normal, &collider->transform());
        } else {
            health->ApplyDamage(_damage);
            health->DamagePoint(hit.point, hit.normal, &collider->transform());
        }
        health->SetDamageSource(&gameObject(), source);
    }
    if (!keep) return;
    const Vector3 forward = AimTransform ? AimTransform->forward() : Vector3::forward;
    // The reaction gets a kReactionShare part of the impulse, while the rigidbody below gets all
    // of it.
    if (auto* reaction = collider->GetComponentInParent<HitReaction>())
        reaction->Hit(*collider, forward * _impulse * kReactionShare, hit.point);
    if (Rigidbody* body = hit.rigidbody.get())
        body->AddForceAtPosition(forward * _impulse, hit.point, ForceMode::Impulse);
}

} // namespace Korvane
