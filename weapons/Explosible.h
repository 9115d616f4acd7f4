#pragma once

#include "engine/async/Behaviour.h"
#include "foundation/Korvane.h"

namespace Korvane {

// The game's explosive. The grab hand shortens its fuse when it throws one; the
// explosion itself belongs to the explosives.
class Explosible : public Behaviour {
public:
    // Fuse in seconds; 0 or less explodes at once.
    float _delay = 0;

    void SetDelay(float delay) { _delay = delay; }
};

} // namespace Korvane
