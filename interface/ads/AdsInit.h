#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"
#include "engine/core/TimeSpan.h"
#include "interface/ads/IPublicTimer.h"

#include <functional>
#include <memory>
#include <string>

namespace Korvane::Network {

// The application-wide advertising bootstrap. It keeps the run's advertising switches,
// takes the game's requests for advertisements to the advertising service, holds the one
// pending reward and grants it when the service reports it earned, and then runs the
// global reward delay, a countdown during which no further reward is granted. The first
// one to wake wins and outlives scene loads.
//
// Earned-reward order, which listeners rely on: OnRewardedStatic::OnRewarded, then the
// stored callback, then the callback is cleared, then the delay starts over.
class AdsInit : public engine::Behaviour, public IPublicTimer {
public:
    static AdsInit* Instance() { return _instance.get(); }

    // Advertisements are on for this run.
    static inline engine::Static<bool> IsAdsEnabled{true};
    // Kept by the service side: the service is up, and an ad of each kind is loaded.
    static inline engine::Static<bool> IsInited{false};
    static inline engine::Static<bool> IsInterstitialReady{false};
    static inline engine::Static<bool> IsRewardedReady{false};
    // A rewarded advertisement has loaded (the ready indicator listens).
    static inline engine::Static<engine::Event<>> OnRewardedLoaded;
    // Starts of a rewarded and of an interstitial advertisement.
    static inline engine::Static<engine::Event<>> OnRewardStart;
    static inline engine::Static<engine::Event<>> OnInterStart;
    // The minimum gap after an interstitial, in milliseconds, and whether it runs.
    static inline engine::Static<int> _minDelay{40000};
    static inline engine::Static<bool> _interDelay{false};

    // Length of the global reward delay, in seconds.
    int GlobalRewardDelay = 60;

    // No reward delay runs.
    static bool IsRewardedAvailable() { return _timer.get() <= engine::TimeSpan::Zero; }
    // What is left of the global reward delay.
    static engine::TimeSpan RewardDelayLeft() { return _timer.get(); }
    // True while a reward callback waits for the service's earned report.
    static bool HasPendingReward() { return static_cast<bool>(_onRewardedGet.get().grant); }

    // Asks the service for an interstitial when advertisements are on; nothing comes back.
    static void ShowInterstitialS();
    // The rewarded request. With no rewarded ad ready nothing is stored (an earlier request
    // stays as it was); otherwise `earnReward` replaces any earlier one and the ad is asked
    // for. `owner` bounds the callback's life: a reward whose owner is gone is not granted.
    static void ShowRewardedS(const engine::Object* owner, std::function<void()> earnReward);
    static void DemoDisableAds() { IsAdsEnabled = false; }
    // Holds _interDelay up for _minDelay milliseconds of scaled time.
    static void WaitInterDelay();

    void ShowRewarded();
    // The service's report that the player earned the reward of the ad shown.
    void HandleUserEarnedReward();
    void ClearRewardHandler();
    // Hands the start-up initialisation to the advertising service and listens to its
    // reports.
    void InitAds();

    engine::TimeSpan Timer() const override { return _timer.get(); }
    engine::Event<engine::TimeSpan>& OnTimerUpdated() override { return _onTimerUpdated; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    struct PendingReward {
        std::shared_ptr<engine::ObjectHandle> owner;
        bool owned = false;
        std::function<void()> grant;
    };

    engine::Routine RewardDelay();
    engine::Routine WaitThenInit();
    void ListenToService();

    static inline engine::SingleInstance<AdsInit> _instance;
    static inline engine::Static<PendingReward> _onRewardedGet;
    static inline engine::Static<engine::TimeSpan> _timer;

    engine::Event<engine::TimeSpan> _onTimerUpdated;
    engine::RoutineHandle _rewardDelayRoutine;
    std::vector<engine::Subscription> _serviceReports;
    bool _listening = false;
};

} // namespace Korvane::Network
