#include "content/Content.h"

#include "engine/core/Scene.h"

namespace content {

void RegisterAll() {
    // The boot scene stays empty until the start-up chain is authored.
    engine::SceneRegistry::Register(kBootScene, [] {});
}

} // namespace content
