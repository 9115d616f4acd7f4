#pragma once

#include "character/locomotion/CharacterRagdollController.h"
#include "character/player/CharacterController.h"
#include "content/Content.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "health/Health.h"
#include "tests/support/InputInjector.h"
#include "tests/support/TestWorld.h"

#include <functional>
#include <gtest/gtest.h>

namespace content::testing {

using namespace engine;

// The game booted headless through its real start-up chain, with handles on the player.
class GameSession {
public:
    engine::testing::TestWorld world;
    Korvane::CharacterController* character = nullptr;
    Korvane::CharacterRagdollController* ragdoll = nullptr;
    Korvane::Health* health = nullptr;

    // Boots and steps frames until the player stands in the game scene (at most two seconds).
    void Boot() {
        RegisterAll();
        world.world().LoadScene(kBootScene);
        for (int frame = 0; frame < 120 && !character; ++frame) {
            world.Frames(1);
            character = world.world().FindFirstObjectOfType<Korvane::CharacterController>();
        }
        ASSERT_NE(character, nullptr) << "the game scene holds the player";
        ragdoll = character->GetComponentInParent<Korvane::CharacterRagdollController>();
        health = character->GetComponentInParent<Korvane::Health>();
        ASSERT_NE(ragdoll, nullptr);
        ASSERT_NE(health, nullptr);
    }

    Rigidbody& body() const { return *character->rigidbody(); }
    Vector3 position() const { return body().position(); }
    engine::testing::InputInjector& input() { return world.input(); }

    // Steps frames for `seconds` of game time, calling `each` after every frame.
    void Run(float seconds, const std::function<void()>& each = {}) {
        const float until = Time::time() + seconds;
        while (Time::time() < until - 1e-4f) {
            world.Frames(1);
            if (each) each();
        }
    }
    // Steps frames until `done` holds or `limit` seconds passed; true when it held.
    bool RunUntil(const std::function<bool()>& done, float limit) {
        const float until = Time::time() + limit;
        while (Time::time() < until - 1e-4f) {
            world.Frames(1);
            if (done()) return true;
        }
        return false;
    }
};

} // namespace content::testing
