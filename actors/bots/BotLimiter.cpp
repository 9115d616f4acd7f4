/*
 * Keeps a shared count and an age-ordered list of bots. Registering marks and counts a bot even
 * without a limiter, while the list and the cap need one; removal undoes the same mark, so
 * repeated calls change nothing.
 */
#include "actors/bots/BotLimiter.h"

#include "actors/bots/BotBehaviour.h"

#include <algorithm>

namespace Korvane::Bots {

void BotLimiter::Awake() {
    _instance = Ref<BotLimiter>(this);
    MaxBotsCount = _maxBotsCount;
}

const std::vector<Ref<BotBehaviour>>& BotLimiter::Bots() {
    static const std::vector<Ref<BotBehaviour>> none;
    BotLimiter* limiter = _instance.get().get();
    return limiter ? limiter->_bots : none;
}

void BotLimiter::RegisterBotS(BotBehaviour& bot) {
    if (bot.IsCounted()) return;
    bot.MarkCounted(true);
    ++CurrentBotsCount.get();
    BotLimiter* limiter = _instance.get().get();
    if (!limiter) return;
    auto& bots = limiter->_bots;
    // Bots destroyed without a removal of their own are no longer in play.
    std::erase_if(bots, [](const Ref<BotBehaviour>& entry) { return !entry; });
    if (static_cast<int>(bots.size()) >= MaxBotsCount.get() && !bots.empty()) {
        // Expired references were erased just above, so the front entry is a live bot. With a cap
        // of 10, the eleventh bot pushes out the first and the list stays at 10, while the count
        // reads 11 until the first is removed.
        BotBehaviour* oldest = bots.front().get();
        bots.erase(bots.begin());
        oldest->DestroyBotImmediately();
    }
    bots.emplace_back(&bot);
}

void BotLimiter::RemoveBotS(BotBehaviour& bot) {
    if (!bot.IsCounted()) return;
    bot.MarkCounted(false);
    --CurrentBotsCount.get();
    if (BotLimiter* limiter = _instance.get().get()) {
        auto& bots = limiter->_bots;
        std::erase_if(bots, [](const Ref<BotBehaviour>& entry) { return !entry; });
        auto found = std::find_if(bots.begin(), bots.end(),
                                  [&bot](const Ref<BotBehaviour>& entry) { return entry.get() == &bot; });
        if (found != bots.end()) bots.erase(found);
    }
}

} // namespace Korvane::Bots
