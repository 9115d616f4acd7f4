#include "content/Startup.h"

#include "content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "engine/platform/SqliteSettingsStore.h"
#include "foundation/input/GameControls.h"
#include "foundation/input/InputProvider.h"

#include <exception>
#include <fmt/format.h>

namespace content {

bool BootGame(engine::World& world) {
    using namespace engine;
    world.System<SettingsService>().SetStore(
        SqliteSettingsStore::Open(Paths::PersistentDataPath() / "settings.db"));
    Services::Current().UseGameSetup();
    // Nothing can be played without the controls: a damaged or incomplete action asset ends the
    // run here with one line, before any scene reads it.
    try {
        Korvane::InputProvider::GameControls();
    } catch (const std::exception& error) {
        Log::Error(fmt::format("The controls file '{}' cannot be used: {}",
                               (Paths::ResourcesPath() / Korvane::GameControls::kAssetFile).string(),
                               error.what()));
        return false;
    }
    RegisterAll();
    world.LoadScene(kBootScene);
    return true;
}

} // namespace content
