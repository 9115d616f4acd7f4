/*
 * Both triggers filter entries through Takes, then raise their event and call their own Activate.
 * The simple one does so inside the physics callback, the delayed one at the end of its Countdown
 * routine.
 */
#include "world/triggers/TriggerActivatable.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "foundation/time/GlobalFreezer.h"
#include "foundation/time/TimersHelper.h"

namespace {
bool Takes(const engine::Collider& other, engine::LayerMask mask) {
    return !other.isTrigger() && mask.Contains(other.gameObject().layer());
}
} // namespace

namespace Korvane {

void TriggerActivatableSimple::OnTriggerEnter(Collider& other) {
    if (!Takes(other, _triggerMask)) return;
    _onActivate.Invoke();
    Activate();
}

} // namespace Korvane

using namespace engine;

void TriggerActivatableDelayed::OnTriggerEnter(Collider& other) {
    if (!Takes(other, _triggerMask) || _isCounting) return;
    StartRoutine(Countdown());
}

Routine TriggerActivatableDelayed::Countdown() {
    if (_onStartTimer) _onStartTimer->Play();
    _isCounting = true;
    _timer = TimeSpan::FromSeconds(_delay);
    _onTimerUpdated.Invoke(_timer);
    // With _delay 2.5 the published times are 2.5, 1.5, 0.5 and -0.5, so it fires after three
    // ticks; with 0 it fires without waiting.
    while (_timer > TimeSpan()) {
        co_await Seconds(1.0);
        if (!GlobalFreezer::IsFreezed()) {
            _timer -= Korvane::TimersHelper::TimeSpan1Sec;
            _onTimerUpdated.Invoke(_timer);
        }
    }
    _onActivate.Invoke();
    Activate();
    // Cleared last, so an entry caused by the listeners above starts no second count.
    _isCounting = false;
}
