#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"

// Turns a transform to face a target every frame, world up as up.
class LookAtRotation final : public engine::Component {
public:
    engine::Ref<engine::Transform> _t;
    engine::Ref<engine::Transform> _target;

    void Update() override {
        engine::Transform* t = _t ? _t.get() : &transform();
        engine::Transform* target = _target.get();
        if (target) t->LookAt(target->position(), engine::Vector3::up);
    }
};
