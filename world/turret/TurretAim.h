#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

// The crosshair: two halves that close in from 70 to 30 units while the guns fire.
class TurretAim : public engine::Component {
public:
    static constexpr float kFocusSpeed = 2;

    engine::Ref<engine::Transform> _left;
    engine::Ref<engine::Transform> _right;
    bool _isAimed = false;
    float _focus = 0;

    void Focus() { _isAimed = true; }
    void Unfocus() { _isAimed = false; }
    void Update() override;
};
