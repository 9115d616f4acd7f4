#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Vector.h"

namespace engine {
class Transform;
}

namespace Bots {

// A visible test shot: flies at 25 m/s toward where its target stood, then returns
// under its parent after 2 s.
class DebugBullet final : public engine::Behaviour {
public:
    static constexpr float kSpeed = 25.0f;
    static constexpr float kLifetime = 2.0f;

    // Re-activates the object; while flying, nothing else changes.
    void Shoot(engine::Transform& target);
    void Deactivate();
    bool inShoot() const { return _inShoot; }
    const engine::Vector3& direction() const { return _direction; }

    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::Transform> _parent;
    engine::Vector3 _direction;
    bool _inShoot = false;
};

} // namespace Bots
