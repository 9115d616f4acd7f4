/*
 * Tests the item picker, its buttons and the quick weapon bar on top of the player rig. Databases
 * of made-up records are registered as resources, a picker or bar is wired to them while inactive,
 * and then switched on. Choosing an item ends in the weapon slot, where NotingSlot writes down the
 * item id in place of building a weapon. The quick bar is driven from the other side: a creation
 * reported by that slot fills or frames one of its places. Buttons come from a pool, so several
 * tests check what a reused button keeps from its last record.
 */
#include "character/inventory/InventoryDB.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/pool/Pool.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/objects/AudioPlayer.h"
#include "interface/hud/HorizontalGrid.h"
#include "interface/inventory/FastSelectorPanel.h"
#include "interface/inventory/InventoryPanel.h"
#include "interface/inventory/SelectableItemDefault.h"
#include "interface/inventory/Selector.h"
#include "tests/character/PlayerRig.h"
#include "weapons/CharacterWeaponController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace Korvane;
using namespace Korvane::UI;
using namespace Korvane::testing;

namespace {

// Stands in for the player's weapon slot, so that a test can read which weapons were asked for,
// and in what order, with no weapon object made.
class NotingSlot : public CharacterWeaponController {
public:
    std::vector<std::string> made;
    void CreateAndChangeWeapon(WeaponData& data, bool callEvent) override {
        made.push_back(data.ItemId);
        // The event is raised just as the caller asked. The quick bar tests pass true, since the
        // bar learns of a new weapon from it.
        if (callEvent) OnWeaponCreated.Invoke(data);
    }
};

// Builds the smallest button the tests need: an icon image in a 100 x 100 box, which the fitting
// of icons is measured against, and a name field.
void BuildItemButton(GameObject& root) {
    auto& button = root.AddComponent<SelectableItemDefault>();
    GameObject& icon = CreateUIObject("Icon", &root.transform());
    GetRectTransform(icon).SetSizeDelta(Vector2(100, 100));
    button._imageIco = Ref<Image>(&icon.AddComponent<Image>());
    button._nameField = Ref<Text>(&CreateUIObject("Name", &root.transform()).AddComponent<Text>());
}

// Makes `count` records with the ids name0, name1 and so on, and registers the database under
// `name`. The resources take ownership, and the returned reference is to the registered object.
// With `skins` set the records are SkinData, otherwise WeaponData, which decides the casts a test
// may make on them.
InventoryDB& Database(const std::string& name, int count, bool available, bool skins = false) {
    auto db = std::make_unique<InventoryDB>();
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<AbstractItemData> record =
            skins ? std::unique_ptr<AbstractItemData>(std::make_unique<SkinData>())
                  : std::make_unique<WeaponData>();
        record->ItemId = name + std::to_string(i);
        record->DisplayName = "Item " + std::to_string(i);
        record->IsDefaultAvailable = available;
        db->Items.push_back(std::move(record));
    }
    return static_cast<InventoryDB&>(Resources::Add(std::move(db), name));
}

class PickerTest : public ::testing::Test, public PlayerRig {
public:
    // The rig is a base class, so it is complete before this initialiser adds the slot to it. The
    // slot is thus in place before a picker or bar is made.
    NotingSlot* slot = &rig->AddComponent<NotingSlot>();
    const Template& buttonTemplate = Template::Register("PickerTest.Button", BuildItemButton);
    GameObject& pickerObject = CreateUIObject("Picker");
    InventoryPanel* picker = nullptr;
    std::vector<SelectorButtonWithInt*> tabs;

    // Call it once per test, after the databases exist: it adds a new InventoryPanel and three
    // more tabs to the same object.
    void MakePicker(std::vector<std::unique_ptr<InventoryPanel::AbstractInventoryGroup>> groups) {
        // Inactive while it is wired, so that the panel first becomes active with its items
        // parent, tabs and groups already set.
        pickerObject.SetActive(false);
        picker = &pickerObject.AddComponent<InventoryPanel>();
        picker->_itemsPanel = Ref<Transform>(&CreateUIObject("Items", &pickerObject.transform()).transform());
        // Three tabs are one more than the largest group here uses, so a test can see that the
        // surplus tab stays hidden.
        for (int i = 0; i < 3; ++i) {
            GameObject& tab = CreateUIObject("Tab", &pickerObject.transform());
            tab.SetActive(false);
            tabs.push_back(&tab.AddComponent<SelectorButtonWithInt>());
            picker->_subGroupsButtons.emplace_back(tabs.back());
        }
        picker->InventoryGroups = std::move(groups);
        pickerObject.SetActive(true);
    }
};

TEST_F(PickerTest, TabsOfAGroupShowExactlyTheirDatabaseAndTheLastTabIsKept) {
    InventoryDB& many = Database("PickerTest.Many", 10, true);
    InventoryDB& few = Database("PickerTest.Few", 3, true);
    InventoryDB& alone = Database("PickerTest.Alone", 2, true);
    std::vector<std::unique_ptr<InventoryPanel::AbstractInventoryGroup>> groups;
    groups.push_back(std::make_unique<InventoryPanel::InventoryMultyGroup>(
        std::vector<Ref<InventoryDB>>{Ref<InventoryDB>(&many), Ref<InventoryDB>(&few)}, buttonTemplate));
    groups.push_back(
        std::make_unique<InventoryPanel::InventoryGroup>(Ref<InventoryDB>(&alone), buttonTemplate));
    MakePicker(std::move(groups));

    // `few` is the second database of its group, yet the group opens on its first tab, hence the
    // 10 buttons of `many`. A database passed to ShowGroup picks the group, not the tab.
    picker->ShowGroup(few);
    EXPECT_EQ(picker->buttons().size(), 10u) << "the group opens on its first tab";
    EXPECT_TRUE(tabs[1]->gameObject().activeSelf());
    EXPECT_EQ(tabs[1]->Count, 1);
    EXPECT_FALSE(tabs[2]->gameObject().activeSelf());
    picker->ShowSubgroup(1);
    ASSERT_EQ(picker->buttons().size(), 3u);
    EXPECT_EQ(picker->buttons()[0]->itemData()->ItemId, "PickerTest.Few0");

    picker->ShowGroup(alone);
    EXPECT_EQ(picker->buttons().size(), 2u);
    EXPECT_FALSE(tabs[0]->gameObject().activeSelf()) << "the tabs go with their group";
    // ShowSubgroup(1) was the last tab choice in this group, and showing `alone` in between must
    // not reset it. Asking for `many` therefore gives the 3 records of `few`.
    picker->ShowGroup(many);
    EXPECT_EQ(picker->buttons().size(), 3u) << "reopened on the tab shown last";

    // No group holds this database. The panel must end up empty with no active group, and not keep
    // the buttons of the group shown before.
    InventoryDB& unknown = Database("PickerTest.Unknown", 1, true);
    picker->ShowGroup(unknown);
    EXPECT_TRUE(picker->buttons().empty());
    EXPECT_EQ(picker->activeGroup(), nullptr);
}

TEST_F(PickerTest, PressesSelectAvailableRecordsOnlyAndSkinsOnlyWhileIdle) {
    InventoryDB& weapons = Database("PickerTest.Weapons", 2, true);
    InventoryDB& locked = Database("PickerTest.Locked", 1, false);
    InventoryDB& skins = Database("PickerTest.Skins", 1, true, true);
    std::vector<std::unique_ptr<InventoryPanel::AbstractInventoryGroup>> groups;
    for (InventoryDB* db : {&weapons, &locked, &skins})
        groups.push_back(
            std::make_unique<InventoryPanel::InventoryGroup>(Ref<InventoryDB>(db), buttonTemplate));
    MakePicker(std::move(groups));
    world.Seconds(1.5f); // the player lands and stands idle

    picker->ShowGroup(weapons);
    picker->buttons()[1]->Select();
    EXPECT_EQ(slot->made, (std::vector<std::string>{"PickerTest.Weapons1"}));

    picker->ShowGroup(locked);
    SelectableItemDefault* closed = picker->buttons()[0];
    EXPECT_EQ(closed->_imageIco->color, SelectableItemDefault::_closedColor);
    // Select is called directly, so the refusal has to come from the button itself and not from
    // the input that would normally lead to it.
    closed->Select();
    EXPECT_EQ(slot->made.size(), 1u) << "a locked record changes nothing";
    EXPECT_FALSE(closed->itemData()->IsSelected());

    picker->ShowGroup(skins);
    SelectableItemDefault* skin = picker->buttons()[0];
    EXPECT_TRUE(skin->isInteractable()) << "the player stands idle";
    // The same button is asked again without reopening the group: whether it can be pressed
    // follows the player's present state, not the state when it was shown.
    character->SetDisabledState(); // any state but idle
    EXPECT_FALSE(skin->isInteractable());
    skin->Select();
    EXPECT_FALSE(skin->itemData()->IsSelected());
}

TEST_F(PickerTest, ReusedButtonsStandInTheirRecordsOrder) {
    InventoryDB& many = Database("PickerTest.Order", 6, true);
    InventoryDB& few = Database("PickerTest.Reordered", 4, true);
    std::vector<std::unique_ptr<InventoryPanel::AbstractInventoryGroup>> groups;
    groups.push_back(
        std::make_unique<InventoryPanel::InventoryGroup>(Ref<InventoryDB>(&many), buttonTemplate));
    groups.push_back(
        std::make_unique<InventoryPanel::InventoryGroup>(Ref<InventoryDB>(&few), buttonTemplate));
    MakePicker(std::move(groups));
    picker->ShowGroup(many);
    // Going from 6 records to 4 returns buttons to the pool and takes some out again. Their order
    // as children could then be that of the pool, which is what the loop below looks for.
    picker->ShowGroup(few);
    // Layouts place the panel's children in their order: it must be the database's.
    std::vector<std::string> shown;
    Transform& items = *picker->_itemsPanel;
    // Inactive children are skipped, since they show no record now. The ids are gathered in child
    // order, so a wrong order fails as clearly as a wrong set.
    for (int i = 0; i < items.childCount(); ++i)
        if (items.GetChild(i)->gameObject().activeSelf())
            shown.push_back(
                items.GetChild(i)->gameObject().GetComponent<SelectableItemDefault>()->itemData()->ItemId);
    EXPECT_EQ(shown, (std::vector<std::string>{"PickerTest.Reordered0", "PickerTest.Reordered1",
                                               "PickerTest.Reordered2", "PickerTest.Reordered3"}));
}

TEST_F(PickerTest, AReusedButtonForgetsTheIconOfItsLastRecord) {
    auto db = std::make_unique<InventoryDB>();
    for (const char* icon : {"some_icon_that_is_not_there", ""}) {
        auto record = std::make_unique<WeaponData>();
        record->ItemId = icon;
        record->Ico = icon;
        record->IsDefaultAvailable = true;
        db->Items.push_back(std::move(record));
    }
    InventoryDB& both = static_cast<InventoryDB&>(Resources::Add(std::move(db), "PickerTest.Icons"));
    GameObject& button = Pool::Spawn(buttonTemplate);
    auto* item = button.GetComponent<SelectableItemDefault>();
    // Marks the button with a sprite and a name its next record does not supply, then sends it
    // through the pool.
    item->_imageIco->SetSprite(Sprite::Create(std::make_shared<Texture>(4, 4)));
    item->_nameField->SetText("old name");
    Pool::Despawn(button);
    GameObject& again = Pool::Spawn(buttonTemplate);
    // If the pool gave out another copy, the checks below would pass without proving anything. It
    // also keeps `item` pointing at the button now in use.
    ASSERT_EQ(&again, &button);
    // The second record names no icon and its DisplayName was never set, so both the sprite and
    // the old text must be cleared.
    item->SetItemTemplate(*both.Items[1]);
    EXPECT_EQ(item->_imageIco->sprite(), nullptr);
    EXPECT_EQ(item->_nameField->text(), "");
}

TEST_F(PickerTest, ATileShowsItsIconFromTheGamesDataOrItsNameAloneWithOneLogLine) {
    auto db = std::make_unique<InventoryDB>();
    for (const char* icon : {"weapon_pistol", "PickerTest_no_such_icon"}) {
        auto record = std::make_unique<WeaponData>();
        record->ItemId = icon;
        record->DisplayName = icon;
        record->Ico = icon;
        record->IsDefaultAvailable = true;
        db->Items.push_back(std::move(record));
    }
    InventoryDB& icons = static_cast<InventoryDB&>(Resources::Add(std::move(db), "PickerTest.DataIcons"));
    auto* item = Pool::Spawn(buttonTemplate).GetComponent<SelectableItemDefault>();
    item->SetItemTemplate(*icons.Items[0]);
    ASSERT_NE(item->_imageIco->sprite(), nullptr) << "icons/weapon_pistol.png of the game's data";
    EXPECT_TRUE(item->_imageIco->enabled());
    // The scale is 100 / 80 = 1.25 on both axes, so the square icon fills the box.
    EXPECT_EQ(item->_imageIco->rectTransform().sizeDelta(), Vector2(100, 100)) << "80 x 80 fitted to its box";
    // The same missing icon is set twice, so that a warning repeated on each attempt would make
    // the count 2.
    for (int i = 0; i < 2; ++i)
        item->SetItemTemplate(*icons.Items[1]);
    EXPECT_FALSE(item->_imageIco->enabled()) << "no icon file: no blank square over the name";
    EXPECT_EQ(item->_nameField->text(), "PickerTest_no_such_icon");
    EXPECT_EQ(world.log().Count(LogLevel::Warning), 1) << "the missing file is told once";
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "icons/PickerTest_no_such_icon.png"));
    // The missing icon switched the image off. A record with a good icon has to switch it on
    // again, or a reused tile would stay blank.
    item->SetItemTemplate(*icons.Items[0]);
    EXPECT_TRUE(item->_imageIco->enabled());
}

TEST(PickerIconTest, AnIconFitsItsBoxKeepingItsShape) {
    auto wide = Sprite::Create(std::make_shared<Texture>(200, 100), 1.0f);
    // The smaller of the two ratios counts: 100 / 200 = 0.5 against 100 / 100 = 1, giving 200 x
    // 0.5 by 100 x 0.5. A sprite of zero size has no ratio to take, so it gets the box as it is.
    EXPECT_EQ(SelectableItemDefault::FitIcon(*wide, Vector2(100, 100)), Vector2(100, 50));
    auto empty = Sprite::Create(std::make_shared<Texture>(1, 1), Rect(0, 0, 0, 0));
    EXPECT_EQ(SelectableItemDefault::FitIcon(*empty, Vector2(80, 60)), Vector2(80, 60)) << "no size: kept";
}

// Adds a bar of four places and five weapons to the picker fixture, one weapon more than fits, so
// that the fifth has to replace another.
class QuickBarTest : public PickerTest {
public:
    FastSelectorPanel* bar = nullptr;
    HorizontalGrid* grid = nullptr;
    std::vector<FastSelectorItem*> slots;
    InventoryDB& weapons = Database("QuickBarTest.Weapons", 5, true);

    QuickBarTest() {
        GameObject& object = CreateUIObject("QuickBar");
        object.SetActive(false);
        grid = &object.AddComponent<HorizontalGrid>();
        bar = &object.AddComponent<FastSelectorPanel>();
        bar->_grid = Ref<HorizontalGrid>(grid);
        for (int i = 0; i < 4; ++i) {
            GameObject& slotObject = CreateUIObject("Slot", &object.transform());
            GetRectTransform(slotObject).SetSizeDelta(Vector2(80, 80));
            auto& slotItem = slotObject.AddComponent<FastSelectorItem>();
            slotItem._selectionFrame = Ref<GameObject>(&CreateUIObject("Frame", &slotObject.transform()));
            slots.push_back(&slotItem);
            // The bar's items and the grid's items are filled in the same order, so index i means
            // the same place in `slots`, `_items` and `Items`.
            bar->_items.emplace_back(&slotItem);
            grid->Items.emplace_back(&GetRectTransform(slotObject));
        }
        object.SetActive(true);
        world.Frames(1);
    }
    // The cast holds because `weapons` is made without the skins flag, so its records are
    // WeaponData.
    WeaponData& W(int i) { return static_cast<WeaponData&>(*weapons.Items[static_cast<size_t>(i)]); }
    // The index of the first place whose frame is lit, or -1 with none lit. A second lit frame
    // further on would not be noticed.
    int Framed() const {
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i]->_selectionFrame->activeSelf()) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(QuickBarTest, ANewWeaponReplacesTheLeastRecentlyUsed) {
    // Weapons 0 to 3 fill places 0 to 3. Using 0 again makes the order of use 1, 2, 3, 0, so
    // weapon 4 goes into place 1, which then moves to the end: 2, 3, 0, 1.
    for (int i : {0, 1, 2, 3, 0, 4})
        slot->CreateAndChangeWeapon(W(i), true);
    EXPECT_EQ(slots[1]->WeaponData, &W(4)) << "A was used again, so E replaces B";
    EXPECT_EQ(slots[0]->WeaponData, &W(0));
    EXPECT_EQ(Framed(), 1);
    EXPECT_EQ(bar->changeOrder(), (std::vector<int>{2, 3, 0, 1}));
}

TEST_F(QuickBarTest, AWeaponAlreadyInASlotLeavesTheRowAsItIs) {
    slot->CreateAndChangeWeapon(W(0), true);
    slot->CreateAndChangeWeapon(W(1), true);
    // A position no layout would give serves as a marker: if the row were placed again, 999 would
    // be overwritten.
    grid->Items[0]->SetAnchoredPosition(Vector2(999, 0));
    slot->CreateAndChangeWeapon(W(0), true);
    EXPECT_FLOAT_EQ(grid->Items[0]->anchoredPosition().x, 999) << "no new layout";
    EXPECT_EQ(Framed(), 0);

    PointerEventData click;
    slots[1]->OnPointerClick(click);
    EXPECT_EQ(slot->made.back(), W(1).ItemId) << "a tap equips the slot's weapon";
    EXPECT_EQ(Framed(), 1);
}

} // namespace
