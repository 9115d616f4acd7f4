#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Vector.h"

namespace engine {
class Rigidbody;
} // namespace engine

// Bodies turned by the level: one held at an angular velocity given in its parent's axes,
// one turned to a fixed angle every few seconds.

class RotateRigidbody : public engine::Behaviour {
public:
    engine::Ref<engine::Rigidbody> _rb;
    // Radians per second, in the parent's axes (the world's without a parent).
    engine::Vector3 _angularVelocity;

    void FixedUpdate() override;
};

class ImpulseRotateRigidbody : public engine::Behaviour {
public:
    float _delaySec = 1;
    engine::Ref<engine::Rigidbody> _body;
    engine::Ref<engine::Transform> _t;
    engine::Vector3 _targetAngle;

    void Start() override;

private:
    engine::Routine Turning();
};
