/*
 * Connects the ad service to the game through one instance that outlives scene loads. Three
 * seconds after Start it subscribes to the service and initialises it, and the service's events
 * then keep the ready flags current. A rewarded ad uses a single shared slot: ShowRewardedS fills
 * it with a callback, the earned event pays it out, and a countdown begins.
 */
#include "interface/ads/AdsInit.h"

#include "engine/async/Task.h"
#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Services.h"
#include "interface/ads/OnRewardedStatic.h"

#include <fmt/format.h>

using namespace engine;

namespace Korvane::Network {

namespace {
const Seconds kInitWait{3};
const SecondsRealtime kOneRealSecond{1};
const TimeSpan kOneSecond = TimeSpan::FromSeconds(1);

// A static entry point reached before the bootstrap exists says so once per run, not at
// every call.
Static<bool> warnedNoInstance{false};

AdsInit* InstanceOrWarn(const char* entry) {
    AdsInit* ads = AdsInit::Instance();
    if (!ads && !warnedNoInstance) {
        warnedNoInstance = true;
        Log::Warning(fmt::format("AdsInit: {} called with no advertising bootstrap in the scene", entry));
    }
    return ads;
}
} // namespace

void AdsInit::Awake() {
    if (!_instance.KeepFirst(*this)) {
        Object::Destroy(gameObject());
        return;
    }
    World::Current().DontDestroyOnLoad(gameObject());
}

void AdsInit::Start() {
    // A duplicate that still reaches Start must not initialise the service again.
    if (Instance() != this) return;
    StartRoutine(WaitThenInit());
}

void AdsInit::OnDestroy() {
    // The pending reward's callback may point into the scene that goes with us.
    if (Instance() == this) _onRewardedGet = PendingReward{};
}

Routine AdsInit::WaitThenInit() {
    co_await kInitWait;
    InitAds();
}

void AdsInit::InitAds() {
    ListenToService();
    Services::Current().InitializeAds();
}

void AdsInit::ListenToService() {
    // Keeps a repeated InitAds from adding the handlers twice, which would pay a reward twice.
    if (_listening) return;
    _listening = true;
    // Bound to this object: the service may be replaced, and these go with us.
    AdService& service = Services::Current().ads();
    service.OnInitialized.Add(this, [] { IsInited = true; });
    service.OnReadyChanged.Add(this, [](AdKind kind, bool ready) {
        if (kind == AdKind::Rewarded)
            IsRewardedReady = ready;
        else
            IsInterstitialReady = ready;
    });
    service.OnLoaded.Add(this, [](AdKind kind) {
        if (kind == AdKind::Rewarded) OnRewardedLoaded->Invoke();
    });
    service.OnEarned.Add(this, [this] { HandleUserEarnedReward(); });
    // Read once after subscribing, since the service may have become ready before and would not
    // announce it again.
    IsInited = service.IsInitialized();
    IsInterstitialReady = service.IsInterstitialReady();
    IsRewardedReady = service.IsRewardedReady();
}

void AdsInit::ShowInterstitialS() {
    if (!IsAdsEnabled || !InstanceOrWarn("ShowInterstitialS")) return;
    Services::Current().ads().ShowInterstitial();
}

void AdsInit::ShowRewardedS(const Object* owner, std::function<void()> earnReward) {
    if (!IsRewardedReady) return;
    AdsInit* ads = InstanceOrWarn("ShowRewardedS");
    if (!ads) return;
    PendingReward pending;
    // Tells a call without an owner, which is always paid, from one whose owner has since died,
    // which is not.
    pending.owned = owner != nullptr;
    if (owner) pending.owner = owner->handle();
    pending.grant = std::move(earnReward);
    _onRewardedGet = std::move(pending);
    ads->ShowRewarded();
}

void AdsInit::ShowRewarded() {
    if (!IsAdsEnabled) return; // the callback stays stored
    if (!IsRewardedAvailable()) {
        ClearRewardHandler(); // dropped without a word while the delay runs
        return;
    }
    Services::Current().ads().ShowRewarded();
}

void AdsInit::HandleUserEarnedReward() {
    OnRewardedStatic::OnRewarded->Invoke();
    // The slot is emptied before the callback runs, so the same reward cannot be paid again from
    // inside it.
    PendingReward pending = std::move(_onRewardedGet.get());
    _onRewardedGet = PendingReward{};
    // An offer that went away meanwhile gets nothing, and nothing calls into it.
    const bool ownerAlive = !pending.owned || (pending.owner && pending.owner->object);
    if (pending.grant && ownerAlive) pending.grant();
    ClearRewardHandler();
    // A reward earned during a countdown restarts it, so two never run at once.
    if (_rewardDelayRoutine) StopRoutine(_rewardDelayRoutine);
    _rewardDelayRoutine = StartRoutine(RewardDelay());
}

void AdsInit::ClearRewardHandler() {
    _onRewardedGet = PendingReward{};
}

Routine AdsInit::RewardDelay() {
    _timer = TimeSpan::FromSeconds(GlobalRewardDelay);
    // Counts in real seconds, so a paused game does not hold it up. A delay of 3 reports 2, 1 and
    // 0.
    while (_timer.get() > TimeSpan::Zero) {
        co_await kOneRealSecond;
        _timer = _timer.get() - kOneSecond;
        _onTimerUpdated.Invoke(_timer.get());
    }
    // Reports the end even when the delay is zero and the loop never ran.
    _onTimerUpdated.Invoke(_timer.get());
    _rewardDelayRoutine = RoutineHandle{};
}

void AdsInit::WaitInterDelay() {
    // The lambda captures nothing and takes the delay as a parameter: the lambda object is gone
    // after this statement, while parameters live on in the coroutine.
    [](int milliseconds) -> Task<> {
        _interDelay = true;
        co_await Delay(milliseconds, DelayType::Scaled);
        _interDelay = false;
    }(_minDelay)
                                .Forget();
}

} // namespace Korvane::Network
