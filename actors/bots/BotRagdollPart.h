#pragma once

#include "health/RagdollPart.h"

namespace Korvane::Bots {

class BotRagdollController;

// A bone of a bot. Anything moving at 1 m/s or faster that touches it knocks the bot over
// and throws the bone away from the striker; the bone takes no damage from its contacts.
class BotRagdollPart : public RagdollPart {
public:
    static constexpr float kKnockSpeed = 1;

    Ref<Bots::BotRagdollController> BotRagdollController;

    void Init(RagdollController& controller) override;
    void OnCollisionEnter(const Collision& collision) override;

    // The push a striker at `speed` gives the bone (velocity change at the centre).
    static float PushForce(float speed);
};

} // namespace Korvane::Bots
