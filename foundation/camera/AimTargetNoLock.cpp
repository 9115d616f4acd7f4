/*
 * Makes the first component to wake the shared instance, and copies its transform's position into
 * static state every frame.
 */
#include "foundation/camera/AimTargetNoLock.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

void AimTargetNoLock::Awake() {
    if (!_instance.KeepFirst(*this)) {
        engine::Object::Destroy(gameObject());
        return;
    }
    _t = engine::Ref<engine::Transform>(&transform());
}

void AimTargetNoLock::Update() {
    if (engine::Transform* t = T()) _pos = t->position();
}
