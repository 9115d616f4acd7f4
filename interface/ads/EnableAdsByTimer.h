#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"

namespace Korvane {

// The ad-break pacer: counts seconds of play down and then opens the ad-break panel once
// an interstitial is ready. The manual respawn pulls the next break forward through
// CurrentTimer and ForceShow. The last one to wake wins.
class EnableAdsByTimer : public engine::Behaviour {
public:
    // The ad-break panel, switched on to start a break.
    engine::Ref<engine::GameObject> _adBreakObject;
    // Countdown lengths before and after the fifth break of the run.
    int _delay = 0;
    int _delay2 = 0;
    // Seconds left before the next break; 0 until the first countdown starts.
    int CurrentTimer = 0;

    static EnableAdsByTimer* Instance() { return _instance.get(); }

    int adViewsCounter() const { return _adViewsCounter; }

    // With advertisements on: counts one break, opens the panel now and restarts the count.
    void ForceShow();
    // A fresh countdown from the full delay.
    void ResetTimer();

    void Awake() override;

private:
    engine::Routine Waiting();

    static inline engine::SingleInstance<EnableAdsByTimer> _instance;
    int _adViewsCounter = 0;
};

} // namespace Korvane
