/*
 * Switches the player between walking and sitting at the turret. TurnOn activates the turret and
 * hands over camera, character and interface; TurnOff reverses the handover. ExitMode is bound
 * from Awake to OnDestroy, while the death handler is bound only while the component is enabled,
 * and both lead to TurnOff. The turret's isActivated flag is the shared state that tells whether
 * there is anything to undo.
 */
#include "world/turret/TurretMode.h"

#include "character/animation/CharacterAnimation.h"
#include "character/player/CharacterInput.h"
#include "character/player/PlayerTP.h"
#include "character/player/ToggleCharacterController.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/camera/VirtualCameraBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ik/BipedIK.h"
#include "foundation/input/GameControls.h"
#include "health/Health.h"
#include "interface/controls/UIDefaultControls.h"
#include "world/building/BTS_Controller.h"
#include "world/turret/Turret.h"
#include "world/turret/TurretAmmo.h"
#include "world/turret/TurretRotation.h"

namespace Korvane {

// These three are looked up on this object and replace whatever was assigned before, so turret,
// rotation and ammunition must sit beside this component.
void TurretMode::Awake() {
    _turret = Ref<::Turret>(GetComponent<::Turret>());
    _rotation = Ref<TurretRotation>(GetComponent<TurretRotation>());
    _ammo = Ref<UI::TurretAmmo>(GetComponent<UI::TurretAmmo>());
    _gameControls = GameControlsRef::Current();
    if (GameControls* controls = _gameControls.get())
        _exitMode = controls->Player().ExitMode().performed.Add(
            this, [this](InputAction::CallbackContext&) { TurnOff(); });
}

// The handler sits on controls that this object does not own, so it is taken off here, unless they
// have been disposed already.
void TurretMode::OnDestroy() {
    GameControls* controls = _gameControls.get();
    if (controls && !controls->disposed()) controls->Player().ExitMode().performed.Remove(_exitMode);
}

// The player may not exist yet when the turret is enabled. In that case the death binding waits
// for OnInitialized, and the wait ends the first time it fires.
void TurretMode::OnEnable() {
    if (CharacterInput::Player()) {
        BindPlayerDeath();
        return;
    }
    Event<>& initialized = CharacterInput::OnInitialized.get();
    _onInitialized = Subscription(initialized, initialized.Add(this, [this] {
        _onInitialized.Reset();
        BindPlayerDeath();
    }));
}

void TurretMode::BindPlayerDeath() {
    CharacterInput* player = CharacterInput::Player();
    Health* health = player ? player->GetComponentInParent<Health>() : nullptr;
    _playerHealth = Ref<Health>(health);
    if (!health) {
        // Without hit points the player cannot die on the turret; ExitMode still dismounts.
        Log::Warning("TurretMode: the player has no Health; only ExitMode dismounts");
        return;
    }
    _onDeath = Subscription(health->OnDeath, health->OnDeath.Add(this, [this] { TurnOff(); }), health);
}

// Dropping both subscriptions lets the next OnEnable bind afresh to whichever player exists then.
void TurretMode::OnDisable() {
    _onDeath.Reset();
    _onInitialized.Reset();
}

void TurretMode::TurnOn() {
    Building::BTS_Controller::ExitS();
    // Must come before DisableControls: Activate raises OnActivated, in which TurretRotation looks
    // up the current character. The other way round, DisableControls would act on the character of
    // an earlier mount, or on none.
    if (_turret) _turret->Activate();
    if (_rotation) _rotation->DisableControls();
    if (_camera) {
        _camera->gameObject().SetActive(true);
        _camera->SetPriority(kMountedPriority);
    }
    if (PlayerTP* tp = PlayerTP::Instance()) tp->Telepotr(_sitPlace.get(), true);
    if (ToggleCharacterController* toggle = ToggleCharacterController::Instance())
        toggle->DisableCharacterInput();
    if (CharacterAnimation* animation = CharacterAnimation::Instance()) {
        animation->ContinuesInteractWith();
        if (animation->AnimationMixer && _interactionClip.IsValid())
            animation->AnimationMixer->Play(_interactionClip);
        animation->SetBodyIKTarget(_leftHandIkPoint.get(), BipedEffector::LeftHand, 1, 1);
        animation->SetBodyIKTarget(_rightHandIkPoint.get(), BipedEffector::RightHand, 1, 1);
    }
    UIDefaultControls::SetEnabled(false);
    for (const Ref<GameObject>& ui : _turretUI)
        if (ui) ui->SetActive(true);
}

void TurretMode::TurnOff() {
    // ExitMode can be pressed on foot and the player can die away from the turret. Without this
    // check either would teleport the character to _returnPlace. Deactivating straight afterwards
    // also makes a second call do nothing.
    if (!_turret || !_turret->isActivated) return;
    _turret->Deactivate();
    if (_rotation) _rotation->ReturnControls();
    if (_camera) {
        _camera->gameObject().SetActive(true);
        _camera->SetPriority(0);
    }
    if (PlayerTP* tp = PlayerTP::Instance()) tp->Telepotr(_returnPlace.get(), false);
    if (ToggleCharacterController* toggle = ToggleCharacterController::Instance())
        toggle->EnableCharacterInput();
    // Firing lowers the count in memory only, so the bullets spent during this mount are stored
    // here.
    if (_ammo) _ammo->SaveBullets();
    UIDefaultControls::SetEnabled(true);
    for (const Ref<GameObject>& ui : _turretUI)
        if (ui) ui->SetActive(false);
}

} // namespace Korvane
