#include "tests/support/TestWorld.h"

#include <cmath>

namespace engine::testing {

TestWorld::TestWorld(uint32_t seed) : _world(std::make_unique<World>()) {
    Log::SetConsoleLevel(LogLevel::Warning);
    Random::InitState(seed);
    // 2026-06-01 12:00:00 UTC: tests never read the machine's clock.
    _world->SetUtcClock([] { return DateTime::FromUnixSeconds(1780315200); });
}

TestWorld::~TestWorld() {
    _input.reset();
    _world.reset();
}

InputInjector& TestWorld::input() {
    if (!_input) _input = std::make_unique<InputInjector>();
    return *_input;
}

void TestWorld::Frames(int count, float frameTime) {
    for (int i = 0; i < count; ++i)
        _world->Frame(frameTime);
}

void TestWorld::Seconds(float seconds, float frameTime) {
    int count = static_cast<int>(std::lround(seconds / frameTime));
    Frames(count, frameTime);
}

void TestWorld::FixedSteps(int count) {
    // The step is owed by scaled time; at a time scale of 1 a 0.02 s frame owes one.
    for (int i = 0; i < count; ++i)
        _world->Frame(Time::fixedDeltaTime() / std::max(Time::timeScale(), 1e-6f));
}

} // namespace engine::testing
