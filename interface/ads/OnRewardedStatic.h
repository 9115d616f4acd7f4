#pragma once

#include "engine/core/Event.h"
#include "engine/core/Static.h"

#include <string>

// The reward hub: who earned or granted a reward tells the rest of the game here.
class OnRewardedStatic {
public:
    // The identifier of the item a rewarded offer granted.
    static inline engine::Static<engine::Event<const std::string&>> OnGet;
    // A rewarded advertisement's reward was earned (the ad-break pacer starts its count over).
    static inline engine::Static<engine::Event<>> OnRewarded;
    // A rewarded advertisement went on screen.
    static inline engine::Static<engine::Event<>> OnRewardShow;
};
