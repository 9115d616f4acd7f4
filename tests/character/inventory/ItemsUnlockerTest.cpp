/*
 * Tests the stored list of unlocked items, kept under the settings key "uit" as identifiers that
 * each end in a semicolon. An unlock tells the listeners and appends to that text, and on starting
 * the unlocker replays what was stored through the same event. The tests therefore watch both the
 * text and the identifiers heard, and listeners that are to hear the replay are added before the
 * first frame.
 */
#include "character/inventory/ItemsUnlocker.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace engine;
using namespace Korvane;
using engine::testing::TestWorld;

namespace {
ItemsUnlocker& StartUnlocker(TestWorld& world) {
    auto& unlocker = world.Create("unlocker").AddComponent<ItemsUnlocker>();
    world.Frames(1); // the replay runs when it starts
    return unlocker;
}
} // namespace

TEST(ItemsUnlockerTest, ReplaysStoredIdentifiersAndAppendsToTheTextAsRead) {
    TestWorld world;
    // The empty piece between the two semicolons is skipped when reading but kept in the text,
    // since an unlock only appends: "a;;b;" becomes "a;;b;c;".
    Prefs::SetString("uit", "a;;b;");
    std::vector<std::string> heard;
    ItemsUnlocker::OnItemUnlocked->Add([&](const std::string& id) { heard.push_back(id); });
    auto& unlocker = StartUnlocker(world);
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ItemsUnlocker::UnlockedItems(), (std::vector<std::string>{"a", "b"}));

    unlocker.UnlockItemById("c");
    EXPECT_EQ(Prefs::GetString("uit"), "a;;b;c;");
    unlocker.UnlockItemById("c");
    EXPECT_EQ(Prefs::GetString("uit"), "a;;b;c;c;") << "an identifier unlocked twice stands twice";
    EXPECT_TRUE(ItemsUnlocker::CheckItemUnlockedS("c"));
    EXPECT_FALSE(ItemsUnlocker::CheckItemUnlockedS("C"));
}

TEST(ItemsUnlockerTest, NoStoredTextStartsEmptyAndTheFirstWins) {
    TestWorld world;
    auto& first = StartUnlocker(world);
    EXPECT_TRUE(ItemsUnlocker::UnlockedItems().empty());
    auto& second = world.Create("second").AddComponent<ItemsUnlocker>();
    Ref<GameObject> secondObject(second.gameObject());
    // The second unlocker removes itself within this frame, and Instance() still gives the first.
    world.Frames(1);
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(ItemsUnlocker::Instance(), &first);
    ItemsUnlocker::UnlockItemByIdS("jetLegs");
    EXPECT_EQ(Prefs::GetString("uit"), "jetLegs;");
}

TEST(ItemsUnlockerTest, AFailingListenerIsLoggedAndTheUnlockIsStillStored) {
    TestWorld world;
    auto& unlocker = StartUnlocker(world);
    ItemsUnlocker::OnItemUnlocked->Add(
        [](const std::string&) { throw std::runtime_error("listener broke"); });
    // The exception must not escape from here or keep the identifier from being stored.
    unlocker.UnlockItemById("rifle");
    EXPECT_EQ(Prefs::GetString("uit"), "rifle;");
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "listener broke"));
}

TEST(ItemsUnlockerTest, AnUnlockBeforeTheStartAddsToTheStoredList) {
    TestWorld world;
    Prefs::SetString("uit", "a;b;");
    std::vector<std::string> heard;
    ItemsUnlocker::OnItemUnlocked->Add([&](const std::string& id) { heard.push_back(id); });
    world.Create("unlocker").AddComponent<ItemsUnlocker>();
    // Listeners hear "c" at once. The later start replays only "a" and "b", giving the order c, a,
    // b, while the list follows the stored text: a, b, c.
    ItemsUnlocker::UnlockItemByIdS("c"); // awake, not yet started
    EXPECT_EQ(Prefs::GetString("uit"), "a;b;c;");
    world.Frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"c", "a", "b"})) << "each unlock is told once";
    EXPECT_EQ(ItemsUnlocker::UnlockedItems(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ItemsUnlockerTest, IdentifiersThatCannotBeStoredAreRefused) {
    // A semicolon inside an identifier would split it in two on the next read, and an empty one
    // would be skipped. Each is tried in a new world, so settings and log hold nothing from the
    // one before.
    for (std::string_view id :
         {std::string_view(""), std::string_view("rifle;laser"), std::string_view(";")}) {
        TestWorld world;
        auto& unlocker = StartUnlocker(world);
        int heard = 0;
        ItemsUnlocker::OnItemUnlocked->Add([&](const std::string&) { ++heard; });
        unlocker.UnlockItemById(id);
        // Refusal comes before anything is written or told: the key isn't even created.
        EXPECT_FALSE(Prefs::HasKey("uit")) << id;
        EXPECT_EQ(heard, 0) << id;
        EXPECT_TRUE(ItemsUnlocker::UnlockedItems().empty()) << id;
        EXPECT_TRUE(world.log().Contains(LogLevel::Error, "Refused to unlock the item")) << id;
    }
}
