/*
 * CheckReady picks the part to show from the current state of AdsInit, and it runs on enabling,
 * when the label's countdown ends and when a rewarded ad loads. Nothing here polls, so a change
 * shows only after one of these calls.
 */
#include "interface/ads/RewardReadyIndicator.h"

#include "engine/core/GameObject.h"
#include "interface/ads/AdsInit.h"
#include "interface/ads/IPublicTimer.h"
#include "interface/ads/RewardTimer.h"

using namespace engine;

namespace Korvane {

void RewardReadyIndicator::OnEnable() {
    if (RewardTimerAbstract* label = rt.get())
        _onTimerEnds =
            Subscription(label->OnTimerEnds, label->OnTimerEnds.Add(this, [this] { CheckReady(); }), label);
    CheckReady();
}

void RewardReadyIndicator::OnDisable() {
    _onTimerEnds.Reset();
    _onLoaded.Reset();
    // Cleared together with the subscription, or the guard in SubscribeToLoads would keep the next
    // enabling from hearing loads.
    _isSubscribed = false;
}

void RewardReadyIndicator::CheckReady() {
    using Network::AdsInit;
    // An offer on screen before the ad service is up changes nothing yet, but it must hear the
    // first load, or it would never become takeable.
    if (!AdsInit::IsInited || !AdsInit::IsRewardedReady) SubscribeToLoads();
    if (!AdsInit::IsInited) return;
    if (!AdsInit::IsRewardedReady) {
        Show(_unavailableIndicator.get());
        return;
    }
    if (AdsInit::IsRewardedAvailable()) {
        // With the global delay over, the offer's own countdown decides: 1.0 s left still shows
        // the timer, while 0.9 s truncates to 0 and shows the take.
        auto* local = dynamic_cast<IPublicTimer*>(LocalTimer.get());
        Show(local && WholeSeconds(local->Timer()) >= 1 ? _timerIndicator.get() : _mainTake.get());
    } else {
        Show(_timerIndicator.get());
    }
}

void RewardReadyIndicator::SubscribeToLoads() {
    using Network::AdsInit;
    if (_isSubscribed) return;
    _isSubscribed = true;
    _onLoaded = Subscription(AdsInit::OnRewardedLoaded.get(),
                             AdsInit::OnRewardedLoaded->Add(this, [this] { CheckReady(); }));
}

void RewardReadyIndicator::Show(GameObject* shown) {
    // One pass turns the chosen part on and the others off; a null choice turns off every part
    // that is set.
    for (GameObject* part : {_mainTake.get(), _unavailableIndicator.get(), _timerIndicator.get()})
        if (part) part->SetActive(part == shown);
}

} // namespace Korvane
