/*
 * Drives the rewarded-ad flow from request to reward, with an ad service whose reports the tests
 * trigger themselves. A test loads an ad, asks for a reward through Ask and then reports it
 * earned; the callback, the static OnRewarded event and the global delay are checked after these
 * steps. The order matters, because a request made while no ad is ready is not stored. The label
 * and indicator tests put interface objects on top of that same delay and check what they show
 * while it runs and when it ends.
 */
#include "interface/ads/AdsInit.h"
#include "interface/ads/OnRewardedStatic.h"
#include "interface/ads/RewardReadyIndicator.h"
#include "interface/ads/RewardTimer.h"
#include "tests/interface/ads/AdsFixture.h"

#include "engine/ui/Text.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace Korvane;
using Korvane::Network::AdsInit;
using Korvane::testing::AdsFixture;

namespace {

// Two records are kept because they can differ: granted lists the names whose callbacks ran, in
// order, while rewardedRaised counts the static event, which is also raised when no callback runs.
class RewardFlowTest : public ::testing::Test, public AdsFixture {
public:
    std::vector<std::string> granted;
    int rewardedRaised = 0;
    GameObject& offer = world.Create("Offer");

    RewardFlowTest() {
        OnRewardedStatic::OnRewarded->Add([this] { ++rewardedRaised; });
    }
    // Without an owner the request belongs to offer, which the tests leave alive. The name is
    // captured by value because the callback runs later, at the earned report, when the argument
    // is gone.
    void Ask(const std::string& name, const Object* owner = nullptr) {
        AdsInit::ShowRewardedS(owner ? owner : &offer, [this, name] { granted.push_back(name); });
    }
};

TEST_F(RewardFlowTest, TheServiceIsWiredAfterTheStartUpWait) {
    EXPECT_EQ(ads->initializeCount(), 1);
    EXPECT_EQ(ads->units().rewarded, "fedcba9876543210");
    EXPECT_TRUE(AdsInit::IsInited);
    EXPECT_FALSE(AdsInit::IsRewardedReady);
    int loaded = 0;
    AdsInit::OnRewardedLoaded->Add([&] { ++loaded; });
    LoadRewarded();
    EXPECT_TRUE(AdsInit::IsRewardedReady);
    EXPECT_EQ(loaded, 1);
    ads->ReportLoaded(AdKind::Interstitial);
    EXPECT_TRUE(AdsInit::IsInterstitialReady);
    EXPECT_EQ(loaded, 1) << "only a rewarded ad's load is announced";
}

TEST_F(RewardFlowTest, ARewardIsGrantedOnceAndOnlyWhenReportedEarned) {
    Ask("no ad ready");
    EXPECT_FALSE(AdsInit::HasPendingReward()) << "nothing is stored while no rewarded ad is ready";
    EXPECT_TRUE(ads->showRequests().empty());

    LoadRewarded();
    // Both requests reach the ad service as shows, but one pending reward is held at a time. The
    // single Earn below therefore runs the callback of "second" and leaves nothing pending.
    Ask("first");
    Ask("second");
    EXPECT_EQ(ads->showRequests().size(), 2u);
    EXPECT_TRUE(granted.empty()) << "nothing before the earned report";
    Earn();
    EXPECT_EQ(granted, (std::vector<std::string>{"second"})) << "the later request replaces the earlier";
    EXPECT_EQ(rewardedRaised, 1);
    EXPECT_FALSE(AdsInit::HasPendingReward());
    EXPECT_FALSE(AdsInit::IsRewardedAvailable()) << "the global delay runs";

    Ask("during the delay");
    EXPECT_FALSE(AdsInit::HasPendingReward()) << "dropped without a word";
    // The event count goes from 1 to 2 while granted keeps its one entry: OnRewarded belongs to
    // the report, not to a stored callback.
    Earn();
    EXPECT_EQ(granted.size(), 1u) << "an earned report without a callback grants nothing";
    EXPECT_EQ(rewardedRaised, 2);
    EXPECT_EQ(AdsInit::RewardDelayLeft(), TimeSpan::FromSeconds(60)) << "and starts the delay over";
}

TEST_F(RewardFlowTest, ARewardWhoseOfferIsGoneIsNotGrantedButStillCounts) {
    LoadRewarded();
    GameObject& gone = world.Create("GoneOffer");
    Ask("gone", &gone);
    Object::Destroy(gone);
    world.Frames(1);
    Earn();
    EXPECT_TRUE(granted.empty());
    EXPECT_EQ(rewardedRaised, 1);
    EXPECT_FALSE(AdsInit::IsRewardedAvailable());
}

TEST_F(RewardFlowTest, WithAdsDisabledTheRequestIsKeptAndNothingIsShown) {
    // The ad is loaded first, so the empty list of shows below comes from the disabled ads and not
    // from a missing ad.
    LoadRewarded();
    AdsInit::DemoDisableAds();
    Ask("kept");
    EXPECT_TRUE(AdsInit::HasPendingReward());
    EXPECT_TRUE(ads->showRequests().empty());
}

TEST_F(RewardFlowTest, TheDelayCountsRealSecondsAndPublishesZeroTwice) {
    std::vector<int64_t> published;
    bootstrap->OnTimerUpdated().Add(
        [&](TimeSpan left) { published.push_back(left.Ticks() / TimeSpan::TicksPerSecond); });
    // Set before Earn, because the earned report is what starts the delay.
    bootstrap->GlobalRewardDelay = 3;
    Earn();
    Time::SetTimeScale(0); // an ad break holds the game; the delay goes on
    // The extra 0.05 puts the check just past the second tick: 3 - 1 = 2 and 3 - 2 = 1 have been
    // published, zero has not.
    world.Seconds(2.05f);
    EXPECT_EQ(published, (std::vector<int64_t>{2, 1}));
    world.Seconds(1.0f);
    EXPECT_EQ(published, (std::vector<int64_t>{2, 1, 0, 0}));
    EXPECT_TRUE(AdsInit::IsRewardedAvailable());
}

// A label on the global delay and the indicator of the same offer.
class RewardLabelTest : public RewardFlowTest {
public:
    GameObject& labelObject = world.Create("Label");
    Text& text = world.Create("Text", &labelObject.transform()).AddComponent<Text>();
    RewardTimer* label = nullptr;
    int ends = 0;

    // Fills in the text field and the end handler while the object is inactive, so both are in
    // place when the label is first enabled. The caller switches it on, and so decides whether a
    // delay is already running at that moment.
    void MakeLabel() {
        labelObject.SetActive(false);
        label = &labelObject.AddComponent<RewardTimer>();
        label->_timerField = Ref<Text>(&text);
        label->OnTimerEnds.Add([this] { ++ends; });
    }
};

TEST_F(RewardLabelTest, TheLabelReadsMinutesAndSecondsAndHidesAtZero) {
    MakeLabel();
    labelObject.SetActive(true);
    EXPECT_FALSE(labelObject.activeSelf()) << "no delay runs: the label hides itself";
    EXPECT_EQ(ends, 1);

    bootstrap->GlobalRewardDelay = 62;
    Earn();
    labelObject.SetActive(true);
    EXPECT_TRUE(labelObject.activeSelf());
    // One second off 62 leaves 61, shown as 01:01. The 61 seconds after it bring the total to
    // 62.01, just past the end.
    world.Seconds(1.01f);
    EXPECT_EQ(text.text(), "01:01");
    world.Seconds(61.0f);
    EXPECT_EQ(text.text(), "00:00");
    // One end came from enabling the label with no delay running, and two from the repeated zero:
    // 1 + 2 = 3.
    EXPECT_EQ(ends, 3) << "zero is published twice at the end of a delay";
}

TEST_F(RewardLabelTest, TheLabelWithAnOwnCountdownFollowsTheLongerAndKeepsIt) {
    struct LocalTimer : Behaviour, IPublicTimer {
        // left and updated are set independently, so the test can tell the value the label
        // compares from the value it is sent.
        TimeSpan left;
        Event<TimeSpan> updated;
        TimeSpan Timer() const override { return left; }
        Event<TimeSpan>& OnTimerUpdated() override { return updated; }
    };
    auto& local = world.Create("Local").AddComponent<LocalTimer>();
    struct Case {
        int global, own;
        bool followsGlobal;
    };
    // On a tie of 30 against 30 the label follows its own countdown; at 30 against 10 the global
    // delay is longer and wins.
    for (Case c : {Case{30, 30, false}, Case{30, 10, true}}) {
        bootstrap->GlobalRewardDelay = c.global;
        Earn();
        local.left = TimeSpan::FromSeconds(c.own);
        GameObject& object = world.Create("LocalLabel");
        object.SetActive(false);
        auto& withLocal = object.AddComponent<RewardTimerWithLocal>();
        Text& field = world.Create("T", &object.transform()).AddComponent<Text>();
        withLocal._timerField = Ref<Text>(&field);
        withLocal.LocalTimerObj = Ref<Component>(&local);
        object.SetActive(true);
        // Five seconds matches neither left nor the global delay, so "00:05" can only have come
        // through this event. A label on the global delay reads 30 - 1 = 29 instead.
        local.updated.Invoke(TimeSpan::FromSeconds(5));
        world.Seconds(1.01f);
        EXPECT_EQ(field.text(), c.followsGlobal ? fmt::format("00:{:02}", c.global - 1) : "00:05")
            << c.global << " against " << c.own;
        // At 100 the own countdown is now the longer one, which would change the choice if it were
        // made again.
        local.left = TimeSpan::FromSeconds(100);
        world.Seconds(1.0f);
        EXPECT_EQ(field.text(), c.followsGlobal ? fmt::format("00:{:02}", c.global - 2) : "00:05")
            << "it does not switch while it follows one";
        Object::Destroy(object);
    }
}

TEST_F(RewardLabelTest, TheIndicatorShowsTheTakeTheUnavailableSignOrTheTimer) {
    MakeLabel();
    GameObject& take = world.Create("Take");
    GameObject& unavailable = world.Create("Unavailable");
    GameObject& timer = world.Create("Timer");
    GameObject& indicatorObject = world.Create("Indicator");
    indicatorObject.SetActive(false);
    auto& indicator = indicatorObject.AddComponent<RewardReadyIndicator>();
    indicator.rt = Ref<RewardTimerAbstract>(label);
    indicator._mainTake = Ref<GameObject>(&take);
    indicator._unavailableIndicator = Ref<GameObject>(&unavailable);
    indicator._timerIndicator = Ref<GameObject>(&timer);
    // Joins the names of all active objects, so equality with a single name also proves that the
    // other two are hidden.
    auto shown = [&] {
        return std::string(take.activeSelf() ? "take" : "") +
               (unavailable.activeSelf() ? "unavailable" : "") + (timer.activeSelf() ? "timer" : "");
    };

    indicatorObject.SetActive(true);
    EXPECT_EQ(shown(), "unavailable") << "no rewarded ad loaded";
    LoadRewarded();
    EXPECT_EQ(shown(), "take") << "the load is followed";
    bootstrap->GlobalRewardDelay = 2;
    Earn();
    indicator.CheckReady();
    EXPECT_EQ(shown(), "timer") << "the global delay runs";
    // The label is enabled while the two-second delay runs, so that it can raise its end when the
    // delay is over.
    labelObject.SetActive(true);
    world.Seconds(2.05f);
    EXPECT_EQ(shown(), "take") << "the label's end re-checks";
}

} // namespace

namespace {

TEST(RewardIndicatorBeforeTheServiceTest, AnOfferShownBeforeTheServiceIsUpBecomesTakeableOnTheFirstLoad) {
    engine::testing::TestWorld world;
    PlatformConfig config;
    config.adUnits = {"0123456789abcdef", "fedcba9876543210"};
    config.adsEnabled = true;
    // The configuration and the ad service are registered before AdsInit is created, so they are
    // already there when the component comes up.
    Services::Current().SetConfig(config);
    auto& ads = Services::Current().SetAds(std::make_unique<ScriptedAdService>());
    world.Create("AdsInit").AddComponent<AdsInit>();
    GameObject& take = world.Create("Take");
    take.SetActive(false);
    GameObject& unavailable = world.Create("Unavailable");
    GameObject& object = world.Create("Indicator");
    object.SetActive(false);
    auto& indicator = object.AddComponent<RewardReadyIndicator>();
    indicator._mainTake = Ref<GameObject>(&take);
    indicator._unavailableIndicator = Ref<GameObject>(&unavailable);
    object.SetActive(true);
    EXPECT_FALSE(take.activeSelf()) << "nothing changes before the service is up";
    // Lets the start-up wait pass before the service reports itself initialized; the load is
    // reported only after that.
    world.Seconds(3.1f);
    ads.ReportInitialized();
    ads.ReportLoaded(AdKind::Rewarded);
    EXPECT_TRUE(take.activeSelf());
    EXPECT_FALSE(unavailable.activeSelf());
}

} // namespace
