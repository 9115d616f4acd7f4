/*
 * Plays an opening effect each time an object is enabled: one behaviour steps a transform's scale
 * along a curve in Update, the other resets an image to zero alpha and leaves the fade to a tween.
 * Both reset their start state in OnEnable, so the effect replays on every enabling.
 */
#include "interface/hud/WindowStartScale.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"

using namespace engine;

void WindowStartScale::OnEnable() {
    _curveX = 0;
    if (_transform) _transform->SetLocalScale(Vector3::zero);
    if (_back) _back->SetActive(true);
}

void WindowStartScale::Update() {
    if (_curveX >= 1) return;
    // Unscaled time lets the window open even at time scale 0. At 3 per second the curve takes a
    // third of a second, and the last step may land a little past 1.
    _curveX += Time::unscaledDeltaTime() * 3;
    if (_transform) _transform->SetLocalScale(Vector3::one * _curve.Evaluate(_curveX));
}

void WindowStartScale::OnDisable() {
    if (_back) _back->SetActive(false);
}

void TweenOpacityOnEnable::Awake() {
    if (!_image) _image = Ref<Image>(gameObject().GetComponent<Image>());
    if (Image* image = _image.get()) {
        // Read before OnEnable first clears the alpha, or the fade would have 0 as its target.
        _targetOpacity = image->color.a;
        _baseColor = image->color;
        _baseColor.a = 0;
    }
}

void TweenOpacityOnEnable::OnEnable() {
    if (Image* image = _image.get()) image->color = _baseColor;
    TweenTo(_targetOpacity);
}

void TweenOpacityOnEnable::TweenTo(float value) {
    Image* image = _image.get();
    if (!image) return;
    Ref<Image> target(image);
    Tweens::To<float>([target] { return target ? target->color.a : 0.0f; },
                      [target](float alpha) {
                          if (target) target->color.a = alpha;
                      },
                      value, _duration)
        .SetTarget(*image);
}
