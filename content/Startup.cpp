#include "content/Startup.h"

#include "content/Content.h"
#include "engine/core/World.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "engine/platform/SqliteSettingsStore.h"

namespace content {

void BootGame(engine::World& world) {
    using namespace engine;
    world.System<SettingsService>().SetStore(
        SqliteSettingsStore::Open(Paths::PersistentDataPath() / "settings.db"));
    Services::Current().UseGameSetup();
    RegisterAll();
    world.LoadScene(kBootScene);
}

} // namespace content
