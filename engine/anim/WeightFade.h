#pragma once

#include "engine/core/Mathf.h"

#include <cmath>

namespace engine {

// A weight in 0..1 moving toward its target at a steady speed: how a state and a layer fade
// in and out.
struct WeightFade {
    float weight = 0;
    float target = 0;
    float speed = 0;

    WeightFade() = default;
    explicit WeightFade(float start) : weight(start), target(start) {}

    bool fading() const { return speed > 0 && weight != target; }
    // Sets the weight at once (cancels a running fade).
    void Set(float value) {
        weight = Mathf::Clamp01(value);
        target = weight;
        speed = 0;
    }
    // Fades the weight to `to` in `duration` seconds (0: at once).
    void Start(float to, float duration) {
        to = Mathf::Clamp01(to);
        if (duration <= 0) {
            Set(to);
            return;
        }
        target = to;
        speed = std::fabs(to - weight) / duration;
        if (speed == 0) weight = to;
    }
    // Moves the weight on by `deltaTime`; true when this step reached the target.
    bool Step(float deltaTime) {
        if (speed <= 0 || weight == target) return false;
        weight = Mathf::MoveTowards(weight, target, speed * std::fabs(deltaTime));
        if (weight != target) return false;
        speed = 0;
        return true;
    }
};

} // namespace engine
