#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Color.h"

namespace engine {
class Image;
}

// A window that opens along a scale curve on real time, with its backdrop on while it is open.
class WindowStartScale : public engine::Behaviour {
public:
    engine::AnimationCurve _curve;
    engine::Ref<engine::GameObject> _back;
    engine::Ref<engine::Transform> _transform;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    float _curveX = 0;
};

// An image that fades in from transparent whenever it is enabled.
class TweenOpacityOnEnable : public engine::Behaviour {
public:
    engine::Ref<engine::Image> _image;
    float _duration = 0.5f;

    void TweenTo(float value);

    void Awake() override;
    void OnEnable() override;

private:
    float _targetOpacity = 1;
    engine::Color _baseColor;
};
