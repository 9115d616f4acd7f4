#pragma once

#include "engine/core/Vector.h"

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace Korvane {
class CharacterController;
}

namespace content {

// Where the time shrine stands: standing on it takes the time ultimate into the slot,
// stepping off empties it until the character's next activation.
struct UltimatesLayout {
    static constexpr engine::Vector3 kTimeShrine{-3, 0, 4};
    static constexpr float kTimeShrineRadius = 1.2f;
    static constexpr float kSawRadius = 4;
    static constexpr float kTimeStopSeconds = 4;
};

// The player's ultimate controller and the green saw, on the rig (so both are awake before
// the character's first activation registers the saw), and the time shrine in the level with
// the time ultimate it hands over.
void AddUltimates(engine::GameObject& rig, Korvane::CharacterController& character);
// The ultimate button on the HUD, shown while the slot holds an ultimate.
void BuildUltimateButton(engine::Transform& hud);

} // namespace content
