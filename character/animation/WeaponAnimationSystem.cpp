/*
 * Raises and lowers a character's weapon aim and solves the IK that shows it. Input, weapon and
 * ragdoll events come in through Subscribe and change the aim flags and solver weights, while
 * Update ends an aim that is no longer held once the target leaves the allowed angle. Start
 * switches the solver components off so that LateUpdate can solve them itself, in a set order,
 * over the animated pose. Shots reach the recoil components through the subscriptions made in
 * SetupWeapon. SetupCharacterControllerChild supplies the character and weapon slot whose events
 * Subscribe attaches to.
 */
#include "character/animation/WeaponAnimationSystem.h"

#include "character/player/CharacterController.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "foundation/input/InputProvider.h"
#include "health/RagdollController.h"
#include "weapons/AbstractWeapon.h"
#include "weapons/CharacterWeaponController.h"
#include "world/building/AimTarget.h"

#include <cmath>

namespace Korvane {

AbstractWeapon* WeaponAnimationSystem::weapon() const {
    return _weapon.get();
}

AbstractWeapon* WeaponAnimationSystem::weapon2() const {
    return _weapon2.get();
}

// Having no weapon counts as not manual, so the Hit input and the automatic end of aiming still
// work with empty hands.
bool WeaponAnimationSystem::WeaponIsManual() const {
    AbstractWeapon* w = weapon();
    return w && w->IsManualTargeted;
}

void WeaponAnimationSystem::Awake() {
    _gameControls = GameControlsRef::Current();
}

void WeaponAnimationSystem::SetupCharacterControllerChild(CharacterController& character) {
    _characterController = Ref<CharacterController>(&character);
    _weaponController = Ref<CharacterWeaponController>(
        character.gameObject().GetComponentInParent<CharacterWeaponController>());
    // Already enabled (a skin set up again): subscribe to the new character's events now.
    if (isActiveAndEnabled()) Resubscribe();
    // A component that was disabled until now subscribes through OnEnable, which needs the two
    // references set above.
    SetEnabled(true);
    CharacterWeaponController* slot = weaponController();
    AbstractWeapon* held = slot ? slot->Weapon.get() : nullptr;
    if (!held) return;
    Transform* target = BuildingSystem::AimTarget::T();
    for (AimIK* solver : {RightIkAim.get(), SpineIkAim.get(), LeftIkAim.get()}) {
        if (solver) solver->target = Ref<Transform>(target);
    }
    // AimIK turns its bones until aimTransform points at the target, so each arm gets the
    // transform of the weapon it holds.
    if (AimIK* right = RightIkAim.get()) right->aimTransform = held->AimTransform;
    if (AbstractWeapon* second = slot->Weapon2.get()) {
        if (AimIK* left = LeftIkAim.get()) left->aimTransform = second->AimTransform;
    }
}

void WeaponAnimationSystem::OnEnable() {
    Subscribe();
}

void WeaponAnimationSystem::OnDisable() {
    Unsubscribe();
}

void WeaponAnimationSystem::Resubscribe() {
    Unsubscribe();
    Subscribe();
}

void WeaponAnimationSystem::Subscribe() {
    // This list covers the slot and ragdoll events only. The two Hit handlers are kept as separate
    // handles, and a second Subscribe without Unsubscribe in between would overwrite them and
    // leave the earlier handlers attached, hence the pairing in Resubscribe.
    _subscriptions.clear();
    if (GameControls* controls = _gameControls.get()) {
        InputAction& hit = controls->Player().Hit();
        _hitPerformed =
            hit.performed.Add(this, [this](InputAction::CallbackContext&) { EnableAimByInput(); });
        _hitCanceled =
            hit.canceled.Add(this, [this](InputAction::CallbackContext&) { SoftDissableAimByInput(); });
    }
    if (CharacterWeaponController* slot = weaponController()) {
        _subscriptions.emplace_back(
            slot->OnWeaponSelected,
            slot->OnWeaponSelected.Add(this,
                                       [this](AbstractWeapon* w, AbstractWeapon* w2) { SetupWeapon(w, w2); }),
            slot);
        _subscriptions.emplace_back(slot->OnWeaponClear,
                                    slot->OnWeaponClear.Add(this, [this] { ClearWeapon(); }), slot);
    }
    if (CharacterController* c = characterController()) {
        if (RagdollController* ragdoll = c->ragdollController()) {
            Event<>& activate = ragdoll->OnActivate();
            // A body that goes limp drops its aim through the normal path, so listeners of
            // OnAimToggled hear of it too.
            _subscriptions.emplace_back(activate, activate.Add(this, [this] { DisableAimAuto(); }), ragdoll);
        }
    }
}

void WeaponAnimationSystem::Unsubscribe() {
    // The shared input map goes when the world shuts down, and its events with it.
    if (GameControls* controls = _gameControls.get()) {
        InputAction& hit = controls->Player().Hit();
        hit.performed.Remove(_hitPerformed);
        hit.canceled.Remove(_hitCanceled);
    }
    // Blank handles leave a repeated Unsubscribe with no old handler to name.
    _hitPerformed = {};
    _hitCanceled = {};
    _subscriptions.clear();
}

void WeaponAnimationSystem::Start() {
    Transform* target = BuildingSystem::AimTarget::T();
    _aimTarget = Ref<Transform>(target);
    for (AimIK* solver : {RightIkAim.get(), SpineIkAim.get(), LeftIkAim.get()}) {
        if (!solver) continue;
        solver->SetEnabled(false);
        solver->target = Ref<Transform>(target);
    }
    if (LookAtIK* look = _lookAt.get()) {
        look->SetEnabled(false);
        look->target = Ref<Transform>(target);
    }
    // The body solver is taken from the recoil when it has one, with _bodyIK as the fallback.
    BipedIK* body = _recoil ? _recoil->ik() : nullptr;
    if (!body) body = _bodyIK.get();
    if (body) body->SetEnabled(false);
    // A weapon may have been selected before this component was listening, so the one already in
    // the slot is set up directly.
    if (CharacterWeaponController* slot = weaponController(); slot && slot->Weapon)
        SetupWeapon(slot->Weapon.get(), slot->Weapon2.get());
    if (BipedIK* ik = _bodyIK.get()) {
        Transform* head = ik->references.head.get();
        Transform* root = ik->references.root.get();
        // Stores the character's forward direction in the head's own space, from which HeadLookAt
        // later recovers where the face points at any head rotation. This takes the head to be
        // facing forward at this moment.
        if (head)
            headLookAxis =
                Quaternion::Inverse(head->rotation()) * (root ? root->forward() : transform().forward());
    }
}

// ---------------------------------------------------------------------------------
// Aiming on and off

float WeaponAnimationSystem::RightWeight() const {
    AimIK* right = RightIkAim.get();
    return right ? right->weight : 0.0f;
}

void WeaponAnimationSystem::SetRightWeight(float value) {
    if (AimIK* right = RightIkAim.get()) right->weight = value;
}

void WeaponAnimationSystem::SetSpineWeight(float value) {
    if (AimIK* spine = SpineIkAim.get()) spine->weight = value;
}

void WeaponAnimationSystem::TweenRightWeight(float to, bool completeSetsFull) {
    // The opposite toggle's tween stops here: a start tween that finished after aiming ended
    // would otherwise report full aim while the arms are going down.
    _aimTween.Kill();
    // Only the right arm is eased; callers set the spine weight at once. The tween reads the
    // present weight as its start, so an aim ended at 0.6 goes from 0.6 down to 0 without a jump.
    _aimTween = Tweens::To<float>([this] { return RightWeight(); }, [this](float v) { SetRightWeight(v); },
                                  to, kAimTweenTime)
                    .SetEase(Ease::InOutQuad)
                    .SetTarget(*this);
    // Full aim is reported only when a raise runs to its end; lowering passes false.
    if (completeSetsFull) _aimTween.OnComplete([this] { SetAimFull(); });
}

void WeaponAnimationSystem::EnableAimAuto() {
    TweenRightWeight(1, true);
    SetSpineWeight(1);
    IsAimOn = true;
    // Aiming starts as held, which keeps Update from ending it until the Hit input is released.
    // The delay refilled below is therefore still whole at that point.
    IsAimHolding = true;
    if (CharacterController* c = characterController()) c->IsAimOn = true;
    _lastAimDelay = _aimMinDelay;
    OnAimToggled->Invoke(true);
}

void WeaponAnimationSystem::DisableAimAuto() {
    TweenRightWeight(0, false);
    SetSpineWeight(0);
    // Full aim ends immediately, although the arm still needs the length of the tween to come
    // down.
    IsAimFull = false;
    IsAimOn = false;
    if (CharacterController* c = characterController()) c->IsAimOn = false;
    OnAimToggled->Invoke(false);
}

void WeaponAnimationSystem::ToggleAimAuto() {
    if (IsAimOn) {
        DisableAimAuto();
    } else {
        EnableAimAuto();
    }
}

void WeaponAnimationSystem::AimSetEnableManually(bool enable) {
    // Asking for the present state does nothing. A real change skips the tween and does not raise
    // OnAimToggled; switching on sets the flags alone and leaves the solver weights as they are.
    if (enable == IsAimOn) return;
    if (!enable) {
        // A start tween still running would raise the arm again and report full aim.
        _aimTween.Kill();
        SetRightWeight(0);
        SetSpineWeight(0);
        IsAimFull = false;
    }
    IsAimOn = enable;
    if (CharacterController* c = characterController()) c->IsAimOn = enable;
}

void WeaponAnimationSystem::EnableAimByInput() {
    // Presses during a running aim are ignored, so the raise tween is not started again and
    // listeners get no second event.
    if (!WeaponIsManual() && !IsAimOn) EnableAimAuto();
}

void WeaponAnimationSystem::SoftDissableAimByInput() {
    // Releasing the input does not lower the arm. It only lets Update begin its countdown and
    // angle check.
    if (!WeaponIsManual()) IsAimHolding = false;
}

void WeaponAnimationSystem::Update() {
    if (!IsAimOn || IsAimHolding || WeaponIsManual()) return;
    // The delay runs down only while aiming is on and not held, and the angle is not looked at
    // before it is used up.
    if (_lastAimDelay > 0) {
        _lastAimDelay -= Time::deltaTime();
        return;
    }
    Transform* target = _aimTarget.get();
    if (!target) return;
    Transform& body = transform();
    Vector3 local = body.InverseTransformDirection(target->position() - body.position());
    // Heading of the target in the body's horizontal plane, with height ignored: 0 is straight
    // ahead and positive is to the right. A local offset of (1, 0, 1) gives 45 degrees, and (-1,
    // 0, 1) gives -45.
    float angle = std::atan2(local.x, local.z) * Mathf::Rad2Deg;
    // The early return above guarantees that aiming is on here, so the toggle can only switch it
    // off. Angles exactly on a limit keep the aim.
    if (angle < _aimHorizontalZone.x || angle > _aimHorizontalZone.y) ToggleAimAuto();
}

// ---------------------------------------------------------------------------------
// Weapons and clips

void WeaponAnimationSystem::SetupWeapon(AbstractWeapon* w, AbstractWeapon* w2) {
    _weapon = Ref<AbstractWeapon>(w);
    // Dropped before the new subscription, so the previous weapon's shots stop moving the recoil
    // even when w is null.
    _shoot.Reset();
    if (w) {
        _shoot = Subscription(w->OnShoot,
                              w->OnShoot.Add(this,
                                             [this](Vector3, Quaternion) {
                                                 // The recoil is looked up at each shot, not
                                                 // captured, so a shot with no recoil present simply
                                                 // does nothing here.
                                                 if (Recoil* recoil = _recoil.get()) recoil->Fire(1);
                                             }),
                              w);
    }
    if (!w2) return;
    _weapon2 = Ref<AbstractWeapon>(w2);
    _shoot2 = Subscription(w2->OnShoot,
                           w2->OnShoot.Add(this,
                                           [this](Vector3, Quaternion) {
                                               if (Recoil* recoil = _recoil2.get()) recoil->Fire(1);
                                           }),
                           w2);
}

void WeaponAnimationSystem::ClearWeapon() {
    _shoot.Reset();
    _shoot2.Reset();
}

void WeaponAnimationSystem::PlayWeaponAnimation(AvatarMaskPtr avatarMask, const ClipTransition& clip,
                                                bool stopOnEnd) {
    AnimationPlayer* player = AnimationMixer.get();
    if (!player || !clip.IsValid()) return;
    AnimationLayer& layer = player->Layer(1);
    // The mask goes on before the clip starts, so the clip is limited to the masked bones from its
    // first frame on layer 1, above the base layer.
    layer.SetMask(std::move(avatarMask));
    AnimationState& played = player->Play(clip, 1);
    if (stopOnEnd) {
        // The end callback holds its own Ref to the player and not this component, so it does not
        // depend on this component still existing when the clip ends.
        Ref<AnimationPlayer> owner(player);
        played.SetOnEnd([owner] {
            if (AnimationPlayer* p = owner.get()) p->Layer(1).Stop();
        });
    }
}

void WeaponAnimationSystem::StopLayer() {
    if (AnimationPlayer* player = AnimationMixer.get()) player->Layer(1).Stop();
}

// ---------------------------------------------------------------------------------
// The IK pass after each frame

void WeaponAnimationSystem::LateUpdate() {
    AnimationPlayer* player = AnimationMixer.get();
    Animator* animator = player ? player->animator() : nullptr;
    // Ragdolled or dead the bones are the physics': nothing solves.
    if (!animator || !animator->enabled()) return;
    // The order matters. The first aim pass gives the pose that the body solver starts from; that
    // solver then shifts the hand by the hold and recoil offsets and so disturbs the aim, which
    // the second pass restores. The head comes last because its turn is worked out from the head's
    // final position.
    if (IsAimOn) {
        AimPass();
        ApplyBodyIK();
        AimPass();
        if (Transform* target = _aimTarget.get()) HeadLookAt(target->position());
    } else {
        if (LookAtIK* look = _lookAt.get()) look->Solve();
        ApplyBodyIK();
    }
}

void WeaponAnimationSystem::AimPass() {
    AbstractWeapon* w = weapon();
    // One of the two solvers runs, not both: the spine for a weapon marked AimWithSpineOnly,
    // otherwise the right arm, also when there is no weapon.
    AimIK* main = w && w->AimWithSpineOnly ? SpineIkAim.get() : RightIkAim.get();
    if (main) main->Solve();
    if (weapon2()) {
        if (AimIK* left = LeftIkAim.get()) left->Solve();
    }
}

void WeaponAnimationSystem::ApplyBodyIK() {
    BipedIK* ik = _bodyIK.get();
    if (!ik) return;
    Transform* hand = ik->references.rightHand.get();
    Recoil* recoil = _recoil.get();
    if (hand) {
        // The rotation is saved before solving because the body solver may turn the hand. It is
        // written back afterwards, so the gun keeps the direction it had going in.
        rightHandRotation = hand->rotation();
        // The hold offset is given in the hand's space and turned into world space here. It is
        // added, not assigned, so an offset already on the effector is kept.
        ik->effector(BipedEffector::RightHand).positionOffset += rightHandRotation * gunHoldOffset;
        if (recoil) recoil->SetHandRotation(rightHandRotation);
    }
    ik->Solve();
    // The recoil rotation multiplies from the left, which applies it in world axes on top of the
    // saved rotation.
    if (hand) hand->SetRotation(recoil ? recoil->rotationOffset() * rightHandRotation : rightHandRotation);
}

void WeaponAnimationSystem::HeadLookAt(const Vector3& target) {
    BipedIK* ik = _bodyIK.get();
    Transform* head = ik ? ik->references.head.get() : nullptr;
    if (!head) return;
    Quaternion current = head->rotation();
    // Gives the direction the face points now, in world space, from the axis stored in Start.
    Vector3 look = current * headLookAxis;
    Quaternion turn = Quaternion::FromToRotation(look, target - head->position());
    // Blending from identity applies only a share of the turn: with headLookWeight 0.5, a target
    // 40 degrees off the gaze turns the head by 20. A weight of 0 leaves the head as it is.
    head->SetRotation(Quaternion::Slerp(Quaternion::identity, turn, headLookWeight) * current);
}

} // namespace Korvane
