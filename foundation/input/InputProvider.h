#pragma once

#include "foundation/input/GameControls.h"

#include <cstdint>

namespace Korvane {

// A hold on the shared GameControls past a call. It reads null once that instance is gone
// (the world shut down) or another one replaced it, where a plain pointer would dangle.
class GameControlsRef {
public:
    GameControlsRef() = default;
    // The shared instance, made on first use (see InputProvider::GameControls).
    static GameControlsRef Current();

    Korvane::GameControls* get() const;
    explicit operator bool() const { return get() != nullptr; }

private:
    explicit GameControlsRef(uint64_t generation) : _generation(generation) {}
    uint64_t _generation = 0;
};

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
