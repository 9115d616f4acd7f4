/*
 * Mounts a character that enters the volume, unless the lock from the last mount is still running.
 */
#include "world/turret/TurretTrigger.h"

#include "character/player/CharacterController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "world/turret/Turret.h"
#include "world/turret/TurretMode.h"

namespace Korvane {

void TurretTrigger::Update() {
    // The countdown stands still while the turret is active, so the second set on mounting is
    // spent after the dismount.
    if (_turret && _turret->isActivated) return;
    if (_waitTime > 0) _waitTime -= engine::Time::deltaTime();
}

void TurretTrigger::OnTriggerEnter(engine::Collider& other) {
    if (_waitTime > 0 || !other.gameObject().GetComponent<CharacterController>()) return;
    _waitTime = kLock;
    if (_turretMode) _turretMode->TurnOn();
}

} // namespace Korvane
