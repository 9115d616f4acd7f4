/*
 * Brings up two managers one after the other in the same world, both with the same initializer
 * template and resources scene name, and checks that the template's component exists once and that
 * the scene is loaded.
 */
#include "content/GameSceneManager.h"
#include "character/inventory/ItemsUnlocker.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;

TEST(GameSceneManagerTest, ApplicationSingletonsAreMadeOnlyOnce) {
    TestWorld world;
    static const Template& initializer = Template::Register(
        "BootTestAppInitializer", [](GameObject& root) { root.AddComponent<Korvane::ItemsUnlocker>(); });
    SceneRegistry::Register("BootTestResources", [] {});
    auto enter = [&] {
        GameObject& object = world.Create("manager");
        // Inactive while its two fields are filled, so the manager starts with them set when
        // SetActive(true) switches it on.
        object.SetActive(false);
        auto& manager = object.AddComponent<Korvane::GameSceneManager>();
        manager._resourcesSceneName = "BootTestResources";
        manager._appInitializers = &initializer;
        object.SetActive(true);
    };
    enter();
    enter();
    world.Frames(1);
    std::vector<Korvane::ItemsUnlocker*> unlockers;
    world.world().FindObjectsOfType(unlockers);
    EXPECT_EQ(unlockers.size(), 1u);
    EXPECT_NE(world.world().GetSceneByName("BootTestResources"), nullptr);
}
