#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"

class Turret;

namespace engine {
class Camera;
class Rigidbody;
} // namespace engine

namespace Korvane {

class CharacterController;

// Aims the turret with the camera: the base yaws with it, the gun base looks at the aim
// point, and the seated character turns along. It takes the character when mounted.
class TurretRotation : public Behaviour {
public:
    Ref<Transform> _base;
    Ref<Transform> _gunBase;
    Ref<CharacterController> _character;
    Ref<Rigidbody> _characterRigidbody;
    Ref<Camera> _targetCamera;
    Ref<Transform> _targetCameraT;
    Ref<::Turret> _turret;

    void Awake() override;
    void Update() override;
    void DisableControls();
    void ReturnControls();

private:
    void TakeCharacter();
    Subscription _onActivated;
};

} // namespace Korvane
