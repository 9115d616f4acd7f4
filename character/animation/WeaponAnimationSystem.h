#pragma once

#include "character/locomotion/ICharacterControllerChild.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/AvatarMask.h"
#include "engine/anim/Transitions.h"
#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Static.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/ik/AimIK.h"
#include "engine/ik/BipedIK.h"
#include "engine/ik/LookAtIK.h"
#include "engine/ik/Recoil.h"
#include "engine/tween/Tween.h"
#include "foundation/Korvane.h"
#include "foundation/input/InputProvider.h"

#include <vector>

namespace Korvane {

class AbstractWeapon;
class CharacterController;
class CharacterWeaponController;

// The skin's aim and hand layer: while the player aims it raises the arms and the spine
// towards the aim point, keeps the held weapon in the hand through the full-body IK, kicks
// the hands on every shot and turns the head; weapon clips play on animation layer 1.
// Pressing Hit starts aiming; once Hit is released and the grace time is over, aiming ends
// when the aim point leaves the zone in front of the body, or when the ragdoll takes over.
// It solves its IK solvers itself, in a fixed order, after every frame.
// It is disabled on the skin template; SetupCharacterControllerChild enables it.
class WeaponAnimationSystem : public Behaviour, public ICharacterControllerChild {
public:
    // The arm weight's tween time.
    static constexpr float kAimTweenTime = 0.2f;

    // True when aiming starts, false when it ends.
    static inline Static<Event<bool>> OnAimToggled;

    // Editor fields.
    Ref<AnimationPlayer> AnimationMixer;
    Ref<Transform> WeaponHolderRight;
    Ref<Transform> WeaponHolderLeft;
    Ref<AimIK> SpineIkAim;
    Ref<AimIK> RightIkAim;
    Ref<AimIK> LeftIkAim;
    Ref<LookAtIK> _lookAt;
    Ref<Recoil> _recoil;
    Ref<Recoil> _recoil2;
    Ref<BipedIK> _bodyIK;
    // Allowed signed horizontal angle (degrees) of the aim point; positive is to the right.
    Vector2 _aimHorizontalZone{-30, 60};
    // Grace time after aiming starts before the zone is tested.
    float _aimMinDelay = 1;
    // Offset of the right hand effector, in the hand's rotation.
    Vector3 gunHoldOffset;

    // Run-time state.
    Vector3 headLookAxis = Vector3::forward;
    Quaternion rightHandRotation;
    float headLookWeight = 1;
    float _lastAimDelay = 0;
    bool IsAimOn = false;
    bool IsAimHolding = false;
    bool IsAimFull = false;

    AbstractWeapon* weapon() const;
    AbstractWeapon* weapon2() const;
    CharacterController* characterController() const { return _characterController.get(); }
    CharacterWeaponController* weaponController() const { return _weaponController.get(); }

    void EnableAimAuto();
    void DisableAimAuto();
    void ToggleAimAuto();
    // For tools that aim by themselves: no tween and no event.
    void AimSetEnableManually(bool enable);
    void SetAimFull() { IsAimFull = true; }
    void SetupWeapon(AbstractWeapon* weapon, AbstractWeapon* weapon2);
    void ClearWeapon();
    void PlayWeaponAnimation(AvatarMaskPtr avatarMask, const ClipTransition& clip, bool stopOnEnd);
    void StopLayer();

    void SetupCharacterControllerChild(CharacterController& character) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    // The input, weapon-slot and ragdoll subscriptions: made on enable, dropped on disable,
    // and made again (Resubscribe) when the character changes while enabled.
    void Subscribe();
    void Unsubscribe();
    void Resubscribe();
    void EnableAimByInput();
    void SoftDissableAimByInput();
    bool WeaponIsManual() const;
    void AimAt(Transform* target);
    void AimPass();
    void ApplyBodyIK();
    void HeadLookAt(const Vector3& target);
    float RightWeight() const;
    void SetRightWeight(float value);
    void SetSpineWeight(float value);
    void TweenRightWeight(float to, bool completeSetsFull);

    GameControlsRef _gameControls;
    Ref<CharacterController> _characterController;
    Ref<CharacterWeaponController> _weaponController;
    Ref<Transform> _aimTarget;
    Ref<AbstractWeapon> _weapon;
    Ref<AbstractWeapon> _weapon2;
    Tween _aimTween;
    std::vector<Subscription> _subscriptions;
    Connection _hitPerformed;
    Connection _hitCanceled;
    Subscription _shoot;
    Subscription _shoot2;
};

} // namespace Korvane
