#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Vector.h"
#include "foundation/Korvane.h"

namespace engine {
class Collider;
} // namespace engine

namespace Korvane {

// A blade volume: it hurts the player on every entering collider and knocks a bot's bone
// over, pulling the bone towards the blade; a bot hit closes the blade for a short while.
class TrapSaw : public Behaviour {
public:
    static constexpr float kClosure = 0.2f;
    static constexpr float kUpPush = 5;
    static constexpr float kInwardPush = 5;

    int _damage = 0;
    // Seconds before the saw reacts again.
    float delay = 0;
    // An extra velocity change for knocked bones (the mace writes it every frame).
    Vector3 additionForce;

    void Update() override;
    void OnTriggerEnter(Collider& other) override;
};

} // namespace Korvane
