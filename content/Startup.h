#pragma once

namespace engine {
class World;
}

namespace content {

// The start-up every run of the game goes through: the stored settings (settings.db of the
// persistent data folder), the outside services read from config.json, the controls, the
// registered content and the boot scene. The soak starts the same way. False, with one error
// line, when the controls cannot be read: the game cannot be played without them.
bool BootGame(engine::World& world);

} // namespace content
