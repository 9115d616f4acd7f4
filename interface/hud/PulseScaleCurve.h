#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Color.h"

namespace engine {
class Image;
}

// A scale pulse along a curve, three curve units a second on real time; while no pulse runs
// the scale rests at one.
class PulseScaleCurve : public engine::Behaviour {
public:
    engine::AnimationCurve _pulseCurve;
    bool _alwaysPulse = false;
    float _timeScale = 1;

    // Starts a pulse unless one runs.
    void DoPulse() { _isPulsed = true; }
    void StopPulse() {
        _isPulsed = false;
        _curveX = 0;
    }
    float GetCurveX() const { return _pulseCurve.Evaluate(_curveX); }
    bool isPulsing() const { return _isPulsed || _alwaysPulse; }

    void Update() override;

private:
    float _curveX = 0;
    bool _isPulsed = false;
};

// A white flash that follows a pulse: transparent at the curve's 0, opaque at 1.
class WhitePulseImage : public engine::Behaviour {
public:
    engine::Ref<PulseScaleCurve> _pulse;
    engine::Color _white{1, 1, 1, 1};

    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::Image> _image;
    engine::Color _alpha{1, 1, 1, 0};
};
