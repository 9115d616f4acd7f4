/*
 * Builds the world that the bot tests share: floor, attention points, population cap and
 * registered templates, with helpers to spawn, hit and inspect bots. A derived fixture that
 * overrides SetUp has to call BotTest::SetUp first, since spawning looks templates up by name.
 * RegisterTinyBot stands apart, and its template must be registered before a test spawns one.
 */
#pragma once

#include "actors/bots/AttentionPoints.h"
#include "actors/bots/BotBehaviour.h"
#include "actors/bots/BotBehaviourStates.h"
#include "actors/bots/BotHealth.h"
#include "actors/bots/BotLimiter.h"
#include "actors/bots/BotMovement.h"
#include "actors/bots/BotRagdollController.h"
#include "content/Bots.h"
#include "content/Layers.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"
#include "engine/pool/Pool.h"
#include "foundation/time/GlobalFreezer.h"
#include "tests/support/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace Korvane::Bots::testing {

using namespace engine;
using engine::testing::TestWorld;
using engine::testing::VectorNear;

// A flat floor with attention points and the population cap, and the game's bot templates.
class BotTest : public ::testing::Test {
protected:
    // A member, so each test gets a world of its own: gtest constructs a new fixture object for
    // every test.
    TestWorld world;
    GameObject* floor = nullptr;
    AttentionPoints* points = nullptr;
    BotLimiter* limiter = nullptr;

    // Points: (12, 0, 0), (-12, 0, 0), (0, 0, 5).
    void SetUp() override {
        content::SetUpLayers();
        content::RegisterBots();
        floor = &world.Create("Floor");
        // One metre thick and centred at -0.5, so its top is at y = 0 and a bot's y is its height
        // above the floor.
        floor->transform().SetPosition(Vector3(0, -0.5f, 0));
        floor->AddComponent<BoxCollider>().SetSize(Vector3(60, 1, 60));
        floor->SetStatic(true);
        GameObject& list = world.Create("AttentionPoints");
        // Off until Points is filled, so that the component never wakes with an empty list.
        list.SetActive(false);
        points = &list.AddComponent<AttentionPoints>();
        for (const Vector3& at : {Vector3(12, 0, 0), Vector3(-12, 0, 0), Vector3(0, 0, 5)}) {
            GameObject& point = world.Create("Point", &list.transform());
            point.transform().SetPosition(at);
            points->Points.emplace_back(&point.transform());
        }
        list.SetActive(true);
        GameObject& cap = world.Create("BotLimiter");
        limiter = &cap.AddComponent<BotLimiter>();
    }

    BotBehaviour& SpawnBot(const Vector3& at = Vector3::zero, const char* name = content::kBotGrey) {
        return *Pool::Spawn<BotBehaviour>(*Template::Find(name), at, Quaternion::identity);
    }
    // Spawned and walking on the floor with its ragdoll ready.
    BotBehaviour& WalkingBot(const Vector3& at = Vector3::zero) {
        BotBehaviour& bot = SpawnBot(at);
        world.Seconds(0.5f);
        // EXPECT rather than ASSERT, because gtest's fatal checks return without a value and
        // cannot be used in a function that returns a reference.
        EXPECT_TRUE(bot.StateMachine.IsIn<BotBehaviour::WalkState>());
        EXPECT_TRUE(bot._ragdoll->isInited());
        return bot;
    }
    GameObject& Attacker(const Vector3& at) {
        GameObject& attacker = world.Create("Attacker");
        attacker.transform().SetPosition(at);
        return attacker;
    }
    // A hit takes two calls, first the damage and then its source with the position it came from.
    // The source is what an armed bot takes as its target.
    static void Hit(BotBehaviour& bot, GameObject& source, int damage = 1) {
        bot.BotHealth()->ApplyDamage(damage);
        bot.BotHealth()->SetDamageSource(&source, source.transform().position());
    }
    static Vector3 Destination(BotBehaviour& bot) { return bot._movement->Destination(); }
};

// A brain alone (no body, no ragdoll): enough for the cap, the removals and the spawners.
inline void RegisterTinyBot() {
    // With so few components many can be spawned cheaply, and the cap still counts them.
    Template::Register("TinyBot", [](GameObject& root) {
        root.AddComponent<BotHealth>().HP = 10;
        root.AddComponent<BotBehaviour>();
    });
}

} // namespace Korvane::Bots::testing
