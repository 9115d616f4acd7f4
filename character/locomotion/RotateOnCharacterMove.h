#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector.h"

// Spins its object with the speed of the character it sits under. It was made for the
// characters of an older demo set, which this game does not have: under the player it finds
// no such character and stays still.
class RotateOnCharacterMove : public engine::Component {
public:
    // Degrees per frame at unit move speed.
    engine::Vector3 _rotationSpeed = engine::Vector3::zero;
    // The accumulated local Euler angles.
    engine::Vector3 _eulerAngles = engine::Vector3::zero;

    // One frame's turn for a character moving at `moveSpeed`.
    void Rotate(float moveSpeed);

    void Awake() override;

private:
    engine::Ref<engine::Transform> _t;
};
