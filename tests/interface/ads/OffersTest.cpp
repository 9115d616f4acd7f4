/*
 * Follows an offer from its trigger to the unlocked item. A reward effect, a rewarded-ad button
 * and a two-day wait are each driven in a world that holds a player, one locked weapon and build
 * mode. The checks read what the unlock leaves behind: the record's availability, the stored list
 * of ids, the weapon put in the hands, the state of build mode and the analytics event. The
 * weapon's record has to be reachable from both its template and the inventory registry, which the
 * fixture arranges before the first frame.
 */
#include "character/inventory/InventoryController.h"
#include "character/inventory/ItemsUnlocker.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "interface/ads/AdsInit.h"
#include "interface/ads/OnRewardedStatic.h"
#include "interface/ads/offers/ItemUnlockDelayed.h"
#include "interface/ads/offers/RewardedButton.h"
#include "interface/ads/offers/WeaponUnlocker.h"
#include "interface/hud/GUITimer.h"
#include "tests/character/PlayerRig.h"
#include "weapons/AbstractWeapon.h"
#include "weapons/CharacterWeaponController.h"
#include "weapons/ToolGun.h"
#include "world/building/BTS_Controller.h"
#include "world/building/BuildingTool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;
using Korvane::Network::AdsInit;

namespace {

// Adds nothing to AbstractWeapon; it only gives the template a concrete component to create.
class OfferWeapon : public AbstractWeapon {};

// Stands in for the player's weapon slot and notes the id of each weapon it is told to equip
// instead of creating it, so a test can check both which weapon was asked for and how often.
class NotingSlot : public CharacterWeaponController {
public:
    std::vector<std::string> made;
    void CreateAndChangeWeapon(WeaponData& data, bool) override { made.push_back(data.ItemId); }
};

void BuildOfferWeapon(GameObject& root) {
    root.AddComponent<OfferWeapon>();
}

void BuildOfferToolGun(GameObject& root) {
    root.AddComponent<ToolGun>();
}

// The player with a weapon slot, a locked weapon in the registry, and build mode.
class OffersTest : public ::testing::Test, public PlayerRig {
public:
    NotingSlot* slot = nullptr;
    WeaponData* locked = nullptr;
    const Template* weaponTemplate = nullptr;
    Building::BTS_Controller* buildMode = nullptr;

    OffersTest() {
        slot = &rig->AddComponent<NotingSlot>();
        world.Create("Unlocker").AddComponent<ItemsUnlocker>();
        weaponTemplate = &Template::Register("OffersTest.Weapon", BuildOfferWeapon);
        auto db = std::make_unique<InventoryDB>();
        auto record = std::make_unique<WeaponData>();
        record->ItemId = "lockedGun";
        record->ItemTemplate = weaponTemplate;
        // The raw pointer stays valid after the moves below: they hand over ownership, while the
        // record itself keeps its address.
        locked = record.get();
        db->Items.push_back(std::move(record));
        Resources::Add(std::move(db), "OffersTestWeapons");
        // Closes the loop between the two: the record names its template through ItemTemplate, and
        // the template's prototype names the record through Data.
        World::Current().Prototype(*weaponTemplate).GetComponent<AbstractItem>()->Data = locked;
        // The rig's registry is the one that marks unlocked records available.
        InventoryController::Instance()->ItemsData[locked->ItemId] = locked;
        buildMode = &world.Create("Build").AddComponent<Building::BuildingTool>();
        world.Frames(1);
    }
};

TEST_F(OffersTest, TheRewardEffectUnlocksStoresEquipsAndLeavesBuildMode) {
    // Switched on first, so that finding it off afterwards shows the reward effect left build
    // mode.
    buildMode->SetEnabled(true);
    auto& unlocker = world.Create("Effect").AddComponent<WeaponUnlocker>();
    unlocker._item = weaponTemplate;
    unlocker.GetReward();
    EXPECT_TRUE(locked->IsAvailable());
    // Each stored id is followed by a semicolon, even when it is the only one.
    EXPECT_EQ(Prefs::GetString("uit", ""), "lockedGun;");
    EXPECT_EQ(slot->made, (std::vector<std::string>{"lockedGun"}));
    EXPECT_FALSE(buildMode->enabled());
    auto* analytics = dynamic_cast<JsonLinesAnalytics*>(&Services::Current().analytics());
    // These two are ASSERTs because the lines after them dereference the pointer and read the last
    // event, which would be undefined on null or an empty list.
    ASSERT_NE(analytics, nullptr);
    ASSERT_FALSE(analytics->Events().empty());
    EXPECT_EQ(analytics->Events().back().name, "weaponUnlocked_lockedGun");
}

TEST_F(OffersTest, ARewardedToolGunIsUnlockedButLeavesTheHandsAndBuildModeAlone) {
    const Template& toolGun = Template::Register("OffersTest.ToolGun", BuildOfferToolGun);
    // Lives on the stack while the registry holds only its address, so the entry has to be erased
    // before the test returns. The checks in between are EXPECTs, which let the test run on to
    // that erase even when one fails.
    WeaponData record;
    record.ItemId = "offerToolGun";
    record.ItemTemplate = &toolGun;
    InventoryController::Instance()->ItemsData[record.ItemId] = &record;
    buildMode->SetEnabled(true);
    auto& unlocker = world.Create("Effect").AddComponent<WeaponUnlocker>();
    unlocker._item = &toolGun;
    unlocker.GetReward();
    EXPECT_TRUE(record.IsAvailable());
    EXPECT_TRUE(slot->made.empty()) << "the tool gun is not put in the hands";
    EXPECT_TRUE(buildMode->enabled()) << "and build mode stays";
    InventoryController::Instance()->ItemsData.erase(record.ItemId);
}

TEST_F(OffersTest, TheRewardedButtonGrantsThroughTheHubOnceEarned) {
    // The service and its configuration are in place before the bootstrap is created. The
    // bootstrap then gets its 3.1 s start-up wait, after which the service reports itself
    // initialised and a rewarded ad loaded.
    auto& ads = Services::Current().SetAds(std::make_unique<ScriptedAdService>());
    PlatformConfig config;
    config.adUnits = {"0123456789abcdef", "fedcba9876543210"};
    config.adsEnabled = true;
    Services::Current().SetConfig(config);
    world.Create("AdsInit").AddComponent<AdsInit>();
    world.Seconds(3.1f);
    ads.ReportInitialized();
    ads.ReportLoaded(AdKind::Rewarded);

    GameObject& object = world.Create("Offer");
    object.SetActive(false);
    auto& button = object.AddComponent<Button>();
    auto& offer = object.AddComponent<RewardedButton>();
    offer.ItemId = "turretAmmo";
    offer._button = Ref<Button>(&button);
    object.SetActive(true);
    std::vector<std::string> got;
    // Two channels are watched: the shared hub passes on the item id, while the offer's own event
    // carries no data.
    OnRewardedStatic::OnGet->Add([&](const std::string& id) { got.push_back(id); });
    int rewarded = 0;
    offer.OnRewarded.Add([&] { ++rewarded; });

    button.Press();
    // Pressing only starts the ad; nothing is granted until the service reports the reward as
    // earned.
    EXPECT_TRUE(got.empty());
    ads.ReportEarned();
    EXPECT_EQ(got, (std::vector<std::string>{"turretAmmo"}));
    EXPECT_EQ(rewarded, 1);
}

TEST_F(OffersTest, TheDelayedUnlockWaitsTwoDaysFromTheStoredMoment) {
    const int64_t nowMinutes = Time::UtcNow().Ticks() / TimeSpan::TicksPerMinute;
    // Two days are 2 * 24 * 60 = 2880 minutes, so the passes sit one minute before the limit and
    // exactly on it. The earlier case must run first: the second pass unlocks the shared weapon,
    // and an offer whose item is available removes itself.
    for (int elapsed : {2879, 2880}) {
        // The start is stored in whole minutes counted from kStartOffsetMinutes, hence the
        // subtraction of both the offset and the elapsed time. With 2879 elapsed one minute is
        // left, which is the 60 s the countdown shows.
        Prefs::SetInt(UI::ItemUnlockDelayed::kStartKey,
                      static_cast<int>(nowMinutes - UI::ItemUnlockDelayed::kStartOffsetMinutes - elapsed));
        GameObject& object = world.Create("Delayed");
        object.SetActive(false);
        auto& timer = world.Create("Countdown", &object.transform()).AddComponent<GUITimer>();
        auto& offer = object.AddComponent<UI::ItemUnlockDelayed>();
        offer._item = weaponTemplate;
        offer._timer = Ref<GUITimer>(&timer);
        object.SetActive(true);
        if (elapsed == 2879) {
            EXPECT_FALSE(offer.isUnlockAvailable());
            EXPECT_EQ(timer.timer(), TimeSpan::FromSeconds(60));
            offer.UnlockClick();
            EXPECT_FALSE(locked->IsAvailable()) << "nothing before the wait is over";
            world.Seconds(60.1f);
            EXPECT_TRUE(offer.isUnlockAvailable()) << "the countdown's end makes it available";
        } else {
            EXPECT_TRUE(offer.isUnlockAvailable());
            // Switched on before the click to show the contrast with the reward effect, which
            // turns build mode off.
            buildMode->SetEnabled(true);
            offer.UnlockClick();
            EXPECT_TRUE(locked->IsAvailable());
            EXPECT_EQ(slot->made, (std::vector<std::string>{"lockedGun"}));
            EXPECT_TRUE(buildMode->enabled()) << "the delayed unlock stays in build mode";
            Ref<GameObject> alive(&object);
            // Switching the object off and on makes the offer look at its item again, now that it
            // is unlocked.
            object.SetActive(false);
            object.SetActive(true);
            world.Frames(1);
            EXPECT_FALSE(alive) << "an offer whose item is available removes itself";
        }
        // The first pass never unlocks the item, so its offer would stay in the world during the
        // second; the second offer has already removed itself.
        if (elapsed == 2879) Object::Destroy(object);
    }
}

} // namespace
