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

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

// Every allocation of the program is counted, so that a call can show it makes none.
namespace {
// Constant-initialised, so the count is valid even for allocations made by other static
// initialisers before main. Atomic because operator new may be called from more than one thread.
std::atomic<long long> g_allocations{0};
}

[[gnu::noinline]] void* operator new(std::size_t size) {
    ++g_allocations;
    // malloc(0) may return null, which would be taken for exhausted memory here, so a request for
    // zero bytes asks for one.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array allocation is counted there, once.
void* operator new[](std::size_t size) {
    return operator new(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace engine;
using Korvane::ExplosionService;

namespace {

constexpr int kTargets = 100;
constexpr float kRadius = 10;

// The fixed seed gives every benchmark and repetition the same layout.
void BuildTargets() {
    RandomSource random(7);
    for (int t = 0; t < kTargets; ++t) {
        GameObject& root = GameObject::Create("Target");
        // Kept inactive until its health and all its parts are in place, then switched on as a
        // whole.
        root.SetActive(false);
        root.AddComponent<Korvane::Health>().HP = 1000000000;
        // Leaves a margin inside the blast: a root lies at most 8 from the centre, its parts at
        // most 1 further, and their colliders add 0.2, so nothing extends past 9.2 of the radius
        // 10.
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

// Uses the query that returns a vector rather than one filling a fixed buffer, so a count above
// the limit fails the check as well as one below it.
bool AllInReach() {
    std::vector<Collider*> found = Physics::OverlapSphere(Vector3::zero, kRadius);
    return static_cast<int>(found.size()) == ExplosionService::MaxColliders;
}

void ReportAllocations(benchmark::State& state, long long before) {
    // At least 1, so that a run without iterations does not divide by zero.
    const double calls = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["allocs_per_call"] = static_cast<double>(g_allocations.load() - before) / calls;
}

// The 512 targets in reach, then one blast of `explode` per iteration.
template <class Explode>
void RunBlasts(benchmark::State& state, Explode explode) {
    testing::TestWorld world;
    BuildTargets();
    world.FixedSteps(1);
    if (!AllInReach()) {
        state.SkipWithError("the blast does not reach exactly 512 colliders");
        return;
    }
    // Read after the setup and the reach check, whose allocations must not count. Any made by the
    // first blast do count, spread over the run: 2 in 1000 iterations show as 0.002.
    const long long before = g_allocations.load();
    // No physics step runs between blasts, so the bodies are not simulated out of reach.
    for (auto _ : state)
        explode();
    ReportAllocations(state, before);
}

void BM_AreaDamage(benchmark::State& state) {
    RunBlasts(state, [] { ExplosionService::ExplodeInPostiton(Vector3::zero, kRadius, -1, 0.01f, 1); });
}
BENCHMARK(BM_AreaDamage)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_AreaDamageForceMode(benchmark::State& state) {
    RunBlasts(state, [] {
        ExplosionService::ExplodeInPostiton(Vector3::zero, kRadius, -1, 0.01f, 1, ForceMode::Force);
    });
}
BENCHMARK(BM_AreaDamageForceMode)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The overlap query alone, for reading the figures above.
void BM_OverlapQueryOnly(benchmark::State& state) {
    testing::TestWorld world;
    BuildTargets();
    world.FixedSteps(1);
    // Allocated once outside the loop and sized to the area damage's own limit, so the timing
    // covers the query without the buffer's allocation.
    std::vector<Collider*> results(ExplosionService::MaxColliders);
    for (auto _ : state) {
        int count = Physics::OverlapSphereNonAlloc(Vector3::zero, kRadius, results);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_OverlapQueryOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
