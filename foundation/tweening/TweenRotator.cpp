#include "foundation/tweening/TweenRotator.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

void TweenRotator::Play() {
    engine::Transform* t = _t ? _t.get() : &transform();
    engine::Ref<engine::Transform> target = t;
    engine::Ref<TweenRotator> self = this;
    // The tween keeps its start on the rotator, so it is bound to the rotator and dies with
    // it; the turned transform is held weakly and may go first. The start is read when the
    // delay is over, so the turn is added to the rotation the transform has by then.
    engine::Tweens::To<float>(
        [self, target] {
            if (self && target) self->_start = target->localRotation();
            return 0.0f;
        },
        [self, target](float p) {
            if (self && target)
                target->SetLocalRotation(self->_start * engine::Quaternion::Euler(self->_angle * p));
        },
        1.0f, _duration)
        .SetEase(_ease)
        .SetDelay(_delay)
        .SetTarget(*this);
}
