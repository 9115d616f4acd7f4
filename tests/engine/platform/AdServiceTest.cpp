/*
 * Checks two ad services, one that plays out ads on a timer and one that reports only what a test
 * tells it to, and the format rule for unit ids. A log subscribes to the service's events before
 * it is initialized and turns each into text with the flags of that moment, so a test can compare
 * whole sequences, order included. For the timed service, tests advance the world's frames and
 * then call its Update. A recording presenter stands in for the screen where a test needs an ad
 * that the player must close.
 */
#include "engine/platform/AdService.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fmt/format.h>
#include <memory>
#include <utility>

namespace engine {
namespace {
using testing::TestWorld;
using Reports = std::vector<std::string>;

// Writes every report of a service, with the flags as the report saw them, into one list.
class ReportLog {
public:
    // The handlers capture this and are not removed here, so the service must not report once the
    // log is gone. The tests declare the log after the service.
    explicit ReportLog(AdService& ads) : _ads(ads) {
        ads.OnInitialized.Add([this] { Add("initialized"); });
        ads.OnReadyChanged.Add([this](AdKind kind, bool ready) {
            Add(fmt::format("{} {}", ToString(kind), ready ? "ready" : "not ready"));
        });
        ads.OnLoaded.Add([this](AdKind kind) { Add(fmt::format("{} loaded", ToString(kind))); });
        ads.OnOpened.Add([this](AdKind kind) { Add(fmt::format("{} opened", ToString(kind))); });
        ads.OnClosed.Add([this](AdKind kind) { Add(fmt::format("{} closed", ToString(kind))); });
        ads.OnEarned.Add([this] { Add("earned"); });
    }
    // The reports since the last call.
    Reports Take() { return std::exchange(_reports, {}); }
    // Take leaves this count alone, so it covers the whole test.
    int earned = 0;

private:
    void Add(std::string report) {
        // Compared before the flags are appended; afterwards the text would read "earned [Ii-]"
        // and never match.
        if (report == "earned") ++earned;
        // The flags must already say what a report announces.
        report += fmt::format(" [{}{}{}]", _ads.IsInitialized() ? "I" : "-",
                              _ads.IsInterstitialReady() ? "i" : "-", _ads.IsRewardedReady() ? "r" : "-");
        _reports.push_back(std::move(report));
    }
    AdService& _ads;
    Reports _reports;
};

const AdUnits kUnits{"0123456789abcdef", "fedcba9876543210"};

// Timings that do not line up with 1/60 s frames, so that a report one frame early would show.
SimulatedAdOptions Timings() {
    // In order: seconds until initialized, seconds to load, length of an interstitial, length of a
    // rewarded ad.
    return SimulatedAdOptions{1.0, 2.0, 3.0, 4.0};
}

TEST(SimulatedAdService, ReportsInOrderOnRealTimeAndEarnsOncePerRewardedAd) {
    TestWorld world;
    SimulatedAdService ads(Timings());
    ReportLog log(ads);
    // Ad breaks stop the game clock; the service runs on real time.
    Time::SetTimeScale(0);
    // Rounds to whole frames, so 0.9 s gives 54 and 0.2 s gives 12. Each Update follows its own
    // frame and sees that frame's time.
    auto step = [&](float seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 60)); i < n; ++i) {
            world.Frames(1);
            ads.Update();
        }
    };

    EXPECT_FALSE(ads.ShowRewarded());
    ads.Initialize(kUnits);
    // 54 frames stop short of the 1.0 s start delay; the next 12 bring the total to 1.1 s and pass
    // it.
    step(0.9f);
    EXPECT_EQ(log.Take(), Reports{});
    step(0.2f);
    EXPECT_EQ(log.Take(), Reports{"initialized [I--]"});
    EXPECT_FALSE(ads.IsInterstitialReady());
    // Loading takes 2.0 s from initialization, so it is due at about 3.0 s. This step ends at 2.9
    // s, the next at 3.1 s.
    step(1.8f);
    EXPECT_EQ(log.Take(), Reports{});
    step(0.2f);
    EXPECT_EQ(log.Take(), (Reports{"interstitial ready [Ii-]", "interstitial loaded [Ii-]",
                                   "rewarded ready [Iir]", "rewarded loaded [Iir]"}));

    ASSERT_TRUE(ads.ShowRewarded());
    // Showing reports at once, without an Update, and the ready flag is already down when the ad
    // is reported open.
    EXPECT_EQ(log.Take(), (Reports{"rewarded not ready [Ii-]", "rewarded opened [Ii-]"}));
    EXPECT_TRUE(ads.IsShowing());
    // One ad at a time.
    EXPECT_FALSE(ads.ShowInterstitial());
    EXPECT_FALSE(ads.ShowRewarded());
    step(3.9f);
    EXPECT_EQ(log.Take(), Reports{});
    // Headless, the ad closes itself when its countdown ends, after the reward.
    step(0.2f);
    EXPECT_EQ(log.Take(), (Reports{"earned [Ii-]", "rewarded closed [Ii-]"}));
    EXPECT_FALSE(ads.IsShowing());
    // The next load begins only after the ad closes: nothing was reported during the 3.9 s it was
    // open, though a load takes 2.0 s.
    step(2.0f);
    EXPECT_EQ(log.Take(), (Reports{"rewarded ready [Iir]", "rewarded loaded [Iir]"}));

    ASSERT_TRUE(ads.ShowInterstitial());
    // 3.1 s outlasts the 3.0 s interstitial, so opening and closing land in one Take, with no
    // reward between them.
    step(3.1f);
    EXPECT_EQ(log.Take(), (Reports{"interstitial not ready [I-r]", "interstitial opened [I-r]",
                                   "interstitial closed [I-r]"}));
    ASSERT_TRUE(ads.ShowRewarded());
    step(10);
    EXPECT_EQ(log.earned, 2);
}

TEST(SimulatedAdService, BadUnitIdsLeaveItOff) {
    TestWorld world;
    // With no delays, the Update below would initialize the service if the ids were accepted.
    SimulatedAdService ads(SimulatedAdOptions{0, 0, 0, 0});
    ReportLog log(ads);
    // Only the first id is malformed, by its capitals, yet that is enough to keep the whole
    // service off.
    ads.Initialize({"0123456789ABCDEF", "fedcba9876543210"});
    world.Frames(5);
    ads.Update();
    EXPECT_FALSE(ads.IsInitialized());
    EXPECT_EQ(log.Take(), Reports{});
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "0123456789ABCDEF"));
}

// Records what the UI layer would draw.
class RecordingPresenter final : public SimulatedAdPresenter {
public:
    // Kept apart from the presenter because the service takes ownership of that; the test reads
    // the record through its own shared pointer.
    struct Calls {
        std::vector<std::string> calls;
        std::vector<SimulatedAdPanel> panels;
    };
    explicit RecordingPresenter(std::shared_ptr<Calls> calls) : _calls(std::move(calls)) {}
    void Open(const SimulatedAdPanel& panel) override { Record("open", panel); }
    void Refresh(const SimulatedAdPanel& panel) override { Record("refresh", panel); }
    void Close() override { _calls->calls.push_back("close"); }

private:
    void Record(const char* what, const SimulatedAdPanel& panel) {
        // Repeats in a row become one entry, so a refresh per frame reads as a single "refresh",
        // while every panel is still kept.
        if (_calls->calls.empty() || _calls->calls.back() != what) _calls->calls.push_back(what);
        _calls->panels.push_back(panel);
    }
    std::shared_ptr<Calls> _calls;
};

TEST(SimulatedAdService, InAWindowThePanelCountsDownAndOnlyThePlayerClosesIt) {
    TestWorld world;
    SimulatedAdService ads(SimulatedAdOptions{0, 0, 1.0, 2.0});
    auto drawn = std::make_shared<RecordingPresenter::Calls>();
    // With a presenter set, the end of the countdown no longer closes the ad; without one, it
    // does.
    ads.SetPresenter(std::make_unique<RecordingPresenter>(drawn));
    ReportLog log(ads);
    ads.Initialize(kUnits);
    // Start and load delays are both zero, so one frame and one Update make the ads ready.
    world.Frames(1);
    ads.Update();
    log.Take();

    ASSERT_TRUE(ads.ShowRewarded());
    // This reference holds only until another panel is recorded, as push_back may move the vector.
    // It is last used before the next Update.
    const SimulatedAdPanel& opened = drawn->panels.front();
    EXPECT_EQ(opened.title, "SIMULATED ADVERTISEMENT");
    EXPECT_EQ(opened.kind, AdKind::Rewarded);
    EXPECT_EQ(opened.unitId, "fedcba9876543210");
    EXPECT_DOUBLE_EQ(opened.secondsLeft, 2.0);
    EXPECT_FALSE(opened.canClose);

    for (int i = 0; i < 60; ++i) {
        world.Frames(1);
        ads.Update();
    }
    // About 1 s of the 2 s countdown has passed, so closing is refused.
    EXPECT_FALSE(ads.RequestClose());
    for (int i = 0; i < 120; ++i) {
        world.Frames(1);
        ads.Update();
    }
    EXPECT_EQ(log.Take(), (Reports{"rewarded not ready [Ii-]", "rewarded opened [Ii-]", "earned [Ii-]"}));
    // The countdown fell frame by frame to 0, and only then could the panel be closed.
    for (size_t i = 1; i < drawn->panels.size(); ++i) {
        EXPECT_LE(drawn->panels[i].secondsLeft, drawn->panels[i - 1].secondsLeft);
        EXPECT_EQ(drawn->panels[i].canClose, drawn->panels[i].secondsLeft <= 0);
    }
    EXPECT_TRUE(drawn->panels.back().canClose);
    // With a panel on screen the ad waits for its close button.
    EXPECT_TRUE(ads.IsShowing());
    // 180 frames make 3 s, a second past the countdown, and still no "close" has been drawn.
    EXPECT_EQ(drawn->calls, (std::vector<std::string>{"open", "refresh"}));

    EXPECT_TRUE(ads.RequestClose());
    EXPECT_FALSE(ads.RequestClose());
    EXPECT_EQ(log.Take(), Reports{"rewarded closed [Ii-]"});
    EXPECT_EQ(drawn->calls.back(), "close");
    EXPECT_EQ(log.earned, 1);
}

TEST(ScriptedAdService, ReportsOnlyWhatTheTestDrives) {
    TestWorld world;
    ScriptedAdService ads;
    ReportLog log(ads);
    ads.Initialize(kUnits);
    EXPECT_EQ(ads.initializeCount(), 1);
    EXPECT_EQ(ads.units().rewarded, kUnits.rewarded);
    // Refused because nothing is ready, but still recorded: showRequests lists two entries at the
    // end.
    EXPECT_FALSE(ads.ShowRewarded());
    world.Frames(600);
    EXPECT_EQ(log.Take(), Reports{});

    ads.ReportInitialized();
    // Also raises the ready flag, so "rewarded ready" is logged before "rewarded loaded".
    ads.ReportLoaded(AdKind::Rewarded);
    EXPECT_TRUE(ads.ShowRewarded());
    // Showing changes nothing by itself: the test decides what the network answers.
    EXPECT_TRUE(ads.IsRewardedReady());
    ads.SetReady(AdKind::Rewarded, false);
    ads.ReportOpened(AdKind::Rewarded);
    ads.ReportEarned();
    ads.ReportClosed(AdKind::Rewarded);
    EXPECT_EQ(log.Take(), (Reports{"initialized [I--]", "rewarded ready [I-r]", "rewarded loaded [I-r]",
                                   "rewarded not ready [I--]", "rewarded opened [I--]", "earned [I--]",
                                   "rewarded closed [I--]"}));
    EXPECT_EQ(ads.showRequests(), (std::vector<AdKind>{AdKind::Rewarded, AdKind::Rewarded}));
}

TEST(AdUnits, IdsAreSixteenLowercaseHexCharacters) {
    for (const char* good : {"0123456789abcdef", "ffffffffffffffff", "0000000000000000"})
        EXPECT_TRUE(AdUnits::IsValidId(good)) << good;
    // One fault each: empty, a character short, one too long, capitals, a letter past f, a leading
    // space, a trailing newline.
    for (const char* bad : {"", "0123456789abcde", "0123456789abcdef0", "0123456789ABCDEF",
                            "0123456789abcdeg", " 123456789abcdef", "0123456789abcde\n"})
        EXPECT_FALSE(AdUnits::IsValidId(bad)) << bad;
    // The explicit length keeps the final NUL as a sixteenth character. As a plain C string it
    // would end at fifteen and fail for its length alone.
    EXPECT_FALSE(AdUnits::IsValidId(std::string_view("0123456789abcde\0", 16)));
}

} // namespace
} // namespace engine
