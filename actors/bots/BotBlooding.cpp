/*
 * Ties a health component's hit events to blood splats: Awake subscribes one shared handler to
 * both normal and critical hits, and OnDestroy uses the stored connections to undo it.
 */
#include "actors/bots/BotBlooding.h"

#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/World.h"
#include "health/Health.h"

using namespace engine;

void BotBlooding::Awake() {
    if (Korvane::Health* health = _health.get()) {
        auto show = [this](Vector3 point, Vector3 normal, Transform* hit) { ShowBlood(point, normal, hit); };
        _onPoint = health->OnDamagedPoint.Add(this, show);
        _onCritPoint = health->OnCritDamagedPoint.Add(this, show);
    }
}

// The handlers capture this object, so they must be removed before it goes away.
void BotBlooding::OnDestroy() {
    if (Korvane::Health* health = _health.get()) {
        health->OnDamagedPoint.Remove(_onPoint);
        health->OnCritDamagedPoint.Remove(_onCritPoint);
    }
}

void BotBlooding::ShowBlood(const Vector3& point, const Vector3& normal, Transform* hit) {
    (void)hit;
    if (!_bloodSplat) return;
    World::Current().Instantiate(*_bloodSplat, point, Quaternion::Euler(normal.x, normal.y, normal.z));
}
