// The brain: its reactions to damage, the ragdoll and the freeze, its lives in the pool.
#include "tests/actors/bots/BotFixture.h"

#include "health/RagdollPart.h"

#include <algorithm>
#include <climits>

namespace Korvane::Bots::testing {
namespace {

using Brain = BotBehaviour;

TEST_F(BotTest, AFleeingBotReplansAwayFromTheNewestAttacker) {
    BotBehaviour& bot = WalkingBot();
    Hit(bot, Attacker(Vector3(-12, 0, 0)));
    EXPECT_TRUE(bot.StateMachine.IsIn<Brain::RunawayState>());
    EXPECT_TRUE(VectorNear(Destination(bot), Vector3(12, 0, 0))) << "farthest from the first attacker";
    EXPECT_TRUE(bot._movement->IsNavigationActive());
    // Lets the first flight get under way, so that the second hit reaches a bot that is already
    // fleeing.
    world.Frames(2);
    // The new attacker stands exactly where the bot was heading, so a bot that kept its old
    // destination would run straight to it.
    Hit(bot, Attacker(Vector3(12, 0, 0)));
    EXPECT_TRUE(bot.StateMachine.IsIn<Brain::RunawayState>());
    EXPECT_TRUE(VectorNear(Destination(bot), Vector3(-12, 0, 0))) << "farthest from the newest one";
}

TEST_F(BotTest, ADamagedBotThatIsRagdolledOrDeadKeepsItsState) {
    struct Case {
        const char* name;
        bool kill;
    } cases[] = {{"ragdolled", false}, {"dead", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two cases stand 6 m apart, at x = -3 and x = 3, which keeps the body left by the
        // first away from the second.
        BotBehaviour& bot = WalkingBot(Vector3(c.kill ? 3.0f : -3.0f, 0, 0));
        if (c.kill) {
            bot.BotHealth()->Kill();
        } else {
            bot.StartRagdoll();
        }
        // Both ways of going down must lead to this state before the hit; otherwise the same check
        // after it would not show that the hit changed nothing.
        ASSERT_TRUE(bot.StateMachine.IsIn<Brain::DisabledState>());
        Hit(bot, Attacker(Vector3(12, 0, 0)));
        EXPECT_TRUE(bot.StateMachine.IsIn<Brain::DisabledState>());
        EXPECT_FALSE(bot._movement->IsNavigationActive());
    }
}

TEST_F(BotTest, ABotOffALedgeFallsAndLandsIntoWalking) {
    BotBehaviour& bot = SpawnBot(Vector3(0, 3, 0));
    world.Frames(1);
    EXPECT_TRUE(bot.StateMachine.IsIn<Brain::FallState>());
    EXPECT_FALSE(bot._movement->IsNavigationActive()) << "steered by hand while falling";
    // Goes one physics step at a time, because the check inside compares two flags on every step:
    // in the air both must be false, and on the landing step both must turn true together. The
    // limit of 200 steps keeps a bot that never lands from hanging the test.
    for (int step = 0; step < 200 && !bot.IsGrounded; ++step) {
        world.FixedSteps(1);
        EXPECT_EQ(bot.IsGrounded, bot.StateMachine.IsIn<Brain::WalkState>())
            << "walking from the first step the ray finds ground, at step " << step;
    }
    // Tells a real landing from a loop that merely ran out of steps.
    EXPECT_TRUE(bot.IsGrounded);
}

// Dead bots go back to the pool 10 s later with full hit points; a frozen world keeps the
// body down, so the bot resurrects without raising its hips.
TEST_F(BotTest, AKilledBotReturnsToThePoolAfterTenSecondsStandingUpOnlyWhenTheWorldMoves) {
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "moving");
        BotBehaviour& bot = WalkingBot(Vector3(frozen ? 4.0f : -4.0f, 0, 0));
        // Frozen before the kill, so that the whole wait in the pool's favour passes in a frozen
        // world.
        if (frozen) GlobalFreezer::FreezeShortcutS();
        bot.BotHealth()->Kill();
        EXPECT_TRUE(bot._ragdoll->IsActive);
        // This wait and the 0.4 s one below bracket the 10 s: at 9.8 s the bot must still be down,
        // at 10.2 s it must be back in the pool.
        world.Seconds(9.8f);
        EXPECT_TRUE(Pool::IsSpawned(bot.gameObject())) << "still lying there";
        EXPECT_TRUE(bot._ragdoll->IsActive);
        world.Seconds(0.4f);
        EXPECT_FALSE(Pool::IsSpawned(bot.gameObject()));
        EXPECT_FALSE(bot.BotHealth()->IsDead);
        EXPECT_EQ(bot.BotHealth()->HP, bot.BotHealth()->TotalHP);
        EXPECT_TRUE(bot.StateMachine.IsIn<Brain::WalkState>());
        // Lying, the bot stands 1 m below its hips; the stand-up raises them 2 m more.
        const float hipsAbove = bot._hips->position().y - bot.transform().position().y;
        EXPECT_NEAR(hipsAbove, frozen ? 1.0f : 3.0f, 0.2f);
        if (frozen) GlobalFreezer::UnfreezeS();
    }
}

TEST_F(BotTest, TheFreezeStopsNavigationAtOnceAndTheAnimatorAfterATenthOfASecond) {
    BotBehaviour& bot = WalkingBot();
    GlobalFreezer::FreezeShortcutS();
    EXPECT_FALSE(bot._movement->IsNavigationActive());
    EXPECT_FALSE(bot._lookTarget);
    // Together with the next wait this brackets the tenth of a second: the animator is still on at
    // 0.08 s and off at 0.12 s.
    world.Seconds(0.08f);
    EXPECT_TRUE(bot._animator->enabled());
    world.Seconds(0.04f);
    EXPECT_FALSE(bot._animator->enabled());
    // No time passes between this call and the checks after it, so the thaw must restore
    // navigation and the animator at once, unlike the delayed stop.
    GlobalFreezer::UnfreezeS();
    EXPECT_TRUE(bot._movement->IsNavigationActive());
    EXPECT_TRUE(bot._animator->enabled());
}

// The time gun's freeze and thaw over a bot lying down leave it lying where it lies, its
// animator off until it gets up.
TEST_F(BotTest, AFreezeAndThawOverABotLyingDownLeaveItLyingThere) {
    // Placed about 8.5 m from the origin, so that a body wrongly moved there would miss the 0.3 m
    // limit below by far.
    BotBehaviour& bot = WalkingBot(Vector3(6, 0, 6));
    bot.StartRagdoll();
    // Gives the body time to settle, so that the position stored next is where it lies and not a
    // point of its fall.
    world.Seconds(2);
    const Vector3 lying = bot._hips->position();
    GlobalFreezer::FreezeShortcutS();
    world.Seconds(0.5f);
    GlobalFreezer::UnfreezeS();
    world.Frames(3);
    EXPECT_TRUE(bot.StateMachine.IsIn<Brain::DisabledState>());
    EXPECT_FALSE(bot._animator->enabled());
    EXPECT_FALSE(bot._movement->IsNavigationActive());
    EXPECT_LT((bot._hips->position() - lying).Magnitude(), 0.3f) << "not stood up at the origin";
}

TEST_F(BotTest, TheAnimatorRestartsWithTheStandUpFiveFramesAfterEachEnable) {
    // The second pass spawns again after a despawn, which shows that the five frames are counted
    // afresh and that the clip from the first life is no longer playing.
    for (int life = 0; life < 2; ++life) {
        SCOPED_TRACE(life);
        BotBehaviour& bot = SpawnBot(Vector3(0, 0, 2));
        world.Frames(4);
        EXPECT_FALSE(bot._animationMixer->IsPlaying(bot._standUp.clip));
        world.Frames(1);
        EXPECT_TRUE(bot._animationMixer->IsPlaying(bot._standUp.clip));
        bot.Despawn();
    }
}

TEST_F(BotTest, APreviewNeverRegistersAndItsBrainNeverRuns) {
    GameObject& preview = BotBehaviour::InstantiatePreview(*Template::Find(content::kBotGrey),
                                                           Vector3(0, 0, 3), Quaternion::identity);
    auto* bot = preview.GetComponent<BotBehaviour>();
    ASSERT_NE(bot, nullptr);
    EXPECT_TRUE(bot->IsPreview);
    EXPECT_FALSE(bot->enabled());
    EXPECT_EQ(BotLimiter::CurrentBotsCount.get(), 0);
    EXPECT_TRUE(BotLimiter::Bots().empty());
    // Leaves ample time for the restart that a spawned bot makes five frames after it is enabled,
    // and for a late registration, which the count at the end would reveal.
    world.Seconds(1);
    EXPECT_TRUE(bot->StateMachine.IsIn<Brain::DisabledState>());
    EXPECT_FALSE(bot->_animationMixer->IsPlaying(bot->_standUp.clip)) << "its animator is never restarted";
    EXPECT_FALSE(bot->_animator->enabled());
    EXPECT_FALSE(bot->_movement->IsNavigationActive());
    EXPECT_EQ(BotLimiter::CurrentBotsCount.get(), 0);
}

TEST_F(BotTest, TwentyReusesLeaveOneSetOfHandlersAndOneReaction) {
    BotBehaviour* bot = &SpawnBot();
    // Reads the counts anew on each call, in a fixed order, so that two results can be compared as
    // whole vectors.
    auto handlers = [&] {
        return std::vector<size_t>{bot->BotHealth()->OnDeath.Count(),
                                   bot->BotHealth()->OnDamagedSource.Count(),
                                   bot->_ragdoll->OnRagdolled.Count(),
                                   bot->_ragdoll->OnForcedRagdollEnd.Count(), bot->_movement->OnJump.Count()};
    };
    world.Frames(2);
    // Taken once the first life has subscribed its handlers; a life that added one without
    // removing it would leave that count 20 higher after the loop.
    const std::vector<size_t> first = handlers();
    for (int reuse = 0; reuse < 20; ++reuse) {
        bot->Despawn();
        BotBehaviour* again = &SpawnBot();
        // The counts are read through the first pointer, so they say something about reuse only if
        // each spawn returns that same bot.
        ASSERT_EQ(again, bot) << "the pool hands the same bot back";
        world.Frames(1);
    }
    EXPECT_EQ(handlers(), first);
    EXPECT_EQ(BotLimiter::CurrentBotsCount.get(), 1);

    int deaths = 0;
    BotHealth::OnBotDestroyed->Add([&] { ++deaths; });
    world.Seconds(0.5f);
    bot->BotHealth()->ApplyDamage(INT_MAX);
    EXPECT_EQ(deaths, 1);
    // Past the 10 s return to the pool. The death and the return both concern the same bot, and
    // taking it off the count twice would give -1 instead of 0.
    world.Seconds(10.2f);
    EXPECT_FALSE(Pool::IsSpawned(bot->gameObject()));
    EXPECT_EQ(BotLimiter::CurrentBotsCount.get(), 0) << "one removal, counted once";
}

TEST_F(BotTest, OnBotDestroyedIsRaisedOnTheFirstDeathOfEachLifeOnly) {
    int deaths = 0;
    BotHealth::OnBotDestroyed->Add([&] { ++deaths; });
    BotBehaviour& bot = WalkingBot();
    bot.BotHealth()->Kill();
    // The body is still lying there and can be hit, so neither further damage nor KillNow may
    // raise the event again.
    for (int hit = 0; hit < 3; ++hit)
        bot.BotHealth()->ApplyDamage(10);
    bot.BotHealth()->KillNow();
    EXPECT_EQ(deaths, 1);
    bot.Despawn();
    // The result is not needed: the bot just despawned is handed out again, so the reference above
    // names the new life.
    SpawnBot();
    bot.BotHealth()->Kill();
    EXPECT_EQ(deaths, 2) << "the next life dies once more";
}

// Knocked down again as it gets up, or as the world moves again after its ragdoll ended in a
// frozen world, a bot falls from where it lay: its legs start on the floor, not inside it, and the ragdoll
// comes to rest.
TEST_F(BotTest, ABotKnockedDownAgainRightAfterItsRagdollEndsFallsOnTheFloorAndComesToRest) {
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "moving");
        BotBehaviour& bot = WalkingBot(Vector3(frozen ? 4.0f : -4.0f, 0, 0));
        bot.StartRagdoll();
        ASSERT_TRUE(bot.StateMachine.IsIn<Brain::DisabledState>());
        if (frozen) {
            world.Seconds(1.5f); // lying on the floor
            GlobalFreezer::FreezeShortcutS();
        }
        // The ragdoll's end is awaited by state and not by a fixed time, with 1200 frames as the
        // limit; the assertion after the loop catches a bot that stayed down.
        for (int frame = 0; frame < 1200 && bot.StateMachine.IsIn<Brain::DisabledState>(); ++frame)
            world.Frames(1);
        ASSERT_FALSE(bot.StateMachine.IsIn<Brain::DisabledState>()) << "its ragdoll ended";
        if (frozen) GlobalFreezer::UnfreezeS();
        // A single frame, so that the second fall starts while the bot is still getting up, or
        // right after the thaw in the frozen run.
        world.Frames(1);
        bot.StartRagdoll();
        ASSERT_TRUE(bot.StateMachine.IsIn<Brain::DisabledState>());
        world.Frames(2);
        // Height of the lowest bone that has a body; parts that are gone or have none are skipped.
        auto lowest = [&] {
            float y = 1e9f;
            for (const Ref<RagdollPart>& part : bot._ragdoll->RagdollParts())
                if (Rigidbody* body = part ? part->rigidbody() : nullptr) y = std::min(y, body->position().y);
            return y;
        };
        EXPECT_GT(lowest(), -0.05f) << "no bone starts inside the floor";
        world.Seconds(5);
        // The fastest bone decides, so one limb still twitching is enough to fail the check for
        // rest.
        float fastest = 0;
        for (const Ref<RagdollPart>& part : bot._ragdoll->RagdollParts())
            if (Rigidbody* body = part ? part->rigidbody() : nullptr)
                fastest = std::max(fastest, body->velocity().Magnitude());
        EXPECT_LT(fastest, 0.2f) << "at rest 5 s later";
        // Measured again because a body could also come to rest after sinking into the floor.
        EXPECT_GT(lowest(), -0.05f);
    }
}

} // namespace
} // namespace Korvane::Bots::testing
