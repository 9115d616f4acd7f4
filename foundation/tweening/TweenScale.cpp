#include "foundation/tweening/TweenScale.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

void TweenScale::Awake() {
    engine::Transform& t = transform();
    // The authored scale is taken as uniform: its x stands for all three axes.
    _mainScale = t.localScale().x;
    float start = _startScale * _mainScale;
    t.SetLocalScale(engine::Vector3(start, start, start));
    engine::Tweens::Scale(t, _mainScale, _duration).SetEase(_ease);
}
