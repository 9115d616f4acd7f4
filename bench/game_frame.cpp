// One headless 60 Hz frame of the game scene: the level, its props and the player, booted
// through the real start-up chain (null renderer, no window). Standing at the spawn point,
// and running back and forth on the keyboard.
#include "content/Content.h"
#include "tests/support/InputInjector.h"
#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>

using namespace engine;
using engine::testing::TestWorld;

namespace {

void Boot(TestWorld& world) {
    content::RegisterAll();
    world.world().LoadScene(content::kBootScene);
    // Boot, the spawn teleport's second and the props settling.
    world.Seconds(4);
}

void GameFrame(benchmark::State& state) {
    TestWorld world;
    Boot(world);
    for (auto _ : state)
        world.Frames(1);
}
BENCHMARK(GameFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void GameFrameRunning(benchmark::State& state) {
    TestWorld world;
    Boot(world);
    int frame = 0;
    for (auto _ : state) {
        // A second and a half east, as long west: the run stays on the open field.
        if (frame % 180 == 0) {
            world.input().Release("<Keyboard>/a");
            world.input().Press("<Keyboard>/d");
        } else if (frame % 180 == 90) {
            world.input().Release("<Keyboard>/d");
            world.input().Press("<Keyboard>/a");
        }
        ++frame;
        world.Frames(1);
    }
}
BENCHMARK(GameFrameRunning)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
