#pragma once

#include "actors/bots/Bot.h"
#include "engine/core/Vector.h"

namespace Korvane::Bots {

// The bot's brain. For now only what the area damage calls: breaking the bot apart.
class BotBehaviour : public Bot {
public:
    // Breaks the bot into debris pushed away from `source`.
    virtual void Explode(const Vector3& source) { (void)source; }
};

} // namespace Korvane::Bots
