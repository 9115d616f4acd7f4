/*
 * Runs the turret's firing while it is activated. Update polls Hit and does the timed work: shots,
 * zoom, crosshair and camera gain. The performed and canceled events of Hit drive only the start
 * and end feedback, through ShootingStart and ShootingEnd. Both sides check the ammunition, and
 * running dry while Hit is held ends the feedback as a release does.
 */
#include "world/turret/TurretShooting.h"

#include "engine/async/Waits.h"
#include "engine/camera/InputAxisController.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "foundation/input/GameControls.h"
#include "world/building/AimTarget.h"
#include "world/turret/Turret.h"
#include "world/turret/TurretAim.h"
#include "world/turret/TurretAmmo.h"
#include "world/turret/TurretGun.h"

#include <cmath>

namespace Korvane {

void TurretShooting::Awake() {
    if (!_turret) _turret = Ref<::Turret>(GetComponent<::Turret>());
    if (_turretCamera && !_turretCameraInput)
        _turretCameraInput = Ref<InputAxisController>(_turretCamera->GetComponent<InputAxisController>());
    _gameControls = GameControlsRef::Current();
    if (GameControls* controls = _gameControls.get())
        _hitPerformed = controls->Player().Hit().performed.Add(
            this, [this](InputAction::CallbackContext&) { ShootingStart(); });
}

void TurretShooting::OnDestroy() {
    GameControls* controls = _gameControls.get();
    if (!controls || controls->disposed()) return;
    controls->Player().Hit().performed.Remove(_hitPerformed);
    controls->Player().Hit().canceled.Remove(_hitCanceled);
}

void TurretShooting::ShootingStart() {
    // Hit is also performed while nobody is mounted, so the press counts only on an active turret
    // with bullets left.
    if (!_turret || !_turret->isActivated || !_ammo || _ammo->Bullets <= 0) return;
    _isShooting = true;
    if (_mainFeedback) _mainFeedback->Play();
    GameControls* controls = _gameControls.get();
    // A release handler that is still attached is kept, so one release does not call ShootingEnd
    // twice.
    if (!controls || _hitCanceled) return;
    _hitCanceled = controls->Player().Hit().canceled.Add(
        this, [this](InputAction::CallbackContext&) { ShootingEnd().Forget(this); });
}

Task<> TurretShooting::ShootingEnd() {
    // With Hit held on an empty turret Update calls this every frame. The flag, cleared before the
    // wait, lets only the first call through, so the end feedback plays once.
    if (!_isShooting) co_return;
    if (_endFeedback) _endFeedback->Play();
    _isShooting = false;
    // Real time, so the 50 ms overlap of the two feedbacks does not change with the game's time
    // scale.
    co_await Delay(50, DelayType::Realtime);
    if (_mainFeedback) _mainFeedback->Stop();
    GameControls* controls = _gameControls.get();
    if (controls && !controls->disposed()) controls->Player().Hit().canceled.Remove(_hitCanceled);
    _hitCanceled = Connection{};
}

void TurretShooting::SetGains(float gain) {
    if (!_turretCameraInput) return;
    // Keeps the sign of each axis, so an inverted one stays inverted: -150 becomes -90 when firing
    // starts.
    for (InputAxisController::Controller& controller : _turretCameraInput->controllers())
        controller.gain = controller.gain < 0 ? -gain : gain;
}

void TurretShooting::Update() {
    if (!_turret || !_turret->isActivated) return;
    // The focus runs from 0 to kMaxFocus, so the view narrows from 23 to at most 20 degrees.
    if (_turretCamera) _turretCamera->lens.fieldOfView = kFieldOfView - _focusView;
    GameControls* controls = _gameControls.get();
    const bool held = controls && !controls->disposed() && controls->Player().Hit().IsPressed();
    const float dt = Time::deltaTime();
    if (held) {
        if (!_ammo || _ammo->Bullets <= 0) {
            if (_ui) _ui->ShowNoBullets();
            ShootingEnd().Forget(this);
            return;
        }
        if (_aim) _aim->Focus();
        _focusView += (kMaxFocus - _focusView) * Mathf::Clamp01(2 * dt);
        SetGains(kFiringGain);
        _shootTime += dt;
        if (_shootTime >= kShotInterval) {
            // The excess is dropped and one frame fires at most once, so the rate depends on the
            // frame time. With frames of 0.033 s a shot comes every second frame, about 15 a
            // second instead of 20.
            _shootTime = 0;
            Shoot();
        }
        return;
    }
    SetGains(kIdleGain);
    if (_aim) _aim->Unfocus();
    // Zooming out is linear, unlike the eased zoom in: 2 units a second, so a full focus of 3 is
    // gone in 1.5 s.
    _focusView = Mathf::MoveTowards(_focusView, 0, Mathf::Clamp01(2 * dt));
}

// Turns both muzzles to the aim point, though one gun fires per call, then spends the bullet here,
// not in the gun.
void TurretShooting::Shoot() {
    const Vector3 target = BuildingSystem::AimTarget::Pos();
    for (const Ref<Transform>& muzzle : {_leftAim, _rightAim}) {
        if (!muzzle) continue;
        const Vector3 towards = target - muzzle->position();
        const Vector3 direction = towards.Magnitude() < 1e-5f ? Vector3::zero : towards.Normalized();
        muzzle->SetRotation(Quaternion::LookRotation(direction));
    }
    if (_ammo) _ammo->DecreaseBullets();
    // The flag tells which gun fired last: it starts false, so the left gun goes first and the
    // right one follows.
    TurretGun* gun = _isLeftGunShooting ? _rightGun.get() : _leftGun.get();
    _isLeftGunShooting = !_isLeftGunShooting;
    if (gun) gun->HitStart();
}

} // namespace Korvane
