#include "character/player/PlayerDeath.h"
#include "character/player/CharSpawnPoints.h"
#include "engine/core/Time.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/platform/Services.h"
#include "engine/ui/CanvasGroup.h"
#include "interface/ads/AdsInit.h"
#include "interface/hud/DarkCanvas.h"
#include "tests/character/PlayerRig.h"

#include <optional>

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;

namespace {

// The player rig with its respawn, a black fade, the ad bootstrap over a scripted service
// and (unless told otherwise) two spawn points far from where the player stands.
class Respawn : public ::testing::Test, public PlayerRig {
protected:
    PlayerDeath* death = nullptr;
    CanvasGroup* black = nullptr;
    ScriptedAdService* ads = nullptr;
    FeedbackPlayer* deathFeedback = nullptr;
    FeedbackPlayer* resurrectFeedback = nullptr;
    std::vector<float> deathFeedbackTimes;
    std::vector<float> resurrectTimes;

    explicit Respawn(bool withSpawnPoints = true) {
        ads = &Services::Current().SetAds(std::make_unique<ScriptedAdService>());
        world.Create("AdsInit").AddComponent<Network::AdsInit>();

        GameObject& fade = world.Create("DarkCanvas");
        black = &fade.AddComponent<CanvasGroup>();
        black->alpha = 0;
        fade.SetActive(false);
        fade.AddComponent<DarkCanvas>()._canvasGroup = Ref<CanvasGroup>(black);
        fade.SetActive(true);

        if (withSpawnPoints) {
            GameObject& spawns = world.Create("Spawns");
            spawns.SetActive(false);
            auto& set = spawns.AddComponent<CharSpawnPoints>();
            for (float x : {20.0f, 30.0f}) {
                Transform& point = world.Create("Point", &spawns.transform()).transform();
                point.SetPosition(Vector3(x, 1, 0));
                set._points.emplace_back(&point);
            }
            spawns.SetActive(true);
        }

        deathFeedback = &world.Create("DeathFeedback").AddComponent<FeedbackPlayer>();
        resurrectFeedback = &world.Create("ResurrectFeedback").AddComponent<FeedbackPlayer>();
        deathFeedback->onPlay.Add([this](FeedbackPlayer&) { deathFeedbackTimes.push_back(Time::time()); });
        resurrectFeedback->onPlay.Add([this](FeedbackPlayer&) { resurrectTimes.push_back(Time::time()); });

        rig->SetActive(false);
        death = &rig->AddComponent<PlayerDeath>();
        death->_health = Ref<Health>(health);
        death->_ragdollController = Ref<CharacterRagdollController>(ragdoll);
        death->_characterController = Ref<CharacterController>(character);
        death->_deathPlayer = Ref<FeedbackPlayer>(deathFeedback);
        death->_resurrectPlayer = Ref<FeedbackPlayer>(resurrectFeedback);
        rig->SetActive(true);
        // Standing still long enough for the ragdoll's rest check to have set its flag: a
        // flag from before the death must not shorten the wait.
        world.Seconds(3, 0.02f);
    }

    bool Black() const { return black->gameObject().activeSelf() && black->alpha >= 0.999f; }
    bool Standing() const { return character->StateMachine.IsIn<CharacterThirdPerson::RunState>(); }
};

class RespawnWithoutSpawnPoints : public Respawn {
protected:
    RespawnWithoutSpawnPoints() : Respawn(false) {}
};

} // namespace

TEST_F(Respawn, TheTimelineFromAStandingDeathToTheCharacterOnItsFeetAgain) {
    ASSERT_TRUE(ragdoll->CanExit) << "the rest flag stands before the death";
    const float died = Time::time();
    health->Kill();

    std::optional<float> fadeStart, requested, reset, standing;
    bool blackAtRequest = false, blackUntilFadeIn = true, invulAfterReset = false;
    while (Time::time() - died < 30 && !standing) {
        world.FixedSteps(1);
        const float now = Time::time();
        if (!requested && !ads->showRequests().empty()) {
            requested = now;
            blackAtRequest = Black();
        }
        // Black from the end of the 0.3 s fade until the fade back.
        if (!fadeStart && black->alpha > 0) fadeStart = now;
        if (fadeStart && now >= *fadeStart + 0.3f && resurrectTimes.empty())
            blackUntilFadeIn = blackUntilFadeIn && Black();
        if (!reset && !health->IsDead) {
            reset = now;
            invulAfterReset = health->IsInvul;
            EXPECT_EQ(health->HP, health->TotalHP);
            ASSERT_NE(hipsPart(), nullptr);
            EXPECT_EQ(hipsPart()->_health, hipsPart()->_maxHealth) << "the bones' health is refilled";
        }
        if (reset && Standing()) standing = now;
        // A hurt bone, to see it refilled.
        if (!reset && hipsPart()) hipsPart()->_health = 10;
    }
    ASSERT_TRUE(standing) << "the character stands again";
    ASSERT_EQ(deathFeedbackTimes.size(), 1u);
    EXPECT_GE(deathFeedbackTimes[0] - died, 5.0f) << "the body must come to rest first";
    ASSERT_TRUE(requested);
    EXPECT_EQ(ads->showRequests(), (std::vector<AdKind>{AdKind::Interstitial}));
    // 3 s after the death feedback the fade begins, 0.5 s later the request (each wait may
    // end up to a frame late).
    ASSERT_TRUE(fadeStart);
    EXPECT_NEAR(*fadeStart - deathFeedbackTimes[0], 3.0f, 0.07f);
    EXPECT_NEAR(*requested - *fadeStart, 0.5f, 0.03f);
    EXPECT_TRUE(blackAtRequest) << "the interstitial is asked for while the screen is black";
    EXPECT_TRUE(blackUntilFadeIn);
    ASSERT_EQ(resurrectTimes.size(), 1u);
    EXPECT_GT(resurrectTimes[0], *requested);
    EXPECT_GE(*standing - died, 9.0f) << "a standing death takes at least 9 s to respawn";
    EXPECT_TRUE(death->isDeathProcessing()) << "until 1.5 s after movement resumed";
    EXPECT_TRUE(invulAfterReset);

    Vector3 capsule = character->rigidbody()->position();
    EXPECT_TRUE(std::fabs(capsule.x - 20) < 0.5f || std::fabs(capsule.x - 30) < 0.5f) << capsule.x;
    EXPECT_FALSE(character->rigidbody()->isKinematic());

    world.Seconds(0.35f, 0.02f);
    EXPECT_FALSE(black->gameObject().activeSelf()) << "the fade back to 0 hides the black canvas";
    world.Seconds(1.5f, 0.02f);
    EXPECT_FALSE(death->isDeathProcessing());

    // Invulnerable for 10 s of game time from the reset: hits do nothing until then.
    world.Seconds(*reset + 9.8f - Time::time(), 0.02f);
    health->ApplyDamage(30);
    EXPECT_EQ(health->HP, health->TotalHP);
    world.Seconds(0.4f, 0.02f);
    EXPECT_FALSE(health->IsInvul);
    health->ApplyDamage(30);
    EXPECT_EQ(health->HP, health->TotalHP - 30);
}

TEST_F(Respawn, ADeathWhileProcessingStartsNoSecondSequenceAndIsRespawnedAfterwards) {
    health->Kill();
    float start = Time::time();
    while (deathFeedbackTimes.empty() && Time::time() - start < 20)
        world.FixedSteps(1);
    ASSERT_TRUE(death->isDeathProcessing());
    death->Death();
    // Only a kill that ignores invulnerability can reach the reset body.
    while (health->IsDead && Time::time() - start < 30)
        world.FixedSteps(1);
    world.Seconds(0.5f, 0.02f);
    health->KillNow();
    ASSERT_TRUE(health->IsDead);
    world.Seconds(0.9f, 0.02f);
    EXPECT_TRUE(death->isDeathProcessing());
    EXPECT_EQ(deathFeedbackTimes.size(), 1u) << "no second sequence while one is processing";
    EXPECT_EQ(ads->showRequests().size(), 1u);

    // The dead body is not left lying once the sequence ends.
    start = Time::time();
    while (health->IsDead && Time::time() - start < 30)
        world.FixedSteps(1);
    EXPECT_FALSE(health->IsDead);
    EXPECT_EQ(deathFeedbackTimes.size(), 2u);
}

// A body that never comes to rest (falling out of the level, rocking for ever) is respawned
// once the longest wait has passed, with a warning.
TEST_F(Respawn, ABodyThatNeverRestsIsRespawnedAfterTheLongestWait) {
    health->Kill();
    const float died = Time::time();
    while (health->IsDead && Time::time() - died < 40) {
        // Kept sliding until the sequence gives up waiting.
        if (!death->isDeathProcessing() && hips()) hips()->SetVelocity(Vector3(2, 0, 0));
        world.FixedSteps(1);
    }
    EXPECT_FALSE(health->IsDead);
    EXPECT_GE(Time::time() - died, death->_maxRestWait + 4) << "the rest of the sequence still runs";
    EXPECT_LT(Time::time() - died, death->_maxRestWait + 6);
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "has not come to rest"));
}

TEST_F(RespawnWithoutSpawnPoints, TheRespawnEndsInPlaceWithAnError) {
    health->Kill();
    float start = Time::time();
    while ((health->IsDead || death->isDeathProcessing()) && Time::time() - start < 30)
        world.FixedSteps(1);
    EXPECT_FALSE(health->IsDead);
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "no spawn point"));
    EXPECT_LT(std::fabs(character->rigidbody()->position().x), 2.0f) << "where the body lay";
    world.Seconds(0.5f, 0.02f);
    EXPECT_FALSE(black->gameObject().activeSelf()) << "the screen is not left black";
}
