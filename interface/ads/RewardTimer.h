#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/TimeSpan.h"

namespace engine {
class Text;
}
class IPublicTimer;

// Base of the reward labels: OnTimerEnds is raised when the countdown the label follows
// reaches zero.
class RewardTimerAbstract : public engine::Behaviour {
public:
    engine::Event<> OnTimerEnds;
};

namespace Korvane {

// Shows how long the global reward delay still runs, as mm:ss; hides itself when enabled
// with no whole second of it left.
class RewardTimer : public RewardTimerAbstract {
public:
    static constexpr const char* kFormat = "{0:00}:{1:00}";

    engine::Ref<engine::Text> _timerField;

    void UpdateTimer(engine::TimeSpan remaining);

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Follows `timer`, whose object is `host`, until disabled.
    void Subscribe(IPublicTimer& timer, const engine::Object& host);
    void Unsubscribe();

    bool _isSubscribed = false;

private:
    engine::Subscription _subscription;
};

// The same label for an offer that also has a countdown of its own: it follows whichever
// of the two has more whole seconds left (the offer's own on a tie) and does not switch
// while it follows one.
class RewardTimerWithLocal : public RewardTimer {
public:
    // A component of the scene that implements IPublicTimer.
    engine::Ref<engine::Component> LocalTimerObj;

    void OnEnable() override;
};

// Whole seconds left of a countdown, truncated.
int64_t WholeSeconds(engine::TimeSpan time);

} // namespace Korvane
