#pragma once

#include "engine/async/Behaviour.h"

namespace Korvane {

// The manual respawn button: moves the player to a random spawn point and may pull the
// next ad break forward.
class Suicide : public engine::Behaviour {
public:
    void Run();
};

} // namespace Korvane
