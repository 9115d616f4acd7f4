#pragma once

namespace engine {
class GameObject;
}

namespace content {

// The numbers the player's default leg implant carries. The body is a 60 kg capsule: the
// spring sags it m g / k = 0.1 m under the hover height, and the damper keeps the
// bounce of a landing to one small overshoot.
struct PlayerTuning {
    static constexpr float kMass = 60;
    static constexpr float kSpeed = 5;
    static constexpr float kStrafeSpeed = 4;
    static constexpr float kJumpPower = 6;
    static constexpr float kHoverHeight = 1;
    static constexpr float kHoverSpring = 6000;
    static constexpr float kHoverDamper = 900;
    static constexpr float kTurnSpeedDegPerSec = 540;
    // Where the capsule rests over flat ground, and so how far below it the feet are.
    static constexpr float kRestHeight = kHoverHeight - kMass * 9.81f / kHoverSpring;
    static constexpr float kHealth = 100;
};

// The object names the game scene gives the player's parts.
inline constexpr const char* kPlayerRigName = "PlayerRig";
inline constexpr const char* kCharacterName = "Character";
// The tag of the character's object: the cameras' obstacle checks pass through it.
inline constexpr const char* kPlayerTag = "Player";

// Builds the player into the open scene: the rig with health, ragdoll, input, teleport
// and the character (capsule body, legs, skin holder, aim core), and the cameras that
// follow it. Returns the rig.
engine::GameObject& BuildPlayer();

} // namespace content
