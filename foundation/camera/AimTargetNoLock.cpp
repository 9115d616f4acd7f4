#include "foundation/camera/AimTargetNoLock.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

void AimTargetNoLock::Awake() {
    if (Instance() && Instance() != this) {
        engine::Object::Destroy(gameObject());
        return;
    }
    _instance = engine::Ref<AimTargetNoLock>(this);
    _t = engine::Ref<engine::Transform>(&transform());
}

void AimTargetNoLock::Update() {
    if (engine::Transform* t = T()) _pos = t->position();
}
