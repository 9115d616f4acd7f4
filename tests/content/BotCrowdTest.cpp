// The crowd in the game scene: bots come from the pool, walk the level's navigation mesh on
// their hover, a thrown body and blasts knock them over, they get up, die, and come back
// through the pool.
#include "actors/bots/BotBehaviour.h"
#include "actors/bots/BotBehaviourStates.h"
#include "actors/bots/BotHealth.h"
#include "actors/bots/BotLimiter.h"
#include "actors/bots/BotMovement.h"
#include "actors/bots/BotRagdollController.h"
#include "content/Bots.h"
#include "content/Layers.h"
#include "content/Traps.h"
#include "engine/physics/Collider.h"
#include "engine/pool/Pool.h"
#include "health/ExplosionService.h"
#include "tests/content/GameSession.h"

#include <algorithm>
#include <vector>

using namespace engine;
using namespace Korvane;
using namespace Korvane::Bots;
using content::testing::GameSession;

namespace {

std::vector<BotBehaviour*> SpawnedBots() {
    std::vector<BotBehaviour*> bots;
    World::Current().FindObjectsOfType(bots);
    std::erase_if(bots, [](BotBehaviour* bot) { return !Pool::IsSpawned(bot->gameObject()); });
    return bots;
}

int BotMask() {
    return LayerMask::Layer(content::kBotLayer).value | LayerMask::Layer(content::kBotBoneLayer).value;
}

TEST(BotCrowd, BotsRoamAreKnockedOverGetUpDieAndComeBackThroughThePool) {
    GameSession g;
    g.Boot();
    ASSERT_TRUE(g.RunUntil([] { return SpawnedBots().size() == 4; }, 3.5f))
        << "four bots 3 s after the start";
    std::vector<BotBehaviour*> bots = SpawnedBots();
    std::vector<Vector3> start;
    for (BotBehaviour* bot : bots)
        start.push_back(bot->transform().position());
    g.Run(3);
    for (size_t i = 0; i < bots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(bots[i]->StateMachine.IsIn<BotBehaviour::WalkState>());
        EXPECT_TRUE(bots[i]->IsGrounded);
        EXPECT_GT(Vector3::Distance(bots[i]->transform().position(), start[i]), 2.0f) << "it walks";
        EXPECT_NEAR(bots[i]->transform().position().y, 0, 0.1f) << "hovering on the ground";
    }

    // The bots roam the arena among its traps; the two knocked over here are those farthest
    // from the trampoline, which would keep a body lying on it bouncing.
    std::vector<BotBehaviour*> byDistance = bots;
    std::sort(byDistance.begin(), byDistance.end(), [](BotBehaviour* a, BotBehaviour* b) {
        const Vector3 pad = content::TrapsLayout::kTrampoline;
        return Vector3::Distance(a->transform().position(), pad) >
               Vector3::Distance(b->transform().position(), pad);
    });

    // A crate thrown into a bot knocks it over; it gets up and walks on.
    BotBehaviour& struck = *byDistance[0];
    GameObject& crate = g.world.Create("ThrownCrate");
    crate.SetLayer(content::kPropLayer);
    // Dropped from above, so no wall the bot walked up to stands in the way.
    crate.transform().SetPosition(struck._hips->position() + Vector3(0, 1.5f, 0));
    crate.AddComponent<BoxCollider>().SetSize(Vector3(0.5f, 0.5f, 0.5f));
    auto& body = crate.AddComponent<Rigidbody>();
    body.SetMass(10);
    body.SetUseGravity(false);
    body.SetVelocity((struck._hips->position() - crate.transform().position()).Normalized() * 8);
    ASSERT_TRUE(g.RunUntil([&] { return struck._ragdoll->IsActive; }, 1)) << "the crate knocks it over";
    EXPECT_TRUE(struck.StateMachine.IsIn<BotBehaviour::DisabledState>());
    Object::Destroy(crate);
    EXPECT_TRUE(g.RunUntil([&] { return struck.StateMachine.IsIn<BotBehaviour::WalkState>(); }, 12))
        << "it gets up once it lies still";
    EXPECT_FALSE(struck._ragdoll->IsActive);
    EXPECT_FALSE(struck.BotHealth()->IsDead);

    // A light blast knocks a bot over without killing it.
    BotBehaviour& shaken = *byDistance[1];
    ExplosionService::ExplodeInPostiton(shaken.transform().position() + Vector3(0, 0.5f, 0), 2, BotMask(), 4,
                                        10, ForceMode::VelocityChange);
    EXPECT_TRUE(shaken._ragdoll->IsActive);
    EXPECT_FALSE(shaken.BotHealth()->IsDead);
    EXPECT_LT(shaken.BotHealth()->HP, shaken.BotHealth()->TotalHP);

    // A lethal blast over the whole level: every bot ragdolls and dies, or breaks apart.
    g.Run(0.5f);
    bots = SpawnedBots();
    ASSERT_GE(bots.size(), 4u);
    std::vector<int> lives;
    for (BotBehaviour* bot : bots)
        lives.push_back(bot->life());
    ExplosionService::ExplodeInPostiton(Vector3(0, 1, 20), 120, BotMask(), 2, 100000,
                                        ForceMode::VelocityChange);
    for (BotBehaviour* bot : bots) {
        SCOPED_TRACE(bot->gameObject().name());
        if (Pool::IsSpawned(bot->gameObject())) {
            EXPECT_TRUE(bot->BotHealth()->IsDead);
            EXPECT_TRUE(bot->_ragdoll->IsActive);
        }
    }
    ASSERT_TRUE(g.RunUntil([] { return SpawnedBots().empty(); }, 10.5f)) << "the dead go back to the pool";
    EXPECT_GE(BotLimiter::CurrentBotsCount.get(), 0);

    // The pool sends them out again, whole and with full hit points.
    auto reused = [&] {
        for (size_t i = 0; i < bots.size(); ++i)
            if (bots[i]->life() > lives[i] && Pool::IsSpawned(bots[i]->gameObject())) return bots[i];
        return static_cast<BotBehaviour*>(nullptr);
    };
    ASSERT_TRUE(g.RunUntil([&] { return reused() != nullptr; }, 15)) << "a pooled bot comes back";
    BotBehaviour& back = *reused();
    EXPECT_EQ(back.BotHealth()->HP, back.BotHealth()->TotalHP);
    EXPECT_FALSE(back._ragdoll->IsActive);
    g.Run(2);
    EXPECT_TRUE(back.StateMachine.IsIn<BotBehaviour::WalkState>());
    EXPECT_LE(static_cast<int>(BotLimiter::Bots().size()), content::BotLayout::kMaxBots);
}

// The player running into a bot knocks it over.
TEST(BotCrowd, ThePlayerRunningIntoABotKnocksItOver) {
    GameSession g;
    g.Boot();
    ASSERT_TRUE(g.RunUntil([] { return !SpawnedBots().empty(); }, 3.5f));
    BotBehaviour& bot = *SpawnedBots().front();
    // Three metres ahead of the player, standing still once it has landed there (a teleport
    // lifts it off its spring for a moment, and the landing walks on).
    bot._rigidbody->SetPosition(g.position() + Vector3(0, -g.position().y, 3));
    g.Run(0.3f);
    bot._movement->DeactivateNavigation();
    bot._rigidbody->SetVelocity(Vector3::zero);
    g.Run(0.1f);
    ASSERT_FALSE(bot._ragdoll->IsActive);
    g.input().Press("<Keyboard>/w");
    EXPECT_TRUE(g.RunUntil([&] { return bot._ragdoll->IsActive; }, 2)) << "run into, it falls";
    g.input().Release("<Keyboard>/w");
    EXPECT_TRUE(bot.StateMachine.IsIn<BotBehaviour::DisabledState>());
    EXPECT_FALSE(bot.BotHealth()->IsDead);
}

} // namespace
