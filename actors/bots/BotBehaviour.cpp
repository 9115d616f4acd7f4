/*
 * Drives a bot by turning events into states and running the steps those states call. WakeUp
 * gathers the components and builds the state machine, and Enabled connects the movement, health
 * and ragdoll events. Damage then leads to fighting or fleeing, a ragdoll to the disabled state,
 * and death to a ragdoll plus a delayed return to the pool. The life number, raised on each
 * enable, ties delayed removals and the population count to one use of a pooled object.
 * HoverProcessing supplies IsGrounded, on which the falling transitions depend.
 */
#include "actors/bots/BotBehaviour.h"

#include "actors/bots/BotBehaviourStates.h"
#include "actors/bots/BotExploder.h"
#include "actors/bots/BotHealth.h"
#include "actors/bots/BotLimiter.h"
#include "actors/bots/BotMovement.h"
#include "actors/bots/BotRagdollController.h"
#include "actors/bots/BotRotation.h"
#include "actors/bots/combat/BotAggression.h"
#include "character/player/CharacterController.h"
#include "character/player/CharacterInput.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "foundation/time/GlobalFreezer.h"

#include <vector>

namespace Korvane::Bots {

// The entries follow the field order of Operations. The first four share one signature, so
// swapping two of them would still compile and silently exchange their effects.
const BotBehaviour::Operations BotBehaviour::kOperations{
    [](BotBehaviour& bot) { bot.EnterDisabled(); },
    [](BotBehaviour& bot) { bot.StartBotRagdoll(); },
    [](BotBehaviour& bot) { bot.BecomePreview(); },
    [](BotBehaviour& bot) { bot.KillBotRagdoll(); },
    [](BotBehaviour& bot, const Vector3& source) { bot.BreakApart(source); },
};

BotBehaviour::BotBehaviour() : _operations(&kOperations) {}

// Lifecycle.

void BotBehaviour::WakeUp() {
    // InstantiatePreview holds the scope open while the instance is created, so a brain woken in
    // it is marked before Enabled asks whether to register it with the limiter.
    if (_previewScope > 0) IsPreview = true;
    _t = Ref<Transform>(&transform());
    if (Animator* animator = _animator.get()) _skinT = Ref<Transform>(&animator->transform());
    _movement = Ref<BotMovement>(GetComponent<BotMovement>());
    _rotation = Ref<BotRotation>(GetComponent<BotRotation>());
    _aggression = Ref<BotAggression>(GetComponent<BotAggression>());
    _ragdoll = Ref<BotRagdollController>(GetComponent<BotRagdollController>());
    _botHealth = Ref<Bots::BotHealth>(GetComponent<Bots::BotHealth>());
    _exploder = Ref<BotExploder>(GetComponent<BotExploder>());

    if (_onGroundMixer.IsValid()) {
        _onGroundState = _onGroundMixer.CreateState();
        _onGroundMixer.Apply(*_onGroundState);
    }
    // InstallStates enters WalkState, whose Enter plays the ground blend and picks a destination.
    // The component references and `_onGroundState` must therefore be filled in before this call.
    InstallStates();
    AddTransitions();

    _onFreeze = GlobalFreezer::OnFreeze->Add(this, [this] { FreezeShortcut(); });
    _onUnfreeze = GlobalFreezer::OnUnfreeze->Add(this, [this] { Unfreeze(); });
}

void BotBehaviour::InstallStates() {
    SWalk = &StateMachine.AddState<WalkState>(*this);
    SFall = &StateMachine.AddState<FallState>(*this);
    SLook = &StateMachine.AddState<LookState>(*this);
    SAgression = &StateMachine.AddState<AgressionState>(*this);
    SRunaway = &StateMachine.AddState<RunawayState>(*this);
    SDisabled = &StateMachine.AddState<DisabledState>(*this);
    SExternal = &StateMachine.AddState<ExternalAnimationState>(*this);
    SDeath = &StateMachine.AddState<DeathState>(*this);
    StateMachine.Enter<WalkState>();
}

// Only the four standing or moving states fall by themselves when the ground is lost.
// DisabledState has no transition here, so a bot lying down does not start to fall or walk because
// IsGrounded changes; it leaves that state through an explicit Enter.
void BotBehaviour::AddTransitions() {
    auto airborne = [this] { return !IsGrounded; };
    StateMachine.AddTransition<WalkState, FallState>(airborne);
    StateMachine.AddTransition<LookState, FallState>(airborne);
    StateMachine.AddTransition<AgressionState, FallState>(airborne);
    StateMachine.AddTransition<RunawayState, FallState>(airborne);
    StateMachine.AddTransition<FallState, WalkState>([this] { return IsGrounded; });
}

void BotBehaviour::Enabled() {
    // Raised before anything else so that a count mark from the previous life no longer matches:
    // marked in life 3, IsCounted turns false as soon as `_life` is 4, and the bot can be
    // registered anew.
    ++_life;
    if (BotMovement* movement = _movement.get()) _onJump = movement->OnJump.Add(this, [this] { PlayJump(); });
    if (Bots::BotHealth* health = _botHealth.get()) {
        _onDeathRagdoll = health->OnDeath.Add(this, [this] { StartRagdoll(); });
        _onDeathRemove = health->OnDeath.Add(this, [this] { DestroyBot(); });
        _onDamagedSource =
            health->OnDamagedSource.Add(this, [this](GameObject* source) { ReactToDamage(source); });
    }
    if (BotRagdollController* ragdoll = _ragdoll.get()) {
        _onRagdolled = ragdoll->OnRagdolled.Add(this, [this](bool on) { RagdollStateHandler(on); });
        _onForcedEnd = ragdoll->OnForcedRagdollEnd.Add(this, [this] { RagdollExitProcessing(); });
    }
    RestartAnimator(_life).Forget(this);
    if (!IsPreview) BotLimiter::RegisterBotS(*this);
}

void BotBehaviour::Disabled() {
    if (BotMovement* movement = _movement.get()) movement->OnJump.Remove(_onJump);
    if (Bots::BotHealth* health = _botHealth.get()) {
        health->OnDeath.Remove(_onDeathRagdoll);
        health->OnDeath.Remove(_onDeathRemove);
        health->OnDamagedSource.Remove(_onDamagedSource);
    }
    if (BotRagdollController* ragdoll = _ragdoll.get()) {
        ragdoll->OnRagdolled.Remove(_onRagdolled);
        ragdoll->OnForcedRagdollEnd.Remove(_onForcedEnd);
    }
    _onJump = _onDeathRagdoll = _onDeathRemove = _onDamagedSource = _onRagdolled = _onForcedEnd = {};
    // A bot that leaves play by another way than its own removal (destroyed by the
    // building tool, despawned by a zone) leaves the cap with it.
    if (IsCounted()) BotLimiter::RemoveBotS(*this);
    // Raised on every disable, so a return to the pool reports it as well as a real destruction.
    OnDestroyed->Invoke();
}

void BotBehaviour::Destroyed() {
    // These two connections are made in WakeUp, not in Enabled, so they last through the bot's
    // stays in the pool and end only with the object.
    GlobalFreezer::OnFreeze->Remove(_onFreeze);
    GlobalFreezer::OnUnfreeze->Remove(_onUnfreeze);
}

void BotBehaviour::Started() {
    OnCreated->Invoke();
    if (CharacterInput* player = CharacterInput::Player()) {
        if (CharacterController* character = player->_characterController.get())
            _lookTarget = Ref<Transform>(&character->transform());
    }
    // A freeze that began before this bot woke raised its event without it, so the bot has to
    // apply the frozen state to itself.
    if (GlobalFreezer::IsFreezed()) FreezeAsync().Forget(this);
}

Task<> BotBehaviour::RestartAnimator(int life) {
    (void)life;
    co_await DelayFrames(5);
    // Five frames later the bot may have been switched off, turned into a preview or knocked over.
    // Enabling the animator then would undo what DisabledState::Enter did for the ragdoll.
    if (!enabled() || IsPreview || StateMachine.IsIn<DisabledState>()) co_return;
    if (Animator* animator = _animator.get()) {
        animator->SetEnabled(false);
        animator->SetEnabled(true);
        animator->Rebind();
    }
    if (AnimationPlayer* mixer = _animationMixer.get()) {
        mixer->Stop();
        if (_standUp.IsValid()) mixer->Play(_standUp);
    }
}

bool BotBehaviour::IsLiveIn(int life) const {
    return _life == life && gameObject().activeInHierarchy();
}

Bots::BotHealth* BotBehaviour::BotHealth() const {
    return _botHealth.get();
}

// Bot's operations.

void BotBehaviour::EnterDisabled() {
    StateMachine.Enter<DisabledState>();
}

void BotBehaviour::StartBotRagdoll() {
    if (BotRagdollController* ragdoll = _ragdoll.get()) ragdoll->StartRagdoll();
}

void BotBehaviour::KillBotRagdoll() {
    if (BotRagdollController* ragdoll = _ragdoll.get()) ragdoll->KillRagdoll();
}

void BotBehaviour::BecomePreview() {
    IsPreview = true;
    SetEnabled(false);
}

void BotBehaviour::BreakApart(const Vector3& source) {
    // A second blast in the same moment finds the bot already gone.
    if (!gameObject().activeInHierarchy()) return;
    if (BotExploder* exploder = _exploder.get()) exploder->Explode(source);
}

GameObject& BotBehaviour::InstantiatePreview(const Template& bot, const Vector3& position,
                                             const Quaternion& rotation) {
    struct Scope {
        // A counter instead of a flag lets scopes nest: an inner one going from 2 to 1 leaves the
        // outer still in force. The destructor lowers it even when Instantiate throws.
        Scope() { ++_previewScope.get(); }
        ~Scope() { --_previewScope.get(); }
    };
    GameObject* object = nullptr;
    {
        Scope scope;
        object = &World::Current().Instantiate(bot, position, rotation);
    }
    std::vector<BotBehaviour*> brains;
    object->GetComponentsInChildren(brains, true);
    for (BotBehaviour* brain : brains) {
        // Deactivate comes first because entering DisabledState turns off navigation and the
        // animator; SetToPreview then disables the brain itself, and the ragdoll is removed last.
        brain->Deactivate();
        brain->SetToPreview();
        brain->KillRagdoll();
    }
    return *object;
}

// Brain.

void BotBehaviour::Activate() {
    StateMachine.Enter<WalkState>();
}

void BotBehaviour::Resurrect() {
    if (Bots::BotHealth* health = _botHealth.get()) health->ResetHP();
    Activate();
}

void BotBehaviour::Despawn() {
    BotLimiter::RemoveBotS(*this);
    // The hips go back under the armature before the object is pooled, so the skeleton travels
    // with its bot. Resurrect comes last and leaves the pooled bot with its hit points reset and
    // in WalkState, ready for the next enable.
    ResetRagdollParent();
    Pool::Despawn(gameObject());
    Resurrect();
}

void BotBehaviour::DestroyBot(int delay) {
    if (Bots::BotHealth* health = _botHealth.get(); health && health->HP > 0) health->Kill();
    DestroyBotDelayed(delay).Forget(this);
}

void BotBehaviour::DestroyBotImmediately() {
    DestroyBotDelayed(kImmediateRemovalDelay).Forget(this);
}

Task<> BotBehaviour::DestroyBotDelayed(int delay) {
    // The life is noted before the wait and compared after it. A removal begun in life 3 does
    // nothing once the pool has handed the bot out as life 4. Several removals may be pending at
    // once: the first to finish despawns the bot, and the others find it inactive or in a later
    // life.
    const int life = _life;
    if (!IsLiveIn(life)) co_return;
    co_await Delay(delay);
    // Cancelled with the bot; a later life (the pool reused the bot meanwhile) is not ours.
    if (!IsLiveIn(life)) co_return;
    if (FeedbackPlayer* feedback = _onDestroyPlayer.get()) feedback->Play(transform().position(), 1);
    Despawn();
}

void BotBehaviour::ReactToDamage(GameObject* source) {
    if (StateMachine.IsIn<DisabledState>() || !source) return;
    // Having a BotAggression decides between fighting and fleeing. Such a bot ignores a source
    // with no Health above it and does not flee from it either.
    if (BotAggression* aggression = _aggression.get()) {
        auto* health = source->GetComponentInParent<Health>();
        if (!health) return;
        // An attacker without a marked centre is aimed at where its health sits.
        aggression->Target = health->Center ? health->Center : Ref<Transform>(&health->transform());
        StateMachine.Enter<AgressionState>();
        return;
    }
    // Set before the state is entered, because RunawayState::Enter reads it at once to choose the
    // farthest point; set afterwards, the bot would flee from the previous attacker or from its
    // own position.
    SRunaway->RunawayFrom = Ref<GameObject>(source);
    StateMachine.Enter<RunawayState>();
}

void BotBehaviour::RagdollStateHandler(bool isRagdolled) {
    if (isRagdolled) {
        Deactivate();
    } else if (!StateMachine.IsIn<AgressionState>()) {
        Activate();
    }
    // The ragdoll's settle check runs while the bot stands too and reports an end each second
    // the body moved less than 0.2 m: a fighting bot stands still, and must not walk off for it.
}

void BotBehaviour::RagdollExitProcessing() {
    if (BotRagdollController* ragdoll = _ragdoll.get()) ragdoll->StopRagdoll();
}

void BotBehaviour::PlayJump() {
    if (AnimationPlayer* mixer = _animationMixer.get(); mixer && _jump.IsValid()) mixer->Play(_jump);
}

void BotBehaviour::FreezeShortcut() {
    FreezeAsync().Forget(this);
}

Task<> BotBehaviour::FreezeAsync() {
    if (BotMovement* movement = _movement.get()) movement->DeactivateNavigation();
    if (BotRagdollController* ragdoll = _ragdoll.get()) ragdoll->TurnOffIK();
    _lookTarget = {};
    co_await Delay(100);
    if (Animator* animator = _animator.get()) animator->SetEnabled(false);
}

void BotBehaviour::Unfreeze() {
    // A bot lying down keeps its animator off until it gets up: run meanwhile, it would stand
    // the detached skeleton at the world's origin.
    if (StateMachine.IsIn<DisabledState>()) return;
    if (BotMovement* movement = _movement.get()) movement->ActivateNavigation();
    if (BotRagdollController* ragdoll = _ragdoll.get()) ragdoll->TurnOnIK();
    if (Animator* animator = _animator.get()) animator->SetEnabled(true);
}

void BotBehaviour::ResetRagdollParent() {
    if (Transform* hips = _hips.get(); hips && _armatureCenter) hips->SetParent(_armatureCenter.get(), true);
}

void BotBehaviour::StandOnGroundUnderHips() {
    Transform* hips = _hips.get();
    if (!hips) return;
    // Lying, the hips are a hand's width over the floor, so the body kept a metre under them
    // is inside it; getting up from there, the legs would start in the floor, and a knock in
    // the first frames would start the ragdoll with them stuck there.
    RaycastHit hit;
    if (!Physics::Raycast(hips->position(), Vector3::down, hit, 1, _groundLayers.value,
                          QueryTriggerInteraction::Ignore))
        return;
    Vector3 at = transform().position();
    // The body is only ever raised, never lowered. With the floor at 0 and the hips at 0.15,
    // DisabledState::Run has put the body at -0.85, and it is lifted to 0; a body already at or
    // above the hit point stays put.
    if (at.y >= hit.point.y) return;
    at.y = hit.point.y;
    transform().SetPosition(at);
    // The physics body gets the same position as the transform, so the two agree when the bot gets
    // up.
    if (Rigidbody* body = _rigidbody.get()) body->SetPosition(at);
}

void BotBehaviour::Collided(const Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    // Either the object reported by the collision or the collider's own object may carry the
    // controller, so both are asked.
    if (other->GetComponent<CharacterController>() ||
        (collision.collider && collision.collider->GetComponent<CharacterController>()))
        StartRagdoll();
}

// Movement steps.

void BotBehaviour::HoverProcessing() {
    Rigidbody* body = _rigidbody.get();
    if (!body) return;
    // The ray starts one hover height above the bot's origin and is just as long, so it ends at
    // the origin. A hit closer than that means the ground has come up past the origin, and the
    // shortfall is how far the spring is compressed.
    const Vector3 origin = transform().position() + Vector3::up * _hoverHeight;
    RaycastHit hit;
    const bool found = Physics::Raycast(origin, Vector3::down, hit, _hoverHeight, _groundLayers.value,
                                        QueryTriggerInteraction::Ignore);
    if (found && hit.distance < _hoverHeight) {
        IsGrounded = true;
        _platformVelocity = Vector3::zero;
        Rigidbody* ground = hit.rigidbody.get();
        float p = 0;
        if (ground) {
            _platformVelocity = ground->velocity();
            // The platform's own downward speed is taken out of the damping below, so a bot
            // sinking at 1 together with its lift is not braked for it.
            p = Vector3::Dot(_platformVelocity, Vector3::down);
        }
        const float v = Vector3::Dot(body->velocity(), Vector3::down);
        // Positive `s` pushes down, negative up. With height 1, distance 0.9 and spring 200, a
        // resting bot gets -20, which is 20 upwards. With damper 10, falling at 2 makes it 40
        // upwards, while rising at 2 cancels it to 0.
        const float s = (hit.distance - _hoverHeight) * _hoverSpring - (v - p) * _hoverDamper;
        body->AddForce(Vector3::down * s);
        // A tenth of the force goes back into the ground body in the opposite direction: 20
        // upwards on the bot presses 2 downwards at the hit point, so a loose platform feels the
        // weight.
        if (ground) ground->AddForceAtPosition(Vector3::down * (s * -0.1f), hit.point);
        return;
    }
    // Reported only on the step that loses the ground, not on each airborne step. Listeners run
    // while IsGrounded is still true.
    if (IsGrounded) OnLoseGround.Invoke();
    IsGrounded = false;
    body->AddForce(Physics::gravity());
}

void BotBehaviour::KeepOnGroundPlaying() {
    AnimationPlayer* mixer = _animationMixer.get();
    if (mixer && _onGroundState && mixer->currentState() != _onGroundState.get())
        mixer->Play(_onGroundState, _onGroundMixer);
}

void BotBehaviour::EaseMixerToward(float target) {
    if (!_onGroundState) return;
    const float p = _onGroundState->parameter();
    // Each call closes a fifth of the gap: from 0 towards 1 the parameter goes 0.2, 0.36, 0.488.
    _onGroundState->SetParameter(p + (target - p) * 0.2f);
}

void BotBehaviour::WalkStep() {
    KeepOnGroundPlaying();
    BotMovement* movement = _movement.get();
    if (movement) {
        movement->SetSpeed(_walkSpeed);
        if (movement->IsDestinationReached()) movement->MoveToRandomPoint();
    }
    // Any offset left on the skin shrinks by a tenth per call, from 2 to 1.8 to 1.62, so the model
    // glides back onto the body without a jump.
    if (Transform* skin = _skinT.get()) skin->SetLocalPosition(skin->localPosition() * 0.9f);
    // The blend follows the body's real speed, not the requested one. With the default divisor of
    // 3, walking at 1.5 aims for 0.5 and running at 3 for 1; a blocked bot eases towards 0.
    if (Rigidbody* body = _rigidbody.get())
        EaseMixerToward(body->velocity().Magnitude() / _animationMoveSpeed);
}

void BotBehaviour::RunawayStep() {
    KeepOnGroundPlaying();
    if (BotMovement* movement = _movement.get()) {
        movement->SetSpeed(_runSpeed);
        if (movement->IsDestinationReached()) {
            // WalkState::Enter has already chosen a new destination here, so the step returns
            // before the rest of the fleeing work.
            StateMachine.Enter<WalkState>();
            return;
        }
    }
    if (Rigidbody* body = _rigidbody.get())
        EaseMixerToward(body->velocity().Magnitude() / _animationMoveSpeed);
}

void BotBehaviour::LookStep() {
    if (BotMovement* movement = _movement.get()) movement->SetSpeed(0);
    EaseMixerToward(0);
}

} // namespace Korvane::Bots
