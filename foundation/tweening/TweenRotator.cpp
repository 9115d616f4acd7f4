#include "foundation/tweening/TweenRotator.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

void TweenRotator::Play() {
    engine::Transform* t = _t ? _t.get() : &transform();
    engine::Ref<engine::Transform> target = t;
    // The start is read when the delay is over, so the turn is added to the rotation
    // the transform has by then.
    engine::Tweens::To<float>(
        [this, target] {
            if (target) _start = target->localRotation();
            return 0.0f;
        },
        [this, target](float p) {
            if (target) target->SetLocalRotation(_start * engine::Quaternion::Euler(_angle * p));
        },
        1.0f, _duration)
        .SetEase(_ease)
        .SetDelay(_delay)
        .SetTarget(*t);
}
