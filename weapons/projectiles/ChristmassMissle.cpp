/*
 * Runs a launch at a collider in two phases. Chase moves the missile towards the target frame by
 * frame, then Seize takes hold of the attached body and FixedUpdate lifts both until the time is
 * up or the target is gone. _fixedRun is true only during the lift and gates FixedUpdate. The lift
 * ends in Explode or in OnDisable, and both let go of a held bone.
 */
#include "weapons/projectiles/ChristmassMissle.h"

#include "actors/bots/BotRagdollPart.h"
#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Korvane {

void ChristmassMissle::Launch(const Vector3& targetPoint, float startSpeed) {
    StartFlight(targetPoint, startSpeed, false);
}

void ChristmassMissle::Launch(const Vector3& targetPoint, float startSpeed, const std::any&) {
    StartFlight(targetPoint, startSpeed, false);
}

void ChristmassMissle::Launch(Collider& targetCollider, const Vector3&, float startSpeed) {
    // The routine held in _flight is stopped first, so it does not go on moving the missile
    // alongside the new chase.
    StopRoutine(_flight);
    _targetCollider = Ref<Collider>(&targetCollider);
    _targetRb = Ref<Rigidbody>();
    // A bone seized by an earlier life belongs to that life.
    _ragdollPart = Ref<Bots::BotRagdollPart>();
    _speed = startSpeed;
    _flight = StartRoutine(Chase());
}

Routine ChristmassMissle::Chase() {
    if (FeedbackPlayer* player = _startPlayer.get()) player->Play();
    // Any value above kSeizeDistance gets the loop started; the first pass replaces it with the
    // real distance.
    float distance = 10;
    while (distance > kSeizeDistance) {
        Collider* target = _targetCollider.get();
        // A target gone during the chase ends it where the missile is.
        if (!target) break;
        Transform* t = transformOrOwn();
        const Vector3 from = t->position();
        const Vector3 to = target->transform().position();
        const Vector3 step = to - from;
        // Measured before the move, so the loop test lags one step behind: with steps of 0.6 m, a
        // missile that goes from 4.3 m to 3.7 m still makes one more move.
        distance = step.Magnitude();
        const float reach = _speed * Time::deltaTime();
        // A step that would pass the target lands on it instead.
        if (distance <= reach) {
            t->SetPosition(to);
        } else if (distance > 0) {
            t->SetPosition(from + step / distance * reach);
        }
        // When the missile is practically on the target there is no usable direction to face, so
        // the old rotation stays.
        if (distance > 0.00001f) t->SetRotation(Quaternion::LookRotation(step / distance));
        co_await NextFrame{};
    }
    Seize();
}

void ChristmassMissle::Seize() {
    Collider* target = _targetCollider.get();
    Rigidbody* body = target ? target->attachedRigidbody() : nullptr;
    // With no target left, or one without a rigid body, there is nothing to lift and the missile
    // goes off at once.
    if (!body) {
        Explode();
        return;
    }
    _targetRb = Ref<Rigidbody>(body);
    if (auto* bone = body->gameObject().GetComponent<Bots::BotRagdollPart>()) {
        _ragdollPart = Ref<Bots::BotRagdollPart>(bone);
        bone->Grab(true);
    }
    _timer = kLiftSeconds;
    _fixedRun = true;
}

void ChristmassMissle::FixedUpdate() {
    if (!_fixedRun) return;
    if (_timer > 0) {
        const float dt = Time::deltaTime();
        _timer -= dt;
        Transform* t = transformOrOwn();
        // Each physics step closes about a tenth of the remaining turn, so the nose rises fast at
        // first and then ever more slowly.
        t->SetRotation(Quaternion::Lerp(t->rotation(), _upQuat, 0.1f));
        t->SetPosition(t->position() + t->forward() * (_speed * 0.5f * dt));
        if (Rigidbody* body = _targetRb.get()) {
            const Vector3 nose = t->position();
            const Vector3 away = body->position() - nose;
            // Acts like a rope: a body 3 m away is pulled in to 1 m along the same line, while one
            // closer than that is left alone.
            if (away.Magnitude() > kHoldDistance) body->SetPosition(nose + away.Normalized() * kHoldDistance);
        }
        // While the target lives the lift goes on; if it has vanished, control falls through to
        // Explode. The step that uses up the timer still returns here, and the next one explodes.
        if (_targetCollider) return;
    }
    Explode();
}

void ChristmassMissle::Explode() {
    // The flag and the bone are cleared before Finish, so an OnDisable that follows does not
    // release the bone a second time.
    _fixedRun = false;
    if (Bots::BotRagdollPart* bone = _ragdollPart.get()) bone->Grab(false);
    _ragdollPart = Ref<Bots::BotRagdollPart>();
    Finish();
}

void ChristmassMissle::OnDisable() {
    // A missile sent back mid-lift lets go of what it held.
    if (_fixedRun) {
        _fixedRun = false;
        if (Bots::BotRagdollPart* bone = _ragdollPart.get()) bone->Grab(false);
    }
    _ragdollPart = Ref<Bots::BotRagdollPart>();
    _targetRb = Ref<Rigidbody>();
    _targetCollider = Ref<Collider>();
    TargetedMissle::OnDisable();
}

} // namespace Korvane
