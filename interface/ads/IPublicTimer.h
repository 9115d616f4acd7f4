#pragma once

#include "engine/core/Event.h"
#include "engine/core/TimeSpan.h"

// A countdown that publishes its remaining time: the reward delay of the ads, a delayed
// activation volume. Listeners add their handler to OnTimerUpdated and remove it again.
class IPublicTimer {
public:
    virtual ~IPublicTimer() = default;
    virtual engine::TimeSpan Timer() const = 0;
    virtual engine::Event<engine::TimeSpan>& OnTimerUpdated() = 0;
};
