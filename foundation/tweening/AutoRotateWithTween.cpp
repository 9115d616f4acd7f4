/*
 * Rotates a transform about its own axes by RotationSpeed per second of unscaled time, so the time
 * scale does not affect the turning. Tweens change the pace by writing RotationSpeed, and the
 * reset tween heads for the value stored in Awake.
 */
#include "foundation/tweening/AutoRotateWithTween.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

void AutoRotateWithTween::Awake() {
    _defaultSpeed = RotationSpeed;
    if (!_rotationTransform) _rotationTransform = &transform();
}

void AutoRotateWithTween::Update() {
    if (engine::Transform* t = _rotationTransform.get())
        t->Rotate(RotationSpeed * engine::Time::unscaledDeltaTime(), engine::Space::Self);
}

engine::Tween AutoRotateWithTween::SpeedTween(const engine::Vector3& target, float duration) {
    return engine::Tweens::To<engine::Vector3>([this] { return RotationSpeed; },
                                               [this](engine::Vector3 v) { RotationSpeed = v; }, target,
                                               duration)
        .SetTarget(*this);
}

void AutoRotateWithTween::TweenSpeed(float x, float y, float z, float duration) {
    // A reset still running would keep writing RotationSpeed and compete with the new tween.
    resetTween.Kill();
    SpeedTween(engine::Vector3(x, y, z), duration);
}

void AutoRotateWithTween::TweenResetSpeed(float duration) {
    resetTween = SpeedTween(_defaultSpeed, duration);
}
