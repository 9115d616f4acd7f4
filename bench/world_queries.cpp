// Per-physics-step queries of the world modules: the rail's nearest point on its spline, a
// bot's path query on a level-sized mesh, and the aim line's trajectory.
#include "engine/core/Spline.h"
#include "engine/core/Trajectory.h"
#include "engine/nav/NavMesh.h"

#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>

using namespace engine;

// Each pass asks for the point of the spline nearest to a rider. The first benchmark argument goes
// to Nearest as its second parameter, the other one is the flag given to CatmullRom.
static void BM_SplineNearest(benchmark::State& state) {
    std::vector<Vector3> points;
    for (int i = 0; i < 12; ++i)
        points.emplace_back(static_cast<float>(i) * 4.0f, std::sin(static_cast<float>(i)) * 2.0f,
                            std::cos(static_cast<float>(i) * 0.7f) * 6.0f);
    Spline rail = Spline::CatmullRom(points, state.range(1) != 0);
    Vector3 rider(20, 3, 1);
    for (auto _ : state) {
        SplineNearest nearest = rail.Nearest(rider, static_cast<int>(state.range(0)), 2);
        benchmark::DoNotOptimize(nearest);
        // The rider creeps along x by 0.05 a pass and restarts at 0 once past 40, so the timing
        // covers many places on the rail instead of one repeated query.
        rider.x = rider.x > 40 ? 0 : rider.x + 0.05f;
    }
}
BENCHMARK(BM_SplineNearest)->Args({1024, 0})->Args({1024, 1})->Args({64, 0});

static void BM_NavPath(benchmark::State& state) {
    testing::TestWorld world;
    NavMeshGeometry level;
    level.AddBox({0, -0.1f, 0}, {60, 0.2f, 60});
    // The nine walls stand 6 apart, from z -24 to 24. An even row is centred at x -6 and spans -30
    // to 18, leaving its gap in the east; an odd one spans -18 to 30 and leaves it in the west.
    for (int i = -4; i <= 4; ++i) // rows of walls with gaps at alternating ends
        level.AddBox({(i % 2 ? 6.0f : -6.0f), 1, static_cast<float>(i) * 6}, {48, 2, 0.3f});
    NavMeshBuildSettings settings;
    settings.cellSize = 0.2f;
    NavMesh mesh;
    if (!mesh.Build(level, settings)) {
        state.SkipWithError("no mesh");
        return;
    }
    for (auto _ : state) {
        // Start and goal lie beyond the first and the last wall, so the path has to wind through
        // all the gaps.
        NavPath path = mesh.CalculatePath({-25, 0, -27}, {25, 0, 27});
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_NavPath);

static void BM_Trajectory(benchmark::State& state) {
    auto floor = [](const Vector3& a, const Vector3& b, TrajectoryHit& hit) {
        // Only a segment that goes down through height 0 hits, which also keeps the divisor below
        // above zero: from 0.5 to -0.3 the hit lies at 0.5 / 0.8 = 0.625 of the segment.
        if (!(a.y > 0 && b.y <= 0)) return false;
        hit.point = Vector3::LerpUnclamped(a, b, a.y / (a.y - b.y));
        hit.normal = Vector3::up;
        return true;
    };
    TrajectorySettings settings;
    std::vector<TrajectoryPath> paths;
    for (auto _ : state) {
        PredictTrajectory({0, 1.5f, 0}, {0, 8, 12}, settings, floor, paths);
        benchmark::DoNotOptimize(paths);
    }
}
BENCHMARK(BM_Trajectory);

BENCHMARK_MAIN();
