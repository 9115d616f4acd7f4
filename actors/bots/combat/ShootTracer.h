#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/pool/IPoolable.h"

namespace engine {
class TrailRenderer;
}

// A bullet's pooled trail: it flies from where it was spawned to its target in a
// twentieth of a second, runs on 3 m past it and goes back to the pool.
class ShootTracer : public engine::Behaviour, public engine::IPoolable {
public:
    static constexpr float kSpeedFactor = 20;
    static constexpr float kOvershoot = 3;

    engine::Vector3 _direction;
    engine::Vector3 _target;
    engine::Ref<engine::TrailRenderer> _lineRenderer;
    float _pathLength = 0;
    engine::Ref<engine::GameObject> _go;
    engine::Ref<engine::Transform> _t;

    void Init(const engine::Vector3& target);
    engine::Routine DisableAcync();

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnSpawn() override;
};
