#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Static.h"
#include "foundation/Korvane.h"

#include <vector>

namespace Korvane::Bots {

class BotBehaviour;

// Caps the live bots: a bot arriving at the cap sends the oldest away 500 ms later.
// CurrentBotsCount is the list plus the removals still pending; a bot counts at most once
// per life, so the count never goes below zero nor counts one bot twice.
class BotLimiter : public Behaviour {
public:
    static constexpr int kDefaultMaxBots = 10;

    int _maxBotsCount = kDefaultMaxBots;
    std::vector<Ref<BotBehaviour>> _bots;

    static inline Static<Ref<BotLimiter>> _instance;
    static inline Static<int> MaxBotsCount{kDefaultMaxBots};
    static inline Static<int> CurrentBotsCount{0};

    static void RegisterBotS(BotBehaviour& bot);
    static void RemoveBotS(BotBehaviour& bot);
    // The registered bots, oldest first (empty without a limiter).
    static const std::vector<Ref<BotBehaviour>>& Bots();

    void Awake() override;
};

} // namespace Korvane::Bots
