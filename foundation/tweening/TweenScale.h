#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector.h"
#include "engine/tween/Ease.h"

// Grows the object in from a fraction of its authored scale when it wakes.
class TweenScale final : public engine::Component {
public:
    float _duration = 0.5f;
    engine::Ease _ease = engine::Ease::OutQuad;
    float _startScale = 0.1f;
    engine::Vector3 _targetOffset; // not used

    float mainScale() const { return _mainScale; }

    void Awake() override;

private:
    float _mainScale = 1.0f;
};
