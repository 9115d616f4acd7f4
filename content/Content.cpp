#include "content/Content.h"

#include "character/ItemsUnlocker.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Services.h"
#include "foundation/AnalyticsSender.h"
#include "foundation/Boot.h"
#include "foundation/DataUpdater.h"

namespace content {

using namespace engine;

namespace {

// The application singletons, made once per run by the game scene manager.
void BuildAppInitializer(GameObject& root) {
    root.AddComponent<Korvane::ItemsUnlocker>();
}

// The sheets of one configured document ("parameters", "localization").
std::vector<Korvane::Sheet> SheetsOf(const engine::SheetDocument* document) {
    std::vector<Korvane::Sheet> sheets;
    if (document) {
        for (const auto& sheet : document->sheets)
            sheets.push_back({sheet.name, sheet.id});
    }
    return sheets;
}

// The boot scene: the persistent analytics object, which loads the game scene, and
// the two sheet updaters, which survive that load.
void BuildBootScene() {
    GameObject& analytics = GameObject::Create("AnalyticsSender");
    analytics.AddComponent<Korvane::Network::AnalyticsSender>()._gameSceneName = kGameScene;

    const engine::PlatformConfig& config = engine::Services::Current().config();
    const engine::SheetDocument* parameters = config.Document("parameters");
    auto sheets = SheetsOf(parameters);
    GameObject& updater = GameObject::Create("DataUpdater");
    auto& data = updater.AddComponent<DataUpdater>();
    data.TableId = parameters ? parameters->document : "";
    data.ParametersSheet = sheets.size() > 0 ? sheets[0] : Korvane::Sheet{"Parameters", 1};
    data.OffersSheet = sheets.size() > 1 ? sheets[1] : Korvane::Sheet{"Offers", 2};

    const engine::SheetDocument* localization = config.Document("localization");
    GameObject& sync = GameObject::Create("LocalizationSync");
    auto& runtime = sync.AddComponent<Korvane::LocalizationSyncRuntime>();
    runtime.TableId = localization ? localization->document : "";
    runtime.Sheets = SheetsOf(localization);
}

void BuildGameScene() {
    GameObject& manager = GameObject::Create("GameSceneManager");
    auto& sceneManager = manager.AddComponent<Korvane::GameSceneManager>();
    sceneManager._resourcesSceneName = kResourcesScene;
    sceneManager._appInitializers = Template::Find(kAppInitializer);
    GameObject& startup = GameObject::Create("Startup");
    startup.AddComponent<FirstPlayChecker>();
    startup.AddComponent<DisableSleep>();
}

void BuildResourcesScene() {}

} // namespace

void RegisterAll() {
    Template::Register(kAppInitializer, BuildAppInitializer);
    SceneRegistry::Register(kBootScene, BuildBootScene);
    SceneRegistry::Register(kGameScene, BuildGameScene);
    SceneRegistry::Register(kResourcesScene, BuildResourcesScene);
}

} // namespace content
