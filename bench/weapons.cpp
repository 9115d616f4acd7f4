// Twenty automatic rifles in the game's level, each firing once every physics step at the
// walls, the floor and the props, with their tracers and impact decals. The weapons' own
// cost of a frame is the firing frame less the same frame with the rifles silent; the goal
// is 0.2 ms (median) or less. Measured on the shared build machine (release, load about 15):
// silent 11.9 us, firing 107 us, so about 0.095 ms of the frame is the weapons' own.
#include "content/Weapons.h"
#include "content/Level.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "weapons/HitscanWeapon.h"

#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace engine;
using Korvane::HitscanWeapon;

namespace {

constexpr int kRifles = 20;
constexpr float kStep = 0.02f;

std::vector<HitscanWeapon*> BuildRange() {
    content::RegisterWeapons();
    content::BuildLevel();
    std::vector<HitscanWeapon*> rifles;
    const Template* rifle = Template::Find(content::kRifleTemplate);
    for (int i = 0; i < kRifles; ++i) {
        // A fan of rifles at the start, turned from west to east and a little down.
        const float yaw = -60 + 120.0f * static_cast<float>(i) / (kRifles - 1);
        const float pitch = 2.0f + static_cast<float>(i % 4) * 3;
        GameObject& copy =
            World::Current().Instantiate(*rifle, Vector3(0, 1.2f, 0), Quaternion::Euler(pitch, yaw, 0));
        auto* gun = copy.GetComponent<HitscanWeapon>();
        gun->_shotDelay = 0;
        rifles.push_back(gun);
    }
    return rifles;
}

void Frames(benchmark::State& state, bool firing) {
    testing::TestWorld world;
    std::vector<HitscanWeapon*> rifles = BuildRange();
    // Long enough for every tracer line to be in use and the decal pool to fill.
    auto frame = [&] {
        if (firing) {
            for (HitscanWeapon* gun : rifles)
                gun->HitHold();
        }
        world.Frames(1, kStep);
    };
    for (int i = 0; i < 600; ++i)
        frame();
    for (auto _ : state)
        frame();
}

void BM_LevelFrameRiflesSilent(benchmark::State& state) {
    Frames(state, false);
}
BENCHMARK(BM_LevelFrameRiflesSilent)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LevelFrameRiflesFiring(benchmark::State& state) {
    Frames(state, true);
}
BENCHMARK(BM_LevelFrameRiflesFiring)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
