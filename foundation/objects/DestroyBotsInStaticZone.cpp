/*
 * Caches a box collider's bounds on waking, looking on its own object when none is assigned.
 */
#include "foundation/objects/DestroyBotsInStaticZone.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

void DestroyBotsInStaticZone::Awake() {
    if (!_collider) _collider = GetComponent<engine::BoxCollider>();
    if (engine::BoxCollider* box = _collider.get()) _bounds = box->bounds();
}
