#pragma once

#include "actors/bots/BotBehaviour.h"
#include "engine/core/Random.h"
#include "health/Health.h"
#include "tests/support/PhysicsFixture.h"

#include <string>
#include <vector>

namespace Korvane::testing {

using namespace engine;
using engine::testing::PhysicsTest;
using engine::testing::TestWorld;
using engine::testing::VectorNear;

// A Health that remembers every damage it was asked to take.
class CountingHealth : public Health {
public:
    std::vector<int> hits;
    void ApplyDamage(int damage) override {
        hits.push_back(damage);
        Health::ApplyDamage(damage);
    }
};

// A bot brain that records what the area damage asks of it.
class RecordingBot : public Bots::BotBehaviour {
public:
    int ragdolls = 0;
    std::vector<Vector3> explosions;
    void StartRagdoll() override { ++ragdolls; }
    void Explode(const Vector3& source) override { explosions.push_back(source); }
};

// Adds a Health with `hp` points to `object`, woken with that value as its maximum.
template <class T = Health>
T& AddHealth(GameObject& object, int hp) {
    const bool active = object.activeSelf();
    object.SetActive(false);
    T& health = object.AddComponent<T>();
    health.HP = hp;
    object.SetActive(active);
    return health;
}

// A seed whose first draw of Random::Range(0, 100) is at least 70 (high) or below it.
inline uint32_t SeedForFirstRoll(bool high) {
    for (uint32_t seed = 1;; ++seed) {
        RandomSource source(seed);
        if ((source.Range(0, 100) >= 70) == high) return seed;
    }
}

} // namespace Korvane::testing
