#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector.h"
#include "engine/tween/Tween.h"

namespace engine {
class Transform;
}

// A spinning part whose speed can be tweened from scene events. It turns in unscaled
// time, so it keeps spinning while the game is paused or frozen.
class AutoRotateWithTween final : public engine::Component {
public:
    engine::Ref<engine::Transform> _rotationTransform;
    // Degrees per second about x, y and z.
    engine::Vector3 RotationSpeed{100, 0, 0};
    // The running reset tween.
    engine::Tween resetTween;

    // Stops a running reset tween, then tweens the speed to (x, y, z).
    void TweenSpeed(float x, float y, float z, float duration);
    void TweenSpeedX(float x) { TweenSpeed(x, 0, 0, 0.3f); }
    void TweenSpeedY(float y) { TweenSpeed(0, y, 0, 0.3f); }
    // Back to the speed it woke with.
    void TweenResetSpeed(float duration);

    const engine::Vector3& defaultSpeed() const { return _defaultSpeed; }

    void Awake() override;
    void Update() override;

private:
    engine::Tween SpeedTween(const engine::Vector3& target, float duration);

    engine::Vector3 _defaultSpeed;
};
