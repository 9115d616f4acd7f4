#pragma once

#include "engine/async/Behaviour.h"
#include "foundation/Korvane.h"

namespace Korvane::Bots {

// A volume that knocks over every bot whose bone enters it.
class BotKnockTrigger : public Behaviour {
public:
    void OnTriggerEnter(Collider& other) override;
};

} // namespace Korvane::Bots
