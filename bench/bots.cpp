// The bot crowd on a 100 m floor: N bots of the game's template walking between attention
// points on their navigation agents, each hovering on one ray per physics step, animated, in
// the physics step; one 60 Hz headless frame (game code, animation, physics). 10 is the game's
// cap; 50 raises it. BotsRagdolled has every bot down in its ragdoll instead (held down, so
// none settles and stands up during the run).
//
// Goals: 10 walking bots, the whole frame at or under 0.5 ms median; each added walking bot
// at or under 40 us (the growth from 10 to 50 over 40). Counters: frame_us (the median's
// source) and us_per_bot (the frame over the bots, the empty floor included).
#include "content/Bots.h"
#include "actors/bots/AttentionPoints.h"
#include "actors/bots/BotBehaviour.h"
#include "actors/bots/BotLimiter.h"
#include "actors/bots/BotRagdollController.h"
#include "content/Layers.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/pool/Pool.h"
#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

using namespace engine;
using namespace Korvane::Bots;
using engine::testing::TestWorld;

namespace {

std::vector<BotBehaviour*> Crowd(TestWorld& world, int count) {
    content::SetUpLayers();
    content::RegisterBots();
    GameObject& floor = world.Create("Floor");
    floor.transform().SetPosition(Vector3(0, -0.5f, 0));
    floor.AddComponent<BoxCollider>().SetSize(Vector3(100, 1, 100));
    floor.SetStatic(true);
    GameObject& list = world.Create("AttentionPoints");
    list.SetActive(false);
    auto& points = list.AddComponent<AttentionPoints>();
    for (int x = -40; x <= 40; x += 20)
        for (int z = -40; z <= 40; z += 20) {
            GameObject& point = world.Create("Point", &list.transform());
            point.transform().SetPosition(Vector3(static_cast<float>(x), 0, static_cast<float>(z)));
            points.Points.emplace_back(&point.transform());
        }
    list.SetActive(true);
    GameObject& cap = world.Create("BotLimiter");
    cap.SetActive(false);
    cap.AddComponent<BotLimiter>()._maxBotsCount = count;
    cap.SetActive(true);
    std::vector<BotBehaviour*> bots;
    const char* looks[] = {content::kBotGrey, content::kBotTeal};
    for (int i = 0; i < count; ++i) {
        const Vector3 at(static_cast<float>(i % 10) * 6 - 27, 0, static_cast<float>(i / 10) * 6 - 15);
        bots.push_back(Pool::Spawn<BotBehaviour>(*Template::Find(looks[i % 2]), at, Quaternion::identity));
    }
    world.Seconds(2);
    return bots;
}

void Measure(benchmark::State& state, TestWorld& world, int bots) {
    std::vector<double> frames;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        world.Frames(1);
        frames.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    }
    double total = 0;
    for (double f : frames)
        total += f;
    const double mean = frames.empty() ? 0 : total / static_cast<double>(frames.size());
    state.counters["frame_us"] = mean;
    state.counters["us_per_bot"] = bots > 0 ? mean / bots : 0;
}

void BotsWalking(benchmark::State& state) {
    TestWorld world;
    const int count = static_cast<int>(state.range(0));
    Crowd(world, count);
    Measure(state, world, count);
}
BENCHMARK(BotsWalking)
    ->Arg(0)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BotsRagdolled(benchmark::State& state) {
    TestWorld world;
    const int count = static_cast<int>(state.range(0));
    for (BotBehaviour* bot : Crowd(world, count)) {
        bot->_ragdoll->_ragdollExitTime = 1e9f;
        bot->StartRagdoll();
    }
    world.Seconds(1);
    Measure(state, world, count);
}
BENCHMARK(BotsRagdolled)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
