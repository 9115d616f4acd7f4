/*
 * Takes item records from JSON text to their effect in the game. A database is parsed from text
 * and handed to Resources, a registry indexes one or more databases by identifier and answers
 * availability, and selecting a record runs the action of its kind: props and bots go to the
 * building tool, skins to the player. Most tests build a fresh TestWorld, and a registry gets its
 * databases before it is activated. One test runs two worlds in turn over the same settings file
 * to show that an unlock outlives a restart.
 */
#include "character/inventory/InventoryController.h"
#include "character/inventory/ItemsUnlocker.h"
#include "engine/platform/SqliteSettingsStore.h"
#include "tests/character/PlayerRig.h"
#include "tests/support/TestWorld.h"
#include "world/building/BTS_Controller.h"
#include "world/building/BTS_Object.h"
#include "world/building/BuildingTool.h"

#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace engine;
using namespace Korvane;
using engine::testing::TestWorld;

namespace {

// Six entries, of which four are usable: "odd" has an unknown kind and the last has no identifier.
// The good ones keep their order, so index 0 is grabHand, 1 the rifle, 2 the skin and 3 the crate.
const char* kWeapons = R"({"name": "Weapons", "items": [
  {"kind": "weapon", "id": "grabHand", "defaultAvailable": true, "canBuild": true},
  {"kind": "weapon", "id": "rifle", "akimbo": true},
  {"kind": "skin", "id": "default", "defaultAvailable": true, "skinIcon": "face"},
  {"kind": "prop", "id": "crate"},
  {"kind": "rocket", "id": "odd"},
  {"kind": "bot", "displayName": "no id"}
]})";

// Resources takes over ownership, and the returned reference points to the object it keeps. The
// text must parse, because FromJson returns null when it doesn't.
InventoryDB& Database(const char* json, const char* name) {
    auto db = InventoryDB::FromJson(json, name);
    return static_cast<InventoryDB&>(Resources::Add(std::move(db), name));
}

// The databases are added while the object is inactive, since the registry builds its index on
// waking. They are indexed in the order given, which decides which of two equal identifiers counts
// as the duplicate.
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

    // Text that isn't JSON gives no database at all, whereas a single bad entry is only skipped.
    // The error names the source passed in.
    EXPECT_EQ(InventoryDB::FromJson("not json", "broken"), nullptr);
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "'broken'"));
}

TEST(InventoryTest, RegistryQueriesAndAvailability) {
    TestWorld world;
    MakeRegistry(world, {&Database(kWeapons, "Weapons")});
    EXPECT_NE(InventoryController::GetItemDataS("rifle"), nullptr);
    // An unknown identifier is an ordinary answer, null here and "not available" below, not a
    // failure.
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
    // The record isn't selected yet, so this raises nothing, and neither does the second Select.
    // Four calls leave two events.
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
    // Indexing takes "a" from the first database and "b" from the second, then meets "a" again and
    // stops, so "c" is never reached. What was indexed before the duplicate stays usable.
    MakeRegistry(world, {&first, &second});
    EXPECT_NE(InventoryController::GetItemDataS("b"), nullptr);
    EXPECT_EQ(InventoryController::GetItemDataS("c"), nullptr)
        << "records after the duplicate are not indexed";
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "'a' is used twice"));
}

TEST(InventoryTest, AnUnlockSurvivesARestart) {
    // The process id keeps test runs going on at the same time out of each other's folder, and the
    // removal clears anything an earlier run left there.
    auto folder =
        std::filesystem::temp_directory_path() / ("korvane-inventory-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const char* db = R"({"items": [{"kind": "weapon", "id": "rifle"}, {"kind": "weapon", "id": "laser"}]})";
    {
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
    restart.world().System<SettingsService>().SetStore(SqliteSettingsStore::Open(folder / "settings.db"));
    // This world has no unlocker and runs no frame, so the rifle's availability can only come from
    // what the registry reads from the stored settings on waking. The laser, never unlocked, is
    // the counter-check.
    MakeRegistry(restart, {&Database(db, "Weapons")});
    EXPECT_TRUE(InventoryController::IsItemAvailableS("rifle")) << "available from the registry's wake on";
    EXPECT_FALSE(InventoryController::IsItemAvailableS("laser"));
    std::filesystem::remove_all(folder);
}

TEST(InventoryTest, ADatabaseNameOfTheWrongKindKeepsTheSourceName) {
    TestWorld world;
    for (const char* text :
         {R"({"name": 5, "items": [{"kind": "item", "id": "a"}]})", R"({"name": [], "items": []})"}) {
        // A name that is a number or a list costs only the name: the database is still made and
        // takes the source's name instead. Each of the two texts logs one error.
        auto db = InventoryDB::FromJson(text, "Weapons");
        ASSERT_NE(db, nullptr) << text;
        EXPECT_EQ(db->DBName, "Weapons") << text;
    }
    EXPECT_EQ(world.log().Count(LogLevel::Error), 2);
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "\"name\" is not a text"));
}

namespace {

using Korvane::Building::BTS_Controller;

// Kind 1 makes a template with a BTS_Object, 2 one with a BotAsBuilding, and 0 one with neither.
// The number is captured by value because the builder can run after this call has returned.
const Template& Buildable(const char* name, int kind) {
    return Template::Register(name, [kind](GameObject& root) {
        if (kind == 1) root.AddComponent<Korvane::Building::BTS_Object>();
        if (kind == 2) root.AddComponent<Korvane::Building::BotAsBuilding>();
    });
}

Korvane::Building::BuildingTool& BuildMode(TestWorld& world) {
    return world.Create("BuildMode").AddComponent<Korvane::Building::BuildingTool>();
}

} // namespace

TEST(InventoryTest, PropAndBotRecordsHandOnlyTheirOwnKindOfTemplateToTheBuildingTool) {
    TestWorld world;
    auto& build = BuildMode(world);
    const Template& plain = Buildable("InventoryTest.Plain", 0);
    const Template& crate = Buildable("InventoryTest.Crate", 1);
    const Template& drone = Buildable("InventoryTest.Drone", 2);
    const Template& sentinel = Buildable("InventoryTest.Sentinel", 0);
    // Each row gives the record's type, its template and what the tool should hold afterwards. A
    // prop record passes on both the crate and the drone, a bot record only the drone; an
    // unsuitable or missing template arrives as null.
    const struct {
        bool bot;
        const Template* item;
        const Template* handed;
    } cases[] = {{false, &crate, &crate},   {false, &drone, &drone}, {false, &plain, nullptr},
                 {false, nullptr, nullptr}, {true, &drone, &drone},  {true, &crate, nullptr}};
    for (const auto& k : cases) {
        std::unique_ptr<AbstractItemData> record;
        if (k.bot) {
            record = std::make_unique<BotData>();
        } else {
            record = std::make_unique<Prop>();
        }
        record->ItemTemplate = k.item;
        // Puts a known object in first, so a null afterwards proves that Select handed over null
        // and did not simply leave the tool alone.
        build.SetObject(&sentinel);
        record->Select();
        EXPECT_EQ(build.currentObject(), k.handed)
            << (k.bot ? "bot " : "prop ") << (k.item ? k.item->name() : "none");
    }
}

TEST(InventoryTest, ReselectingASelectedRecordRaisesNoEventButRunsItsAction) {
    TestWorld world;
    auto& build = BuildMode(world);
    const Template& crate = Buildable("InventoryTest.Crate", 1);
    Prop record;
    record.ItemTemplate = &crate;
    int raised = 0;
    record.OnChangeSelection.Add([&](bool) { ++raised; });
    record.Select();
    // Empties the tool between the two selections, so the crate found at the end can only come
    // from the second one.
    build.SetObject(nullptr);
    record.Select();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(record.IsSelected());
    EXPECT_EQ(build.currentObject(), &crate) << "handed over again";
}

TEST(InventoryTest, TheBuildingToolClosesOnExitAndIsSafeToCallWithoutOne) {
    {
        TestWorld world;
        // With no building tool in the world these calls do nothing, and asking for the instance
        // gives null.
        BTS_Controller::ExitS();
        BTS_Controller::SetObjectS(nullptr);
        EXPECT_EQ(BTS_Controller::Instance(), nullptr);
    }
    TestWorld world;
    auto& build = BuildMode(world);
    EXPECT_FALSE(build.enabled()) << "build mode is off until entered";
    build.SetEnabled(true);
    BTS_Controller::ExitS();
    EXPECT_FALSE(build.enabled());
}

TEST(InventoryTest, SelectingASkinRecordDressesThePlayer) {
    Korvane::testing::PlayerRig rig;
    // A few fixed steps give the rig time to put on its first skin, which the test needs for
    // comparison.
    rig.world.FixedSteps(3);
    Skin* before = rig.character->currentSkin();
    ASSERT_NE(before, nullptr);
    const Template& red = Template::Register(
        "InventoryTest.RedSkin", [](GameObject& root) { Korvane::testing::PlayerSkin().Build(root); });
    const Template& plain = Buildable("InventoryTest.Plain", 0);

    // A template without a skin component is treated like no template: the error is logged and the
    // player keeps the skin already worn.
    SkinData notASkin;
    notASkin.ItemTemplate = &plain;
    notASkin.Select();
    EXPECT_EQ(rig.character->currentSkin(), before);
    EXPECT_TRUE(rig.world.log().Contains(LogLevel::Error, "no template")) << "handed none";

    SkinData record;
    record.ItemTemplate = &red;
    record.Select();
    Skin* after = rig.character->currentSkin();
    EXPECT_NE(after, before);
    EXPECT_NE(after, nullptr);
}
