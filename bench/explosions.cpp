// Thirty explosions in one physics step among 200 bodies: what the game does for them in
// that step (the explosives' blasts through the area damage, their effects, their delayed
// hide and return), and the area-damage calls alone, which must not allocate.
// Goal: the step's game-side work at or under 1 ms (median).
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "engine/render/MeshRenderer.h"
#include "health/ExplosionService.h"
#include "health/Health.h"
#include "tests/support/TestWorld.h"
#include "weapons/projectiles/Explosible.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

// Every allocation of the program is counted. The replacements pair malloc with free;
// GCC cannot see that through the inlined library calls and warns of a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> g_allocations{0};
} // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace engine;
using Korvane::Explosible;
using Korvane::ExplosionService;

namespace {

constexpr int kBodies = 200;
constexpr int kBlasts = 30;
constexpr float kField = 20; // metres across
constexpr float kRadius = 4;

const Template& Bomb() {
    static const Template& bomb = Template::Register("Bench.Bomb", [](GameObject& root) {
        auto& mesh = root.AddComponent<MeshRenderer>();
        auto& explosive = root.AddComponent<Explosible>();
        explosive._radius = kRadius;
        explosive._damage = 50;
        explosive._impulse = 5;
        explosive._meshRenderer = Ref<Renderer>(&mesh);
        explosive._explosionPlayer = Ref<FeedbackPlayer>(
            &GameObject::Create("Boom", &root.transform()).AddComponent<FeedbackPlayer>());
    });
    return bomb;
}

void BuildField() {
    GameObject& floor = GameObject::Create("Floor");
    floor.transform().SetPosition(Vector3(0, -0.5f, 0));
    floor.transform().SetLocalScale(Vector3(100, 1, 100));
    floor.AddComponent<BoxCollider>();
    floor.SetStatic(true);
    RandomSource random(11);
    for (int i = 0; i < kBodies; ++i) {
        GameObject& crate = GameObject::Create("Crate");
        crate.SetActive(false);
        crate.transform().SetPosition(
            Vector3(random.Range(-kField / 2, kField / 2), 0.5f, random.Range(-kField / 2, kField / 2)));
        crate.transform().SetLocalScale(Vector3(0.6f, 0.6f, 0.6f));
        crate.AddComponent<BoxCollider>();
        crate.AddComponent<Rigidbody>().SetMass(5);
        // Hurt but never killed: the field stays the same through the run.
        crate.AddComponent<Korvane::Health>().HP = 1000000000;
        crate.SetActive(true);
    }
}

std::vector<Vector3> BlastPoints() {
    RandomSource random(5);
    std::vector<Vector3> points;
    for (int i = 0; i < kBlasts; ++i)
        points.emplace_back(random.Range(-kField / 2, kField / 2), 0.5f,
                            random.Range(-kField / 2, kField / 2));
    return points;
}

// Thirty explosives spawned and set off inside one physics step, timed from the first
// spawn to the last blast; the following second (their hide and return) is not timed.
void BM_ThirtyExplosionsInOneStep(benchmark::State& state) {
    testing::TestWorld world;
    BuildField();
    Pool::Prewarm(Bomb(), kBlasts);
    world.FixedSteps(5);
    const std::vector<Vector3> points = BlastPoints();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const Vector3& at : points)
            Pool::Spawn<Explosible>(Bomb(), at, Quaternion::identity)->ExplodeNow();
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds);
        world.Seconds(0.8f);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2] * 1000;
    state.counters["back_in_pool"] = Pool::InactiveCount(Bomb());
}
BENCHMARK(BM_ThirtyExplosionsInOneStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// The thirty area-damage calls alone, with the allocations they make.
void BM_ThirtyAreaDamageCalls(benchmark::State& state) {
    testing::TestWorld world;
    BuildField();
    world.FixedSteps(5);
    const std::vector<Vector3> points = BlastPoints();
    // The first calls make the buffers; every call after that must not allocate.
    for (const Vector3& at : points)
        ExplosionService::ExplodeInPostiton(at, kRadius, -1, 0.001f, 1);
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        for (const Vector3& at : points)
            ExplosionService::ExplodeInPostiton(at, kRadius, -1, 0.001f, 1);
        allocations += g_allocations.load() - before;
    }
    state.counters["allocations_per_call"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * kBlasts);
}
BENCHMARK(BM_ThirtyAreaDamageCalls)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
