#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Event.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/fsm/StateMachine.h"
#include "engine/input/InputAction.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/Korvane.h"
#include "foundation/input/InputProvider.h"
#include "foundation/objects/Signals.h"

#include <memory>
#include <typeinfo>
#include <vector>

namespace engine {
class FeedbackPlayer;
class VirtualCameraBase;
} // namespace engine

namespace Korvane {

class TriggerCooldown;

// The rideable mech. Parked, it stands kinematic with its component disabled; boarding
// (Activate) makes it the body the player steers: it hovers on a sphere-cast spring, runs
// and turns relative to the camera, jumps to a higher hover and, jumping again in the air,
// drops and slams the ground. Leaving (Deactivate) parks it at full scale and hands control
// back to the character at the exit point. Other components add states of their own
// through ExternalStates before the titan wakes (the attack state).
//
// LastTitan is the titan whose component was enabled most recently: every titan as the
// level loads, then the one boarded; the random teleport moves it while the player rides it.
class TitanController : public Behaviour, public IActivatableDeactivatable {
public:
    class IdleState;
    class RunState;
    class HoverState;
    class JumpState;
    class FallState;
    class DisabledState;
    class ActionState;

    TitanController();
    ~TitanController() override;

    static TitanController* LastTitan() { return _lastTitan.get(); }
    engine::Rigidbody* rigidbody() const { return _rigidbody.get(); }

    // Scene wiring and tuning (editor fields).
    float _activeScale = 0.78f;
    std::vector<Ref<GameObject>> _activateOnActivation;
    std::vector<Ref<GameObject>> _deactivateOnDeactivation;
    // The titan's follow camera; its object goes off a second after leaving.
    Ref<VirtualCameraBase> _camera;
    Ref<Transform> _exitPoint;
    // The boarding volume's cooldown, run on leaving.
    Ref<TriggerCooldown> _cooldown;
    float Speed = 6;
    float _turnSpeedDegPerSec = 120;
    // Turn-rate factor by the angle still to turn (degrees).
    AnimationCurve _turningMultiplier{{0.0f, 1.0f}};
    float _defaultHeight = 1, _defaultSpring = 1, _defaultDamper = 1;
    float _hoverHeight = 1, _hoverSpring = 1, _hoverDamper = 1;
    float _hoverRayOver = 3;
    float _hoverSpeed = 6, _hoverTurnSpeed = 90;
    float _hoverSpeedLerp = 0.1f;
    // Upward acceleration of the flying titan's thrust.
    float _hoverJumpPower = 0;
    float _jumpTrampolineForce = 0;
    Ref<engine::Rigidbody> _rigidbody;
    LayerMask _groundLayers = LayerMask::Everything();
    // The visible skin, leaned and rolled in the air.
    Ref<Transform> SkinT;
    float _coyoteTime = 0.3f;

    // Read by the animation and by tests.
    Vector2 Input;
    float MoveMagnitude = 0;
    // Root motion handed in through Move.
    float fixedDeltaTime = 0;
    Vector3 fixedDeltaPosition;
    Quaternion fixedDeltaRotation = Quaternion::identity;

    engine::StateMachine<TitanController> StateMachine{*this};
    // Extra states, filled by other components before the titan wakes.
    std::vector<std::unique_ptr<State>> ExternalStates;
    Event<> OnStatesInstalled;

    // The states; all but SFall are made when the titan wakes (SFall exists from the start so
    // that the template can set its slam).
    IdleState* SIdle() const { return _idle; }
    RunState* SRun() const { return _run; }
    HoverState* SHover() const { return _hover; }
    JumpState* SJump() const { return _jump; }
    FallState& SFall() const { return *_fall; }
    DisabledState* SDisabled() const { return _disabled; }
    ActionState* SAction() const { return _action; }

    Event<>& OnActivate() override { return _onActivate; }
    Event<>& OnDeactivate() override { return _onDeactivate; }

    // Boarding and leaving.
    void Activate() override;
    void Deactivate() override;
    virtual void SetupDefaultState();
    // Bound to Jump: ignored while movement is locked; in the raised hover (or taking off) it
    // drops into the slam, otherwise it takes off.
    virtual void Jump(InputAction::CallbackContext& context);
    virtual void HoverProcessing(float height, float spring, float damper, float rayOverLength);

    void JumpForced(float force);
    void LockMovement();
    void UnlockMovement();
    bool IsMovementLocked() const { return _isMovementLocked; }
    // Enters the default state. A parked titan (its component disabled) is left as it is: an
    // attack or an ultimate that ends after the player left must not wake it.
    void SetDefaultState();
    bool IsJumpHolding() const;
    bool IsGrounded() const { return _isGrounded; }
    bool IsRidden() const { return enabled(); }
    const Vector3& MovementDirection() const { return _movementDirection; }

    void Move(const Vector3& deltaPosition, const Quaternion& deltaRotation);
    void MoveToHoverHeight(float height, float rayOverLength);
    float GetScaledSpeed() const;
    void TurnTo(const Transform& target);
    void TurnTo(const Vector3& eulerAngles);
    void TweenSkinRotation(const Quaternion& rotation);
    void UpdateMoving(const Vector3& targetVelocity);
    static float TopDownLength(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

    // The steps the states are made of.
    void DefaultHover() { HoverProcessing(_defaultHeight, _defaultSpring, _defaultDamper, 1); }
    void RaisedHover(float rayOverLength) {
        HoverProcessing(_hoverHeight, _hoverSpring, _hoverDamper, rayOverLength);
    }
    void UpdateTurning(float turnSpeed);
    void UpdateMoving(float speedLimit, float lerp);
    void UpdateSkinRotation();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

protected:
    // The default state's type: RunState here, HoverState for the flying titan.
    const std::type_info* _defaultState = nullptr;
    GameControlsRef _gameControls;
    bool _isGrounded = false;
    bool _isMovementLocked = false;
    Vector3 _otherVelocity;

    // The spring's cast and its push; true when it found ground. `showExitAlways`: every hit
    // shows the exit button, whatever the state (the flying titan).
    bool HoverSpring(float height, float spring, float damper, float rayOverLength, bool showExitAlways);
    virtual void BindInput(GameControls& controls);
    virtual void UnbindInput(GameControls& controls);
    // The share of a physics step that this call stands for: 1 in a physics step, the frame's
    // part of one in a frame, 0 while the game's time stands still. A force pushed every frame
    // (the take-off, the fall, the thrust) is scaled by it: the body only takes the forces
    // summed since the last step, so unscaled they grow with the frame rate, and a pause (an
    // ad, a prompt) piled up a second of them into one step that threw the titan 170 m up.
    static float StepShare();
    Vector3 BodyPosition() const;
    Quaternion BodyRotation() const;
    void SetBodyRotation(const Quaternion& rotation);

private:
    void InstallStates();
    // The new yaw, turning toward `target` by the turning rule at `turnSpeed`.
    float TurnedYaw(float yaw, float target, float turnSpeed) const;
    Routine AimCorrection();
    Task<> SwitchCameraOff(uint64_t boarding);

    static inline SingleInstance<TitanController> _lastTitan;

    Event<> _onActivate, _onDeactivate;
    Vector3 _movementDirection;
    Ref<Transform> _cameraTransform;
    Ref<Transform> _t;
    float _coyoteTimer = 0;
    RoutineHandle _correctionRoutine;
    // Counts boardings, so that a camera switch-off still pending from an earlier leave
    // knows it is stale.
    uint64_t _boardings = 0;
    bool _statesInstalled = false;
    Connection _hitPerformed, _hitCanceled, _jumpPerformed, _exitPerformed;

    std::unique_ptr<FallState> _ownedFall;
    FallState* _fall = nullptr;
    IdleState* _idle = nullptr;
    RunState* _run = nullptr;
    HoverState* _hover = nullptr;
    JumpState* _jump = nullptr;
    DisabledState* _disabled = nullptr;
    ActionState* _action = nullptr;
};

// The titan's states. The six movement states raise their hooks (OnSetupAction on entering,
// OnUpdateAction in each frame step, OnStopAction on leaving) for the animation to fill.
class TitanState : public State {
public:
    explicit TitanState(TitanController& owner) : Initializer(&owner) {}
    TitanController* Initializer;
    Event<> OnSetupAction, OnUpdateAction, OnStopAction;
};

class TitanController::IdleState : public TitanState {
public:
    using TitanState::TitanState;
    void Enter() override;
    void Run() override;
    void RunFixed() override;
    void Exit() override { OnStopAction.Invoke(); }
};

class TitanController::RunState : public TitanState {
public:
    using TitanState::TitanState;
    void Enter() override { OnSetupAction.Invoke(); }
    void Run() override { OnUpdateAction.Invoke(); }
    void RunFixed() override;
    void Exit() override { OnStopAction.Invoke(); }
};

class TitanController::HoverState : public TitanState {
public:
    using TitanState::TitanState;
    void Enter() override { OnSetupAction.Invoke(); }
    void Run() override { OnUpdateAction.Invoke(); }
    void RunFixed() override;
    void Exit() override;
};

// Taking off: the raised hover runs in the frame step; once the take-off clip's length has
// been counted down in physics steps the titan is in the raised hover.
class TitanController::JumpState : public TitanState {
public:
    using TitanState::TitanState;
    float _exitDelay = 0;
    float _exitDelayTotal = 0;
    void Enter() override;
    void Run() override;
    void RunFixed() override;
    void Exit() override { OnStopAction.Invoke(); }
};

// Dropping from the air; it lands in the default state, and leaving it always slams.
class TitanController::FallState : public TitanState {
public:
    using TitanState::TitanState;
    float _explosionRadius = 10;
    int _explosionDamage = 3000;
    int _explosionMask = -1;
    Ref<FeedbackPlayer> _explosionPlayer;
    // The push on every body the slam catches (impulse mode, so per body whatever its mass):
    // the template sets it for the bodies of its own level.
    float _explosionImpulse = 500;
    void Enter() override;
    void Run() override;
    void RunFixed() override;
    void Exit() override;
};

class TitanController::DisabledState : public TitanState {
public:
    using TitanState::TitanState;
    void Enter() override;
    void Run() override;
    void RunFixed() override;
    void Exit() override { OnStopAction.Invoke(); }
};

// Nothing enters it; it has no behaviour.
class TitanController::ActionState : public TitanState {
public:
    using TitanState::TitanState;
    bool IsStoppingAction = false;
};

} // namespace Korvane
