// One headless 60 Hz frame of the game scene: the level, its props and the player, booted
// through the real start-up chain (null renderer, no window). Standing at the spawn point,
// and running back and forth on the keyboard.
#include "actors/bots/BotAutospawner.h"
#include "actors/bots/BotBehaviour.h"
#include "actors/bots/BotLimiter.h"
#include "actors/bots/BotMovement.h"
#include "actors/titans/TitanController.h"
#include "character/animation/PlayerAimController.h"
#include "character/player/CharacterController.h"
#include "character/player/ToggleCharacterController.h"
#include "content/Bots.h"
#include "content/Content.h"
#include "content/Launchers.h"
#include "content/Turret.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "engine/render/RenderSystem.h"
#include "health/RagdollController.h"
#include "tests/support/InputInjector.h"
#include "tests/support/TestWorld.h"
#include "weapons/projectiles/Explosible.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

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

// The game frame with `state.range(0)` crates in a yard of their own far off the level,
// resting (asleep) or kept awake. `crates_ms` is the median over rounds of the yard's frame
// less the same scene's frame without the yard (its objects switched off), the two measured
// one after the other in each round, both in CPU time of this thread: the machine's load and
// the scene's own drift cancel out of each round's difference.
struct CrateYard {
    GameObject* floor = nullptr;
    std::vector<Rigidbody*> crates;

    void Build(int count) {
        floor = &GameObject::Create("Yard");
        floor->transform().SetPosition(Vector3(500, -0.5f, 500));
        floor->AddComponent<BoxCollider>().SetSize(Vector3(120, 1, 120));
        const int side = 40;
        for (int i = 0; i < count; ++i) {
            GameObject& crate = GameObject::Create("Crate");
            crate.transform().SetPosition(
                Vector3(500 + (i % side - side / 2) * 1.5f, 0.5f, 500 + (i / side - side / 2) * 1.5f));
            crate.AddComponent<BoxCollider>();
            crates.push_back(&crate.AddComponent<Rigidbody>());
        }
    }

    void SetActive(bool active) {
        floor->SetActive(active);
        for (Rigidbody* crate : crates)
            crate->gameObject().SetActive(active);
    }

    void Rouse(bool awake) {
        for (Rigidbody* crate : crates)
            awake ? crate->WakeUp() : crate->Sleep();
    }
};

// This thread's CPU time: the machine may be busy with other work, and the frame runs on
// this thread.
double ThreadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

double BaseFrameMs(TestWorld& world, int frames) {
    const double start = ThreadMs();
    world.Frames(frames);
    return (ThreadMs() - start) / frames;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void GameFrameCrates(benchmark::State& state, bool awake) {
    constexpr int kFrames = 30; // measured per half-round
    constexpr int kSettle = 30; // frames after switching, not measured
    TestWorld world;
    Boot(world);
    CrateYard yard;
    yard.Build(static_cast<int>(state.range(0)));
    world.Seconds(3); // settled; the resting ones fall asleep
    std::vector<double> bases, frames, differences;
    int sleeping = 0;
    for (auto _ : state) {
        yard.SetActive(false);
        world.Frames(kSettle);
        const double base = BaseFrameMs(world, kFrames);
        // Back in the world awake (their contacts with the floor found again), then put
        // to sleep or kept awake as before.
        yard.SetActive(true);
        world.Frames(kSettle);
        yard.Rouse(awake);
        world.Frames(kSettle);
        double start = ThreadMs();
        for (int i = 0; i < kFrames; ++i) {
            if (awake) yard.Rouse(true);
            world.Frames(1);
        }
        const double frame = (ThreadMs() - start) / kFrames;
        bases.push_back(base);
        frames.push_back(frame);
        differences.push_back(frame - base);
        sleeping = 0;
        for (Rigidbody* crate : yard.crates)
            sleeping += crate->IsSleeping() ? 1 : 0;
    }
    state.counters["crates_ms"] = Median(differences);
    state.counters["frame_cpu_ms"] = Median(frames);
    state.counters["base_cpu_ms"] = Median(bases);
    state.counters["asleep"] = sleeping;
}

void GameFrameSleepingCrates(benchmark::State& state) {
    GameFrameCrates(state, false);
}
BENCHMARK(GameFrameSleepingCrates)
    ->Arg(1600)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void GameFrameAwakeCrates(benchmark::State& state) {
    GameFrameCrates(state, true);
}
BENCHMARK(GameFrameAwakeCrates)
    ->Arg(400)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The game frame while the player rides the walking titan through the crowd of bots: walking
// in loops (Move held, the stick swung left and right), no jumps. `titan_ms` is the frame
// less the same scene's frame with the player standing at the start, measured before
// boarding in the same run, both in CPU time of this thread. Goal: riding adds at most
// 0.2 ms to the crowd's frame.
Korvane::TitanController& BoardTitan(TestWorld& world) {
    GameObject* object = GameObject::Find("Titan");
    Korvane::ToggleCharacterController::Instance()->DisableCharacterAndActivate(object);
    world.Seconds(1.5f);
    return *object->GetComponent<Korvane::TitanController>();
}

void GameFrameTitanRide(benchmark::State& state) {
    TestWorld world;
    Boot(world);
    const double base = BaseFrameMs(world, 300);
    BoardTitan(world);
    world.input().Press("<Keyboard>/w");
    int frame = 0;
    const double start = ThreadMs();
    for (auto _ : state) {
        if (frame % 240 == 0) {
            world.input().Release("<Keyboard>/d");
            world.input().Press("<Keyboard>/a");
        } else if (frame % 240 == 120) {
            world.input().Release("<Keyboard>/a");
            world.input().Press("<Keyboard>/d");
        }
        ++frame;
        world.Frames(1);
    }
    const double ms = (ThreadMs() - start) /
                      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["frame_cpu_ms"] = ms;
    state.counters["base_cpu_ms"] = base;
    state.counters["titan_ms"] = ms - base;
}
BENCHMARK(GameFrameTitanRide)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The ridden titan jumping and slamming down, over and over, with the crowd's bots gathered
// under it before each slam (each blast ragdolls or breaks them). Every frame of the cycle
// counts, the slam's own frame among them; `slam_frames` says how many slams fell.
void GameFrameTitanSlam(benchmark::State& state) {
    TestWorld world;
    Boot(world);
    Korvane::TitanController& titan = BoardTitan(world);
    int frame = 0, slams = 0;
    titan.SFall().OnStopAction.Add([&] { ++slams; });
    for (auto _ : state) {
        const int step = frame % 150;
        if (step == 0 || step == 70) world.input().Press("<Keyboard>/space");
        if (step == 2 || step == 72) world.input().Release("<Keyboard>/space");
        if (step == 60) {
            std::vector<Korvane::Bots::BotBehaviour*> bots;
            World::Current().FindObjectsOfType(bots);
            const Vector3 at = titan.rigidbody()->position();
            float side = -3;
            for (Korvane::Bots::BotBehaviour* bot : bots) {
                if (!Pool::IsSpawned(bot->gameObject())) continue;
                bot->_movement->Warp(Vector3(at.x + side, 0, at.z + 2));
                side += 1.5f;
            }
        }
        ++frame;
        world.Frames(1);
    }
    state.counters["slam_frames"] = slams;
}
BENCHMARK(GameFrameTitanSlam)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// ---- The game at its busiest -------------------------------------------------------------
// The game scene as it boots, with the bot crowd filled to its cap, `props` loose crates of
// the spawn gun's on the open ground east of the start, two rockets going off a second
// among them and in the arena, and the player looking west at the turret's tower, which
// stands at (-16, 0, 3) over the arena where the crowd roams. Args:
// the bot cap and the crates; the game's own cap with 100 crates is the goal (at or under
// 0.5 ms a frame, median), twice the cap with three times the crates shows the growth.
// Counters prove the scene is busy: the bots out in the world (mean over the frames), the
// ragdolls down at a time (mean, looked at twice a second: falling and settling bodies are
// most of the solver's work, and which bots a blast or a loose crate knocks over turns on
// small differences, so this says how busy the measured run was), the crates still live
// and awake at the end, the rockets gone off; and what the last frame's render step held:
// renderers, draw items and shadow casters.

// The player rides the walking titan in this scene (boarded as above), so every busy frame
// below carries it and its rider.

struct BusyScene {
    int cap = 0;
    std::vector<Ref<GameObject>> crates;
    std::vector<Vector3> blastPoints;
    const Template* rocket = nullptr;
    Korvane::Bots::BotAutospawner* spawner = nullptr;

    // Tops the crowd up to the cap, as the game's spawners do, only faster.
    void FillCrowd() {
        using Korvane::Bots::BotLimiter;
        while (spawner && BotLimiter::CurrentBotsCount.get() < cap)
            spawner->SpawnBot();
    }

    void Build(TestWorld& world, int botCap, int props) {
        using Korvane::Bots::BotLimiter;
        cap = botCap;
        auto* limiter = world.world().FindFirstObjectOfType<BotLimiter>();
        spawner = world.world().FindFirstObjectOfType<Korvane::Bots::BotAutospawner>();
        if (limiter) limiter->_maxBotsCount = cap;
        BotLimiter::MaxBotsCount = cap;
        const Template* crate = Template::Find(content::kSpawnCrateTemplate);
        rocket = Template::Find("Rocket");
        // Rows of 20 a metre and a half apart, from 3 m east of the start eastwards, and on
        // north as there are more: spread over the ground, not a heap. A spot the level
        // already fills is passed over.
        for (int spot = 0; static_cast<int>(crates.size()) < props && crate && spot < 4 * props; ++spot) {
            const Vector3 at(3.0f + static_cast<float>(spot % 20) * 1.5f, 0.6f,
                             2.0f + static_cast<float>(spot / 20) * 1.5f);
            if (Physics::CheckBox(at, Vector3(0.55f, 0.55f, 0.55f), Quaternion::identity, Physics::AllLayers,
                                  QueryTriggerInteraction::Ignore))
                continue;
            crates.emplace_back(&Pool::Spawn(*crate, at, Quaternion::identity));
        }
        for (int i = 0; i < 8; ++i) {
            // Half among the crates, half in the arena just south of the tower's foot.
            blastPoints.push_back(
                i % 2 == 0 ? Vector3(4.0f + static_cast<float>(i) * 1.3f, 0.5f, 4.0f + static_cast<float>(i))
                           : content::TurretLayout::kTower + Vector3(-4.0f + static_cast<float>(i), 0.5f,
                                                                     -6.0f - static_cast<float>(i % 3)));
        }
        FillCrowd();
        // Look from the start at the tower and the arena in front of it.
        auto* character = world.world().FindFirstObjectOfType<Korvane::CharacterController>();
        auto* aim = world.world().FindFirstObjectOfType<Korvane::PlayerAimController>();
        if (character && aim)
            aim->SetLookDirection(content::TurretLayout::kTower - character->transform().position());
        BoardTitan(world);
        world.Seconds(3); // the crates land, the crowd walks off
    }
};

void GameFrameBusy(benchmark::State& state) {
    using Korvane::Bots::BotLimiter;
    TestWorld world;
    Boot(world);
    BusyScene scene;
    scene.Build(world, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<double> frames;
    double bots = 0;
    double ragdolls = 0;
    int looks = 0;
    std::vector<Korvane::RagdollController*> controllers;
    int explosions = 0;
    int frame = 0;
    for (auto _ : state) {
        if (frame % 30 == 0 && scene.rocket) {
            const Vector3& at = scene.blastPoints[static_cast<size_t>(frame / 30) % scene.blastPoints.size()];
            if (auto* blast = Pool::Spawn<Korvane::Explosible>(*scene.rocket, at, Quaternion::identity)) {
                blast->ExplodeNow();
                ++explosions;
            }
        }
        if (frame % 60 == 0) scene.FillCrowd();
        const auto begin = std::chrono::steady_clock::now();
        world.Frames(1);
        frames.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        bots += static_cast<double>(BotLimiter::Bots().size());
        if (frame % 30 == 15) {
            controllers.clear();
            world.world().FindObjectsOfType(controllers);
            for (Korvane::RagdollController* controller : controllers)
                ragdolls += controller->IsActive ? 1 : 0;
            ++looks;
        }
        ++frame;
        if (frame % 600 == 0) world.log().Clear();
    }
    int live = 0, awake = 0;
    for (const Ref<GameObject>& crate : scene.crates) {
        if (!crate || !crate->activeInHierarchy()) continue;
        ++live;
        if (auto* body = crate->GetComponent<Rigidbody>(); body && !body->IsSleeping()) ++awake;
    }
    std::sort(frames.begin(), frames.end());
    state.counters["frame_ms_median"] = frames.empty() ? 0 : frames[frames.size() / 2];
    state.counters["bots_out"] = frame ? bots / frame : 0;
    state.counters["bot_cap"] = BotLimiter::MaxBotsCount.get();
    state.counters["ragdolls"] = looks ? ragdolls / looks : 0;
    state.counters["props_live"] = live;
    state.counters["props_awake"] = awake;
    state.counters["explosions_per_s"] = frame ? explosions * 60.0 / frame : 0;
    RenderSystem& render = world.world().System<RenderSystem>();
    state.counters["renderers"] = static_cast<double>(render.renderers().size());
    state.counters["views"] = render.stats().views;
    state.counters["draws"] = render.stats().drawItems;
    state.counters["casters"] = static_cast<double>(render.lastFrame().shadow.casters.size());
}
BENCHMARK(GameFrameBusy)
    ->Args({content::BotLayout::kMaxBots, 100})
    ->Args({2 * content::BotLayout::kMaxBots, 300})
    ->Iterations(900)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
