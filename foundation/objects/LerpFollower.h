#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"

// Chases a target: each frame it covers a fixed fraction of the remaining way (not
// scaled by the frame time). The AI-aimed hitscan gun sets the target.
class LerpFollower final : public engine::Component {
public:
    static constexpr float kFraction = 0.2f;

    engine::Ref<engine::Transform> Target;

    void Update() override {
        engine::Transform* target = Target.get();
        if (!target) return;
        engine::Transform& t = transform();
        t.SetPosition(engine::Vector3::Lerp(t.position(), target->position(), kFraction));
    }
};
