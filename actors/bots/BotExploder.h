#pragma once

#include "engine/async/Behaviour.h"
#include "engine/pool/IPoolable.h"
#include "foundation/Korvane.h"

#include <vector>

class BotTreyPart;

namespace Korvane::Bots {

class BotBehaviour;

// Breaks a bot into its debris parts and takes the bot out of play at once.
class BotExploder : public Behaviour, public IPoolable {
public:
    static constexpr float kForce = 5, kRadius = 6, kUpwards = 0.1f;

    std::vector<Ref<BotTreyPart>> _treys;
    Ref<Bots::BotBehaviour> _botBehaviour;

    void Awake() override;
    // Shows every part that is home, pushes it away from `source`, then despawns the bot.
    void Explode(const Vector3& source);
    void OnDespawn() override;
};

} // namespace Korvane::Bots
