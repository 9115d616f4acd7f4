/*
 * Turns the turret and its seated character with the main camera. The turret's OnActivated event
 * makes it look up the character, body and camera, and Update works from those until the next
 * activation. DisableControls and ReturnControls act on the same stored character, so they are of
 * use only after an activation.
 */
#include "world/turret/TurretRotation.h"

#include "character/player/CharacterController.h"
#include "character/player/CurrentPlayerInstance.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "world/building/AimTarget.h"
#include "world/turret/Turret.h"

namespace Korvane {

void TurretRotation::Awake() {
    if (!_turret) _turret = Ref<::Turret>(GetComponent<::Turret>());
    if (!_turret) return;
    _onActivated = Subscription(_turret->OnActivated,
                                _turret->OnActivated.Add(this, [this] { TakeCharacter(); }), _turret.get());
}

// Looked up anew on every activation, so a player or camera replaced between mounts is picked up.
// Whatever is missing leaves an empty Ref, which the other methods skip.
void TurretRotation::TakeCharacter() {
    CurrentPlayerInstance* player = CurrentPlayerInstance::Instance();
    CharacterController* character = player ? player->GetComponentInChildren<CharacterController>() : nullptr;
    _character = Ref<CharacterController>(character);
    _characterRigidbody = Ref<Rigidbody>(character ? character->GetComponent<Rigidbody>() : nullptr);
    Camera* camera = Camera::main();
    _targetCamera = Ref<Camera>(camera);
    _targetCameraT = Ref<Transform>(camera ? &camera->transform() : nullptr);
}

void TurretRotation::Update() {
    if (!_turret || !_turret->isActivated || !_targetCameraT) return;
    const float yaw = _targetCameraT->rotation().eulerAngles().y;
    if (_base) {
        // Only the yaw is replaced; the base keeps its own x and z angles.
        const Vector3 euler = _base->rotation().eulerAngles();
        _base->SetRotation(Quaternion::Euler(euler.x, yaw, euler.z));
    }
    if (_gunBase) _gunBase->LookAt(BuildingSystem::AimTarget::Pos());
    if (_character) _character->transform().SetLocalRotation(Quaternion::Euler(0, yaw, 0));
}

// A kinematic body is not moved by forces or gravity, which keeps the character in the seat.
// ReturnControls undoes both settings.
void TurretRotation::DisableControls() {
    if (_character) _character->SetEnabled(false);
    if (_characterRigidbody) _characterRigidbody->SetKinematic(true);
}

void TurretRotation::ReturnControls() {
    if (_character) _character->SetEnabled(true);
    if (_characterRigidbody) _characterRigidbody->SetKinematic(false);
}

} // namespace Korvane
