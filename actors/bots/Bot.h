#pragma once

#include "engine/async/Behaviour.h"
#include "foundation/Korvane.h"

namespace Korvane::Bots {

// What explosions, traps and the building tool see of a bot. Each operation is empty
// here; the bot's brain gives them their meaning.
class Bot : public Behaviour {
public:
    // The build-mode preview turns the brain off.
    virtual void Deactivate() {}
    // Every bot caught in a blast is knocked over through this.
    virtual void StartRagdoll() {}
    virtual void SetToPreview() {}
    virtual void KillRagdoll() {}
};

} // namespace Korvane::Bots
