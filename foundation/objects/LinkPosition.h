#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"

// Follows a pose captured on demand: each frame it covers 0.8 of the remaining way to
// the captured position and takes the captured rotation.
class LinkPosition final : public engine::Component {
public:
    static constexpr float kFraction = 0.8f;

    engine::Ref<engine::Transform> _target;

    void ManualUpdate() {
        engine::Transform* target = _target.get();
        if (!target) return;
        _targetPos = target->position();
        _targetRot = target->rotation();
    }

    void Awake() override {
        _targetPos = transform().position();
        _targetRot = transform().rotation();
    }

    void Update() override {
        engine::Transform& t = transform();
        t.SetPosition(engine::Vector3::Lerp(t.position(), _targetPos, kFraction));
        t.SetRotation(_targetRot);
    }

private:
    engine::Vector3 _targetPos;
    engine::Quaternion _targetRot;
};
