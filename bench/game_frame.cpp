// One headless 60 Hz frame of the game scene: the level, its props and the player hovering at
// a spawn point, booted through the real start-up chain (null renderer, no window).
#include "content/Content.h"
#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>

using namespace engine;
using engine::testing::TestWorld;

namespace {

void GameFrame(benchmark::State& state) {
    TestWorld world;
    content::RegisterAll();
    world.world().LoadScene(content::kBootScene);
    // Boot, the spawn teleport's second and the props settling.
    world.Seconds(4);
    for (auto _ : state)
        world.Frames(1);
}
BENCHMARK(GameFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
BENCHMARK_MAIN();
