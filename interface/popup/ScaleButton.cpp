/*
 * Turns a button's click into a shrink, a delayed OnPressed and a growth back to full scale. The
 * 0.15 s delay is half the 0.3 s shrink, so growing back begins midway through it.
 */
#include "interface/popup/ScaleButton.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"

using namespace engine;

void ScaleButton::Awake() {
    _button = Ref<Button>(gameObject().GetComponent<Button>());
    _transform = Ref<Transform>(&transform());
}

void ScaleButton::OnEnable() {
    if (_button) _click = _button->onClick.AddListener(this, [this] { Press(); });
}

void ScaleButton::OnDisable() {
    if (_button) _button->onClick.RemoveListener(_click);
}

void ScaleButton::Press() {
    _isPressed = true;
    if (_transform) Tweens::Scale(*_transform, _minScale, 0.3f);
    Invoke("Unpress", 0.15f, [this] { Unpress(); });
}

void ScaleButton::Unpress() {
    // Raised before the flag is cleared, so listeners still see isPressed() as true.
    OnPressed.Invoke();
    _isPressed = false;
    if (_transform) Tweens::Scale(*_transform, _maxScale, 0.3f);
}
