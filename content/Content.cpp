#include "content/Content.h"

#include "character/ItemsUnlocker.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "foundation/AnalyticsSender.h"
#include "foundation/Boot.h"

namespace content {

using namespace engine;

namespace {

// The application singletons, made once per run by the game scene manager.
void BuildAppInitializer(GameObject& root) {
    root.AddComponent<Korvane::ItemsUnlocker>();
}

// The boot scene: the persistent analytics object, which loads the game scene.
void BuildBootScene() {
    GameObject& analytics = GameObject::Create("AnalyticsSender");
    analytics.AddComponent<Korvane::Network::AnalyticsSender>()._gameSceneName = kGameScene;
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
