#pragma once

namespace engine {
class GameObject;
}

namespace content {

// The HUD over the game: the player's health bar and hit points, armor, the jet legs' energy.
void BuildHud(engine::GameObject& playerRig);

} // namespace content
