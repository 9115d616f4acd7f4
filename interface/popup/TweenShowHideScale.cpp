/*
 * Scales a panel between zero and the scale it was authored with. Awake stores that scale, ScaleIn
 * grows the panel to it from both Show and OnEnable, and Hide shrinks it and then switches off or
 * destroys the holder.
 */
#include "interface/popup/TweenShowHideScale.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"

using namespace engine;

void TweenShowHideScale::Awake() {
    _t = Ref<Transform>(&transform());
    // Must be read before the next line zeroes the scale, or ScaleIn would grow the panel to
    // nothing.
    _defaultScale = transform().localScale();
    transform().SetLocalScale(Vector3::zero);
}

void TweenShowHideScale::Start() {
    if (!_defaultState) {
        if (_holderGO) _holderGO->SetActive(false);
    } else {
        if (_t) _t->SetLocalScale(Vector3::zero);
        Show();
    }
}

void TweenShowHideScale::ScaleIn() {
    Transform* t = _t.get();
    if (!t) return;
    // Ends a tween still running, such as an unfinished hide, so that two tweens do not drive one
    // scale.
    Tweens::Kill(*t);
    t->SetLocalScale(Vector3::zero);
    Tweens::Scale(*t, _defaultScale, _duration).SetEase(_showEase).SetUpdate(true);
    _onActivate.Invoke();
}

void TweenShowHideScale::Show() {
    if (_holderGO) _holderGO->SetActive(true);
    ScaleIn();
}

void TweenShowHideScale::OnEnable() {
    ScaleIn();
}

void TweenShowHideScale::OnDisable() {
    _onDeactivate.Invoke();
}

void TweenShowHideScale::Hide() {
    Transform* t = _t.get();
    if (!t) return;
    Tweens::Kill(*t);
    // The completion callback captures these copies instead of this, so it needs no member of the
    // panel, and the choice to destroy is fixed when Hide is called.
    Ref<GameObject> holder = _holderGO;
    const bool destroy = _destroyHolderOnHide;
    Tweens::Scale(*t, Vector3::zero, _duration)
        .SetEase(_hideEase)
        .SetUpdate(true)
        .OnComplete([holder, destroy] {
            if (!holder) return;
            if (destroy)
                Object::Destroy(*holder);
            else
                holder->SetActive(false);
        });
}
