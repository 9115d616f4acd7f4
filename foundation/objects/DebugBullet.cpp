/*
 * Flies a reusable bullet in a straight line, then puts it back under its parent. Shoot fixes the
 * direction once and schedules Deactivate, while Update moves the object only as long as the
 * flight flag is set.
 */
#include "foundation/objects/DebugBullet.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Bots {

void DebugBullet::Awake() {
    // Read here because Shoot clears the parent, and Deactivate needs it to return the bullet.
    _parent = transform().parent();
}

void DebugBullet::Shoot(engine::Transform& target) {
    gameObject().SetActive(true);
    if (_inShoot) return;
    _inShoot = true;
    transform().SetParent(nullptr);
    engine::Vector3 offset = target.position() - transform().position();
    // A target at practically the same spot gives no usable direction, so the bullet stays in
    // place until its lifetime ends. Otherwise it covers 25 * 2 = 50 m.
    _direction = offset.Magnitude() < 0.00001f ? engine::Vector3::zero : offset.Normalized();
    Invoke("Deactivate", kLifetime, [this] { Deactivate(); });
}

void DebugBullet::Deactivate() {
    _inShoot = false;
    transform().SetParent(_parent.get());
    transform().SetLocalPosition(engine::Vector3::zero);
    gameObject().SetActive(false);
}

void DebugBullet::Update() {
    if (_inShoot)
        transform().Translate(_direction * (kSpeed * engine::Time::deltaTime()), engine::Space::World);
}

} // namespace Bots
