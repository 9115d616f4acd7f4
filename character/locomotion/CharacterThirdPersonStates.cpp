/*
 * Runs the per-state logic of the third-person character. A state reaches its owner through
 * Initializer, calls the owner's hover routine first and its turn and move routines after it, then
 * may hand over through StateMachine. A jump ends in RunState after enough grounded steps, or in
 * AirborneState once it falls fast. AirborneState picks RunState or DisabledState by landing
 * speed, and RailedState leaves through a jump at an open end or through AirborneState when its
 * rail is gone.
 */
#include "character/locomotion/CharacterThirdPerson.h"

#include "character/locomotion/Rail.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "health/RagdollController.h"

#include <cmath>

namespace Korvane {

// ---------------------------------------------------------------------------------
// Ground states

void CharacterThirdPerson::IdleState::Enter() {
    // The flag changes before the event is raised, here and in Exit, so listeners already read the
    // new value.
    IsActive = true;
    OnSetupAction.Invoke();
}

void CharacterThirdPerson::IdleState::Exit() {
    IsActive = false;
    OnStopAction.Invoke();
}

// Without input the steering target is the ground's own velocity, so the body brakes.
void CharacterThirdPerson::IdleState::RunFixed() {
    CharacterThirdPerson& c = Initializer;
    c.DefaultHoverProcessing(0.1f);
    c.UpdateTurningDirectional(c.turnSpeedDegPerSec());
    c.UpdateMovingDirectional(c.speed(), 0.4f);
}

// The same three calls as in IdleState: hover, then turn, then move. Tune the numbers in both
// places if the two are to keep feeling alike.
void CharacterThirdPerson::RunState::RunFixed() {
    CharacterThirdPerson& c = Initializer;
    c.DefaultHoverProcessing(0.1f);
    c.UpdateTurningDirectional(c.turnSpeedDegPerSec());
    c.UpdateMovingDirectional(c.speed(), 0.4f);
}

void CharacterThirdPerson::StrafeState::RunFixed() {
    CharacterThirdPerson& c = Initializer;
    c.DefaultHoverProcessing(0.1f);
    c.UpdateTurningStrafe(c.turnSpeedDegPerSec());
    c.UpdateMovingStrafe(c.strafeSpeed(), 0.4f);
}

// ---------------------------------------------------------------------------------
// In the air

void CharacterThirdPerson::JumpState::Enter() {
    CharacterThirdPerson& c = Initializer;
    // A flag left true from the ground would make RunFixed count _exitDelay down during take-off.
    c.IsGrounded = false;
    // Both delays count fixed steps: the first 20 skip the hover call, and the fifth grounded
    // step, which takes _exitDelay from 1 to 0, enters RunState.
    _groundedDelay = 20;
    _exitDelay = 5;
    // The whole velocity: a jump drops the horizontal speed.
    if (engine::Rigidbody* body = c.rigidbody()) body->SetVelocity(Vector3::up * c.JumpPower());
    OnSetupAction.Invoke();
}

void CharacterThirdPerson::JumpState::Run() {
    OnUpdateAction.Invoke();
    Initializer.RunProbeTimer(_currentTriggerCheckDelay, _triggerCheckDelay);
}

void CharacterThirdPerson::JumpState::RunFixed() {
    CharacterThirdPerson& c = Initializer;
    // Tested before anything else, so a fast fall wins over a landing, and this step neither
    // hovers nor steers.
    if (c.MoveVelocity.y < -5) {
        c.StateMachine.Enter<AirborneState>();
        return;
    }
    // The take-off flies free of the spring.
    if (_groundedDelay > 0) {
        --_groundedDelay;
    } else {
        c.DefaultHoverProcessing(c.hoverHeight() - 0.2f, 0.3f);
    }
    // Steering belongs to the ungrounded steps; a grounded one only counts toward the exit.
    if (!c.IsGrounded) {
        c.UpdateTurningDirectional(c.turnSpeedDegPerSec());
        c.UpdateMovingDirectional(c.speed(), 0.4f);
        return;
    }
    // Grounded steps of this jump are counted whether or not they follow each other.
    if (--_exitDelay <= 0) c.StateMachine.Enter<RunState>();
}

void CharacterThirdPerson::AirborneState::Enter() {
    Initializer.IsGrounded = false;
    OnSetupAction.Invoke();
}

void CharacterThirdPerson::AirborneState::Run() {
    OnUpdateAction.Invoke();
    Initializer.RunProbeTimer(_currentTriggerCheckDelay, _triggerCheckDelay);
}

void CharacterThirdPerson::AirborneState::RunFixed() {
    CharacterThirdPerson& c = Initializer;
    c.DefaultHoverProcessing(c.hoverHeight() - 0.4f, 0.3f);
    if (!c.IsNearGround) {
        c.UpdateTurningDirectional(c.turnSpeedDegPerSec());
        c.UpdateMovingDirectional(c.speed(), 0.4f);
        return;
    }
    // Near the ground the vertical speed decides: -12 starts the ragdoll and disables the
    // character, -11 or -8 stays in this state, and -5 or -3 goes on to RunState.
    const float fall = c.MoveVelocity.y;
    if (fall < -11) {
        // A hard landing knocks the character over.
        if (RagdollController* ragdoll = c.ragdollController()) ragdoll->StartRagdoll();
        // Entered even when there is no ragdoll to start.
        c.StateMachine.Enter<DisabledState>();
    } else if (fall >= -5) {
        c.StateMachine.Enter<RunState>();
    }
    // In between, no steering until the spring has slowed the fall.
}

// ---------------------------------------------------------------------------------
// Rails

void CharacterThirdPerson::RailedState::Enter() {
    CharacterThirdPerson& c = Initializer;
    OnSetupAction.Invoke();
    // Without a spline the set-up event has still been raised, Forward and _direction keep their
    // old values, and the first RunFixed moves on to AirborneState.
    engine::SplineContainer* spline = Rail ? Rail->SplineContainer.get() : nullptr;
    if (!spline) return;
    SplineNearest nearest = spline->Nearest(c.BodyPosition(), _splineResolution, 2);
    Vector3 tangent = spline->EvaluateTangent(nearest.t);
    Forward = tangent.Magnitude() > 1e-5f ? tangent.Normalized() : Vector3::zero;
    Vector3 characterForward = c.BodyRotation() * Vector3::forward;
    // The ride starts the way the body faces: 120 degrees from the tangent gives -1, against it,
    // while exactly 90 still gives 1.
    _direction = Vector3::Angle(characterForward, Forward) > 90 ? -1.0f : 1.0f;
}

void CharacterThirdPerson::RailedState::RunFixed() {
    CharacterThirdPerson& c = Initializer;
    engine::SplineContainer* spline = Rail ? Rail->SplineContainer.get() : nullptr;
    if (!spline) {
        // The rail went away under the rider.
        c.StateMachine.Enter<AirborneState>();
        return;
    }
    Korvane::Rail& rail = *Rail;
    const Vector3 position = c.BodyPosition();
    SplineNearest nearest = spline->Nearest(position, _splineResolution, 2);
    // The end of an open rail throws the rider off; the rest of this step still blends the
    // rail's pull into the jump.
    if (!spline->spline().closed() && (nearest.t >= 0.999f || nearest.t <= 0.001f))
        c.StateMachine.Enter<JumpState>();

    Vector3 tangent = spline->EvaluateTangent(nearest.t);
    // The sign is folded in here, so everything below works in the direction of travel. A
    // degenerate tangent gives a zero Forward and with it no advance.
    Forward = (tangent.Magnitude() > 1e-5f ? tangent.Normalized() : Vector3::zero) * _direction;
    LinkPoint = nearest.position;

    // Looking away from the rail slows the ride; looking back past 90 degrees turns it round
    // from the next step on.
    Transform* aim = c.AimCore();
    Vector3 aimForward = aim ? aim->forward() : c.BodyRotation() * Vector3::forward;
    float a = Vector3::SignedAngle(aimForward, Forward, Vector3::up);
    if (a > 90 || a < -90) _direction = -_direction;
    // Full speed up to 20 degrees off the rail, then a linear drop to nothing at 110. At 65
    // degrees f is 0.5, so half of rail.Speed remains.
    float f = (std::fabs(a) - 20) / 90;
    float factor = f < 0 ? 1.0f : 1.0f - Mathf::Min(f, 1.0f);
    LinkPointForward = LinkPoint + Forward * (factor * rail.Speed);

    // Only the part along the rail is kept; sideways and vertical error is left to the hang term
    // below, which has its own gain.
    Vector3 along = Forward.SqrMagnitude() < Mathf::Epsilon
                        ? Vector3::zero
                        : Vector3::Project(LinkPointForward - position, Forward);
    Quaternion rotation = c.BodyRotation();
    Vector3 hang = LinkPoint + Vector3::down * 0.5f + (rotation * Vector3::right) * 0.25f;
    Vector3 target = along + (hang - position) * rail.LinkCorrectionSpeed;
    // Each step closes 30 percent of the gap: from rest toward a steady 10 the speed goes to 3,
    // then 5.1.
    if (engine::Rigidbody* body = c.rigidbody())
        body->SetVelocity(Vector3::Lerp(body->velocity(), target, 0.3f));

    c.LeanSkin(0);
    float b = aim ? NormalizeAngle(aim->localEulerAngles().y) : 0.0f;
    // Rotation keeps length, so this asks whether the target velocity is exactly zero. Then a yaw
    // of 30 with a StrafeRotation of 20 turns by 10; otherwise the full yaw is applied.
    if ((Quaternion::Inverse(rotation) * target).Magnitude() == 0) b = (b + c.StrafeRotation) * 0.2f;
    c.RotateAboutUp(b);
    c.OnRotatedInStrafe.Invoke(b);
}

void CharacterThirdPerson::RailedState::Exit() {
    // Stamped before the event, so stop listeners read the new time.
    ExitTime = Time::time();
    OnStopAction.Invoke();
}

// ---------------------------------------------------------------------------------
// Disabled and action

void CharacterThirdPerson::DisabledState::Enter() {
    IsReadyForActivation = true;
    // Paired with Exit, which switches the collider off again.
    if (Initializer._hardCollider) Initializer._hardCollider->SetEnabled(true);
}

void CharacterThirdPerson::DisabledState::Exit() {
    if (Initializer._hardCollider) Initializer._hardCollider->SetEnabled(false);
}

void CharacterThirdPerson::ActionState::RunFixed() {
    Initializer.DefaultHoverProcessing(0.1f);
    // Without the flag this step calls no turn or move routine.
    if (IsStoppingAction) Initializer.UpdateMoving(Vector3::zero);
}

} // namespace Korvane
