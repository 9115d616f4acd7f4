#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "foundation/time/GlobalFreezer.h"
#include "health/Health.h"
#include "tests/support/FeedbackRecorder.h"
#include "tests/support/PhysicsFixture.h"
#include "tests/support/TestWorld.h"
#include "weapons/projectiles/Explosible.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Korvane::testing {

using namespace engine;
using engine::testing::FeedbackRecorder;
using engine::testing::TestWorld;

// A world with a floor, and helpers for explosives: every explosion plays a player named
// after its object, so the recorder tells which went off and in what order.
class ExplosivesWorld {
public:
    TestWorld world;
    FeedbackRecorder recorder;

    ExplosivesWorld() {
        GameObject& floor = world.Create("Floor");
        floor.transform().SetPosition(Vector3(0, -0.5f, 0));
        floor.transform().SetLocalScale(Vector3(200, 1, 200));
        floor.AddComponent<BoxCollider>();
        floor.SetStatic(true);
    }

    // Arms `root` as an explosive: a sphere body, a mesh and an explosion player.
    static Explosible& MakeExplosive(GameObject& root, float delay, float radius = 3, int damage = 100) {
        root.AddComponent<SphereCollider>().SetRadius(0.3f);
        auto& mesh = root.AddComponent<MeshRenderer>();
        auto& explosive = root.AddComponent<Explosible>();
        explosive._delay = delay;
        explosive._radius = radius;
        explosive._damage = damage;
        explosive._impulse = 5;
        explosive._meshRenderer = Ref<Renderer>(&mesh);
        auto& player =
            GameObject::Create(root.name() + "Boom", &root.transform()).AddComponent<FeedbackPlayer>();
        explosive._explosionPlayer = Ref<FeedbackPlayer>(&player);
        return explosive;
    }

    // A standing target with a lot of health, to count and credit blasts.
    Health& Target(const Vector3& at, int hp = 10000) {
        GameObject& object = world.Create("Target");
        object.SetActive(false);
        object.transform().SetPosition(at);
        object.AddComponent<BoxCollider>();
        auto& health = object.AddComponent<Health>();
        health.HP = hp;
        object.SetActive(true);
        return health;
    }

    // Explosions so far, by object, in order.
    std::vector<std::string> Blasts() const {
        std::vector<std::string> out;
        for (const FeedbackEvent& e : recorder.events())
            if (e.kind == FeedbackEventKind::Played && e.object.ends_with("Boom"))
                out.push_back(e.object.substr(0, e.object.size() - 4));
        return out;
    }

    void Run(float seconds) {
        const double until = Time::timeAsDouble() + seconds;
        while (Time::timeAsDouble() < until - 1e-6)
            world.Frames(1);
    }

    ~ExplosivesWorld() {
        if (GlobalFreezer::IsFreezed()) GlobalFreezer::UnfreezeS();
    }
};

} // namespace Korvane::testing
