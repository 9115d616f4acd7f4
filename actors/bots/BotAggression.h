#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Transform.h"
#include "foundation/Korvane.h"

namespace Korvane::Bots {

// The target holder of a bot that fights back instead of fleeing. The brain only sets
// the target; the fighting itself belongs to the combat code that fills this in.
class BotAggression : public Behaviour {
public:
    Ref<Transform> Target;
};

} // namespace Korvane::Bots
