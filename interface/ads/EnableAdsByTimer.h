#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"

namespace Korvane {

// The ad-break pacer: counts seconds of play down and then opens the ad-break panel once
// an interstitial is ready. An earned reward starts the count over, so a break never
// follows a rewarded ad at once; the manual respawn pulls the next break forward through
// CurrentTimer and ForceShow. The first count starts once the ad service is up. The last
// one to wake wins.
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
    // Looks again every 2 s whether the ad service is up, to start the first count.
    void Init();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    engine::Routine Waiting();

    static inline engine::SingleInstance<EnableAdsByTimer> _instance;
    int _adViewsCounter = 0;
    bool _firstCountStarted = false;
    engine::Subscription _onRewarded;
    engine::Subscription _onRewardShow;
};

} // namespace Korvane
