/*
 * Moves a hovering rigid-body character from player input. Each frame turns the raw input into a
 * camera-relative direction, runs the state machine and then reads any rail probe started in that
 * frame. Each physics step runs the current state, whose work is built from the hover, turning and
 * velocity steps defined here. The hover step decides IsGrounded, which the transitions and Jump
 * read, and records the platform velocity that the moving steps add. Awake must come first, since
 * it makes the states and the probe buffers that the rest relies on.
 */
#include "character/locomotion/CharacterThirdPerson.h"

#include "character/locomotion/Rail.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "health/RagdollController.h"

#include <array>
#include <cmath>
#include <fmt/format.h>

namespace Korvane {

CharacterThirdPerson::CharacterThirdPerson() = default;
CharacterThirdPerson::~CharacterThirdPerson() = default;

// ---------------------------------------------------------------------------------
// Waking, frames and steps

void CharacterThirdPerson::Awake() {
    // A later controller leaves before its states are made, so its state pointers stay null.
    if (!_instance.KeepFirst(*this)) {
        Object::Destroy(gameObject());
        return;
    }
    _t = Ref<Transform>(&transform());
    if (Camera* camera = Camera::main()) {
        _cameraT = Ref<Transform>(&camera->transform());
    } else if (!_cameraT) {
        // Input falls back on world axes until a main camera shows up.
        Log::Warning(fmt::format("{}: no main camera when the character woke; movement input follows "
                                 "the world axes until one exists",
                                 gameObject().name()));
    }
    // A body wired in the editor wins over the one found here. Neither may exist, which is why the
    // users of rigidbody() check for null.
    if (!_rigidbody) _rigidbody = Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
    InstallStates();
    BindTransitions();
    StateMachine.Enter<IdleState>();
    _raycastParameters = QueryParameters{};
    _raycastParameters.layerMask = _triggerLayerMask.value;
    _raycastParameters.hitTriggers = QueryTriggerInteraction::Ignore;
    _spherecastCommands = NativeArray<OverlapSphereCommand>(1, Allocator::Persistent);
    _colliderHits = NativeArray<ColliderHit>(_hitsLimit, Allocator::Persistent);
    // No frame count equals -1, so the first Update does not try to read a probe that was never
    // started.
    _probeFrame = -1;
}

void CharacterThirdPerson::InstallStates() {
    _idle = &StateMachine.AddState<IdleState>(*this);
    _run = &StateMachine.AddState<RunState>(*this);
    _strafe = &StateMachine.AddState<StrafeState>(*this);
    _jump = &StateMachine.AddState<JumpState>(*this);
    _airborne = &StateMachine.AddState<AirborneState>(*this);
    _railed = &StateMachine.AddState<RailedState>(*this);
    _disabled = &StateMachine.AddState<DisabledState>(*this);
    _action = &StateMachine.AddState<ActionState>(*this);
    IsStatesInstalled = true;
    // Listeners can already reach the states through SIdle() and its siblings, but Awake has not
    // yet bound the transitions or entered IdleState.
    OnStatesInstalled.Invoke();
}

// None of these transitions starts from the jump, airborne, railed, disabled or action state.
// Leaving those takes a direct Enter, as TryActivate does for DisabledState.
void CharacterThirdPerson::BindTransitions() {
    auto hasInput = [this] { return InputMoveDirection.Magnitude() != 0; };
    StateMachine.AddTransition<IdleState, RunState>(hasInput);
    StateMachine.AddTransition<RunState, StrafeState>([this] { return _isStrafing; });
    StateMachine.AddTransition<IdleState, StrafeState>([this] { return _isStrafing; });
    // Taken even without input: a character that stops strafing while standing passes through
    // RunState, and the missing input then leads it on to IdleState.
    StateMachine.AddTransition<StrafeState, RunState>([this] { return !_isStrafing; });
    StateMachine.AddTransition<RunState, IdleState>([hasInput] { return !hasInput(); });
    StateMachine.AddTransition<RunState, AirborneState>([this] { return !IsGrounded; });
    StateMachine.AddTransition<StrafeState, AirborneState>([this] { return !IsGrounded; });
    StateMachine.AddTransition<IdleState, AirborneState>([this] { return !IsGrounded; });
}

// The order matters: the direction is ready before the transitions test it, and the probe is read
// last so that one started by a state's frame step is still of this frame.
void CharacterThirdPerson::Update() {
    // Repeated every frame while locked, because CharacterInput keeps writing the raw value.
    if (IsMovementLocked) InputMovement = Vector2::zero;
    Vector3 forward, right;
    UpdateCameraVectors(forward, right);
    InputMoveDirection = forward * InputMovement.y + right * InputMovement.x;
    StateMachine.Run();
    ProcessTriggerData();
}

void CharacterThirdPerson::UpdateCameraVectors(Vector3& forward, Vector3& right) {
    if (!_cameraT) {
        if (Camera* camera = Camera::main()) _cameraT = Ref<Transform>(&camera->transform());
    }
    Vector3 f = _cameraT ? _cameraT->forward() : Vector3::forward;
    Vector3 r = _cameraT ? _cameraT->right() : Vector3::right;
    auto flat = [](Vector3 v) {
        v.y = 0;
        float length = v.Magnitude();
        // Rescaling keeps the camera's pitch from slowing the character: a forward of (0, -0.8,
        // 0.6) flattens to (0, 0, 0.6) and becomes (0, 0, 1). A camera looking straight down
        // leaves almost no length, and zero is returned instead of dividing by it.
        return length > 1e-5f ? v / length : Vector3::zero;
    };
    forward = flat(f);
    right = flat(r);
}

void CharacterThirdPerson::FixedUpdate() {
    OnPreUpdate.Invoke();
    StateMachine.RunFixed();
    if (engine::Rigidbody* body = rigidbody()) {
        MoveVelocity = body->velocity();
        // The inverse rotation brings world velocity into the body's axes: a body facing +X and
        // moving at (3, 0, 0) reads (0, 0, 3), straight ahead. Both values are taken after the
        // state step, so OnPostUpdate listeners see the velocity that step set.
        MoveVelocityLocal = Quaternion::Inverse(BodyRotation()) * MoveVelocity;
    }
    IsMoving = MoveVelocity.Magnitude() > _isMovingDeadZone;
    OnPostUpdate.Invoke();
}

void CharacterThirdPerson::OnDestroy() {
    // A scheduled probe may still be writing into the buffers, so it has to finish before they are
    // freed.
    _jobHandle.Complete();
    _spherecastCommands.Dispose();
    _colliderHits.Dispose();
}

// ---------------------------------------------------------------------------------
// The implant's numbers

const LegsImplant* CharacterThirdPerson::Implant() const {
    return _legsController ? _legsController->Implant.get() : nullptr;
}

float CharacterThirdPerson::speed() const {
    const LegsImplant* implant = Implant();
    return implant ? implant->Speed : LegsImplant::kDefaultSpeed;
}
float CharacterThirdPerson::strafeSpeed() const {
    const LegsImplant* implant = Implant();
    return implant ? implant->StrafeSpeed : LegsImplant::kDefaultStrafeSpeed;
}
float CharacterThirdPerson::JumpPower() const {
    const LegsImplant* implant = Implant();
    return implant ? implant->_JumpPower : LegsImplant::kDefaultJumpPower;
}
float CharacterThirdPerson::hoverHeight() const {
    const LegsImplant* implant = Implant();
    return implant ? implant->HoverHeight : LegsImplant::kDefaultHoverHeight;
}
float CharacterThirdPerson::hoverSpring() const {
    const LegsImplant* implant = Implant();
    return implant ? implant->HoverSpring : LegsImplant::kDefaultHoverSpring;
}
float CharacterThirdPerson::hoverDamper() const {
    const LegsImplant* implant = Implant();
    return implant ? implant->HoverDamper : LegsImplant::kDefaultHoverDamper;
}
float CharacterThirdPerson::turnSpeedDegPerSec() const {
    const LegsImplant* implant = Implant();
    return implant ? implant->TurnSpeedDegPerSec : LegsImplant::kDefaultTurnSpeedDegPerSec;
}

// ---------------------------------------------------------------------------------
// Commands

void CharacterThirdPerson::Jump() {
    // While the ragdoll is active the press is spent on ending it, and no jump follows from the
    // same press.
    if (RagdollController* ragdoll = ragdollController(); ragdoll && ragdoll->IsActive) {
        ragdoll->StopRagdoll();
        return;
    }
    // IsGrounded outlasts the ground by the coyote time, so a jump shortly after stepping off a
    // ledge is still accepted.
    if (!IsGrounded && !StateMachine.IsIn<RailedState>()) return;
    if (StateMachine.IsIn<JumpState>() || StateMachine.IsIn<DisabledState>()) return;
    StateMachine.Enter<JumpState>();
}

// Adds to the present vertical speed instead of replacing it: falling at 4 with a force of 10
// leaves the body rising at 6. None of Jump's conditions apply.
void CharacterThirdPerson::JumpForced(float force) {
    _jumpTrampolineForce = force;
    if (engine::Rigidbody* body = rigidbody()) body->SetVelocity(body->velocity() + Vector3::up * force);
    StateMachine.Enter<JumpState>();
}

void CharacterThirdPerson::SetDisabledState() {
    IsMovementLocked = true;
    StateMachine.Enter<DisabledState>();
    StateMachine.TransitionsEnabled = false;
}

void CharacterThirdPerson::TryActivate() {
    // Does nothing before the first disabling. The flag then stays set, so later calls go through
    // whatever the current state is and enter RunState.
    if (!SDisabled().IsReadyForActivation) return;
    IsMovementLocked = false;
    StateMachine.TransitionsEnabled = true;
    StateMachine.Enter<RunState>();
}

void CharacterThirdPerson::SetStrafeMode(bool strafe) {
    // Repeating the current mode raises no event. On a real change the flag is set first, so
    // listeners already read the new mode.
    if (strafe == _isStrafing) return;
    _isStrafing = strafe;
    OnMoveModeChanged.Invoke();
}

void CharacterThirdPerson::TurnTo(const Transform& target) {
    Vector3 offset = target.position() - _t->position();
    // With x before z the yaw is measured from +Z toward +X: an offset of (1, 0, 0) gives 90 and
    // (0, 0, 1) gives 0. Pitch and roll keep their present values.
    float yaw = std::atan2(offset.x, offset.z) * Mathf::Rad2Deg;
    Vector3 euler = _t->eulerAngles();
    TurnTo(Vector3(euler.x, yaw, euler.z));
}

void CharacterThirdPerson::TurnTo(const Vector3& eulerAngles) {
    Tweens::Rotate(*_t, eulerAngles, 0.3f);
}

float CharacterThirdPerson::GetScaledSpeed() const {
    const engine::Rigidbody* body = rigidbody();
    float limit = speed();
    // Written as a negated comparison so that a NaN limit also ends here, along with zero and
    // negative ones.
    if (!body || !(limit > 0)) return 0;
    Vector3 v = body->velocity();
    // This is a sum of axes, not a length, so diagonals read higher: (3, 0, 3) with a limit of 6
    // gives 1, where the true length would give about 0.71.
    return (std::fabs(v.x) + std::fabs(v.z)) / limit;
}

float CharacterThirdPerson::NormalizeAngle(float angle) {
    if (!std::isfinite(angle)) return 0;
    // The remainder keeps its sign, so one correction is enough: 270 becomes -90, -190 becomes
    // 170, and 540 becomes 180. Both 180 and -180 are left as they are.
    angle = std::fmod(angle, 360.0f);
    if (angle > 180) angle -= 360;
    if (angle < -180) angle += 360;
    return angle;
}

// ---------------------------------------------------------------------------------
// Movement steps

Vector3 CharacterThirdPerson::BodyPosition() const {
    if (const engine::Rigidbody* body = rigidbody()) return body->position();
    return _t->position();
}

Quaternion CharacterThirdPerson::BodyRotation() const {
    if (const engine::Rigidbody* body = rigidbody()) return body->rotation();
    return _t->rotation();
}

void CharacterThirdPerson::SetBodyRotation(const Quaternion& rotation) {
    // Through the body, so that an interpolated transform does not drag the body back.
    if (engine::Rigidbody* body = rigidbody()) {
        body->SetRotation(rotation);
    } else {
        _t->SetRotation(rotation);
    }
}

void CharacterThirdPerson::RotateAboutUp(float degrees) {
    // Multiplying on the right turns about the body's own up axis; the reverse order would turn
    // about the world's.
    SetBodyRotation(BodyRotation() * Quaternion::AngleAxis(degrees, Vector3::up));
}

void CharacterThirdPerson::LeanSkin(float lean) {
    if (!SkinT) return;
    float roll = SkinT->localEulerAngles().z;
    // Euler readings wrap at 360, so the shortest difference is needed: from 350 toward 10 it is
    // 20, and the roll moves to 354 rather than swinging back through 180.
    float w = Mathf::DeltaAngle(roll, lean);
    SkinT->SetLocalEulerAngles(Vector3(0, 0, roll + 0.2f * w));
}

void CharacterThirdPerson::HoverProcessing(float height, float spring, float damper, float rayOverLength) {
    engine::Rigidbody* body = rigidbody();
    const float reach = height + rayOverLength;
    RaycastHit hit;
    if (Physics::Raycast(BodyPosition(), Vector3::down, hit, reach + _isNearGroundHeight, _groundLayers,
                         QueryTriggerInteraction::Ignore)) {
        IsNearGround = true;
        if (hit.distance < reach) {
            IsGrounded = true;
            _coyoteTimer = _coyoteTime;
            _platformVelocity = Vector3::zero;
            engine::Rigidbody* ground = hit.rigidbody.get();
            float platformDown = 0;
            if (ground) {
                _platformVelocity = ground->velocity();
                platformDown = Vector3::Dot(_platformVelocity, Vector3::down);
            }
            float down = body ? Vector3::Dot(body->velocity(), Vector3::down) : 0;
            // Positive s pulls down, negative pushes up. With height 1, spring 100 and damper 10,
            // a body at 1.2 falling at 2 gets 20 - 20 = 0; at 0.8 it gets -20 - 20 = -40, a push
            // upward. Damping uses the speed relative to the platform, so a moving lift is not
            // resisted.
            float s = (hit.distance - height) * spring - (down - platformDown) * damper;
            if (body) body->AddForce(Vector3::down * s, ForceMode::Force);
            // The ground takes a tenth of the force in the opposite direction: a push of 40 up on
            // the body presses the platform down with 4.
            if (ground) ground->AddForceAtPosition(Vector3::down * (s * -0.1f), hit.point, ForceMode::Force);
            return;
        }
    }
    // During the coyote time the ground flags stay as they were and no loss is reported. At 0.3 s
    // and steps of 0.02 s that lasts about 15 calls.
    if (_coyoteTimer > 0) {
        _coyoteTimer -= Time::deltaTime();
        return;
    }
    if (!hit.collider) IsNearGround = false;
    // Raised before the flag is cleared, so listeners still read IsGrounded as true; clearing it
    // afterwards keeps the event to one per loss of ground.
    if (IsGrounded) OnLoseGround.Invoke();
    IsGrounded = false;
}

void CharacterThirdPerson::DefaultHoverProcessing(float rayOverLength) {
    HoverProcessing(hoverHeight(), hoverSpring(), hoverDamper(), rayOverLength);
}

void CharacterThirdPerson::DefaultHoverProcessing(float height, float rayOverLength) {
    HoverProcessing(height, hoverSpring(), hoverDamper(), rayOverLength);
}

void CharacterThirdPerson::UpdateTurningDirectional(float turnSpeed) {
    float lean = 0;
    if (InputMoveDirection.SqrMagnitude() >= 1e-10f) {
        Vector3 euler = BodyRotation().eulerAngles();
        float yaw = euler.y;
        float heading = std::atan2(InputMoveDirection.x, InputMoveDirection.z) * Mathf::Rad2Deg;
        // Evaluated at the plain difference of the two readings (0..360 against -180..180, so
        // up to 540): the curve is authored flat beyond 180.
        float rate = _turningMultiplier.Evaluate(std::fabs(heading - yaw)) * turnSpeed * Time::deltaTime();
        // Goes the short way round and stops at the heading: from 350 toward 10 with a rate of 5
        // it gives 355, for a lean of -5. Without input the lean target stays 0 and the skin
        // rights itself.
        float newYaw = Mathf::MoveTowardsAngle(yaw, heading, rate);
        SetBodyRotation(Quaternion::Euler(euler.x, newYaw, euler.z));
        lean = yaw - newYaw;
    }
    LeanSkin(lean);
}

void CharacterThirdPerson::UpdateTurningStrafe(float) {
    LeanSkin(0);
    float a = AimCore() ? NormalizeAngle(AimCore()->localEulerAngles().y) : 0.0f;
    // With input the whole aim yaw is applied at once. Standing still, only a fifth of the offset
    // sum is: an aim yaw of 60 with StrafeRotation -45 turns the body by 3, and the turning ends
    // when the aim yaw reads 45.
    if (InputMoveDirection.Magnitude() == 0) a = (a + StrafeRotation) * 0.2f;
    RotateAboutUp(a);
    OnRotatedInStrafe.Invoke(a);
}

void CharacterThirdPerson::UpdateMovingDirectional(float speedLimit, float lerp) {
    engine::Rigidbody* body = rigidbody();
    if (!body || body->isKinematic()) return;
    Vector3 v = body->velocity();
    float w = TopDownLength(v);
    Vector3 forward = BodyRotation() * Vector3::forward;
    // Aiming at the mean of present speed and limit softens the start: at full input and a limit
    // of 6, the target is 3 from rest and 4.5 at speed 3. Motion follows the body's facing, so the
    // path bends as it turns. Vertical speed is left to gravity and the spring.
    Vector3 target = _platformVelocity + forward * (InputMoveDirection.Magnitude() * (w + speedLimit) * 0.5f);
    float t = Mathf::Clamp01(lerp);
    v.x = Mathf::LerpUnclamped(v.x, target.x, t);
    v.z = Mathf::LerpUnclamped(v.z, target.z, t);
    body->SetVelocity(v);
}

void CharacterThirdPerson::UpdateMovingStrafe(float speedLimit, float lerp) {
    engine::Rigidbody* body = rigidbody();
    if (!body || body->isKinematic()) return;
    Vector3 v = body->velocity();
    float w = TopDownLength(v);
    // Follows the input direction instead of the facing, which lets the body move sideways or
    // backward while it keeps its aim.
    Vector3 target = _platformVelocity + InputMoveDirection * ((w + speedLimit) * 0.5f);
    float t = Mathf::Clamp01(lerp);
    v.x = Mathf::LerpUnclamped(v.x, target.x, t);
    v.z = Mathf::LerpUnclamped(v.z, target.z, t);
    body->SetVelocity(v);
}

void CharacterThirdPerson::UpdateMoving(const Vector3& target) {
    engine::Rigidbody* body = rigidbody();
    if (!body) return;
    Vector3 v = body->velocity();
    // Each call halves the gap to the target: from 0 toward 8 the speed goes 4, 6, 7.
    v.x = (v.x + target.x) * 0.5f;
    v.z = (v.z + target.z) * 0.5f;
    body->SetVelocity(v);
}

// ---------------------------------------------------------------------------------
// The rail probe

void CharacterThirdPerson::RunProbeTimer(float& current, float delay) {
    // The call that uses up the delay still returns; the probe starts on the next one.
    if (current > 0) {
        current -= Time::deltaTime();
        return;
    }
    current = delay;
    StartNewSpherecast(_t->position());
}

void CharacterThirdPerson::StartNewSpherecast(const Vector3& position) {
    if (!_spherecastCommands.IsCreated() || !_colliderHits.IsCreated()) return;
    // The layers as they are now (the scene may set them after the wake).
    _raycastParameters.layerMask = _triggerLayerMask.value;
    _spherecastCommands[0] = OverlapSphereCommand(position, _triggerRadius, _raycastParameters);
    _jobHandle = OverlapSphereCommand::ScheduleBatch(_spherecastCommands, _colliderHits, 1, _hitsLimit);
    _probeFrame = Time::frameCount();
}

void CharacterThirdPerson::ProcessTriggerData() {
    // Only the probe of this frame, and only once.
    if (_probeFrame != Time::frameCount()) return;
    // Cleared before any state is entered, so that the stamp of a probe started by that entry is
    // not wiped.
    _probeFrame = -1;
    _jobHandle.Complete();
    if (!_colliderHits.IsCreated()) return;
    // Copied first: entering a state may start another probe into the same buffer.
    std::array<Collider*, _hitsLimit> hits{};
    for (int i = 0; i < _colliderHits.Length() && i < _hitsLimit; ++i)
        hits[static_cast<size_t>(i)] = _colliderHits[i].collider.get();
    for (Collider* collider : hits) {
        // Hits are packed at the front of the buffer, so the first empty entry ends the list.
        if (!collider) break;
        // Keeps a rider who has just left a rail, and still overlaps it, from being caught again
        // at once. An exit at 10 s blocks rails up to and including 12 s. ExitTime starts at 0, so
        // the first two seconds of game time are blocked too.
        if (Time::time() - SRailed().ExitTime <= 2) continue;
        if (Rail* rail = collider->GetComponent<Rail>()) {
            SRailed().Rail = Ref<Rail>(rail);
            StateMachine.Enter<RailedState>();
        }
    }
}

} // namespace Korvane
