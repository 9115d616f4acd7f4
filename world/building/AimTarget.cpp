/*
 * Publishes one object's transform and position through statics, so readers need no instance.
 */
#include "world/building/AimTarget.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace BuildingSystem {

void AimTarget::Awake() {
    if (!_instance.KeepFirst(*this)) {
        engine::Object::Destroy(gameObject());
        // Leaves before the statics are written, so a duplicate cannot replace the first one's
        // transform.
        return;
    }
    _t = engine::Ref<engine::Transform>(&transform());
    _pos = transform().position();
}

void AimTarget::Update() {
    if (engine::Transform* t = T()) _pos = t->position();
}

} // namespace BuildingSystem
