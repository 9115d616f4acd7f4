#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/TimeSpan.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/LayerMask.h"
#include "foundation/Korvane.h"
#include "foundation/objects/Signals.h"
#include "interface/ads/IPublicTimer.h"

namespace Korvane {

// Activates when a solid collider on one of its layers enters.
class TriggerActivatableSimple : public Behaviour, public IActivatable {
public:
    LayerMask _triggerMask;

    Event<>& OnActivate() override { return _onActivate; }
    void Activate() override {}

    void OnTriggerEnter(Collider& other) override;

private:
    Event<> _onActivate;
};

} // namespace Korvane

// Activates a whole number of seconds after a solid collider on one of its layers entered,
// counting down once a second and publishing the time left. A frozen world holds the count
// (each frozen second is one more tick); entries while it counts are ignored.
class TriggerActivatableDelayed : public engine::Behaviour,
                                  public Korvane::IActivatable,
                                  public IPublicTimer {
public:
    engine::LayerMask _triggerMask;
    float _delay = 0;
    engine::Ref<engine::FeedbackPlayer> _onStartTimer;
    bool _isCounting = false;

    engine::Event<>& OnActivate() override { return _onActivate; }
    void Activate() override {}
    engine::TimeSpan Timer() const override { return _timer; }
    engine::Event<engine::TimeSpan>& OnTimerUpdated() override { return _onTimerUpdated; }

    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Routine Countdown();

    engine::TimeSpan _timer;
    engine::Event<> _onActivate;
    engine::Event<engine::TimeSpan> _onTimerUpdated;
};
