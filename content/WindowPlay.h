#pragma once

namespace engine {
class World;
struct WindowOptions;
} // namespace engine

namespace content {

// Connects a window run to the game: while the pointer serves the interface the mouse's
// look and fire bindings (the "KM" group) rest; while the quit prompt is open the game
// is paused (a time-scale request of 0) and its input is blocked.
void ConnectWindowPlay(engine::World& world, engine::WindowOptions& options);

} // namespace content
