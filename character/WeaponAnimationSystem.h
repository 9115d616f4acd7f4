/*
 * One class-level event hands a bool to its listeners, with no instance needed.
 */
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Static.h"
#include "foundation/Korvane.h"

namespace Korvane {

class WeaponAnimationSystem {
public:
    static inline Static<Event<bool>> OnAimToggled;
};

} // namespace Korvane
