/*
 * Drives the body layer of a skin from the motion and events of its character. Setup links the
 * two, OnEnable subscribes to the character's events, and Start fills the state machine, after
 * which the hooks choose the state. Update first copies the character's motion into fields and
 * then runs the current state, so that state works with this frame's values; LateUpdate lets the
 * skin's transform follow its parent. Factories for states of other components sit in a list
 * shared by all skins, from which a character's next skin builds its own copies.
 */
#include "character/animation/CharacterAnimation.h"

#include "character/locomotion/Rail.h"
#include "character/player/CharacterController.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "health/Health.h"
#include "health/RagdollController.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Korvane {

namespace {

// Every body clip cross-fades in this long, at a fixed speed.
constexpr float kFade = 0.3f;

// The play settings of an authored asset with the body's own fade.
Transition BodyFade(const Transition& authored, float fade = kFade) {
    Transition settings = authored;
    settings.fadeDuration = fade;
    settings.fadeMode = FadeMode::FixedSpeed;
    return settings;
}

// Speed over the speed that counts as 1; an unset reference speed reads as standing.
float Ratio(float value, float reference) {
    // The result is not clamped: 6 over 4 gives 1.5, and a negative speed gives a negative ratio.
    // Callers clamp where they need to.
    return reference > 0 ? value / reference : 0.0f;
}

// Plays a clip asset on the body layer with the body's fade.
AnimationState& PlayClip(AnimationPlayer& player, const ClipTransition& clip, float fade = kFade) {
    ClipState& state = player.Layer(0).GetOrCreateState(clip.clip);
    return player.Play(state.shared_from_this(), BodyFade(clip, fade));
}

// Creates the state at its first use and keeps it in the caller's pointer, so later entries play
// the same mixer again. The pointer stays null while the transition is not valid, which is why
// callers test the result before playing it.
template <class S, class T>
std::shared_ptr<S>& MixerOf(std::shared_ptr<S>& state, const T& transition) {
    if (!state && transition.IsValid()) state = transition.CreateState();
    return state;
}

} // namespace

// ---------------------------------------------------------------------------------
// The component

void CharacterAnimation::Awake() {
    _instance.KeepLast(*this);
}

bool CharacterAnimation::IsStrafing() const {
    CharacterController* c = characterController();
    return c && c->IsStrafing();
}

bool CharacterAnimation::IsWalkReplaced() const {
    CharacterController* c = characterController();
    return c && c->IsWalkReplaced;
}

// The skin must already hang under its character, since the health is looked up through the
// parents. The references are filled before OnEnable runs, because it subscribes through them.
void CharacterAnimation::SetupCharacterControllerChild(CharacterController& controller) {
    _characterController = Ref<CharacterController>(&controller);
    _ragdollController = Ref<RagdollController>(controller.ragdollController());
    _health = Ref<Health>(gameObject().GetComponentInParent<Health>());
    // Sources given to this skin before it knew its character now follow that character.
    for (ExternalSource& source : _externalSources.get()) {
        if (!source.character && source.firstAnimation.get() == this)
            source.character = Ref<CharacterController>(&controller);
    }
    // Already enabled (a skin set up again): subscribe to the new character's events now.
    if (isActiveAndEnabled()) OnEnable();
    SetEnabled(true);
}

// Starting from an empty list makes a second call replace the old subscriptions instead of
// doubling them.
void CharacterAnimation::OnEnable() {
    _subscriptions.clear();
    if (Health* h = health()) {
        _subscriptions.emplace_back(h->OnDeath, h->OnDeath.Add(this, [this] { SetDisabled(); }), h);
    }
    // The ragdoll's start switches the animator off through DisabledState, and its end begins the
    // getting up.
    if (RagdollController* ragdoll = ragdollController()) {
        Event<>& activate = ragdoll->OnActivate();
        Event<>& deactivate = ragdoll->OnDeactivate();
        _subscriptions.emplace_back(activate, activate.Add(this, [this] { SetDisabled(); }), ragdoll);
        _subscriptions.emplace_back(deactivate, deactivate.Add(this, [this] { SetGetUp(); }), ragdoll);
    }
    CharacterController* c = characterController();
    if (!c) return;
    if (c->IsStatesInstalled) {
        SubscribeLocomotionHooks();
    } else {
        // The hooks exist once the locomotion has installed its states.
        auto waiting = std::make_shared<Connection>();
        *waiting = c->OnStatesInstalled.Add(this, [this, waiting] {
            if (CharacterController* owner = characterController()) owner->OnStatesInstalled.Remove(*waiting);
            SubscribeLocomotionHooks();
        });
        // Listed like the others, so that disabling the skin before the states are installed also
        // ends the wait.
        _subscriptions.emplace_back(c->OnStatesInstalled, *waiting, c);
    }
}

// Call this only once the character's states are installed, because the events belong to those
// states. The subscriptions join the common list and end with it in OnDisable.
void CharacterAnimation::SubscribeLocomotionHooks() {
    CharacterController* c = characterController();
    if (!c) return;
    auto hook = [&](Event<>& event, void (CharacterAnimation::*handler)()) {
        _subscriptions.emplace_back(event, event.Add(this, [this, handler] { (this->*handler)(); }), c);
    };
    hook(c->SRun().OnSetupAction, &CharacterAnimation::SetDirectional);
    hook(c->SStrafe().OnSetupAction, &CharacterAnimation::SetStrafe);
    hook(c->SJump().OnSetupAction, &CharacterAnimation::SetJump);
    hook(c->SRailed().OnSetupAction, &CharacterAnimation::SetRailed);
    hook(c->SAirborne().OnSetupAction, &CharacterAnimation::SetAirborne);
}

// Only the subscriptions end here. The machine keeps its current state, whose Exit does not run.
void CharacterAnimation::OnDisable() {
    _subscriptions.clear();
}

void CharacterAnimation::Start() {
    Transform& t = transform();
    // The local pose is the rest place that SmoothFollow aims for; the world pose is where the
    // following starts from.
    localPosition = t.localPosition();
    localRotation = t.localRotation();
    lastPosition = t.position();
    lastRotation = t.rotation();
    if (AnimationPlayer* player = AnimationMixer.get()) _animator = Ref<Animator>(player->animator());

    // Runs while _installed is still false, so a state that a factory adds on the way lands in
    // ExternalStates and is taken over at the end of InstallStates.
    InstallStates();
    _installed = true;
    // A skin put on while the body lies limp missed the ragdoll's start: until the body gets
    // up its bones are the ragdoll's. Animated meanwhile, its IK would record the hips' pose
    // out of the hierarchy and, once they were back under the root, keep putting that world
    // place back as a local one, standing the skeleton as far from the body as the body is
    // from the world's origin.
    RagdollController* ragdoll = ragdollController();
    if (ragdoll && ragdoll->IsActive) {
        BodyStateMachine.Enter<DisabledState>();
    } else {
        BodyStateMachine.Enter<RunDirectionalState>();
    }

    _defaultEffectorsData.clear();
    if (BipedIK* ik = _bodyIK.get()) {
        for (int i = 0; i < kBipedEffectorCount; ++i) {
            auto key = static_cast<BipedEffector>(i);
            const IKEffector& e = ik->effector(key);
            // Target and weights are noted before any interaction changes them; ResetBodyIKTargets
            // puts these values back.
            _defaultEffectorsData.push_back({key, e.target, e.positionWeight, e.rotationWeight});
        }
    }
}

void CharacterAnimation::InstallStates() {
    _sRunDirectional = &BodyStateMachine.AddState<RunDirectionalState>(*this);
    _sAirborne = &BodyStateMachine.AddState<AirborneState>(*this);
    _sGetUp = &BodyStateMachine.AddState<GetUpState>(*this);
    _sStrafe = &BodyStateMachine.AddState<StrafeState>(*this);
    _sDeath = &BodyStateMachine.AddState<DisabledState>(*this);
    _sHover = &BodyStateMachine.AddState<ContinuesIdleState>(*this);
    _sJump = &BodyStateMachine.AddState<JumpState>(*this);
    _sRailed = &BodyStateMachine.AddState<RailedState>(*this);
    _sInteractExternal = &BodyStateMachine.AddState<InteractExternal>(*this);
    // Must come before the loop, because it appends to ExternalStates the states that the loop
    // moves into the machine.
    InstallExternalSources();
    for (auto& state : ExternalStates)
        BodyStateMachine.AddState(std::move(state));
    // The moves left null pointers behind, so the list is emptied.
    ExternalStates.clear();
}

void CharacterAnimation::InstallExternalSources() {
    // A new skin's machine gets every state its character's earlier skins were given.
    auto& sources = _externalSources.get();
    // Sources whose owner is gone are dropped first, so their factories are not called for a new
    // skin.
    std::erase_if(sources, [](const ExternalSource& s) { return !s.owner || !s.owner->object; });
    CharacterController* c = characterController();
    if (!c) return;
    // Copies: a factory may add sources of its own.
    std::vector<std::pair<uint64_t, ExternalStateFactory>> due;
    for (const ExternalSource& source : sources) {
        // A source given directly to this skin is already in its list, as AddExternalState has
        // built that state.
        bool installed = std::find(_installedSources.begin(), _installedSources.end(), source.id) !=
                         _installedSources.end();
        if (!installed && source.character.get() == c) due.emplace_back(source.id, source.make);
    }
    for (auto& [id, make] : due) {
        // Noted before the factory runs, so a factory that returns null is not asked again for
        // this skin.
        _installedSources.push_back(id);
        if (auto state = make(*this)) ExternalStates.push_back(std::move(state));
    }
}

// Ignores null. Before the installation the state waits in ExternalStates; afterwards that list is
// no longer read, so the state goes straight to the machine.
void CharacterAnimation::AddExternalState(std::unique_ptr<State> state) {
    if (!state) return;
    if (_installed) {
        BodyStateMachine.AddState(std::move(state));
    } else {
        ExternalStates.push_back(std::move(state));
    }
}

// Records the factory for the character's later skins and builds a state for this one at once. The
// character may still be unknown here; SetupCharacterControllerChild then fills it in, finding the
// source by firstAnimation.
void CharacterAnimation::AddExternalState(const Object& owner, ExternalStateFactory make) {
    if (!make) return;
    ExternalSource source;
    source.id = ++_externalSourceIds.get();
    source.owner = owner.handle();
    source.firstAnimation = Ref<CharacterAnimation>(this);
    source.character = _characterController;
    source.make = std::move(make);
    // Without this entry a later Start would build the same state a second time for this skin.
    _installedSources.push_back(source.id);
    // A separate copy is called, because the source is moved into the list and the factory may add
    // sources, which can relocate the list's elements.
    ExternalStateFactory factory = source.make;
    _externalSources.get().push_back(std::move(source));
    AddExternalState(factory(*this));
}

void CharacterAnimation::Update() {
    // The states ease their parameters by a fixed share per call, not per second, so without this
    // check they would go on moving while time stands still.
    if (Time::deltaTime() == 0) return;
    CopyLocomotion();
    BodyStateMachine.Run();
}

void CharacterAnimation::CopyLocomotion() {
    CharacterController* c = characterController();
    if (!c) return;
    _bodyForwardVelocityLocal = c->MoveVelocityLocal.z;
    _bodyRightVelocityLocal = c->MoveVelocityLocal.x;
    _bodyVelocity = c->MoveVelocity.Magnitude();
    // Read before the next line overwrites it; the pair of values shows the frame of the landing.
    const bool wasGrounded = IsGrounded;
    IsGrounded = c->IsGrounded;
    IsNearGround = c->IsNearGround;
    // Zero on the ground, so the states' tests for a fast fall cannot pass there.
    _jumpVelocity = c->IsGrounded ? 0.0f : c->MoveVelocity.y;
    if (RagdollController* ragdoll = ragdollController(); ragdoll && ragdoll->IsActive) {
        // A body that lies has not landed when it gets up.
        _airTime = 0;
        _airFallSpeed = 0;
        return;
    }
    if (!IsGrounded) {
        _airTime += Time::deltaTime();
        // Keeps the fastest descent of the flight: vertical speeds of 4, -3, -9 and -2 leave 9.
        // Rising leaves it at 0.
        _airFallSpeed = std::max(_airFallSpeed, -c->MoveVelocity.y);
        return;
    }
    // Hops shorter than kLandingAirTime make no landing feedback. The strength follows the fall:
    // half of kHardLandingSpeed gives 0.5, a tenth is raised to 0.3, and more than the full speed
    // stays at 1.
    if (!wasGrounded && _airTime >= kLandingAirTime) {
        if (FeedbackPlayer* land = _landPlayer.get())
            land->Play(land->transform().position(),
                       Mathf::Clamp(_airFallSpeed / kHardLandingSpeed, 0.3f, 1.0f));
    }
    _airTime = 0;
    _airFallSpeed = 0;
}

void CharacterAnimation::LateUpdate() {
    // Start has not yet recorded the rest pose, so there is nothing to follow.
    if (!_installed) return;
    SmoothFollow(Time::deltaTime());
}

// Works from the world pose kept last frame, since as a child the skin has already been carried
// along by its parent. With smoothFollowSpeed 10 and a frame of 0.02 s, k is 0.2 and a fifth of
// the gap closes; from k = 1 the skin sits at rest.
void CharacterAnimation::SmoothFollow(float deltaTime) {
    Transform& t = transform();
    Transform* parent = t.parent();
    Vector3 restPosition = parent ? parent->TransformPoint(localPosition) : localPosition;
    Quaternion restRotation = parent ? parent->rotation() * localRotation : localRotation;
    // Farther behind than any run, ride or fall leaves it: the body was put somewhere else.
    if ((restPosition - lastPosition).Magnitude() > kSnapDistance) return SnapToRest();
    if (smoothFollow) {
        float k = Mathf::Clamp01(deltaTime * smoothFollowSpeed);
        t.SetPositionAndRotation(Vector3::Lerp(lastPosition, restPosition, k),
                                 Quaternion::Slerp(lastRotation, restRotation, k));
    } else {
        t.SetPositionAndRotation(restPosition, restRotation);
    }
    // Kept without smoothing too, so that the distance check stays current and smoothing can be
    // switched on later without a jump.
    lastPosition = t.position();
    lastRotation = t.rotation();
}

void CharacterAnimation::SnapToRest() {
    Transform& t = transform();
    Transform* parent = t.parent();
    t.SetPositionAndRotation(parent ? parent->TransformPoint(localPosition) : localPosition,
                             parent ? parent->rotation() * localRotation : localRotation);
    lastPosition = t.position();
    lastRotation = t.rotation();
    // Each body set down where its transform now is: the physics would otherwise read the
    // jump as one step's motion. The poses are read first, since setting a body's pose moves
    // the bones under it.
    std::vector<Rigidbody*> bodies;
    gameObject().GetComponentsInChildren(bodies);
    std::vector<std::pair<Vector3, Quaternion>> poses;
    for (Rigidbody* body : bodies)
        poses.emplace_back(body->transform().position(), body->transform().rotation());
    for (size_t i = 0; i < bodies.size(); ++i) {
        // Bodies that are not kinematic are left to the simulation.
        if (!bodies[i]->isKinematic()) continue;
        bodies[i]->SetPosition(poses[i].first);
        bodies[i]->SetRotation(poses[i].second);
    }
}

void CharacterAnimation::OnAnimatorMove() {
    Animator* a = animator();
    CharacterController* c = characterController();
    // Without the character's request the clips' travel is dropped: the physics body moves.
    if (!a || !c || !c->FullRootMotion) return;
    Transform& root = c->transform();
    root.SetPosition(root.position() + a->deltaPosition());
    // The travel is added in world axes, while the turn is multiplied on the right and so acts
    // about the root's own axes.
    root.SetRotation(root.rotation() * a->deltaRotation());
}

// ---------------------------------------------------------------------------------
// Entries

void CharacterAnimation::SetDirectional() {
    EnterIfStarted<StrafeState>();
}

void CharacterAnimation::SetStrafe() {
    EnterIfStarted<StrafeState>();
}

void CharacterAnimation::SetAirborne() {
    EnterIfStarted<AirborneState>();
}

void CharacterAnimation::SetJump() {
    EnterIfStarted<JumpState>();
}

void CharacterAnimation::SetRailed() {
    EnterIfStarted<RailedState>();
}

void CharacterAnimation::SetDisabled() {
    EnterIfStarted<DisabledState>();
}

void CharacterAnimation::SetGetUp() {
    CharacterController* c = characterController();
    if (c && !c->IsGrounded) {
        // Up in the air there is no getting up: movement resumes and the hooks pick the body.
        c->TryActivate();
        return;
    }
    if (!_installed) return;
    // DisabledState::Exit does this too, but the machine may be in another state when the ragdoll
    // ends, and the clip needs a running animator.
    if (Animator* a = animator()) a->SetEnabled(true);
    BodyStateMachine.Enter<GetUpState>();
}

void CharacterAnimation::ContinuesInteractWith() {
    EnterIfStarted<InteractExternal>();
}

void CharacterAnimation::SetRunDirectional() {
    EnterIfStarted<RunDirectionalState>();
}

// Changes one effector but does not switch the IK on; InteractExternal does that. A null target
// leaves the effector without one.
void CharacterAnimation::SetBodyIKTarget(Transform* target, BipedEffector effector, float positionWeight,
                                         float rotationWeight) {
    BipedIK* ik = _bodyIK.get();
    if (!ik) return;
    IKEffector& e = ik->effector(effector);
    e.target = Ref<Transform>(target);
    e.positionWeight = positionWeight;
    e.rotationWeight = rotationWeight;
}

// Does nothing before Start has recorded the defaults.
void CharacterAnimation::ResetBodyIKTargets() {
    for (const BodyIKEffectorData& data : _defaultEffectorsData)
        SetBodyIKTarget(data.Target.get(), data.EffectorKey, data.PositionWeight, data.RotationWeight);
}

// Degrees around the skin's up axis, ignoring height: 0 is ahead, 90 right and -90 left. A local
// direction of (1, 0, 1) gives 45.
float CharacterAnimation::GetAngleFromForward(const Vector3& direction) const {
    Vector3 local = transform().InverseTransformDirection(direction);
    return std::atan2(local.x, local.z) * Mathf::Rad2Deg;
}

Vector3 CharacterAnimation::GetPivotPoint() const {
    Animator* a = animator();
    return a ? a->pivotPosition() : transform().position();
}

// ---------------------------------------------------------------------------------
// The states

void CharacterAnimation::RunDirectionalState::Enter() {
    CharacterAnimation& a = Initializer;
    if (Health* h = a.health()) h->SetStunned(false);
    AnimationPlayer* player = a.AnimationMixer.get();
    // The return matters: Enter has already moved the machine to the idle state, and going on
    // would play this state's mixer over it.
    if (a.IsWalkReplaced()) {
        if (player) player->Layer(0).Stop();
        a.BodyStateMachine.Enter<ContinuesIdleState>();
        return;
    }
    if (player && MixerOf(mixerState, a._onGroundMixer)) player->Play(mixerState, BodyFade(a._onGroundMixer));
}

void CharacterAnimation::RunDirectionalState::Run() {
    if (!mixerState) return;
    CharacterAnimation& a = Initializer;
    // Up to the reference speed the blend parameter follows the ratio and the playback speed tends
    // to 1; above it the parameter tends to 1 and the clips play faster. At 6 over a reference of
    // 4, a speed of 1 moves towards 1.5 and reaches 1.15 after one run.
    float ratio = Ratio(a._bodyVelocity, a._onGroundMixerVelocity);
    float parameter = mixerState->parameter();
    mixerState->SetParameter(parameter + (Mathf::Clamp01(ratio) - parameter) * 0.3f);
    float speed = mixerState->speed();
    mixerState->SetSpeed(speed + (Mathf::Max(ratio, 1.0f) - speed) * 0.3f);
}

void CharacterAnimation::StrafeState::Enter() {
    CharacterAnimation& a = Initializer;
    AnimationPlayer* player = a.AnimationMixer.get();
    if (player && MixerOf(mixerState, a._onGroundStrafeMixer))
        player->Play(mixerState, BodyFade(a._onGroundStrafeMixer));
    if (CharacterController* c = a.characterController()) {
        // Turning on the spot gives no sideways velocity, so the turn is passed to the next Run as
        // a sideways push. The subscription lasts until Exit.
        _rotated = Subscription(
            c->OnRotatedInStrafe,
            c->OnRotatedInStrafe.Add(&a, [this](float amount) { rotationImpact = amount * 0.3f; }), c);
    }
}

// Blends by sideways and forward speed, both unclamped. A sideways speed of 2 over a reference of
// 4 plus a turn of 1 gives 0.5 + 0.3 = 0.8, and the parameter covers a fifth of the way, from 0 to
// 0.16.
void CharacterAnimation::StrafeState::Run() {
    CharacterAnimation& a = Initializer;
    Vector2 target(Ratio(a._bodyRightVelocityLocal, a._onGroundStrafeMixerVelocity) + rotationImpact,
                   Ratio(a._bodyForwardVelocityLocal, a._onGroundStrafeMixerVelocity));
    // Each turn counts once. It is cleared before the mixer test, so it cannot pile up while there
    // is no mixer.
    rotationImpact = 0;
    if (!mixerState) return;
    Vector2 p = mixerState->parameter();
    mixerState->SetParameter(Vector2(p.x + (target.x - p.x) * 0.2f, p.y + (target.y - p.y) * 0.2f));
}

void CharacterAnimation::StrafeState::Exit() {
    _rotated.Reset();
}

void CharacterAnimation::ContinuesIdleState::Enter() {
    CharacterAnimation& a = Initializer;
    if (Health* h = a.health()) h->SetStunned(false);
    if (Animator* animator = a.animator()) animator->SetApplyRootMotion(false);
    AnimationPlayer* player = a.AnimationMixer.get();
    if (player && MixerOf(mixerState, a._onGroundMixer)) player->Play(mixerState, BodyFade(a._onGroundMixer));
}

void CharacterAnimation::AirborneState::Enter() {
    CharacterAnimation& a = Initializer;
    // The state object is used again for every fall, so a timer left from the last landing must
    // go; 0 means not landed yet.
    landingTimer = 0;
    AnimationPlayer* player = a.AnimationMixer.get();
    if (player && MixerOf(mixerState, a._jumpLoop)) player->Play(mixerState, BodyFade(a._jumpLoop));
    if (FeedbackPlayer* fall = a._fallPlayer.get()) fall->Play();
}

void CharacterAnimation::AirborneState::Run() {
    CharacterAnimation& a = Initializer;
    // Rising at 5 gives 1.5 and falling at 5 gives -1.5.
    if (mixerState) mixerState->SetParameter(a._jumpVelocity * 0.3f);
    AnimationPlayer* player = a.AnimationMixer.get();
    // A running timer means the body has landed but could not move on. Returning here keeps the
    // landing clip from being started again; after kLockedLandingTime the layer is stopped and
    // StrafeState takes over.
    if (landingTimer > 0) {
        landingTimer += Time::deltaTime();
        if (landingTimer > kLockedLandingTime) {
            if (player) player->Layer(0).Stop();
            a.BodyStateMachine.Enter<StrafeState>();
        }
        return;
    }
    if (a.IsGrounded && a._jumpVelocity > -2) {
        // Starts at the frame's time and not at 0, because 0 stands for not landed; Update does
        // not run the states when that time is 0.
        landingTimer = Time::deltaTime();
        if (player && a._airbornEnd.IsValid()) PlayClip(*player, a._airbornEnd);
        CharacterController* c = a.characterController();
        // A character that can be controlled, or no character at all, goes on at once. Otherwise
        // this state stays and the timer above ends it.
        if (!c || c->IsControllable()) a.BodyStateMachine.Enter<RunDirectionalState>();
    }
}

void CharacterAnimation::AirborneState::Exit() {
    if (FeedbackPlayer* fall = Initializer._fallPlayer.get()) fall->Stop();
}

void CharacterAnimation::JumpState::Enter() {
    CharacterAnimation& a = Initializer;
    // Numbers this jump, so that the end handler of an earlier take-off can tell that it is out of
    // date.
    int entry = ++_entry;
    _left = false;
    flipped = Random::Value() < kFlipChance;
    const ClipTransition& takeOff = flipped ? a._flipStart : a._jumpStart;
    AnimationPlayer* player = a.AnimationMixer.get();
    if (player && takeOff.IsValid()) {
        AnimationState& played = PlayClip(*player, takeOff);
        played.SetOnEnd([this, entry, alive = Ref<CharacterAnimation>(&a)] {
            // The component is tested first, because this state belongs to its machine and would
            // be gone with it. The other tests stop a handler whose jump was left or followed by a
            // newer one.
            if (!alive || _left || entry != _entry) return;
            CharacterAnimation& owner = Initializer;
            AnimationPlayer* p = owner.AnimationMixer.get();
            if (!p || !MixerOf(mixerState, owner._jumpLoop)) return;
            mixerState->SetParameter(1);
            p->Play(mixerState, BodyFade(owner._jumpLoop, 0.5f));
            mixerState->SetParameter(1);
        });
    }
    if (FeedbackPlayer* jump = a._jumpPlayer.get()) jump->Play();
}

void CharacterAnimation::JumpState::Run() {
    CharacterAnimation& a = Initializer;
    // Falling faster than 5 is no longer part of the jump, for example after leaping off a high
    // ledge.
    if (a._jumpVelocity < -5) {
        a.BodyStateMachine.Enter<AirborneState>();
        return;
    }
    if (!a.IsGrounded) return;
    // A landing clip already playing goes on where it is.
    AnimationPlayer* player = a.AnimationMixer.get();
    // Without a landing clip the jump pose stays until something else enters another state.
    if (!player || !a._jumpEnd.IsValid()) return;
    int entry = _entry;
    AnimationState& played = PlayClip(*player, a._jumpEnd);
    played.SetOnEnd([this, entry, alive = Ref<CharacterAnimation>(&a)] {
        if (!alive || _left || entry != _entry) return;
        CharacterAnimation& owner = Initializer;
        CharacterController* c = owner.characterController();
        // Only a character without locks whose movement is locked runs on from here; any
        // other waits for the next locomotion hook.
        if (c && c->IsControllable() && c->IsMovementLocked)
            owner.BodyStateMachine.Enter<RunDirectionalState>();
    });
}

void CharacterAnimation::JumpState::Exit() {
    // Tells the end handlers still pending that their jump is over.
    _left = true;
}

void CharacterAnimation::RailedState::Enter() {
    CharacterAnimation& a = Initializer;
    AnimationPlayer* player = a.AnimationMixer.get();
    if (player && MixerOf(mixerState, a._jumpLoop)) {
        player->Play(mixerState, BodyFade(a._jumpLoop));
        // The jump loop serves as the riding pose, played at a tenth of its speed.
        mixerState->SetSpeed(0.1f);
    }
    // The hand point starts at the skin itself and is drawn to the rail by Run over the following
    // frames.
    handPoint = a.transform().position();
    if (CharacterController* c = a.characterController()) {
        if (Rail* rail = c->SRailed().Rail.get()) rail->EnableParticles();
    }
}

void CharacterAnimation::RailedState::Run() {
    CharacterAnimation& a = Initializer;
    CharacterController* c = a.characterController();
    if (!c) return;
    const CharacterThirdPerson::RailedState& railed = c->SRailed();
    // A _pointsLerp of 0.25 aims a quarter of the way from the link point to the one ahead.
    Vector3 target = Vector3::Lerp(railed.LinkPoint, railed.LinkPointForward, Mathf::Clamp01(a._pointsLerp));
    // With _multiplyDeltatime the value is a rate per second: 10 at a frame of 0.02 s covers 0.2
    // of the gap. Without it the same share is covered every frame, whatever its length.
    float follow = a._multiplyDeltatime ? a._linkPointLerp * Time::deltaTime() : a._linkPointLerp;
    handPoint = Vector3::Lerp(handPoint, target, Mathf::Clamp01(follow));
    if (Rail* rail = railed.Rail.get()) rail->SetParticlesPosition(handPoint);
    if (BipedIK* ik = a._bodyIK.get()) {
        IKEffector& hand = ik->effector(BipedEffector::LeftHand);
        hand.position = handPoint;
        hand.positionWeight = 1;
    }
}

void CharacterAnimation::RailedState::Exit() {
    CharacterAnimation& a = Initializer;
    // Run sets this weight to 1 on each frame, so the hand is released here.
    if (BipedIK* ik = a._bodyIK.get()) ik->effector(BipedEffector::LeftHand).positionWeight = 0;
    if (CharacterController* c = a.characterController()) {
        // Needs the railed state to refer still to the rail being left; with an empty reference no
        // particles are switched off.
        if (Rail* rail = c->SRailed().Rail.get()) rail->DisableParticles();
    }
}

void CharacterAnimation::GetUpState::Enter() {
    CharacterAnimation& a = Initializer;
    int entry = ++_entry;
    _left = false;
    const ClipTransition& clip = IsOnSupine ? a._getUpSupine : a._getUpProne;
    AnimationPlayer* player = a.AnimationMixer.get();
    if (!player || !clip.IsValid()) return;
    // From the pose the body lies in, not from what played before it fell.
    player->FadeFromCurrentPose(std::max(clip.fadeDuration, 0.5f));
    // No fade of its own, since the player is already fading from the lying pose over at least
    // half a second.
    AnimationState& played = PlayClip(*player, clip, 0);
    played.SetOnEnd([this, entry, alive = Ref<CharacterAnimation>(&a)] {
        if (!alive || _left || entry != _entry) return;
        Log::Debug("Fall exit");
        CharacterAnimation& owner = Initializer;
        // Movement is given back first. If a hook picks a state during that call, the Enter below
        // still has the last word.
        if (CharacterController* c = owner.characterController()) c->TryActivate();
        owner.BodyStateMachine.Enter<RunDirectionalState>();
    });
}

void CharacterAnimation::GetUpState::Exit() {
    _left = true;
}

void CharacterAnimation::DisabledState::Enter() {
    // A dead or limp body must not have its bones written by the animator.
    if (Animator* animator = Initializer.animator()) animator->SetEnabled(false);
}

void CharacterAnimation::DisabledState::Exit() {
    if (Animator* animator = Initializer.animator()) animator->SetEnabled(true);
}

// The listeners run before the IK is switched on, so they can set their targets through
// SetBodyIKTarget first.
void CharacterAnimation::InteractExternal::Enter() {
    OnEnterAction.Invoke();
    if (BipedIK* ik = Initializer._bodyIK.get()) ik->SetEnabled(true);
}

// The defaults come back last, after the exit listeners, so they also replace any effector target
// or weight those listeners set.
void CharacterAnimation::InteractExternal::Exit() {
    OnExitAction.Invoke();
    if (BipedIK* ik = Initializer._bodyIK.get()) ik->SetEnabled(false);
    Initializer.ResetBodyIKTargets();
}

} // namespace Korvane
