#include "interface/ads/EnableAdsByTimer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "interface/ads/AdsInit.h"

using namespace engine;

namespace Korvane {

namespace {
const Seconds kOneSecond{1};
const Seconds kPollInterstitial{10};
} // namespace

void EnableAdsByTimer::Awake() {
    _instance.KeepLast(*this);
}

void EnableAdsByTimer::ForceShow() {
    if (!Network::AdsInit::IsAdsEnabled) return;
    ++_adViewsCounter;
    if (_adBreakObject) _adBreakObject->SetActive(true);
    ResetTimer();
}

void EnableAdsByTimer::ResetTimer() {
    StopAllRoutines();
    StartRoutine(Waiting());
    Log::Info("Coffee reset");
}

Routine EnableAdsByTimer::Waiting() {
    for (;;) {
        CurrentTimer = _adViewsCounter < 5 ? _delay : _delay2;
        while (CurrentTimer >= 1) {
            co_await kOneSecond;
            --CurrentTimer;
        }
        if (!Network::AdsInit::IsAdsEnabled) {
            gameObject().SetActive(false);
            co_return;
        }
        while (!Network::AdsInit::IsInterstitialReady)
            co_await kPollInterstitial;
        ++_adViewsCounter;
        if (_adBreakObject) _adBreakObject->SetActive(true);
    }
}

} // namespace Korvane
