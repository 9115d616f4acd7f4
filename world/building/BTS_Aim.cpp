/*
 * Publishes a transform and its position through statics. Update reads the shared transform, so an
 * older instance also copies the latest one's position.
 */
#include "world/building/BTS_Aim.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Korvane::Building {

void BTS_Aim::Awake() {
    _t = engine::Ref<engine::Transform>(&transform());
    _pos = transform().position();
}

void BTS_Aim::Update() {
    if (engine::Transform* t = T()) _pos = t->position();
}

} // namespace Korvane::Building
