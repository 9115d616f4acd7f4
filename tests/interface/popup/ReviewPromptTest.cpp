// The review prompt: the platform's flow at most once per installation, the store page
// otherwise, and the character that thanks.
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "interface/popup/InAppReviewManager.h"
#include "interface/popup/RateCollector.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;
using Korvane::InAppReviewManager;

namespace {

// Used both as the configured store page and as the expected opened link, so a test fails if
// another page is opened.
constexpr const char* kStore = "https://store.example/korvane";

// A review service that grants tickets and notes whether "rewApi" was stored when the flow
// was launched.
class CheckingReview final : public ReviewService {
public:
    // Set to false before RequestReview to have the ticket refused; the result then carries an
    // error and no ticket.
    bool grant = true;
    int requests = 0;
    int launches = 0;
    bool storedAtLaunch = false;
    void RequestReviewTicket(TicketCallback callback) override {
        ++requests;
        ReviewTicketResult result;
        if (grant)
            result.ticket = ReviewTicket{"t1"};
        else
            result.error = "no ticket";
        // The result and the callback are captured by value, so the answer stays valid even if it
        // is given after this method has returned.
        Answer([callback, result] { callback(result); });
    }
    void LaunchReview(const ReviewTicket&, LaunchCallback callback) override {
        ++launches;
        // Read before the answer is given, so it shows what was stored when the launch began and
        // not what its outcome led to.
        storedAtLaunch = Prefs::HasKey(InAppReviewManager::kReviewKey);
        // The flow reports failure on each launch. A key found in the settings can therefore not
        // depend on a successful review.
        Answer([callback] { callback(ReviewLaunchResult{false, "the flow failed"}); });
    }
};

class ReviewPromptTest : public ::testing::Test {
public:
    TestWorld world;
    // The services own the fake, and this reference is kept to set and read it. It is valid while
    // the fake stays installed.
    CheckingReview& review = Services::Current().SetReview(std::make_unique<CheckingReview>());
    RecordingExternalLinks& links = Services::Current().SetLinks(std::make_unique<RecordingExternalLinks>());

    ReviewPromptTest() {
        PlatformConfig config;
        config.storePageUrl = kStore;
        Services::Current().SetConfig(config);
    }
    // Each call makes a new object with a new manager, so a second call plays the part of a later
    // prompt with the same stored settings.
    InAppReviewManager& Manager() { return world.Create("Review").AddComponent<InAppReviewManager>(); }
};

TEST_F(ReviewPromptTest, WithTheFlowShownBeforeNoTicketIsAskedForAndAgreeingOpensTheStorePage) {
    // Stored before the manager is created, as it would be on a run after the flow had been shown.
    Prefs::SetInt(InAppReviewManager::kReviewKey, 1);
    InAppReviewManager& manager = Manager();
    manager.RequestReview();
    // The frames give an answer time to arrive, so that zero requests means none was made and not
    // that one is still pending.
    world.Frames(3);
    EXPECT_EQ(review.requests, 0);
    manager.ShowReview();
    world.Frames(3);
    EXPECT_EQ(review.launches, 0);
    EXPECT_EQ(links.opened(), std::vector<std::string>{kStore});
}

TEST_F(ReviewPromptTest, WithATicketTheKeyIsStoredBeforeTheFlowLaunchesEvenWhenItFails) {
    InAppReviewManager& manager = Manager();
    manager.RequestReview();
    world.Frames(3);
    // Stops here without a ticket, since ShowReview would then take the store page and the checks
    // below would fail for another reason.
    ASSERT_TRUE(manager.isReviewLoaded());
    EXPECT_TRUE(world.log().Contains(LogLevel::Info, "Request review"));
    manager.ShowReview();
    world.Frames(3);
    EXPECT_EQ(review.launches, 1);
    EXPECT_TRUE(review.storedAtLaunch);
    EXPECT_FALSE(manager.isReviewLoaded()) << "the ticket is spent";
    EXPECT_TRUE(links.opened().empty());
    // The first manager's key is in the settings now, so a fresh manager must decide against the
    // platform's flow.
    EXPECT_FALSE(Manager().callReviewApi()) << "a later prompt never asks again";
}

TEST_F(ReviewPromptTest, AFailedTicketRequestLeavesTheStorePage) {
    review.grant = false;
    InAppReviewManager& manager = Manager();
    manager.RequestReview();
    world.Frames(3);
    EXPECT_FALSE(manager.isReviewLoaded());
    manager.ShowReview();
    world.Frames(3);
    EXPECT_EQ(review.launches, 0);
    EXPECT_EQ(links.opened(), std::vector<std::string>{kStore});
    // A refused ticket showed no flow, so the key must stay absent; storing it here would use up
    // the one showing.
    EXPECT_FALSE(Prefs::HasKey(InAppReviewManager::kReviewKey));
}

// A clip with a name and a length but no motion, which is enough to test when one clip gives way
// to the next.
ClipPtr Clip(const char* name, float seconds) {
    ClipPtr clip = AnimationClip::Create(name);
    clip->SetLength(seconds);
    return clip;
}

TEST(RateCollector, AGreetingWhileThankingIsIgnoredAndAThanksWaitsForAGreetingToEnd) {
    TestWorld world;
    GameObject& character = world.Create("RateCollector");
    auto& mixer = character.AddComponent<AnimationPlayer>();
    auto& collector = character.AddComponent<RateCollector>();
    collector._animationMixer = Ref<AnimationPlayer>(&mixer);
    collector._idleClip = ClipTransition(Clip("Idle", 2));
    collector._helloClip = ClipTransition(Clip("Hello", 1));
    collector._thanksClip = ClipTransition(Clip("Thanks", 1));
    // One frame lets the collector start and take up its idle clip before it is asked anything.
    world.Frames(1);
    ASSERT_TRUE(collector.isIdle());

    collector.SayThanks();
    EXPECT_FALSE(collector.isIdle());
    world.Seconds(0.2f);
    // The greeting comes 0.2 s into a thanks of 1 s. It must be dropped, not queued: 1.4 s after
    // the thanks began the character is idle again, where a queued greeting would still be
    // playing.
    collector.SayHello();
    world.Seconds(0.2f);
    EXPECT_FALSE(mixer.IsPlaying(collector._helloClip.clip)) << "no greeting while it thanks";
    world.Seconds(1);
    EXPECT_TRUE(collector.isIdle());

    collector.SayHello();
    // Asked for at once, but held back. The greeting runs from 0 to 1 s and the thanks from 1 to 2
    // s, so the checks at 0.5, 1.5 and 2.5 s fall well inside greeting, thanks and idle.
    collector.SayThanks();
    world.Seconds(0.5f);
    EXPECT_TRUE(mixer.IsPlaying(collector._helloClip.clip)) << "the greeting plays out first";
    world.Seconds(1);
    EXPECT_TRUE(mixer.IsPlaying(collector._thanksClip.clip));
    world.Seconds(1);
    EXPECT_TRUE(collector.isIdle());
}

} // namespace
