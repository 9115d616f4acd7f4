/*
 * The labels follow the reports of an IPublicTimer and keep no clock of their own. OnEnable reads
 * the time left and either hides the label and raises OnTimerEnds, or subscribes so that
 * UpdateTimer writes each report. OnDisable, which the local variant inherits, drops the
 * subscription.
 */
#include "interface/ads/RewardTimer.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "interface/ads/AdsInit.h"

using namespace engine;

namespace Korvane {

int64_t WholeSeconds(TimeSpan time) {
    // Integer division cuts towards zero: 59.9 s gives 59 and 0.9 s gives 0.
    return time.Ticks() / TimeSpan::TicksPerSecond;
}

void RewardTimer::UpdateTimer(TimeSpan remaining) {
    // Listeners hear of the end before the text is written; a report of 90 s only writes 01:30.
    if (remaining <= TimeSpan::Zero) OnTimerEnds.Invoke();
    if (_timerField) _timerField->SetText(Format(kFormat, remaining.Minutes(), remaining.Seconds()));
}

void RewardTimer::OnEnable() {
    if (WholeSeconds(Network::AdsInit::RewardDelayLeft()) <= 0) {
        gameObject().SetActive(false);
        OnTimerEnds.Invoke();
        return;
    }
    if (auto* ads = Network::AdsInit::Instance()) Subscribe(*ads, *ads);
}

void RewardTimer::OnDisable() {
    Unsubscribe();
}

void RewardTimer::Subscribe(IPublicTimer& timer, const Object& host) {
    if (_isSubscribed) return;
    _isSubscribed = true;
    _subscription =
        Subscription(timer.OnTimerUpdated(),
                     timer.OnTimerUpdated().Add(this, [this](TimeSpan t) { UpdateTimer(t); }), &host);
}

void RewardTimer::Unsubscribe() {
    if (!_isSubscribed) return;
    _isSubscribed = false;
    _subscription.Reset();
}

void RewardTimerWithLocal::OnEnable() {
    auto* local = dynamic_cast<IPublicTimer*>(LocalTimerObj.get());
    Network::AdsInit* ads = Network::AdsInit::Instance();
    const int64_t global = WholeSeconds(Network::AdsInit::RewardDelayLeft());
    const int64_t own = local ? WholeSeconds(local->Timer()) : 0;
    if (global <= 0 && own <= 0) {
        gameObject().SetActive(false);
        OnTimerEnds.Invoke();
        return;
    }
    // With 45 s global and 30 s own the label follows the global delay, with 30 and 30 the offer's
    // own. Without a local timer own is 0, and the early return has left global above it.
    if (own < global) {
        if (ads) Subscribe(*ads, *ads);
    } else if (local) {
        Subscribe(*local, *LocalTimerObj);
    }
}

} // namespace Korvane
