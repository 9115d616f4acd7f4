#pragma once

#include "character/equipment/LegsController.h"
#include "engine/async/Behaviour.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Event.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/fsm/StateMachine.h"
#include "engine/jobs/JobSystem.h"
#include "engine/jobs/NativeArray.h"
#include "engine/jobs/RaycastCommand.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/Korvane.h"

namespace Korvane {

class CharacterThirdPerson;
class Rail;
class RagdollController;

// The locomotion's state machine, with the one switch of its automatic transitions: while
// they are off, a frame runs only the current state's frame step.
class CharacterStateMachine : public engine::StateMachine<CharacterThirdPerson> {
public:
    using engine::StateMachine<CharacterThirdPerson>::StateMachine;

    bool TransitionsEnabled = true;

    void Run() {
        if (TransitionsEnabled) {
            engine::StateMachine<CharacterThirdPerson>::Run();
        } else if (State* state = current()) {
            state->Run();
        }
    }
};

// The player's hovering body: a capsule rigid body that floats on a ray spring above the
// ground and is steered by setting its velocity. The Move input becomes a direction relative
// to the camera; eight movement states decide, each physics step, how the body hovers, turns
// and moves. Every movement number is read from the fitted leg implant at each use.
class CharacterThirdPerson : public Behaviour {
public:
    class IdleState;
    class RunState;
    class StrafeState;
    class JumpState;
    class AirborneState;
    class RailedState;
    class DisabledState;
    class ActionState;

    // Above this speed (m/s) the body counts as moving.
    static constexpr float _isMovingDeadZone = 0.05f;
    // The hover ray reaches this far beyond the hover reach, to tell "near the ground".
    static constexpr float _isNearGroundHeight = 0.05f;
    // Hits kept by one rail probe.
    static constexpr int _hitsLimit = 64;

    CharacterThirdPerson();
    ~CharacterThirdPerson() override;

    // The controller that woke first.
    static CharacterThirdPerson* Instance() { return _instance.get(); }
    // Subscribed by the jump-energy indicator; nothing in the game raises it.
    static inline Static<Event<float>> JumpEnergyUpdate;

    // Flags other components set or read.
    bool FullRootMotion = false;
    bool IsWalkReplaced = false;
    bool IsHovering = false;
    bool IsAimOn = false;
    float AirSpeed = 0;
    // Yaw offset (degrees) the body keeps from the aim direction while strafing without input.
    float StrafeRotation = -45;

    // What the hover and the last physics step found.
    bool IsGrounded = false;
    bool IsNearGround = false;
    bool IsMoving = false;
    bool IsStatesInstalled = false;
    bool IsStrafing() const { return _isStrafing; }

    // Camera-relative movement input of this frame (horizontal; its length is the input's).
    Vector3 InputMoveDirection;
    // Body velocity after the last physics step, in world and in the character's axes.
    Vector3 MoveVelocity;
    Vector3 MoveVelocityLocal;
    // Raw Move input; CharacterInput writes it each frame.
    Vector2 InputMovement;
    // Input is ignored (set while the character is disabled).
    bool IsMovementLocked = false;

    Event<> OnMoveModeChanged;
    Event<> OnLoseGround;
    Event<> OnStatesInstalled;
    // Before and after the state work of each physics step.
    Event<> OnPreUpdate;
    Event<> OnPostUpdate;
    // The yaw (degrees) just applied to the body by the strafe or rail turning.
    Event<float> OnRotatedInStrafe;

    CharacterStateMachine StateMachine{*this};

    // Scene wiring (editor fields).
    Ref<LegsController> _legsController;
    Ref<Transform> _aimCoreT;
    Ref<RagdollController> _ragdollController;
    Ref<engine::Rigidbody> _rigidbody;
    // Solid collider, switched on only while DisabledState is current.
    Ref<Collider> _hardCollider;
    LayerMask _groundLayers = LayerMask::Everything();
    // Turn-rate multiplier by the (unwrapped) angle to the target heading.
    AnimationCurve _turningMultiplier{{0.0f, 1.0f}};
    float _triggerRadius = 1;
    LayerMask _triggerLayerMask = LayerMask::Everything();
    float _coyoteTime = 0.3f;
    // The skin root that leans while turning (set on each skin).
    Ref<Transform> SkinT;
    // The view the input is relative to (the main camera's when the controller wakes).
    Ref<Transform> _cameraT;

    engine::Rigidbody* rigidbody() const { return _rigidbody.get(); }
    RagdollController* ragdollController() const { return _ragdollController.get(); }

    // The eight states (made when the controller wakes).
    IdleState& SIdle() const { return *_idle; }
    RunState& SRun() const { return *_run; }
    StrafeState& SStrafe() const { return *_strafe; }
    JumpState& SJump() const { return *_jump; }
    AirborneState& SAirborne() const { return *_airborne; }
    RailedState& SRailed() const { return *_railed; }
    DisabledState& SDisabled() const { return *_disabled; }
    ActionState& SAction() const { return *_action; }

    // The locomotion numbers of the fitted implant (its defaults while none is fitted).
    float speed() const;
    float strafeSpeed() const;
    float JumpPower() const;
    float hoverHeight() const;
    float hoverSpring() const;
    float hoverDamper() const;
    float turnSpeedDegPerSec() const;

    // Bound to the Jump action: stops a ragdoll, or jumps from the ground or a rail.
    void Jump();
    // Adds an upward velocity and jumps whatever the current state.
    void JumpForced(float force);
    // Bound to the ragdoll's OnActivate: input locked, DisabledState, transitions off.
    void SetDisabledState();
    // Resumes movement in RunState once DisabledState has been entered at least once.
    void TryActivate();
    void SetStrafeMode(bool strafe);
    // Tweens the yaw to face `target` (or to the given Euler angles) over 0.3 s.
    void TurnTo(const Transform& target);
    void TurnTo(const Vector3& eulerAngles);
    // (|vx| + |vz|) / speed: 0 while the speed is 0.
    float GetScaledSpeed() const;
    static float TopDownLength(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
    // Into -180..180.
    static float NormalizeAngle(float angle);
    // Root motion is not taken.
    void Move(const Vector3&, const Quaternion&) {}

    // The movement steps the states run in each physics step.
    void HoverProcessing(float hoverHeight, float hoverSpring, float hoverDamper, float rayOverLength);
    void DefaultHoverProcessing(float rayOverLength);
    void DefaultHoverProcessing(float height, float rayOverLength);
    void UpdateTurningDirectional(float turnSpeed);
    void UpdateTurningStrafe(float turnSpeed);
    void UpdateMovingDirectional(float speedLimit, float lerp);
    void UpdateMovingStrafe(float speedLimit, float lerp);
    void UpdateMoving(const Vector3& target);

    // The rail probe: one overlap sphere, read in the frame that started it.
    void StartNewSpherecast(const Vector3& position);
    void ProcessTriggerData();

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

protected:
    // The body's pose as the simulation has it (the transform may show an interpolated one).
    Vector3 BodyPosition() const;
    Quaternion BodyRotation() const;
    void SetBodyRotation(const Quaternion& rotation);
    // Rotates the body about its own up axis by `degrees`.
    void RotateAboutUp(float degrees);
    // The skin's roll moves a fifth of the way toward `lean`.
    void LeanSkin(float lean);
    Transform* AimCore() const { return _aimCoreT.get(); }

private:
    void InstallStates();
    void BindTransitions();
    // Counts the probe delay down by the frame time and probes when it has run out.
    void RunProbeTimer(float& current, float delay);
    void UpdateCameraVectors(Vector3& forward, Vector3& right);
    const LegsImplant* Implant() const;

    static inline SingleInstance<CharacterThirdPerson> _instance;

    bool _isStrafing = false;
    float _coyoteTimer = 0;
    Vector3 _platformVelocity;
    float _jumpTrampolineForce = 0;
    Ref<Transform> _t;

    // The rail probe's buffers, made when the controller wakes and freed when it goes.
    QueryParameters _raycastParameters;
    NativeArray<OverlapSphereCommand> _spherecastCommands;
    NativeArray<ColliderHit> _colliderHits;
    JobHandle _jobHandle;
    // The frame whose probe waits to be read (-1: none).
    int _probeFrame = -1;

    IdleState* _idle = nullptr;
    RunState* _run = nullptr;
    StrafeState* _strafe = nullptr;
    JumpState* _jump = nullptr;
    AirborneState* _airborne = nullptr;
    RailedState* _railed = nullptr;
    DisabledState* _disabled = nullptr;
    ActionState* _action = nullptr;
};

// The states. Each holds its controller and raises its hooks: OnSetupAction when entered,
// OnUpdateAction in each frame step, OnStopAction when left (the disabled and action states
// raise none).
class CharacterThirdPerson::IdleState : public State {
public:
    explicit IdleState(CharacterThirdPerson& owner) : Initializer(owner) {}
    CharacterThirdPerson& Initializer;
    Event<> OnSetupAction, OnUpdateAction, OnStopAction;
    // True while the state is current.
    bool IsActive = false;

    void Enter() override;
    void Run() override { OnUpdateAction.Invoke(); }
    void RunFixed() override;
    void Exit() override;
};

class CharacterThirdPerson::RunState : public State {
public:
    explicit RunState(CharacterThirdPerson& owner) : Initializer(owner) {}
    CharacterThirdPerson& Initializer;
    Event<> OnSetupAction, OnUpdateAction, OnStopAction;

    void Enter() override { OnSetupAction.Invoke(); }
    void Run() override { OnUpdateAction.Invoke(); }
    void RunFixed() override;
    void Exit() override { OnStopAction.Invoke(); }
};

class CharacterThirdPerson::StrafeState : public State {
public:
    explicit StrafeState(CharacterThirdPerson& owner) : Initializer(owner) {}
    CharacterThirdPerson& Initializer;
    Event<> OnSetupAction, OnUpdateAction, OnStopAction;

    void Enter() override { OnSetupAction.Invoke(); }
    void Run() override { OnUpdateAction.Invoke(); }
    void RunFixed() override;
    void Exit() override { OnStopAction.Invoke(); }
};

class CharacterThirdPerson::JumpState : public State {
public:
    explicit JumpState(CharacterThirdPerson& owner) : Initializer(owner) {}
    CharacterThirdPerson& Initializer;
    Event<> OnSetupAction, OnUpdateAction, OnStopAction;

    // Physics steps left free of the spring, and grounded steps before running again.
    int _groundedDelay = 0;
    int _exitDelay = 0;
    float _triggerCheckDelay = 0.2f;
    float _currentTriggerCheckDelay = 0;

    void Enter() override;
    void Run() override;
    void RunFixed() override;
    void Exit() override { OnStopAction.Invoke(); }
};

class CharacterThirdPerson::AirborneState : public State {
public:
    explicit AirborneState(CharacterThirdPerson& owner) : Initializer(owner) {}
    CharacterThirdPerson& Initializer;
    Event<> OnSetupAction, OnUpdateAction, OnStopAction;

    float _triggerCheckDelay = 0.2f;
    float _currentTriggerCheckDelay = 0;

    void Enter() override;
    void Run() override;
    void RunFixed() override;
    void Exit() override { OnStopAction.Invoke(); }
};

class CharacterThirdPerson::RailedState : public State {
public:
    static constexpr int _splineResolution = 1024;

    explicit RailedState(CharacterThirdPerson& owner) : Initializer(owner) {}
    CharacterThirdPerson& Initializer;
    Event<> OnSetupAction, OnUpdateAction, OnStopAction;

    // The rail being ridden (the probe sets it before entering).
    Ref<Korvane::Rail> Rail;
    // Game time of the last exit: rails are caught again only 2 s later.
    float ExitTime = 0;
    // The spline point nearest to the character, the unit tangent along the riding
    // direction, and the point the rider is pulled toward along the rail.
    Vector3 LinkPoint;
    Vector3 Forward;
    Vector3 LinkPointForward;
    // +1 or -1: which way along the spline.
    float direction() const { return _direction; }

    void Enter() override;
    void Run() override { OnUpdateAction.Invoke(); }
    void RunFixed() override;
    void Exit() override;

private:
    float _direction = 1;
};

// Ragdolled or dead: no hover, no steering; the hard collider is on.
class CharacterThirdPerson::DisabledState : public State {
public:
    explicit DisabledState(CharacterThirdPerson& owner) : Initializer(owner) {}
    CharacterThirdPerson& Initializer;
    // Never raised.
    Event<> OnSetupAction, OnStopAction;
    // Set the first time the state is entered, and kept.
    bool IsReadyForActivation = false;

    void Enter() override;
    void Exit() override;
};

// A hovering stand-by that nothing enters yet.
class CharacterThirdPerson::ActionState : public State {
public:
    explicit ActionState(CharacterThirdPerson& owner) : Initializer(owner) {}
    CharacterThirdPerson& Initializer;
    bool IsStoppingAction = false;

    void RunFixed() override;
};

} // namespace Korvane
