// The rewarded weapon offer played in the game scene on the simulated ad service.

#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "engine/ui/Button.h"
#include "interface/ads/AdsInit.h"
#include "interface/ads/offers/RewardedButton.h"
#include "tests/content/GameSession.h"
#include "weapons/AbstractWeapon.h"
#include "weapons/CharacterWeaponController.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using content::testing::GameSession;
using Korvane::Network::AdsInit;

TEST(RewardedUnlock, WatchingTheAdUnlocksStoresAndEquipsTheLockedWeapon) {
    GameSession g;
    PlatformConfig config;
    config.adUnits = {"0123456789abcdef", "fedcba9876543210"};
    config.adsEnabled = true;
    // The config goes in before Boot, so the start-up chain already runs with ads enabled and both
    // ad units set.
    Services::Current().SetConfig(config);
    g.Boot();

    auto* offer = g.world.world().FindFirstObjectOfType<RewardedButton>(true);
    ASSERT_NE(offer, nullptr) << "the HUD offers the locked weapon";
    EXPECT_EQ(offer->ItemId, "akimboPistols");
    // The ad loads while the game runs, so frames must pass before the offer can be expected on
    // screen; Press comes only after both checks.
    ASSERT_TRUE(g.RunUntil([] { return AdsInit::IsRewardedReady.get(); }, 15)) << "the simulated ad loads";
    ASSERT_TRUE(offer->gameObject().activeInHierarchy()) << "the take shows once an ad is ready";

    offer->_button->Press();
    auto* ads = dynamic_cast<SimulatedAdService*>(&Services::Current().ads());
    ASSERT_NE(ads, nullptr);
    EXPECT_TRUE(ads->IsShowing());
    // IsShowing is checked right after the press, since this wait would pass at once if no ad had
    // opened.
    ASSERT_TRUE(g.RunUntil([&] { return !ads->IsShowing(); }, 15)) << "the headless ad closes by itself";
    g.Run(0.5f);

    // The stored text is searched for the id with its closing semicolon, so a longer id such as
    // "akimboPistols2;" would not match.
    EXPECT_NE(Prefs::GetString("uit", "").find("akimboPistols;"), std::string::npos);
    auto* slot = Korvane::CharacterWeaponController::OfPlayer();
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->Weapon);
    ASSERT_NE(slot->Weapon->Data, nullptr);
    EXPECT_EQ(slot->Weapon->Data->ItemId, "akimboPistols") << "the unlocked weapon is in the hands";
    EXPECT_FALSE(AdsInit::IsRewardedAvailable()) << "the global reward delay runs";
}

} // namespace
