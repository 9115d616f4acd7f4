/*
 * One coroutine, Waiting, does the pacing, and every restart of the count goes through ResetTimer,
 * which replaces that coroutine. Init polls to begin the first count, while reward events and
 * ForceShow start it over. The number of breaks survives a restart, since it is kept in the object
 * and not in the coroutine.
 */
#include "interface/ads/EnableAdsByTimer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "interface/ads/AdsInit.h"
#include "interface/ads/OnRewardedStatic.h"

using namespace engine;

namespace Korvane {

namespace {
const Seconds kOneSecond{1};
const Seconds kPollInterstitial{10};
constexpr float kInitInterval = 2;
} // namespace

void EnableAdsByTimer::Awake() {
    _instance.KeepLast(*this);
}

void EnableAdsByTimer::OnEnable() {
    auto reset = [this] { ResetTimer(); };
    _onRewarded = Subscription(OnRewardedStatic::OnRewarded.get(), OnRewardedStatic::OnRewarded->Add(reset));
    _onRewardShow =
        Subscription(OnRewardedStatic::OnRewardShow.get(), OnRewardedStatic::OnRewardShow->Add(reset));
}

void EnableAdsByTimer::OnDisable() {
    _onRewarded.Reset();
    _onRewardShow.Reset();
}

void EnableAdsByTimer::Start() {
    if (Network::AdsInit::IsAdsEnabled) Init();
}

void EnableAdsByTimer::Init() {
    // Without this the first count would wait for the first reward or manual respawn; a
    // player should meet an ad break in a normal session.
    if (!_firstCountStarted && Network::AdsInit::IsInited) {
        _firstCountStarted = true;
        ResetTimer();
    }
    // The poll goes on after the first count has begun; _firstCountStarted keeps later rounds from
    // restarting it.
    Invoke("Init", kInitInterval, [this] { Init(); });
}

void EnableAdsByTimer::ForceShow() {
    if (!Network::AdsInit::IsAdsEnabled) return;
    ++_adViewsCounter;
    if (_adBreakObject) _adBreakObject->SetActive(true);
    ResetTimer();
}

void EnableAdsByTimer::ResetTimer() {
    // Set here too, so that a count begun by a reward is not started over by the next Init poll.
    _firstCountStarted = true;
    // Stopping first leaves a single Waiting; two would both lower CurrentTimer.
    StopAllRoutines();
    StartRoutine(Waiting());
    Log::Info("Coffee reset");
}

Routine EnableAdsByTimer::Waiting() {
    for (;;) {
        // The counter at 0 to 4 picks _delay, from 5 on _delay2; forced breaks count as well.
        CurrentTimer = _adViewsCounter < 5 ? _delay : _delay2;
        while (CurrentTimer >= 1) {
            co_await kOneSecond;
            --CurrentTimer;
        }
        if (!Network::AdsInit::IsAdsEnabled) {
            gameObject().SetActive(false);
            co_return;
        }
        // CurrentTimer stays at 0 during this wait, and a loaded ad may go unnoticed for up to 10
        // s.
        while (!Network::AdsInit::IsInterstitialReady)
            co_await kPollInterstitial;
        ++_adViewsCounter;
        if (_adBreakObject) _adBreakObject->SetActive(true);
    }
}

} // namespace Korvane
