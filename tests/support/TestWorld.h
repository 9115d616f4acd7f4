#pragma once

#include "engine/async/Behaviour.h"
#include "engine/async/Signal.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Static.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "tests/support/InputInjector.h"

#include <memory>

namespace engine::testing {

// A world for tests: a clock stepped by hand, a seeded random source, an in-memory
// settings store, a fixed UTC clock and a capture of every log line.
class TestWorld {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit TestWorld(uint32_t seed = 12345);
    ~TestWorld();

    World& world() { return *_world; }
    SettingsStore& settings() { return Prefs::Store(); }
    LogCapture& log() { return _log; }

    // Steps `count` frames of `frameTime` seconds each.
    void Frames(int count = 1, float frameTime = kFrame);
    // Steps frames of `frameTime` until `seconds` of unscaled time passed.
    void Seconds(float seconds, float frameTime = kFrame);
    // Steps exactly `count` physics steps, one frame per step.
    void FixedSteps(int count);

    GameObject& Create(std::string_view name = "GameObject", Transform* parent = nullptr) {
        return GameObject::Create(name, parent);
    }

    // Device state for the input system (a keyboard, a mouse, a gamepad and a touch
    // screen), made on first use: Press("<Keyboard>/space"), Move(...), touches.
    InputInjector& input();

private:
    LogCapture _log;
    std::unique_ptr<World> _world;
    std::unique_ptr<InputInjector> _input;
};

} // namespace engine::testing
