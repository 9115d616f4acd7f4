/*
 * Checks the switches that gate advertising: a request needs a living bootstrap, and both requests
 * and forced breaks stop once advertisements are turned off.
 */
#include "engine/core/GameObject.h"
#include "engine/platform/Services.h"
#include "interface/ads/AdsInit.h"
#include "interface/ads/EnableAdsByTimer.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace Korvane;
using engine::testing::TestWorld;
using Korvane::Network::AdsInit;

TEST(AdsTest, AnInterstitialIsAskedForOnlyWithABootstrapAndAdvertisementsOn) {
    TestWorld world;
    auto& ads = Services::Current().SetAds(std::make_unique<ScriptedAdService>());
    AdsInit::ShowInterstitialS();
    EXPECT_TRUE(ads.showRequests().empty()) << "no bootstrap yet";

    auto& first = world.Create("AdsInit").AddComponent<AdsInit>();
    GameObject& secondObject = world.Create("AdsInit2");
    secondObject.AddComponent<AdsInit>();
    Ref<GameObject> second(&secondObject);
    // One frame is enough for the surplus bootstrap to be removed along with its object.
    world.Frames(1);
    EXPECT_EQ(AdsInit::Instance(), &first) << "the first bootstrap wins";
    EXPECT_FALSE(second);

    AdsInit::ShowInterstitialS();
    EXPECT_EQ(ads.showRequests(), (std::vector<AdKind>{AdKind::Interstitial}));
    AdsInit::DemoDisableAds();
    AdsInit::ShowInterstitialS();
    EXPECT_EQ(ads.showRequests().size(), 1u);
}

TEST(AdsTest, ForceShowOpensABreakAndRestartsTheCountOnlyWithAdvertisementsOn) {
    TestWorld world;
    // A bare object without a CoffeeBreak, so nothing stops the game and the count falls right
    // after opening: 90 less two whole seconds gives 88.
    GameObject& adBreak = world.Create("CoffeeBreak");
    adBreak.SetActive(false);
    auto& pacer = world.Create("Pacer").AddComponent<EnableAdsByTimer>();
    pacer._adBreakObject = Ref<GameObject>(&adBreak);
    pacer._delay = 90;

    pacer.ForceShow();
    EXPECT_EQ(pacer.adViewsCounter(), 1);
    EXPECT_TRUE(adBreak.activeSelf());
    EXPECT_EQ(pacer.CurrentTimer, 90) << "a fresh count";
    EXPECT_TRUE(world.log().Contains(LogLevel::Info, "Coffee reset"));
    world.Seconds(2.05f);
    EXPECT_EQ(pacer.CurrentTimer, 88);

    // Closed by hand so that the last check can tell a refused break from a panel left open by the
    // first one.
    adBreak.SetActive(false);
    AdsInit::DemoDisableAds();
    pacer.ForceShow();
    EXPECT_EQ(pacer.adViewsCounter(), 1);
    EXPECT_FALSE(adBreak.activeSelf());
}
