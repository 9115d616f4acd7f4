/*
 * Advances a curve position each frame to scale the object, while the flash reads the same curve
 * to blend its colour.
 */
#include "interface/hud/PulseScaleCurve.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

using namespace engine;

void PulseScaleCurve::Update() {
    if (!_alwaysPulse && !_isPulsed) {
        transform().SetLocalScale(Vector3::one);
        return;
    }
    _curveX += Time::unscaledDeltaTime() * 3 * _timeScale;
    // A curve value of 1 gives a scale of 1.3, and 0 gives the resting size.
    transform().SetLocalScale(Vector3::one * (1 + _pulseCurve.Evaluate(_curveX) * 0.3f));
    // At a _timeScale of 1 this comes after a third of a second; with _alwaysPulse the next frame
    // starts over.
    if (_curveX >= 1) {
        _curveX = 0;
        _isPulsed = false;
    }
}

void WhitePulseImage::Awake() {
    _image = Ref<Image>(gameObject().GetComponent<Image>());
}

void WhitePulseImage::Update() {
    if (!_pulse || !_image) return;
    const float x = Mathf::Clamp01(_pulse->GetCurveX());
    _image->color = _alpha + (_white - _alpha) * x;
}
