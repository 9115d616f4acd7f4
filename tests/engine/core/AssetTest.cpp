/*
 * Checks that assets defined once by name and type are built anew for each world. A definition
 * outlives the worlds, while the instance made from it is shared within one world and goes away
 * with it, so a changed value never reaches the next world.
 */
#include "engine/core/Asset.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;

namespace {
struct Speed : Asset {
    float value = 1;
};
struct FastSpeed : Speed {};
struct Label : Asset {};
} // namespace

TEST(AssetTest, DefinedAssetsAreMadePerWorldAndFoundByNameAndType) {
    Resources::Define<Speed>("AssetTestWalk", [](Speed& s) { s.value = 3; });
    Resources::Define<FastSpeed>("AssetTestRun");
    Resources::Define<Label>("AssetTestLabel");
    // Declared outside the block so that it outlives the world and can show that the reference
    // turns empty.
    Ref<Speed> kept;
    {
        TestWorld world;
        Speed* walk = Resources::Load<Speed>("AssetTestWalk");
        ASSERT_NE(walk, nullptr);
        EXPECT_EQ(walk->value, 3);
        walk->value = 9; // shared by every reader in this world
        EXPECT_EQ(Resources::Load<Speed>("AssetTestWalk")->value, 9);
        EXPECT_EQ(Resources::Load<Label>("AssetTestWalk"), nullptr) << "wrong type";

        auto speeds = Resources::LoadAll<Speed>();
        std::vector<std::string> names;
        for (Speed* s : speeds)
            names.push_back(s->name());
        EXPECT_NE(std::find(names.begin(), names.end(), "AssetTestWalk"), names.end());
        // Loading by a base type also finds assets defined as a derived type.
        EXPECT_NE(std::find(names.begin(), names.end(), "AssetTestRun"), names.end());
        EXPECT_EQ(std::find(names.begin(), names.end(), "AssetTestLabel"), names.end());
        kept = walk;
    }
    EXPECT_FALSE(kept) << "assets go with their world";
    TestWorld fresh;
    EXPECT_EQ(Resources::Load<Speed>("AssetTestWalk")->value, 3)
        << "a new world starts from the authored value";
}
