#pragma once

#include "foundation/input/GameControls.h"

namespace Korvane {

// Owner of the one shared GameControls through which the character, the weapons, the
// ultimate, the titans, the turret and the building tool read their actions.
class InputProvider {
public:
    InputProvider() = delete;

    // The shared instance: the first call makes it and enables it, every later call
    // returns the same object. It is dropped when the world shuts down, so each run
    // (and each test) starts with a fresh one. Throws engine::InputAssetError when the
    // asset is missing or incomplete.
    static Korvane::GameControls& GameControls();
    // Whether the shared instance exists yet.
    static bool HasGameControls();
};

} // namespace Korvane
