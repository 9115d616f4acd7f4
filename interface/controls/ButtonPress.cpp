/*
 * Animates an on-screen button between its resting and held looks. Awake records the image's
 * sprite and colour as the resting look, and Update polls the button control and moves the image
 * toward the matching state.
 */
#include "interface/controls/ButtonPress.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "interface/controls/Controls.h"

#include <algorithm>

using namespace engine;

void ButtonPress::Awake() {
    if (!_buttonImage) _buttonImage = Ref<Image>(gameObject().GetComponent<Image>());
    if (!_buttonControls) _buttonControls = Ref<ButtonControls>(gameObject().GetComponent<ButtonControls>());
    if (Image* image = _buttonImage.get()) {
        _defaultSprite = image->sprite();
        _defaultColor = image->color;
        _pressedColor = _defaultColor;
        // Computed once, so a later change of _pressedAlpha has no effect.
        _pressedColor.a = _pressedAlpha;
    }
}

void ButtonPress::Update() {
    Image* image = _buttonImage.get();
    if (!image) return;
    // At 60 frames per second t is 0.25; from 1/15 s upward it is capped at 1, which prevents
    // overshoot.
    const float t = std::min(1.0f, Time::deltaTime() * 15);
    const bool held = _buttonControls && _buttonControls->IsHolded();
    if (held && _pressedSprite) image->SetSprite(_pressedSprite);
    if (!held) image->SetSprite(_defaultSprite);
    image->color = Color::LerpUnclamped(image->color, held ? _pressedColor : _defaultColor, t);
    const float target = held ? _pressedScale : 1.0f;
    const float scale = transform().localScale().x;
    const float next = scale + (target - scale) * t;
    transform().SetLocalScale(Vector3(next, next, next));
}
