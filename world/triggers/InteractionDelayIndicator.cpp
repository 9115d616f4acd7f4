/*
 * Two events of the delayed trigger drive the display: the start, which brings the seconds to
 * wait, and the exit. ShowInteraction switches the objects and starts Display, which fills the
 * image frame by frame. Both a finished and a broken countdown end in ShowIdle, which switches the
 * objects back.
 */
#include "world/triggers/InteractionDelayIndicator.h"

#include "engine/core/Time.h"

namespace Korvane {

namespace {
void SetAllActive(const std::vector<Ref<GameObject>>& objects, bool active) {
    for (const Ref<GameObject>& object : objects)
        if (object) object->SetActive(active);
}
} // namespace

void InteractionDelayIndicator::OnEnable() {
    TriggerInteractionDelayed* trigger = _delayedTrigger.get();
    if (!trigger) return;
    _onStart =
        Subscription(trigger->OnInteractionStart,
                     trigger->OnInteractionStart.Add(this, [this](float s) { ShowInteraction(s); }), trigger);
    _onExit = Subscription(trigger->OnTriggerExited,
                           trigger->OnTriggerExited.Add(this, [this] { BreakInteraction(); }), trigger);
}

void InteractionDelayIndicator::OnDisable() {
    _onStart.Reset();
    _onExit.Reset();
}

void InteractionDelayIndicator::SetFill(float value) {
    if (_fillImage) _fillImage->SetFillAmount(value);
}

void InteractionDelayIndicator::ShowIdle() {
    SetAllActive(_enableOnInteraction, false);
    SetAllActive(_disableOnInteraction, true);
}

void InteractionDelayIndicator::ShowInteraction(float seconds) {
    SetAllActive(_enableOnInteraction, true);
    SetAllActive(_disableOnInteraction, false);
    SetFill(0);
    // A second start would otherwise leave two Display routines advancing the same _timer.
    if (_routine) StopRoutine(_routine);
    _routine = StartRoutine(Display(seconds));
}

void InteractionDelayIndicator::BreakInteraction() {
    if (_routine) StopRoutine(_routine);
    SetFill(0);
    ShowIdle();
}

Routine InteractionDelayIndicator::Display(float seconds) {
    _timer = 0;
    if (_fillImage) _fillImage->gameObject().SetActive(true);
    // With 0 seconds the loop is skipped, so the division below never sees a zero.
    while (seconds > _timer) {
        co_await NextFrame{};
        _timer += Time::deltaTime();
        // At 0.5 s of 2 the fill is 0.25; the last step may go slightly past 1.
        SetFill(_timer / seconds);
    }
    co_await NextFrame{};
    ShowIdle();
}

} // namespace Korvane
