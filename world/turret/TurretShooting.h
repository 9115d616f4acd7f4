#pragma once

#include "engine/async/Behaviour.h"
#include "foundation/Korvane.h"
#include "foundation/input/InputProvider.h"

class Turret;
class TurretAim;

namespace engine {
class FeedbackPlayer;
class InputAxisController;
class VirtualCamera;
} // namespace engine

namespace Korvane {

namespace UI {
class TurretAmmo;
class TurretUI;
} // namespace UI
class TurretGun;

// Fires the two guns in turn while Hit is held on the mounted turret, one shot call per
// 0.05 s of frames, each spending a bullet; the view zooms in and turns slower meanwhile.
class TurretShooting : public Behaviour {
public:
    static constexpr float kShotInterval = 0.05f;
    static constexpr float kFieldOfView = 23;
    static constexpr float kMaxFocus = 3;
    static constexpr float kFiringGain = 90;
    static constexpr float kIdleGain = 150;

    Ref<::TurretAim> _aim;
    Ref<VirtualCamera> _turretCamera;
    Ref<InputAxisController> _turretCameraInput;
    Ref<UI::TurretAmmo> _ammo;
    Ref<UI::TurretUI> _ui;
    Ref<TurretGun> _leftGun;
    Ref<TurretGun> _rightGun;
    Ref<Transform> _leftAim;
    Ref<Transform> _rightAim;
    Ref<FeedbackPlayer> _mainFeedback;
    Ref<FeedbackPlayer> _endFeedback;
    bool _isLeftGunShooting = false;
    Ref<::Turret> _turret;
    float _shootTime = 0;
    float _focusView = 0;
    bool _isShooting = false;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void ShootingStart();
    Task<> ShootingEnd();
    void Shoot();

private:
    void SetGains(float gain);
    GameControlsRef _gameControls;
    Connection _hitPerformed;
    Connection _hitCanceled;
};

} // namespace Korvane
