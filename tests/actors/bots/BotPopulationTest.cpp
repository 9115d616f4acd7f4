// The cap, the delayed removals tied to one life, the autospawner and the refill.
#include "actors/bots/BotAutospawner.h"
#include "actors/bots/BotsCountUI.h"
#include "actors/bots/PopulationController.h"
#include "engine/ui/Text.h"
#include "tests/actors/bots/BotFixture.h"

namespace Korvane::Bots::testing {
namespace {

class Population : public BotTest {
protected:
    void SetUp() override {
        BotTest::SetUp();
        RegisterTinyBot();
    }
    BotBehaviour& Tiny() {
        return *Pool::Spawn<BotBehaviour>(*Template::Find("TinyBot"), Vector3::zero, Quaternion::identity);
    }
    // The counter and the list are read separately because they part at the cap: a bot being sent
    // away leaves the list at once but is counted until its removal.
    static int Count() { return BotLimiter::CurrentBotsCount.get(); }
    static int Listed() { return static_cast<int>(BotLimiter::Bots().size()); }
};

TEST_F(Population, AnEleventhBotSendsTheOldestAwayHalfASecondLaterAndIsCountedMeanwhile) {
    std::vector<BotBehaviour*> bots;
    for (int i = 0; i < 10; ++i)
        bots.push_back(&Tiny());
    EXPECT_EQ(Count(), 10);
    // A second registration in the same life must change neither the count nor the order by age.
    BotLimiter::RegisterBotS(*bots[3]);
    EXPECT_EQ(Count(), 10) << "once per life";
    BotBehaviour& eleventh = Tiny();
    EXPECT_EQ(Listed(), 10);
    EXPECT_EQ(BotLimiter::Bots().front().get(), bots[1]);
    EXPECT_EQ(BotLimiter::Bots().back().get(), &eleventh);
    // 0.45 s and then another 0.1 s bracket the half-second delay: still spawned and counted at
    // the first reading, gone at the second.
    world.Seconds(0.45f);
    EXPECT_EQ(Count(), 11);
    EXPECT_TRUE(Pool::IsSpawned(bots[0]->gameObject()));
    world.Seconds(0.1f);
    EXPECT_FALSE(Pool::IsSpawned(bots[0]->gameObject()));
    EXPECT_EQ(Count(), 10);
    EXPECT_EQ(Listed(), 10);
}

// A removal started in one life and the bot back from the pool before it is due: the next
// life stays out, counted once.
TEST_F(Population, ADelayedRemovalOfAnEarlierLifeNeverTouchesTheNextOne) {
    struct Case {
        const char* name;
        int delayMs;
    } cases[] = {{"after death", BotBehaviour::kDeathRemovalDelay},
                 {"at the cap", BotBehaviour::kImmediateRemovalDelay}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BotBehaviour& bot = Tiny();
        bot.DestroyBot(c.delayMs);
        world.Seconds(0.2f);
        bot.Despawn();
        BotBehaviour& again = Tiny();
        // The case rests on the pool handing back the same object; with another one the old
        // removal could not reach it anyway.
        ASSERT_EQ(&again, &bot);
        const int life = bot.life();
        // The delay runs from DestroyBot, 0.2 s before the respawn, so this wait goes well past
        // the moment when the old removal would have struck.
        world.Seconds(c.delayMs / 1000.0f + 0.5f);
        EXPECT_TRUE(Pool::IsSpawned(bot.gameObject()));
        EXPECT_EQ(bot.life(), life);
        EXPECT_EQ(Count(), 1);
        EXPECT_EQ(Listed(), 1);
        bot.Despawn();
        EXPECT_EQ(Count(), 0);
    }
}

TEST_F(Population, ABotDestroyedOrDespawnedByAnyWayLeavesTheCapOnce) {
    BotBehaviour& destroyed = Tiny();
    BotBehaviour& pooled = Tiny();
    Tiny();
    EXPECT_EQ(Count(), 3);
    Object::Destroy(destroyed.gameObject());
    // The destroyed bot is looked for only after a frame has run, while the pooled one below is
    // counted out at once.
    world.Frames(1);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Listed(), 2);
    // Despawned twice, through the pool and then through the bot itself; the count may drop by one
    // only.
    Pool::Despawn(pooled.gameObject());
    pooled.Despawn();
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Listed(), 1);
}

// The first four arrive between 2.9 and 3.1 s, and ticks then follow every 5 s. A tick that falls
// in a freeze is skipped rather than made up on release, so the frozen round reaches 5 one tick
// later than the moving one.
TEST_F(Population, TheAutospawnerFillsToOneShortOfItsMinimumAndAddsOneEveryFiveSecondsUnlessFrozen) {
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen at the tick" : "moving");
        // Each round has its own world, so the layers, the template and the cap are set up again
        // in it.
        TestWorld local;
        content::SetUpLayers();
        RegisterTinyBot();
        GameObject& cap = local.Create("Cap");
        cap.AddComponent<BotLimiter>();
        GameObject& point = local.Create("SpawnPoint");
        GameObject& object = local.Create("Autospawner");
        object.SetActive(false);
        auto& spawner = object.AddComponent<BotAutospawner>();
        spawner.BotTemplates = {Template::Find("TinyBot")};
        spawner._spawnPoints = {Ref<Transform>(&point.transform())};
        object.SetActive(true);
        local.Seconds(2.9f);
        EXPECT_EQ(Count(), 0);
        local.Seconds(0.2f);
        EXPECT_EQ(Count(), 4);
        if (frozen) GlobalFreezer::FreezeShortcutS();
        local.Seconds(5);
        EXPECT_EQ(Count(), frozen ? 4 : 5);
        if (frozen) GlobalFreezer::UnfreezeS();
        local.Seconds(5);
        EXPECT_EQ(Count(), 5) << "the rhythm goes on; the minimum is kept";
        local.Seconds(5);
        EXPECT_EQ(Count(), 5);
        // Disabled, it adds no more, also when the count falls.
        spawner.SetEnabled(false);
        BotLimiter::Bots().front()->Despawn();
        // Two ticks' worth of time with the count below the minimum, so a spawner still running
        // would have shown itself.
        local.Seconds(10);
        EXPECT_EQ(Count(), 4);
    }
}

TEST_F(Population,
       ADeathBelowTheTargetRefillsOneBotASecondUntilTheTargetAndTheControllerLetsGoWhenDestroyed) {
    // The event outlives the controller, so the count from before is what it must return to
    // afterwards.
    const size_t listenersBefore = BotHealth::OnBotDestroyed->Count();
    GameObject& point = world.Create("SpawnPoint");
    GameObject& object = world.Create("Population");
    object.SetActive(false);
    auto& population = object.AddComponent<PopulationController>();
    population._spawnable = {Template::Find("TinyBot")};
    population._spawnPoints = {Ref<Transform>(&point.transform())};
    population._targetPopulation = 3;
    object.SetActive(true);
    BotBehaviour& first = Tiny();
    EXPECT_EQ(population._populationCounter, 1);
    world.Seconds(2);
    EXPECT_EQ(Count(), 1) << "nothing refills before a death";

    // Counts bot objects, not living bots, so the dead one is included: four at the end are one
    // body and the three of the target.
    auto made = [] {
        std::vector<BotBehaviour*> bots;
        World::Current().FindObjectsOfType(bots);
        return static_cast<int>(bots.size());
    };
    first.BotHealth()->Kill();
    // The death takes the counter from 1 to 0 and the immediate refill puts it back to 1. The
    // other two follow at one-second intervals.
    EXPECT_EQ(population._populationCounter, 1) << "one made at once";
    EXPECT_EQ(made(), 2);
    world.Seconds(1.05f);
    EXPECT_EQ(made(), 3);
    world.Seconds(1);
    EXPECT_EQ(made(), 4);
    EXPECT_EQ(population._populationCounter, 3);
    world.Seconds(3);
    EXPECT_EQ(made(), 4) << "the target is reached";

    Object::Destroy(object);
    world.Frames(1);
    EXPECT_EQ(BotHealth::OnBotDestroyed->Count(), listenersBefore);
}

TEST_F(Population, TheCountReadOutShowsTheCountAndTheCapMinusOne) {
    Tiny();
    Tiny();
    GameObject& object = world.Create("BotsCount");
    auto& text = object.AddComponent<Text>();
    object.AddComponent<UI::BotsCountUI>()._countTMP = Ref<Text>(&text);
    world.Frames(1);
    EXPECT_EQ(text.text(), "Remove in release. Bots: 2 / 9");
}

} // namespace
} // namespace Korvane::Bots::testing
