/*
 * Turns the rider's input into the motion of a hovering titan. Update makes a camera-relative
 * direction and runs the current state, FixedUpdate runs that state's physics step, and the states
 * combine a hover spring, turning and a velocity blend on the rigidbody. Activate makes the body
 * dynamic, binds the input and enters the default state; Deactivate parks the titan and hands
 * control back to the character. The steps share _movementDirection, _isGrounded and
 * _otherVelocity.
 */
#include "actors/titans/TitanController.h"

#include "character/player/CurrentPlayerInstance.h"
#include "character/player/ToggleCharacterController.h"
#include "engine/camera/VirtualCameraBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "health/ExplosionService.h"
#include "interface/controls/ExitButton.h"
#include "world/triggers/TriggerCooldown.h"

#include <cmath>

namespace Korvane {

TitanController::TitanController()
    : _defaultState(&typeid(RunState)), _ownedFall(std::make_unique<FallState>(*this)),
      _fall(_ownedFall.get()) {}

TitanController::~TitanController() = default;

void TitanController::Awake() {
    _t = Ref<Transform>(&transform());
    if (Camera* camera = Camera::main()) _cameraTransform = Ref<Transform>(&camera->transform());
    SetupDefaultState();
    InstallStates();
    // Raised before the first Enter, so listeners that hook the states now also hear
    // DisabledState's setup action.
    OnStatesInstalled.Invoke();
    StateMachine.Enter<DisabledState>();
}

// Each raw pointer is taken while its unique_ptr still holds the state; the state machine owns
// them afterwards. This can run only once per titan, as _ownedFall is empty after its move.
void TitanController::InstallStates() {
    auto idle = std::make_unique<IdleState>(*this);
    auto run = std::make_unique<RunState>(*this);
    auto hover = std::make_unique<HoverState>(*this);
    auto jump = std::make_unique<JumpState>(*this);
    auto action = std::make_unique<ActionState>(*this);
    auto disabled = std::make_unique<DisabledState>(*this);
    _idle = idle.get();
    _run = run.get();
    _hover = hover.get();
    _jump = jump.get();
    _action = action.get();
    _disabled = disabled.get();
    StateMachine.AddState(std::move(idle));
    StateMachine.AddState(std::move(run));
    StateMachine.AddState(std::move(hover));
    StateMachine.AddState(std::move(jump));
    StateMachine.AddState(std::move(_ownedFall));
    StateMachine.AddState(std::move(action));
    StateMachine.AddState(std::move(disabled));
    // A state pushed to ExternalStates after this loop does not reach the machine, so whoever adds
    // one has to do it before the titan's Awake.
    for (auto& state : ExternalStates)
        StateMachine.AddState(std::move(state));
    ExternalStates.clear();
    _statesInstalled = true;
}

void TitanController::SetupDefaultState() {
    _defaultState = &typeid(RunState);
}

void TitanController::Start() {
    StateMachine.AddTransition<IdleState, RunState>(
        [this] { return !(_movementDirection == Vector3::zero); });
    StateMachine.AddTransition<RunState, IdleState>([this] { return _movementDirection == Vector3::zero; });
    MoveToHoverHeight(_defaultHeight, 0.3f);
    if (engine::Rigidbody* body = rigidbody()) body->SetKinematic(true);
    SetEnabled(false);
}

void TitanController::OnEnable() {
    _lastTitan.KeepLast(*this);
}

void TitanController::OnDestroy() {
    if (GameControls* controls = _gameControls.get()) UnbindInput(*controls);
    _lastTitan.Release(*this);
}

void TitanController::Update() {
    GameControls* controls = _gameControls.get();
    // A locked titan reads zero input, so its direction is zero too and a running titan drops to
    // idle through the transition.
    Input = (!_isMovementLocked && controls) ? controls->Player().Move().ReadValue<Vector2>() : Vector2::zero;
    MoveMagnitude = Input.Magnitude();
    Vector3 forward = Vector3::forward, right = Vector3::right;
    if (Transform* camera = _cameraTransform.get()) {
        forward = camera->forward();
        right = camera->right();
    }
    // Dropping the height before normalising keeps full speed when the camera looks down: a
    // forward of (0, -0.6, 0.8) becomes (0, 0, 1) instead of (0, 0, 0.8).
    forward.y = 0;
    right.y = 0;
    _movementDirection = forward.Normalized() * Input.y + right.Normalized() * Input.x;
    StateMachine.Run();
}

void TitanController::FixedUpdate() {
    StateMachine.RunFixed();
}

// --- Boarding and leaving ---

void TitanController::Activate() {
    _gameControls = GameControlsRef::Current();
    gameObject().AddComponent<CurrentPlayerInstance>();
    if (engine::Rigidbody* body = rigidbody()) body->SetKinematic(false);
    if (GameControls* controls = _gameControls.get()) BindInput(*controls);
    Tweens::Scale(transform(), Vector3::one * _activeScale, 1);
    // A switch-off of the camera still pending from the last leave is now stale.
    ++_boardings;
    // Has to come before SetDefaultState, which does nothing while disabled.
    SetEnabled(true);
    ExitButton::SetEnabled(true);
    for (const Ref<GameObject>& object : _activateOnActivation)
        if (object) object->SetActive(true);
    SetDefaultState();
    _onActivate.Invoke();
}

void TitanController::Deactivate() {
    if (GameControls* controls = _gameControls.get()) UnbindInput(*controls);
    // Held Hit no longer reaches us once unbound, so its correction would never stop.
    StopRoutine(_correctionRoutine);
    if (TriggerCooldown* cooldown = _cooldown.get()) cooldown->StartCooldown();
    MoveToHoverHeight(_defaultHeight, 0.5f);
    if (engine::Rigidbody* body = rigidbody()) body->SetKinematic(true);
    SetEnabled(false);
    Tweens::Scale(transform(), Vector3::one, 0.5f);
    ExitButton::SetEnabled(false);
    for (const Ref<GameObject>& object : _deactivateOnDeactivation)
        if (object) object->SetActive(false);
    // Entered by type because SetDefaultState ignores a disabled titan. The body is already
    // kinematic, so the velocity step in IdleState's Enter is skipped.
    StateMachine.Enter<IdleState>();
    _onDeactivate.Invoke();
    ToggleCharacterController::EnableCharacterS(_exitPoint.get());
    SwitchCameraOff(_boardings).Forget(this);
}

// The count passed in tells whether the titan was boarded again during the wait: left at 1, a new
// boarding makes it 2, and the camera stays on.
Task<> TitanController::SwitchCameraOff(uint64_t boarding) {
    co_await Delay(1000);
    if (boarding != _boardings) co_return;
    if (VirtualCameraBase* camera = _camera.get()) camera->gameObject().SetActive(false);
}

void TitanController::BindInput(GameControls& controls) {
    UnbindInput(controls);
    auto player = controls.Player();
    _hitPerformed = player.Hit().performed.Add(this, [this](InputAction::CallbackContext&) {
        // Only the latest routine is remembered, so the old one is stopped before it is replaced;
        // otherwise nothing could end its loop.
        StopRoutine(_correctionRoutine);
        _correctionRoutine = StartRoutine(AimCorrection());
    });
    _hitCanceled = player.Hit().canceled.Add(
        this, [this](InputAction::CallbackContext&) { StopRoutine(_correctionRoutine); });
    _jumpPerformed = player.Jump().performed.Add(this, [this](InputAction::CallbackContext& c) { Jump(c); });
    _exitPerformed =
        player.ExitMode().performed.Add(this, [this](InputAction::CallbackContext&) { Deactivate(); });
}

void TitanController::UnbindInput(GameControls& controls) {
    auto player = controls.Player();
    player.Hit().performed.Remove(_hitPerformed);
    player.Hit().canceled.Remove(_hitCanceled);
    player.Jump().performed.Remove(_jumpPerformed);
    player.ExitMode().performed.Remove(_exitPerformed);
    _hitPerformed = _hitCanceled = _jumpPerformed = _exitPerformed = {};
}

// Turns the body towards the camera's yaw after each fixed step until stopped from outside. It
// does not use _movementDirection, so aiming still works while an attack has locked movement. With
// no camera the target is the body's own yaw and nothing turns.
Routine TitanController::AimCorrection() {
    for (;;) {
        co_await FixedStep{};
        float target = _cameraTransform ? _cameraTransform->eulerAngles().y : BodyRotation().eulerAngles().y;
        Vector3 euler = BodyRotation().eulerAngles();
        SetBodyRotation(Quaternion::Euler(euler.x, TurnedYaw(euler.y, target, _turnSpeedDegPerSec), euler.z));
    }
}

// --- Commands ---

void TitanController::Jump(InputAction::CallbackContext&) {
    if (_isMovementLocked) return;
    if (StateMachine.IsIn<HoverState>() || StateMachine.IsIn<JumpState>()) {
        StateMachine.Enter<FallState>();
    } else {
        StateMachine.Enter<JumpState>();
    }
}

void TitanController::JumpForced(float force) {
    _jumpTrampolineForce = force;
    // Added to the present velocity, not put in its place: falling at 5 with a force of 12 leaves
    // 7 upwards. Unlike Jump, this ignores the movement lock.
    if (engine::Rigidbody* body = rigidbody()) body->SetVelocity(body->velocity() + Vector3::up * force);
    StateMachine.Enter<JumpState>();
}

void TitanController::LockMovement() {
    Log::Info("LockMovement");
    _isMovementLocked = true;
}

void TitanController::UnlockMovement() {
    Log::Info("UnlockMovement");
    _isMovementLocked = false;
}

// Does nothing on a disabled titan, so an attack that ends after the rider has left cannot put a
// parked titan back into its default state.
void TitanController::SetDefaultState() {
    if (!enabled() || !_defaultState) return;
    StateMachine.Enter(*_defaultState);
}

bool TitanController::IsJumpHolding() const {
    GameControls* controls = _gameControls.get();
    return controls && controls->Player().Jump().IsPressed();
}

void TitanController::Move(const Vector3& deltaPosition, const Quaternion& deltaRotation) {
    fixedDeltaTime += Time::fixedDeltaTime();
    fixedDeltaPosition += deltaPosition;
    fixedDeltaRotation = fixedDeltaRotation * deltaRotation;
}

// The two lengths only set how far down the ground is sought; the titan is put on the hit point
// itself. With no ground in reach it stays where it is.
void TitanController::MoveToHoverHeight(float height, float rayOverLength) {
    RaycastHit hit;
    if (!Physics::Raycast(BodyPosition(), Vector3::down, hit, height + rayOverLength, _groundLayers,
                          QueryTriggerInteraction::Ignore))
        return;
    if (engine::Rigidbody* body = rigidbody()) body->SetPosition(hit.point);
    transform().SetPosition(hit.point);
}

// The two axis speeds are added, not combined as a length: at Speed 10, a velocity of 6 and 8
// gives 1.4, while 10 along one axis gives 1.
float TitanController::GetScaledSpeed() const {
    const engine::Rigidbody* body = rigidbody();
    if (!body || Speed == 0) return 0;
    Vector3 v = body->velocity();
    return (std::fabs(v.x) + std::fabs(v.z)) / Speed;
}

void TitanController::TurnTo(const Transform& target) {
    Vector3 to = target.position() - transform().position();
    to.y = 0;
    if (to == Vector3::zero) return;
    Tweens::Rotate(transform(), Vector3(0, std::atan2(to.x, to.z) * Mathf::Rad2Deg, 0), 0.3f);
}

void TitanController::TurnTo(const Vector3& eulerAngles) {
    Tweens::Rotate(transform(), eulerAngles, 0.3f);
}

void TitanController::TweenSkinRotation(const Quaternion& rotation) {
    if (Transform* skin = SkinT.get()) Tweens::LocalRotate(*skin, rotation, 0.5f);
}

void TitanController::UpdateMoving(const Vector3& targetVelocity) {
    engine::Rigidbody* body = rigidbody();
    if (!body || body->isKinematic()) return;
    Vector3 v = body->velocity();
    v.x = Mathf::Lerp(v.x, targetVelocity.x, 0.5f);
    v.z = Mathf::Lerp(v.z, targetVelocity.z, 0.5f);
    body->SetVelocity(v);
}

// --- Movement steps ---

Vector3 TitanController::BodyPosition() const {
    if (const engine::Rigidbody* body = rigidbody()) return body->position();
    return transform().position();
}

Quaternion TitanController::BodyRotation() const {
    if (const engine::Rigidbody* body = rigidbody()) return body->rotation();
    return transform().rotation();
}

void TitanController::SetBodyRotation(const Quaternion& rotation) {
    // Through the body, so that an interpolated transform does not drag it back.
    if (engine::Rigidbody* body = rigidbody()) {
        body->SetRotation(rotation);
    } else {
        transform().SetRotation(rotation);
    }
}

void TitanController::HoverProcessing(float height, float spring, float damper, float rayOverLength) {
    HoverSpring(height, spring, damper, rayOverLength, false);
}

// Holds the body at the given height above the ground. The cast starts rayOverLength + 1 above the
// body with a sphere of radius 1, so at height 3 and rayOverLength 1 it starts 5 up and travels 4;
// 4 - 3 - 1 is 0, the rest point. The cast is long enough to find ground up to rayOverLength
// further down. Returns whether this cast hit.
bool TitanController::HoverSpring(float height, float spring, float damper, float rayOverLength,
                                  bool showExitAlways) {
    RaycastHit hit;
    const Vector3 origin = BodyPosition() + Vector3::up * (rayOverLength + 1);
    if (Physics::SphereCast(origin, 1, Vector3::down, hit, 2 * rayOverLength + height, _groundLayers,
                            QueryTriggerInteraction::Ignore)) {
        _isGrounded = true;
        if (showExitAlways || !(StateMachine.IsIn<HoverState>() || StateMachine.IsIn<JumpState>()))
            ExitButton::SetEnabled(true);
        _coyoteTimer = _coyoteTime;
        // Zero stands for ground without a rigidbody. When the cast misses, the last value is
        // kept, so UpdateMoving goes on carrying the titan at the platform's speed.
        _otherVelocity = Vector3::zero;
        float platformDown = 0;
        if (const engine::Rigidbody* ground = hit.rigidbody.get()) {
            _otherVelocity = ground->velocity();
            platformDown = Vector3::Dot(_otherVelocity, Vector3::down);
        }
        if (engine::Rigidbody* body = rigidbody()) {
            float down = Vector3::Dot(body->velocity(), Vector3::down);
            // Positive pushes down. Damping works on the speed relative to the platform, so a
            // moving lift is not fought. With spring 100 and damper 10, floating 0.5 too high
            // while sinking at 2 over still ground gives 50 - 20 = 30.
            float push = (hit.distance - height - rayOverLength) * spring - (down - platformDown) * damper;
            body->AddForce(Vector3::down * push * StepShare(), ForceMode::Force);
        }
        return true;
    }
    // A short loss of ground is forgiven: _isGrounded stays as it was until the timer set at the
    // last hit runs out, though the return value is already false.
    if (_coyoteTimer > 0) {
        _coyoteTimer -= Time::deltaTime();
    } else {
        _isGrounded = false;
        ExitButton::SetEnabled(false);
    }
    return false;
}

// Scales a force for callers that run once per frame: with frames of 0.01 s and a physics step of
// 0.02 s the share is 0.5, so two frames together push as much as one full step.
float TitanController::StepShare() {
    const float step = Time::fixedDeltaTime();
    return step > 0 ? Time::deltaTime() / step : 0;
}

// Takes the short way round and stops at the target: from 350 towards 10, a step of 5 gives 355.
float TitanController::TurnedYaw(float yaw, float target, float turnSpeed) const {
    float step = turnSpeed * _turningMultiplier.Evaluate(std::fabs(target - yaw)) * Time::deltaTime();
    return Mathf::MoveTowardsAngle(yaw, target, step);
}

void TitanController::UpdateTurning(float turnSpeed) {
    if (_movementDirection == Vector3::zero) return;
    float target = std::atan2(_movementDirection.x, _movementDirection.z) * Mathf::Rad2Deg;
    // Pulling back keeps the titan facing ahead, and it walks backwards.
    if (Input.y < 0) target += 180;
    Vector3 euler = BodyRotation().eulerAngles();
    SetBodyRotation(Quaternion::Euler(euler.x, TurnedYaw(euler.y, target, turnSpeed), euler.z));
}

// Speed heads for the limit along the body's facing, not along the input. At limit 10 and full
// input from rest, speed is (0 + 10) * 0.5 = 5, and with lerp 0.4 the velocity becomes 2, then
// 3.6. With no input each call takes off the share t, down to the ground's own velocity.
void TitanController::UpdateMoving(float speedLimit, float lerp) {
    engine::Rigidbody* body = rigidbody();
    if (!body || body->isKinematic()) return;
    const float t = Mathf::Clamp01(lerp);
    Vector3 v = body->velocity();
    const Vector3 forward = BodyRotation() * Vector3::forward;
    float speed = (TopDownLength(v) + speedLimit) * 0.5f * _movementDirection.Magnitude();
    if (Input.y < 0) speed = -speed;
    Vector3 next;
    next.x = v.x + t * (_otherVelocity.x + speed * forward.x - v.x) + fixedDeltaPosition.x;
    next.y = v.y + fixedDeltaPosition.y;
    next.z = v.z + t * (_otherVelocity.z + speed * forward.z - v.z) + fixedDeltaPosition.z;
    body->SetVelocity(next);
    fixedDeltaPosition = Vector3::zero;
}

void TitanController::UpdateSkinRotation() {
    Transform* skin = SkinT.get();
    if (!skin) return;
    const Quaternion local = skin->localRotation();
    if (_movementDirection == Vector3::zero) {
        skin->SetLocalRotation(Quaternion::Slerp(local, Quaternion::identity, 0.3f));
        return;
    }
    float target = std::atan2(_movementDirection.x, _movementDirection.z) * Mathf::Rad2Deg;
    if (Input.y < 0) target += 180;
    const float yaw = BodyRotation().eulerAngles().y;
    const float turned = TurnedYaw(yaw, target, _turnSpeedDegPerSec);
    const float roll = skin->localEulerAngles().z;
    // Wrapping picks the short way for the roll, which is read as 0 to 360: at roll 350 with no
    // turn, -350 wraps to 10 and the roll goes to 352. Unwrapped it would go to 280.
    const float wrapped = Mathf::DeltaAngle(0, yaw - turned - roll);
    const float pitch = 20 * MoveMagnitude * (Input.y < 0 ? -1.0f : 1.0f);
    skin->SetLocalRotation(
        Quaternion::Slerp(local, Quaternion::Euler(pitch, 0, roll + 0.2f * wrapped), 0.3f));
}

// --- States ---

void TitanController::IdleState::Enter() {
    Initializer->UpdateTurning(Initializer->_turnSpeedDegPerSec);
    Initializer->UpdateMoving(Initializer->Speed, 0.4f);
    OnSetupAction.Invoke();
}

void TitanController::IdleState::Run() {
    Initializer->UpdateTurning(Initializer->_turnSpeedDegPerSec);
    OnUpdateAction.Invoke();
}

void TitanController::IdleState::RunFixed() {
    Initializer->DefaultHover();
    Initializer->UpdateMoving(Initializer->Speed, 0.4f);
}

// Takes the same steps as idle, but the transitions set up in Start do not lead out of this state,
// so move input alone does not set the titan running.
void TitanController::DisabledState::Enter() {
    Initializer->UpdateTurning(Initializer->_turnSpeedDegPerSec);
    Initializer->UpdateMoving(Initializer->Speed, 0.4f);
    OnSetupAction.Invoke();
}

void TitanController::DisabledState::Run() {
    Initializer->UpdateTurning(Initializer->_turnSpeedDegPerSec);
    OnUpdateAction.Invoke();
}

void TitanController::DisabledState::RunFixed() {
    Initializer->DefaultHover();
    Initializer->UpdateMoving(Initializer->Speed, 0.4f);
}

void TitanController::RunState::RunFixed() {
    Initializer->DefaultHover();
    Initializer->UpdateTurning(Initializer->_turnSpeedDegPerSec);
    Initializer->UpdateMoving(Initializer->Speed, 0.4f);
}

void TitanController::HoverState::RunFixed() {
    TitanController& t = *Initializer;
    t.RaisedHover(t._hoverRayOver);
    t.UpdateTurning(t._hoverTurnSpeed);
    t.UpdateMoving(t._hoverSpeed, t._hoverSpeedLerp);
    t.UpdateSkinRotation();
}

void TitanController::HoverState::Exit() {
    // The tilt built up by UpdateSkinRotation has to be taken out on leaving, as idle's steps do
    // not touch the skin.
    Initializer->TweenSkinRotation(Quaternion::identity);
    OnStopAction.Invoke();
}

void TitanController::JumpState::Enter() {
    Initializer->_isGrounded = false;
    _exitDelay = _exitDelayTotal;
    ExitButton::SetEnabled(false);
    OnSetupAction.Invoke();
}

void TitanController::JumpState::Run() {
    TitanController& t = *Initializer;
    t.RaisedHover(3);
    t.UpdateTurning(t._hoverTurnSpeed);
    t.UpdateMoving(t._hoverSpeed, t._hoverSpeedLerp);
    t.UpdateSkinRotation();
    OnUpdateAction.Invoke();
}

void TitanController::JumpState::RunFixed() {
    TitanController& t = *Initializer;
    if (_exitDelay <= 0) {
        t.StateMachine.Enter<HoverState>();
    } else {
        _exitDelay -= Time::fixedDeltaTime();
    }
    t.UpdateTurning(t._turnSpeedDegPerSec);
    t.UpdateMoving(t.Speed, 0.4f);
}

void TitanController::FallState::Enter() {
    // A true left over from the ground would survive the coyote time in HoverSpring and end the
    // fall at once.
    Initializer->_isGrounded = false;
    OnSetupAction.Invoke();
}

void TitanController::FallState::Run() {
    Initializer->DefaultHover();
    OnUpdateAction.Invoke();
    // Comes last because it leaves this state and so runs Exit. On a disabled titan the call does
    // nothing and the fall goes on.
    if (Initializer->_isGrounded) Initializer->SetDefaultState();
}

void TitanController::FallState::RunFixed() {
    TitanController& t = *Initializer;
    t.UpdateTurning(t._hoverTurnSpeed);
    t.UpdateMoving(t._hoverSpeed, t._hoverSpeedLerp);
}

// Runs on every way out of the fall, so a jump or an attack in mid-air sets off the blast just as
// a landing does.
void TitanController::FallState::Exit() {
    TitanController& t = *Initializer;
    t.TweenSkinRotation(Quaternion::identity);
    ExitButton::SetEnabled(true);
    ExplosionService::ExplodeInPostiton(t.BodyPosition(), _explosionRadius, _explosionMask, _explosionImpulse,
                                        _explosionDamage);
    if (FeedbackPlayer* player = _explosionPlayer.get()) player->Play();
    OnStopAction.Invoke();
}

} // namespace Korvane
