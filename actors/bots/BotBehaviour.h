#pragma once

#include "actors/bots/Bot.h"
#include "engine/anim/MixerState.h"
#include "engine/anim/Transitions.h"
#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Static.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/fsm/StateMachine.h"
#include "engine/physics/LayerMask.h"

#include <memory>

namespace engine {
class AnimationPlayer;
class Animator;
class FeedbackPlayer;
class Rigidbody;
class Template;
struct Collision;
} // namespace engine

class BotRotation;

namespace Korvane::Bots {

class BotAggression;
class BotExploder;
class BotHealth;
class BotMovement;
class BotRagdollController;

// The bot's brain: walks between attention points, flees from whoever hurt it, hands its
// body to the ragdoll when knocked over or killed, stands up again, and goes back to the
// pool 10 s after death with its hit points reset.
//
// Lives: every enable (the first spawn and each reuse from the pool) starts a new life,
// counted by life(). A delayed removal belongs to the life it was started in and does
// nothing to a later one, and the population cap counts a bot at most once per life.
//
// Every virtual step is defined in this header so that the type's identity is emitted
// wherever the brain is looked up by type: the area damage finds it and calls its
// operations without linking the bots library. The operations reach their work in
// BotBehaviour.cpp through a table the constructor sets, so that a call the compiler
// resolves early still names nothing of the bots library.
class BotBehaviour : public Bot {
public:
    class WalkState;
    class FallState;
    class LookState;
    class AgressionState;
    class RunawayState;
    class DisabledState;
    class ExternalAnimationState;
    class DeathState;

    static constexpr float _walkSpeed = 1.5f;
    static constexpr float _runSpeed = 3;
    // Milliseconds between a death and the body's return to the pool.
    static constexpr int kDeathRemovalDelay = 10000;
    static constexpr int kImmediateRemovalDelay = 500;

    bool IsPreview = false;
    Ref<Transform> _lookTarget;
    Ref<Animator> _animator;
    Ref<BotMovement> _movement;
    Ref<BotRotation> _rotation;
    Ref<BotAggression> _aggression;
    Ref<BotRagdollController> _ragdoll;
    Ref<Bots::BotHealth> _botHealth;
    Ref<BotExploder> _exploder;
    Ref<Rigidbody> _rigidbody;
    Ref<Transform> _armatureCenter;
    Ref<Transform> _hips;
    Ref<Transform> _t;
    Ref<Transform> _skinT;
    Ref<AnimationPlayer> _animationMixer;
    LinearMixerTransition _onGroundMixer;
    float _animationMoveSpeed = 3;
    std::shared_ptr<LinearMixerState> _onGroundState;
    ClipTransition _standUp, _jump, _fall;
    Ref<FeedbackPlayer> _onDestroyPlayer;
    LayerMask _groundLayers = LayerMask::Everything();
    float _hoverHeight = 1;
    float _hoverSpring = 0;
    float _hoverDamper = 0;
    Vector3 _platformVelocity = Vector3::zero;
    bool IsGrounded = false;
    Event<> OnLoseGround;

    engine::StateMachine<BotBehaviour> StateMachine{*this};
    WalkState* SWalk = nullptr;
    FallState* SFall = nullptr;
    LookState* SLook = nullptr;
    AgressionState* SAgression = nullptr;
    RunawayState* SRunaway = nullptr;
    DisabledState* SDisabled = nullptr;
    ExternalAnimationState* SExternal = nullptr;
    DeathState* SDeath = nullptr;

    static inline Static<Event<>> OnCreated;
    static inline Static<Event<>> OnDestroyed;

    BotBehaviour();

    // Bot's operations.
    void Deactivate() override { _operations->deactivate(*this); }
    void StartRagdoll() override { _operations->startRagdoll(*this); }
    void SetToPreview() override { _operations->setToPreview(*this); }
    void KillRagdoll() override { _operations->killRagdoll(*this); }
    // Breaks the bot into debris pushed away from `source`.
    virtual void Explode(const Vector3& source) { _operations->explode(*this, source); }

    void Activate();
    void Resurrect();
    // Off the cap, the hips home, back to the pool and resurrected for the next life.
    void Despawn();
    void DestroyBot(int delay = kDeathRemovalDelay);
    void DestroyBotImmediately();
    void ReactToDamage(GameObject* source);
    void RagdollStateHandler(bool isRagdolled);
    void RagdollExitProcessing();
    void PlayJump();
    void FreezeShortcut();
    void Unfreeze();
    void ResetRagdollParent();
    // Sets the body down on the ground under the hips, where a bot gets up from.
    void StandOnGroundUnderHips();

    // The delayed removal of one life; it does nothing once that life has ended.
    Task<> DestroyBotDelayed(int delay);
    // One hover ray and spring for this physics step.
    void HoverProcessing();
    // The per-frame steps of the walking, fleeing and looking states.
    void WalkStep();
    void RunawayStep();
    void LookStep();

    Bots::BotHealth* BotHealth() const;
    int life() const { return _life; }
    // Counted by the population cap in the current life.
    bool IsCounted() const { return _countedLife == _life; }
    void MarkCounted(bool counted) { _countedLife = counted ? _life : -1; }
    // Whether `life` is this bot's current one and the bot is out in the world.
    bool IsLiveIn(int life) const;

    // The preview path of the building tool: an instance that never registers with the
    // cap and never runs its brain, not even on the enable of its own creation.
    static GameObject& InstantiatePreview(const Template& bot, const Vector3& position,
                                          const Quaternion& rotation);

    // Component steps.
    void Awake() override { WakeUp(); }
    void OnEnable() override { Enabled(); }
    void Start() override { Started(); }
    void Update() override { StateMachine.Run(); }
    void FixedUpdate() override { StateMachine.RunFixed(); }
    void OnDisable() override { Disabled(); }
    void OnDestroy() override { Destroyed(); }
    void OnCollisionEnter(const Collision& collision) override { Collided(collision); }

private:
    struct Operations {
        void (*deactivate)(BotBehaviour&);
        void (*startRagdoll)(BotBehaviour&);
        void (*setToPreview)(BotBehaviour&);
        void (*killRagdoll)(BotBehaviour&);
        void (*explode)(BotBehaviour&, const Vector3&);
    };
    static const Operations kOperations;
    const Operations* _operations;

    void WakeUp();
    void Enabled();
    void Started();
    void Disabled();
    void Destroyed();
    void Collided(const Collision& collision);
    void EnterDisabled();
    void StartBotRagdoll();
    void BecomePreview();
    void KillBotRagdoll();
    void BreakApart(const Vector3& source);
    void InstallStates();
    void AddTransitions();
    Task<> RestartAnimator(int life);
    Task<> FreezeAsync();
    // Plays the locomotion blend unless it is already playing; eases its parameter by speed.
    void KeepOnGroundPlaying();
    void EaseMixerToward(float target);

    int _life = 0;
    int _countedLife = -1;
    Connection _onJump, _onDeathRagdoll, _onDeathRemove, _onDamagedSource, _onRagdolled, _onForcedEnd;
    Connection _onFreeze, _onUnfreeze;

    static inline Static<int> _previewScope{0};
};

} // namespace Korvane::Bots
