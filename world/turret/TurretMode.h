#pragma once

#include "engine/anim/Transitions.h"
#include "engine/async/Behaviour.h"
#include "foundation/Korvane.h"
#include "foundation/input/InputProvider.h"

#include <vector>

class Turret;

namespace engine {
class VirtualCameraBase;
}

namespace Korvane {

class Health;
class TurretRotation;
namespace UI {
class TurretAmmo;
}

// Mounting and dismounting: the character is seated and frozen, the view and the controls
// go to the turret, and ExitMode or the player's death puts the character back.
class TurretMode : public Behaviour {
public:
    static constexpr int kMountedPriority = 20;

    Ref<Transform> _leftHandIkPoint;
    Ref<Transform> _rightHandIkPoint;
    Ref<Health> _playerHealth;
    std::vector<Ref<GameObject>> _turretUI;
    Ref<VirtualCameraBase> _camera;
    Ref<Transform> _sitPlace;
    Ref<Transform> _returnPlace;
    ClipTransition _interactionClip;
    Ref<::Turret> _turret;
    Ref<TurretRotation> _rotation;
    Ref<UI::TurretAmmo> _ammo;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void TurnOn();
    void TurnOff();

private:
    void BindPlayerDeath();
    GameControlsRef _gameControls;
    Connection _exitMode;
    Subscription _onDeath;
    Subscription _onInitialized;
};

} // namespace Korvane
