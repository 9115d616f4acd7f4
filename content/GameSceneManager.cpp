/*
 * Loads the shared resources scene beside the game scene, then makes the application singletons
 * unless they exist.
 */
#include "content/GameSceneManager.h"

#include "character/inventory/ItemsUnlocker.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <fmt/format.h>

using namespace engine;

namespace Korvane {

void GameSceneManager::Awake() {
    // Comes before the early return, so later entries load it too.
    World::Current().LoadScene(_resourcesSceneName, LoadSceneMode::Additive);
    if (ItemsUnlocker::Instance()) return;
    if (!_appInitializers) {
        Log::Error(fmt::format("GameSceneManager on '{}' has no application-initializer template", name()));
        return;
    }
    World::Current().Instantiate(*_appInitializers);
}

} // namespace Korvane
