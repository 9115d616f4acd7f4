/*
 * On waking, takes the marker over from the earlier one and caches this object's transform and
 * first rigid body, which also goes to the global freezer.
 */
#include "character/player/CurrentPlayerInstance.h"

#include "engine/core/GameObject.h"
#include "foundation/time/GlobalFreezer.h"

using namespace engine;

void CurrentPlayerInstance::Awake() {
    // Only the old marker goes, not its object.
    if (CurrentPlayerInstance* previous = _instance.KeepLast(*this)) Object::Destroy(previous);
    _t = Ref<Transform>(&transform());
    _controllerRigidbody = Ref<Rigidbody>(GetComponentInChildren<Rigidbody>(true));
    GlobalFreezer::SetPlayerBody(ControllerRigidbody());
}
