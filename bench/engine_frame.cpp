// Per-frame cost of the engine core: objects with trivial Updates, waiting routines and
// running tweens. Each iteration is one 60 Hz frame of a TestWorld.
#include "engine/tween/Tweens.h"

#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace engine;
using engine::testing::TestWorld;

namespace {

// Trivial per-frame work, so that what is measured is the engine's own overhead.
class Ticker : public Component {
public:
    int ticks = 0;
    void Update() override { ++ticks; }
};
class TickerB : public Ticker {};
class TickerC : public Ticker {};

class Waiter : public Behaviour {
public:
    Routine EveryFrame() {
        for (;;)
            co_await NextFrame{};
    }
    Routine EverySecond() {
        for (;;)
            co_await Seconds(1.0);
    }
    Routine Idle() { co_await Seconds(1e9); }
};

void Run(benchmark::State& state, TestWorld& world) {
    world.Frames(2); // starts and first calls out of the way
    for (auto _ : state)
        world.Frames(1);
    state.SetItemsProcessed(state.iterations());
}

void BM_Frame_Empty(benchmark::State& state) {
    TestWorld world;
    Run(state, world);
}

void BM_Frame_1000Objects3Components(benchmark::State& state) {
    TestWorld world;
    for (int i = 0; i < 1000; ++i) {
        GameObject& object = world.Create("object " + std::to_string(i));
        object.AddComponent<Ticker>();
        object.AddComponent<TickerB>();
        object.AddComponent<TickerC>();
    }
    Run(state, world);
}

// 100 behaviours with 100 routines each.
template <class Start>
void WithRoutines(benchmark::State& state, Start start, int startFrames) {
    TestWorld world;
    std::vector<Waiter*> waiters;
    for (int i = 0; i < 100; ++i)
        waiters.push_back(&world.Create("waiter").AddComponent<Waiter>());
    // Started over `startFrames` frames, so that timed waits fall due spread over the second.
    for (int frame = 0; frame < startFrames; ++frame) {
        for (int n = frame; n < 10000; n += startFrames)
            start(*waiters[static_cast<size_t>(n % 100)]);
        world.Frames(1);
    }
    Run(state, world);
}

void BM_Frame_10000Routines_NextFrame(benchmark::State& state) {
    WithRoutines(
        state, [](Waiter& w) { w.StartRoutine(w.EveryFrame()); }, 1);
}

void BM_Frame_10000Routines_Seconds(benchmark::State& state) {
    // Each waits 1 s again and again: about 1/60 of them are due in any frame.
    WithRoutines(
        state, [](Waiter& w) { w.StartRoutine(w.EverySecond()); }, 60);
}

void BM_Frame_10000Routines_SecondsIdle(benchmark::State& state) {
    // None falls due: the cost of merely waiting.
    WithRoutines(
        state, [](Waiter& w) { w.StartRoutine(w.Idle()); }, 1);
}

void BM_Frame_1000Tweens(benchmark::State& state) {
    TestWorld world;
    for (int i = 0; i < 1000; ++i) {
        Transform& t = world.Create("tweened").transform();
        Tweens::Move(t, Vector3(static_cast<float>(i), 1, 0), 1.0f).SetLoops(-1, LoopType::Yoyo);
    }
    Run(state, world);
}

} // namespace

BENCHMARK(BM_Frame_Empty)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Frame_1000Objects3Components)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_Frame_10000Routines_NextFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_Frame_10000Routines_Seconds)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_Frame_10000Routines_SecondsIdle)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_Frame_1000Tweens)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

BENCHMARK_MAIN();
