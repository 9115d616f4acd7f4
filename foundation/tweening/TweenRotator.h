#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"
#include "engine/tween/Ease.h"

namespace engine {
class Transform;
}

// Turns a transform by a set of angles about its own axes (scene events).
class TweenRotator final : public engine::Component {
public:
    engine::Ref<engine::Transform> _t;
    engine::Vector3 _angle; // degrees
    float _duration = 1;
    float _delay = 0;
    engine::Ease _ease = engine::Ease::OutQuad;

    void Play();

private:
    engine::Quaternion _start;
};
