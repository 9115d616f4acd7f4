// One area-damage call at its buffer limit: 512 colliders, each on its own rigid body,
// grouped under 100 targets (5 or 6 bodies each), all inside the blast. The black hole
// makes such a call (the force-mode overload) every physics step.
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "health/ExplosionService.h"
#include "health/Health.h"

#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace engine;
using Korvane::ExplosionService;

namespace {

constexpr int kTargets = 100;
constexpr float kRadius = 10;

void BuildTargets() {
    RandomSource random(7);
    for (int t = 0; t < kTargets; ++t) {
        GameObject& root = GameObject::Create("Target");
        root.SetActive(false);
        root.AddComponent<Korvane::Health>().HP = 1000000000;
        root.transform().SetPosition(random.InsideUnitSphere() * (kRadius - 2));
        const int bodies = t < 12 ? 6 : 5; // 12 * 6 + 88 * 5 = 512
        for (int b = 0; b < bodies; ++b) {
            GameObject& part = GameObject::Create("Part", &root.transform());
            part.transform().SetLocalPosition(random.InsideUnitSphere());
            part.AddComponent<SphereCollider>().SetRadius(0.2f);
            part.AddComponent<Rigidbody>().SetUseGravity(false);
        }
        root.SetActive(true);
    }
}

bool AllInReach() {
    std::vector<Collider*> found = Physics::OverlapSphere(Vector3::zero, kRadius);
    return static_cast<int>(found.size()) == ExplosionService::MaxColliders;
}

void BM_AreaDamage(benchmark::State& state) {
    testing::TestWorld world;
    BuildTargets();
    world.FixedSteps(1);
    if (!AllInReach()) {
        state.SkipWithError("the blast does not reach exactly 512 colliders");
        return;
    }
    for (auto _ : state)
        ExplosionService::ExplodeInPostiton(Vector3::zero, kRadius, -1, 0.01f, 1);
}
BENCHMARK(BM_AreaDamage)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_AreaDamageForceMode(benchmark::State& state) {
    testing::TestWorld world;
    BuildTargets();
    world.FixedSteps(1);
    if (!AllInReach()) {
        state.SkipWithError("the blast does not reach exactly 512 colliders");
        return;
    }
    for (auto _ : state)
        ExplosionService::ExplodeInPostiton(Vector3::zero, kRadius, -1, 0.01f, 1, ForceMode::Force);
}
BENCHMARK(BM_AreaDamageForceMode)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The overlap query alone, for reading the figures above.
void BM_OverlapQueryOnly(benchmark::State& state) {
    testing::TestWorld world;
    BuildTargets();
    world.FixedSteps(1);
    std::vector<Collider*> results(ExplosionService::MaxColliders);
    for (auto _ : state) {
        int count = Physics::OverlapSphereNonAlloc(Vector3::zero, kRadius, results);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_OverlapQueryOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
