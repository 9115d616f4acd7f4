#pragma once

#include "character/animation/BodyIKEffectorData.h"
#include "character/locomotion/ICharacterControllerChild.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/MixerState.h"
#include "engine/anim/Transitions.h"
#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/fsm/StateMachine.h"
#include "engine/ik/BipedIK.h"
#include "foundation/Korvane.h"

#include <functional>
#include <memory>
#include <vector>

namespace Korvane {

class CharacterController;
class Health;
class RagdollController;

// The body animation of a skin: a state machine over layer 0 of the skin's animation
// player. It has no automatic transitions: the locomotion's set-up hooks, the ragdoll and
// death events, the states themselves and states that other components add move it. After
// every frame it eases the visual body towards its rest pose under the physics body; it
// hands root motion to the character only when the character asks for all of it; and it
// keeps the full-body IK's own targets so that an interaction can be undone.
// It is disabled on the skin template; SetupCharacterControllerChild enables it.
class CharacterAnimation : public Behaviour, public ICharacterControllerChild {
public:
    // Ground locomotion by speed; entered at start, after a get-up, after a landing and when
    // an extra state ends.
    class RunDirectionalState : public State {
    public:
        explicit RunDirectionalState(CharacterAnimation& owner) : Initializer(owner) {}
        CharacterAnimation& Initializer;
        std::shared_ptr<LinearMixerState> mixerState;
        void Enter() override;
        void Run() override;
    };

    // Ground locomotion by local sideways and forward speed, leaning into strafe turns.
    class StrafeState : public State {
    public:
        explicit StrafeState(CharacterAnimation& owner) : Initializer(owner) {}
        CharacterAnimation& Initializer;
        std::shared_ptr<MixerState2D> mixerState;
        float rotationImpact = 0;
        void Enter() override;
        void Run() override;
        void Exit() override;

    private:
        Subscription _rotated;
    };

    // Standing on hovering legs: no walk cycle and no root motion.
    class ContinuesIdleState : public State {
    public:
        explicit ContinuesIdleState(CharacterAnimation& owner) : Initializer(owner) {}
        CharacterAnimation& Initializer;
        std::shared_ptr<LinearMixerState> mixerState;
        void Enter() override;
    };

    // The fall loop, and the landing out of it.
    class AirborneState : public State {
    public:
        // A landing under control locks leaves the state after this long.
        static constexpr float kLockedLandingTime = 0.4f;
        explicit AirborneState(CharacterAnimation& owner) : Initializer(owner) {}
        CharacterAnimation& Initializer;
        std::shared_ptr<LinearMixerState> mixerState;
        float landingTimer = 0;
        void Enter() override;
        void Run() override;
        void Exit() override;
    };

    // Take-off (a flip in about one jump in five), the in-air loop and the landing clip.
    class JumpState : public State {
    public:
        static constexpr float kFlipChance = 0.2f;
        explicit JumpState(CharacterAnimation& owner) : Initializer(owner) {}
        CharacterAnimation& Initializer;
        std::shared_ptr<LinearMixerState> mixerState;
        // The take-off played on the last entry: the flip or the normal jump.
        bool flipped = false;
        void Enter() override;
        void Run() override;
        void Exit() override;

    private:
        int _entry = 0;
        bool _left = true;
    };

    // Riding a rail: the in-air loop slowed down, the left hand on the rail.
    class RailedState : public State {
    public:
        explicit RailedState(CharacterAnimation& owner) : Initializer(owner) {}
        CharacterAnimation& Initializer;
        std::shared_ptr<LinearMixerState> mixerState;
        Vector3 handPoint;
        void Enter() override;
        void Run() override;
        void Exit() override;
    };

    // Getting up after the ragdoll.
    class GetUpState : public State {
    public:
        explicit GetUpState(CharacterAnimation& owner) : Initializer(owner) {}
        CharacterAnimation& Initializer;
        bool IsOnSupine = false;
        void Enter() override;
        void Exit() override;

    private:
        int _entry = 0;
        bool _left = true;
    };

    // Ragdolled or dead: the animator is off.
    class DisabledState : public State {
    public:
        explicit DisabledState(CharacterAnimation& owner) : Initializer(owner) {}
        CharacterAnimation& Initializer;
        void Enter() override;
        void Exit() override;
    };

    // Posed from outside (the turret's handles) through the full-body IK.
    class InteractExternal : public State {
    public:
        explicit InteractExternal(CharacterAnimation& owner) : Initializer(owner) {}
        CharacterAnimation& Initializer;
        Event<> OnEnterAction, OnRunAction, OnFixedRunAction, OnExitAction;
        void Enter() override;
        void Run() override { OnRunAction.Invoke(); }
        void RunFixed() override { OnFixedRunAction.Invoke(); }
        void Exit() override;
    };

    // Makes an extra state for one body animation.
    using ExternalStateFactory = std::function<std::unique_ptr<State>(CharacterAnimation&)>;

    // The last body animation that woke.
    static CharacterAnimation* Instance() { return _instance.get(); }

    // Editor fields.
    Ref<AnimationPlayer> AnimationMixer;
    Ref<BipedIK> _bodyIK;
    LinearMixerTransition _onGroundMixer;
    float _onGroundMixerVelocity = 1;
    MixerTransition2D _onGroundStrafeMixer;
    float _onGroundStrafeMixerVelocity = 1;
    ClipTransition _jumpStart, _flipStart;
    LinearMixerTransition _jumpLoop;
    ClipTransition _jumpEnd;
    ClipTransition _airbornEnd;
    ClipTransition _getUpProne, _getUpSupine;
    Ref<FeedbackPlayer> _jumpPlayer, _fallPlayer;
    // Played when the body touches ground after at least kLandingAirTime in the air, with
    // an intensity that grows with the speed it came down at (full from kHardLandingSpeed).
    Ref<FeedbackPlayer> _landPlayer;
    static constexpr float kLandingAirTime = 0.3f;
    static constexpr float kHardLandingSpeed = 10;
    float _pointsLerp = 0;
    float _linkPointLerp = 0;
    bool _multiplyDeltatime = false;
    bool smoothFollow = true;
    float smoothFollowSpeed = 20;
    // The rest pose moving farther than this in a frame (kTeleportDistance plus
    // kTeleportSpeed times the frame) is a teleport, which the skin follows at once.
    static constexpr float kTeleportDistance = 1.5f;
    static constexpr float kTeleportSpeed = 50;

    StateMachine<CharacterAnimation> BodyStateMachine{*this};
    // States other components add before this component starts (the ragdoll's fall state,
    // the ultimate's state); the machine takes them over, in list order, when it starts.
    std::vector<std::unique_ptr<State>> ExternalStates;

    // What the last frame copied from the locomotion.
    float _bodyVelocity = 0;
    float _bodyForwardVelocityLocal = 0;
    float _bodyRightVelocityLocal = 0;
    float _jumpVelocity = 0;
    bool IsGrounded = false;
    bool IsNearGround = false;
    // Seconds in the air so far and the fastest fall of them (for the landing).
    float _airTime = 0;
    float _airFallSpeed = 0;

    // The rest pose under the parent (captured at start) and the pose written last.
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 lastPosition;
    Quaternion lastRotation;
    // Where the rest pose was in the last frame.
    Vector3 lastRestPosition;

    CharacterController* characterController() const { return _characterController.get(); }
    RagdollController* ragdollController() const { return _ragdollController.get(); }
    Health* health() const { return _health.get(); }
    Animator* animator() const { return _animator.get(); }
    bool IsStrafing() const;
    bool IsWalkReplaced() const;

    RunDirectionalState* SRunDirectional() const { return _sRunDirectional; }
    StrafeState* SStrafe() const { return _sStrafe; }
    AirborneState* SAirborne() const { return _sAirborne; }
    DisabledState* SDeath() const { return _sDeath; }
    ContinuesIdleState* SHover() const { return _sHover; }
    JumpState* SJump() const { return _sJump; }
    RailedState* SRailed() const { return _sRailed; }
    GetUpState* SGetUp() const { return _sGetUp; }
    InteractExternal* SInteractExternal() const { return _sInteractExternal; }
    const std::vector<BodyIKEffectorData>& defaultEffectorsData() const { return _defaultEffectorsData; }

    // Adds an extra state: to ExternalStates before the start, straight to the machine after
    // it (so a late comer is still there when it is entered).
    void AddExternalState(std::unique_ptr<State> state);
    // Adds the state `make` builds for this body animation, and again for the body animation
    // of every later skin of the same character while `owner` exists: a skin change never
    // loses a state another component relies on.
    void AddExternalState(const Object& owner, ExternalStateFactory make);
    bool started() const { return _installed; }

    void SetupCharacterControllerChild(CharacterController& controller) override;

    // The entries into the machine; each does nothing before the machine has started.
    // The run hook of the locomotion also gives the strafe body.
    void SetDirectional();
    void SetStrafe();
    void SetAirborne();
    void SetJump();
    void SetRailed();
    void SetDisabled();
    void SetGetUp();
    void ContinuesInteractWith();
    // Enters RunDirectionalState (the end of an extra state).
    void SetRunDirectional();

    void SetBodyIKTarget(Transform* target, BipedEffector effector, float positionWeight,
                         float rotationWeight);
    void ResetBodyIKTargets();
    // Signed degrees from the body's forward axis to `direction`, about the body's up axis.
    float GetAngleFromForward(const Vector3& direction) const;
    Vector3 GetPivotPoint() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnAnimatorMove() override;

private:
    struct ExternalSource {
        uint64_t id = 0;
        std::shared_ptr<ObjectHandle> owner;
        // The body animation it was first given to, until that one knows its character.
        Ref<CharacterAnimation> firstAnimation;
        Ref<CharacterController> character;
        ExternalStateFactory make;
    };
    static inline Static<std::vector<ExternalSource>> _externalSources;
    static inline Static<uint64_t> _externalSourceIds{uint64_t{0}};

    void InstallStates();
    void InstallExternalSources();
    void SubscribeLocomotionHooks();
    void CopyLocomotion();
    void SmoothFollow(float deltaTime);
    void PlaceBones();
    template <class S>
    void EnterIfStarted() {
        if (_installed) BodyStateMachine.Enter<S>();
    }

    static inline SingleInstance<CharacterAnimation> _instance;
    Ref<CharacterController> _characterController;
    Ref<RagdollController> _ragdollController;
    Ref<Health> _health;
    Ref<Animator> _animator;
    std::vector<BodyIKEffectorData> _defaultEffectorsData;
    std::vector<Subscription> _subscriptions;
    std::vector<uint64_t> _installedSources;
    bool _installed = false;

    RunDirectionalState* _sRunDirectional = nullptr;
    StrafeState* _sStrafe = nullptr;
    AirborneState* _sAirborne = nullptr;
    DisabledState* _sDeath = nullptr;
    ContinuesIdleState* _sHover = nullptr;
    JumpState* _sJump = nullptr;
    RailedState* _sRailed = nullptr;
    GetUpState* _sGetUp = nullptr;
    InteractExternal* _sInteractExternal = nullptr;
};

} // namespace Korvane
