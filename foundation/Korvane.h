#pragma once

// The game's own namespaces see the engine's names without qualification.
namespace engine {}
namespace Korvane {
using namespace engine;
}
