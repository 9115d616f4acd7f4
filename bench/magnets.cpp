// The building tool's nearest-pair search at its buffer limits: 512 registered magnets
// against a preview with 64. A preview asks once per frame, so the search runs every frame
// of build mode: on a worker (BM_NearestPairOnOneWorker), with the main thread only copying
// the preview's positions, scheduling the job and reading the answer on a later frame
// (BM_MainThreadShare). Goals: the search at or under 30 us on one worker (median), the main
// thread's share at or under 5 us.
#include "engine/async/Task.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/jobs/JobSystem.h"
#include "world/building/BTS_LocalMagnets.h"
#include "world/building/BTS_MagnetsList.h"

#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

using namespace engine;
using namespace Korvane::Building;

namespace {

constexpr int kRegistered = BTS_MagnetsList::kMaxMagnets;
constexpr int kPreview = BTS_MagnetsList::kMaxTempMagnets;

std::vector<Vector3> Scatter(int count, uint32_t seed) {
    RandomSource random(seed);
    std::vector<Vector3> points;
    for (int i = 0; i < count; ++i)
        points.push_back(random.InsideUnitSphere() * 40);
    return points;
}

void BM_NearestPairOnOneWorker(benchmark::State& state) {
    FindNearestPairJob job{MagnetPlanes(kRegistered), kRegistered, MagnetPlanes(kPreview), kPreview,
                           NativeArray<int>(3)};
    const auto registered = Scatter(kRegistered, 3), preview = Scatter(kPreview, 5);
    for (int i = 0; i < kRegistered; ++i)
        job.mainMagnets.Set(i, registered[static_cast<size_t>(i)]);
    for (int j = 0; j < kPreview; ++j)
        job.tempMagnets.Set(j, preview[static_cast<size_t>(j)]);
    for (auto _ : state) {
        job.Execute();
        benchmark::DoNotOptimize(job.nearestPair[2]);
    }
    state.counters["pairs"] = kRegistered * kPreview;
}
BENCHMARK(BM_NearestPairOnOneWorker)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

Task<> Ask(BTS_MagnetsList& registry, const std::vector<Vector3>& positions, MagnetPair& out) {
    out = co_await registry.GetNearestMagnet(positions);
}

void BM_MainThreadShare(benchmark::State& state) {
    testing::TestWorld world;
    GameObject& holder = GameObject::Create("Magnets");
    auto& registry = holder.AddComponent<BTS_MagnetsList>();
    GameObject& piece = GameObject::Create("Piece");
    auto& set = piece.AddComponent<BTS_LocalMagnets>();
    for (const Vector3& at : Scatter(kRegistered, 3)) {
        GameObject& point = GameObject::Create("Magnet", &piece.transform());
        point.transform().SetPosition(at);
        set._localMagnets.emplace_back(&point.AddComponent<BTS_LocalMagnet>());
    }
    registry.AddMagnets(set._localMagnets).Forget(&registry);
    world.Frames(1);
    if (registry.searchedCount() != kRegistered) {
        state.SkipWithError("the registry does not hold 512 searched magnets");
        return;
    }
    const auto preview = Scatter(kPreview, 5);
    MagnetPair answer;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto start = Clock::now();
        Ask(registry, preview, answer).Forget(&registry);
        const auto scheduled = Clock::now();
        JobSystem::CompleteAll();
        const auto done = Clock::now();
        registry.Update();
        const auto collected = Clock::now();
        state.SetIterationTime(
            std::chrono::duration<double>((scheduled - start) + (collected - done)).count());
        world.Frames(1);
    }
    benchmark::DoNotOptimize(answer.distance);
}
BENCHMARK(BM_MainThreadShare)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
