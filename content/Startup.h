#pragma once

namespace engine {
class World;
}

namespace content {

// The start-up every run of the game goes through: the stored settings (settings.db of the
// persistent data folder), the outside services read from config.json, the registered
// content and the boot scene. The soak starts the same way.
void BootGame(engine::World& world);

} // namespace content
