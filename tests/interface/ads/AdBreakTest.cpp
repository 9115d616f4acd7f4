/*
 * Plays timed ad breaks on a simulated clock. A pacer counts down and opens the panel; the panel
 * stops the game, runs its own countdown, asks for an interstitial, then closes and lets time run
 * again. The fixture inherits a world whose ad service is already initialised but has nothing
 * loaded. The tests step time to just before or just after a deadline, then read the time scale,
 * the pacer's count and the recorded requests. The last test covers a separate alert that asks for
 * an ad without the panel.
 */
#include "engine/core/AnimationCurve.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "interface/ads/CoffeeBreak.h"
#include "interface/ads/EnableAdsByTimer.h"
#include "interface/ads/InterAlert.h"
#include "interface/ads/OnRewardedStatic.h"
#include "tests/interface/ads/AdsFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace Korvane;
using Korvane::Network::AdsInit;
using Korvane::testing::AdsFixture;

namespace {

// The pacer and its panel as the game scene holds them.
class AdBreakTest : public ::testing::Test, public AdsFixture {
public:
    // Needs the world of the AdsFixture base, which exists by now because bases are constructed
    // before members.
    GameObject& panelObject = world.Create("CoffeeBreak");
    CoffeeBreak* panel = nullptr;
    Text* panelText = nullptr;
    Image* back = nullptr;
    EnableAdsByTimer* pacer = nullptr;

    AdBreakTest() {
        // Stays inactive until a test or the pacer opens it, so a test can still change _delay
        // before the countdown begins.
        panelObject.SetActive(false);
        panel = &panelObject.AddComponent<CoffeeBreak>();
        panelText = &world.Create("Text", &panelObject.transform()).AddComponent<Text>();
        back = &world.Create("Back", &panelObject.transform()).AddComponent<Image>();
        panel->_timerText = Ref<Text>(panelText);
        panel->_backImage = Ref<Image>(back);
        panel->_delay = 3;
    }
    void MakePacer(int delay, int delay2) {
        GameObject& object = world.Create("Pacer");
        // Activation comes last, once the pacer has its panel and both delays.
        object.SetActive(false);
        pacer = &object.AddComponent<EnableAdsByTimer>();
        pacer->_adBreakObject = Ref<GameObject>(&panelObject);
        pacer->_delay = delay;
        pacer->_delay2 = delay2;
        object.SetActive(true);
    }
    // Counts over the whole test, not since the last call, so an unchanged total shows that no
    // further request was made.
    int Requests(AdKind kind) const {
        int n = 0;
        for (AdKind asked : ads->showRequests())
            n += asked == kind;
        return n;
    }
};

TEST_F(AdBreakTest, ThePanelStopsTheGameCountsDownAsksForTheAdAndLetsTheGameGo) {
    panel->_delay = 65;
    panelObject.SetActive(true);
    world.Frames(1);
    EXPECT_EQ(Time::timeScale(), 1) << "the game stops 50 ms after the panel opens";
    world.Seconds(0.1f);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(panelText->text(), "01:05");
    world.Seconds(0.5f);
    EXPECT_NEAR(back->color.a, 0.6f, 0.01f) << "the backdrop fades in on real time";
    // Together with the earlier steps this passes 65.1 s, just beyond the 50 ms before the stop
    // plus the 65 s countdown.
    world.Seconds(64.5f);
    EXPECT_EQ(Requests(AdKind::Interstitial), 1);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(panelObject.activeSelf());
}

// With a delay of 0 the request goes out at once and the countdown text is never written.
TEST_F(AdBreakTest, APanelWithNoDelayGoesStraightThrough) {
    panel->_delay = 0;
    panelText->SetText("untouched");
    panelObject.SetActive(true);
    world.Seconds(0.1f);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(Requests(AdKind::Interstitial), 1);
    EXPECT_EQ(panelText->text(), "untouched");
    EXPECT_FALSE(panelObject.activeSelf());
}

TEST_F(AdBreakTest, ThePacerStartsOnceTheServiceIsUpAndWaitsForAnInterstitial) {
    MakePacer(5, 2);
    world.Seconds(2.1f);
    EXPECT_EQ(pacer->CurrentTimer, 3) << "the first count begins as soon as the service is up";
    world.Seconds(4.0f);
    EXPECT_EQ(pacer->CurrentTimer, 0);
    EXPECT_FALSE(panelObject.activeSelf()) << "no interstitial ready: no break";
    ads->ReportLoaded(AdKind::Interstitial);
    // The count ran out at 5 s with nothing loaded, so the next look is due at 15 s; this step
    // only reaches 14.1 s.
    world.Seconds(8.0f);
    EXPECT_FALSE(panelObject.activeSelf()) << "it looks again only every 10 s";
    world.Seconds(1.2f);
    EXPECT_TRUE(panelObject.activeSelf());
    EXPECT_EQ(pacer->adViewsCounter(), 1);
    EXPECT_EQ(pacer->CurrentTimer, 5);
}

TEST_F(AdBreakTest, TheSecondDelayAfterTheFifthBreakAndAnEarnedRewardStartsOver) {
    MakePacer(100, 7);
    // The fifth break is the one that switches the fresh count from _delay (100) to _delay2 (7).
    for (int i = 0; i < 5; ++i)
        pacer->ForceShow();
    EXPECT_EQ(pacer->CurrentTimer, 7);
    world.Seconds(3.1f); // the break holds the count
    world.Seconds(2.0f);
    EXPECT_EQ(pacer->CurrentTimer, 5);
    OnRewardedStatic::OnRewarded->Invoke();
    EXPECT_EQ(pacer->CurrentTimer, 7) << "a fresh count";
    EXPECT_EQ(pacer->adViewsCounter(), 5) << "a restart is no break";
}

TEST_F(AdBreakTest, ForceShowOnAnOpenPanelCountsABreakButRunsNoSecondCountdown) {
    MakePacer(100, 100);
    pacer->ForceShow();
    world.Seconds(1.1f);
    pacer->ForceShow();
    EXPECT_EQ(pacer->adViewsCounter(), 2);
    // That makes 3.1 s since the first opening, enough for one 3 s countdown. Had the second call
    // restarted it at 1.1 s, the panel would still be open.
    world.Seconds(2.0f);
    EXPECT_EQ(Requests(AdKind::Interstitial), 1) << "one countdown, one request";
    EXPECT_FALSE(panelObject.activeSelf());
}

TEST_F(AdBreakTest, TheAlertAsksAfterFiveSecondsUnlessAdsAreNotAllowed) {
    GameObject& alertObject = world.Create("Alert");
    Transform& bar = world.Create("Bar", &alertObject.transform()).transform();
    alertObject.SetActive(false);
    auto& alert = alertObject.AddComponent<InterAlert>();
    alert._panel = Ref<Transform>(&bar);
    alert._scaleCurve = AnimationCurve::Linear(0, 0, 1, 1);
    alertObject.SetActive(true);
    EXPECT_EQ(bar.localScale().y, 0);
    // Stops 0.1 s short of the five-second request, long after the bar has grown to full height.
    world.Seconds(4.9f);
    EXPECT_EQ(Requests(AdKind::Interstitial), 0);
    EXPECT_EQ(bar.localScale().y, 1);
    // Taken while the object still exists; it turns false once the alert has removed its object.
    Ref<GameObject> alive(&alertObject);
    world.Seconds(0.2f);
    EXPECT_EQ(Requests(AdKind::Interstitial), 1);
    EXPECT_FALSE(alive);

    InterAlert::AllowAd(false);
    GameObject& refused = world.Create("Refused");
    refused.AddComponent<InterAlert>();
    Ref<GameObject> refusedAlive(&refused);
    world.Seconds(6.0f);
    EXPECT_FALSE(refusedAlive);
    EXPECT_EQ(Requests(AdKind::Interstitial), 1);
    EXPECT_TRUE(world.log().Contains(LogLevel::Info, "AD NOT ALLOWED"));
}

} // namespace
