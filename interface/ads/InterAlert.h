#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Static.h"

namespace Korvane {

// A one-shot announcement: its panel unfolds along a curve for a few seconds, then it
// asks for an interstitial and removes itself. It outlives scene loads.
class InterAlert : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> _panel;
    // Vertical scale of the panel over curve time (3 units a second).
    engine::AnimationCurve _scaleCurve;
    float _seconds = 5;
    // When set, the alert never asks for an ad.
    bool _isShowed = false;

    static inline engine::Static<bool> allowedAd{true};
    static void AllowAd(bool allowed) { allowedAd = allowed; }

    void ShowInter();

    void Awake() override;
    void Update() override;

private:
    float _curveX = 0;
};

} // namespace Korvane
