#pragma once

#include "engine/core/Event.h"
#include "engine/core/TimeSpan.h"

// A countdown that publishes what is left of it. Listeners add a handler to
// OnTimerUpdated and remove it again the same way; the countdown raises it with each
// new remaining time.
class IPublicTimer {
public:
    virtual ~IPublicTimer() = default;

    // The time left now.
    virtual engine::TimeSpan Timer() const = 0;
    virtual engine::Event<engine::TimeSpan>& OnTimerUpdated() = 0;
};
