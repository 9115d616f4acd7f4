/*
 * Follows a weapon from its inventory record to the character's hands and aiming. Selecting a
 * record asks the slot to make the weapon, and the slot's events tell the aim layer of the current
 * skin which weapon to aim and whose shots to answer. NotingSlot stands in for the real slot and
 * only writes requests down, so the tests can check what was asked and set the held weapons
 * themselves. The last test puts the registry in front of this path and unlocks items through it.
 */
#include "character/animation/WeaponAnimationSystem.h"
#include "character/equipment/LegsController.h"
#include "character/inventory/InventoryController.h"
#include "character/inventory/InventoryDB.h"
#include "tests/character/AnimatedSkin.h"
#include "tests/character/PlayerRig.h"
#include "weapons/AbstractWeapon.h"
#include "weapons/CharacterWeaponController.h"
#include "world/building/AimTarget.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;

namespace {

// Adds nothing to AbstractWeapon; it serves as a held weapon and as the component that makes a
// template a weapon.
class TestWeapon : public AbstractWeapon {};

// A slot that notes what it is asked to make.
class NotingSlot : public CharacterWeaponController {
public:
    // Requests in the order they came, each with the record's address and its callEvent flag. The
    // addresses let a test check that the very same record arrived.
    std::vector<std::pair<WeaponData*, bool>> made;
    // Builds nothing and leaves Weapon and Weapon2 alone, so they hold just what a test put there.
    void CreateAndChangeWeapon(WeaponData& data, bool callEvent) override {
        made.emplace_back(&data, callEvent);
    }
};

class SlotTest : public ::testing::Test, public PlayerRig {
public:
    NotingSlot* slot = nullptr;
    Transform* aimPoint = nullptr;

    // Kept out of the constructor because one test first needs a player without a slot. Until this
    // has run, slot and aimPoint are null.
    void AddSlot() {
        slot = &rig->AddComponent<NotingSlot>();
        GameObject& point = world.Create("AimTarget");
        point.AddComponent<BuildingSystem::AimTarget>();
        aimPoint = &point.transform();
    }
    // The aim layer sits on the current skin's animation object, so it must be fetched after a
    // skin change. It is null when there is no animation or the animation has no such layer.
    WeaponAnimationSystem* Aim() const {
        CharacterAnimation* a = character->characterAnimation();
        return a ? a->gameObject().GetComponent<WeaponAnimationSystem>() : nullptr;
    }
};

TEST_F(SlotTest, SelectingAWeaponRecordAsksThePlayersSlotAndNothingHappensWithoutOne) {
    WeaponData record;
    record.ItemId = "rifle";
    world.Frames(1);
    // With no slot present the request goes nowhere, yet the record still becomes selected.
    record.Select();
    EXPECT_TRUE(record.IsSelected());

    AddSlot();
    record.Select();
    ASSERT_EQ(slot->made.size(), 1u) << "also when the record was selected already";
    EXPECT_EQ(slot->made[0].first, &record);
    EXPECT_TRUE(slot->made[0].second);
}

TEST_F(SlotTest, ANewSkinsAimLayerAimsTheHeldWeaponsAndFollowsTheSlotAndTheRagdoll) {
    AddSlot();
    auto& right = world.Create("Right").AddComponent<TestWeapon>();
    auto& left = world.Create("Left").AddComponent<TestWeapon>();
    // Each weapon gets a muzzle of its own, so a mix-up of the right and left solver would show.
    right.AimTransform = Ref<Transform>(&world.Create("MuzzleR", &right.transform()).transform());
    left.AimTransform = Ref<Transform>(&world.Create("MuzzleL", &left.transform()).transform());
    slot->Weapon = Ref<AbstractWeapon>(&right);
    slot->Weapon2 = Ref<AbstractWeapon>(&left);
    world.Frames(1);
    character->ChangeSkin(&AnimatedSkin());
    WeaponAnimationSystem* aim = Aim();
    ASSERT_NE(aim, nullptr);
    EXPECT_TRUE(aim->enabled());
    EXPECT_EQ(aim->weaponController(), slot);
    EXPECT_EQ(aim->RightIkAim->aimTransform.get(), right.AimTransform.get());
    EXPECT_EQ(aim->LeftIkAim->aimTransform.get(), left.AimTransform.get());
    EXPECT_EQ(aim->SpineIkAim->target.get(), aimPoint);
    // The aim transforms are set as soon as the skin is changed, but the held weapons are only
    // checked after a frame, when the layer has started.
    world.Frames(1);
    EXPECT_EQ(aim->weapon(), &right) << "taken over at start";
    EXPECT_EQ(aim->weapon2(), &left);
    EXPECT_FALSE(aim->RightIkAim->enabled()) << "it solves its solvers itself";

    // A new weapon through the slot: its shots kick the right hand.
    auto& next = world.Create("Next").AddComponent<TestWeapon>();
    // Clearing must unhook the layer from the old weapon; otherwise shots of a gun no longer held
    // would still kick the hand.
    slot->OnWeaponClear.Invoke();
    EXPECT_EQ(right.OnShoot.Count(), 0u);
    slot->OnWeaponSelected.Invoke(&next, nullptr);
    EXPECT_EQ(aim->weapon(), &next);
    next.OnShoot.Invoke(Vector3::zero, Quaternion::identity);
    EXPECT_FALSE(aim->_recoil->isFinished());

    // The ragdoll ends aiming and says so.
    std::vector<bool> toggles;
    WeaponAnimationSystem::OnAimToggled->Add([&](bool on) { toggles.push_back(on); });
    aim->EnableAimAuto();
    EXPECT_TRUE(character->IsAimOn);
    // Activating the ragdoll must drop the flag on both the aim layer and the character, and raise
    // the toggle event exactly once more.
    ragdoll->Activate();
    EXPECT_FALSE(aim->IsAimOn);
    EXPECT_FALSE(character->IsAimOn);
    EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
}

} // namespace

// An unlocked weapon goes into the player's hands and an unlocked implant onto its legs;
// any other kind is only made available. The default weapon is found by its template.
TEST_F(SlotTest, TheRegistryEquipsUnlockedWeaponsAndLegsAndOnlyUnlocksTheRest) {
    // The database below refers to these templates by name. Rifle and pistol share one, so the
    // default weapon is checked by its template and not by its identifier.
    Template::Register("SlotTest.Rifle", [](GameObject& root) { root.AddComponent<TestWeapon>(); });
    Template::Register("SlotTest.Jets", [](GameObject& root) { root.AddComponent<LegsImplant>(); });
    Template::Register("SlotTest.Crate", [](GameObject&) {});
    auto db = InventoryDB::FromJson(R"({"name": "SlotTestItems", "items": [
      {"kind": "weapon", "id": "rifle", "template": "SlotTest.Rifle"},
      {"kind": "weapon", "id": "pistol", "template": "SlotTest.Rifle"},
      {"kind": "item", "id": "jets", "template": "SlotTest.Jets"},
      {"kind": "prop", "id": "crate", "template": "SlotTest.Crate"}]})",
                                    "SlotTestItems");
    auto& items = static_cast<InventoryDB&>(Resources::Add(std::move(db), "SlotTestItems"));
    // This registry replaces the rig's own.
    world.Frames(1);
    // The old registry is destroyed and given a frame to go before the new one appears, as
    // Instance() hands out a single registry.
    Object::Destroy(InventoryController::Instance()->gameObject());
    world.Frames(1);
    GameObject& object = world.Create("registry");
    // Collections and default weapon are filled in while the object is inactive, so they are there
    // when the registry wakes.
    object.SetActive(false);
    auto& registry = object.AddComponent<InventoryController>();
    registry._collections.emplace_back(&items);
    registry._defaultWeapon = Template::Find("SlotTest.Rifle");
    object.SetActive(true);
    AddSlot();
    world.Frames(1);

    InventoryController::ResetDefaultWeaponS();
    ASSERT_EQ(slot->made.size(), 1u);
    EXPECT_EQ(slot->made[0].first->ItemTemplate, Template::Find("SlotTest.Rifle"));

    // Weapon counts are running totals that start at 1 from the default weapon: the crate leaves
    // 1, the pistol makes it 2, and the jets keep it at 2 but fit the legs.
    const struct {
        const char* id;
        size_t weaponsMade;
        bool legsFitted;
    } cases[] = {{"crate", 1, false}, {"pistol", 2, false}, {"jets", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_FALSE(InventoryController::IsItemAvailableS(c.id));
        registry.AddAndSetItem(c.id);
        EXPECT_TRUE(InventoryController::IsItemAvailableS(c.id));
        EXPECT_EQ(slot->made.size(), c.weaponsMade);
        LegsImplant* fitted = character->gameObject().GetComponent<LegsController>()->Implant.get();
        // False as well when no implant is fitted or it has no record, which is what the crate and
        // pistol rows expect.
        EXPECT_EQ(fitted && fitted->Data && fitted->Data->ItemId == "jets", c.legsFitted);
    }
    EXPECT_EQ(slot->made.back().first->ItemId, "pistol");
}
