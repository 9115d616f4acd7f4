/*
 * Checks the item database and its registry, from JSON text to the availability of an item: bad
 * records, lookups, unlocks, selection events, duplicate ids and persistence over a restart. Tests
 * turn text into a stored database with Database, and those about the registry pass it to
 * MakeRegistry before they ask InventoryController's static functions. Each test makes its own
 * TestWorld, whose log shows the errors that bad data should leave.
 */
#include "character/InventoryController.h"
#include "character/ItemsUnlocker.h"
#include "engine/platform/SqliteSettingsStore.h"
#include "tests/support/TestWorld.h"

#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace engine;
using namespace Korvane;
using engine::testing::TestWorld;

namespace {

// Six entries of which four load: the two weapons, the skin and the prop. The last two are bad on
// purpose, one with an unknown kind and one without an id. Tests pick records by index, such as
// the rifle at 1 and the skin at 2, so keep the order.
const char* kWeapons = R"({"name": "Weapons", "items": [
  {"kind": "weapon", "id": "grabHand", "defaultAvailable": true, "canBuild": true},
  {"kind": "weapon", "id": "rifle", "akimbo": true},
  {"kind": "skin", "id": "default", "defaultAvailable": true, "skinIcon": "face"},
  {"kind": "prop", "id": "crate"},
  {"kind": "rocket", "id": "odd"},
  {"kind": "bot", "displayName": "no id"}
]})";

// Resources takes over the database, and the reference returned is to that stored object. The text
// has to parse, because FromJson gives null for broken text.
InventoryDB& Database(const char* json, const char* name) {
    auto db = InventoryDB::FromJson(json, name);
    return static_cast<InventoryDB&>(Resources::Add(std::move(db), name));
}

// The object stays inactive until the collections are filled, because the registry builds its
// index when it wakes. Databases are indexed in the order given here.
InventoryController& MakeRegistry(TestWorld& world, std::vector<InventoryDB*> databases) {
    GameObject& object = world.Create("registry");
    object.SetActive(false);
    auto& registry = object.AddComponent<InventoryController>();
    for (InventoryDB* db : databases)
        registry._collections.emplace_back(db);
    object.SetActive(true);
    return registry;
}

} // namespace

TEST(InventoryTest, ReadsRecordsOfEveryKindAndSkipsBadEntries) {
    TestWorld world;
    InventoryDB& db = Database(kWeapons, "Weapons");
    ASSERT_EQ(db.Items.size(), 4u);
    auto* rifle = dynamic_cast<WeaponData*>(db.Items[1].get());
    ASSERT_NE(rifle, nullptr);
    EXPECT_TRUE(rifle->IsAkimbo);
    EXPECT_NE(dynamic_cast<SkinData*>(db.Items[2].get()), nullptr);
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "unknown kind 'rocket'"));
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "no \"id\""));

    // Text that is not JSON gives null instead of an empty database, and the error names the
    // source passed as second argument.
    EXPECT_EQ(InventoryDB::FromJson("not json", "broken"), nullptr);
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "'broken'"));
}

TEST(InventoryTest, RegistryQueriesAndAvailability) {
    TestWorld world;
    MakeRegistry(world, {&Database(kWeapons, "Weapons")});
    EXPECT_NE(InventoryController::GetItemDataS("rifle"), nullptr);
    EXPECT_EQ(InventoryController::GetItemDataS("missing"), nullptr);
    EXPECT_TRUE(InventoryController::IsItemAvailableS("grabHand"));
    EXPECT_FALSE(InventoryController::IsItemAvailableS("rifle"));
    EXPECT_FALSE(InventoryController::IsItemAvailableS("missing"));

    // A default record stays available whatever is written.
    AbstractItemData* hand = InventoryController::GetItemDataS("grabHand");
    hand->SetIsAvailable(false);
    EXPECT_TRUE(hand->IsAvailable());

    // The registry's event comes before the record becomes available.
    bool availableInsideEvent = true;
    // The flag starts as true, so the check below also fails if the event is never raised.
    InventoryController::OnItemUnlocked->Add(
        [&](const std::string&) { availableInsideEvent = InventoryController::IsItemAvailableS("rifle"); });
    InventoryController::AddItemS("rifle");
    EXPECT_FALSE(availableInsideEvent);
    EXPECT_TRUE(InventoryController::IsItemAvailableS("rifle"));
}

TEST(InventoryTest, SelectionRaisesOnlyOnChange) {
    TestWorld world;
    InventoryDB& db = Database(kWeapons, "Weapons");
    AbstractItemData& record = *db.Items[0];
    std::vector<bool> raised;
    record.OnChangeSelection.Add([&](bool selected) { raised.push_back(selected); });
    // Four calls, two events: this one meets a record that is not selected, and the second Select
    // one that already is.
    record.Deselect();
    record.Select();
    record.Select();
    record.Deselect();
    EXPECT_EQ(raised, (std::vector<bool>{true, false}));
}

TEST(InventoryTest, DuplicateIdentifierStopsTheIndexWithAnError) {
    TestWorld world;
    InventoryDB& first = Database(R"({"items": [{"kind": "item", "id": "a"}]})", "First");
    InventoryDB& second = Database(
        R"({"items": [{"kind": "item", "id": "b"}, {"kind": "item", "id": "a"}, {"kind": "item", "id": "c"}]})",
        "Second");
    // The index takes `a` from First and `b` from Second, then meets `a` again and stops, so `c`
    // is never reached.
    MakeRegistry(world, {&first, &second});
    EXPECT_NE(InventoryController::GetItemDataS("b"), nullptr);
    EXPECT_EQ(InventoryController::GetItemDataS("c"), nullptr)
        << "records after the duplicate are not indexed";
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "'a' is used twice"));
}

TEST(InventoryTest, AnUnlockSurvivesARestart) {
    // The process id in the name keeps test runs at the same time apart; the folder is cleared
    // first in case an earlier run left one behind.
    auto folder =
        std::filesystem::temp_directory_path() / ("korvane-inventory-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const char* db = R"({"items": [{"kind": "weapon", "id": "rifle"}, {"kind": "weapon", "id": "laser"}]})";
    {
        // The inner scope ends the first world before the second one opens the same settings file.
        TestWorld run;
        run.world().System<SettingsService>().SetStore(SqliteSettingsStore::Open(folder / "settings.db"));
        MakeRegistry(run, {&Database(db, "Weapons")});
        auto& unlocker = run.Create("unlocker").AddComponent<ItemsUnlocker>();
        // Lets the unlocker start before it is used.
        run.Frames(1);
        unlocker.UnlockItemById("rifle");
        EXPECT_TRUE(InventoryController::IsItemAvailableS("rifle")) << "a live unlock is available at once";
    }
    TestWorld restart;
    // The store has to be set before the registry wakes, since that is when saved unlocks are
    // applied. No unlocker exists in this world, so the rifle can only come from the file.
    restart.world().System<SettingsService>().SetStore(SqliteSettingsStore::Open(folder / "settings.db"));
    MakeRegistry(restart, {&Database(db, "Weapons")});
    EXPECT_TRUE(InventoryController::IsItemAvailableS("rifle")) << "available from the registry's wake on";
    EXPECT_FALSE(InventoryController::IsItemAvailableS("laser"));
    std::filesystem::remove_all(folder);
}

TEST(InventoryTest, ADatabaseNameOfTheWrongKindKeepsTheSourceName) {
    TestWorld world;
    for (const char* text :
         {R"({"name": 5, "items": [{"kind": "item", "id": "a"}]})", R"({"name": [], "items": []})"}) {
        auto db = InventoryDB::FromJson(text, "Weapons");
        ASSERT_NE(db, nullptr) << text;
        EXPECT_EQ(db->DBName, "Weapons") << text;
    }
    // One error for each text: a number and an array are both refused as a name, yet the database
    // still loads.
    EXPECT_EQ(world.log().Count(LogLevel::Error), 2);
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "\"name\" is not a text"));
}
