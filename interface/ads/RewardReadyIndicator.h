#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"

class RewardTimerAbstract;

namespace Korvane {

// Shows one of three parts of a rewarded offer: the take while an ad is ready and no
// countdown runs, the "unavailable" sign while no ad is loaded, the timer while the
// global reward delay or the offer's own countdown runs. Before the ad service is up it
// changes nothing.
class RewardReadyIndicator : public engine::Behaviour {
public:
    engine::Ref<RewardTimerAbstract> rt;
    // The offer's own countdown (a component implementing IPublicTimer), optional.
    engine::Ref<engine::Component> LocalTimer;
    engine::Ref<engine::GameObject> _mainTake;
    engine::Ref<engine::GameObject> _unavailableIndicator;
    engine::Ref<engine::GameObject> _timerIndicator;

    void CheckReady();

    void OnEnable() override;
    void OnDisable() override;

private:
    void Show(engine::GameObject* shown);
    void SubscribeToLoads();

    bool _isSubscribed = false;
    engine::Subscription _onLoaded;
    engine::Subscription _onTimerEnds;
};

} // namespace Korvane
