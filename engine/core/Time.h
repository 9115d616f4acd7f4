#pragma once

#include "engine/core/TimeSpan.h"

namespace engine {

namespace detail {
struct TimeState {
    double time = 0;
    double fixedTime = 0;
    double unscaledTime = 0;
    double realtime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    int frameCount = 0;
    bool inFixed = false;
};
} // namespace detail

// The clock as game code reads it. The current world writes it as the frame runs.
class Time {
public:
    // Scaled game time; inside the fixed-step phase, the time of that step.
    static float time() { return static_cast<float>(s.inFixed ? s.fixedTime : s.time); }
    static double timeAsDouble() { return s.inFixed ? s.fixedTime : s.time; }
    // Scaled; the fixed step inside the fixed-step phase; 0 while the time scale is 0.
    static float deltaTime() { return s.inFixed ? s.fixedDeltaTime : s.deltaTime; }
    static float unscaledDeltaTime() { return s.unscaledDeltaTime; }
    static float unscaledTime() { return static_cast<float>(s.unscaledTime); }
    static float fixedDeltaTime() { return s.fixedDeltaTime; }
    static float fixedTime() { return static_cast<float>(s.fixedTime); }
    static float timeScale() { return s.timeScale; }
    static void SetTimeScale(float value) { s.timeScale = value < 0 ? 0 : value; }
    static int frameCount() { return s.frameCount; }
    // Real seconds since the world started (the frames' unscaled times summed).
    static float realtimeSinceStartup() { return static_cast<float>(s.realtime); }
    static double realtimeAsDouble() { return s.realtime; }
    static bool inFixedTimeStep() { return s.inFixed; }
    // The world's UTC clock.
    static DateTime UtcNow();

private:
    friend class World;
    using State = detail::TimeState;
    static inline State s;
};

} // namespace engine
