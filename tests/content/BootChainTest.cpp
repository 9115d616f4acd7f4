/*
 * Loads the boot scene into a test world, lets the start-up chain run for a few frames and checks
 * the state it leaves behind: scenes, singletons, data values, language and log. The content is
 * registered before the load, and all the checks read the result of that single boot.
 */
#include "character/inventory/ItemsUnlocker.h"
#include "content/Content.h"
#include "engine/platform/Services.h"
#include "foundation/boot/FirstPlayChecker.h"
#include "foundation/data/AnalyticsSender.h"
#include "foundation/data/DataUpdater.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;

TEST(BootChainTest, BootsIntoTheGameSceneWithItsResourcesAndSingletons) {
    TestWorld world;
    content::RegisterAll();
    world.world().LoadScene(content::kBootScene);
    // The test itself loads just the boot scene, so the chain has to reach the game scene within
    // these four frames.
    world.Frames(4);
    EXPECT_EQ(world.world().GetActiveScene()->name(), content::kGameScene);
    EXPECT_NE(world.world().GetSceneByName(content::kResourcesScene), nullptr);
    EXPECT_NE(Korvane::ItemsUnlocker::Instance(), nullptr);
    EXPECT_NE(Korvane::Network::AnalyticsSender::Instance(), nullptr) << "the boot object outlives the load";
    EXPECT_TRUE(FirstPlayChecker::IsFirstPlay());
    EXPECT_TRUE(DataUpdater::Synced()) << "offline: the bundled sheets serve";
    EXPECT_GT(DataUpdater::GetValue("botCap"), 0.0f);
    EXPECT_EQ(engine::Services::Current().localization().Language(), "English");
    EXPECT_EQ(world.log().Count(LogLevel::Error), 0);
}
